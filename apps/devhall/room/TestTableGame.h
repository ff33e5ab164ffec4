#pragma once
// CTestTableGame: the room server's own small table game, run by every kind whose table
// logic has not landed yet, so that every room can be entered, seated, given a game status
// and scene, and played through a round.
//
// A round: when every seated chair is ready the round starts and every chair of the round
// gets a "deal" with a number from 1 to 100. Each player answers with a "play" carrying
// that number; every play is announced to the table. When every chair of the round has
// played, the highest number wins (the lowest chair on a tie): every other chair pays the
// cell score (at most what it carries) to the winner, and the table gets the "result".
// Bots play their number after the bot delay; a player who has not played within the turn
// time (ITableFrame::getTurnTimeoutMs) is played for. A player of the round who leaves ends
// the round without scores (a table message tells the others).
//
// Game status (main 101, sub 100): GAME_STATUS_FREE between rounds, GAME_STATUS_PLAY while
// a round runs. Messages, little-endian, packed:
//
//   main 101, sub 101, server -> client: the scene, CMD_S_TestScene (16 bytes).
//   main 100, sub SUB_S_TEST_DEAL (100), server -> each chair: CMD_S_TestDeal (10 bytes).
//   main 100, sub SUB_C_TEST_PLAY (1), client -> server: CMD_C_TestPlay (exactly 4 bytes;
//       another size is refused and closes the connection; a number other than the one
//       dealt, a second play or a play outside the round is ignored).
//   main 100, sub SUB_S_TEST_PLAYED (101), server -> every chair: CMD_S_TestPlayed (2 bytes).
//   main 100, sub SUB_S_TEST_RESULT (102), server -> every chair: CMD_S_TestResult head
//       (8 bytes) then wCount tagTestResultEntry (10 bytes each, at most 100: 1008 bytes).
// Any other game sub from a client is refused.
//
// Threads: as every ITableGame (TableGame.h).
#include <cstdint>
#include <vector>

#include "apps/devhall/room/TableGame.h"

namespace devhall {

constexpr int SUB_C_TEST_PLAY = 1;
constexpr int SUB_S_TEST_DEAL = 100;
constexpr int SUB_S_TEST_PLAYED = 101;
constexpr int SUB_S_TEST_RESULT = 102;
constexpr uint16_t TEST_MAX_RESULT_ENTRIES = 100;

#pragma pack(push, 1)
struct CMD_S_TestScene {
    uint8_t cbGameStatus;   // GAME_STATUS_FREE or GAME_STATUS_PLAY
    uint32_t dwRound;       // rounds started at this table, the running one included
    int32_t lCellScore;
    uint16_t wChairCount;
    uint32_t dwNumber;      // the number dealt to this chair in the running round, 0 none
    uint8_t cbPlayed;       // 1 when this chair has played in the running round
};
static_assert(sizeof(CMD_S_TestScene) == 16, "test scene");

struct CMD_S_TestDeal {
    uint32_t dwRound;
    uint16_t wChairID;  // the chair this deal is for
    uint32_t dwNumber;  // 1..100
};
static_assert(sizeof(CMD_S_TestDeal) == 10, "test deal");

struct CMD_C_TestPlay {
    uint32_t dwNumber;  // the number dealt
};
static_assert(sizeof(CMD_C_TestPlay) == 4, "test play");

struct CMD_S_TestPlayed {
    uint16_t wChairID;
};
static_assert(sizeof(CMD_S_TestPlayed) == 2, "test played");

struct CMD_S_TestResult {
    uint32_t dwRound;
    uint16_t wWinnerChair;
    uint16_t wCount;  // entries that follow
};
static_assert(sizeof(CMD_S_TestResult) == 8, "test result head");

struct tagTestResultEntry {
    uint16_t wChairID;
    uint32_t dwNumber;
    int32_t lScoreChange;
};
static_assert(sizeof(tagTestResultEntry) == 10, "test result entry");
#pragma pack(pop)
static_assert(sizeof(CMD_S_TestResult) + TEST_MAX_RESULT_ENTRIES * sizeof(tagTestResultEntry) <= 1008,
              "a full result fits what the client's kernel accepts");

class CTestTableGame : public ITableGame {
public:
    explicit CTestTableGame(ITableFrame& frame) : m_frame(frame) {}

    void onGameStart(const std::vector<uint16_t>& chairs) override;
    bool onGameMessage(uint16_t chair, int sub, const uint8_t* data, int size) override;
    void onBotMessage(uint16_t chair, int sub, const uint8_t* data, int size) override;
    void sendGameScene(uint16_t chair) override;
    void onUserLeave(uint16_t chair, bool inRound) override;
    void onTimer(int timerID) override;
    void onRoundEnd() override;

    static constexpr int kTurnTimer = 1;

private:
    struct Hand {
        uint16_t chair;
        uint32_t number;
        bool played;
    };
    Hand* handOf(uint16_t chair);
    void markPlayed(Hand& hand);
    void finishRound();

    ITableFrame& m_frame;
    uint32_t m_dwRound = 0;
    std::vector<Hand> m_hands;  // chairs of the running round
};

}  // namespace devhall
