// The Fight the Landlord table view through the stage: the deal of 54 cards at 0.05 s steps,
// the buttons of each phase, the clock, the last-round panel swallowing the table's touches,
// the bottom cards and the result panel's timings.
#include "Game/JWFightLL/CGameClientView_FightLL.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Game/JWFightLL/CLastCardShow.h"
#include "engine/ui/LabelAtlas.h"
#include "engine/ui/LabelTTF.h"
#include "engine/ui/MenuItem.h"
#include "game_base/SingleCard.h"
#include "tests/Game/JWFightLL/FightLLTableStage.h"

namespace fightll::test {
namespace {

using plat::Vec2;
using View = CGameClientView_FightLL;

// The hand goes in before TurnSendCard starts the deal. Nothing has landed when this returns, so
// each test advances the stage to the moment it wants to look at.
void dealAll(CGameClientView_FightLL* view, const std::vector<uint8_t>& local) {
    view->getCardControl(0)->setMyHandCard(local.data(), static_cast<int>(local.size()), false);
    view->TurnSendCard();
}

// The first 51 cards go round the three chairs, 17 each, and the last three become the bottom
// cards. Card 53 leaves at 2.65 s and lands at 2.75 s, so a look at 3 s finds the deal finished.
TEST_F(FightLLTableStage, TheDealSendsOneCardEveryFiftiethOfASecondInTurnAndTheLastThreeToTheTop) {
    dealAll(view, seventeenCards());
    // Card i leaves at 0.05 i s and lands 0.1 s later; the frames are 1/30 s.
    stage().advanceFrames(15);  // 0.5 s: cards 0..8 have landed, 9 is in the air
    // Card 8 leaves at 0.4 s and lands at 0.5 s, so nine cards are down, three for each chair.
    EXPECT_EQ(view->getCardControl(0)->handCount(), 3);
    EXPECT_EQ(view->getCardControl(1)->backCount(), 3);
    EXPECT_EQ(view->getCardControl(2)->backCount(), 3);
    EXPECT_FALSE(plat::test::Stage::isShown(view->bottomCard(0)));
    stage().advance(2.5);  // 3 s: all of them
    EXPECT_EQ(view->getCardControl(0)->handCount(), 17);
    EXPECT_EQ(view->getCardControl(1)->backCount(), 17);
    EXPECT_EQ(view->getCardControl(2)->backCount(), 17);
    EXPECT_EQ(stage().byName("ll_dealing"), nullptr) << "no flying card is left behind";
    const Vec2 tops[] = {Vec2(418, 574), Vec2(480, 574), Vec2(542, 574)};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(plat::test::Stage::isShown(view->bottomCard(i)));
        EXPECT_EQ(view->bottomCard(i)->getPosition(), tops[i]);
    }
    // The dealt local hand is sorted larger first.
    EXPECT_EQ(view->getCardControl(0)->handCards().front(), 0x4F);
    EXPECT_TRUE(plaza::test::missingPlayedSounds().empty());
}

TEST_F(FightLLTableStage, TheBottomCardsTurnOverAndJoinTheLandlordsHandAfterTheirFlight) {
    dealAll(view, seventeenCards());
    stage().advance(3);
    // The landlord's chair is set before the cards are turned over, because it decides which hand
    // grows from 17 to 20.
    logic.m_nLandlordViewChair = 0;
    const uint8_t bottom[3] = {0x21, 0x33, 0x2A};
    view->ShowLLGetCard(bottom);
    EXPECT_EQ(view->bottomCard(0)->getCardData(), 0x21);
    // The faces change at once but the hand does not: the three cards count only when their flight
    // ends, which 0.6 s covers.
    EXPECT_EQ(view->getCardControl(0)->handCount(), 17);
    stage().advance(0.6);
    EXPECT_EQ(view->getCardControl(0)->handCount(), 20);
    EXPECT_TRUE(view->getCardControl(1)->surplusSign()->isVisible());
    EXPECT_EQ(view->getCardControl(2)->surplusLabel()->getString(), "17");
}

// The bottom cards are handed over twice while the deal is still running. They must wait for the
// seventeenth card and then be added once, giving 20 cards and not 23.
TEST_F(FightLLTableStage, ALandlordDecidedDuringTheDealGetsTheBottomCardsOnceAfterItsSeventeenth) {
    const std::vector<uint8_t> local = seventeenCards();
    dealAll(view, local);
    stage().advance(0.5);  // the calls come while the cards fly
    logic.m_nLandlordViewChair = 0;
    const uint8_t bottom[3] = {0x21, 0x33, 0x2A};
    hand()->createLLGetCard(bottom);  // the controller hands them over
    view->ShowLLGetCard(bottom);      // and turns them over, which hands them over again
    // Guards the premise: with 17 cards already held, the two calls above would no longer fall
    // inside the deal.
    EXPECT_LT(hand()->handCount(), 17);
    stage().advance(3);
    std::vector<uint8_t> expected = local;
    expected.insert(expected.end(), bottom, bottom + 3);
    std::vector<uint8_t> held = hand()->handCards();
    // Both lists are sorted by byte so that display order does not matter. A card that is lost,
    // doubled or left as a back still makes them differ.
    std::sort(expected.begin(), expected.end());
    std::sort(held.begin(), held.end());
    EXPECT_EQ(held, expected) << "every card once, no back among them";
    // The same for a player on the left: seventeen backs and three more.
    CCardControl_FightLL* left = view->getCardControl(1);
    EXPECT_EQ(left->backCount(), 17);
    // The second deal starts from a cleared table, so the 20 backs expected below come from this
    // deal alone: 17 dealt and 3 from the bottom.
    view->RestartGameResetData();
    dealAll(view, local);
    stage().advance(0.3);
    logic.m_nLandlordViewChair = 1;
    // Only the hand-over is called this time, without turning the cards over, and it must be
    // enough by itself to bring the left hand to 20.
    left->createLLGetCard(bottom);
    stage().advance(3);
    EXPECT_EQ(left->backCount(), 20);
    EXPECT_EQ(hand()->handCount(), 17);
}

// A play cannot wait for the flying cards, so the deal has to be completed within the call: the
// local hand is filled to 17 and the played card is then taken out.
TEST_F(FightLLTableStage, APlayDuringTheDealEndsItAtOnceAndLeavesEveryOtherCardInTheHand) {
    const std::vector<uint8_t> local = seventeenCards();
    dealAll(view, local);
    stage().advance(0.4);  // a few cards each
    ASSERT_LT(hand()->handCount(), 17);
    const uint8_t three[] = {0x13};  // dealt last, still on its way
    hand()->createSendCard(0, 1, three, 1, false);
    // Checked before any time passes. The 16 cards, the missing flying card and the left player's
    // 17 backs must all be there as soon as the call returns.
    EXPECT_EQ(hand()->handCount(), 16);
    EXPECT_EQ(stage().byName("ll_dealing"), nullptr);
    EXPECT_EQ(view->getCardControl(1)->backCount(), 17);
    // Runs past the time the deal would have ended, so that any step still scheduled from it would
    // show up as an extra card.
    stage().advance(3);
    std::vector<uint8_t> expected(local.begin(), local.end());
    // The erase needs the three to be in the dealt hand, since erasing at end() is undefined. It
    // removes one entry, leaving the 16 cards expected.
    expected.erase(std::find(expected.begin(), expected.end(), 0x13));
    std::vector<uint8_t> held = hand()->handCards();
    std::sort(expected.begin(), expected.end());
    std::sort(held.begin(), held.end());
    EXPECT_EQ(held, expected) << "no card lost, none doubled, no back";
    EXPECT_TRUE(plat::test::Stage::isShown(view->bottomCard(2)));
}

// One row gives the table state and what setBtnsStatus must make of it. A disabled button has to
// be listed as shown too, or its state is not checked. The clock position is ignored when no
// button is shown.
struct GroupCase {
    const char* what;
    int group;
    int callScore;
    bool noBigger, leftLive, trustee;
    std::vector<std::string> shownButtons;
    std::vector<std::string> disabledButtons;
    Vec2 clock;
};

class ButtonGroups : public FightLLTableStage, public ::testing::WithParamInterface<GroupCase> {};

TEST_P(ButtonGroups, ShowTheirButtonsEnabledAsThePhaseAllows) {
    const GroupCase& c = GetParam();
    // The state is written before setBtnsStatus, since the buttons are expected to follow the
    // values held at that call.
    logic.m_nCallScore = c.callScore;
    logic.m_bNoBiggerCard = c.noBigger;
    logic.m_bLeftCardsLive = c.leftLive;
    logic.m_bLocalTrustee = c.trustee;
    view->setBtnsStatus(c.group, true);
    const std::vector<std::string> all = {"ll_call_1", "ll_call_2", "ll_call_3", "ll_call_pass", "ll_play",
                                          "ll_hint", "ll_pass", "ll_no_bigger", "ll_double", "ll_no_double"};
    // Goes through the buttons of every group, not just the expected ones, so a button left
    // showing from another group fails as well.
    for (const std::string& name : all) {
        const bool expectShown = std::find(c.shownButtons.begin(), c.shownButtons.end(), name) != c.shownButtons.end();
        EXPECT_EQ(shown(name), expectShown) << c.what << ": " << name;
        const bool expectDisabled =
            std::find(c.disabledButtons.begin(), c.disabledButtons.end(), name) != c.disabledButtons.end();
        auto* item = static_cast<plat::MenuItem*>(stage().byName(name));
        if (expectShown) {
            EXPECT_EQ(item->isEnabled(), !expectDisabled) << c.what << ": " << name;
        }
    }
    if (!c.shownButtons.empty()) {
        EXPECT_EQ(view->clock()->getPosition(), c.clock) << c.what;
    }
}

// A call of 2 leaves only 3 and pass open, as a new call must be higher. In the playing rows no
// card is raised, so play is disabled both times, while pass depends on whether there is a live
// play to beat. The clock's x changes with the group of buttons shown.
INSTANTIATE_TEST_SUITE_P(
    Phases, ButtonGroups,
    ::testing::Values(
        GroupCase{"calling, nobody called", View::kGroupCalling, 0, false, false, false,
                  {"ll_call_1", "ll_call_2", "ll_call_3", "ll_call_pass"}, {}, Vec2(628, 260)},
        GroupCase{"calling after a call of 2", View::kGroupCalling, 2, false, false, false,
                  {"ll_call_1", "ll_call_2", "ll_call_3", "ll_call_pass"}, {"ll_call_1", "ll_call_2"}, Vec2(628, 260)},
        GroupCase{"doubling", View::kGroupDoubling, 0, false, false, false, {"ll_double", "ll_no_double"}, {},
                  Vec2(480, 260)},
        GroupCase{"a free lead: no pass, nothing raised", View::kGroupPlaying, 0, false, false, false,
                  {"ll_play", "ll_hint", "ll_pass"}, {"ll_play", "ll_pass"}, Vec2(560, 260)},
        GroupCase{"a play to beat", View::kGroupPlaying, 0, false, true, false, {"ll_play", "ll_hint", "ll_pass"},
                  {"ll_play"}, Vec2(560, 260)},
        GroupCase{"nothing beats the table", View::kGroupPlaying, 0, true, true, false, {"ll_no_bigger"}, {},
                  Vec2(370, 260)},
        GroupCase{"trustee plays for the player", View::kGroupPlaying, 0, false, true, true, {}, {}, Vec2()}));

TEST_F(FightLLTableStage, RaisedCardsEnableThePlayButtonOnlyWhenTheyBeatTheLivePlay) {
    dealLocalHand(seventeenCards());
    // The left player's pair of fours is live.
    logic.m_bLeftCardsLive = true;
    logic.m_cbShownCardData[1][0] = 0x14;
    logic.m_cbShownCardData[1][1] = 0x04;
    logic.m_nTurnCardCount = 2;
    view->setBtnsStatus(View::kGroupPlaying, true);
    auto* play = static_cast<plat::MenuItem*>(stage().byName("ll_play"));
    // Looks up the card's present place in the hand, which is what inSlice needs. A card not held
    // would give the hand's size, which is no valid place.
    const auto indexOf = [&](uint8_t card) {
        const auto cards = hand()->handCards();
        return static_cast<int>(std::find(cards.begin(), cards.end(), card) - cards.begin());
    };
    stage().tap(inSlice(indexOf(0x13)));
    stage().tap(inSlice(indexOf(0x03)));
    EXPECT_FALSE(play->isEnabled()) << "threes do not beat fours";
    // A second tap lowers a raised card, so the ten below is raised alone. It ranks above a four
    // but is one card against two.
    stage().tap(inSlice(indexOf(0x13)));
    stage().tap(inSlice(indexOf(0x03)));
    stage().tap(inSlice(indexOf(0x0A)));
    EXPECT_FALSE(play->isEnabled()) << "a single against a pair";
    view->ReselectCard();
    EXPECT_TRUE(raised().empty());
    const uint8_t rocket[] = {0x4F, 0x4E};
    // The prompt raises cards without a tap, and the play button must follow that too. The two
    // jokers sort to the front, hence places 0 and 1, and together they beat any pair.
    view->ShowPrompt(rocket, 2);
    EXPECT_EQ(raised(), (std::vector<int>{0, 1}));
    EXPECT_TRUE(play->isEnabled());
}

// Zero is shown for a full second before the clock hides, so a count of 3 stays visible for four
// seconds.
TEST_F(FightLLTableStage, TheClockCountsDownEverySecondAndHidesBelowZero) {
    logic.m_nCurrentViewChair = 1;
    view->ShowTimeClock(1, 3);
    EXPECT_EQ(view->clock()->getPosition(), Vec2(320, 398));
    EXPECT_EQ(view->clockLabel()->getString(), "03");
    stage().advance(1.0);
    EXPECT_EQ(view->clockLabel()->getString(), "02");
    stage().advance(2.0);
    EXPECT_EQ(view->clockLabel()->getString(), "00");
    EXPECT_TRUE(view->clock()->isVisible());
    stage().advance(1.0);
    EXPECT_FALSE(view->clock()->isVisible());
}

TEST_F(FightLLTableStage, TheLocalTurnRunningOutHidesTheButtons) {
    logic.m_nCurrentViewChair = 0;
    logic.m_nPhase = 4;
    view->setBtnsStatus(View::kGroupPlaying, true);
    view->ShowTimeClock(0, 1);
    EXPECT_EQ(view->clock()->getPosition(), Vec2(560, 260)) << "beside the buttons";
    // A count of 1 reaches 00 after one second and runs out after two; the extra 0.1 s keeps the
    // check clear of that boundary.
    stage().advance(2.1);
    // The hint button is the one to watch because it is shown in the playing phase whether or not
    // a card is raised.
    EXPECT_FALSE(shown("ll_hint"));
    EXPECT_FALSE(view->clock()->isVisible());
}

TEST_F(FightLLTableStage, TheLastRoundPanelSwallowsTheTableUntilClosed) {
    dealLocalHand(seventeenCards());
    logic.m_cbShownCardData[1][0] = 0x05;
    logic.m_cbShownCardData[2][0] = 0x06;
    logic.m_cbShownCardData[2][1] = 0x16;
    view->ShowAuxiliaryMenu(true);
    stage().tapNode(stage().byName("ll_last_round"));
    auto* panel = stage().findOf<CLastCardShow>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getTouchPriority(), -128);
    EXPECT_TRUE(panel->isTouchRegistered());
    stage().tap(inSlice(3));
    EXPECT_TRUE(raised().empty()) << "the hand under the panel is not touched";
    // Without the panel this tap would switch the sorting to groups, so an unchanged sort type
    // shows that the touch never arrived.
    stage().tapNode(stage().byName("ll_sort_num"));
    EXPECT_EQ(hand()->getSortType(), CCardControl_FightLL::kSortByValue) << "nor the buttons";
    stage().tapNode(panel->closeButton());
    // One frame runs before the panel is looked up again, giving the close time to take effect.
    stage().frame();
    EXPECT_EQ(stage().findOf<CLastCardShow>(), nullptr);
    // The same tap that did nothing before now raises card 3, which proves that the panel, not a
    // wrong position, had stopped it.
    stage().tap(inSlice(3));
    EXPECT_EQ(raised(), (std::vector<int>{3}));
}

TEST_F(FightLLTableStage, TheSortButtonsSwitchBetweenValueAndGroups) {
    // By value the king comes before the two threes. By groups the pair goes first, so the order
    // becomes 0x13, 0x03, 0x0D.
    dealLocalHand({0x03, 0x13, 0x0D});
    view->ShowAuxiliaryMenu(true);
    // Raises a card first; otherwise the later check that switching lowers every card would pass
    // without testing anything.
    stage().tap(inSlice(0));
    stage().tapNode(stage().byName("ll_sort_num"));
    EXPECT_EQ(hand()->getSortType(), CCardControl_FightLL::kSortByGroups);
    EXPECT_EQ(hand()->handCards(), (std::vector<uint8_t>{0x13, 0x03, 0x0D}));
    EXPECT_TRUE(raised().empty()) << "switching lowers every card";
    EXPECT_FALSE(shown("ll_sort_num"));
    stage().tapNode(stage().byName("ll_sort_size"));
    EXPECT_EQ(hand()->getSortType(), CCardControl_FightLL::kSortByValue);
    EXPECT_TRUE(shown("ll_sort_num"));
}

TEST_F(FightLLTableStage, TheResultComesAfterTwoSecondsShrinksAfterThreeMoreAndCountsTheContinue) {
    logic.m_nScores[0] = 200;
    logic.m_nSecondsLeft = 10;
    view->showResultAnimate();
    stage().advance(1.9);
    EXPECT_FALSE(view->resultNode()->isVisible());
    // The game counts as being played until the result appears, so the flag is checked on both
    // sides of the two-second mark.
    EXPECT_TRUE(IClientKernel::get()->GetIsPlaying());
    stage().advance(0.2);
    ASSERT_TRUE(view->resultNode()->isVisible());
    EXPECT_FALSE(IClientKernel::get()->GetIsPlaying());
    plat::Node* panel = stage().byName("ll_result_panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(logic.m_nOwnScore, 200);
    stage().advance(2.8);  // 4.9 s
    // The panel stays at full size and height until 5 s, and 4.9 s is just before that.
    EXPECT_FLOAT_EQ(panel->getScale(), 1.f);
    EXPECT_FLOAT_EQ(view->resultNode()->getPositionY(), 320.f);
    stage().advance(1.2);  // 6.1 s: moved up
    EXPECT_FLOAT_EQ(view->resultNode()->getPositionY(), 380.f);
    // The move up by 60 is over at 6.1 s while the panel still has some size, so the shrinking
    // ends later than the move.
    EXPECT_GT(panel->getScale(), 0.f);
    stage().advance(1.1);  // 7.2 s: shrunk away
    EXPECT_FLOAT_EQ(panel->getScale(), 0.f);
    EXPECT_TRUE(plat::test::Stage::isShown(stage().byName("ll_continue")));
    // Only the opening bracket is compared, as the number after it depends on how many seconds
    // have passed.
    EXPECT_EQ(view->continueLabel()->getString().front(), '(');
    EXPECT_TRUE(plaza::test::missingPlayedSounds().empty());
}

}  // namespace
}  // namespace fightll::test
