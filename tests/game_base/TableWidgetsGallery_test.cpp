// Pictures of the table widgets for a person to look at, written into gallery/table_widgets
// beside the generated art of the build tree.
#include <filesystem>
#include <string>

#include "TableStage.h"
#include "game_base/JettonLayer.h"
#include "game_base/RestartLayer.h"
#include "game_base/SingleCard.h"
#include "game_base/SystemOperateNode.h"
#include "game_base/TableLayer.h"
#include "plaza_services/GameKinds.h"

using namespace plat;

namespace {

// The tests set up a scene and take pictures; what they assert is that each snapshot gets written,
// while the look is left to the viewer.
class TableWidgetsGallery : public TableStageTest {
protected:
    // With PLAZA_ART_DIR as build/art, a picture lands in build/gallery/table_widgets. The setting
    // must not end in a slash, since parent_path of "build/art/" is "build/art" and the gallery
    // would end up inside the art. A folder that already exists is no error; one that can't be
    // created throws and fails the test.
    static std::string picture(const std::string& name) {
        const std::filesystem::path folder =
            std::filesystem::path(PLAZA_ART_DIR).parent_path() / "gallery" / "table_widgets";
        std::filesystem::create_directories(folder);
        return (folder / name).string();
    }
    // Runs a frame first so that changes made since the last one are in the picture. A failed
    // snapshot is reported by name and the test goes on to its next picture.
    void shoot(const std::string& name) {
        stage().frame();
        EXPECT_TRUE(stage().snapshot(picture(name))) << name;
    }
    // Loads the sheet before creating the layer, so the background is found at once. Order -1
    // keeps the table beneath widgets added at the default order 0.
    TableLayer* addTable(int kind, const char* sheet) {
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
        TableLayer* table = TableLayer::create(kind);
        scene()->addChild(table, -1);
        return table;
    }
};

TEST_F(TableWidgetsGallery, FourBackgroundsOfOneKind) {
    addTable(KIND_COWCOW, "vm_cowcow/plist_table.plist");
    SystemOperateNode* panel = SystemOperateNode::create(0);
    panel->setPosition(0, 640);
    scene()->addChild(panel);
    // Theme codes paired with the word for the file name: 4098 gives cowcow_green.png.
    const std::pair<int, const char*> themes[] = {
        {4100, "blue"}, {4098, "green"}, {4096, "red"}, {4097, "yellow"}};
    for (const auto& [theme, name] : themes) {
        // The theme is set through the panel directly, without opening its colour frame, so the
        // frame isn't in these pictures.
        panel->setSelectTable(theme);
        shoot(std::string("cowcow_") + name + ".png");
    }
}

TEST_F(TableWidgetsGallery, SystemPanelWithItsColourFrameOpen) {
    addTable(KIND_BACCARAT, "vm_baccarat/plist_table.plist");
    SystemOperateNode* panel = SystemOperateNode::create(0);
    panel->setPosition(0, 640);
    scene()->addChild(panel);
    // The panel has just been added; a frame runs before the first tap on it.
    stage().frame();
    stage().tapNode(panel->getChildByTag(SystemOperateNode::kTagMenu)->getChildByTag(SystemOperateNode::kTagSkin));
    // 4098 is green, so the picture shows the open frame with a choice other than the default
    // blue.
    stage().tapNode(panel->toggleMenu()->getChildByTag(4098));
    shoot("system_panel_colour_frame.png");
}

TEST_F(TableWidgetsGallery, ChipStackAndARowOfCards) {
    addTable(KIND_DZ, "vm_texas_poker/plist_table.plist");
    JettonLayer* chips = JettonLayer::create();
    scene()->addChild(chips);
    // The mode is set before each addJetton call, so the picture holds both: a pile at a point,
    // then chips placed with a rectangle.
    chips->setIsPile(true);
    chips->addJetton(1271270, Vec2(160, 420), Vec2(0, 0));
    chips->setIsPile(false);
    chips->addJetton(88880, Rect(560, 380, 300, 160), Vec2(0, 0));

    const uint8_t faces[] = {0x01, 0x1D, 0x2A, 0x3B, 0x4E, 0x4F};
    // place() moves x on by 84 after each card, so the order of the calls is the order in the row.
    // The six faces, the back, the disabled and the damaged card stand at 60, 144 and so on up to
    // 732, within the width of 960.
    float x = 60;
    auto place = [&](SingleCard* card) {
        card->setPosition(x, 200);
        scene()->addChild(card);
        x += 84;
    };
    for (uint8_t face : faces) {
        SingleCard* card = SingleCard::create("vm_public/size_poker.png");
        card->setCardData(face);
        card->showExact();
        place(card);
    }
    SingleCard* back = SingleCard::create("vm_public/size_poker.png");
    back->showReverse();
    place(back);
    SingleCard* disabled = SingleCard::create("vm_public/size_poker.png");
    disabled->showDisabled();
    place(disabled);
    SingleCard* damaged = SingleCard::create("vm_public/size_poker.png");
    damaged->showDamage();
    place(damaged);
    shoot("chips_and_cards.png");
}

TEST_F(TableWidgetsGallery, RestartLayerInBothVisibleStatuses) {
    addTable(KIND_COWCOW, "vm_cowcow/plist_table.plist");
    RestartLayer* layer = RestartLayer::create(nullptr, nullptr, nullptr, true);
    scene()->addChild(layer);
    shoot("restart_exit_and_continue.png");
    // The same layer is switched over, so the second picture also shows that a status change
    // redraws a layer already on screen.
    layer->setRestartStatus(RestartLayer::kContinueOnly);
    shoot("restart_continue_only.png");
}

}  // namespace
