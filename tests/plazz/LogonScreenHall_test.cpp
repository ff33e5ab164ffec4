// The logon screen against the development hall's logon server, as a player uses it: typing
// the demo account into the panel and tapping logon reaches the mode screen; a wrong password
// shows the server's text and leaves the panel usable.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game_base/StringData.h"
#include "plaza_services/GlobalUserInfo.h"
#include "plazz/Loading2Layer.h"
#include "plazz/LogonAccountStore.h"
#include "plazz/UIRegister.h"
#include "LogonStage.h"
#include "tests/support/LogonHall.h"
#include "util/UserDefault.h"

namespace {

// Each test gets a hall of its own and an application booted against it. logOn drives the panel by
// widget name, and the outcome is then awaited with waitFor, since the hall's answer arrives in
// real time.
class LogonScreenTest : public LogonStage {
protected:
    void SetUp() override {
        UILogon::resetWaitCountForTest();
        // The hall must be up before boot, because its port is written into the deployment the
        // application reads. A failed start leaves SetUp here, and TearDown still runs, with no
        // stage to drop.
        ASSERT_TRUE(m_hall.start());
        boot({"", "", "", ""}, m_hall.port());  // the defaults name the hall's logon server
    }
    void TearDown() override {
        // The application goes first, while the hall can still answer. Left to the destructors the
        // order would turn round: m_hall, a member of the derived class, dies before the stage
        // held by the base.
        LogonStage::TearDown();
        m_hall.stop();
    }
    void logOn(const std::string& account, const std::string& password) {
        // A failed logon leaves its account in the box, so both boxes are emptied to keep a second
        // call from starting on old text. The asserts below leave only this helper, not the test.
        box(UILogon::kAccountBoxName)->setText("");
        box(UILogon::kPasswordBoxName)->setText("");
        ASSERT_TRUE(stage().type(box(UILogon::kAccountBoxName), account));
        ASSERT_TRUE(stage().type(box(UILogon::kPasswordBoxName), password));
        stage().tapNode(node(UILogon::kLogonButtonName));
    }

    testsupport::LogonHall m_hall;
};

TEST_F(LogonScreenTest, TheDemoAccountTypedIntoThePanelReachesTheModeScreen) {
    logOn("demo01", "123456");
    EXPECT_NE(stage().running()->getChildByTag(kLoadingTag), nullptr);
    ASSERT_TRUE(waitFor([this] { return std::string(stage().running()->className()) == "ModeScene"; }, 10));
    EXPECT_EQ(CGlobalUserInfo::GetInstance()->GetGlobalUserData()->dwUserID, 1001u);
    EXPECT_EQ(logon_store::storedAccount(), "demo01");
    EXPECT_EQ(logon_store::storedPassword(), "123456");
}

TEST_F(LogonScreenTest, AWrongPasswordShowsTheServersTextAndLeavesThePanelUsable) {
    logOn("demo01", "wrong1");
    ASSERT_TRUE(waitFor([this] { return messageBox() != nullptr; }, 10));
    EXPECT_FALSE(messageText().empty());
    EXPECT_NE(messageText(), StringData::shared()->stringFromKey("login_failed")) << "the server's own text";
    EXPECT_EQ(std::string(stage().running()->className()), "LogonScene");
    EXPECT_EQ(stage().running()->getChildByTag(kLoadingTag), nullptr);
    EXPECT_EQ(panel()->busyCode(), UILogon::kIdle);
    EXPECT_EQ(box(UILogon::kAccountBoxName)->getText(), "demo01");
    stage().advance(0.5);  // the box has grown in
    EXPECT_TRUE(picture("logon_wrong_password.png"));
    closeMessage();

    logOn("demo01", "123456");  // the panel works again
    ASSERT_TRUE(waitFor([this] { return std::string(stage().running()->className()) == "ModeScene"; }, 10));
}

}  // namespace

namespace {

TEST_F(LogonScreenTest, ANewAccountRegisteredThroughThePanelLogsOn) {
    stage().tapNode(node(UILogon::kRegisterButtonName));
    ASSERT_NE(box(UIRegister::kAccountBoxName), nullptr);
    ASSERT_TRUE(stage().type(box(UIRegister::kAccountBoxName), "newplayer7"));
    ASSERT_TRUE(stage().type(box(UIRegister::kPasswordBoxName), "secret77"));
    stage().tapNode(node(UIRegister::kConfirmButtonName));
    ASSERT_TRUE(waitFor([this] { return messageBox() != nullptr; }, 10));
    // Here the box shows the client's own string, unlike after a wrong password, where the text
    // must differ from the client's login_failed.
    EXPECT_EQ(messageText(), StringData::shared()->stringFromKey("register_success"));
    closeMessage();
    stage().frame();
    EXPECT_EQ(stage().findOf<UIRegister>(), nullptr);
    EXPECT_TRUE(panel()->isVisible());

    logOn("newplayer7", "secret77");
    ASSERT_TRUE(waitFor([this] { return std::string(stage().running()->className()) == "ModeScene"; }, 10));
}

}  // namespace
