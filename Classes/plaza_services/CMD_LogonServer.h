#pragma once
// Wire records and command numbers of the logon server: logon, registration, game list,
// online counts, score refresh, logon reward, purchase report, profile and bank.
//
// One definition shared by the client's missions and the development hall's logon server.
// Every record is packed, little-endian, and its size (and the offsets a peer relies on) is
// checked below. Bodies that carry describe data (tagDataDescribe items) have a fixed head
// defined here, followed by the items. Texts: 8-bit fields are NUL-terminated (UTF-8 as typed,
// GBK where noted, lower-case hexadecimal digits for digests); UTF-16 fields are arrays of
// uint16_t code units filled as fixed UTF-16 text fields.
//
// Passwords: the records the screens fill (CMD_GP_LogonByAccounts, tagGPLoginGameID,
// CMD_GP_RegisterAccounts) hold the password as typed; the wire requests hold its MD5 digest
// only. Plain data, any thread.
#include <cstddef>
#include <cstdint>

#include "net/RecvPacketHelper.h"
#include "plaza_services/PlazaDillboard.h"

#pragma pack(push, 1)

// --- sizes and constants ------------------------------------------------------------------------

constexpr uint32_t GP_LOGON_TAG = 0x00020001;  // first field of the logon and registration
constexpr size_t LEN_GP_ACCOUNTS = 32;
constexpr size_t LEN_GP_PASSWORD = 33;      // typed text, or 32 hex digits and a zero
constexpr size_t LEN_GP_MD5 = 33;           // digest text: 32 lower-case hex digits and a zero
constexpr size_t LEN_GP_MACHINE_NAME = 32;  // device name and manufacturer
constexpr size_t LEN_GP_MACHINE_ID = 33;    // UTF-16 units in the game-id logon
constexpr size_t LEN_GP_MOBILE_PHONE = 12;  // UTF-16 units in the game-id logon
constexpr size_t LEN_GP_SPREADER = 32;
constexpr size_t LEN_GP_QQ = 16;
constexpr size_t LEN_GP_NICKNAME = 32;
constexpr size_t LEN_GP_INSURE_TEXT = 128;  // text of a bank answer (GBK)

// Longest machine id taken from the host.
constexpr size_t LEN_GP_DEVICE_ID = 39;

// Describe item types.
constexpr uint16_t DTP_GP_MACHINE_ID = 1000;  // logon and registration: the machine digest
constexpr uint16_t DTP_GP_DILLBOARD = 108;    // billboard answer: the billboard text

// Most kind ids one server-update request carries.
constexpr size_t GP_MAX_UPDATE_KINDS = 128;

// --- commands -----------------------------------------------------------------------------------

// Logon (main 1).
constexpr int MDM_GP_LOGON = 1;
constexpr int SUB_GP_LOGON_GAMEID = 2;          // request: CMD_GP_LogonByGameID
constexpr int SUB_GP_LOGON_ACCOUNTS = 5;        // request: CMD_GP_LogonAccountsRequest
constexpr int SUB_GP_REGISTER_ACCOUNTS = 7;     // request: CMD_GP_RegisterAccountsRequest
constexpr int SUB_GP_LOGON_SUCCESS = 100;       // answer: CMD_GP_LogonSuccess + describe data
constexpr int SUB_GP_LOGON_FAILURE = 101;       // answer: CMD_GP_LogonFailure + GBK text
constexpr int SUB_GP_LOGON_FINISH = 102;        // answer: empty
constexpr int SUB_GP_REGISTER_SUCCESS = 103;    // answer: empty
constexpr int SUB_GP_PLAZA_DILLBOARD = 108;     // answer: CMD_GP_PlazaDillboard + describe data
constexpr int SUB_GP_UPDATE_NOTIFY = 200;       // answer: CMD_GP_UpdateNotify + describe data

// Game list and online counts (main 2).
constexpr int MDM_GP_SERVER_LIST = 2;
constexpr int SUB_GP_GET_SERVER = 2;            // request: kind ids (uint16 each)
constexpr int SUB_GP_GET_ONLINE = 3;            // request: CMD_GP_GetOnline head + server ids
constexpr int SUB_GP_GET_SERVER_LIST = 103;     // request: CMD_GP_GetServerList
constexpr int SUB_GP_LIST_TYPE = 100;           // answer: tagGameType wire records (70 each)
constexpr int SUB_GP_LIST_KIND = 101;           // answer: tagGameKind wire records (146 each)
constexpr int SUB_GP_LIST_SERVER = 103;         // answer: tagGameServer records (121 each)
constexpr int SUB_GP_LIST_FINISH = 104;         // answer: empty
constexpr int SUB_GP_LIST_CONFIG = 105;         // answer: CMD_GP_ListConfig
constexpr int SUB_GP_SERVER_FINISH = 201;       // answer: finished kind ids (uint16 each)
constexpr int SUB_GP_KIND_ONLINE = 300;         // answer: CMD_GP_OnlineCountHead + tagOnLineInfoKind
constexpr int SUB_GP_SERVER_ONLINE = 301;       // answer: CMD_GP_OnlineCountHead + tagOnLineInfoServer
constexpr int SUB_GP_ONLINE_FINISH = 302;       // answer: empty

// Profile and further services (main 3).
constexpr int MDM_GP_USER_SERVICE = 3;
constexpr int SUB_GP_USER_INDIVIDUAL = 301;     // answer: CMD_GP_UserIndividual + describe data
constexpr int SUB_GP_QUERY_INDIVIDUAL = 302;    // request: CMD_GP_QueryIndividual
constexpr int SUB_GP_MODIFY_INDIVIDUAL = 303;   // request: CMD_GP_ModifyIndividual + describe data
constexpr int SUB_GP_QUERY_INSURE_INFO = 404;   // request: CMD_GP_QueryInsureInfo
constexpr int SUB_GP_QUERY_TRANSFER_USER = 407; // request: CMD_GP_QueryTransferUser
constexpr int SUB_GP_OPERATE_SUCCESS = 900;     // answer: CMD_GP_OperateResult + UTF-16 text
constexpr int SUB_GP_OPERATE_FAILURE = 901;     // answer: CMD_GP_OperateResult + UTF-16 text

// Scores, logon reward and purchases (main 4).
constexpr int MDM_GP_USER_SCORE = 4;
constexpr int SUB_GP_QUERY_SCORE = 110;         // request: CMD_GP_UserIDRequest
constexpr int SUB_GP_QUERY_SCORE_RESULT = 111;  // answer: CMD_GP_ScoreResult (10 bytes)
constexpr int SUB_GP_LOGON_REWARD = 400;        // request: CMD_GP_UserIDRequest
constexpr int SUB_GP_IAP_SUCCESS = 410;         // request: CMD_GP_IAPSuccess

// Bank (main 5).
constexpr int MDM_GP_INSURE = 5;
constexpr int SUB_GP_USER_SAVE_SCORE = 100;     // request: CMD_GP_UserSaveScore
constexpr int SUB_GP_USER_TAKE_SCORE = 101;     // request: CMD_GP_UserTakeScore
constexpr int SUB_GP_SAVE_SCORE_SUCCESS = 103;  // answer: CMD_GP_UserInsureResult
constexpr int SUB_GP_TAKE_SCORE_SUCCESS = 104;  // answer: CMD_GP_UserInsureResult
constexpr int SUB_GP_SAVE_SCORE_FAILURE = 106;  // answer: CMD_GP_UserInsureResult
constexpr int SUB_GP_TAKE_SCORE_FAILURE = 107;  // answer: CMD_GP_UserInsureResult

// --- records the screens fill (stored in the missions) ------------------------------------------

// Logon by account, as the logon scene fills it. Only the account, the password and the
// machine name are read; the request writes the logon tag itself and zeroes 69..104.
struct CMD_GP_LogonByAccounts {
    uint32_t dwPlazaVersion;                 // 0: logon tag (not read)
    char szAccounts[LEN_GP_ACCOUNTS];        // 4
    char szPassword[LEN_GP_PASSWORD];        // 36: as typed
    char szReserved[32];                     // 69: empty (not read)
    uint32_t dwReserved;                     // 101: 2 (not read)
    char szMachineName[LEN_GP_MACHINE_NAME]; // 105: device name and manufacturer
};
static_assert(sizeof(CMD_GP_LogonByAccounts) == 137, "stored logon record");
static_assert(offsetof(CMD_GP_LogonByAccounts, szPassword) == 36, "logon password");
static_assert(offsetof(CMD_GP_LogonByAccounts, dwReserved) == 101, "logon reserved value");
static_assert(offsetof(CMD_GP_LogonByAccounts, szMachineName) == 105, "logon machine name");

// Logon by game id.
struct tagGPLoginGameID {
    uint32_t dwGameID;                 // 0
    char szPassword[LEN_GP_PASSWORD];  // 4: as typed
    uint8_t cbFlag;                    // 37
};
static_assert(sizeof(tagGPLoginGameID) == 38, "stored game-id logon record");

// Registration, as the registration panel fills it (201 bytes). The request takes the
// spreader name from the global parameters instead of this one.
struct CMD_GP_RegisterAccounts {
    uint16_t wFaceID;                        // 0
    uint8_t cbGender;                        // 2
    uint32_t dwPlazaVersion;                 // 3: logon tag
    char szSpreader[LEN_GP_SPREADER];        // 7
    char szAccounts[LEN_GP_ACCOUNTS];        // 39
    char szLogonPass[LEN_GP_PASSWORD];       // 71: as typed
    char szInsurePass[LEN_GP_PASSWORD];      // 104: as typed
    char szReserved1[16];                    // 137: empty
    char szQQ[LEN_GP_QQ];                    // 153: digits
    char szReserved2[32];                    // 169: empty
};
static_assert(sizeof(CMD_GP_RegisterAccounts) == 201, "stored registration record");
static_assert(offsetof(CMD_GP_RegisterAccounts, dwPlazaVersion) == 3, "registration tag");
static_assert(offsetof(CMD_GP_RegisterAccounts, szSpreader) == 7, "registration spreader");
static_assert(offsetof(CMD_GP_RegisterAccounts, szAccounts) == 39, "registration account");
static_assert(offsetof(CMD_GP_RegisterAccounts, szLogonPass) == 71, "registration password");
static_assert(offsetof(CMD_GP_RegisterAccounts, szInsurePass) == 104, "registration bank password");
static_assert(offsetof(CMD_GP_RegisterAccounts, szReserved1) == 137, "registration text 1");
static_assert(offsetof(CMD_GP_RegisterAccounts, szQQ) == 153, "registration QQ");
static_assert(offsetof(CMD_GP_RegisterAccounts, szReserved2) == 169, "registration text 2");

// --- requests on the wire -----------------------------------------------------------------------

// The machine digest as one describe item (size 33, type 1000).
struct tagGPMachineItem {
    tagDataDescribe Describe;         // wDataSize = LEN_GP_MD5, wDataDescribe = DTP_GP_MACHINE_ID
    char szMachineMD5[LEN_GP_MD5];
};
static_assert(sizeof(tagGPMachineItem) == 37, "machine digest item");

// Main 1, sub 5: logon by account (174 bytes).
struct CMD_GP_LogonAccountsRequest {
    uint32_t dwPlazaVersion;                 // 0: GP_LOGON_TAG
    char szAccounts[LEN_GP_ACCOUNTS];        // 4
    char szPassword[LEN_GP_MD5];             // 36: digest of the password
    uint8_t cbZero[36];                      // 69: zero
    char szMachineName[LEN_GP_MACHINE_NAME]; // 105
    tagGPMachineItem MachineItem;            // 137
};
static_assert(sizeof(CMD_GP_LogonAccountsRequest) == 174, "logon request");
static_assert(offsetof(CMD_GP_LogonAccountsRequest, cbZero) == 69, "logon zero range");
static_assert(offsetof(CMD_GP_LogonAccountsRequest, szMachineName) == 105, "logon machine name");
static_assert(offsetof(CMD_GP_LogonAccountsRequest, MachineItem) == 137, "logon machine item");

// Main 1, sub 2: logon by game id (168 bytes).
struct CMD_GP_LogonByGameID {
    uint8_t cbDeviceType;                          // 0
    uint16_t wPlazzKindID;                         // 1
    uint32_t dwPlazaVersion;                       // 3
    uint16_t szMachineID[LEN_GP_MACHINE_ID];       // 7: UTF-16
    uint16_t szMobilePhone[LEN_GP_MOBILE_PHONE];   // 73: UTF-16
    uint32_t dwGameID;                             // 97
    uint16_t szPassword[LEN_GP_MD5];               // 101: UTF-16 digest of the password
    uint8_t cbFlag;                                // 167
};
static_assert(sizeof(CMD_GP_LogonByGameID) == 168, "game-id logon request");
static_assert(offsetof(CMD_GP_LogonByGameID, dwGameID) == 97, "game-id logon game id");
static_assert(offsetof(CMD_GP_LogonByGameID, szPassword) == 101, "game-id logon password");

// Main 1, sub 7: registration (238 bytes): the registration record with both passwords as
// digests and the spreader name of the global parameters, then the machine digest item.
struct CMD_GP_RegisterAccountsRequest {
    CMD_GP_RegisterAccounts Register;  // 0
    tagGPMachineItem MachineItem;      // 201
};
static_assert(sizeof(CMD_GP_RegisterAccountsRequest) == 238, "registration request");

// Main 2, sub 103: the servers of one kind (6 bytes).
struct CMD_GP_GetServerList {
    uint16_t wKindID;
    uint32_t dwUserID;
};
static_assert(sizeof(CMD_GP_GetServerList) == 6, "server list request");

// Main 2, sub 3: online update; wServerCount server ids (uint16 each) follow.
struct CMD_GP_GetOnline {
    uint16_t wServerCount;
};
static_assert(sizeof(CMD_GP_GetOnline) == 2, "online update head");

// Main 4, sub 110 (score refresh) and sub 400 (logon reward); main 3, sub 302 (profile
// query) and sub 404 (bank query) carry the same body.
struct CMD_GP_UserIDRequest {
    uint32_t dwUserID;
};
static_assert(sizeof(CMD_GP_UserIDRequest) == 4, "user id request");
using CMD_GP_QueryIndividual = CMD_GP_UserIDRequest;
using CMD_GP_QueryInsureInfo = CMD_GP_UserIDRequest;

// Main 4, sub 410: a completed purchase.
struct CMD_GP_IAPSuccess {
    uint32_t dwUserID;
    uint32_t dwValue;
};
static_assert(sizeof(CMD_GP_IAPSuccess) == 8, "purchase report");

// Main 3, sub 303: profile change, fixed part; describe items of the changed texts follow
// (UTF-16 units without terminator, types DTP_GP_UI_*).
struct CMD_GP_ModifyIndividual {
    uint8_t cbGender;               // 0
    uint32_t dwUserID;              // 1
    uint16_t szPassword[LEN_GP_MD5];  // 5: UTF-16 logon password digest
};
static_assert(sizeof(CMD_GP_ModifyIndividual) == 71, "profile change head");

// Main 5, sub 100: deposit (41 bytes).
struct CMD_GP_UserSaveScore {
    uint32_t dwUserID;              // 0
    char szPassword[LEN_GP_MD5];    // 4: logon password digest
    uint32_t lSaveScore;            // 37: low 32 bits of the amount
};
static_assert(sizeof(CMD_GP_UserSaveScore) == 41, "deposit request");
static_assert(offsetof(CMD_GP_UserSaveScore, lSaveScore) == 37, "deposit amount");

// Main 5, sub 101: withdrawal (74 bytes).
struct CMD_GP_UserTakeScore {
    uint32_t dwUserID;                // 0
    char szPassword[LEN_GP_MD5];      // 4: logon password digest
    char szInsurePass[LEN_GP_MD5];    // 37: bank password digest
    uint32_t lTakeScore;              // 70: low 32 bits of the amount
};
static_assert(sizeof(CMD_GP_UserTakeScore) == 74, "withdrawal request");
static_assert(offsetof(CMD_GP_UserTakeScore, szInsurePass) == 37, "withdrawal bank password");
static_assert(offsetof(CMD_GP_UserTakeScore, lTakeScore) == 70, "withdrawal amount");

// Main 3, sub 407: transfer target (65 bytes).
struct CMD_GP_QueryTransferUser {
    uint8_t cbByNickName;                   // 0: transfer flag
    uint16_t szNickName[LEN_GP_NICKNAME];   // 1: UTF-16 target
};
static_assert(sizeof(CMD_GP_QueryTransferUser) == 65, "transfer target request");

// --- answers ------------------------------------------------------------------------------------

// Main 1, sub 100: logon success, at least 153 bytes; describe data follows (not used).
struct CMD_GP_LogonSuccess {
    uint16_t wFaceID;            // 0
    uint8_t cbGender;            // 2
    uint8_t cbReserved1;         // 3
    uint32_t dwUserID;           // 4
    uint32_t dwFirstLogonValue;  // 8
    int32_t lUserScore;          // 12
    int32_t lUserInsure;         // 16
    uint8_t cbReserved2;         // 20
    uint32_t dwSecondLogonValue; // 21
    uint8_t cbReserved3[128];    // 25: not read
};
static_assert(sizeof(CMD_GP_LogonSuccess) == 153, "logon success minimum");
static_assert(offsetof(CMD_GP_LogonSuccess, lUserScore) == 12, "logon success score");
static_assert(offsetof(CMD_GP_LogonSuccess, dwSecondLogonValue) == 21, "logon success value");

// Main 1, sub 101: logon failure, at least 4 bytes; a GBK text follows to its NUL (or to
// the end of the body).
struct CMD_GP_LogonFailure {
    int32_t lResultCode;
};
static_assert(sizeof(CMD_GP_LogonFailure) == 4, "logon failure minimum");

// Main 1, sub 108: the billboard answer is a CMD_GP_PlazaDillboard (the text field is not
// read) followed by describe data; an item of type DTP_GP_DILLBOARD holds the text.
static_assert(sizeof(CMD_GP_PlazaDillboard) == 156, "billboard minimum");
static_assert(offsetof(CMD_GP_PlazaDillboard, wValue) == 150, "billboard value");

// Main 1, sub 200: update notice, at least 6 bytes; describe data follows (not used).
struct CMD_GP_UpdateNotify {
    uint8_t cbMustUpdate;       // 0
    uint8_t cbAdviceUpdate;     // 1
    uint32_t dwCurrentVersion;  // 2: not used
};
static_assert(sizeof(CMD_GP_UpdateNotify) == 6, "update notice minimum");

// Main 2, sub 105: list configuration, exactly 2 bytes.
struct CMD_GP_ListConfig {
    uint8_t cbReserved;    // 0: not used
    uint8_t cbRadixPoint;  // 1
};
static_assert(sizeof(CMD_GP_ListConfig) == 2, "list configuration");

// Main 2, subs 300 and 301: a count, then that many entries.
struct CMD_GP_OnlineCountHead {
    uint16_t wCount;
};
static_assert(sizeof(CMD_GP_OnlineCountHead) == 2, "online count head");

struct tagOnLineInfoKind {
    uint16_t wKindID;
    uint32_t dwOnLineCount;
};
static_assert(sizeof(tagOnLineInfoKind) == 6, "kind online entry");

struct tagOnLineInfoServer {
    uint16_t wServerID;
    uint32_t dwOnLineCount;
};
static_assert(sizeof(tagOnLineInfoServer) == 6, "server online entry");

// Main 4, sub 111: score refresh result (also the answer to a purchase report), 10 bytes.
struct CMD_GP_ScoreResult {
    int32_t lUserScore;   // 0
    int32_t lUserInsure;  // 4
    uint16_t wReserved;   // 8: not read
};
static_assert(sizeof(CMD_GP_ScoreResult) == 10, "score refresh result");

// Main 3, sub 301: profile answer head; describe items (types DTP_GP_UI_*) follow.
struct CMD_GP_UserIndividual {
    uint32_t dwUserID;
};
static_assert(sizeof(CMD_GP_UserIndividual) == 4, "profile answer head");

// Main 3, subs 900 and 901: operation result head; the server's message follows as UTF-16
// to the end of the body.
struct CMD_GP_OperateResult {
    int32_t lResultCode;
};
static_assert(sizeof(CMD_GP_OperateResult) == 4, "operation result head");

// Main 5, subs 103, 104, 106, 107: bank answer (140 bytes as the bank screen reads it).
struct CMD_GP_UserInsureResult {
    uint32_t dwReserved;                           // 0: not read
    int32_t lUserInsure;                           // 4: bank score after the operation
    int32_t lUserScore;                            // 8: score after the operation
    char szDescribeString[LEN_GP_INSURE_TEXT];     // 12: GBK text, NUL-terminated
};
static_assert(sizeof(CMD_GP_UserInsureResult) == 140, "bank answer");

// --- profile ------------------------------------------------------------------------------------

// Describe types of the profile texts.
constexpr uint16_t DTP_GP_UI_NICKNAME = 1;
constexpr uint16_t DTP_GP_UI_USER_NOTE = 2;
constexpr uint16_t DTP_GP_UI_UNDER_WRITE = 3;
constexpr uint16_t DTP_GP_UI_QQ = 4;
constexpr uint16_t DTP_GP_UI_EMAIL = 5;
constexpr uint16_t DTP_GP_UI_SEAT_PHONE = 6;
constexpr uint16_t DTP_GP_UI_MOBILE_PHONE = 7;
constexpr uint16_t DTP_GP_UI_COMPELLATION = 8;
constexpr uint16_t DTP_GP_UI_DWELLING_PLACE = 9;

// A profile change, as the screens fill it (UTF-8 texts); stored in the profile mission.
struct tagModifyIndividual {
    uint8_t cbGender;             // 0
    char szNickName[32];          // 1:   type 1
    char szUnderWrite[32];        // 33:  type 3, signature
    char szUserNote[256];         // 65:  type 2
    char szCompellation[16];      // 321: type 8
    char szSeatPhone[33];         // 337: type 6
    char szMobilePhone[12];       // 370: type 7
    char szQQ[16];                // 382: type 4
    char szEMail[33];             // 398: type 5
    char szDwellingPlace[128];    // 431: type 9
};
static_assert(sizeof(tagModifyIndividual) == 559, "profile change record");
static_assert(offsetof(tagModifyIndividual, szUserNote) == 65, "profile note");
static_assert(offsetof(tagModifyIndividual, szSeatPhone) == 337, "profile seat phone");
static_assert(offsetof(tagModifyIndividual, szQQ) == 382, "profile QQ");
static_assert(offsetof(tagModifyIndividual, szDwellingPlace) == 431, "profile dwelling place");

#pragma pack(pop)
