// The room server's test game against a recording table frame: deals, plays, the result
// with its score changes, bots answering, and a player leaving the round.
#include "apps/devhall/room/TestTableGame.h"

#include <gtest/gtest.h>

#include "RecordingTableFrame.h"

#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

using namespace devhall;

namespace {

// Sends the number as raw record bytes, the way a client message arrives. The result tells whether
// the message was accepted, not whether the play counted: an ignored play also returns true, so
// the tests look at what the frame recorded.
bool play(CTestTableGame& game, uint16_t chair, uint32_t number) {
    CMD_C_TestPlay record{number};
    return game.onGameMessage(chair, SUB_C_TEST_PLAY, reinterpret_cast<const uint8_t*>(&record), sizeof record);
}

class RoomTestGameTest : public ::testing::Test {
protected:
    // The frame is declared before the game because the game's constructor takes it; the pointer
    // back to the game can be set once both exist.
    RoomTestGameTest() : frame(3), game(frame) { frame.game = &game; }
    // Chairs 0, 1, 2 are dealt 50, 90 and 20 (random() answers are the number minus one).
    void startRound() {
        // Set again at each start, so a second round deals the same numbers as the first.
        frame.numbers = {49, 89, 19};
        game.onGameStart({0, 1, 2});
    }
    RecordingFrame frame;
    CTestTableGame game;
};

TEST_F(RoomTestGameTest, EveryChairOfTheRoundIsDealtItsNumber) {
    startRound();
    EXPECT_EQ(GAME_STATUS_PLAY, frame.status);
    const std::vector<Sent> deals = frame.of(SUB_S_TEST_DEAL);
    ASSERT_EQ(3u, deals.size());
    const uint32_t expected[] = {50, 90, 20};
    for (uint16_t chair = 0; chair < 3; ++chair) {
        const auto deal = as<CMD_S_TestDeal>(deals[chair].body);
        EXPECT_EQ(chair, deals[chair].chair);
        // The unary plus hands the macro a copy of the value instead of a reference to the field
        // inside the record.
        EXPECT_EQ(chair, +deal.wChairID);
        EXPECT_EQ(1u, +deal.dwRound);
        EXPECT_EQ(expected[chair], +deal.dwNumber);
    }
}

TEST_F(RoomTestGameTest, HighestNumberWinsTheCellScoreFromEveryOtherChair) {
    frame.scores[2] = 4;  // cannot pay the whole cell score of 10
    startRound();
    EXPECT_TRUE(play(game, 0, 50));
    EXPECT_TRUE(play(game, 2, 20));
    // Two of three plays leave the round open; the third one concludes it within the same call.
    EXPECT_TRUE(frame.concluded.empty());
    EXPECT_TRUE(play(game, 1, 90));

    EXPECT_EQ(3u * 3u, frame.of(SUB_S_TEST_PLAYED).size());  // each play to each of 3 chairs
    ASSERT_EQ(1u, frame.concluded.size());
    // Chair 0 pays the full 10 and chair 2 the 4 it has, so chair 1 gains 14 and the changes add
    // up to zero.
    EXPECT_EQ((std::vector<int64_t>{-10, 14, -4}), frame.concluded[0]);
    const std::vector<Sent> results = frame.of(SUB_S_TEST_RESULT);
    ASSERT_EQ(3u, results.size());
    const std::vector<uint8_t>& body = results[0].body;
    // The result is a head followed by one entry for each of the three chairs.
    ASSERT_EQ(sizeof(CMD_S_TestResult) + 3 * sizeof(tagTestResultEntry), body.size());
    const auto head = as<CMD_S_TestResult>(body);
    EXPECT_EQ(1u, +head.dwRound);
    EXPECT_EQ(1, +head.wWinnerChair);
    EXPECT_EQ(3, +head.wCount);
    // Skipping the head and one entry lands on the second entry, which is chair 1, the winner.
    const auto winner = as<tagTestResultEntry>(body, sizeof head + sizeof(tagTestResultEntry));
    EXPECT_EQ(1, +winner.wChairID);
    EXPECT_EQ(90u, +winner.dwNumber);
    EXPECT_EQ(14, +winner.lScoreChange);
    EXPECT_EQ(GAME_STATUS_FREE, frame.status);
}

TEST_F(RoomTestGameTest, EqualNumbersGoToTheLowestChair) {
    frame.numbers = {69, 69};
    // Chair 0 sits out, so the round needs two plays, and both chairs hold 70.
    game.onGameStart({1, 2});
    // The higher chair plays first, which shows that the order of playing does not settle the tie.
    EXPECT_TRUE(play(game, 2, 70));
    EXPECT_TRUE(play(game, 1, 70));
    ASSERT_EQ(1u, frame.concluded.size());
    // The score list is indexed by chair, so chair 0 keeps a slot with 0 although it was not in
    // the round.
    EXPECT_EQ((std::vector<int64_t>{0, 10, -10}), frame.concluded[0]);
}

TEST_F(RoomTestGameTest, PlaysThatDoNotCountAreIgnoredAndBadSizesRefused) {
    EXPECT_TRUE(play(game, 0, 50));  // no round yet
    startRound();
    EXPECT_TRUE(play(game, 0, 51));  // not the number dealt
    EXPECT_TRUE(play(game, 0, 50));
    EXPECT_TRUE(play(game, 0, 50));  // a second play
    EXPECT_EQ(3u, frame.of(SUB_S_TEST_PLAYED).size());  // the one play, to 3 chairs

    // One byte short of the four-byte number; the game returns false instead of ignoring it.
    const uint8_t shortPlay[3] = {50, 0, 0};
    EXPECT_FALSE(game.onGameMessage(1, SUB_C_TEST_PLAY, shortPlay, sizeof shortPlay));
    // Four bytes is the right size for a play, so it is the sub-command 7 that gets refused here.
    const uint8_t other[4] = {};
    EXPECT_FALSE(game.onGameMessage(1, 7, other, sizeof other));
    EXPECT_TRUE(frame.concluded.empty());
}

TEST_F(RoomTestGameTest, BotsPlayTheNumberTheyWereDealt) {
    startRound();
    for (const Sent& deal : frame.of(SUB_S_TEST_DEAL)) {
        // Handing a deal back to its own chair makes the game play for that chair; the third such
        // play ends the round.
        game.onBotMessage(deal.chair, deal.sub, deal.body.data(), static_cast<int>(deal.body.size()));
    }
    ASSERT_EQ(1u, frame.concluded.size());
    EXPECT_EQ((std::vector<int64_t>{-10, 20, -10}), frame.concluded[0]);

    // A deal of a round that has ended is not played into the next one.
    const Sent oldDeal = frame.of(SUB_S_TEST_DEAL)[0];
    // The new round deals 50, 90 and 20 again, so the number cannot tell the old deal from the new
    // one; the round has to.
    startRound();
    game.onBotMessage(oldDeal.chair, oldDeal.sub, oldDeal.body.data(), static_cast<int>(oldDeal.body.size()));
    // Nine messages at three per play make 3 plays. A stale play accepted into round 2 would make
    // it 4.
    EXPECT_EQ(3u, frame.of(SUB_S_TEST_PLAYED).size() / 3);  // only the plays of round 1
}

TEST_F(RoomTestGameTest, ThoseWhoHaveNotPlayedInTheTurnTimeArePlayedFor) {
    startRound();
    ASSERT_EQ(1u, frame.timers.size());
    // The id is taken from what the game registered, so the test does not depend on its value.
    const int timer = frame.timers.begin()->first;
    EXPECT_EQ(1234, frame.timers.begin()->second);
    EXPECT_TRUE(play(game, 2, 20));
    game.onTimer(timer + 1);  // not the game's timer
    EXPECT_TRUE(frame.concluded.empty());
    game.onTimer(timer);
    // Chair 2 played itself and the timer plays for chairs 0 and 1: three plays, each sent to
    // three chairs.
    EXPECT_EQ(3u * 3u, frame.of(SUB_S_TEST_PLAYED).size());
    ASSERT_EQ(1u, frame.concluded.size());
    EXPECT_EQ((std::vector<int64_t>{-10, 20, -10}), frame.concluded[0]);
    game.onTimer(timer);  // late: the round is over
    EXPECT_EQ(1u, frame.concluded.size());

    // A round every chair played in time stops its timer.
    startRound();
    // The frame still holds the deals of round 1, so this walks six. The first three carry the
    // same numbers and finish round 2; the other three find no round and are ignored.
    for (const Sent& deal : frame.of(SUB_S_TEST_DEAL)) {
        play(game, deal.chair, as<CMD_S_TestDeal>(deal.body).dwNumber);
    }
    EXPECT_EQ(2u, frame.concluded.size());
    EXPECT_TRUE(frame.timers.empty());
}

TEST_F(RoomTestGameTest, SceneTellsTheChairItsNumberAndWhetherItPlayed) {
    // Asked for before a round exists, so this scene must show the free status and the number 0.
    game.sendGameScene(1);
    startRound();
    EXPECT_TRUE(play(game, 1, 90));
    game.sendGameScene(1);
    std::vector<Sent> scenes;
    for (const Sent& s : frame.sent) {
        // The frame's filter goes by sub-command alone, so the main command is checked here by
        // hand.
        if (s.main == 101 && s.sub == 101) scenes.push_back(s);
    }
    ASSERT_EQ(2u, scenes.size());
    ASSERT_EQ(sizeof(CMD_S_TestScene), scenes[0].body.size());
    const auto before = as<CMD_S_TestScene>(scenes[0].body);
    EXPECT_EQ(GAME_STATUS_FREE, +before.cbGameStatus);
    EXPECT_EQ(0u, +before.dwNumber);
    EXPECT_EQ(3, +before.wChairCount);
    EXPECT_EQ(10, +before.lCellScore);
    const auto during = as<CMD_S_TestScene>(scenes[1].body);
    EXPECT_EQ(GAME_STATUS_PLAY, +during.cbGameStatus);
    EXPECT_EQ(1u, +during.dwRound);
    EXPECT_EQ(90u, +during.dwNumber);
    EXPECT_EQ(1, +during.cbPlayed);
}

TEST_F(RoomTestGameTest, AChairOfTheRoundLeavingEndsItWithoutScores) {
    game.onUserLeave(0, false);  // between rounds: nothing to end
    startRound();
    // Chair 2 was dealt a number, yet the false flag alone keeps the round going.
    game.onUserLeave(2, false);  // not in the round
    EXPECT_TRUE(frame.dismissed.empty());
    game.onUserLeave(1, true);
    ASSERT_EQ(1u, frame.dismissed.size());
    EXPECT_FALSE(frame.dismissed[0].empty());
    // A dismissed round never reaches the concluding call, so no score moves.
    EXPECT_TRUE(frame.concluded.empty());
    EXPECT_EQ(GAME_STATUS_FREE, frame.status);
    // 50 is the number chair 0 was dealt, so nothing but the ended round can explain why this play
    // is not sent out.
    EXPECT_TRUE(play(game, 0, 50));  // the round is gone
    EXPECT_TRUE(frame.of(SUB_S_TEST_PLAYED).empty());
}

}  // namespace
