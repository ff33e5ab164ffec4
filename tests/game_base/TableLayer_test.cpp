/*
 * Checks how a TableLayer chooses its background frame from its kind and the global theme code,
 * both at creation and whenever "system_operate" is posted. The tests write
 * gGlobalUnits.m_dwThemeCode, post the notification and read the sprite's frame name. The theme
 * has to be written before the post, since the post carries no theme of its own. The last test
 * covers the end of a layer's life, when it must no longer be among the observers.
 */
#include "game_base/TableLayer.h"

#include <string>
#include <vector>

#include "TableStage.h"
#include "engine/services/NotificationCenter.h"
#include "plaza_services/GameKinds.h"

using namespace plat;

namespace {

class TableLayerTest : public TableStageTest {};

// Every kind's table sheet holds its four backgrounds, and the layer shows the theme's one.
TEST_F(TableLayerTest, EveryKindShowsEachOfItsFourBackgrounds) {
    struct Case {
        int kind;
        const char* sheet;
        // Frame names in the order of the themes array below; entry i belongs to themes[i], so a
        // change to one order needs the same change in the other.
        std::vector<std::string> blueGreenRedYellow;
    };
    const std::vector<Case> cases = {
        {KIND_BACCARAT, "vm_baccarat/plist_table.plist",
         {"blue_baccarat.jpg", "green_baccarat.jpg", "red_baccarat.jpg", "yellow_baccarat.jpg"}},
        {KIND_BACOW, "vm_cow_battle/plist_table.plist",
         {"blue_table.jpg", "green_table.jpg", "red_table.jpg", "yellow_table.jpg"}},
        {KIND_ZHAJINHUA, "vm_zhajinhua/plist_table.plist",
         {"blue_table.jpg", "green_table.jpg", "red_table.jpg", "yellow_table.jpg"}},
        {KIND_DZ, "vm_texas_poker/plist_table.plist",
         {"blue_table.jpg", "green_table.jpg", "red_table.jpg", "yellow_table.jpg"}},
        {KIND_HKFIVE, "vm_showhand/plist_table.plist",
         {"blue_table.jpg", "green_table.jpg", "red_table.jpg", "yellow_table.jpg"}},
        {KIND_FIGHT_LL, "vm_fight_landlords/plist_table.plist",
         {"landlord_blue.jpg", "landlord_green.jpg", "landlord_red.jpg", "landlord_yellow.jpg"}},
        {KIND_COWCOW, "vm_cowcow/plist_table.plist",
         {"blue_cowcow.jpg", "green_cowcow.jpg", "red_cowcow.jpg", "yellow_cowcow.jpg"}},
        {KIND_TWOMJ, "vm_two_mj/plist/table.plist",
         {"table_blue.jpg", "table_green.jpg", "table_red.jpg", "table_yellow.jpg"}},
    };
    const uint32_t themes[] = {THEME_BLUE, THEME_GREEN, THEME_RED, THEME_YELLOW};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // An assert, since every name check for this kind depends on the frames of its sheet.
        ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile(c.sheet));
        // Back to blue for each kind, because the previous round ended on yellow.
        gGlobalUnits.m_dwThemeCode = THEME_BLUE;
        TableLayer* layer = TableLayer::create(c.kind);
        scene()->addChild(layer);
        for (int i = 0; i < 4; ++i) {
            gGlobalUnits.m_dwThemeCode = themes[i];
            // Posted without an object, as a colour change from the panel is. For i = 2 the theme
            // is red, and a KIND_DZ layer must then show red_table.jpg.
            NotificationCenter::getInstance()->postNotification("system_operate");
            EXPECT_EQ(layer->background()->spriteFrameName(), c.blueGreenRedYellow[i]);
            // The centre of the 960 x 640 table; swapping the frame must not move the sprite.
            EXPECT_EQ(layer->background()->getPosition(), Vec2(480, 320));
        }
        layer->removeFromParent();
    }
}

TEST_F(TableLayerTest, UnknownThemesShowBlueAndMissingFramesKeepThePicture) {
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("vm_cowcow/plist_table.plist");
    // 12345 is none of the theme codes, so the layer falls back to the blue frame.
    gGlobalUnits.m_dwThemeCode = 12345;
    TableLayer* cowcow = TableLayer::create(KIND_COWCOW);
    // No background belongs to kind 42; the layer still has a sprite, which shows point.png.
    TableLayer* unknown = TableLayer::create(42);
    scene()->addChild(cowcow);
    scene()->addChild(unknown);
    EXPECT_EQ(cowcow->background()->spriteFrameName(), "blue_cowcow.jpg");
    EXPECT_EQ(unknown->background()->spriteFrameName(), "point.png");

    gGlobalUnits.m_dwThemeCode = THEME_RED;
    // The theme is valid now but its frame is gone from the cache, so the lookup fails at the post
    // and the blue picture has to stay.
    SpriteFrameCache::getInstance()->removeSpriteFrameByName("red_cowcow.jpg");
    // A post with an object, as the return button makes, must be harmless to the layers too.
    Node* anyObject = Node::create();
    NotificationCenter::getInstance()->postNotification("system_operate", anyObject);
    EXPECT_EQ(cowcow->background()->spriteFrameName(), "blue_cowcow.jpg");
    EXPECT_EQ(unknown->background()->spriteFrameName(), "point.png");
}

TEST_F(TableLayerTest, AClosedTableStopsObserving) {
    {
        TableLayer* layer = TableLayer::create(KIND_COWCOW);
        scene()->addChild(layer);
        layer->removeFromParent();
    }
    stage().frame();  // the autorelease pool lets go of the last reference
    // The result counts the observers reached, so 0 means that the layer took back its
    // registration.
    EXPECT_EQ(NotificationCenter::getInstance()->postNotification("system_operate"), 0);
}

}  // namespace
