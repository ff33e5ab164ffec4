// The table client of Fight the Landlord against scripted server messages: what each message
// does to the hand state and the table view, messages of a wrong size, the commands it sends,
// the hint cycle and the restore of every game status.
#include "Game/JWFightLL/CClientDlg_FightLL.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "ClientDlgFightLLFixture.h"
#include "Game/JWFightLL/CCardControl_FightLL.h"
#include "Game/JWFightLL/CGameClientView_FightLL.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/Sprite.h"

using namespace lltest;
using namespace fightll;

namespace {

// The index is a view seat, not a chair: 0 is the local player at the bottom, 1 the left and 2 the
// right.
CCardControl_FightLL* hand(CClientDlg_FightLL* dlg, int view) { return dlg->view()->getCardControl(view); }

// A button the view does not have counts as not shown, so a false result does not tell a hidden
// button from a missing one.
bool shown(CGameClientView_FightLL* view, int tag) {
    plat::MenuItem* item = view->button(tag);
    return item && plat::test::Stage::isShown(item);
}

// The expected views follow (me - chair + 3) % 3: for me 1 and chair 0 that is 1, the left seat.
// Chair 3 and 0xFFFF lie outside the table and give -1 instead of a wrapped seat.
TEST(ChairMapping, EachSeatSeesItselfAtTheBottomTheNextChairOnTheRight) {
    struct Case {
        unsigned short me;
        int chair;
        int view;
    } cases[] = {
        {0, 0, 0}, {0, 1, 2}, {0, 2, 1}, {1, 1, 0}, {1, 2, 2}, {1, 0, 1},
        {2, 2, 0}, {2, 0, 2}, {2, 1, 1}, {0, 3, -1}, {2, 0xFFFF, -1},
    };
    testsupport::RecordingKernel kernel;
    for (const Case& c : cases) {
        kernel.setMeChair(c.me);
        // The arithmetic reads the kernel the controller was made with (the process has none).
        CClientDlg_FightLL* made = CClientDlg_FightLL::create(&kernel);
        ASSERT_NE(made, nullptr);
        // Holds the controller for the length of the check, as no scene owns it here; the release
        // below gives this reference back.
        made->retain();
        EXPECT_EQ(made->switchChair(c.chair), c.view) << "me " << c.me << " chair " << c.chair;
        made->release();
    }
}

class ClientDlgTest : public ClientDlgFixture {};

// Leftovers of an earlier hand are planted first, so the zeros checked afterwards are the work of
// the deal. The base score is planted too, but it must survive, because it belongs to the room and
// not to the hand.
TEST_F(ClientDlgTest, TheDealResetsTheTableAndGivesEachChairItsCards) {
    logic().m_cbShownCardData[1][0] = 0x33;
    logic().m_nTurnCardCount = 4;
    logic().m_nBaseScore = 200;
    ASSERT_TRUE(game(SUB_S_SEND_CARD, dealFor(0, sampleHand())));
    EXPECT_EQ(logic().m_nBaseScore, 200);  // the room's, from the scene
    EXPECT_TRUE(kernel.GetIsPlaying());
    EXPECT_TRUE(logic().m_bNoFarmerPlayed);
    EXPECT_EQ(logic().m_cbShownCardData[1][0], 0);
    EXPECT_EQ(logic().m_nTurnCardCount, 0);
    // 17 cards for 3 seats at 0.05 s come to 2.55 s; the extra second leaves the last cards time
    // to settle.
    stage().advance(17 * 3 * 0.05 + 1.0);  // the deal runs card by card
    std::vector<uint8_t> mine = hand(dlg, 0)->handCards();
    std::vector<uint8_t> expected = sampleHand();
    // Both sides are sorted because the hand need not hold its cards in the order they were sent.
    std::sort(mine.begin(), mine.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(mine, expected);
    // The others' cards came as zero bytes, yet each of those seats must show a full hand of
    // backs.
    for (int view : {1, 2}) {
        EXPECT_EQ(hand(dlg, view)->backCount(), HAND_COUNT) << view;
        EXPECT_EQ(hand(dlg, view)->slot(0).cbCard, CCardControl_FightLL::kCardBack) << view;
    }
}

// The return value alone does not tell whether the message had an effect: the handler clears the
// old hand, here the planted hint, even though it refuses the body for its size. The wait before
// the last check would give a wrongly started deal time to show.
TEST_F(ClientDlgTest, ADealOfTheWrongSizeStillResetsTheTableButDealsNothing) {
    logic().m_cbHintCardData[0] = 0x09;
    logic().m_nHintCount = 1;
    Bytes deal = dealFor(0, sampleHand());
    deal.pop_back();
    EXPECT_FALSE(game(SUB_S_SEND_CARD, deal));
    EXPECT_EQ(logic().m_cbHintCardData[0], 0);
    EXPECT_EQ(logic().m_nHintCount, 0);
    stage().advance(3.0);
    EXPECT_EQ(hand(dlg, 0)->handCount(), 0);
}

// Every fixed-size message one byte short and one byte long is refused and changes nothing.
TEST_F(ClientDlgTest, MessagesOfTheWrongSizeAreRefusedAndChangeNothing) {
    // A dealt hand gives the refused messages something to disturb; on an empty table an unwanted
    // change could go unseen.
    ASSERT_TRUE(game(SUB_S_SEND_CARD, dealFor(0, sampleHand())));
    stage().advance(4.0);
    // The bodies here have the right size; the loop below makes the short and the long form of
    // each.
    struct Case {
        int sub;
        Bytes body;
    } cases[] = {
        {SUB_S_TRUSTEE, Bytes{0, 0, 1}},
        {SUB_S_LAND_SCORE, callOf(1, 3, true, 1, {0x21, 0x22, 0x23})},
        {SUB_S_GAME_START, Bytes(5, 0)},
        {SUB_S_PASS_CARD, passOf(1)},
        {SUB_S_GAME_END, Bytes(73, 0)},
        {SUB_S_DOUBLE, Bytes{1, 0, 1, 0}},
        {SUB_S_TIME_LIMIT, turnOf(PHASE_PLAYING, 0, 15000)},
    };
    // A copy by value, compared field by field at the end, after all the refused messages have
    // gone through.
    CGameLogic_LL before = logic();
    for (const Case& c : cases) {
        for (int delta : {-1, +1}) {
            Bytes body = c.body;
            if (delta < 0) body.pop_back(); else body.push_back(0);
            EXPECT_FALSE(game(c.sub, body)) << "sub " << c.sub << " size " << body.size();
        }
    }
    // An empty body reaches the handler as a null pointer, so the size has to be checked before
    // the chair is read.
    EXPECT_FALSE(game(SUB_S_PASS_CARD, Bytes()));
    // A play whose count runs past the body, one of more than 20 cards, one of no cards.
    Bytes shortPlay = playOf(1, {0x03, 0x13});
    // The count still says 2 but only one card is left in the body.
    shortPlay.pop_back();
    EXPECT_FALSE(game(SUB_S_OUT_CARD, shortPlay));
    Bytes longCount = playOf(1, std::vector<uint8_t>(20, 0x03));
    // The first byte is the count. With 21 cards really in the body, count and size agree, so only
    // the limit of 20 can refuse it.
    longCount[0] = 21;
    longCount.push_back(0x04);
    EXPECT_FALSE(game(SUB_S_OUT_CARD, longCount));
    // The leading 0 is the count, so this play has none; the next body claims one card and ends
    // before it.
    EXPECT_FALSE(game(SUB_S_OUT_CARD, Bytes{0, 0, 0, 1, 0}));
    EXPECT_FALSE(game(SUB_S_OUT_CARD, Bytes{1, 0, 0}));
    // Chairs that are no chair of the table.
    EXPECT_FALSE(game(SUB_S_OUT_CARD, playOf(3, {0x03})));
    EXPECT_FALSE(game(SUB_S_PASS_CARD, passOf(7)));
    EXPECT_FALSE(game(SUB_S_TIME_LIMIT, turnOf(PHASE_PLAYING, 3, 1000)));
    // An end whose card counts add up to more than the deck.
    CMD_S_GameEnd end = {};
    // 20 is a legal size for a single hand, but three of them make 60 cards against a deck of 54.
    // The message itself has the right size, so the refusal has to come from the sum.
    std::memset(end.cbCardCount, 20, sizeof end.cbCardCount);
    EXPECT_FALSE(game(SUB_S_GAME_END, bytesOf(end)));
    EXPECT_EQ(0, std::memcmp(before.m_cbShownCardData, logic().m_cbShownCardData, sizeof before.m_cbShownCardData));
    EXPECT_EQ(before.m_nLandlordViewChair, logic().m_nLandlordViewChair);
    EXPECT_EQ(before.m_nMultiple, logic().m_nMultiple);
    EXPECT_EQ(before.m_nCurrentViewChair, logic().m_nCurrentViewChair);
    EXPECT_EQ(before.m_nCallScore, logic().m_nCallScore);
    EXPECT_EQ(before.m_bLeftCardsLive, logic().m_bLeftCardsLive);
    EXPECT_EQ(before.m_bLocalTrustee, logic().m_bLocalTrustee);
    EXPECT_EQ(hand(dlg, 0)->handCount(), HAND_COUNT);
    // Sub-commands the client does not know are accepted.
    EXPECT_TRUE(game(250, Bytes(3, 9)));
}

TEST_F(ClientDlgTest, CallingKeepsTheHighestCallAndTheDecisionMakesTheLandlord) {
    // Set after the controller was made: chairs are turned into view seats from the kernel's
    // current chair, so chair 0 is now on the left (view 1) and chair 2 on the right (view 2).
    kernel.setMeChair(1);
    ASSERT_TRUE(game(SUB_S_SEND_CARD, dealFor(1, sampleHand())));
    stage().advance(4.0);
    ASSERT_TRUE(game(SUB_S_TIME_LIMIT, turnOf(PHASE_CALLING, 1, 15000)));
    EXPECT_TRUE(shown(dlg->view(), CGameClientView_FightLL::kTagCallThree));
    EXPECT_EQ(logic().m_nPhase, PHASE_CALLING);
    ASSERT_TRUE(game(SUB_S_LAND_SCORE, callOf(1, 2, false, 0, {})));
    ASSERT_TRUE(game(SUB_S_LAND_SCORE, callOf(2, 0, false, 0, {})));
    EXPECT_EQ(logic().m_nCallScore, 2);  // a pass after a call keeps it
    // Chair 2 would be view 2; having passed, it must not be taken for the landlord.
    EXPECT_NE(logic().m_nLandlordViewChair, 2);
    // Chair 0 (left of chair 1) takes it with 3: the local farmer may double.
    ASSERT_TRUE(game(SUB_S_LAND_SCORE, callOf(0, 3, true, 0, {0x2A, 0x2B, 0x4F})));
    EXPECT_EQ(logic().m_nLandlordViewChair, 1);
    // The winning call is the starting multiple, 3 here, and the local double below takes it to 3
    // * 2 = 6.
    EXPECT_EQ(logic().m_nMultiple, 3);
    EXPECT_EQ(logic().m_cbBottomCardData[2], 0x4F);
    EXPECT_TRUE(logic().m_bDoubleAllowed);
    stage().advance(2.0);
    // The landlord on the left holds 17 + 3 = 20 backs, while the local farmer stays at 17.
    EXPECT_EQ(hand(dlg, 1)->backCount(), HAND_COUNT + BOTTOM_COUNT);
    EXPECT_EQ(hand(dlg, 0)->handCount(), HAND_COUNT);
    EXPECT_TRUE(shown(dlg->view(), CGameClientView_FightLL::kTagDouble));
    // The local player doubles: the multiple doubles with the mark.
    ASSERT_TRUE(game(SUB_S_DOUBLE, bytesOf(CMD_S_Double{1, 1, 0})));
    EXPECT_EQ(logic().m_nMultiple, 6);
    EXPECT_FALSE(shown(dlg->view(), CGameClientView_FightLL::kTagDouble));  // answered
    // The second field is the answer: with 0 chair 2 declines, and the multiple stays at 6.
    ASSERT_TRUE(game(SUB_S_DOUBLE, bytesOf(CMD_S_Double{2, 0, 0})));
    EXPECT_EQ(logic().m_nMultiple, 6);
}

// The bottom cards join the local hand with their faces, where another landlord only gains three
// backs. The landlord has no say in the doubling, so the buttons stay away when that phase opens.
TEST_F(ClientDlgTest, TheLocalLandlordTakesTheBottomCardsFaceUpAndMayNotDouble) {
    ASSERT_TRUE(game(SUB_S_SEND_CARD, dealFor(0, sampleHand())));
    stage().advance(4.0);
    ASSERT_TRUE(game(SUB_S_LAND_SCORE, callOf(0, 3, true, 0, {0x2A, 0x2B, 0x4F})));
    EXPECT_EQ(logic().m_nLandlordViewChair, 0);
    EXPECT_FALSE(logic().m_bDoubleAllowed);
    stage().advance(2.0);
    const std::vector<uint8_t> mine = hand(dlg, 0)->handCards();
    EXPECT_EQ(mine.size(), 20u);
    // 0x4F was not in the dealt hand, so finding it proves that the bottom cards arrived with
    // their real values.
    EXPECT_NE(std::find(mine.begin(), mine.end(), 0x4F), mine.end());
    ASSERT_TRUE(game(SUB_S_TIME_LIMIT, turnOf(PHASE_DOUBLING, 1, 5000)));
    EXPECT_FALSE(shown(dlg->view(), CGameClientView_FightLL::kTagDouble));
}

// Local player at chair 0 and landlord; chair 1 is on the right (view 2), chair 2 on the left.
class PlayingTest : public ClientDlgFixture {
protected:
    // Leaves the local landlord with 20 cards: pairs of 3, 4, 5, 6, ten, jack and queen, and
    // single 7, 8, 9, king, ace and 2. There is no bomb and no rocket, which the hint tests below
    // depend on.
    void SetUp() override {
        ClientDlgFixture::SetUp();
        ASSERT_TRUE(game(SUB_S_SEND_CARD, dealFor(0, sampleHand())));
        stage().advance(4.0);
        ASSERT_TRUE(game(SUB_S_LAND_SCORE, callOf(0, 1, true, 0, {0x1A, 0x1B, 0x1C})));
        stage().advance(2.0);
    }
    std::vector<uint8_t> raised() { return hand(dlg, 0)->raisedCards(); }
    // Looks at the whole record since the fixture began and compares the sub-command only, not the
    // main one.
    int countSent(int sub) const {
        return static_cast<int>(std::count_if(kernel.sent.begin(), kernel.sent.end(),
                                              [&](const testsupport::SentCommand& c) { return c.sub == sub; }));
    }
};

// Follows one round through the flags that steer the hints. A seat's cards are live while that
// seat has not passed since the play to beat changed; the local lead sets both seats live, and
// each pass clears its own.
TEST_F(PlayingTest, PlaysAndPassesMoveThePlayToBeat) {
    ASSERT_TRUE(game(SUB_S_OUT_CARD, playOf(0, {0x03})));
    EXPECT_TRUE(logic().m_bLeftCardsLive && logic().m_bRightCardsLive);
    EXPECT_TRUE(logic().m_bLandlordPlayedOnce && logic().m_bLandlordHasPlayed);
    EXPECT_TRUE(logic().m_bNoFarmerPlayed);
    stage().advance(1.0);
    // The local card leaves the hand once the server's message has come: 20 - 1 = 19.
    EXPECT_EQ(hand(dlg, 0)->handCount(), 19);
    // The right-hand farmer beats it; the left one passes; the play to beat is the right one's.
    ASSERT_TRUE(game(SUB_S_OUT_CARD, playOf(1, {0x07})));
    EXPECT_FALSE(logic().m_bNoFarmerPlayed);
    EXPECT_EQ(logic().m_nTurnCardCount, 1);
    // Chair 1 is view 2, and the shown cards are stored by view seat.
    EXPECT_EQ(logic().m_cbShownCardData[2][0], 0x07);
    ASSERT_TRUE(game(SUB_S_PASS_CARD, passOf(2)));
    EXPECT_FALSE(logic().m_bLeftCardsLive);
    EXPECT_TRUE(logic().m_bRightCardsLive);
    ASSERT_TRUE(game(SUB_S_TIME_LIMIT, turnOf(PHASE_PLAYING, 0, 20500)));
    EXPECT_EQ(logic().m_nCurrentViewChair, 0);
    // Whole seconds only: 20500 ms gives 20, not 21.
    EXPECT_EQ(logic().m_nSecondsLeft, 20);
    // The hand still has cards above the 7, so the turn must not be marked as hopeless.
    EXPECT_FALSE(logic().m_bNoBiggerCard);
    EXPECT_TRUE(shown(dlg->view(), CGameClientView_FightLL::kTagPlay));
    // The landlord plays again: no longer "exactly once".
    ASSERT_TRUE(game(SUB_S_OUT_CARD, playOf(0, {0x0D})));
    EXPECT_FALSE(logic().m_bLandlordPlayedOnce);
}

// The first pass leaves the left seat live, so the lead is not free yet; the second clears it too.
// A free lead has nothing to beat, so the turn may not report that no bigger card exists.
TEST_F(PlayingTest, AfterTheLocalPlayBothOthersPassingGivesAFreeLead) {
    ASSERT_TRUE(game(SUB_S_OUT_CARD, playOf(0, {0x03})));
    ASSERT_TRUE(game(SUB_S_PASS_CARD, passOf(1)));  // right
    EXPECT_TRUE(logic().m_bLeftCardsLive);
    ASSERT_TRUE(game(SUB_S_PASS_CARD, passOf(2)));  // left
    EXPECT_FALSE(logic().m_bLeftCardsLive);
    ASSERT_TRUE(game(SUB_S_TIME_LIMIT, turnOf(PHASE_PLAYING, 0, 15000)));
    EXPECT_FALSE(logic().m_bNoBiggerCard);
    // On a free lead every hint proposes the same lowest group.
    dlg->onCLickPrompt();
    const std::vector<uint8_t> first = raised();
    ASSERT_FALSE(first.empty());
    dlg->onCLickPrompt();
    // The second press does not move on to a higher group, unlike the hint cycle against a play on
    // the table. Pressing it must not send a pass either, since the leader has to play.
    EXPECT_EQ(raised(), first);
    EXPECT_EQ(countSent(SUB_C_PASS_CARD), 0);
}

// Nothing beats the two jokers, and the turn message is what works this out and sets the flag. The
// hint then raises no card and sends the pass itself, with no body.
TEST_F(PlayingTest, WhenNothingBeatsTheTableTheTurnShowsItAndTheHintPassesAtOnce) {
    ASSERT_TRUE(game(SUB_S_OUT_CARD, playOf(2, {0x4F, 0x4E})));  // the left farmer's rocket
    ASSERT_TRUE(game(SUB_S_TIME_LIMIT, turnOf(PHASE_PLAYING, 0, 15000)));
    EXPECT_TRUE(logic().m_bNoBiggerCard);
    dlg->onCLickPrompt();
    EXPECT_TRUE(raised().empty());
    ASSERT_EQ(countSent(SUB_C_PASS_CARD), 1);
    EXPECT_TRUE(kernel.sent.back().body.empty());
    EXPECT_EQ(kernel.sent.back().main, 100);
}

// A press with nothing higher left raises no card and marks the end of the cycle; the press after
// it begins again with the first proposal. This differs from a turn where nothing beats the table
// from the start, when the hint passes.
TEST_F(PlayingTest, TheHintProposesEverHigherPlaysThenNothingOnceThenStartsAgain) {
    ASSERT_TRUE(game(SUB_S_OUT_CARD, playOf(2, {0x0B})));  // a jack from the left
    ASSERT_TRUE(game(SUB_S_TIME_LIMIT, turnOf(PHASE_PLAYING, 0, 15000)));
    std::vector<std::vector<uint8_t>> proposals;
    bool sawNothing = false;
    // The limit of 40 presses only ends the loop if the empty proposal never comes; the assertion
    // below then fails instead of the test hanging.
    for (int press = 0; press < 40 && !sawNothing; ++press) {
        dlg->onCLickPrompt();
        std::vector<uint8_t> now = raised();
        if (now.empty()) sawNothing = true; else proposals.push_back(now);
    }
    ASSERT_TRUE(sawNothing);
    // Queen, king, ace and 2 all beat a single jack, so a cycle with fewer than two proposals
    // would have skipped some.
    ASSERT_GE(proposals.size(), 2u);
    // Each proposal beats the jack and the proposal before it.
    std::vector<uint8_t> previous = {0x0B};
    // Taken by value because the sort works in place, and the stored proposals must keep their
    // raised order for the comparison with the first one at the end.
    for (std::vector<uint8_t> p : proposals) {
        logic().SortCardList(p.data(), static_cast<uint8_t>(p.size()), CGameLogic_LL::ST_ORDER);
        // The cards to beat come first and the challenger second; true means that the second group
        // wins.
        EXPECT_TRUE(logic().CompareCard(previous.data(), p.data(), static_cast<uint8_t>(previous.size()),
                                        static_cast<uint8_t>(p.size())));
        previous = p;
    }
    EXPECT_EQ(countSent(SUB_C_PASS_CARD), 0);  // the empty proposal of the cycle is no pass
    dlg->onCLickPrompt();
    EXPECT_EQ(raised(), proposals.front());
}

// Sending and removing are two steps. sendMyCard only reports the raised cards and ends the hint
// cycle; they leave the hand when the server's play for the local chair comes back, so a play the
// server never confirms costs no cards.
TEST_F(PlayingTest, PlayingSendsTheRaisedCardsAndTheHandWaitsForTheServer) {
    ASSERT_TRUE(game(SUB_S_TIME_LIMIT, turnOf(PHASE_PLAYING, 0, 15000)));
    dlg->onCLickPrompt();
    const std::vector<uint8_t> proposal = raised();
    ASSERT_FALSE(proposal.empty());
    ASSERT_TRUE(dlg->sendMyCard());
    const testsupport::SentCommand& play = kernel.sent.back();
    EXPECT_EQ(play.main, 100);
    EXPECT_EQ(play.sub, SUB_C_OUT_CARD);
    // One count byte and 20 card slots, sent at full length however few cards are played; the
    // unused slots must be zero.
    ASSERT_EQ(play.body.size(), 21u);
    EXPECT_EQ(play.body[0], proposal.size());
    EXPECT_TRUE(std::equal(proposal.begin(), proposal.end(), play.body.begin() + 1));
    EXPECT_TRUE(std::all_of(play.body.begin() + 1 + proposal.size(), play.body.end(), [](uint8_t b) { return b == 0; }));
    EXPECT_FALSE(logic().m_bHintCycle);
    // Still the full landlord hand, as the server has not answered yet.
    EXPECT_EQ(hand(dlg, 0)->handCount(), 20);
    ASSERT_TRUE(game(SUB_S_OUT_CARD, playOf(0, proposal)));
    stage().advance(1.0);
    EXPECT_EQ(hand(dlg, 0)->handCount(), 20 - static_cast<int>(proposal.size()));
    ASSERT_TRUE(game(SUB_S_TIME_LIMIT, turnOf(PHASE_PLAYING, 1, 15000)));
    // The turn has gone to chair 1, so the play and hint buttons of the local player must be gone.
    EXPECT_FALSE(shown(dlg->view(), CGameClientView_FightLL::kTagPlay));
    EXPECT_FALSE(shown(dlg->view(), CGameClientView_FightLL::kTagHint));
}

// The rocket only sets a flag; the clearing waits for the next turn message, which takes the
// others' cards off the table, here the 9 on the left, and drops the flag so that it happens once.
TEST_F(PlayingTest, AfterARocketTheOtherChairsCardsLeaveTheTable) {
    ASSERT_TRUE(game(SUB_S_OUT_CARD, playOf(2, {0x09})));
    // The dealt hand holds no jokers, and the play is still accepted: the controller goes by the
    // server's message here.
    ASSERT_TRUE(game(SUB_S_OUT_CARD, playOf(0, {0x4F, 0x4E})));
    EXPECT_TRUE(logic().m_bRocketJustPlayed);
    ASSERT_TRUE(game(SUB_S_TIME_LIMIT, turnOf(PHASE_PLAYING, 1, 15000)));
    EXPECT_TRUE(hand(dlg, 2)->sentSprites().empty());
    EXPECT_TRUE(hand(dlg, 1)->sentSprites().empty());
    EXPECT_FALSE(logic().m_bRocketJustPlayed);
}

// The scores come by chair and are stored by view seat. The unequal leftovers, two cards for chair
// 1 and one for chair 2, show which chair's cards land in which seat.
TEST_F(PlayingTest, TheGameEndStoresTheScoresPerViewChairAndShowsTheOthersCards) {
    ASSERT_TRUE(game(SUB_S_OUT_CARD, playOf(0, {0x03})));
    CMD_S_GameEnd end = {};
    end.lGameScore[0] = 4;
    end.lGameScore[1] = -2;
    end.lGameScore[2] = -2;
    end.cbCardCount[1] = 2;
    end.cbCardCount[2] = 1;
    // The cards are packed without gaps. Chair 0 has none, so the first two belong to chair 1 and
    // the third to chair 2.
    end.cbCardData[0] = 0x21;
    end.cbCardData[1] = 0x22;
    end.cbCardData[2] = 0x33;
    // Set by hand so that the false read below can only come from the end message.
    kernel.SetIsPlaying(true);
    ASSERT_TRUE(game(SUB_S_GAME_END, bytesOf(end)));
    EXPECT_FALSE(kernel.GetIsPlaying());
    EXPECT_EQ(logic().m_nScores[0], 4);
    EXPECT_EQ(logic().m_nScores[2], -2);  // chair 1
    EXPECT_EQ(logic().m_nScores[1], -2);  // chair 2
    EXPECT_EQ(hand(dlg, 2)->sentSprites().size(), 2u);
    EXPECT_EQ(hand(dlg, 1)->sentSprites().size(), 1u);
    EXPECT_FALSE(logic().m_bLocalTrustee);
}

// The fields are the chair and the on/off value. Taking over hides the buttons even though it is
// still the local turn.
TEST_F(PlayingTest, TrusteeOfTheLocalPlayerHidesTheButtons) {
    ASSERT_TRUE(game(SUB_S_TIME_LIMIT, turnOf(PHASE_PLAYING, 0, 15000)));
    ASSERT_TRUE(shown(dlg->view(), CGameClientView_FightLL::kTagPlay));
    ASSERT_TRUE(game(SUB_S_TRUSTEE, bytesOf(CMD_S_Trustee{0, 1})));
    EXPECT_TRUE(logic().m_bLocalTrustee);
    EXPECT_FALSE(shown(dlg->view(), CGameClientView_FightLL::kTagPlay));
    ASSERT_TRUE(game(SUB_S_TRUSTEE, bytesOf(CMD_S_Trustee{0, 0})));
    EXPECT_FALSE(logic().m_bLocalTrustee);
    // Another chair's takeover must not touch the local flag, which is why it was switched off
    // first.
    ASSERT_TRUE(game(SUB_S_TRUSTEE, bytesOf(CMD_S_Trustee{1, 1})));
    EXPECT_FALSE(logic().m_bLocalTrustee);
}

// Checks main and sub-command and the exact bytes, so a change in a record's layout shows up here.
// The trustee command carries the sender's chair as two bytes, low byte first, so chair 2 with the
// value on is {2, 0, 1}.
TEST_F(ClientDlgTest, EachCommandGoesOutAsTheServerReadsIt) {
    kernel.setMeChair(2);
    struct Case {
        std::function<bool()> send;
        int main, sub;
        Bytes body;
    } cases[] = {
        {[&] { return dlg->sendSelectLL(3); }, 100, SUB_C_LAND_SCORE, Bytes{3}},
        {[&] { return dlg->sendSelectLL(0); }, 100, SUB_C_LAND_SCORE, Bytes{0}},
        {[&] { return dlg->sendPassMsg(); }, 100, SUB_C_PASS_CARD, Bytes()},
        {[&] { return dlg->sendTrustee(true); }, 100, SUB_C_TRUSTEE, Bytes{2, 0, 1}},
        {[&] { return dlg->sendTrustee(false); }, 100, SUB_C_TRUSTEE, Bytes{2, 0, 0}},
        {[&] { return dlg->sendAskDouble(true); }, 100, SUB_C_DOUBLE, Bytes{1}},
        {[&] { return dlg->sendAskDouble(false); }, 100, SUB_C_DOUBLE, Bytes{0}},
        {[&] { return dlg->sendLeaveRoom(); }, 2, 3, Bytes()},
        {[&] { return dlg->sendForceLeave(); }, 2, 4, Bytes()},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so the count of one also proves that a call sends nothing besides
        // its own command.
        kernel.sent.clear();
        ASSERT_TRUE(c.send());
        ASSERT_EQ(kernel.sent.size(), 1u);
        EXPECT_EQ(kernel.sent[0].main, c.main);
        EXPECT_EQ(kernel.sent[0].sub, c.sub);
        EXPECT_EQ(kernel.sent[0].body, c.body);
    }
    kernel.sent.clear();
    // Calls run from 0 (pass) to 3. A refused call must return false and leave nothing in the
    // record.
    EXPECT_FALSE(dlg->sendSelectLL(4));
    EXPECT_FALSE(dlg->sendMyCard());  // nothing raised
    EXPECT_TRUE(kernel.sent.empty());
}

// ---- scene restore ----------------------------------------------------------------------------

TEST_F(ClientDlgTest, TheFreeSceneShowsTheBaseScoreAndTheTrialRoom) {
    CMD_S_StatusFree free = {};
    free.dwBaseScore = 50;
    free.cbTrial = 1;
    free.dwTrialValue = 10000;
    ASSERT_TRUE(scene(GS_FREE, free));
    EXPECT_EQ(logic().m_nBaseScore, 50);
    EXPECT_TRUE(logic().m_bTrial);
    EXPECT_EQ(logic().m_nTrialValue, 10000);
    EXPECT_FALSE(kernel.GetIsPlaying());
    // Restoring the free scene sends this by itself; no button was pressed.
    ASSERT_EQ(kernel.sent.size(), 1u);  // the player is ready for a hand
    EXPECT_EQ(kernel.sent[0].main, 101);
    EXPECT_EQ(kernel.sent[0].sub, 2);
    // A free scene too short to hold its fields is refused.
    Bytes shortFree = bytesOf(free);
    shortFree.resize(40);
    EXPECT_FALSE(dlg->OnEventSceneMessage(GS_FREE, false, shortFree.data(), static_cast<int>(shortFree.size())));
    // A status the client does not know is refused, whereas an unknown game sub-command is
    // accepted.
    EXPECT_FALSE(dlg->OnEventSceneMessage(77, false, shortFree.data(), static_cast<int>(shortFree.size())));
}

// Joins in the middle of the calling from chair 2. The highest call is 2 and it is the local turn,
// so a call of three is still open and its button must show. The others' hands are not in the
// message and come back as 17 backs each.
TEST_F(ClientDlgTest, TheCallingSceneRestoresHandsCallsAndTheButtons) {
    kernel.setMeChair(2);
    CMD_S_StatusCall call = {};
    call.cbHighestScore = 2;
    call.dwBaseScore = 5;
    call.wCurrentChair = 2;
    call.cbCallScore[0] = 2;
    call.cbCallScore[1] = 0xFF;
    call.cbCallScore[2] = 0xFF;
    const std::vector<uint8_t> mine = sampleHand();
    std::copy(mine.begin(), mine.end(), call.cbHandCardData);
    call.cbTrustee[1] = 1;
    ASSERT_TRUE(scene(GS_CALLING, call));
    stage().advance(1.0);
    EXPECT_TRUE(kernel.GetIsPlaying());
    EXPECT_EQ(logic().m_nCallScore, 2);
    EXPECT_EQ(hand(dlg, 0)->handCount(), HAND_COUNT);
    EXPECT_EQ(hand(dlg, 1)->backCount(), HAND_COUNT);
    EXPECT_EQ(hand(dlg, 2)->backCount(), HAND_COUNT);
    EXPECT_TRUE(shown(dlg->view(), CGameClientView_FightLL::kTagCallThree));
    EXPECT_TRUE(plat::test::Stage::isShown(dlg->view()->trusteeMark(1)));  // chair 1 is on the left of chair 2
    EXPECT_FALSE(plat::test::Stage::isShown(dlg->view()->trusteeMark(2)));
    Bytes longer = bytesOf(call);
    // One byte too many is enough for a refusal, as with the game messages.
    longer.push_back(0);
    EXPECT_FALSE(dlg->OnEventSceneMessage(GS_CALLING, false, longer.data(), static_cast<int>(longer.size())));
}

// The local player sits in chair 0 as a farmer, so chair 1 is the right seat with the landlord's
// 20 backs, and the doubling of chair 2 appears as a mark on the left.
TEST_F(ClientDlgTest, TheDoublingSceneRestoresTheLandlordAndTheDoubleButtons) {
    CMD_S_StatusDouble dbl = {};
    dbl.wLandlordChair = 1;  // on the right
    dbl.dwBaseScore = 5;
    dbl.cbMultiple = 3;
    dbl.cbBottomCard[0] = 0x21, dbl.cbBottomCard[1] = 0x22, dbl.cbBottomCard[2] = 0x23;
    const std::vector<uint8_t> mine = sampleHand();
    std::copy(mine.begin(), mine.end(), dbl.cbHandCardData);
    dbl.cbCardCount[0] = 17, dbl.cbCardCount[1] = 20, dbl.cbCardCount[2] = 17;
    dbl.cbMayDouble = 1;
    dbl.cbDoubled[2] = 1;
    ASSERT_TRUE(scene(GS_DOUBLING, dbl));
    stage().advance(1.0);
    EXPECT_EQ(logic().m_nLandlordViewChair, 2);
    EXPECT_EQ(logic().m_nMultiple, 3);  // another's doubling leaves the local multiple
    EXPECT_TRUE(logic().m_bDoubleAllowed);
    EXPECT_EQ(logic().m_cbBottomCardData[1], 0x22);
    EXPECT_EQ(hand(dlg, 2)->backCount(), 20);
    EXPECT_TRUE(shown(dlg->view(), CGameClientView_FightLL::kTagDouble));
    EXPECT_TRUE(plat::test::Stage::isShown(dlg->view()->doubleMark(1)));
    // A card count beyond a hand is refused.
    dbl.cbCardCount[1] = 21;
    EXPECT_FALSE(scene(GS_DOUBLING, dbl));
}

// Gives a returning player in chair 1 the state that the missed messages would have built up, down
// to the hint, which has to work from the restored play.
TEST_F(ClientDlgTest, ThePlayingSceneRestoresCountsThePlayToBeatTheMultipleAndTheClock) {
    kernel.setMeChair(1);
    CMD_S_StatusPlay play = {};
    play.wLandlordChair = 0;     // left of chair 1
    play.wMultiplier = 2;
    play.dwBaseScore = 10;
    play.cbLandScore = 3;
    play.wTurnChair = 2;         // right of chair 1
    play.wCurrentChair = 1;
    play.cbBottomCard[0] = 0x21, play.cbBottomCard[1] = 0x22, play.cbBottomCard[2] = 0x23;
    const std::vector<uint8_t> mine = {0x03, 0x13, 0x05, 0x15, 0x0D, 0x1D, 0x4F};
    std::copy(mine.begin(), mine.end(), play.cbHandCardData);
    // The 7 for chair 1 matches the seven cards in mine; the other two counts become backs.
    play.cbCardCount[0] = 12, play.cbCardCount[1] = 7, play.cbCardCount[2] = 9;
    play.cbTurnCardCount = 2;
    play.cbTurnCardData[0] = 0x1A, play.cbTurnCardData[1] = 0x0A;
    play.nTimeLeftMs = 12900;
    play.cbPhase = PHASE_PLAYING;
    ASSERT_TRUE(scene(GS_PLAYING, play));
    stage().advance(0.5);
    EXPECT_EQ(logic().m_nLandlordViewChair, 1);
    // The call and the multiplier are multiplied: 3 * 2 = 6.
    EXPECT_EQ(logic().m_nMultiple, 6);
    // The play to beat came from chair 2 on the right, so only that seat's cards are live.
    EXPECT_TRUE(logic().m_bRightCardsLive);
    EXPECT_FALSE(logic().m_bLeftCardsLive);
    EXPECT_EQ(logic().m_nTurnCardCount, 2);
    EXPECT_EQ(logic().m_cbShownCardData[2][0], 0x1A);
    EXPECT_EQ(logic().m_nCurrentViewChair, 0);
    // 12900 ms is cut to 12 whole seconds.
    EXPECT_EQ(logic().m_nSecondsLeft, 12);
    // Chair 2 is a farmer with a play on the table, so the flag cannot still be set.
    EXPECT_FALSE(logic().m_bNoFarmerPlayed);
    EXPECT_FALSE(logic().m_bNoBiggerCard);  // the kings beat the tens
    EXPECT_EQ(hand(dlg, 0)->handCount(), 7);
    EXPECT_EQ(hand(dlg, 1)->backCount(), 12);
    EXPECT_EQ(hand(dlg, 2)->backCount(), 9);
    EXPECT_EQ(hand(dlg, 2)->sentSprites().size(), 2u);
    EXPECT_TRUE(shown(dlg->view(), CGameClientView_FightLL::kTagPlay));
    // The hint proposes what beats the restored play.
    dlg->onCLickPrompt();
    const std::vector<uint8_t> proposal = hand(dlg, 0)->raisedCards();
    ASSERT_FALSE(proposal.empty());
    EXPECT_TRUE(logic().CompareCard(play.cbTurnCardData, proposal.data(), 2, static_cast<uint8_t>(proposal.size())));
    // A play to beat longer than a hand is refused.
    play.cbTurnCardCount = 21;
    EXPECT_FALSE(scene(GS_PLAYING, play));
}

}  // namespace
