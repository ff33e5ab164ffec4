// The Mahjong client controller against scripted server messages: the deferral until the table
// is ready, each message's effect on the table, the sizes it refuses, a restored game, the kong
// candidates, the ready declaration with the automatic play after it, trustee and the clock.
#include "Game/JWTwoMJ/CClientDlg_TwoMJ.h"

#include <gtest/gtest.h>

#include "TwoMJTableStage.h"

using namespace twomjtest;
using namespace twomj;

namespace {

// 1 1 2 3 4 5 5 6 7 East East Red Green: two 5s for a pung of the opponent's 5.
const std::vector<uint8_t> kHand = {0x01, 0x01, 0x02, 0x03, 0x04, 0x05, 0x05, 0x06, 0x07, 0x31, 0x31, 0x35, 0x36};
// 1 1 1 2 3 4 5 6 7 8 9 9 9: ready on every character.
const std::vector<uint8_t> kNineGates = {0x01, 0x01, 0x01, 0x02, 0x03, 0x04, 0x05,
                                         0x06, 0x07, 0x08, 0x09, 0x09, 0x09};

// Fixture shared by the tests below. It adds two starting points to the table stage: a playing
// scene to restore from, and a hand already dealt on a free table. Each test then feeds server
// messages and reads the result from the controller, the view and the list of sent commands.
class ClientDlgTwoMJ : public TwoMJTableStage {
protected:
    // A playing scene of the local hand, the opponent holding 13, it being `current`'s turn.
    CMD_S_StatusPlay sceneOf(const std::vector<uint8_t>& hand, uint16_t current) {
        // Value initialisation leaves the fields not set below empty: no weaves, no discards, no
        // action mask, nobody ready or in trustee. A test therefore sets only what differs from a
        // plain turn.
        CMD_S_StatusPlay scene{};
        scene.lCellScore = 100;
        scene.wSiceCount[0] = 3;
        scene.wSiceCount[1] = 4;
        scene.wBankerUser = kMe;
        scene.wCurrentUser = current;
        scene.cbLeftCardCount = 30;
        scene.wOutCardUser = twomj::INVALID_CHAIR;
        scene.cbOtherCardCount = 13;
        // The copy has no bound of its own, so the hand must fit cbCardData. Only concealed tiles
        // belong here; tiles of a weave go into WeaveItem.
        std::copy(hand.begin(), hand.end(), scene.cbCardData);
        scene.cbCardCount = uint8_t(hand.size());
        return scene;
    }
    // A started hand on a ready (free-scene) table.
    void startHand(const std::vector<uint8_t>& hand) {
        // A failed ASSERT returns from this helper only, not from the test that called it. The
        // macro also needs the helper to return void.
        ASSERT_TRUE(freeScene());
        ASSERT_TRUE(start(hand));
        // Runs past the four seconds after which the deal is taken from the wall, so tests that
        // use this helper see the wall count after the deal.
        stage().advance(4.1);
    }
};

// Four messages arrive before any scene, and three are counted as waiting. The discard and the
// pung must not touch the table until the scene arrives, hence the zero counts before it.
TEST_F(ClientDlgTwoMJ, MessagesBeforeTheSceneWaitAndReplayDiscardsThenResultsThenTheGameOver) {
    ASSERT_TRUE(start(kHand));
    ASSERT_TRUE(discard(kOther, 0x05));
    ASSERT_TRUE(result(kMe, kOther, Logic::WIK_PENG, 0x05));
    ASSERT_TRUE(game(SUB_S_GAME_END, gameEnd(kOther, 0x05, 200)));
    EXPECT_EQ(dlg->deferredCount(), 3u);
    EXPECT_EQ(view->handControl(1)->discardCount(), 0);
    EXPECT_EQ(view->weaveCount(0), 0);

    // This scene lists no discards and no weaves, so the pung seen afterwards can only come from
    // the replayed messages.
    ASSERT_TRUE(playScene(sceneOf(kHand, kOther)));
    EXPECT_EQ(dlg->deferredCount(), 0u);
    // The pung took the discard back: the discard came first.
    EXPECT_EQ(view->handControl(1)->discardCount(), 0);
    // Fatal on purpose: the next line reads the first weave and needs it to exist.
    ASSERT_EQ(view->weaveCount(0), 1);
    EXPECT_EQ(view->weaveItems(0)[0].cbWeaveKind, Logic::WIK_PENG);
    // The hand held two 5s and the pung used both beside the claimed one: 2 - 2 = 0.
    EXPECT_EQ(count(0x05), 0);
    // The settlement appears only after some stage time. The opponent provided the winning tile,
    // so the frame is the one for a claimed win, not the self-drawn one.
    stage().advance(3.0);
    EXPECT_NE(stage().byName("mj_settlement"), nullptr);
    EXPECT_NE(stage().spriteWithFrame("frame_result_hu.png"), nullptr);
    picture("deferred_settlement");
}

TEST_F(ClientDlgTwoMJ, SizesAreRefusedWhereTheProtocolGivesThemAndUnknownSubsAreRefused) {
    ASSERT_TRUE(freeScene());
    struct Case {
        int sub;
        int size;
        bool taken;
    };
    // Several subs are tried one byte below and one byte above the size between: 53 and 55 for the
    // game start, 63 and 65 for the game end, 7 and 9 for the time limit. The rows with bare
    // numbers show which other subs are taken and which are refused.
    const Case cases[] = {
        {SUB_S_GAME_START, 53, false},  {SUB_S_GAME_START, 55, false},  {SUB_S_OUT_CARD, 4, false},
        {SUB_S_OUT_CARD, 2, false},     {SUB_S_SEND_CARD, 11, false},   {SUB_S_LISTEN_CARD, 2, false},
        {SUB_S_LISTEN_CARD, 3, true},   {SUB_S_OPERATE_NOTIFY, 3, false}, {SUB_S_OPERATE_NOTIFY, 8, true},
        {SUB_S_OPERATE_RESULT, 7, false}, {SUB_S_OPERATE_RESULT, 5, false}, {SUB_S_GAME_END, 63, false},
        {SUB_S_GAME_END, 65, false},    {SUB_S_TRUSTEE, 2, false},      {SUB_S_TRUSTEE, 4, false},
        {SUB_S_TIME_LIMIT, 7, false},   {SUB_S_TIME_LIMIT, 9, false},   {108, 0, true},
        {109, 5, true},                 {1000, 1, true},                {1001, 0, true},
        {110, 4, false},                {0, 0, false},                  {299, 8, false},
    };
    for (const Case& c : cases) {
        // The body is all zeros, so a row marked as taken shows that the controller does not
        // refuse that content. EXPECT keeps the loop going, and the trace names the sub and size
        // of each mismatch.
        Bytes body(size_t(c.size), 0);
        EXPECT_EQ(game(c.sub, body), c.taken) << "sub " << c.sub << " size " << c.size;
    }
    // A scene of the wrong size or status is refused too.
    Bytes shortScene(165, 0);
    EXPECT_FALSE(dlg->OnEventSceneMessage(GS_MJ_PLAY, false, shortScene.data(), 165));
    Bytes free(10, 0);
    // The two calls fail for different reasons: status 7 is unknown at a size of 10, while
    // GS_MJ_FREE is a known status with a body one byte shorter.
    EXPECT_FALSE(dlg->OnEventSceneMessage(7, false, free.data(), 10));
    EXPECT_FALSE(dlg->OnEventSceneMessage(GS_MJ_FREE, false, free.data(), 9));
}

TEST_F(ClientDlgTwoMJ, TheGameStartDealsTheHandRollsTheDiceAndDealsFromTheWallAfterFourSeconds) {
    ASSERT_TRUE(freeScene());
    ASSERT_TRUE(start(kHand, kOther));
    EXPECT_TRUE(kernel->GetIsPlaying());
    EXPECT_EQ(view->getCellScore(), 100);
    EXPECT_EQ(view->getDice(0), 3);
    EXPECT_EQ(view->getDice(1), 4);
    // Views are numbered from the local player: 0 is the own seat, 1 the opponent. The opponent is
    // the banker here, so the banker's view is 1.
    EXPECT_EQ(view->getBankerView(), 1);
    EXPECT_EQ(count(0x01), 2);
    EXPECT_EQ(count(0x31), 2);
    EXPECT_EQ(view->handControl(0)->handCount(), 13);
    EXPECT_EQ(view->handControl(1)->handCount(), 13);
    stage().advance(1.0);
    picture("dice");
    // Both hands already count 13 tiles, yet the wall is still full: the hands are set by the
    // message, and the wall follows later.
    EXPECT_EQ(view->wallControl()->wallCount(), 64);
    stage().advance(3.1);
    // 1.0 + 3.1 seconds have passed, just over four, and two hands of 13 have left the wall: 64 -
    // 26 = 38.
    EXPECT_EQ(view->wallControl()->wallCount(), 64 - 26);
    picture("deal");
}

TEST_F(ClientDlgTwoMJ, ALocalDrawMayBeDiscardedAndOffersWinReadyAndKongAsTheHandAllows) {
    startHand(kNineGates);
    ASSERT_TRUE(draw(kMe, 0x05));  // 1112345 5 678999 wins
    EXPECT_EQ(view->getSelectedCard(), 0x05);
    EXPECT_EQ(count(0x05), 2);
    EXPECT_TRUE(dlg->getMayDiscard());
    EXPECT_TRUE(view->isTouchEnabled());
    EXPECT_TRUE(buttonShown(CGameClientView_TwoMJ::kTagHu));
    EXPECT_TRUE(buttonShown(CGameClientView_TwoMJ::kTagGiveUp));
    picture("draw_win");

    // The win declined and the 5 thrown: the hand holds 13 again.
    ASSERT_TRUE(discard(kMe, 0x05));
    EXPECT_FALSE(dlg->getMayDiscard());
    EXPECT_EQ(count(0x05), 1);
}

TEST_F(ClientDlgTwoMJ, AFourthTileDrawnOffersItsKongAndTheReadyDiscards) {
    // 222 345678 EEE Red and a fourth 2: no win; throwing Red leaves a hand waiting on 8.
    startHand({0x02, 0x02, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x31, 0x31, 0x31, 0x35});
    ASSERT_TRUE(draw(kMe, 0x02));
    // The hand holds four 2s and no other kind four times, so there is exactly one candidate, and
    // it goes to the first kong button.
    EXPECT_EQ(dlg->getGangCardResult().cbCardCount, 1);
    EXPECT_EQ(dlg->getGangCardResult().cbCardData[0], 0x02);
    EXPECT_TRUE(operateButton(CGameClientView_TwoMJ::kTagGangFirst));
    EXPECT_TRUE(buttonShown(CGameClientView_TwoMJ::kTagGiveUp));
    EXPECT_FALSE(buttonShown(CGameClientView_TwoMJ::kTagHu));
    EXPECT_TRUE(buttonShown(CGameClientView_TwoMJ::kTagTing));
    // The table is indexed by tile index, not by card byte, hence the conversion. Without Red the
    // tiles split into 222, 234, 567, EEE and a single 8, which an 8 completes as the pair.
    EXPECT_NE(view->tingDiscards()[Logic().SwitchToCardIndex(0x35)], 0);
    picture("draw_kong_ready");
}

TEST_F(ClientDlgTwoMJ, AnOpponentDrawAddsAHiddenTileAndNoButtons) {
    startHand(kHand);
    const int wall = view->wallControl()->wallCount();
    // The opponent's draw carries 0 instead of a tile, so only the counts change: 13 to 14 in the
    // hand and one less in the wall. The same 0 is refused for the local player.
    ASSERT_TRUE(draw(kOther, 0));
    EXPECT_EQ(view->handControl(1)->handCount(), 14);
    EXPECT_EQ(view->wallControl()->wallCount(), wall - 1);
    EXPECT_FALSE(dlg->getMayDiscard());
    EXPECT_FALSE(buttonShown(CGameClientView_TwoMJ::kTagGiveUp));
    // A local draw of no tile is refused.
    EXPECT_FALSE(draw(kMe, 0));
    EXPECT_FALSE(draw(kMe, 0x3A));
}

TEST_F(ClientDlgTwoMJ, AReadyHandThrowsANonWinningDrawAtOnceWithoutDeclaringAgain) {
    startHand(kNineGates);
    ASSERT_TRUE(draw(kMe, 0x31));
    // Set by hand in place of the button press, and before the discard, so that the discard is the
    // declaring one. The listen message then confirms it.
    view->setDiscardDeclaresReady(true);  // the ready button was pressed
    ASSERT_TRUE(discard(kMe, 0x31));
    uint8_t waits[Logic::MAX_INDEX] = {};
    // The array is indexed by tile index and holds card bytes: entries 0 to 8 get 0x01 to 0x09,
    // one for each character.
    for (int i = 0; i < 9; ++i) waits[i] = uint8_t(0x01 + i);
    ASSERT_TRUE(listen(kMe, waits));
    EXPECT_TRUE(view->isLocalReadyDeclared());
    EXPECT_TRUE(view->handControl(0)->isHandDown());
    picture("ready");

    // Emptied so that the command checked next can only come from the draw.
    dlg->sent.clear();
    ASSERT_TRUE(draw(kMe, 0x33));
    ASSERT_NE(lastSent(), nullptr);
    EXPECT_EQ(lastSent()->main, 100);
    EXPECT_EQ(lastSent()->sub, SUB_C_OUT_CARD);
    // The body is the tile followed by the ready flag. The flag is 0 because the hand has already
    // declared, although the view was told earlier that a discard declares.
    EXPECT_EQ(lastSent()->body, (Bytes{0x33, 0}));
    EXPECT_FALSE(dlg->getMayDiscard());
    EXPECT_FALSE(buttonShown(CGameClientView_TwoMJ::kTagGiveUp));
    EXPECT_FALSE(buttonShown(CGameClientView_TwoMJ::kTagTing));

    // A winning draw is not thrown: win and give up are offered.
    ASSERT_TRUE(discard(kMe, 0x33));
    dlg->sent.clear();
    // With the 4 the hand splits into 111, 234, 456, 789 and the pair 99, so it wins and nothing
    // may be sent.
    ASSERT_TRUE(draw(kMe, 0x04));
    EXPECT_TRUE(dlg->sent.empty());
    EXPECT_TRUE(buttonShown(CGameClientView_TwoMJ::kTagHu));
}

TEST_F(ClientDlgTwoMJ, AReadyHandIsOfferedAKongOfFourOnlyWhenItStaysReady) {
    struct Case {
        std::vector<uint8_t> hand;  // ready
        uint8_t pung;               // a declared pung, 0 for none
        uint8_t drawn;              // a fourth tile that does not win
        bool offered;
    };
    // The second hand waits as 111, 345, 567, EE with 4 5 open for a 3 or a 6. A fourth 5 does not
    // win, and taking all the 5s out leaves 3 4 4 6 7 without a run. The third hand has ten tiles
    // because its pung counts for the other three.
    const Case cases[] = {
        // 222 345 678 East East Red Red: without the 2s, 345 678 EE RR still waits.
        {{0x02, 0x02, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x31, 0x31, 0x35, 0x35}, 0, 0x02, true},
        // 111 3 44 555 6 7 EE: the 5s are needed in the runs; a kong of them leaves no wait.
        {{0x01, 0x01, 0x01, 0x03, 0x04, 0x04, 0x05, 0x05, 0x05, 0x06, 0x07, 0x31, 0x31}, 0, 0x05, false},
        // A declared pung of South and its fourth tile: the added kong is offered.
        {{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x31}, 0x32, 0x32, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.drawn));
        // The cases share one table, so each starts by clearing what the case before left behind.
        view->RestartGameResetData();
        ASSERT_TRUE(freeScene());
        ASSERT_TRUE(start(c.hand));
        if (c.pung) {
            view->weaveItems(0)[0] = tagWeaveItem{Logic::WIK_PENG, c.pung, 1, kOther, {c.pung, c.pung, c.pung, 0}};
            view->weaveCount(0) = 1;
        }
        // Both flags are set directly, without a declaring discard. A restored scene of a ready
        // local hand leaves the same two flags set.
        view->setLocalReadyDeclared(true);
        view->setDiscardDeclaresReady(true);
        dlg->sent.clear();
        ASSERT_TRUE(draw(kMe, c.drawn));
        uint8_t without[Logic::MAX_INDEX];
        std::copy(view->cardIndex(), view->cardIndex() + Logic::MAX_INDEX, without);
        // The analysis takes the drawn tile as a separate argument, so it must come out of the
        // copied hand first or it would count twice. The check guards the case data: a winning
        // draw would be offered as a win and prove nothing about kongs.
        --without[Logic().SwitchToCardIndex(c.drawn)];
        CChiHuRight right;
        ASSERT_EQ(Logic().AnalyseChiHuCard(without, view->weaveItems(0), view->weaveCount(0), c.drawn, right, true, true),
                  Logic::WIK_NULL);
        EXPECT_EQ(operateButton(CGameClientView_TwoMJ::kTagGangFirst), c.offered);
        // The two outcomes exclude each other: either the kong is offered and nothing is sent, or
        // the drawn tile is thrown at once.
        EXPECT_EQ(dlg->sent.empty(), c.offered);  // not offered: thrown at once
    }
}

TEST_F(ClientDlgTwoMJ, APromptShowsTheButtonsOfItsMaskForTheLocalPlayerOnly) {
    startHand(kHand);
    ASSERT_TRUE(prompt(kOther, Logic::WIK_PENG, 0x05));
    EXPECT_FALSE(view->operatePanel()->isVisible());
    ASSERT_TRUE(prompt(kMe, 0, 0x05));
    EXPECT_FALSE(buttonShown(CGameClientView_TwoMJ::kTagGiveUp));

    // With this 5 the hand could form 345, 456 and 567, and it is far from winning. The right run
    // is left out of the mask and stays hidden while the win is shown, so the buttons follow the
    // mask and not the hand.
    ASSERT_TRUE(prompt(kMe, Logic::WIK_LEFT | Logic::WIK_CENTER | Logic::WIK_PENG | Logic::WIK_CHI_HU, 0x05));
    EXPECT_EQ(view->getSelectedCard(), 0x05);
    EXPECT_TRUE(operateButton(CGameClientView_TwoMJ::kTagChiLeft));
    EXPECT_TRUE(operateButton(CGameClientView_TwoMJ::kTagChiCenter));
    EXPECT_FALSE(operateButton(CGameClientView_TwoMJ::kTagChiRight));
    EXPECT_TRUE(operateButton(CGameClientView_TwoMJ::kTagPeng));
    EXPECT_TRUE(buttonShown(CGameClientView_TwoMJ::kTagHu));
    EXPECT_TRUE(buttonShown(CGameClientView_TwoMJ::kTagGiveUp));
    picture("claim");
    EXPECT_FALSE(prompt(kMe, Logic::WIK_PENG, 0x00));  // no tile to claim

    // A kong prompt refers to the prompted tile.
    ASSERT_TRUE(prompt(kMe, Logic::WIK_GANG, 0x01));
    EXPECT_TRUE(view->isKongFromPrompt());
}

TEST_F(ClientDlgTwoMJ, AnOwnPungOffersReadyWhenADiscardWouldMakeTheHandReady) {
    // 1 2 3 4 5 6 7 8 9 Red Red East East: a pung of East, then a discard of Red waits.
    startHand({0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x35, 0x35, 0x31, 0x31});
    ASSERT_TRUE(discard(kOther, 0x31));
    ASSERT_TRUE(result(kMe, kOther, Logic::WIK_PENG, 0x31));
    // Both East tiles went into the pung, and the claimed one left the opponent's discards. The
    // eleven tiles that remain are 1 to 9 and two Reds; throwing one Red waits on the other.
    EXPECT_EQ(count(0x31), 0);
    EXPECT_EQ(view->handControl(1)->discardCount(), 0);
    EXPECT_TRUE(buttonShown(CGameClientView_TwoMJ::kTagTing));
    // An operation result of an unknown tile is refused.
    EXPECT_FALSE(result(kMe, kOther, Logic::WIK_PENG, 0x00));
}

TEST_F(ClientDlgTwoMJ, TheGameOverOfTheProvidersOwnWinShowsTheSelfDrawnResult) {
    startHand(kHand);
    // The provider is the local player, which makes this a self-drawn win. Compare the deferred
    // game over, where the opponent provided the tile.
    ASSERT_TRUE(game(SUB_S_GAME_END, gameEnd(kMe, 0x07, 400)));
    EXPECT_FALSE(kernel->GetIsPlaying());
    stage().advance(0.3);
    picture("self_drawn_animation");
    stage().advance(3.0);
    EXPECT_NE(stage().spriteWithFrame("frame_result_self_draw.png"), nullptr);
    EXPECT_EQ(stage().spriteWithFrame("frame_result_hu.png"), nullptr);
    EXPECT_EQ(view->handControl(1)->handCount(), 13);
    picture("self_drawn_settlement");
}

TEST_F(ClientDlgTwoMJ, ARestoredGameShowsTheTableAsItWas) {
    // Eleven concealed tiles plus a kong, which counts as three, make 14, so the local player is
    // due to discard. The opponent's 10 and a pung make 13.
    CMD_S_StatusPlay scene = sceneOf({0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x09, 0x09, 0x33}, kMe);
    scene.cbActionMask = 0;
    scene.cbListen[kOther] = 1;
    scene.cbTrustee[kOther] = 1;
    scene.cbDiscardCount[kOther] = 2;
    scene.cbDiscardCard[kOther][0] = 0x34;
    scene.cbDiscardCard[kOther][1] = 0x36;
    scene.cbDiscardCount[kMe] = 1;
    scene.cbDiscardCard[kMe][0] = 0x37;
    // The last discard is named here and is also the last entry of the opponent's list. It must
    // not be added twice: the count checked below stays 2.
    scene.wOutCardUser = kOther;
    scene.cbOutCardData = 0x36;
    scene.cbWeaveCount[kMe] = 1;
    scene.WeaveItem[kMe][0] = tagWeaveItem{Logic::WIK_GANG, 0x01, 0, kOther, {0x01, 0x01, 0x01, 0x01}};
    scene.cbWeaveCount[kOther] = 1;
    scene.WeaveItem[kOther][0] = tagWeaveItem{Logic::WIK_PENG, 0x32, 1, kMe, {0x32, 0x32, 0x32, 0}};
    scene.cbOtherCardCount = 10;
    scene.cbTrial = 1;
    scene.lTrialScore = 9000;
    ASSERT_TRUE(playScene(scene, GS_MJ_WAIT));

    EXPECT_TRUE(view->isTableReady());
    // It is the local turn and the action mask is 0, so no claim stands before the discard.
    EXPECT_TRUE(dlg->getMayDiscard());
    EXPECT_TRUE(view->isTouchEnabled());
    EXPECT_EQ(view->getBankerView(), 0);
    EXPECT_TRUE(view->isTryPlay());
    EXPECT_EQ(view->getTryPlayValue(), 9000);
    EXPECT_EQ(count(0x09), 3);
    EXPECT_EQ(view->handControl(0)->handCount(), 11);
    EXPECT_EQ(view->handControl(1)->handCount(), 10);
    EXPECT_EQ(view->handControl(1)->discardCount(), 2);
    EXPECT_EQ(view->handControl(0)->discardCount(), 1);
    EXPECT_EQ(view->weaveCount(0), 1);
    EXPECT_EQ(view->handControl(0)->weaveCount(), 1);
    EXPECT_EQ(view->handControl(1)->weaveCount(), 1);
    // 30 left: the kong's replacement came from the back.
    EXPECT_EQ(view->wallControl()->wallCount(), 30);
    EXPECT_TRUE(view->handControl(1)->isHandDown());
    EXPECT_FALSE(view->isLocalReadyDeclared());
    stage().advance(0.5);
    picture("restored");

    // The local ready declaration of a scene: ready mode, and the pending win on the
    // opponent's 9 is prompted.
    CMD_S_StatusPlay ready = sceneOf(kNineGates, kMe);
    ready.cbListen[kMe] = 1;
    ready.cbActionMask = Logic::WIK_CHI_HU;
    ready.cbActionCard = 0x09;
    // The same table is restored a second time, so the weaves and discards of the first scene are
    // cleared first.
    view->RestartGameResetData();
    ASSERT_TRUE(playScene(ready));
    EXPECT_TRUE(view->isLocalReadyDeclared());
    EXPECT_TRUE(view->isDiscardDeclaresReady());
    EXPECT_FALSE(dlg->getMayDiscard());  // the claim first
    EXPECT_TRUE(buttonShown(CGameClientView_TwoMJ::kTagHu));
    EXPECT_TRUE(buttonShown(CGameClientView_TwoMJ::kTagGiveUp));
}

TEST_F(ClientDlgTwoMJ, TrusteeMarksTheChairAndTheTurnRunsTheClock) {
    startHand(kHand);
    CMD_S_Trustee trustee{1, kOther};
    ASSERT_TRUE(game(SUB_S_TRUSTEE, trustee));
    CMD_S_Trustee mine{1, kMe};
    ASSERT_TRUE(game(SUB_S_TRUSTEE, mine));
    EXPECT_TRUE(view->isLocalTrustee());

    CMD_S_TimeLimit limit{};
    limit.cbClockType = CLOCK_OPERATE;
    limit.wChairID = kMe;
    // The limit arrives in milliseconds and is counted in seconds: 15000 becomes 15.
    limit.lTimeMs = 15000;
    ASSERT_TRUE(game(SUB_S_TIME_LIMIT, limit));
    EXPECT_EQ(dlg->getNowWhichChairSelect(), 0);
    EXPECT_EQ(dlg->getTimeLimitCount(), 15);
    EXPECT_EQ(dlg->getClockType(), CLOCK_OPERATE);
    EXPECT_FALSE(dlg->isLastSecondTurn());
    EXPECT_TRUE(view->isClockScheduled());
    // Slightly more than two seconds, so that the second tick has surely run: 15 - 2 = 13.
    stage().advance(2.05);
    EXPECT_EQ(dlg->getTimeLimitCount(), 13);

    limit.wChairID = kOther;
    // 1000 ms leaves a single second, which marks the turn as a last-second one; the 15-second
    // turn was not.
    limit.lTimeMs = 1000;
    ASSERT_TRUE(game(SUB_S_TIME_LIMIT, limit));
    EXPECT_EQ(dlg->getNowWhichChairSelect(), 1);
    EXPECT_TRUE(dlg->isLastSecondTurn());

    // In trustee a drawn kong is not offered.
    view->setLocalTrustee(true);
    // The hand starts with two 1s, so two more draws make four of them. Outside trustee that would
    // be a kong candidate.
    ASSERT_TRUE(draw(kMe, 0x01));
    ASSERT_TRUE(draw(kMe, 0x01));
    EXPECT_FALSE(operateButton(CGameClientView_TwoMJ::kTagGangFirst));

    // Drops whatever the draws may have sent, so that exactly one command is left to count.
    dlg->sent.clear();
    dlg->sendTrustee(false);
    ASSERT_EQ(dlg->sent.size(), 1u);
    EXPECT_EQ(dlg->sent[0].sub, SUB_C_TRUSTEE);
    EXPECT_EQ(dlg->sent[0].body, Bytes{0});
    EXPECT_FALSE(view->isClockScheduled());
}

TEST_F(ClientDlgTwoMJ, TheSendersWriteTheirRecords) {
    // The arguments are the flag and then the tile, but the record holds the tile first: 1 and
    // 0x35 are written as 0x35, 1.
    dlg->sendMyCard(1, 0x35);
    dlg->sendSelectOperate(Logic::WIK_PENG, 0x05);
    dlg->sendTrustee(true);
    dlg->sendLeaveRoom();
    dlg->sendForceLeave();
    // Fatal on purpose, since the loop below indexes five entries. The order of the calls is the
    // order of the expected records; the two leave commands use main 2 and have empty bodies.
    ASSERT_EQ(dlg->sent.size(), 5u);
    const SentCommand expected[] = {
        {100, SUB_C_OUT_CARD, {0x35, 1}}, {100, SUB_C_OPERATE_CARD, {0x08, 0x05}}, {100, SUB_C_TRUSTEE, {1}},
        {2, 3, {}},                       {2, 4, {}},
    };
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(dlg->sent[i].main, expected[i].main) << i;
        EXPECT_EQ(dlg->sent[i].sub, expected[i].sub) << i;
        EXPECT_EQ(dlg->sent[i].body, expected[i].body) << i;
    }
    EXPECT_EQ(dlg->switchChair(kMe), 0);
    EXPECT_EQ(dlg->switchChair(kOther), 1);
}

}  // namespace
