// The hall's Landlord table against a recording frame, with scripted hands: calling (a call
// of 3 ends it, nobody calling deals again), refused plays that change nothing, passes and
// the free lead, bombs and spring doubling, trustee after a timed-out turn, the scores and
// the scenes; and bots playing many hands by themselves.
#include "apps/devhall/room/landlord/LandlordTableGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <set>

#include "Game/JWFightLL/CMD_FightLL.h"
#include "plaza_services/GameKinds.h"
#include "RecordingTableFrame.h"

using namespace devhall;
using namespace fightll;

namespace {

// Hands of a scripted deal: chair 0's 17 cards are given, the bottom cards too; chairs 1 and
// 2 get the rest of the deck in deck order.
LandlordDeal dealOf(const std::vector<uint8_t>& chair0, const std::vector<uint8_t>& bottom, uint16_t first) {
    LandlordDeal deal;
    deal.firstChair = first;
    std::vector<uint8_t> rest;
    for (uint8_t card : CGameLogic_LL::m_cbCardData) {
        if (std::count(chair0.begin(), chair0.end(), card) == 0 && std::count(bottom.begin(), bottom.end(), card) == 0) {
            rest.push_back(card);
        }
    }
    EXPECT_EQ(17u, chair0.size());
    EXPECT_EQ(3u, bottom.size());
    EXPECT_EQ(34u, rest.size());
    std::copy(chair0.begin(), chair0.end(), deal.cards.begin());
    std::copy(rest.begin(), rest.end(), deal.cards.begin() + 17);
    std::copy(bottom.begin(), bottom.end(), deal.cards.begin() + 51);
    return deal;
}

// Chair 0: the four threes, fours, fives and sixes, and the seven of the first suit; the
// bottom cards three kings.
LandlordDeal standardDeal(uint16_t first = 0) {
    return dealOf({0x03, 0x13, 0x23, 0x33, 0x04, 0x14, 0x24, 0x34, 0x05, 0x15, 0x25, 0x35, 0x06, 0x16, 0x26, 0x36, 0x07},
                  {0x0D, 0x1D, 0x2D}, first);
}

// A play message is its head and only the cards played.
CMD_S_OutCard outCardOf(const std::vector<uint8_t>& body) {
    CMD_S_OutCard record{};
    std::memcpy(&record, body.data(), std::min(body.size(), sizeof record));
    EXPECT_EQ(OUT_CARD_HEAD + record.cbCardCount, body.size());
    return record;
}

class ScriptedDeals : public ILandlordDealSource {
public:
    explicit ScriptedDeals(std::deque<LandlordDeal>& deals) : m_deals(deals) {}
    LandlordDeal nextDeal() override {
        if (m_deals.empty()) return standardDeal();
        LandlordDeal deal = m_deals.front();
        m_deals.pop_front();
        return deal;
    }

private:
    std::deque<LandlordDeal>& m_deals;
};

class LandlordTableTest : public ::testing::Test {
protected:
    LandlordTableTest() : frame(3), game(frame, std::make_unique<ScriptedDeals>(deals)) { frame.game = &game; }

    void start() { game.onGameStart({0, 1, 2}); }
    bool send(uint16_t chair, int sub, const void* body, int size) {
        return game.onGameMessage(chair, sub, static_cast<const uint8_t*>(body), size);
    }
    void call(uint16_t chair, uint8_t score) { EXPECT_TRUE(send(chair, SUB_C_LAND_SCORE, &score, 1)); }
    void play(uint16_t chair, const std::vector<uint8_t>& cards) {
        CMD_C_OutCard record{};
        record.cbCardCount = static_cast<uint8_t>(cards.size());
        std::copy(cards.begin(), cards.end(), record.cbCardData);
        EXPECT_TRUE(send(chair, SUB_C_OUT_CARD, &record, sizeof record));
    }
    void pass(uint16_t chair) { EXPECT_TRUE(send(chair, SUB_C_PASS_CARD, nullptr, 0)); }
    // Chair 0 calls 1, the others pass: chair 0 is the landlord and leads (no doubling).
    void landlordZeroWithOne() {
        deals.push_back(standardDeal(0));
        start();
        call(0, 1);
        call(1, 0);
        call(2, 0);
        ASSERT_EQ(GS_PLAYING, frame.status);
    }
    CMD_S_TimeLimit lastTurn() const {
        const std::vector<Sent> turns = frame.of(SUB_S_TIME_LIMIT);
        return turns.empty() ? CMD_S_TimeLimit{} : as<CMD_S_TimeLimit>(turns.back().body);
    }
    CMD_S_StatusPlay playScene(uint16_t chair) {
        frame.sent.clear();
        game.sendGameScene(chair);
        EXPECT_EQ(1u, frame.sent.size());
        EXPECT_EQ(sizeof(CMD_S_StatusPlay), frame.sent.back().body.size());
        return as<CMD_S_StatusPlay>(frame.sent.back().body);
    }
    // The chair's hand as the playing scene shows it.
    std::vector<uint8_t> handOf(uint16_t chair) {
        const CMD_S_StatusPlay scene = playScene(chair);
        return std::vector<uint8_t>(scene.cbHandCardData, scene.cbHandCardData + scene.cbCardCount[chair]);
    }

    std::deque<LandlordDeal> deals;
    RecordingFrame frame;
    CLandlordTableGame game;
};

TEST_F(LandlordTableTest, EachChairIsDealtItsOwnSeventeenCardsOnly) {
    deals.push_back(standardDeal(1));
    start();
    EXPECT_EQ(GS_CALLING, frame.status);
    const std::vector<Sent> dealt = frame.of(SUB_S_SEND_CARD);
    ASSERT_EQ(3u, dealt.size());
    std::set<uint8_t> all;
    for (const Sent& s : dealt) {
        ASSERT_EQ(sizeof(CMD_S_SendCard), s.body.size());
        const auto record = as<CMD_S_SendCard>(s.body);
        for (uint16_t c = 0; c < 3; ++c) {
            for (int i = 0; i < MAX_COUNT; ++i) {
                const uint8_t card = record.cbCardData[c][i];
                EXPECT_EQ(c == s.chair && i < 17, card != 0) << "chair " << c << " slot " << i;
                if (card) all.insert(card);
            }
        }
        EXPECT_EQ(0, record.cbReserved[0] | record.cbReserved[1] | record.cbReserved[2]);  // no bottom card leaks
    }
    EXPECT_EQ(51u, all.size());
    const CMD_S_TimeLimit turn = lastTurn();
    EXPECT_EQ(PHASE_CALLING, turn.cbPhase);
    EXPECT_EQ(1, +turn.wChairID);
    EXPECT_EQ(1234, +turn.nTimeLeftMs);
}

TEST_F(LandlordTableTest, ACallOfThreeEndsTheCallingAndLetsTheFarmersDouble) {
    deals.push_back(standardDeal(1));
    start();
    call(0, 3);  // not chair 0's turn: nothing happens
    EXPECT_TRUE(frame.of(SUB_S_LAND_SCORE).empty());
    call(1, 3);
    const std::vector<Sent> calls = frame.of(SUB_S_LAND_SCORE);
    ASSERT_EQ(3u, calls.size());
    const auto record = as<CMD_S_LandScore>(calls.back().body);
    EXPECT_EQ(1, +record.cbDecided);
    EXPECT_EQ(1, +record.wLandlordChair);
    EXPECT_EQ(0x0D, +record.cbBottomCard[0]);
    EXPECT_EQ(GS_DOUBLING, frame.status);
    EXPECT_EQ(PHASE_DOUBLING, lastTurn().cbPhase);

    uint8_t yes = 1, no = 0;
    EXPECT_TRUE(send(1, SUB_C_DOUBLE, &yes, 1));  // the landlord cannot double
    EXPECT_TRUE(frame.of(SUB_S_DOUBLE).empty());
    EXPECT_TRUE(send(2, SUB_C_DOUBLE, &yes, 1));
    EXPECT_EQ(GS_DOUBLING, frame.status);
    EXPECT_TRUE(send(0, SUB_C_DOUBLE, &no, 1));
    EXPECT_EQ(3u * 2u, frame.of(SUB_S_DOUBLE).size());
    EXPECT_EQ(GS_PLAYING, frame.status);
    const CMD_S_TimeLimit turn = lastTurn();
    EXPECT_EQ(PHASE_PLAYING, turn.cbPhase);
    EXPECT_EQ(1, +turn.wChairID);
    const CMD_S_StatusPlay scene = playScene(1);
    EXPECT_EQ(20, +scene.cbCardCount[1]);
    EXPECT_EQ(3, +scene.cbLandScore);
    EXPECT_EQ(1, +scene.cbDoubled[2]);
    EXPECT_EQ(0, +scene.cbDoubled[0]);
}

TEST_F(LandlordTableTest, NobodyCallingDealsAFreshHand) {
    deals.push_back(standardDeal(2));
    deals.push_back(standardDeal(0));
    start();
    call(2, 0);
    call(0, 0);
    call(1, 0);
    EXPECT_EQ(6u, frame.of(SUB_S_SEND_CARD).size());
    EXPECT_EQ(GS_CALLING, frame.status);
    EXPECT_EQ(0, +lastTurn().wChairID);  // the new hand's first caller
    EXPECT_TRUE(frame.concluded.empty());
}

TEST_F(LandlordTableTest, CallsMustRiseAndTheHighestCallerTakesTheBottomCards) {
    deals.push_back(standardDeal(0));
    start();
    call(0, 2);
    call(1, 1);  // not above 2: refused, still chair 1's turn
    EXPECT_EQ(3u, frame.of(SUB_S_LAND_SCORE).size());
    EXPECT_EQ(1, +lastTurn().wChairID);
    call(1, 0);
    call(2, 0);
    const auto record = as<CMD_S_LandScore>(frame.of(SUB_S_LAND_SCORE).back().body);
    EXPECT_EQ(1, +record.cbDecided);
    EXPECT_EQ(0, +record.wLandlordChair);
    EXPECT_EQ(GS_PLAYING, frame.status);  // no doubling below 3
    const std::vector<uint8_t> hand = handOf(0);
    EXPECT_EQ(20u, hand.size());
    EXPECT_EQ(0x2D, hand[0]);  // sorted, the bottom kings on top
}

// Every refused play leaves the table exactly as it was: no message, same scene.
TEST_F(LandlordTableTest, IllegalOutOfTurnAndNotHeldPlaysChangeNothing) {
    ASSERT_NO_FATAL_FAILURE(landlordZeroWithOne());
    play(0, {0x07});
    ASSERT_EQ(1, +lastTurn().wChairID);
    const CMD_S_StatusPlay before = playScene(1);
    struct Case {
        const char* name;
        uint16_t chair;
        std::vector<uint8_t> cards;
    } cases[] = {
        // Chair 1 holds A 2 7 8 9 10 J Q of the first two suits and the ace and two of the third.
        {"out of turn", 2, {0x29}},
        {"landlord out of turn", 0, {0x2D}},
        {"another chair's card", 1, {0x27}},
        {"a card already played", 1, {0x07}},
        {"does not beat", 1, {0x17}},
        {"no type", 1, {0x18, 0x19}},
        {"same card twice", 1, {0x18, 0x18}},
        {"not a card", 1, {0x3E}},
        {"empty", 1, {}},
        {"pair against a single", 1, {0x18, 0x08}},
    };
    for (const Case& c : cases) {
        frame.sent.clear();
        play(c.chair, c.cards);
        EXPECT_TRUE(frame.sent.empty()) << c.name;
    }
    frame.sent.clear();
    pass(2);  // out of turn
    EXPECT_TRUE(frame.sent.empty());
    const CMD_S_StatusPlay after = playScene(1);
    EXPECT_EQ(0, std::memcmp(&before, &after, offsetof(CMD_S_StatusPlay, nTimeLeftMs)));

    // Wrong sizes and unknown commands are malformed: refused.
    const uint8_t shortPlay[3] = {1, 0x18, 0};
    EXPECT_FALSE(send(1, SUB_C_OUT_CARD, shortPlay, sizeof shortPlay));
    EXPECT_FALSE(send(1, SUB_C_PASS_CARD, shortPlay, 1));
    EXPECT_FALSE(send(1, 99, shortPlay, 1));
}

TEST_F(LandlordTableTest, TwoPassesGiveTheLastPlayerAFreeLead) {
    ASSERT_NO_FATAL_FAILURE(landlordZeroWithOne());
    frame.sent.clear();
    pass(0);  // the landlord leads freely: no pass
    EXPECT_TRUE(frame.sent.empty());
    play(0, {0x07});
    play(1, {0x18});
    pass(2);
    EXPECT_EQ(0, +as<CMD_S_PassCard>(frame.of(SUB_S_PASS_CARD).back().body).cbNewTurn);
    pass(0);
    const auto record = as<CMD_S_PassCard>(frame.of(SUB_S_PASS_CARD).back().body);
    EXPECT_EQ(1, +record.cbNewTurn);
    EXPECT_EQ(0, +record.wPassChair);
    EXPECT_EQ(1, +record.wNextChair);
    EXPECT_EQ(0, +playScene(1).cbTurnCardCount);
    frame.sent.clear();
    pass(1);  // a free lead cannot be passed
    EXPECT_TRUE(frame.sent.empty());
    play(1, {0x17});  // a free lead: a seven, lower than the eight on the table before
    play(2, {0x28});
    const std::vector<Sent> plays = frame.of(SUB_S_OUT_CARD);
    ASSERT_FALSE(plays.empty());
    EXPECT_EQ(OUT_CARD_HEAD + 1, plays.back().body.size());
    EXPECT_EQ(2, +outCardOf(plays.back().body).wOutChair);
}

TEST_F(LandlordTableTest, ABombDoublesAndASpringDoublesAgain) {
    ASSERT_NO_FATAL_FAILURE(landlordZeroWithOne());
    play(0, {0x33, 0x23, 0x13, 0x03});
    EXPECT_EQ(2, +playScene(0).wMultiplier);
    // The farmers pass every lead: the landlord plays out alone.
    for (int guard = 0; guard < 20 && frame.concluded.empty(); ++guard) {
        pass(1);
        pass(2);
        const std::vector<uint8_t> hand = handOf(0);
        ASSERT_FALSE(hand.empty());
        play(0, {hand.back()});
    }
    ASSERT_EQ(1u, frame.concluded.size());
    const auto end = as<CMD_S_GameEnd>(frame.of(SUB_S_GAME_END).back().body);
    EXPECT_EQ(1, +end.cbSpring);
    EXPECT_EQ(4, +end.wMultiple);  // land score 1, bomb x2, spring x2
    // cell 10 x 4 from each farmer.
    EXPECT_EQ((std::vector<int64_t>{80, -40, -40}), frame.concluded[0]);
    EXPECT_EQ(80, end.lGameScore[0]);
    EXPECT_EQ(0, +end.cbCardCount[0]);
    EXPECT_EQ(17, +end.cbCardCount[1]);
    EXPECT_EQ(17, +end.cbCardCount[2]);
    EXPECT_EQ(GS_FREE, frame.status);
}

TEST_F(LandlordTableTest, AFarmerGoingOutWhileTheLandlordPlayedOnceIsAnAntiSpring) {
    ASSERT_NO_FATAL_FAILURE(landlordZeroWithOne());
    play(0, {0x03});
    for (int guard = 0; guard < 20 && frame.concluded.empty(); ++guard) {
        const std::vector<uint8_t> hand = handOf(1);
        ASSERT_FALSE(hand.empty());
        play(1, {hand.front()});  // the highest single: a free lead after the first
        if (!frame.concluded.empty()) break;
        pass(2);
        pass(0);
    }
    ASSERT_EQ(1u, frame.concluded.size());
    const auto end = as<CMD_S_GameEnd>(frame.of(SUB_S_GAME_END).back().body);
    EXPECT_EQ(2, +end.cbSpring);
    EXPECT_EQ((std::vector<int64_t>{-40, 20, 20}), frame.concluded[0]);
    EXPECT_EQ(19, +end.cbCardCount[0]);
    int64_t sum = 0;
    for (int32_t score : end.lGameScore) sum += score;
    EXPECT_EQ(0, sum);
}

TEST_F(LandlordTableTest, ALoserPaysAtMostWhatHeCarries) {
    frame.scores = {1000, 15, 1000};
    ASSERT_NO_FATAL_FAILURE(landlordZeroWithOne());
    play(0, {0x33, 0x23, 0x13, 0x03});
    for (int guard = 0; guard < 20 && frame.concluded.empty(); ++guard) {
        pass(1);
        pass(2);
        const std::vector<uint8_t> hand = handOf(0);
        play(0, {hand.back()});
    }
    ASSERT_EQ(1u, frame.concluded.size());
    EXPECT_EQ((std::vector<int64_t>{55, -15, -40}), frame.concluded[0]);
}

TEST_F(LandlordTableTest, ATimedOutTurnPutsThePlayerInTrusteeWhoPlaysTheLowestBeatingPlay) {
    ASSERT_NO_FATAL_FAILURE(landlordZeroWithOne());
    EXPECT_EQ(1234, frame.timers[CLandlordTableGame::kTurnTimer]);
    game.onTimer(CLandlordTableGame::kTurnTimer);
    const std::vector<Sent> trustee = frame.of(SUB_S_TRUSTEE);
    ASSERT_EQ(3u, trustee.size());
    EXPECT_EQ(0, +as<CMD_S_Trustee>(trustee[0].body).wChairID);
    EXPECT_EQ(1, +as<CMD_S_Trustee>(trustee[0].body).cbTrustee);
    // The free lead's lowest group: the four threes, a bomb.
    const auto led = outCardOf(frame.of(SUB_S_OUT_CARD).back().body);
    EXPECT_EQ(4, +led.cbCardCount);
    EXPECT_EQ(0, +led.wOutChair);
    pass(1);
    pass(2);
    // Chair 0 in trustee moves after the short delay.
    EXPECT_EQ(CLandlordTableGame::kTrusteeDelayMs, frame.timers[CLandlordTableGame::kTurnTimer]);
    game.onTimer(CLandlordTableGame::kTurnTimer);
    const auto next = outCardOf(frame.of(SUB_S_OUT_CARD).back().body);
    EXPECT_EQ(0, +next.wOutChair);
    EXPECT_EQ(4, +next.cbCardCount);  // the four fours

    // The player takes the table back.
    CMD_C_Trustee off{0, 0};
    EXPECT_TRUE(send(0, SUB_C_TRUSTEE, &off, sizeof off));
    EXPECT_EQ(0, +as<CMD_S_Trustee>(frame.of(SUB_S_TRUSTEE).back().body).cbTrustee);
}

TEST_F(LandlordTableTest, TrusteeOnRequestMovesSoonAndPassesWhatNothingBeats) {
    ASSERT_NO_FATAL_FAILURE(landlordZeroWithOne());
    play(0, {0x07});
    pass(1);
    play(2, {0x4E, 0x4F});  // the rocket, given small joker first: the hall sorts it
    EXPECT_EQ(2, +playScene(0).wMultiplier);
    CMD_C_Trustee on{0, 1};
    EXPECT_TRUE(send(0, SUB_C_TRUSTEE, &on, sizeof on));
    EXPECT_EQ(CLandlordTableGame::kTrusteeDelayMs, frame.timers[CLandlordTableGame::kTurnTimer]);
    frame.sent.clear();
    game.onTimer(CLandlordTableGame::kTurnTimer);
    ASSERT_EQ(3u, frame.of(SUB_S_PASS_CARD).size());
    EXPECT_EQ(0, +as<CMD_S_PassCard>(frame.of(SUB_S_PASS_CARD).back().body).wPassChair);
    EXPECT_TRUE(frame.of(SUB_S_OUT_CARD).empty());
    EXPECT_EQ(1, +lastTurn().wChairID);
}

TEST_F(LandlordTableTest, ScenesOfEveryStatus) {
    game.sendGameScene(0);
    ASSERT_EQ(sizeof(CMD_S_StatusFree), frame.sent.back().body.size());
    EXPECT_EQ(10u, as<CMD_S_StatusFree>(frame.sent.back().body).dwBaseScore);
    EXPECT_EQ(0, +as<CMD_S_StatusFree>(frame.sent.back().body).cbTrial);
    frame.trial = true;  // every scene of a trial room says so

    deals.push_back(standardDeal(1));
    start();
    call(1, 2);
    frame.sent.clear();
    game.sendGameScene(0);
    ASSERT_EQ(sizeof(CMD_S_StatusCall), frame.sent.back().body.size());
    const auto calling = as<CMD_S_StatusCall>(frame.sent.back().body);
    EXPECT_EQ(2, +calling.cbHighestScore);
    EXPECT_EQ(2, +calling.wCurrentChair);
    EXPECT_EQ(2, +calling.cbCallScore[1]);
    EXPECT_EQ(1, +calling.cbTrial);
    EXPECT_EQ(0x03, +calling.cbHandCardData[16]);  // the lowest of chair 0's sorted hand
    call(2, 3);
    frame.sent.clear();
    game.sendGameScene(2);
    ASSERT_EQ(sizeof(CMD_S_StatusDouble), frame.sent.back().body.size());
    const auto doubling = as<CMD_S_StatusDouble>(frame.sent.back().body);
    EXPECT_EQ(2, +doubling.wLandlordChair);
    EXPECT_EQ(20, +doubling.cbCardCount[2]);
    EXPECT_EQ(0, +doubling.cbMayDouble);  // the landlord
    EXPECT_EQ(1, +doubling.cbTrial);
    frame.sent.clear();
    game.sendGameScene(0);
    EXPECT_EQ(1, +as<CMD_S_StatusDouble>(frame.sent.back().body).cbMayDouble);

    uint8_t no = 0;
    send(0, SUB_C_DOUBLE, &no, 1);
    send(1, SUB_C_DOUBLE, &no, 1);
    const std::vector<uint8_t> hand = handOf(2);
    play(2, {hand.back()});
    const CMD_S_StatusPlay playing = playScene(0);
    EXPECT_EQ(2, +playing.wTurnChair);
    EXPECT_EQ(0, +playing.wCurrentChair);
    EXPECT_EQ(1, +playing.cbTurnCardCount);
    EXPECT_EQ(hand.back(), playing.cbTurnCardData[0]);
    EXPECT_EQ(19, +playing.cbCardCount[2]);
    EXPECT_EQ(PHASE_PLAYING, playing.cbPhase);
    EXPECT_EQ(1, +playing.cbTrial);
    EXPECT_GT(playing.nTimeLeftMs, 0);
    EXPECT_LE(playing.nTimeLeftMs, 1234);
}

TEST_F(LandlordTableTest, AHandNeedsAllThreeChairs) {
    EXPECT_EQ(3, +tableShapeOf(KIND_FIGHT_LL).minPlayers);
    game.onGameStart({0, 2});
    EXPECT_EQ(1u, frame.dismissed.size());
    EXPECT_TRUE(frame.of(SUB_S_SEND_CARD).empty());
    EXPECT_EQ(GS_FREE, frame.status);
}

TEST_F(LandlordTableTest, APlayerLeavingEndsTheHandWithoutScores) {
    ASSERT_NO_FATAL_FAILURE(landlordZeroWithOne());
    game.onUserLeave(1, true);
    EXPECT_EQ(1u, frame.dismissed.size());
    EXPECT_TRUE(frame.concluded.empty());
    EXPECT_EQ(GS_FREE, frame.status);
}

// Three bots, real shuffles: every hand ends by the bots' own moves, the scores sum to zero
// and the cards played and left make the deck.
TEST(LandlordBots, FiftyHandsEndWithoutATimeout) {
    RecordingFrame frame(3);
    frame.bots = {true, true, true};
    CLandlordTableGame game(frame);
    frame.game = &game;
    for (int hand = 0; hand < 50; ++hand) {
        frame.sent.clear();
        game.onGameStart({0, 1, 2});
        size_t next = 0;
        int steps = 0;
        while (frame.concluded.size() == static_cast<size_t>(hand) && next < frame.sent.size() && steps < 5000) {
            const Sent s = frame.sent[next++];
            ++steps;
            if (s.main == 100) game.onBotMessage(s.chair, s.sub, s.body.data(), static_cast<int>(s.body.size()));
        }
        ASSERT_EQ(static_cast<size_t>(hand + 1), frame.concluded.size()) << "hand " << hand << " stalled";
        int64_t sum = 0;
        for (int64_t change : frame.concluded.back()) sum += change;
        EXPECT_EQ(0, sum);
        std::multiset<uint8_t> cards;
        for (const Sent& s : frame.of(SUB_S_OUT_CARD)) {
            if (s.chair != 0) continue;
            const auto record = outCardOf(s.body);
            cards.insert(record.cbCardData, record.cbCardData + record.cbCardCount);
        }
        const auto end = as<CMD_S_GameEnd>(frame.of(SUB_S_GAME_END).back().body);
        const int left = end.cbCardCount[0] + end.cbCardCount[1] + end.cbCardCount[2];
        cards.insert(end.cbCardData, end.cbCardData + left);
        // A hand dealt again after nobody called counts its last deal only.
        EXPECT_EQ(54u, cards.size());
        EXPECT_EQ(54u, std::set<uint8_t>(cards.begin(), cards.end()).size());
    }
}

}  // namespace
