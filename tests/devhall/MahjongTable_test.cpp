// The hall's two-player Mahjong table against a recording frame, with scripted walls:
// whole hands, refused operations, claims, ready, wins and their scores, drawn hands,
// trustee and timeouts, the scene, and bots playing hand after hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "apps/devhall/room/mahjong/MahjongBot.h"
#include "apps/devhall/room/mahjong/MahjongFan.h"
#include "tests/devhall/MahjongTestFrame.h"

using namespace devhall;
using namespace twomj;
using namespace mahjongtest;
using Logic = CGameLogic_TwoMJ;

namespace {

// A wall whose deal gives the banker (chair 0) `banker` and chair 1 `other` (13 tiles each),
// then `draws` in turn (the banker's fourteenth first); the rest of the tiles follow.
std::vector<uint8_t> scriptedWall(const std::vector<uint8_t>& banker, const std::vector<uint8_t>& other,
                                  const std::vector<uint8_t>& draws) {
    std::vector<uint8_t> wall;
    for (size_t i = 0; i < 13; ++i) {
        wall.push_back(banker.at(i));
        wall.push_back(other.at(i));
    }
    wall.insert(wall.end(), draws.begin(), draws.end());
    std::vector<uint8_t> rest = CMahjongWall::freshTiles();
    for (uint8_t tile : wall) {
        const auto it = std::find(rest.begin(), rest.end(), tile);
        if (it == rest.end()) ADD_FAILURE() << "more than four of tile " << int(tile);
        else rest.erase(it);
    }
    wall.insert(wall.end(), rest.begin(), rest.end());
    return wall;
}

const std::vector<uint8_t> kPlainBanker = {0x01, 0x01, 0x05, 0x09, 0x09, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x37};
const std::vector<uint8_t> kPlainOther = {0x02, 0x02, 0x04, 0x06, 0x08, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x03, 0x07};

class MahjongTableTest : public ::testing::Test {
protected:
    MahjongTableTest() : game(frame, [this] { return nextWall; }) { frame.game = &game; }

    // Dice 3 and 4, banker chair 0.
    void start(std::vector<uint8_t> wall) {
        nextWall = std::move(wall);
        frame.numbers = {2, 3, 0};
        game.onGameStart({0, 1});
    }
    bool discard(uint16_t chair, uint8_t tile, uint8_t listen = 0) {
        const CMD_C_OutCard out{tile, listen};
        return game.onGameMessage(chair, SUB_C_OUT_CARD, reinterpret_cast<const uint8_t*>(&out), sizeof out);
    }
    bool operate(uint16_t chair, uint8_t code, uint8_t tile) {
        const CMD_C_OperateCard op{code, tile};
        return game.onGameMessage(chair, SUB_C_OPERATE_CARD, reinterpret_cast<const uint8_t*>(&op), sizeof op);
    }
    bool trustee(uint16_t chair, bool on) {
        const CMD_C_Trustee t{static_cast<uint8_t>(on ? 1 : 0)};
        return game.onGameMessage(chair, SUB_C_TRUSTEE, reinterpret_cast<const uint8_t*>(&t), sizeof t);
    }
    // Each operation must be refused (or ignored) without changing the table or sending anything.
    template <class Op>
    void expectNoChange(const char* what, Op op) {
        const CMahjongTableGame before = game;
        const size_t sentBefore = frame.sent.size();
        op();
        EXPECT_TRUE(game.sameTableAs(before)) << what;
        EXPECT_EQ(sentBefore, frame.sent.size()) << what;
    }

    MahjongFrame frame;
    std::vector<uint8_t> nextWall;
    CMahjongTableGame game;
};

TEST_F(MahjongTableTest, DealGivesThirteenEachAndTheBankerDrawsTheFourteenth) {
    start(scriptedWall(kPlainBanker, kPlainOther, {0x02}));
    ASSERT_EQ(2u, frame.of(SUB_S_GAME_START).size());
    for (const Sent& s : frame.of(SUB_S_GAME_START)) {
        ASSERT_EQ(54u, s.body.size());
        const auto start = as<CMD_S_GameStart>(s.body);
        EXPECT_EQ(3, start.wSiceCount[0]);
        EXPECT_EQ(4, start.wSiceCount[1]);
        EXPECT_EQ(0, start.wBankerUser);
        EXPECT_EQ(10, start.lCellScore);
        std::vector<uint8_t> hand(start.cbCardData, start.cbCardData + 13);
        std::vector<uint8_t> expected = s.chair == 0 ? kPlainBanker : kPlainOther;
        std::sort(hand.begin(), hand.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(expected, hand) << "chair " << s.chair;
    }
    const auto draws = frame.of(SUB_S_SEND_CARD);
    ASSERT_EQ(2u, draws.size());
    EXPECT_EQ(0x02, as<CMD_S_SendCard>(draws[0].body).cbCardData);  // the banker sees its tile
    EXPECT_EQ(0, as<CMD_S_SendCard>(draws[1].body).cbCardData);     // the other chair does not
    EXPECT_EQ(0, as<CMD_S_SendCard>(draws[1].body).wCurrentUser);
    EXPECT_EQ(CMahjongTableGame::Phase::Discard, game.phase());
    EXPECT_EQ(0, game.currentChair());
    EXPECT_EQ(64 - 27, game.wall().left());
    const auto clock = as<CMD_S_TimeLimit>(frame.of(SUB_S_TIME_LIMIT).back().body);
    EXPECT_EQ(0, clock.wChairID);
    EXPECT_EQ(15000, clock.lTimeMs);
    EXPECT_EQ(15000, frame.timers[CMahjongTableGame::kTurnTimer]);
    EXPECT_EQ("", tileAccountingError(game));
}

TEST_F(MahjongTableTest, IllegalOperationsChangeNothing) {
    // Chair 1 holds 0x03 0x07 ... and no pair of 0x05: the banker's discard of 0x05 offers nothing.
    start(scriptedWall(kPlainBanker, kPlainOther, {0x02}));
    expectNoChange("a tile not held", [&] { EXPECT_TRUE(discard(0, 0x08)); });
    expectNoChange("a flower", [&] { EXPECT_TRUE(discard(0, 0x38)); });
    expectNoChange("out of turn", [&] { EXPECT_TRUE(discard(1, 0x02)); });
    expectNoChange("a claim not offered", [&] { EXPECT_TRUE(operate(1, Logic::WIK_PENG, 0x02)); });
    expectNoChange("a kong not held", [&] { EXPECT_TRUE(operate(0, Logic::WIK_GANG, 0x01)); });
    expectNoChange("a false self-drawn win", [&] { EXPECT_TRUE(operate(0, Logic::WIK_CHI_HU, 0x02)); });
    expectNoChange("a ready that is not", [&] { EXPECT_TRUE(discard(0, 0x05, 1)); });
    expectNoChange("a bad ready flag", [&] { EXPECT_TRUE(discard(0, 0x05, 7)); });
    // Malformed messages are refused (the room closes the connection) and change nothing too.
    expectNoChange("short discard", [&] { EXPECT_FALSE(game.onGameMessage(0, SUB_C_OUT_CARD, nullptr, 0)); });
    expectNoChange("unknown sub", [&] {
        const uint8_t body[2] = {0x05, 0};
        EXPECT_FALSE(game.onGameMessage(0, 2, body, 2));
    });

    ASSERT_TRUE(discard(0, 0x02));  // chair 1 holds a pair of 0x02: pung offered
    ASSERT_EQ(CMahjongTableGame::Phase::Respond, game.phase());
    EXPECT_EQ(Logic::WIK_PENG, game.offeredMask() & Logic::WIK_PENG);
    expectNoChange("a win not offered", [&] { EXPECT_TRUE(operate(1, Logic::WIK_CHI_HU, 0x02)); });
    expectNoChange("a kong not offered", [&] { EXPECT_TRUE(operate(1, Logic::WIK_GANG, 0x02)); });
    expectNoChange("a pung of another tile", [&] { EXPECT_TRUE(operate(1, Logic::WIK_PENG, 0x05)); });
    expectNoChange("two operations at once", [&] { EXPECT_TRUE(operate(1, Logic::WIK_PENG | Logic::WIK_RIGHT, 0x02)); });
    expectNoChange("the discarder claiming", [&] { EXPECT_TRUE(operate(0, Logic::WIK_PENG, 0x02)); });
    expectNoChange("a discard while asked", [&] { EXPECT_TRUE(discard(1, 0x03)); });
    EXPECT_TRUE(frame.concluded.empty());
    EXPECT_EQ("", tileAccountingError(game));
}

TEST_F(MahjongTableTest, PungAndChowAreTakenAsOfferedAndThenTheClaimerDiscards) {
    // 0x02 to chair 1: it holds 0x02 0x02 (pung) and 0x03 0x04 (chow, lowest) and 0x04 (no centre: 0x01 missing).
    start(scriptedWall(kPlainBanker, kPlainOther, {0x02}));
    ASSERT_TRUE(discard(0, 0x02));
    const auto notify = as<CMD_S_OperateNotify>(frame.of(SUB_S_OPERATE_NOTIFY, 1).back().body);
    EXPECT_EQ(1, notify.wChairID);
    EXPECT_EQ(0x02, notify.cbActionCard);
    EXPECT_EQ(Logic::WIK_PENG | Logic::WIK_LEFT, notify.cbActionMask);
    EXPECT_TRUE(frame.of(SUB_S_OPERATE_NOTIFY, 0).empty());  // only the chair concerned is asked

    ASSERT_TRUE(operate(1, Logic::WIK_LEFT, 0x02));
    const CMahjongTableGame::Seat& claimer = game.seat(1);
    ASSERT_EQ(1u, claimer.weaves.size());
    EXPECT_EQ(Logic::WIK_LEFT, claimer.weaves[0].cbWeaveKind);
    EXPECT_EQ(0, claimer.weaves[0].wProvideUser);
    EXPECT_EQ(1, claimer.weaves[0].cbPublicCard);
    EXPECT_TRUE(game.seat(0).discards.empty());  // the claimed tile left the discard area
    const auto result = as<CMD_S_OperateResult>(frame.of(SUB_S_OPERATE_RESULT, 0).back().body);
    EXPECT_EQ(1, result.wOperateUser);
    EXPECT_EQ(0, result.wProvideUser);
    EXPECT_EQ(Logic::WIK_LEFT, result.cbOperateCode);
    EXPECT_EQ(CMahjongTableGame::Phase::Discard, game.phase());
    EXPECT_EQ(1, game.currentChair());
    EXPECT_EQ(0, game.drawnTile());
    EXPECT_EQ("", tileAccountingError(game));

    // After the chow chair 1 discards 0x02; chair 0 holds no pair of it: chair 0 draws.
    ASSERT_TRUE(discard(1, 0x02));
    EXPECT_EQ(0, game.currentChair());
    EXPECT_EQ(CMahjongTableGame::Phase::Discard, game.phase());
    EXPECT_EQ("", tileAccountingError(game));
}

TEST_F(MahjongTableTest, ClaimsRankWinOverKongOverPungOverChow) {
    struct Case {
        uint8_t mask;
        uint8_t botTakes;
    } cases[] = {
        {Logic::WIK_CHI_HU | Logic::WIK_GANG | Logic::WIK_PENG | Logic::WIK_LEFT, Logic::WIK_CHI_HU},
        {Logic::WIK_GANG | Logic::WIK_PENG, Logic::WIK_GANG},
        {Logic::WIK_PENG | Logic::WIK_CENTER, Logic::WIK_PENG},
        {Logic::WIK_LEFT | Logic::WIK_RIGHT, Logic::WIK_NULL},  // the bot never chows
        {0, Logic::WIK_NULL},
    };
    for (const Case& c : cases) EXPECT_EQ(c.botTakes, chooseMahjongClaim(c.mask)) << int(c.mask);
    const uint8_t order[] = {Logic::WIK_NULL, Logic::WIK_LEFT, Logic::WIK_PENG, Logic::WIK_GANG, Logic::WIK_CHI_HU};
    for (size_t i = 1; i < sizeof order; ++i) EXPECT_LT(mahjongClaimRank(order[i - 1]), mahjongClaimRank(order[i]));
    EXPECT_EQ(mahjongClaimRank(Logic::WIK_LEFT), mahjongClaimRank(Logic::WIK_RIGHT));

    // At the table: a bot offered win and pung on the same discard wins.
    // Chair 1 waits on 0x05 (pair 0x05 0x05 + melds) and also holds 0x05 0x05 for a pung.
    const std::vector<uint8_t> waiting = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x31, 0x31, 0x05, 0x05};
    const std::vector<uint8_t> banker = {0x01, 0x09, 0x32, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x37, 0x36, 0x35, 0x34};
    frame.bots[1] = true;
    start(scriptedWall(banker, waiting, {0x05}));
    ASSERT_TRUE(discard(0, 0x05));
    ASSERT_EQ(Logic::WIK_CHI_HU | Logic::WIK_PENG, game.offeredMask() & (Logic::WIK_CHI_HU | Logic::WIK_PENG));
    while (frame.deliverOneBotMessage() && frame.concluded.empty()) {
    }
    ASSERT_EQ(1u, frame.concluded.size());
    EXPECT_GT(frame.concluded[0][1], 0);
    const auto end = as<CMD_S_GameEnd>(frame.of(SUB_S_GAME_END, 0).back().body);
    EXPECT_EQ(0, end.wProvideUser);
    EXPECT_EQ(1, end.wWinUser);
    EXPECT_EQ(0x05, end.cbProvideCard);
}

TEST_F(MahjongTableTest, SelfDrawnWinPaysTheCellTimesTheFanOfItsPatterns) {
    // 123 456 789 of characters, a concealed pung of east, the pair of red completed by the draw:
    // one-suit-straight 2, concealed pung 1, concealed hand 1, half flush 3, self-drawn 1 = 8 fan.
    const std::vector<uint8_t> banker = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x31, 0x31, 0x31, 0x35};
    struct Case {
        int64_t loserCarries;
        int64_t paid;
    } cases[] = {{1000, 80}, {30, 30}, {0, 0}};
    for (const Case& c : cases) {
        frame.scores[1] = c.loserCarries;
        start(scriptedWall(banker, kPlainOther, {0x35}));
        EXPECT_EQ(Logic::WIK_CHI_HU, game.offeredMask() & Logic::WIK_CHI_HU);
        const size_t hands = frame.concluded.size();
        ASSERT_TRUE(operate(0, Logic::WIK_CHI_HU, 0x35));
        ASSERT_EQ(hands + 1, frame.concluded.size());
        EXPECT_EQ((std::vector<int64_t>{c.paid, -c.paid}), frame.concluded.back());
        const auto end = as<CMD_S_GameEnd>(frame.of(SUB_S_GAME_END, 1).back().body);
        EXPECT_EQ(0, end.wProvideUser);  // self-drawn: the winner provided
        EXPECT_EQ(0, end.wWinUser);
        EXPECT_EQ(8, end.wFanCount);
        EXPECT_EQ(c.paid, end.lGameScore[0]);
        EXPECT_EQ(-c.paid, end.lGameScore[1]);
        EXPECT_EQ(0, end.lGameScore[0] + end.lGameScore[1]);
        EXPECT_EQ(14, end.cbCardCount[0]);
        EXPECT_EQ(13, end.cbCardCount[1]);
        EXPECT_EQ(CMahjongTableGame::Phase::Idle, game.phase());
        EXPECT_EQ(GAME_STATUS_FREE, frame.status);
        EXPECT_TRUE(frame.timers.empty());
    }
    EXPECT_EQ(0, game.bankerChair());  // the winner keeps the bank
}

TEST_F(MahjongTableTest, AWinOnTheOthersDiscardIsPaidByTheDiscarder) {
    // Chair 1 waits on red with 123 456 789 + east pung + red; the banker throws its drawn red.
    const std::vector<uint8_t> waiting = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x31, 0x31, 0x31, 0x35};
    const std::vector<uint8_t> banker = {0x01, 0x09, 0x32, 0x32, 0x33, 0x34, 0x36, 0x36, 0x37, 0x37, 0x33, 0x34, 0x02};
    start(scriptedWall(banker, waiting, {0x35}));
    ASSERT_TRUE(discard(0, 0x35));
    ASSERT_EQ(CMahjongTableGame::Phase::Respond, game.phase());
    EXPECT_EQ(Logic::WIK_CHI_HU, game.offeredMask() & Logic::WIK_CHI_HU);
    expectNoChange("a win about another tile", [&] { EXPECT_TRUE(operate(1, Logic::WIK_CHI_HU, 0x36)); });
    ASSERT_TRUE(operate(1, Logic::WIK_CHI_HU, 0x35));
    // Straight 2, concealed pung 1 (the pung was formed in the hand), concealed hand 1, half flush 3 = 7.
    ASSERT_EQ(1u, frame.concluded.size());
    EXPECT_EQ((std::vector<int64_t>{-70, 70}), frame.concluded[0]);
    const auto end = as<CMD_S_GameEnd>(frame.of(SUB_S_GAME_END, 0).back().body);
    EXPECT_EQ(0, end.wProvideUser);
    EXPECT_EQ(1, end.wWinUser);
    EXPECT_EQ(7, end.wFanCount);
    EXPECT_EQ(14, end.cbCardCount[1]);  // the winning tile shown in the winner's hand
    EXPECT_TRUE(game.seat(0).discards.empty());
    EXPECT_EQ("", tileAccountingError(game));
    EXPECT_EQ(1, game.bankerChair());  // the winner takes the bank
}

TEST_F(MahjongTableTest, FanTableEntriesAreDistinctPatternsAndTheSumIsCapped) {
    int count = 0;
    const MahjongFanEntry* table = mahjongFanTable(count);
    ASSERT_GT(count, 20);
    CChiHuRight all;
    for (int i = 0; i < count; ++i) {
        CChiHuRight one;
        one = table[i].right;
        EXPECT_EQ(table[i].fan, mahjongFanOf(one, false)) << std::hex << table[i].right;
        all |= table[i].right;
    }
    EXPECT_EQ(kMahjongMaxFan, mahjongFanOf(all, true));
    EXPECT_EQ(1, mahjongFanOf(CChiHuRight(), false));
}

TEST_F(MahjongTableTest, ReadyDeclarationTellsTheWaitsAndLocksTheHand) {
    // The banker holds 123 456 789 + east pung + red and draws white: discarding white waits on red.
    const std::vector<uint8_t> banker = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x31, 0x31, 0x31, 0x35};
    start(scriptedWall(banker, kPlainOther, {0x36, 0x33, 0x32}));
    EXPECT_EQ(Logic::WIK_LISTEN, game.offeredMask() & Logic::WIK_LISTEN);
    ASSERT_TRUE(discard(0, 0x36, 1));
    EXPECT_TRUE(game.seat(0).listen);
    const auto mine = as<CMD_S_ListenCard>(frame.of(SUB_S_LISTEN_CARD, 0).back().body);
    EXPECT_EQ(1, mine.cbListen);
    EXPECT_EQ(0x35, mine.cbHuCard[Logic().SwitchToCardIndex(0x35)]);
    EXPECT_EQ(LISTEN_NO_WAITS, as<CMD_S_ListenCard>(frame.of(SUB_S_LISTEN_CARD, 1).back().body).cbHuCard[0]);

    // Chair 1 (drew 0x33) discards 0x33: chair 0 is ready and 0x33 does not win: it draws 0x32.
    ASSERT_EQ(1, game.currentChair());
    ASSERT_TRUE(discard(1, 0x33));
    ASSERT_EQ(0, game.currentChair());
    ASSERT_EQ(0x32, game.drawnTile());
    expectNoChange("a ready hand keeps its tiles", [&] { EXPECT_TRUE(discard(0, 0x01)); });
    EXPECT_TRUE(discard(0, 0x32));
}

TEST_F(MahjongTableTest, AReadyHandsDiscardMayRepeatTheReadyFlag) {
    // As above: the banker is ready after white; its next drawn tile goes out with the flag the
    // client keeps setting, and nothing is declared a second time.
    const std::vector<uint8_t> banker = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x31, 0x31, 0x31, 0x35};
    start(scriptedWall(banker, kPlainOther, {0x36, 0x33, 0x32}));
    ASSERT_TRUE(discard(0, 0x36, 1));
    ASSERT_TRUE(discard(1, 0x33));
    const size_t declared = frame.of(SUB_S_LISTEN_CARD, 0).size();
    expectNoChange("a ready hand still throws only its drawn tile", [&] { EXPECT_TRUE(discard(0, 0x01, 1)); });
    ASSERT_TRUE(discard(0, 0x32, 1));
    EXPECT_EQ(1, game.currentChair());
    EXPECT_TRUE(game.seat(0).listen);
    EXPECT_EQ(declared, frame.of(SUB_S_LISTEN_CARD, 0).size());
}

TEST_F(MahjongTableTest, AReadyHandDeclaresAKongOnlyWhenItStaysReady) {
    const std::vector<uint8_t> other = {0x02, 0x02, 0x04, 0x06, 0x08, 0x33, 0x33, 0x34, 0x34, 0x37, 0x37, 0x36, 0x07};
    struct Case {
        std::vector<uint8_t> banker;  // ready after throwing white, waiting as noted
        uint8_t fourth;
        bool kongAllowed;
    } cases[] = {
        // 123 456 789 + east pung + red: the kong of east still waits on red.
        {{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x31, 0x31, 0x31, 0x35}, 0x31, true},
        // 1 2 333 4 5 + two pungs waits on 3 and 6; a kong of 3 leaves 1 2 4 5: not ready.
        {{0x01, 0x02, 0x03, 0x03, 0x03, 0x04, 0x05, 0x31, 0x31, 0x31, 0x32, 0x32, 0x32}, 0x03, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.fourth));
        start(scriptedWall(c.banker, other, {0x36, 0x09, c.fourth}));
        ASSERT_TRUE(discard(0, 0x36, 1));
        ASSERT_TRUE(discard(1, 0x09));
        ASSERT_EQ(0, game.currentChair());
        ASSERT_EQ(c.fourth, game.drawnTile());
        EXPECT_EQ(c.kongAllowed, (game.offeredMask() & Logic::WIK_GANG) != 0);
        if (!c.kongAllowed) {
            expectNoChange("a kong that breaks the ready hand", [&] { EXPECT_TRUE(operate(0, Logic::WIK_GANG, c.fourth)); });
            game.onRoundEnd();
            continue;
        }
        const uint8_t tailTile = game.wall().remaining().back();
        EXPECT_TRUE(operate(0, Logic::WIK_GANG, c.fourth));
        ASSERT_EQ(1u, game.seat(0).weaves.size());
        EXPECT_EQ(Logic::WIK_GANG, game.seat(0).weaves[0].cbWeaveKind);
        EXPECT_EQ(0, game.seat(0).weaves[0].cbPublicCard);  // concealed
        EXPECT_EQ(tailTile, game.drawnTile());               // the replacement from the tail
        EXPECT_EQ(1, as<CMD_S_SendCard>(frame.of(SUB_S_SEND_CARD, 0).back().body).cbTail);
        EXPECT_EQ("", tileAccountingError(game));
        game.onRoundEnd();
    }
}

TEST_F(MahjongTableTest, TimeoutAndTrusteeDiscardTheDrawnTileAndNeverClaim) {
    start(scriptedWall(kPlainBanker, kPlainOther, {0x02, 0x35}));
    ASSERT_TRUE(frame.fireTurnTimer());
    const auto out = as<CMD_S_OutCard>(frame.of(SUB_S_OUT_CARD).back().body);
    EXPECT_EQ(0, out.wOutCardUser);
    EXPECT_EQ(0x02, out.cbOutCardData);  // the drawn tile
    ASSERT_EQ(CMahjongTableGame::Phase::Respond, game.phase());  // chair 1 may pung 0x02

    ASSERT_TRUE(trustee(1, true));
    EXPECT_EQ(CMahjongTableGame::kTrusteeDelayMs, frame.timers[CMahjongTableGame::kTurnTimer]);
    const auto t = as<CMD_S_Trustee>(frame.of(SUB_S_TRUSTEE, 0).back().body);
    EXPECT_EQ(1, t.bTrustee);
    EXPECT_EQ(1, t.wChairID);
    ASSERT_TRUE(frame.fireTurnTimer());  // the trustee gives the pung up and draws 0x35
    EXPECT_TRUE(game.seat(1).weaves.empty());
    EXPECT_EQ(1, game.currentChair());
    EXPECT_EQ(0x35, game.drawnTile());
    EXPECT_EQ(CMahjongTableGame::kTrusteeDelayMs, frame.timers[CMahjongTableGame::kTurnTimer]);
    ASSERT_TRUE(frame.fireTurnTimer());
    EXPECT_EQ(0x35, as<CMD_S_OutCard>(frame.of(SUB_S_OUT_CARD).back().body).cbOutCardData);
    EXPECT_EQ("", tileAccountingError(game));
}

TEST_F(MahjongTableTest, TheWallRunningOutIsADrawnHand) {
    start(scriptedWall(kPlainBanker, kPlainOther, {}));
    for (int step = 0; step < 200 && frame.concluded.empty(); ++step) {
        ASSERT_EQ("", tileAccountingError(game));
        ASSERT_TRUE(frame.fireTurnTimer()) << "step " << step;
    }
    ASSERT_EQ(1u, frame.concluded.size());
    EXPECT_EQ((std::vector<int64_t>{0, 0}), frame.concluded[0]);
    EXPECT_EQ(0, game.wall().left());
    const auto end = as<CMD_S_GameEnd>(frame.of(SUB_S_GAME_END, 0).back().body);
    EXPECT_EQ(0, end.lGameScore[0]);
    EXPECT_EQ(INVALID_CHAIR, end.wWinUser);
    EXPECT_EQ(64u - 26u, frame.of(SUB_S_SEND_CARD, 0).size());  // every tile drawn
    EXPECT_EQ("", tileAccountingError(game));
}

TEST_F(MahjongTableTest, TheSceneOfAReturningPlayerShowsTheTableAsItIs) {
    game.sendGameScene(1);
    ASSERT_EQ(10u, frame.sent.back().body.size());
    start(scriptedWall(kPlainBanker, kPlainOther, {0x02}));
    ASSERT_TRUE(discard(0, 0x02));
    ASSERT_TRUE(operate(1, Logic::WIK_PENG, 0x02));
    game.sendGameScene(1);
    const Sent& s = frame.sent.back();
    ASSERT_EQ(101, s.main);
    ASSERT_EQ(166u, s.body.size());
    const auto scene = as<CMD_S_StatusPlay>(s.body);
    EXPECT_EQ(1, scene.wCurrentUser);
    EXPECT_EQ(0, scene.wBankerUser);
    EXPECT_EQ(game.wall().left(), scene.cbLeftCardCount);
    EXPECT_EQ(11, scene.cbCardCount);
    EXPECT_EQ(13, scene.cbOtherCardCount);  // the banker after its discard
    EXPECT_EQ(1, scene.cbWeaveCount[1]);
    EXPECT_EQ(Logic::WIK_PENG, scene.WeaveItem[1][0].cbWeaveKind);
    EXPECT_EQ(0x02, scene.WeaveItem[1][0].cbCenterCard);
    EXPECT_EQ(0, scene.cbDiscardCount[0]);
    EXPECT_EQ(3, scene.wSiceCount[0]);
}

TEST_F(MahjongTableTest, BotsPlayFiftyHandsWithoutStallingAndEveryTileStaysAccounted) {
    CMahjongTableGame shuffled(frame);  // the hall's own shuffle
    frame.game = &shuffled;
    frame.bots[0] = frame.bots[1] = true;
    frame.scores[0] = frame.scores[1] = 1000000;
    std::map<std::string, int> outcomes;
    for (int hand = 0; hand < 50; ++hand) {
        shuffled.onGameStart({0, 1});
        int steps = 0;
        while (frame.concluded.size() == static_cast<size_t>(hand)) {
            ASSERT_LT(++steps, 1000) << "hand " << hand << " does not end";
            ASSERT_TRUE(frame.deliverOneBotMessage()) << "hand " << hand << " stalled";
            if (frame.concluded.size() == static_cast<size_t>(hand)) {
                ASSERT_EQ("", tileAccountingError(shuffled));
            }
        }
        const std::vector<int64_t>& change = frame.concluded.back();
        EXPECT_EQ(0, change[0] + change[1]);
        ++outcomes[change[0] == 0 ? "draw" : "win"];
    }
    EXPECT_GT(outcomes["win"], 0);  // the bots do win hands
    EXPECT_FALSE(frame.of(SUB_S_LISTEN_CARD).empty());  // they declare ready
    const auto results = frame.of(SUB_S_OPERATE_RESULT);
    EXPECT_TRUE(std::any_of(results.begin(), results.end(), [](const Sent& s) {
        return as<CMD_S_OperateResult>(s.body).cbOperateCode == Logic::WIK_PENG;
    }));  // and claim pungs
    const auto starts = frame.of(SUB_S_GAME_START, 0);
    std::set<std::vector<uint8_t>> deals;
    for (const Sent& s : starts) deals.insert(s.body);
    EXPECT_EQ(50u, deals.size());  // every hand a fresh shuffle
}

}  // namespace
