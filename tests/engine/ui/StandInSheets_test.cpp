// The stand-in sheets of the first screens load through the engine and build what those
// screens build from them.
#include <cstdio>
#include <string>
#include <vector>

#include "UiFixture.h"
#include "engine/services/FileUtils.h"
#include "engine/ui/Animate.h"
#include "engine/ui/Menu.h"
#include "engine/ui/Sprite.h"

namespace plat::uitest {
namespace {

class StandInSheetsTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        FileUtils::getInstance()->setResourceRoot(std::string(PLAZA_SOURCE_DIR) + "/resources");
    }
    void TearDown() override {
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
    const std::vector<Case> cases = {
        {"vm_public/pub_plaza.plist", "btn_pub_ok_1.png", {200, 70}},
        {"vm_plaza/plist/logonscene.plist", "btn_login_quick01.png", {300, 100}},
        {"vm_plaza/plist/logonscene.plist", "bg_quick_sign_up.png", {800, 500}},
        {"vm_plaza/animation/velmora_login_1.plist", "velmora_login01.png", {400, 300}},
        {"vm_plaza/animation/velmora_login_2.plist", "velmora_login08.png", {400, 300}},
        {"vm_plaza/plist/modeLayer.plist", "BT_Img_Game_7.png", {380, 400}},
        {"vm_plaza/plist/modeLayer.plist", "btn_mode_mask_white_gap.png", {1440, 20}},
    };
    LogCapture capture;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile(c.plist));
        Sprite* sprite = Sprite::createWithSpriteFrameName(c.frame);
        EXPECT_FALSE(sprite->isPlaceholder());
        EXPECT_EQ(sprite->getContentSize(), c.size);
    }
    EXPECT_TRUE(capture.lines().empty()) << capture.lines().front();
}

TEST_F(StandInSheetsTest, TheLogonScreenPiecesComeTogether) {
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
    tap(Vec2(720 + 237, 450 - 90));
    EXPECT_EQ(logons, 1);

    // The logon animation: the frames numbered from 01 up to the first missing one.
    std::vector<SpriteFrame*> frames;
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
    animated->runAction(Animate::create(Animation::create(frames, 0.1f, 0)));
    UiFixture::frames(9 * 3);  // 0.9 s
    EXPECT_EQ(animated->spriteFrameName(), "velmora_login02.png");
}

}  // namespace
}  // namespace plat::uitest
