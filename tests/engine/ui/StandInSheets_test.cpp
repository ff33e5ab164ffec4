// The generated stand-in art loads through the engine: every sheet on its real texture, the
// pictures cut by cell, and what the first screens build from them.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "UiFixture.h"
#include "engine/services/AudioEngine.h"
#include "engine/services/FileUtils.h"
#include "engine/services/TextureCache.h"
#include "engine/ui/Animate.h"
#include "engine/ui/Menu.h"
#include "engine/ui/Sprite.h"
#include "tests/support/ProjectResources.h"

namespace plat::uitest {
namespace {

// Makes the project's resources available to each test and undoes it afterwards. FileUtils is one
// shared instance, so its setup would otherwise carry over into tests that run later.
class StandInSheetsTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        plaza::test::useProjectResources();
    }
    void TearDown() override {
        // The reset comes after the base teardown, so whatever the base does on its way out still
        // sees the project's files.
        UiFixture::TearDown();
        FileUtils::getInstance()->reset();
    }
};

TEST_F(StandInSheetsTest, EveryFrameFileLoadsWithFramesOfTheirSizes) {
    struct Case {
        const char* plist;
        const char* frame;
        Size size;
    };
    // Some frame files appear twice on purpose of checking two frames; loading a file that is
    // already loaded must therefore also return true.
    const std::vector<Case> cases = {
        {"vm_public/pub_plaza.plist", "btn_pub_ok_1.png", {130, 56}},
        {"vm_plaza/plist/logonscene.plist", "btn_login_quick01.png", {300, 100}},
        {"vm_plaza/plist/logonscene.plist", "bg_quick_sign_up.png", {800, 500}},
        {"vm_plaza/animation/velmora_login_1.plist", "velmora_login01.png", {400, 300}},
        {"vm_plaza/animation/velmora_login_2.plist", "velmora_login08.png", {400, 300}},
        {"vm_plaza/plist/modeLayer.plist", "BT_Img_Game_7.png", {380, 400}},
        {"vm_plaza/plist/modeLayer.plist", "btn_mode_mask_white_gap.png", {1440, 20}},
    };
    // Kept outside the loop, so one unexpected log line from any case fails the check at the end.
    LogCapture capture;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile(c.plist));
        Sprite* sprite = Sprite::createWithSpriteFrameName(c.frame);
        EXPECT_FALSE(sprite->isPlaceholder());
        EXPECT_EQ(sprite->getContentSize(), c.size);
    }
    // The message is built when the check fails, so front() is not called on an empty list. The
    // same holds for the check on the generated sheets.
    EXPECT_TRUE(capture.lines().empty()) << capture.lines().front();
}

TEST_F(StandInSheetsTest, TheLogonScreenPiecesComeTogether) {
    // All frame files are loaded first, since the button and the animation find their pictures by
    // name. The animation's frames are spread over two files: 01 comes from the first and 08 from
    // the second.
    for (const char* plist : {"vm_public/pub_plaza.plist", "vm_plaza/plist/logonscene.plist",
                              "vm_plaza/animation/velmora_login_1.plist", "vm_plaza/animation/velmora_login_2.plist"})
        ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plist));

    Sprite* background = Sprite::create("vm_plaza/plist/bg_login.jpg");
    EXPECT_FALSE(background->isPlaceholder());
    EXPECT_EQ(background->getContentSize(), Size(1440, 900));

    int logons = 0;
    auto* logon = MenuItemSprite::create(Sprite::createWithSpriteFrameName("btn_login_quick01.png"),
                                         Sprite::createWithSpriteFrameName("btn_login_quick02.png"),
                                         MenuItem::Callback([&](Ref*) { ++logons; }));
    logon->setPosition(237, -90);
    Menu* menu = Menu::create(logon, nullptr);
    scene()->addChild(menu);
    // The item's position counts from the menu's origin at the middle of the 1440 x 900 screen, so
    // the touch goes to 720 + 237 = 957 and 450 - 90 = 360.
    tap(Vec2(720 + 237, 450 - 90));
    EXPECT_EQ(logons, 1);

    // The logon animation: the frames numbered from 01 up to the first missing one.
    std::vector<SpriteFrame*> frames;
    // The loop has no upper bound and relies on the lookup returning null for an unknown name. A
    // gap in the numbering would cut the list short, which the size check below catches.
    for (int n = 1;; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "velmora_login%02d.png", n);
        SpriteFrame* frame = SpriteFrameCache::getInstance()->spriteFrameByName(name);
        if (!frame) break;
        frames.push_back(frame);
    }
    ASSERT_EQ(frames.size(), 8u);
    Sprite* animated = Sprite::create();
    scene()->addChild(animated);
    // Eight frames of 0.1 s make a pass of 0.8 s, and the last argument of 0 lets it start over.
    animated->runAction(Animate::create(Animation::create(frames, 0.1f, 0)));
    UiFixture::frames(9 * 3);  // 0.9 s
    // After 0.9 s one pass is over and one further step is done, so the second frame shows.
    // Without the repeat it would not be back at 02.
    EXPECT_EQ(animated->spriteFrameName(), "velmora_login02.png");
}

// Every frame file of the generated art, relative to its folder.
std::vector<std::string> generatedFrameFiles() {
    namespace fs = std::filesystem;
    std::vector<std::string> out;
    // Searches all subfolders. The paths are stored relative to the art folder and with forward
    // slashes, the form in which the frame loader takes them.
    for (const auto& entry : fs::recursive_directory_iterator(PLAZA_ART_DIR)) {
        if (entry.is_regular_file() && entry.path().extension() == ".plist")
            out.push_back(fs::relative(entry.path(), PLAZA_ART_DIR).generic_string());
    }
    // Directory iteration has no defined order; sorting makes the sheets run, and fail, in the
    // same order each time.
    std::sort(out.begin(), out.end());
    return out;
}

TEST_F(StandInSheetsTest, EveryGeneratedSheetHasItsFramesOnARealTexture) {
    const std::vector<std::string> plists = generatedFrameFiles();
    // Guards the loop below, which would pass without checking anything if the folder were empty
    // or the path wrong.
    ASSERT_GT(plists.size(), 50u);
    LogCapture capture;
    for (const std::string& plist : plists) {
        SCOPED_TRACE(plist);
        // Empties the cache before each sheet, so frameNames() lists this sheet's frames and none
        // left over from an earlier one.
        SpriteFrameCache::getInstance()->purge();
        ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plist));
        const std::vector<std::string> names = SpriteFrameCache::getInstance()->frameNames();
        EXPECT_FALSE(names.empty());
        for (const std::string& name : names) {
            SpriteFrame* frame = SpriteFrameCache::getInstance()->spriteFrameByName(name);
            // Fatal, because the lines below read through the texture pointer.
            ASSERT_NE(frame->texture(), nullptr) << name;
            // A virtual texture has a name and a size but no image file behind it, so it would
            // pass the bounds check without proving that the art exists.
            EXPECT_FALSE(frame->texture()->isVirtual()) << name;
            const Rect& r = frame->rect();
            // The right and bottom edges may equal the texture's size, since a frame can end
            // exactly at the border; an empty rectangle is refused.
            EXPECT_TRUE(r.origin.x >= 0 && r.origin.y >= 0 && r.size.width > 0 && r.size.height > 0 &&
                        r.origin.x + r.size.width <= frame->texture()->pixelsWide() &&
                        r.origin.y + r.size.height <= frame->texture()->pixelsHigh())
                << name << " lies outside its texture";
        }
    }
    EXPECT_TRUE(capture.lines().empty()) << capture.lines().front();
}

TEST_F(StandInSheetsTest, GridPicturesHoldWholeCells) {
    struct Case {
        const char* file;
        int columns;
        int rows;
    };
    const std::vector<Case> cases = {
        {"vm_public/size_poker.png", 13, 5},          {"vm_fight_landlords/poker_ll.png", 13, 5},
        {"vm_direction/tile_self.png", 9, 4},         {"vm_direction/tile_self_open.png", 9, 4},
        {"vm_direction/tile_player_open.png", 9, 4},  {"vm_direction/tile_wall.png", 9, 4},
        {"vm_direction/tile_tingpai.png", 9, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Texture2D* texture = TextureCache::getInstance()->addImage(c.file);
        ASSERT_NE(texture, nullptr);
        EXPECT_FALSE(texture->isVirtual());
        // Cells are cut by dividing the picture evenly, so a remainder would shift the later
        // columns. For 13 columns the width has to be a multiple of 13.
        EXPECT_EQ(texture->pixelsWide() % c.columns, 0);
        EXPECT_EQ(texture->pixelsHigh() % c.rows, 0);
        // Sets a lower limit on the cell width: with 13 columns the sheet has to be at least 13 *
        // 21 = 273 pixels wide.
        EXPECT_GT(texture->pixelsWide() / c.columns, 20);
    }
    // The fixed geometries of the number fonts: glyph size times glyph count.
    struct Glyphs {
        const char* file;
        // The width of the whole strip in pixels, for example 30 * 10 = 300 for ten glyphs of 30.
        int width;
        int height;
    };
    for (const Glyphs& g : {Glyphs{"vm_altas_font/match_info_num.png", 30 * 10, 34},
                            Glyphs{"vm_altas_font/ttf_playerWinScore.png", 17 * 12, 25},
                            Glyphs{"vm_altas_font/ttf_playerLoseScore.png", 17 * 12, 25},
                            Glyphs{"vm_altas_font/cow_battle_num_04.png", 15 * 15, 15}}) {
        SCOPED_TRACE(g.file);
        Texture2D* texture = TextureCache::getInstance()->addImage(g.file);
        ASSERT_NE(texture, nullptr);
        // Compared exactly, not by remainder as above: with a fixed glyph size, a strip of another
        // width would hold a different number of glyphs.
        EXPECT_EQ(texture->pixelsWide(), g.width);
        EXPECT_EQ(texture->pixelsHigh(), g.height);
    }
}

TEST_F(StandInSheetsTest, APlayedSoundWithoutAFileIsReported) {
    AudioEngine* audio = AudioEngine::getInstance();
    // The engine is shared, so sounds played earlier would otherwise turn up in the list of
    // missing ones.
    audio->reset();
    audio->playBackgroundMusic("sounds/landlord/bgm_3.mp3", true);
    audio->playEffect("sounds/zhajinhua/woman_compare3.mp3");
    audio->playEffect("sounds/zhajinhua/woman_compare4.mp3");  // a woman has three variants
    // The comparison is with the full list, so it also proves that the first two sounds do have
    // files.
    EXPECT_EQ(plaza::test::missingPlayedSounds(), std::vector<std::string>{"sounds/zhajinhua/woman_compare4.mp3"});
    audio->reset();
}

}  // namespace
}  // namespace plat::uitest
