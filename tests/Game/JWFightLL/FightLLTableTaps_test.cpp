// The Landlord table with its controller, driven by the server's messages and the player's
// taps: each button reaches the controller's command, the hint raises cards that the play
// button sends, the result panel shows every seat and the continue checks the gold.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Game/JWFightLL/CCardControl_FightLL.h"
#include "Game/JWFightLL/CGameClientView_FightLL.h"
#include "engine/services/AudioEngine.h"
#include "engine/ui/LabelAtlas.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/Sprite.h"
#include "plaza_services/GameKinds.h"
#include "plaza_services/ParameterGlobal.h"
#include "plaza_services/ServerListData.h"
#include "plazz/Dialog.h"
#include "room/ClientUserItem.h"
#include "tests/Game/JWFightLL/ClientDlgFightLLFixture.h"
#include "tests/support/LoopbackRoom.h"

namespace lltest {
namespace {

using fightll::SUB_S_SEND_CARD;
using fightll::SUB_S_TIME_LIMIT;

// The fixture seats three users with 5000 gold each, makes user 0 the local player and delivers a
// deal, so each test starts with the sample hand on the table and the deal animation over. From
// there a test feeds server messages through game(), taps nodes by name, and reads the outcome
// from kernel.sent, the rules object or the view.
class TableTaps : public ClientDlgFixture {
protected:
    void SetUp() override {
        ClientDlgFixture::SetUp();
        // The seat loop and the local user come before the deal message, so the table is complete
        // when the controller handles it. User 0 sits at chair 0, which is also the chair the deal
        // is built for.
        for (int chair = 0; chair < 3; ++chair) {
            tagUserInfo* info = users[chair].GetUserInfo();
            info->dwGameID = 1001 + chair;
            info->wChairID = static_cast<uint16_t>(chair);
            info->cbGender = chair == 1 ? 2 : 1;
            info->lScore = 5000;
            kernel.addTableUser(&users[chair]);
        }
        kernel.setMeUser(&users[0]);
        kernel.SetIsPlaying(true);
        ASSERT_TRUE(game(SUB_S_SEND_CARD, dealFor(0, sampleHand())));
        stage().advance(3);  // the deal
    }
    CGameClientView_FightLL* view() const { return dlg->view(); }
    // Checks that the button exists and is shown before tapping it, so a hidden button fails here
    // by name and not later as a missing command. The ASSERT macros return only from this helper:
    // the calling test records the failure but runs on.
    void tapName(const std::string& name) {
        plat::Node* node = stage().byName(name);
        ASSERT_NE(node, nullptr) << name;
        ASSERT_TRUE(plat::test::Stage::isShown(node)) << name;
        stage().tapNode(node);
    }
    std::vector<uint8_t> raisedCards() const { return view()->getCardControl(0)->raisedCards(); }
    // Needs at least one recorded command, because back() on an empty container is undefined.
    const testsupport::SentCommand& lastSent() const { return kernel.sent.back(); }

    CClientUserItem users[3];
};

// One row of the button table: the state that brings the button up, then the sub command and body
// its tap must produce.
struct TapCase {
    const char* button;
    int phase;  // the turn that shows it
    bool doubleAllowed;
    int sub;
    std::vector<uint8_t> body;
};

class ButtonTaps : public TableTaps, public ::testing::WithParamInterface<TapCase> {};

TEST_P(ButtonTaps, ReachTheControllersCommand) {
    const TapCase& c = GetParam();
    // The flag is set before the turn message, so it is already in place when the turn is handled.
    logic().m_bDoubleAllowed = c.doubleAllowed;
    ASSERT_TRUE(game(SUB_S_TIME_LIMIT, turnOf(c.phase, 0, 15000)));
    // Counted after the turn message, so that exactly one more command can be put down to the tap
    // alone.
    const size_t before = kernel.sent.size();
    tapName(c.button);
    ASSERT_EQ(kernel.sent.size(), before + 1) << c.button;
    EXPECT_EQ(lastSent().main, 100);
    EXPECT_EQ(lastSent().sub, c.sub) << c.button;
    EXPECT_EQ(lastSent().body, c.body) << c.button;
}

// Phase 2 shows the calling buttons, which send sub 1 with the call as the only byte; phase 3
// shows the doubling pair, which sends sub 7 with 1 or 0. For example ll_call_2 must add one
// command 100/1 with body {2}.
INSTANTIATE_TEST_SUITE_P(Buttons, ButtonTaps,
                         ::testing::Values(TapCase{"ll_call_1", 2, false, 1, {1}}, TapCase{"ll_call_2", 2, false, 1, {2}},
                                           TapCase{"ll_call_3", 2, false, 1, {3}},
                                           TapCase{"ll_call_pass", 2, false, 1, {0}},
                                           TapCase{"ll_double", 3, true, 7, {1}},
                                           TapCase{"ll_no_double", 3, true, 7, {0}}));

TEST_F(TableTaps, TheHintRaisesTheLowestLeadAndThePlayButtonSendsIt) {
    ASSERT_TRUE(game(SUB_S_TIME_LIMIT, turnOf(4, 0, 15000)));
    // Passes if the play button is hidden or if it is shown but disabled. The lookup for
    // isEnabled() runs only when the first half is true.
    EXPECT_FALSE(plat::test::Stage::isShown(stage().byName("ll_play")) &&
                 static_cast<plat::MenuItem*>(stage().byName("ll_play"))->isEnabled())
        << "nothing raised yet";
    tapName("ll_hint");
    // Copied before the play is sent, so the body can be compared with what the hint had raised at
    // that moment.
    const std::vector<uint8_t> proposed = raisedCards();
    ASSERT_FALSE(proposed.empty());
    EXPECT_TRUE(static_cast<plat::MenuItem*>(stage().byName("ll_play"))->isEnabled());
    tapName("ll_play");
    ASSERT_FALSE(kernel.sent.empty());
    EXPECT_EQ(lastSent().sub, 2);
    // The body is a count byte followed by the cards, 21 bytes in all. With one card raised,
    // body[0] is 1 and body[1] is that card; the bytes after the last card are not checked here.
    ASSERT_EQ(lastSent().body.size(), 21u);
    EXPECT_EQ(lastSent().body[0], proposed.size());
    EXPECT_TRUE(std::equal(proposed.begin(), proposed.end(), lastSent().body.begin() + 1));
    EXPECT_FALSE(plat::test::Stage::isShown(stage().byName("ll_hint"))) << "the buttons go away with the play";
    EXPECT_EQ(view()->getCardControl(0)->handCount(), 17) << "the cards leave only with the server's play";
}

TEST_F(TableTaps, PassAndTrusteeAndTheCannotBeatButtonSendTheirCommands) {
    // The left player (chair 2 for the player at 0) leads a pair of twos.
    ASSERT_TRUE(game(fightll::SUB_S_OUT_CARD, playOf(2, {0x22, 0x32})));
    // The turn comes after the twos, so the search for a bigger play has something to compare
    // with.
    ASSERT_TRUE(game(SUB_S_TIME_LIMIT, turnOf(4, 0, 15000)));
    // Nothing in the sample hand beats a pair of twos.
    ASSERT_TRUE(logic().m_bNoBiggerCard);
    // The tap has to do three things: send the pass, clear the flag and take the banner down.
    tapName("ll_no_bigger");
    EXPECT_EQ(lastSent().sub, 3);
    EXPECT_FALSE(logic().m_bNoBiggerCard);
    EXPECT_FALSE(plat::test::Stage::isShown(view()->noBiggerBanner()));

    // The menu is opened first because tapName insists that the button is shown.
    view()->ShowAuxiliaryMenu(true);
    tapName("ll_trustee");
    EXPECT_EQ(lastSent().sub, 4);
    // The extra parentheses keep the commas inside the braces from being read as macro argument
    // separators.
    EXPECT_EQ(lastSent().body, (std::vector<uint8_t>{0, 0, 1}));
}

TEST_F(TableTaps, TheResultPanelShowsEverySeatWithItsRoleAndSignedScore) {
    // The landlord's seat is written directly, since this test sends no message that names one.
    // The panel takes the roles from it.
    logic().m_nLandlordViewChair = 0;
    fightll::CMD_S_GameEnd end = {};
    end.lGameScore[0] = 600;
    end.lGameScore[1] = -300;
    end.lGameScore[2] = -300;
    ASSERT_TRUE(game(fightll::SUB_S_GAME_END, bytesOf(end)));
    // The panel is looked up only after this time has passed, when the result display has had time
    // to build it.
    stage().advance(2.1);
    plat::Node* panel = stage().byName("ll_result_panel");
    ASSERT_NE(panel, nullptr);
    std::vector<std::string> scores;
    std::vector<std::string> roles;
    for (plat::Node* child : panel->getChildren()) {
        // The columns are told apart by x position: score labels at 400, role images at 350.
        // Children are visited in their stored order, so the expected lists also fix the order of
        // the seats. Moving a column in the layout means changing these numbers too.
        if (auto* label = dynamic_cast<plat::LabelAtlas*>(child); label && child->getPositionX() == 400)
            scores.push_back(label->getString());
        if (auto* sprite = dynamic_cast<plat::Sprite*>(child); sprite && child->getPositionX() == 350)
            roles.push_back(sprite->spriteFrameName());
    }
    EXPECT_EQ(scores, (std::vector<std::string>{"+600", "-300", "-300"}));
    EXPECT_EQ(roles, (std::vector<std::string>{"result_landlord.png", "result_farmer.png", "result_farmer.png"}));
    // 5000 held plus 600 won.
    EXPECT_EQ(logic().m_nOwnScore, 5600);
    EXPECT_EQ(users[0].GetUserInfo()->lScore, 5600) << "the record holds the new score";
}

// One row of the gold check: the kind of room, the amounts in play, and whether the continue
// button may ready the player.
struct ContinueCase {
    const char* what;
    bool trial;
    int32_t baseScore, trialValue, ownScore;
    uint32_t roomMinimum;
    bool goesOn;
};

class ContinueGold : public TableTaps, public ::testing::WithParamInterface<ContinueCase> {};

TEST_P(ContinueGold, TheContinueGoesOnOnlyWithEnoughGold) {
    const ContinueCase& c = GetParam();
    // The room is put in the server list and made the current one, so its minimum applies to this
    // table.
    testsupport::listLoopbackRoom(KIND_FIGHT_LL, 31, 1, "landlord")->m_GameServer.dwMinEnterScore = c.roomMinimum;
    CParameterGlobal::shared()->SetCurrentServerID(31);
    view()->showResultAnimate();
    stage().advance(2.1);
    // The amounts are set once the panel is up, so the result depends on what is held at the
    // moment of the tap.
    logic().m_bTrial = c.trial;
    logic().m_nBaseScore = c.baseScore;
    logic().m_nTrialValue = c.trialValue;
    logic().m_nOwnScore = c.ownScore;
    tapName("ll_continue");
    stage().advance(0.5);
    // The two outcomes exclude each other: either the ready marker appears or the shortage message
    // does. The result panel closes in both cases.
    EXPECT_EQ(view()->readyMarker()->isVisible(), c.goesOn) << c.what;
    EXPECT_EQ(stage().label("您的金币不足,无法进行游戏") != nullptr, !c.goesOn) << c.what;
    EXPECT_FALSE(view()->resultNode()->isVisible()) << c.what;
    // The list and the current room are shared singletons, so both are put back for the tests that
    // follow. The checks above do not leave the body when they fail, so this is still reached.
    CServerListData::shared()->DeleteGameServer(31);
    CParameterGlobal::shared()->SetCurrentServerID(0);
}

// Each pair sits on both sides of a limit, 1000 against 999. The refused rows hold 1000000 in the
// other purse, which shows that a trial room counts only the trial value and an ordinary room only
// the player's own gold.
INSTANTIATE_TEST_SUITE_P(
    Gold, ContinueGold,
    ::testing::Values(ContinueCase{"trial room, base 10, 1000 held", true, 10, 1000, 0, 0, true},
                      ContinueCase{"trial room, base 10, 999 held", true, 10, 999, 1000000, 0, false},
                      ContinueCase{"room minimum 1000, 1000 held", false, 10, 0, 1000, 1000, true},
                      ContinueCase{"room minimum 1000, 999 held", false, 10, 1000000, 999, 1000, false}));

// Reaches the refusal through a real game-end message, where the gold cases above open the result
// display directly.
TEST_F(TableTaps, ContinueWithTooLittleGoldShowsThePopupInsteadOfReadying) {
    fightll::CMD_S_GameEnd end = {};
    end.lGameScore[0] = -5000;
    ASSERT_TRUE(game(fightll::SUB_S_GAME_END, bytesOf(end)));
    stage().advance(2.1);
    // The room asks for at least 1 coin (no room record: a minimum of 0 lets anyone go on).
    logic().m_nOwnScore = -1;
    tapName("ll_continue");
    stage().advance(0.5);
    EXPECT_FALSE(view()->readyMarker()->isVisible());
    EXPECT_NE(stage().findOf<Dialog>(), nullptr);
    EXPECT_NE(stage().label("您的金币不足,无法进行游戏"), nullptr);
}

}  // namespace
}  // namespace lltest

namespace lltest {
namespace {

TEST_F(TableTaps, TheLocalRocketShowsBothOthersPassingSilentlyAndFreesTheNextLead) {
    ASSERT_TRUE(game(fightll::SUB_S_OUT_CARD, playOf(2, {0x09, 0x19})));  // the left player's nines
    // Noted after the nines, so the sound check below looks only at what the rocket sets off.
    const size_t callsBefore = plat::AudioEngine::getInstance()->calls().size();
    ASSERT_TRUE(game(fightll::SUB_S_OUT_CARD, playOf(0, {0x4F, 0x4E})));
    // Views 1 and 2 are the two other seats. Neither has sent a pass, so the pass images must come
    // from the rocket itself.
    for (int v : {1, 2}) {
        EXPECT_EQ(view()->getCardControl(v)->typeImage()->spriteFrameName(), "font_pass.png") << v;
        EXPECT_TRUE(view()->getCardControl(v)->typeImage()->isVisible()) << v;
    }
    const auto& calls = plat::AudioEngine::getInstance()->calls();
    for (size_t i = callsBefore; i < calls.size(); ++i)
        EXPECT_EQ(calls[i].path.find("_pass_"), std::string::npos) << calls[i].path;
    // A count of 0 means there is no play to follow, so the next turn is a free lead.
    EXPECT_EQ(logic().m_nTurnCardCount, 0);
    // Chair 2 appears as view 1 for the player at chair 0, so this is the slot where the nines
    // were kept.
    EXPECT_EQ(logic().m_cbShownCardData[1][0], 0) << "the nines are no longer the play to beat";
    EXPECT_FALSE(logic().m_bLeftCardsLive || logic().m_bRightCardsLive);
}

}  // namespace
}  // namespace lltest
