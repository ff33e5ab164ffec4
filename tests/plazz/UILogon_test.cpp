// The logon panel as a player uses it: typing, tapping logon, the remember-password check.
#include <gtest/gtest.h>

#include <algorithm>

#include "LogonStage.h"
#include "game_base/StringData.h"
#include "plaza_services/ParameterGlobal.h"
#include "engine/ui/Sprite.h"
#include "host/RecordingJavaBridge.h"
#include "jni/HostNames.h"
#include "plazz/Loading2Layer.h"
#include "plazz/LogonAccountStore.h"
#include "util/UserDefault.h"

namespace {

using plat::host::CRecordingJavaBridge;
using plat::host::JavaArg;
using plat::host::JavaArgs;

// Expected messages are looked up by key, so the tests compare with whatever wording the string
// table holds.
std::string text(const char* key) { return StringData::shared()->stringFromKey(key); }

// Fixture for the logon tests. SetUp prepares the update host but does not boot, because some
// tests change the host's answer first and one boots several times.
class UILogonTest : public LogonStage {
protected:
    // The wait count is reset through the class, without a panel object, so it would otherwise
    // carry over from one test to the next.
    void SetUp() override {
        UILogon::resetWaitCountForTest();
        // The answer has to be in place before boot, which is when the configuration is fetched
        // from h1. The closed port makes a logon end in a connection error instead of a reply.
        m_server.answer("h1", {200, goodConfiguration(kClosedPort)});
    }
    // A failed ASSERT in a helper returns from the helper alone, so the calling test still runs
    // its next line.
    void bootConfigured() {
        boot({"h1", "", "", ""});
        ASSERT_TRUE(waitForLinkInfo());
    }
    // The box is emptied first, so the typed text replaces what an earlier case or a remembered
    // account left there.
    void typeInto(const char* name, const std::string& typed) {
        plat::EditBox* edit = box(name);
        ASSERT_NE(edit, nullptr) << name;
        edit->setText("");
        ASSERT_TRUE(stage().type(edit, typed));
    }
    void tapLogon() { stage().tapNode(node(UILogon::kLogonButtonName)); }
    // Counts how often a logon got past the panel's own checks: 0 means that the tap was stopped
    // before anything was sent.
    int authNotes() const {
        const std::vector<std::string> notes = m_stageNotes();
        return static_cast<int>(std::count(notes.begin(), notes.end(), "PLATFORM_AUTH_SUCCESS"));
    }
    // authNotes is const but stage() is not, hence the cast. The notes come back as a copy, which
    // later taps do not change.
    std::vector<std::string> m_stageNotes() const { return const_cast<UILogonTest*>(this)->stage().notes(); }
};

TEST_F(UILogonTest, ThePanelStandsAtItsPlacesWithTheTypedAccount) {
    bootConfigured();
    ASSERT_NE(panel(), nullptr);
    EXPECT_EQ(panel()->getPosition(), plat::Vec2(720, 360));
    struct Place {
        const char* name;
        plat::Vec2 at;
    };
    // The places are world positions, not offsets in the panel. The reset button at (544, 186),
    // for example, lies 176 left of and 174 below the panel's own position (720, 360).
    for (const Place& place : {Place{UILogon::kLogonButtonName, {957, 270}}, Place{UILogon::kResetButtonName, {544, 186}},
                               Place{UILogon::kAccountBoxName, {485, 495}}, Place{UILogon::kPasswordBoxName, {485, 405}},
                               Place{UILogon::kRecordUncheckedName, {905, 184}}})
        EXPECT_EQ(plat::test::Stage::worldPos(node(place.name)), place.at) << place.name;
    EXPECT_EQ(node(UILogon::kResetButtonName)->getTag(), UILogon::kResetTag);
    EXPECT_EQ(box(UILogon::kAccountBoxName)->getPlaceHolder(), text("logon_account_placeholder"));
    EXPECT_EQ(box(UILogon::kPasswordBoxName)->inputFlag(), plat::EditBoxInputFlag::Password);
    EXPECT_EQ(box(UILogon::kAccountBoxName)->getMaxLength(), 16);
    EXPECT_TRUE(picture("logon_start.png"));  // the placeholders of the empty boxes
    typeInto(UILogon::kAccountBoxName, "player1");
    typeInto(UILogon::kPasswordBoxName, "secret1");
    EXPECT_TRUE(picture("logon_panel.png"));
    // The animation has to be the first child of the panel; a child put before it would make this
    // cast give null or another sprite.
    auto* animation = dynamic_cast<plat::Sprite*>(panel()->getChildren().front());
    ASSERT_NE(animation, nullptr);
    // rfind with start 0 matches at the beginning alone, so this is a prefix test, and it passes
    // whichever frame of the animation is showing.
    EXPECT_EQ(animation->spriteFrameName().rfind("velmora_login", 0), 0u) << "the logon animation plays";
}

TEST_F(UILogonTest, TheThreeMessagesComeInTheirOrderAndSendNothing) {
    bootConfigured();
    struct Case {
        const char* account;
        const char* password;
        const char* key;
    };
    // The rows fix the order of the checks. With both boxes empty the account message wins;
    // "player_1" with an empty password gives the password message, so emptiness is tested before
    // characters; then an underscore, a space and a non-ASCII letter in the account are refused
    // alike.
    for (const Case& c : {Case{"", "", "logon_account_null"}, Case{"", "secret1", "logon_account_null"},
                          Case{"player_1", "", "logon_password_null"}, Case{"player_1", "secret1", "register_err_text_input"},
                          Case{"player 1", "x", "register_err_text_input"}, Case{"玩家1", "x", "register_err_text_input"}}) {
        SCOPED_TRACE(std::string(c.account) + "/" + c.password);
        typeInto(UILogon::kAccountBoxName, c.account);
        typeInto(UILogon::kPasswordBoxName, c.password);
        tapLogon();
        EXPECT_EQ(messageText(), text(c.key));
        // The message is closed before the next row types and taps again.
        closeMessage();
    }
    // One boot serves all six rows, so this single count covers every tap of the loop.
    EXPECT_EQ(authNotes(), 0);
    EXPECT_EQ(stage().running()->getChildByTag(kLoadingTag), nullptr);
}

TEST_F(UILogonTest, ANewerAndroidVersionShowsTheUpdatePromptAndSendsNothing) {
    struct Case {
        int version;
        bool prompt;
    };
    // Version 3 passes and 4 prompts, which puts the limit between them; 0 passes too.
    for (const Case& c : {Case{4, true}, Case{3, false}, Case{0, false}}) {
        SCOPED_TRACE(c.version);
        // The host's answer is replaced before the boot, since a configuration already read would
        // not change.
        m_server.answer("h1", {200, goodConfiguration(kClosedPort, c.version)});
        bootConfigured();
        typeInto(UILogon::kAccountBoxName, "player1");
        typeInto(UILogon::kPasswordBoxName, "secret1");
        tapLogon();
        // Both sides are truth values, so the line checks that the prompt appears for 4 and also
        // that it stays away for 3 and 0.
        EXPECT_EQ(messageText() == text("update_notify_title"), c.prompt);
        // The last two rows expect 1 and 1, not 1 and 2, so the notes must start afresh with each
        // boot.
        EXPECT_EQ(authNotes(), c.prompt ? 0 : 1);
        if (c.prompt) closeMessage();
    }
}

// Three boots stand for three program starts; what passes from one to the next goes through
// UserDefault.
TEST_F(UILogonTest, TheRememberPasswordChoiceIsStoredAndReadBackAtTheNextStart) {
    bootConfigured();
    EXPECT_FALSE(plat::test::Stage::isShown(node(UILogon::kRecordCheckedName))) << "nothing stored: unchecked";
    typeInto(UILogon::kAccountBoxName, "player1");
    typeInto(UILogon::kPasswordBoxName, "secret1");
    // The check is a pair of nodes, one for each state, so a tap must be aimed at the one now
    // shown: the unchecked node here, the checked one after the second boot.
    stage().tapNode(node(UILogon::kRecordUncheckedName));
    EXPECT_TRUE(plat::test::Stage::isShown(node(UILogon::kRecordCheckedName)));
    tapLogon();
    EXPECT_EQ(authNotes(), 1);
    EXPECT_EQ(UserDefault::getInstance()->getStringForKey("logon_layer", "record"), "1");
    // Stored enciphered, never in clear.
    EXPECT_NE(UserDefault::getInstance()->getStringForKey("account", "password"), "secret1");
    EXPECT_NE(UserDefault::getInstance()->getStringForKey("account", "account"), "player1");

    bootConfigured();  // the next start of the program
    EXPECT_EQ(box(UILogon::kAccountBoxName)->getText(), "player1");
    EXPECT_EQ(box(UILogon::kPasswordBoxName)->getText(), "secret1");
    EXPECT_TRUE(plat::test::Stage::isShown(node(UILogon::kRecordCheckedName)));
    stage().tapNode(node(UILogon::kRecordCheckedName));
    EXPECT_TRUE(plat::test::Stage::isShown(node(UILogon::kRecordUncheckedName)));
    tapLogon();
    EXPECT_EQ(UserDefault::getInstance()->getStringForKey("logon_layer", "record"), "0");

    bootConfigured();
    EXPECT_EQ(box(UILogon::kAccountBoxName)->getText(), "player1");
    EXPECT_EQ(box(UILogon::kPasswordBoxName)->getText(), "") << "a password is stored but not shown";
    // Clearing the check decides whether the password is put back into the box, not whether it is
    // kept: the store still returns it, deciphered.
    EXPECT_EQ(logon_store::storedPassword(), "secret1");
}

TEST_F(UILogonTest, TheResetButtonEmptiesBothBoxes) {
    bootConfigured();
    typeInto(UILogon::kAccountBoxName, "player1");
    typeInto(UILogon::kPasswordBoxName, "secret1");
    stage().tapNode(node(UILogon::kResetButtonName));
    EXPECT_EQ(box(UILogon::kAccountBoxName)->getText(), "");
    EXPECT_EQ(box(UILogon::kPasswordBoxName)->getText(), "");
}

TEST_F(UILogonTest, TheFirstSocketErrorAndEveryFifthAfterItShowAMessage) {
    bootConfigured();
    typeInto(UILogon::kAccountBoxName, "player1");
    typeInto(UILogon::kPasswordBoxName, "secret1");
    std::vector<int> shownAt;
    // Six attempts are the fewest that show the pattern: a message at 1, silence from 2 to 5, and
    // a message again at 6.
    for (int attempt = 1; attempt <= 6; ++attempt) {
        tapLogon();  // the logon server's port is closed: a connection error
        // The connection error arrives some time after the tap, so the test waits until the scene
        // has counted exactly this attempt.
        ASSERT_TRUE(waitFor([&] { return scene()->socketErrorCount() == attempt; })) << attempt;
        // After an error the panel must be idle and the loading layer gone, or the next tap could
        // not start another attempt.
        EXPECT_EQ(panel()->busyCode(), UILogon::kIdle);
        EXPECT_EQ(stage().running()->getChildByTag(kLoadingTag), nullptr);
        if (messageBox()) {
            EXPECT_EQ(messageText(), text("login_failed"));
            shownAt.push_back(attempt);
            closeMessage();
        }
    }
    EXPECT_EQ(shownAt, (std::vector<int>{1, 6}));
    EXPECT_EQ(box(UILogon::kAccountBoxName)->getText(), "player1") << "errors leave the texts";
}

TEST_F(UILogonTest, TheUpdatePromptsOkAndTheServiceButtonOpenTheConfiguredPages) {
    // Version 4 is the one that raises the update prompt, whose button opens the first page.
    m_server.answer("h1", {200, goodConfiguration(kClosedPort, 4)});
    bootConfigured();
    // The bridge is declared before the object that installs it. Locals are destroyed in reverse
    // order, so the installation ends while the bridge still exists. Installing after the boot
    // also keeps calls made during the boot out of the record.
    CRecordingJavaBridge bridge;
    plat::host::CScopedJavaBridge installed{&bridge};
    typeInto(UILogon::kAccountBoxName, "player1");
    typeInto(UILogon::kPasswordBoxName, "secret1");
    tapLogon();
    closeMessage(1);
    stage().tapNode(node(UILogon::kCustomServiceButtonName));
    std::vector<std::pair<std::string, JavaArgs>> calls;
    for (const auto& call : bridge.calls()) calls.emplace_back(call.method, call.args);
    // The calls must match in order, method name and arguments. The account and password
    // parameters are empty although both boxes hold text, so the service page does not take them
    // from the boxes.
    EXPECT_EQ(calls, (std::vector<std::pair<std::string, JavaArgs>>{
                         {"onOpenUrlFormExplore", {JavaArg::string("http://127.0.0.1:7003/a.html")}},
                         {"showWeb_with_heigth",
                          {JavaArg::string("http://127.0.0.1:7003/Base/LoginToPage?account=&password=&type=6")}}}));
}

}  // namespace
