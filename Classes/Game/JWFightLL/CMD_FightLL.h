#pragma once
// Wire records and numbers of the Fight the Landlord game (kind 2000): the game messages
// (main 100) both ways and the scene messages (main 101, sub 101) of each game status. One
// definition shared by the table client and the hall's table. Packed, little-endian; chairs
// are server chairs 0..2. Fields the client does not read are named for what the hall puts
// there. Plain data, any thread.
#include <cstddef>
#include <cstdint>

namespace fightll {

constexpr uint16_t GAME_PLAYER = 3;
constexpr uint8_t HAND_COUNT = 17;     // cards dealt to each chair
constexpr uint8_t BOTTOM_COUNT = 3;    // the landlord's extra cards
constexpr uint8_t MAX_COUNT = 20;      // most cards a hand or a play holds
constexpr uint8_t FULL_COUNT = 54;

// Game status bytes (game status message and scene status).
constexpr uint8_t GS_FREE = 0;
constexpr uint8_t GS_CALLING = 100;
constexpr uint8_t GS_DOUBLING = 101;
constexpr uint8_t GS_PLAYING = 102;

// Phases of the turn message.
constexpr uint8_t PHASE_CALLING = 2;
constexpr uint8_t PHASE_DOUBLING = 3;
constexpr uint8_t PHASE_PLAYING = 4;

// Server -> client sub-commands.
constexpr int SUB_S_TRUSTEE = 4;
constexpr int SUB_S_SEND_CARD = 100;
constexpr int SUB_S_LAND_SCORE = 101;
constexpr int SUB_S_GAME_START = 102;
constexpr int SUB_S_OUT_CARD = 103;
constexpr int SUB_S_PASS_CARD = 104;
constexpr int SUB_S_GAME_END = 105;
constexpr int SUB_S_DOUBLE = 109;
constexpr int SUB_S_TIME_LIMIT = 300;

// Client -> server sub-commands.
constexpr int SUB_C_LAND_SCORE = 1;
constexpr int SUB_C_OUT_CARD = 2;
constexpr int SUB_C_PASS_CARD = 3;
constexpr int SUB_C_TRUSTEE = 4;
constexpr int SUB_C_DOUBLE = 7;

#pragma pack(push, 1)

// --- server -> client ---------------------------------------------------------------------------

struct CMD_S_Trustee {
    uint16_t wChairID;
    uint8_t cbTrustee;  // 1 on, 0 off
};
static_assert(sizeof(CMD_S_Trustee) == 3, "trustee");

// The deal: each chair gets its own cards, the others' as zero bytes.
struct CMD_S_SendCard {
    uint16_t wFirstChair;                        // the chair that calls first
    uint8_t cbCardData[GAME_PLAYER][MAX_COUNT];  // 17 cards per chair, bytes past them zero
    uint8_t cbReserved[3];
};
static_assert(sizeof(CMD_S_SendCard) == 65, "deal");

struct CMD_S_LandScore {
    uint16_t wCallChair;       // the chair that called
    uint16_t wNextChair;       // the chair that calls next (INVALID when decided)
    uint8_t cbCallScore;       // 0 pass, 1..3
    uint8_t cbHighestScore;    // highest call so far
    uint8_t cbDecided;         // 1: the landlord is decided
    uint16_t wLandlordChair;   // valid when decided
    uint8_t cbBottomCard[BOTTOM_COUNT];  // valid when decided, else zero
};
static_assert(sizeof(CMD_S_LandScore) == 12, "land score");

struct CMD_S_GameStart {
    uint16_t wLandlordChair;
    uint8_t cbLandScore;
    uint16_t wCurrentChair;  // the chair that leads
};
static_assert(sizeof(CMD_S_GameStart) == 5, "game start");

// A play: this head, then cbCardCount card bytes (sent as 5 + count bytes).
struct CMD_S_OutCard {
    uint8_t cbCardCount;
    uint16_t wNextChair;
    uint16_t wOutChair;
    uint8_t cbCardData[MAX_COUNT];
};
static_assert(sizeof(CMD_S_OutCard) == 25, "play");
constexpr size_t OUT_CARD_HEAD = 5;
static_assert(offsetof(CMD_S_OutCard, cbCardData) == OUT_CARD_HEAD, "play head");

struct CMD_S_PassCard {
    uint8_t cbNewTurn;  // 1: the next chair leads freely
    uint16_t wPassChair;
    uint16_t wNextChair;
};
static_assert(sizeof(CMD_S_PassCard) == 5, "pass");

struct CMD_S_GameEnd {
    uint16_t wMultiple;                     // the hand's multiple (land score x doublings)
    uint8_t cbSpring;                       // 0 none, 1 spring, 2 anti-spring
    uint8_t cbReserved;
    int32_t lGameScore[GAME_PLAYER];
    uint8_t cbCardCount[GAME_PLAYER];
    uint8_t cbCardData[FULL_COUNT];         // remaining cards of chair 0, 1, 2 back to back
};
static_assert(sizeof(CMD_S_GameEnd) == 73, "game end");
static_assert(offsetof(CMD_S_GameEnd, lGameScore) == 4 && offsetof(CMD_S_GameEnd, cbCardData) == 19, "game end");

struct CMD_S_Double {
    uint16_t wChairID;
    uint8_t cbDouble;  // nonzero: doubled
    uint8_t cbReserved;
};
static_assert(sizeof(CMD_S_Double) == 4, "double");

struct CMD_S_TimeLimit {
    uint8_t cbTurnSerial;  // counts the turns of a hand (wraps), so a stale answer is known
    uint8_t cbPhase;       // PHASE_*
    uint16_t wChairID;     // whose turn it is
    int32_t nTimeLeftMs;
};
static_assert(sizeof(CMD_S_TimeLimit) == 8, "time limit");

// --- scenes (main 101, sub 101) -----------------------------------------------------------------

struct CMD_S_StatusFree {
    uint32_t dwBaseScore;
    uint8_t cbReserved[49];
    uint8_t cbTrial;
    uint32_t dwTrialValue;
};
static_assert(sizeof(CMD_S_StatusFree) == 58 && offsetof(CMD_S_StatusFree, cbTrial) == 53, "free scene");

struct CMD_S_StatusCall {
    uint8_t cbHighestScore;
    uint32_t dwBaseScore;
    uint16_t wCurrentChair;
    uint8_t cbCallScore[GAME_PLAYER];  // per chair: 1..3 called, 0 passed, 0xFF not yet
    uint8_t cbHandCardData[MAX_COUNT];
    uint8_t cbTrustee[GAME_PLAYER];
    uint8_t cbReserved[2];
    uint8_t cbTrial;
    uint32_t dwTrialValue;
};
static_assert(sizeof(CMD_S_StatusCall) == 40 && offsetof(CMD_S_StatusCall, cbHandCardData) == 10 &&
                  offsetof(CMD_S_StatusCall, cbTrial) == 35,
              "calling scene");

struct CMD_S_StatusDouble {
    uint16_t wLandlordChair;
    uint32_t dwBaseScore;
    uint8_t cbMultiple;
    uint8_t cbBottomCard[BOTTOM_COUNT];
    uint8_t cbHandCardData[MAX_COUNT];
    uint8_t cbCardCount[GAME_PLAYER];
    uint8_t cbTrustee[GAME_PLAYER];
    uint8_t cbMayDouble;
    uint8_t cbDoubled[GAME_PLAYER];
    uint8_t cbReserved;
    uint8_t cbTrial;
    uint32_t dwTrialValue;
};
static_assert(sizeof(CMD_S_StatusDouble) == 46 && offsetof(CMD_S_StatusDouble, cbMayDouble) == 36 &&
                  offsetof(CMD_S_StatusDouble, cbTrial) == 41,
              "doubling scene");

struct CMD_S_StatusPlay {
    uint16_t wLandlordChair;
    uint16_t wMultiplier;   // doublings of bombs, rocket and spring (x land score = multiple)
    uint32_t dwBaseScore;
    uint8_t cbLandScore;
    uint16_t wTurnChair;    // chair of the last play on the table
    uint16_t wCurrentChair;
    uint8_t cbBottomCard[BOTTOM_COUNT];
    uint8_t cbHandCardData[MAX_COUNT];
    uint8_t cbCardCount[GAME_PLAYER];
    uint8_t cbTurnCardCount;
    uint8_t cbTurnCardData[MAX_COUNT];
    uint8_t cbDoubled[GAME_PLAYER];
    uint8_t cbTrustee[GAME_PLAYER];
    int32_t nTimeLeftMs;
    uint8_t cbPhase;
    uint8_t cbReserved[16];
    uint8_t cbTrial;
    uint32_t dwTrialValue;
};
static_assert(sizeof(CMD_S_StatusPlay) == 92 && offsetof(CMD_S_StatusPlay, wCurrentChair) == 11 &&
                  offsetof(CMD_S_StatusPlay, cbHandCardData) == 16 && offsetof(CMD_S_StatusPlay, cbTurnCardData) == 40 &&
                  offsetof(CMD_S_StatusPlay, nTimeLeftMs) == 66 && offsetof(CMD_S_StatusPlay, cbTrial) == 87,
              "playing scene");

// --- client -> server ---------------------------------------------------------------------------

struct CMD_C_LandScore {
    uint8_t cbScore;  // 1..3, 0 not calling
};
static_assert(sizeof(CMD_C_LandScore) == 1, "call");

struct CMD_C_OutCard {
    uint8_t cbCardCount;
    uint8_t cbCardData[MAX_COUNT];
};
static_assert(sizeof(CMD_C_OutCard) == 21, "play");

struct CMD_C_Trustee {
    uint16_t wChairID;
    uint8_t cbTrustee;
};
static_assert(sizeof(CMD_C_Trustee) == 3, "trustee");

struct CMD_C_Double {
    uint8_t cbDouble;  // 1 double, 0 not
};
static_assert(sizeof(CMD_C_Double) == 1, "double");

#pragma pack(pop)

}  // namespace fightll
