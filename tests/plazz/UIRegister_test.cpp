// The registration panel as a player uses it: opened from the logon panel, checked, closed.
#include <gtest/gtest.h>

#include "LogonStage.h"
#include "game_base/StringData.h"
#include "plaza_services/GPLoginMission.h"
#include "plazz/LogonAccountStore.h"
#include "plazz/UIRegister.h"
#include "engine/ui/Sprite.h"
#include <algorithm>

namespace {

std::string text(const char* key) { return StringData::shared()->stringFromKey(key); }

// Fixture whose tests all begin with the registration panel already open on top of the logon
// panel.
class UIRegisterTest : public LogonStage {
protected:
    void SetUp() override {
        UILogon::resetWaitCountForTest();
        m_server.answer("h1", {200, goodConfiguration(kClosedPort)});
        boot({"h1", "", "", ""});
        // The link information has to arrive before the register button is tapped, because the
        // panel takes over the logon server's port at the moment it opens.
        ASSERT_TRUE(waitForLinkInfo());
        stage().tapNode(node(UILogon::kRegisterButtonName));
    }
    UIRegister* registration() const { return stage_findRegister(); }
    // Searches the stage on each call instead of keeping a pointer, so a closed panel is reported
    // as null; the tests use that null as proof of closing.
    UIRegister* stage_findRegister() const {
        return dynamic_cast<UIRegister*>(const_cast<UIRegisterTest*>(this)->stage().findOf<UIRegister>());
    }
    // Puts the three texts in as a player would. An empty text means that the box is only cleared.
    void fill(const std::string& account, const std::string& password, const std::string& qq) {
        struct Field {
            const char* name;
            // A reference is enough here: it is bound to a parameter of fill, which outlives the
            // loop.
            const std::string& typed;
        };
        for (const Field& field : {Field{UIRegister::kAccountBoxName, account},
                                   Field{UIRegister::kPasswordBoxName, password}, Field{UIRegister::kQQBoxName, qq}}) {
            plat::EditBox* edit = box(field.name);
            ASSERT_NE(edit, nullptr) << field.name;
            edit->setText("");
            if (!field.typed.empty()) {
                ASSERT_TRUE(stage().type(edit, field.typed));
            }
        }
    }
};

TEST_F(UIRegisterTest, OpensOverTheHiddenLogonPanelAtItsPlaces) {
    ASSERT_NE(registration(), nullptr);
    // The logon panel is hidden, not removed, and the same panel comes back when the registration
    // closes.
    EXPECT_FALSE(panel()->isVisible());
    EXPECT_EQ(registration()->getPosition(), plat::Vec2(720, 450));
    EXPECT_EQ(registration()->mission().port(), kClosedPort) << "the logon server known when it opened";
    EXPECT_EQ(box(UIRegister::kAccountBoxName)->getPlaceHolder(), text("register_account_placeholder"));
    EXPECT_EQ(box(UIRegister::kPasswordBoxName)->inputFlag(), plat::EditBoxInputFlag::Password);
    EXPECT_TRUE(plat::test::Stage::isShown(stage().spriteWithFrame("btn_reg_checked.png")));
    fill("newplayer1", "secret12", "12345");
    EXPECT_TRUE(picture("register_panel.png"));
    stage().tapNode(node(UIRegister::kCloseButtonName));
    // The closed panel leaves the stage with the next frame, so one is run before looking for it.
    stage().frame();
    EXPECT_EQ(registration(), nullptr);
    EXPECT_TRUE(panel()->isVisible());
}

TEST_F(UIRegisterTest, TheChecksComeInTheirOrderAndSendNothing) {
    struct Case {
        std::string account, password, qq;
        const char* key;
    };
    // At 33 characters the text is too long for both the account and the password.
    const std::string longText(33, 'a');
    // Each row passes the checks before its own and leaves later fields bad, so a changed order
    // would show another message. An account of 5 characters is refused and one of 6 passes, a
    // password of 5 is refused, and "abc_def" is reported before the bad QQ "x".
    for (const Case& c : {Case{"abcde", "x", "x", "register_err_account_len"},
                          Case{longText, "x", "x", "register_err_account_len"},
                          Case{"abcdef", "12345", "x", "register_err_password_len"},
                          Case{"abcdef", longText, "x", "register_err_password_len"},
                          Case{"abc_def", "secret12", "x", "register_err_text_input"},
                          Case{"abcdef", "secret12", "12a", "register_err_qq"}}) {
        SCOPED_TRACE(c.account + "/" + c.password + "/" + c.qq);
        // The boxes take 16 characters: the longer texts are put in as a paste would.
        fill("", "", "");
        box(UIRegister::kAccountBoxName)->setText(c.account);
        box(UIRegister::kPasswordBoxName)->setText(c.password);
        box(UIRegister::kQQBoxName)->setText(c.qq);
        stage().tapNode(node(UIRegister::kConfirmButtonName));
        EXPECT_EQ(messageText(), text(c.key));
        closeMessage();
    }
    // Read once after the loop: no row may have started a request or stored its account, so
    // storing comes after all the checks.
    EXPECT_EQ(registration()->mission().pendingOperation(), CGPLoginMission::MISSION_NONE);
    EXPECT_EQ(logon_store::storedAccount(), "");
}

TEST_F(UIRegisterTest, AnEmptyQQPassesAndTheRequestGoesOutWithTheAccountStored) {
    fill("newplayer1", "secret12", "");
    stage().tapNode(node(UIRegister::kConfirmButtonName));
    EXPECT_EQ(messageBox(), nullptr);
    // No waiting is needed: the request is pending as soon as the tap returns.
    EXPECT_EQ(registration()->mission().pendingOperation(), CGPLoginMission::MISSION_REGISTER);
    // Account and password are stored when the request starts, not when it succeeds; with the
    // closed port no success can arrive.
    EXPECT_EQ(logon_store::storedAccount(), "newplayer1");
    EXPECT_EQ(logon_store::storedPassword(), "secret12");
}

TEST_F(UIRegisterTest, ARegistrationSuccessShowsItsMessageAndOkClosesThePanel) {
    // The success is reported to the scene directly, because no server listens on the closed port
    // to send one.
    scene()->onGPRegisterSuccess();
    EXPECT_EQ(messageText(), text("register_success"));
    closeMessage();
    stage().frame();
    EXPECT_EQ(registration(), nullptr);
    EXPECT_TRUE(panel()->isVisible());
    const std::vector<std::string> notes = stage().notes();
    // Closing also posts a note, and the reopened logon panel alone would not prove that.
    EXPECT_NE(std::find(notes.begin(), notes.end(), "UI_REGISTER_CLOSE"), notes.end());
}

}  // namespace
