#pragma once
// The wire records and numbers of the two-player Mahjong game (kind 2005), shared by the
// table client and the hall's table. Little-endian, packed; chairs are 16-bit server chairs.
// Game messages travel under main command 100, scenes under main 101 sub 101.
#include <cstddef>
#include <cstdint>

#include "Game/JWTwoMJ/GameLogic_TwoMJ.h"

namespace twomj {

constexpr uint16_t GAME_PLAYER = 2;
constexpr uint16_t INVALID_CHAIR = 0xFFFF;
constexpr int MAX_DISCARD = 19;       // discards per chair a scene carries
constexpr int MAX_HAND = 14;
constexpr int MAX_WEAVE = 4;
constexpr int WALL_TILES = 64;        // 4 of each of the nine characters, the winds and dragons

// Game status bytes (the scene's status).
constexpr uint8_t GS_MJ_FREE = 0;
constexpr uint8_t GS_MJ_PLAY = 100;
constexpr uint8_t GS_MJ_WAIT = 101;   // a player is being asked about a discard

// Server -> client.
constexpr int SUB_S_GAME_START = 100;
constexpr int SUB_S_OUT_CARD = 101;
constexpr int SUB_S_SEND_CARD = 102;
constexpr int SUB_S_LISTEN_CARD = 103;
constexpr int SUB_S_OPERATE_NOTIFY = 104;
constexpr int SUB_S_OPERATE_RESULT = 105;
constexpr int SUB_S_GAME_END = 106;
constexpr int SUB_S_TRUSTEE = 107;
constexpr int SUB_S_TIME_LIMIT = 300;
// Sent by some tables, accepted and ignored by the client.
constexpr int SUB_S_IGNORED_108 = 108;
constexpr int SUB_S_IGNORED_109 = 109;
constexpr int SUB_S_IGNORED_1000 = 1000;
constexpr int SUB_S_IGNORED_1001 = 1001;

// Client -> server.
constexpr int SUB_C_OUT_CARD = 1;
constexpr int SUB_C_OPERATE_CARD = 3;
constexpr int SUB_C_TRUSTEE = 4;

// The first byte of a wait list that carries no waits.
constexpr uint8_t LISTEN_NO_WAITS = 9;
// Clock types of the turn message.
constexpr uint8_t CLOCK_DISCARD = 1;  // the chair must discard
constexpr uint8_t CLOCK_OPERATE = 2;  // the chair may claim a discard

#pragma pack(push, 1)

struct CMD_S_GameStart {
    int32_t lCellScore;
    uint16_t wSiceCount[2];     // the two dice
    uint16_t wCurrentUser;      // the banker, who plays first
    uint16_t wBankerUser;
    uint8_t cbCardData[13];     // this chair's tiles
    uint8_t cbLeftCardCount;    // tiles left in the wall after the deal
    uint8_t cbReserved[28];
};
static_assert(sizeof(CMD_S_GameStart) == 54, "game start");

struct CMD_S_OutCard {
    uint16_t wOutCardUser;
    uint8_t cbOutCardData;
};
static_assert(sizeof(CMD_S_OutCard) == 3, "discard");

struct CMD_S_SendCard {
    uint8_t cbCardData;         // the tile drawn; 0 in the copy for the other chair
    uint8_t cbActionMask;       // win / kong / ready options of the drawing chair
    uint8_t cbLeftCardCount;
    uint8_t cbTail;             // 1 = the replacement tile of a kong
    uint8_t cbReserved[6];
    uint16_t wCurrentUser;      // the drawing chair
};
static_assert(sizeof(CMD_S_SendCard) == 12, "draw");

struct CMD_S_ListenCard {
    uint16_t wChairID;
    uint8_t cbListen;                                // 1 = ready declared
    uint8_t cbHuCard[CGameLogic_TwoMJ::MAX_INDEX];   // waits by tile index; [0] = 9: none sent
};
static_assert(sizeof(CMD_S_ListenCard) == 37, "ready");

struct CMD_S_OperateNotify {
    uint16_t wChairID;
    uint8_t cbActionMask;
    uint8_t cbActionCard;
};
static_assert(sizeof(CMD_S_OperateNotify) == 4, "operation prompt");

struct CMD_S_OperateResult {
    uint16_t wOperateUser;
    uint16_t wProvideUser;
    uint8_t cbOperateCode;
    uint8_t cbOperateCard;
};
static_assert(sizeof(CMD_S_OperateResult) == 6, "operation result");

struct CMD_S_GameEnd {
    uint16_t wProvideUser;              // who gave the winning tile (the winner when self-drawn)
    uint8_t cbProvideCard;              // the winning tile, 0 for a drawn hand
    uint32_t dwChiHuRight[2];           // the winner's patterns
    uint16_t wWinUser;                  // INVALID_CHAIR for a drawn hand
    uint8_t cbReserved[6];
    uint16_t wFanCount;                 // the fan of the win, shown by the settlement
    int32_t lGameScore[GAME_PLAYER];
    uint8_t cbCardCount[GAME_PLAYER];
    uint8_t cbCardData[GAME_PLAYER][MAX_HAND];
    uint8_t cbReserved2[5];
};
static_assert(sizeof(CMD_S_GameEnd) == 64, "game over");
static_assert(offsetof(CMD_S_GameEnd, wFanCount) == 19 && offsetof(CMD_S_GameEnd, lGameScore) == 21 &&
                  offsetof(CMD_S_GameEnd, cbCardData) == 31,
              "game over offsets");

struct CMD_S_Trustee {
    uint8_t bTrustee;
    uint16_t wChairID;
};
static_assert(sizeof(CMD_S_Trustee) == 3, "trustee");

struct CMD_S_TimeLimit {
    uint8_t cbReserved;
    uint8_t cbClockType;        // CLOCK_DISCARD or CLOCK_OPERATE
    uint16_t wChairID;
    int32_t lTimeMs;
};
static_assert(sizeof(CMD_S_TimeLimit) == 8, "turn");

struct CMD_C_OutCard {
    uint8_t cbCardData;
    uint8_t cbListen;           // 1 = this discard declares ready
};
static_assert(sizeof(CMD_C_OutCard) == 2, "client discard");

struct CMD_C_OperateCard {
    uint8_t cbOperateCode;      // 0 give up, 1/2/4 chow, 8 pung, 16 kong, 64 win
    uint8_t cbOperateCard;
};
static_assert(sizeof(CMD_C_OperateCard) == 2, "client operation");

struct CMD_C_Trustee {
    uint8_t bTrustee;
};
static_assert(sizeof(CMD_C_Trustee) == 1, "client trustee");

struct CMD_S_StatusFree {
    int32_t lCellScore;
    uint8_t cbReserved;
    uint8_t cbTrial;            // 1 = trial room
    int32_t lTrialScore;
};
static_assert(sizeof(CMD_S_StatusFree) == 10, "free scene");

struct CMD_S_StatusPlay {
    int32_t lCellScore;
    uint16_t wSiceCount[2];
    uint16_t wBankerUser;
    uint16_t wCurrentUser;
    uint8_t cbActionCard;                       // the tile of the pending operation
    uint8_t cbActionMask;                       // the pending operation of this chair
    uint8_t cbListen[GAME_PLAYER];
    uint8_t cbLeftCardCount;
    uint8_t cbTrustee[GAME_PLAYER];
    uint16_t wOutCardUser;                      // INVALID_CHAIR: none
    uint8_t cbOutCardData;
    uint8_t cbDiscardCount[GAME_PLAYER];
    uint8_t cbDiscardCard[GAME_PLAYER][MAX_DISCARD];
    uint8_t cbOtherCardCount;                   // the opponent's hand count
    uint8_t cbCardData[MAX_HAND];               // this chair's hand
    uint8_t cbCardCount;
    uint8_t cbWeaveCount[GAME_PLAYER];
    tagWeaveItem WeaveItem[GAME_PLAYER][MAX_WEAVE];
    uint8_t cbReserved[9];
    uint8_t cbTrial;
    int32_t lTrialScore;
};
static_assert(sizeof(CMD_S_StatusPlay) == 166, "playing scene");
static_assert(offsetof(CMD_S_StatusPlay, cbDiscardCard) == 24 && offsetof(CMD_S_StatusPlay, cbOtherCardCount) == 62 &&
                  offsetof(CMD_S_StatusPlay, cbWeaveCount) == 78 && offsetof(CMD_S_StatusPlay, WeaveItem) == 80 &&
                  offsetof(CMD_S_StatusPlay, cbTrial) == 161,
              "playing scene offsets");

#pragma pack(pop)

}  // namespace twomj
