#pragma once
// Wire records and command numbers of a room (game) server: logon (main 1), users and seats
// (main 2), configuration (main 3), table status (main 4), match (main 7), game messages
// (main 100), game frame (main 101) and system and action messages (main 1000); the user
// records every room user is made of (tagUserInfo and its parts); the user and server
// attributes the room connection hands to the game-frame kernel.
//
// One definition shared by the client's room connection and kernel and by the development
// hall's room servers. Wire records are packed and little-endian; their sizes (and the
// offsets a peer relies on) are checked below. Bodies with describe data (tagDataDescribe
// items) have a fixed head defined here, followed by the items. 8-bit texts are fixed-width
// and NUL-terminated; UTF-16 fields are arrays of uint16_t code units.
// Plain data, any thread.
#include <cstddef>
#include <cstdint>

#include "net/RecvPacketHelper.h"
#include "plaza_services/UserRecords.h"  // tagCustomFaceInfo, LEN_NICKNAME, LEN_PASSWORD

// --- sizes and constants ------------------------------------------------------------------------

constexpr uint16_t INVALID_TABLE = 0xFFFF;  // no table
constexpr uint16_t INVALID_CHAIR = 0xFFFF;  // no chair
constexpr size_t MAX_CHAIR = 300;           // seat slots of a table and of the game users
// A chair number that stands for a seat without a place at a table (sit-down skips the
// table rule and the frame for it).
constexpr uint16_t CHAIR_NO_PLACE = 300;

constexpr size_t LEN_GROUP_NAME = 32;
constexpr size_t LEN_USER_NOTE_INFO = 32;   // note text of a room user, terminator included
constexpr size_t LEN_MACHINE_ID = 33;       // digest text of the machine id
constexpr size_t LEN_GR_DEVICE_ID = 39;     // longest machine id before its digest
constexpr size_t LEN_HAND_LABEL = 19;       // hand label text of the table status message
constexpr size_t LEN_MATCH_TITLE = 16;      // stored match title (UTF-8 bytes)
constexpr size_t LEN_MATCH_DESCRIBE = 64;   // stored match description (UTF-8 bytes)
constexpr size_t LEN_MATCH_TEXT_UNITS = 64; // UTF-16 units of each match text on the wire
constexpr size_t LEN_MATCH_NAME_UNITS = 32; // UTF-16 units of the wait tip's match name
constexpr size_t LEN_MATCH_RESULT_UNITS = 256;
constexpr size_t LEN_TABLE_RULE_MESSAGE = 256;  // text buffer of a table rule refusal

// Logon record values.
constexpr uint32_t GR_LOGON_PLAZA_VERSION = 0x00020001;  // bytes 01 00 02 00
constexpr uint16_t DTP_GR_MACHINE_ID = 1000;             // describe of the machine digest

// Describe items of the user-enter record.
constexpr uint16_t DTP_GR_NICK_NAME = 10;
constexpr uint16_t DTP_GR_GROUP_NAME = 11;
constexpr uint16_t DTP_GR_UNDER_WRITE = 12;
// Describe item of the table password in the user rule record.
constexpr uint16_t DTP_GR_TABLE_PASSWORD = 1;

// User status values (tagUserInfo::cbUserStatus).
constexpr uint8_t US_NULL = 0;     // UserStatusNone: left the room, record deleted
constexpr uint8_t US_FREE = 1;     // UserStatusFree: in the room without a seat
constexpr uint8_t US_SIT = 2;      // UserStatusSit: seated, not ready
constexpr uint8_t US_READY = 3;    // UserStatusReady: seated and ready
constexpr uint8_t US_LOOKON = 4;   // UserStatusLookon: watching a table
constexpr uint8_t US_PLAYING = 5;  // UserStatusPlaying: in a running game
constexpr uint8_t US_OFFLINE = 6;  // UserStatusOffline: seated but dropped
enum enUserStatus : uint8_t {
    UserStatusNone = US_NULL,
    UserStatusFree = US_FREE,
    UserStatusSit = US_SIT,
    UserStatusReady = US_READY,
    UserStatusLookon = US_LOOKON,
    UserStatusPlaying = US_PLAYING,
    UserStatusOffline = US_OFFLINE,
};

// Companion values (IClientUserItem::GetUserCompanion, tagUserAttrib).
constexpr uint8_t CP_NORMAL = 0;
constexpr uint8_t CP_FRIEND = 1;
constexpr uint8_t CP_DETEST = 2;  // unwelcome

// Server rule bits (tagServerAttribute::dwServerRule).
constexpr uint32_t SR_ALLOW_DYNAMIC_JOIN = 0x00000010;  // joining a table in play allowed
constexpr uint32_t SR_HIDE_USER_INFO = 0x00000040;      // other users' details withheld
constexpr uint32_t SR_LEAVE_ROOM_ON_STAND = 0x00000080; // leave the room on stand-up / failures
constexpr uint32_t SR_FORFEND_TABLE_PASSWORD = 0x00200000;  // no table password in the user rule

// User right bits (tagUserAttribute::dwUserRight).
constexpr uint32_t UR_CANNOT_PLAY = 0x00000001;    // may not sit down
constexpr uint32_t UR_CANNOT_LOOKON = 0x00000002;  // may not look on

// User rule mask bits (CMD_GR_UserRule::cbRuleMask).
constexpr uint8_t UR_RULE_FLAG = 0x01;          // the global rule flag
constexpr uint8_t UR_LIMIT_WIN_RATE = 0x02;
constexpr uint8_t UR_LIMIT_FLEE_RATE = 0x04;
constexpr uint8_t UR_LIMIT_GAME_SCORE = 0x08;

// System and action message types (CMD_CM_SystemMessage::wType and the game-frame ones).
constexpr uint16_t SMT_ALERT = 0x0001;       // alert text
constexpr uint16_t SMT_PROMPT = 0x0002;      // prompt the text (style 1)
constexpr uint16_t SMT_TABLE = 0x0010;       // table message of the game client
constexpr uint16_t SMT_CLOSE_ROOM = 0x0100;  // leave the room
constexpr uint16_t SMT_CLOSE_GAME = 0x0200;  // end the game
constexpr uint16_t SMT_CLOSE_LINK = 0x0400;  // drop the link
constexpr uint16_t SMT_CLOSE_ROOM_OR_LINK = SMT_CLOSE_ROOM | SMT_CLOSE_LINK;  // 0x0500
constexpr uint16_t SMT_CLOSE_ANY = SMT_CLOSE_ROOM | SMT_CLOSE_GAME | SMT_CLOSE_LINK;  // 0x0700

// --- commands -----------------------------------------------------------------------------------

// Logon (main 1).
constexpr int MDM_GR_LOGON = 1;
constexpr int SUB_GR_LOGON_USERID = 3;     // request: CMD_GR_LogonUserID (82 bytes)
constexpr int SUB_GR_LOGON_SUCCESS = 100;  // answer: no body read
constexpr int SUB_GR_LOGON_FAILURE = 101;  // answer: CMD_GR_LogonFailure + NUL-terminated text
constexpr int SUB_GR_LOGON_FINISH = 102;   // answer: no body read
constexpr int SUB_GR_UPDATE_NOTIFY = 200;  // answer: CMD_GR_UpdateNotify

// Users and seats (main 2).
constexpr int MDM_GR_USER = 2;
constexpr int SUB_GR_USER_SIT_REQ = 1;        // request: CMD_GR_UserSitDown (5 bytes)
constexpr int SUB_GR_USER_LOOKON_REQ = 2;     // request: CMD_GR_UserLookon (4 bytes)
constexpr int SUB_GR_USER_LEAVE_REQ = 3;      // request: leave the table, no body
constexpr int SUB_GR_USER_STANDUP_REQ = 4;    // request: no body
constexpr int SUB_GR_USER_INVITE = 5;         // answer: CMD_GR_UserInvite
constexpr int SUB_GR_USER_REPULSE_SIT = 7;    // request: CMD_GR_UserRepulseSit (12 bytes)
constexpr int SUB_GR_USER_WAIT_DISTRIBUTE = 12;  // answer: any body, relayed as main 101 sub 12
constexpr int SUB_GR_USER_RULE = 13;          // request: CMD_GR_UserRule [+ password item]
constexpr int SUB_GR_USER_ENTER = 100;        // answer: tagUserInfoHead + describe items
constexpr int SUB_GR_USER_STATUS = 101;       // answer: CMD_GR_UserStatus (at least 9 bytes)
constexpr int SUB_GR_USER_SCORE = 102;        // answer: CMD_GR_UserScore (at least 28 bytes)
constexpr int SUB_GR_REQUEST_FAILURE = 103;   // answer: NUL-terminated GBK text, whole body
constexpr int SUB_GR_PROPERTY_SUCCESS = 301;  // answer: CMD_GR_S_PropertySuccess
constexpr int SUB_GR_PROPERTY_FAILURE = 302;  // answer: CMD_GR_PropertyFailure + UTF-16 text
constexpr int SUB_GR_PROPERTY_MESSAGE = 303;  // answer: ignored
constexpr int SUB_GR_PROPERTY_EFFECT = 304;   // answer: CMD_GR_S_PropertyEffect
constexpr int SUB_GR_PROPERTY_TRUMPET = 305;  // answer: ignored
constexpr int SUB_GR_USER_QUEUE_REQ = 400;    // request: no body
constexpr int SUB_GR_USER_QUEUE_FINISH = 404; // answer: ignored

// Configuration (main 3).
constexpr int MDM_GR_CONFIG = 3;
constexpr int SUB_GR_CONFIG_COLUMN = 100;
constexpr int SUB_GR_CONFIG_SERVER = 101;      // answer: CMD_GR_ConfigServer (at least 10 bytes)
constexpr int SUB_GR_CONFIG_PROPERTY = 102;
constexpr int SUB_GR_CONFIG_FINISH = 103;
constexpr int SUB_GR_CONFIG_USER_RIGHT = 104;  // answer: CMD_GR_ConfigUserRight

// Table status (main 4).
constexpr int MDM_GR_STATUS = 4;
constexpr int SUB_GR_TABLE_INFO = 100;    // answer: CMD_GR_TableInfo head + tagTableStatus each
constexpr int SUB_GR_TABLE_STATUS = 101;  // answer: CMD_GR_TableStatus (exactly 23 bytes)

constexpr int MDM_GR_INSURE = 5;   // not acted on
constexpr int MDM_GR_MANAGE = 6;   // ignored

// Match (main 7).
constexpr int MDM_GR_MATCH = 7;
constexpr int SUB_GR_MATCH_FEE = 400;     // both ways: CMD_GR_MatchFee (exactly 4 bytes)
constexpr int SUB_GR_MATCH_NUM = 401;     // answer: CMD_GR_MatchNum
constexpr int SUB_GR_MATCH_STATUS = 406;  // answer: one byte
constexpr int SUB_GR_MATCH_DESC = 408;    // answer: CMD_GR_MatchDesc

// Game messages (main 100): the subs belong to each game.
constexpr int MDM_GF_GAME = 100;

// Game frame (main 101).
constexpr int MDM_GF_FRAME = 101;
constexpr int SUB_GF_GAME_OPTION = 1;     // request: CMD_GF_GameOption (one byte 0)
constexpr int SUB_GF_USER_READY = 2;      // request: no body; answer: automatic ready, any body
constexpr int SUB_GF_LOOKON_CONFIG = 3;   // request: CMD_GF_LookonConfig (5 bytes)
constexpr int SUB_GF_WAIT_TIPS = 12;      // answer: any body
constexpr int SUB_GF_GAME_STATUS = 100;   // answer: CMD_GF_GameStatus (exactly 2 bytes)
constexpr int SUB_GF_GAME_SCENE = 101;    // answer: the game's scene record
constexpr int SUB_GF_LOOKON_STATUS = 102; // answer: CMD_GF_LookonStatus (first byte read)
constexpr int SUB_GF_SYSTEM_MESSAGE = 200;  // answer: CMD_CM_SystemMessage head + UTF-16 text
constexpr int SUB_GF_ACTION_MESSAGE = 201;  // answer: CMD_CM_ActionMessage head + UTF-16 text
constexpr int SUB_GF_MATCH_INFO = 403;    // answer: CMD_GF_MatchInfo
constexpr int SUB_GF_MATCH_WAIT_TIP = 404;  // answer: empty, or CMD_GF_MatchWaitTip
constexpr int SUB_GF_MATCH_RESULT = 405;  // answer: CMD_GF_MatchResult

// System and action messages (main 1000).
constexpr int MDM_CM_SYSTEM = 1000;
constexpr int SUB_CM_SYSTEM_MESSAGE = 1;  // answer: CMD_CM_SystemMessage head + UTF-16 text
constexpr int SUB_CM_ACTION_MESSAGE = 2;  // answer: CMD_CM_ActionMessage head + UTF-16 text

#pragma pack(push, 1)

// --- user records ---------------------------------------------------------------------------------

// Everything the client knows of one room user.
struct tagUserInfo {
    uint32_t dwUserID;                    // 0: the account's unique number
    uint32_t dwGameID;                    // 4: the number shown to players
    uint32_t dwGroupID;                   // 8
    char szNickName[LEN_NICKNAME];        // 12
    char szGroupName[LEN_GROUP_NAME];     // 44
    char szUnderWrite[LEN_UNDER_WRITE];   // 76: signature line
    uint16_t wFaceID;                     // 108
    uint32_t dwCustomID;                  // 110
    uint8_t cbGender;                     // 114
    uint32_t dwMemberOrder;               // 115: member level (low byte read)
    uint32_t dwMasterOrder;               // 119: administrator level; non-zero = privileged
    uint16_t wTableID;                    // 123: INVALID_TABLE = none
    uint16_t wChairID;                    // 125: INVALID_CHAIR = none
    uint8_t cbUserStatus;                 // 127: US_*
    int64_t lScore;                       // 128: game coins
    int64_t lGrade;                       // 136: never filled
    int64_t lInsure;                      // 144: never filled
    uint32_t dwWinCount;                  // 152
    uint32_t dwLostCount;                 // 156
    uint32_t dwDrawCount;                 // 160
    uint32_t dwFleeCount;                 // 164
    uint32_t dwUserMedal;                 // 168: never filled
    uint32_t dwExperience;                // 172
    uint32_t dwLoveLiness;                // 176: never filled
    uint8_t cbReserved[25];               // 180: never filled
    uint32_t dwClientAddr;                // 205: IPv4 address as received
};
static_assert(offsetof(tagUserInfo, wFaceID) == 108, "user info face");
static_assert(offsetof(tagUserInfo, wTableID) == 123, "user info table");
static_assert(offsetof(tagUserInfo, lScore) == 128, "user info score");
static_assert(offsetof(tagUserInfo, dwClientAddr) == 205, "user info client address");
static_assert(sizeof(tagUserInfo) == 209, "user info record");

// Score part of a user (the score update and the previous values of a score report).
struct tagUserScore {
    int32_t lScore;  // sign-extended into tagUserInfo::lScore
    uint32_t dwWinCount;
    uint32_t dwLostCount;
    uint32_t dwDrawCount;
    uint32_t dwFleeCount;
    uint32_t dwExperience;
};
static_assert(sizeof(tagUserScore) == 24, "user score record");

// Seat and status of a user.
struct tagUserStatus {
    uint16_t wTableID;
    uint16_t wChairID;
    uint8_t cbUserStatus;
};
static_assert(sizeof(tagUserStatus) == 5, "user status record");

// Relation of the player to a user.
struct tagUserAttrib {
    uint8_t cbCompanion;  // CP_*
};
static_assert(sizeof(tagUserAttrib) == 1, "user attribute record");

// --- logon (main 1) ------------------------------------------------------------------------------

// Sub 3: logon by user ID.
struct CMD_GR_LogonUserID {
    uint32_t dwPlazaVersion;            // 0: GR_LOGON_PLAZA_VERSION
    uint32_t dwFrameVersion;            // 4: 0
    uint32_t dwUserID;                  // 8: the logged-on user
    char szPassword[LEN_PASSWORD];      // 12: password digest, zero-padded
    tagDataDescribe MachineDescribe;    // 45: {LEN_MACHINE_ID, DTP_GR_MACHINE_ID}
    char szMachineID[LEN_MACHINE_ID];   // 49: digest of the machine id
};
static_assert(offsetof(CMD_GR_LogonUserID, dwUserID) == 8, "room logon user id");
static_assert(offsetof(CMD_GR_LogonUserID, MachineDescribe) == 45, "room logon describe");
static_assert(offsetof(CMD_GR_LogonUserID, szMachineID) == 49, "room logon machine id");
static_assert(sizeof(CMD_GR_LogonUserID) == 82, "room logon record");

// Sub 101: head of the logon failure; a NUL-terminated text follows.
struct CMD_GR_LogonFailure {
    int32_t lErrorCode;
};
static_assert(sizeof(CMD_GR_LogonFailure) == 4, "room logon failure head");

// Sub 200: update notice.
struct CMD_GR_UpdateNotify {
    uint8_t cbMustUpdatePlaza;
    uint8_t cbMustUpdateClient;
    uint8_t cbAdviceUpdateClient;
    uint32_t dwCurrentPlazaVersion;   // read, not used
    uint32_t dwCurrentFrameVersion;   // read, not used
    uint32_t dwCurrentClientVersion;  // read, not used
};
static_assert(sizeof(CMD_GR_UpdateNotify) == 15, "room update notice");

// --- users and seats (main 2) --------------------------------------------------------------------

// Sub 1: sit request; table and chair INVALID_* ask for any seat.
struct CMD_GR_UserSitDown {
    uint16_t wTableID;
    uint16_t wChairID;
    char szPassword[1];  // empty table password: one zero byte
};
static_assert(sizeof(CMD_GR_UserSitDown) == 5, "sit request");

// Sub 2: lookon request.
struct CMD_GR_UserLookon {
    uint16_t wTableID;
    uint16_t wChairID;
};
static_assert(sizeof(CMD_GR_UserLookon) == 4, "lookon request");

// Sub 5: invitation (read, no effect).
struct CMD_GR_UserInvite {
    uint16_t wTableID;
    uint32_t dwUserID;  // inviting user
};
static_assert(sizeof(CMD_GR_UserInvite) == 6, "invitation");

// Sub 7: refusal of an unwelcome player at the player's table.
struct CMD_GR_UserRepulseSit {
    uint16_t wTableID;
    uint16_t wChairID;
    uint32_t dwUserID;         // the player
    uint32_t dwRepulseUserID;  // the unwelcome user
};
static_assert(sizeof(CMD_GR_UserRepulseSit) == 12, "unwelcome refusal");

// Sub 13: user rule. When a table password goes with it, an item follows:
// uint16 count n of UTF-16 units, uint16 DTP_GR_TABLE_PASSWORD, n UTF-16 units.
struct CMD_GR_UserRule {
    uint8_t cbRuleMask;       // UR_RULE_FLAG | UR_LIMIT_*
    uint16_t wMinWinRate;
    uint16_t wMaxFleeRate;
    int32_t lMaxGameScore;
    int32_t lMinGameScore;
};
static_assert(sizeof(CMD_GR_UserRule) == 13, "user rule");

// Sub 100: fixed head of a user-enter record; describe items DTP_GR_NICK_NAME,
// DTP_GR_GROUP_NAME and DTP_GR_UNDER_WRITE (at most 32 bytes each) follow.
struct tagUserInfoHead {
    uint16_t wFaceID;         // 0
    uint32_t dwUserID;        // 2
    uint32_t dwWordA;         // 6: not stored; steers the group ID
    uint32_t dwWordB;         // 10: not stored; steers the group ID
    uint8_t cbGender;         // 14
    uint32_t dwMemberOrder;   // 15
    uint32_t dwMasterOrder;   // 19
    uint16_t wTableID;        // 23
    uint16_t wChairID;        // 25
    uint8_t cbUserStatus;     // 27
    uint32_t dwClientAddr;    // 28
    int32_t lScore;           // 32: sign-extended
    uint32_t dwWinCount;      // 36
    uint32_t dwLostCount;     // 40
    uint32_t dwDrawCount;     // 44
    uint32_t dwFleeCount;     // 48
    uint32_t dwExperience;    // 52
    uint32_t dwGameID;        // 56
};
static_assert(offsetof(tagUserInfoHead, cbGender) == 14, "user head gender");
static_assert(offsetof(tagUserInfoHead, wTableID) == 23, "user head table");
static_assert(offsetof(tagUserInfoHead, cbUserStatus) == 27, "user head status");
static_assert(offsetof(tagUserInfoHead, lScore) == 32, "user head score");
static_assert(offsetof(tagUserInfoHead, dwGameID) == 56, "user head game id");
static_assert(sizeof(tagUserInfoHead) == 60, "user-enter head");

// Sub 101: a user's new seat and status.
struct CMD_GR_UserStatus {
    uint32_t dwUserID;
    tagUserStatus UserStatus;
};
static_assert(sizeof(CMD_GR_UserStatus) == 9, "user status message");

// Sub 102: a user's new score.
struct CMD_GR_UserScore {
    uint32_t dwUserID;
    tagUserScore UserScore;
};
static_assert(sizeof(CMD_GR_UserScore) == 28, "user score message");

// Sub 301: property success (read, no effect).
struct CMD_GR_S_PropertySuccess {
    uint16_t wItemIndex;
    uint16_t wItemCount;
    uint32_t dwSourceUserID;
    uint32_t dwTargetUserID;
};
static_assert(sizeof(CMD_GR_S_PropertySuccess) == 12, "property success");

// Sub 302: head of a property failure; UTF-16 text to the end of the body.
struct CMD_GR_PropertyFailure {
    uint16_t wRequestArea;
    uint32_t dwErrorCode;
};
static_assert(sizeof(CMD_GR_PropertyFailure) == 6, "property failure head");

// Sub 304: property effect: the user's member order becomes the byte.
struct CMD_GR_S_PropertyEffect {
    uint32_t dwUserID;
    uint8_t cbMemberOrder;
};
static_assert(sizeof(CMD_GR_S_PropertyEffect) == 5, "property effect");

// --- configuration (main 3) ----------------------------------------------------------------------

// Sub 101.
struct CMD_GR_ConfigServer {
    uint16_t wTableCount;
    uint16_t wChairCount;
    uint16_t wServerType;
    uint32_t dwServerRule;  // SR_*
};
static_assert(sizeof(CMD_GR_ConfigServer) == 10, "server configuration");

// Sub 104.
struct CMD_GR_ConfigUserRight {
    uint32_t dwUserRight;  // UR_CANNOT_*
};
static_assert(sizeof(CMD_GR_ConfigUserRight) == 4, "user right configuration");

// --- table status (main 4) -----------------------------------------------------------------------

// One table of the table information; each flag is true when it equals 1.
struct tagTableStatus {
    uint8_t cbTableLock;
    uint8_t cbPlayStatus;
};
static_assert(sizeof(tagTableStatus) == 2, "table status pair");

// Sub 100: head; wTableCount tagTableStatus pairs follow.
struct CMD_GR_TableInfo {
    uint16_t wTableCount;
};
static_assert(sizeof(CMD_GR_TableInfo) == 2, "table information head");

// Sub 101: the hand label of the hundred-player tables.
struct CMD_GR_TableStatus {
    uint8_t cbReserved[4];               // not read
    char szHandLabel[LEN_HAND_LABEL];    // NUL-terminated within the field
};
static_assert(offsetof(CMD_GR_TableStatus, szHandLabel) == 4, "hand label offset");
static_assert(sizeof(CMD_GR_TableStatus) == 23, "table status message");

// --- match (main 7) ------------------------------------------------------------------------------

// Sub 400, both ways: the fee offered, and the fee accepted.
struct CMD_GR_MatchFee {
    int32_t lMatchFee;
};
static_assert(sizeof(CMD_GR_MatchFee) == 4, "match fee");

// Sub 401: match numbers.
struct CMD_GR_MatchNum {
    uint32_t dwWaitting;
    uint32_t dwTotal;
};
static_assert(sizeof(CMD_GR_MatchNum) == 8, "match numbers");

// Sub 406: match status.
struct CMD_GR_MatchStatus {
    uint8_t cbMatchStatus;
};
static_assert(sizeof(CMD_GR_MatchStatus) == 1, "match status");

// Sub 408: match description. At 1032 bytes it is longer than any packet body (at most
// 1023 bytes arrive), so a reader takes the texts that fit and leaves the rest empty.
struct CMD_GR_MatchDesc {
    uint16_t szTitle[4][LEN_MATCH_TEXT_UNITS];
    uint16_t szDescribe[4][LEN_MATCH_TEXT_UNITS];
    uint32_t dwValue[2];
};
static_assert(sizeof(CMD_GR_MatchDesc) == 1032, "match description");

// --- game frame (main 101) -----------------------------------------------------------------------

// Sub 1: game option.
struct CMD_GF_GameOption {
    uint8_t cbAllowLookon;  // 0
};
static_assert(sizeof(CMD_GF_GameOption) == 1, "game option");

// Sub 3: allow or forbid a user to look on.
struct CMD_GF_LookonConfig {
    uint32_t dwUserID;
    uint8_t cbAllowLookon;
};
static_assert(sizeof(CMD_GF_LookonConfig) == 5, "lookon configuration");

// Sub 100: game status.
struct CMD_GF_GameStatus {
    uint8_t cbGameStatus;
    uint8_t cbAllowLookon;
};
static_assert(sizeof(CMD_GF_GameStatus) == 2, "game status");

// Sub 102: lookon status (only the first byte is read).
struct CMD_GF_LookonStatus {
    uint8_t cbAllowLookon;
};
static_assert(sizeof(CMD_GF_LookonStatus) == 1, "lookon status");

// Sub 403: match information (UTF-16 texts of 64 units).
struct CMD_GF_MatchInfo {
    uint16_t szTitle[4][LEN_MATCH_TEXT_UNITS];
    uint16_t wGameCount;
};
static_assert(sizeof(CMD_GF_MatchInfo) == 514, "match information");

// Sub 404: match waiting tip (an empty body takes the tip away).
struct CMD_GF_MatchWaitTip {
    int64_t lScore;
    uint16_t wRank;
    uint16_t wCurTableRank;
    uint16_t wUserCount;
    uint16_t wPlayingTable;
    uint16_t szMatchName[LEN_MATCH_NAME_UNITS];
};
static_assert(sizeof(CMD_GF_MatchWaitTip) == 80, "match waiting tip");

// Sub 405: match result.
struct CMD_GF_MatchResult {
    uint16_t szDescribe[LEN_MATCH_RESULT_UNITS];
    uint32_t dwGold;
    uint32_t dwMedal;
    uint32_t dwExperience;
};
static_assert(sizeof(CMD_GF_MatchResult) == 524, "match result");

// --- system and action messages (main 1000; the same heads under main 101, subs 200 and 201) ---

// Head of a system message; (size - 4) / 2 UTF-16 units of text follow.
struct CMD_CM_SystemMessage {
    uint16_t wType;    // SMT_*
    uint16_t wLength;  // ignored
};
static_assert(sizeof(CMD_CM_SystemMessage) == 4, "system message head");

// Head of an action message; wLength UTF-16 units of text follow.
struct CMD_CM_ActionMessage {
    uint16_t wType;      // SMT_*
    uint16_t wLength;    // units of text
    uint16_t wReserved;  // ignored
};
static_assert(sizeof(CMD_CM_ActionMessage) == 6, "action message head");

// --- what the room connection hands to the kernel (memory only) ----------------------------------

// The player's place and rights.
struct tagUserAttribute {
    uint32_t dwUserID;
    uint16_t wTableID;
    uint16_t wChairID;
    uint32_t dwUserRight;  // UR_CANNOT_*
    uint32_t dwReserved;   // never written by the room connection
};
static_assert(sizeof(tagUserAttribute) == 16, "user attribute");

// The game the kernel runs.
struct tagGameAttribute {
    uint16_t wKindID;
    uint16_t wChairCount;
    uint32_t dwClientVersion;
    char szGameName[32];
};
static_assert(sizeof(tagGameAttribute) == 40, "game attribute");

// The kernel's match records, texts converted to UTF-8.
struct tagMatchInfo {
    char szTitle[4][LEN_MATCH_TEXT_UNITS];
    uint16_t wGameCount;
};
static_assert(sizeof(tagMatchInfo) == 258, "match information (memory)");

struct tagMatchWaitTip {
    int64_t lScore;
    uint16_t wRank;
    uint16_t wCurTableRank;
    uint16_t wUserCount;
    uint16_t wPlayingTable;
    char szMatchName[LEN_MATCH_NAME_UNITS];
};
static_assert(sizeof(tagMatchWaitTip) == 48, "match waiting tip (memory)");

struct tagMatchResult {
    char szDescribe[LEN_MATCH_RESULT_UNITS];
    uint32_t dwGold;
    uint32_t dwMedal;
    uint32_t dwExperience;
};
static_assert(sizeof(tagMatchResult) == 268, "match result (memory)");

#pragma pack(pop)

// The room. Memory only, laid out with natural alignment: 56 bytes, with two bytes of
// padding after wAVServerPort.
struct tagServerAttribute {
    uint16_t wKindID;             // 0
    uint16_t wServerID;           // 2
    uint16_t wServerType;         // 4
    uint16_t wReserved;           // 6: never written
    uint32_t dwServerRule;        // 8: SR_*
    char szServerName[32];        // 12
    uint16_t wAVServerPort;       // 44: second argument of SetServerAttribute
    uint32_t dwAVServerAddr;      // 48: third argument of SetServerAttribute
    uint16_t wTableCount;         // 52
    uint16_t wChairCount;         // 54
};
static_assert(offsetof(tagServerAttribute, szServerName) == 12, "server attribute name");
static_assert(offsetof(tagServerAttribute, dwAVServerAddr) == 48, "server attribute address");
static_assert(offsetof(tagServerAttribute, wChairCount) == 54, "server attribute chairs");
static_assert(sizeof(tagServerAttribute) == 56, "server attribute");
