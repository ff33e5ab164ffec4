/*
 * Checks the announcement bar, a single shared node that runs a text from right to left through a
 * row of labels. A test places the bar in a scene with a mode, pushes a text in GBK or lets the
 * bar fetch one from a local server, and then drives frames and compares label texts and
 * positions. The mode decides the place, look and speed, and the bar keeps its running text when
 * it changes mode or scene. It lives on until it is released, so tests that need a fresh bar
 * release the old one first.
 */
#include "plazz/AnnouncementNode.h"

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "HallWebStage.h"
#include "ShellFixture.h"
#include "engine/core/Layer.h"
#include "engine/ui/LabelTTF.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Sprite.h"
#include "net/TextConvert.h"
#include "plazz/AppEntry.h"
#include "plazz/Dialog.h"
#include "plazz/Popup.h"

namespace {

// Speeds are in units per second, so speed times kFrame is the step of one frame: 3 units at speed
// 90 and 1 unit at speed 30.
constexpr float kFrame = 1.0f / 30;

class AnnouncementNodeTest : public HallWebStage {
protected:
    // Takes the existing bar or makes one, and puts it into the test's scene at z-order 2. A
    // second call within a test therefore does not give a new bar unless the old one was released.
    AnnouncementNode* bar(int mode = 1) {
        AnnouncementNode* node = AnnouncementNode::sharedAnnouncement();
        node->resetAnnouncement(scene(), mode, 2);
        return node;
    }
    // Returns the texts of the whole row, with empty strings for unused labels, so a piece left
    // over from an earlier text would be noticed.
    static std::vector<std::string> texts(const AnnouncementNode* node) {
        std::vector<std::string> shown;
        for (int i = 0; i < AnnouncementNode::kLabelCount; ++i) shown.push_back(node->label(i)->getString());
        return shown;
    }
    // Frames until the first label shows something (at most one second of frames).
    bool untilLaidOut(AnnouncementNode* node) {
        return stage().runUntil([node] { return !node->label(0)->getString().empty(); }, 1);
    }
    // Frames with real waits between them, for what comes from another thread.
    bool frameUntil(const std::function<bool()>& predicate, double seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        // The condition is tested before the deadline, so one that already holds succeeds without
        // a frame. The clock is a steady one and does not jump when the system time is changed.
        while (!predicate()) {
            if (std::chrono::steady_clock::now() > end) return false;
            stage().frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    static float x(const AnnouncementNode* node, int i) { return node->label(i)->getPositionX(); }
    static float w(const AnnouncementNode* node, int i) { return node->label(i)->getContentSize().width; }
};

TEST_F(AnnouncementNodeTest, PiecesUpToTheFirstEmptyOneStandEndToEndFromTheRightEnd) {
    struct Case {
        std::string text;
        std::vector<std::string> shown;
    };
    // An empty piece ends the text, so the third line of the second row is not shown. In the last
    // row seven pieces meet five labels, and the rest is dropped.
    const std::vector<Case> cases = {
        {"今日比赛八点开始\n新手礼包已发放\n", {"今日比赛八点开始", "新手礼包已发放", "", "", ""}},
        {"第一条\n\n第三条\n", {"第一条", "", "", "", ""}},
        {"没有换行的一条", {"没有换行的一条", "", "", "", ""}},
        {"1\n2\n3\n4\n5\n6\n7", {"1", "2", "3", "4", "5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        AnnouncementNode* node = bar(1);
        node->onGPAnnouncementNormal(utf8_gbk(c.text).c_str(), 0);
        // The running text, if any, finishes first: wait for the new layout.
        ASSERT_TRUE(stage().runUntil([&] { return texts(node) == c.shown; }, 60));
        // A new text starts at 1440, the width of the bar in this mode. It may have moved by less
        // than two steps of 3 units when it is seen, so it lies above 1434.
        EXPECT_GT(x(node, 0), 1440 - 2 * 90 * kFrame);
        EXPECT_LE(x(node, 0), 1440);
        for (int i = 1; i < AnnouncementNode::kLabelCount; ++i) EXPECT_FLOAT_EQ(x(node, i), x(node, i - 1) + w(node, i - 1));
        EXPECT_GT(w(node, 0), 0);
        AnnouncementNode::release();
    }
}

TEST_F(AnnouncementNodeTest, TheSameTextStartsAgainWhenTheFirstPieceHasLeftOnTheLeft) {
    AnnouncementNode* node = bar(1);
    node->onGPAnnouncementNormal(utf8_gbk("欢迎光临\n祝您好运\n").c_str(), 0);
    ASSERT_TRUE(untilLaidOut(node));
    // Only the width of the first piece decides when the text starts again; the length of the
    // pieces behind it does not count.
    const float width = w(node, 0);
    const float step = 90 * kFrame;
    // Still inside (or just at) its own width to the left: no restart yet.
    ASSERT_TRUE(stage().runUntil([&] { return x(node, 0) < -width; }, (1440 + width) / 90 + 1));
    EXPECT_GT(x(node, 0), -width - step - 0.01f) << "it went on before it was wholly out";
    stage().frame();
    // The restart and the first step fall into the same frame, so the piece is seen at 1437 and
    // not at 1440.
    EXPECT_NEAR(x(node, 0), 1440 - step, 0.01f);
    EXPECT_EQ(texts(node), (std::vector<std::string>{"欢迎光临", "祝您好运", "", "", ""}));

    // A new text waits for the running one to leave, then takes over.
    node->onGPAnnouncementNormal(utf8_gbk("新公告\n").c_str(), 0);
    stage().frame();
    EXPECT_EQ(node->label(0)->getString(), "欢迎光临");
    ASSERT_TRUE(stage().runUntil([&] { return node->label(0)->getString() == "新公告"; }, (1440 + width) / 90 + 1));
    EXPECT_EQ(node->label(1)->getString(), "");
}

TEST_F(AnnouncementNodeTest, EachModeGivesItsPlaceLookAndSpeed) {
    struct Case {
        int mode;
        plat::Vec2 position;
        const char* frame;
        float backgroundY;
        bool backgroundShown;
        int fontSize, width;
        float speed;
        int popupStyle;
        plat::Color3B colour;
    };
    const plat::Color3B white(255, 255, 255), gold(255, 195, 4);
    const std::vector<Case> cases = {
        {0, {720, 700}, "bg_roll_message.png", 0, false, 40, 1440, 90, 1, white},
        {1, {720, 700}, "bg_roll_message.png", 0, true, 40, 1440, 90, 1, white},
        {1000, {480, 587}, "point.png", 0, true, 20, 400, 30, 0x21, gold},
        {1003, {480, 584}, "bg_post.png", -12, true, 20, 600, 30, 0x21, gold},
        {2000, {475, 640}, "point.png", 0, true, 18, 350, 30, 0x21, gold},
        {2003, {480, 640}, "bg_post.png", -12, true, 20, 640, 30, 0x21, gold},
        {2005, {480, 646}, "bg_post.png", -17, true, 12, 650, 30, 0x21, gold},
        // Any other mode keeps the place of the mode before (2005's here).
        {3001, {480, 646}, "bg_roll_message.png", 0, true, 40, 1440, 30, 1, gold},
    };
    // One bar goes through the rows in order, so each mode must also undo the settings of the one
    // before. After mode 2005 the background has to return from -17 to 0, for example.
    AnnouncementNode* node = AnnouncementNode::sharedAnnouncement();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        node->resetAnnouncement(scene(), c.mode, 2);
        EXPECT_EQ(node->getParent(), scene());
        EXPECT_EQ(node->getZOrder(), 2);
        EXPECT_EQ(node->getPosition(), c.position);
        plat::Sprite* background = node->background();
        EXPECT_EQ(background->spriteFrameName(), c.frame);
        EXPECT_EQ(background->getPositionY(), c.backgroundY);
        EXPECT_EQ(background->isVisible(), c.backgroundShown);
        EXPECT_EQ(background->getZOrder(), -1);
        const plat::Size frame = background->getContentSize();
        EXPECT_FLOAT_EQ(background->getScaleX(), c.width / frame.width);
        // Above mode 1 the background's height is fitted to the text, font size plus 4: 24 units
        // for mode 1000. Modes 0 and 1 keep the picture's own height.
        EXPECT_FLOAT_EQ(background->getScaleY(), c.mode > 1 ? (c.fontSize + 4) / frame.height : 1.0f);
        // The view starts half its width to the left, which centres it on the node: -200 for a
        // width of 400.
        EXPECT_EQ(node->scrollView()->getPosition(), plat::Vec2(-c.width / 2.0f, -25));
        EXPECT_EQ(node->scrollView()->viewSize(), plat::Size(c.width, 60));
        EXPECT_EQ(node->fontSize(), c.fontSize);
        EXPECT_EQ(node->speed(), c.speed);
        EXPECT_EQ(node->popupStyle(), c.popupStyle);
        for (int i = 0; i < AnnouncementNode::kLabelCount; ++i) {
            EXPECT_EQ(node->label(i)->getFontSize(), c.fontSize);
            EXPECT_EQ(node->label(i)->getColor(), c.colour);
        }
    }
}

TEST_F(AnnouncementNodeTest, ARunningTextGoesOnFromTheLeftEndOfTheNewPlaceWithoutOverlapping) {
    AnnouncementNode* node = bar(1);
    node->onGPAnnouncementNormal(utf8_gbk("第一段公告\n第二段\n第三段公告文字\n").c_str(), 0);
    ASSERT_TRUE(untilLaidOut(node));
    // Two seconds at speed 90 take the text 180 units away from its start, so the reset below has
    // to place it again.
    stage().advance(2);
    // The font sizes go from 40 to 12 and then to 20. The labels change their widths each time,
    // and positions computed for the old widths would overlap or leave gaps.
    for (const int mode : {0, 2005, 1000}) {
        SCOPED_TRACE(mode);
        node->resetAnnouncement(scene(), mode, 2);
        EXPECT_EQ(x(node, 0), 0);
        for (int i = 1; i < AnnouncementNode::kLabelCount; ++i) {
            EXPECT_FLOAT_EQ(x(node, i), x(node, i - 1) + w(node, i - 1));
        }
        EXPECT_EQ(node->label(2)->getString(), "第三段公告文字");
        // A frame moves the text off zero again, so the next reset has to bring it back.
        stage().frame();
    }
}

TEST_F(AnnouncementNodeTest, InTheModeScreenTheTextRunsThreeTimesAsFastAsInAGameWithoutItsBackground) {
    AnnouncementNode* node = bar(0);
    node->onGPAnnouncementNormal(utf8_gbk("快讯\n").c_str(), 0);
    ASSERT_TRUE(untilLaidOut(node));
    EXPECT_FALSE(node->background()->isVisible());
    float before = x(node, 0);
    stage().advanceFrames(3);
    const float hallDistance = before - x(node, 0);

    node->resetAnnouncement(scene(), 2001, 2);
    before = x(node, 0);
    stage().advanceFrames(3);
    // The factor 3 is the ratio of the speeds 90 and 30. In the next line the 3 is the number of
    // frames: three steps of 3 units make 9.
    EXPECT_FLOAT_EQ(hallDistance, 3 * (before - x(node, 0)));
    EXPECT_NEAR(hallDistance, 3 * 90 * kFrame, 0.01f);
}

TEST_F(AnnouncementNodeTest, AnUrgentAnnouncementOpensAMessageBoxAndAnEmptyOneNothing) {
    AnnouncementNode* node = bar(1);
    node->onGPAnnouncementUrgent("", 512);
    // Half a second passes before the check, so that a box opening with a delay would also be
    // found.
    stage().advance(0.5);
    EXPECT_EQ(scene()->getChildByTag(kPopupTag), nullptr);

    const std::string text = utf8_gbk("服务器将在十分钟后维护");
    node->onGPAnnouncementUrgent(text.c_str(), 512);
    stage().advance(0.5);
    auto* box = dynamic_cast<Dialog*>(scene()->getChildByTag(kPopupTag));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(plat::test::Stage::isShown(box));
    EXPECT_NE(stage().label("服务器将在十分钟后维护", box), nullptr);
    // The urgent text does not go into the marquee.
    EXPECT_EQ(node->pendingText(), "");
}

TEST_F(AnnouncementNodeTest, TheBarMovesFromSceneToSceneAndOutlivesAScreenThatDidNotTakeIt) {
    AnnouncementNode* node = bar(0);
    node->onGPAnnouncementNormal(utf8_gbk("跨场景的公告\n").c_str(), 0);
    ASSERT_TRUE(untilLaidOut(node));

    plat::Scene* roomList = plat::Scene::create();
    // The bar is moved before the old scene is replaced. It already belongs to the new scene when
    // the old one is destroyed.
    node->resetAnnouncement(roomList, 1, 2);
    plat::Director::getInstance()->replaceScene(roomList);
    stage().advanceFrames(2);  // the first scene is gone
    ASSERT_EQ(stage().running(), roomList);
    EXPECT_EQ(node->getParent(), roomList);
    EXPECT_TRUE(plat::test::Stage::isShown(node->label(0)));
    float before = x(node, 0);
    stage().frame();
    EXPECT_LT(x(node, 0), before) << "the marquee runs on in the new scene";

    // A screen that does not take the bar: the bar survives its old scene with no parent.
    plat::Director::getInstance()->replaceScene(plat::Scene::create());
    stage().advanceFrames(2);
    ASSERT_EQ(AnnouncementNode::existing(), node);
    EXPECT_EQ(node->getParent(), nullptr);

    plat::Scene* table = plat::Scene::create();
    plat::Director::getInstance()->replaceScene(table);
    stage().frame();
    node->resetAnnouncement(table, 2005, 2);
    before = x(node, 0);
    stage().frame();
    EXPECT_EQ(node->getParent(), table);
    // Mode 2005 runs at speed 30, so one frame moves the text by 1 unit. This shows that the bar
    // runs again after the time without a parent.
    EXPECT_NEAR(before - x(node, 0), 30 * kFrame, 0.01f);
    EXPECT_EQ(node->label(0)->getString(), "跨场景的公告");
}

TEST_F(AnnouncementNodeTest, TheHallsDocumentFillsTheBarAndAFailedFetchKeepsAPushedText) {
    server.serve("/Home/TopNotice", utf8_gbk("欢迎来到大厅\n今晚八点比赛\n"));
    AnnouncementNode* node = bar(1);
    EXPECT_EQ(node->fetchAddress(), server.base() + "/Home/TopNotice");
    // The reply comes from another thread, so real time has to pass between the frames; simulated
    // frames alone could end before it arrives.
    ASSERT_TRUE(frameUntil([&] { return node->label(0)->getString() == "欢迎来到大厅"; }, 10));
    EXPECT_EQ(node->label(1)->getString(), "今晚八点比赛");
    EXPECT_EQ(server.requests(), std::vector<std::string>{"/Home/TopNotice"});
    // The release makes the next bar a new one with a fetch of its own, which the request count of
    // 2 confirms below.
    AnnouncementNode::release();

    server.serve("/Home/TopNotice", "gone", 404);
    node = bar(1);
    node->onGPAnnouncementNormal(utf8_gbk("推送的公告").c_str(), 0);
    // The fetch counts as taken after a failure too. Only from then on can the check tell whether
    // the body of the 404 reply replaced the pushed text.
    ASSERT_TRUE(frameUntil([&] { return node->fetchTaken(); }, 10));
    EXPECT_EQ(server.requests().size(), 2u);
    // The pushed text is kept in GBK, and a line feed is added because it came without one.
    EXPECT_EQ(node->pendingText(), utf8_gbk("推送的公告") + "\n");
}

TEST_F(AnnouncementNodeTest, ReleasedWhileItsFetchStillRunsNothingReachesTheGoneBar) {
    // The path is held before the bar is made, so the reply cannot arrive before the bar is
    // released.
    server.hold("/Home/TopNotice");
    server.serve("/Home/TopNotice", utf8_gbk("迟到的公告\n"));
    bar(1);
    // Waiting for the request makes sure that the fetch is really under way when the bar goes.
    ASSERT_TRUE(server.waitForRequests(1, 10));
    AnnouncementNode::release();
    EXPECT_EQ(AnnouncementNode::existing(), nullptr);
    server.release("/Home/TopNotice");
    // These frames give the late reply a chance to be delivered while no bar exists.
    stage().advanceFrames(5);
    // A new bar fetches again and gets the document.
    AnnouncementNode* node = bar(1);
    ASSERT_TRUE(frameUntil([&] { return node->label(0)->getString() == "迟到的公告"; }, 10));
}

class AnnouncementShellTest : public ShellTest {};

TEST_F(AnnouncementShellTest, TheApplicationsDestructionReleasesTheBar) {
    // The addresses are turned to closed local ports before the first frame, so the application's
    // connections fail on this machine and reach no real host.
    tagConnectInfo info = CParameterGlobal::shared()->GetConnectInfo();
    info.strMessageAddr = "127.0.0.1";
    info.nMsgPort = closedLoopbackPort();
    info.strMsgAddr = "http://127.0.0.1:" + std::to_string(closedLoopbackPort());
    CParameterGlobal::shared()->InitConnectInfo(info);
    frames(1);
    AnnouncementNode* node = AnnouncementNode::sharedAnnouncement();
    plat::Scene* running = plat::Director::getInstance()->getRunningScene();
    ASSERT_NE(running, nullptr);
    node->resetAnnouncement(running, 0, 2);
    plat::LabelTTF* label = node->label(0);
    // The test's own reference keeps the label alive after the bar is gone, so its parent and
    // count can still be read.
    label->retain();
    frames(1);  // what was made for the bar is no longer held by the frame's pool

    appDestroy();
    EXPECT_EQ(AnnouncementNode::existing(), nullptr);
    EXPECT_EQ(label->getParent(), nullptr) << "the bar and its scroll view are gone";
    // The remaining reference is the test's own. A higher count would mean that something still
    // holds on to the label after the application has ended; the release below gives this last one
    // back.
    EXPECT_EQ(label->refCount(), 1u);
    static_cast<plat::Ref*>(label)->release();
}

}  // namespace

namespace {

// Pictures for a person to look at: the bar over a hall screen, in each look.
TEST_F(AnnouncementNodeTest, PictureOfTheBarOverAHallScreen) {
    if (plat::Sprite* background = plat::Sprite::create("bg_loading.jpg")) {
        background->setPosition(720, 450);
        scene()->addChild(background);
    }
    AnnouncementNode* node = bar(1);
    node->onGPAnnouncementNormal(utf8_gbk("欢迎来到游戏大厅，祝您游戏愉快！\n今晚八点比赛场开赛，奖池十万金币\n").c_str(), 0);
    ASSERT_TRUE(untilLaidOut(node));
    // Six seconds at speed 90 are 540 units, which puts the start of the text at about 900 of
    // 1440.
    stage().advance(6);  // the first piece has come well into view
    EXPECT_TRUE(stage().snapshot(galleryPicture("announcement-room-list.png")));
    // The switch to mode 0 hides the background and moves the running text to the left end, so the
    // second picture needs no waiting time.
    node->resetAnnouncement(scene(), 0, 2);
    EXPECT_TRUE(stage().snapshot(galleryPicture("announcement-mode-screen.png")));
    node->onGPAnnouncementUrgent(utf8_gbk("维护通知：服务器将于今晚十二点重启，请提前结束牌局").c_str(), 512);
    stage().advance(0.5);
    EXPECT_TRUE(stage().snapshot(galleryPicture("announcement-urgent.png")));
}

}  // namespace
