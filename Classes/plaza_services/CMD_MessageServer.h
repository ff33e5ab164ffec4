#pragma once
// Wire records and command numbers of the message server: room online counts, match-room
// markers, the verify record and pushed announcements.
//
// One definition shared by the client's missions (CGRoomMission, CGPAnnouncementMission)
// and the development hall's message server. Packed, little-endian; sizes and offsets are
// checked below. Plain data, any thread.
//
// Conversations:
// - room list: the client sends MDM_MS_ROOM / SUB_MS_ROOM_LIST (empty body); the server
//   answers SUB_MS_ROOM_LIST (tagMsgOnlineRecord each) and SUB_MS_MATCH_ROOM
//   (tagMsgMatchRoomRecord each) under the same main command. The client may ask again on
//   the same connection at any time.
// - announcements: the client sends MDM_MS_VERIFY / SUB_MS_VERIFY (CMD_MS_Verify) at every
//   link; the server answers SUB_MS_VERIFY_SUCCESS or SUB_MS_VERIFY_FAILURE and then pushes
//   SUB_MS_ANNOUNCEMENT (CMD_MSG_GONGGAO) under MDM_MS_VERIFY.
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// --- commands -----------------------------------------------------------------------------------

constexpr int MDM_MS_VERIFY = 1;                // verify and announcements
constexpr int SUB_MS_VERIFY = 1;                // request: CMD_MS_Verify
constexpr int SUB_MS_VERIFY_SUCCESS = 100;      // answer: empty
constexpr int SUB_MS_VERIFY_FAILURE = 101;      // answer: empty; the server then closes
constexpr int SUB_MS_ANNOUNCEMENT = 201;        // push: CMD_MSG_GONGGAO

constexpr int MDM_MS_ROOM = 20;                 // room list
constexpr int MDM_MS_ROOM_ALT = 200;            // older servers answer the room list here
constexpr int SUB_MS_ROOM_LIST = 200;           // request: empty; answer: tagMsgOnlineRecord...
constexpr int SUB_MS_MATCH_ROOM = 201;          // answer: tagMsgMatchRoomRecord...

// --- records ------------------------------------------------------------------------------------

constexpr uint32_t MS_VERIFY_TAG = 0x00010000;  // first field of the verify record
constexpr size_t LEN_MS_MD5 = 33;               // digest text: 32 lower-case hex digits and a zero
constexpr size_t LEN_MS_ANNOUNCEMENT = 512;     // announcement text, GBK, zero-terminated

// Verify record (main 1, sub 1): identifies the logged-on user to the message server.
struct CMD_MS_Verify {
    uint32_t dwTag;                     // 0: MS_VERIFY_TAG
    uint32_t dwUserID;                  // 4: user id of the global user record
    char szPassword[LEN_MS_MD5];        // 8: logon password digest of the user record
    char szReserved[LEN_MS_MD5];        // 41: zero
};
static_assert(sizeof(CMD_MS_Verify) == 74, "verify record");
static_assert(offsetof(CMD_MS_Verify, dwUserID) == 4, "verify user id");
static_assert(offsetof(CMD_MS_Verify, szPassword) == 8, "verify digest");
static_assert(offsetof(CMD_MS_Verify, szReserved) == 41, "verify reserved");

// Announcement kinds.
constexpr uint8_t MS_ANNOUNCEMENT_NORMAL = 1;
constexpr uint8_t MS_ANNOUNCEMENT_URGENT = 2;

// Announcement record (513 bytes).
struct CMD_MSG_GONGGAO {
    uint8_t cbType;                         // 0: MS_ANNOUNCEMENT_NORMAL or MS_ANNOUNCEMENT_URGENT
    char szText[LEN_MS_ANNOUNCEMENT];       // 1: GBK, zero-terminated
};
static_assert(sizeof(CMD_MSG_GONGGAO) == 513, "announcement record");
static_assert(offsetof(CMD_MSG_GONGGAO, szText) == 1, "announcement text");

// One online count of the room-list answer.
struct tagMsgOnlineRecord {
    uint16_t wServerID;                 // 0
    uint32_t dwOnLineCount;             // 2 (unaligned)
};
static_assert(sizeof(tagMsgOnlineRecord) == 6, "online record");
static_assert(offsetof(tagMsgOnlineRecord, dwOnLineCount) == 2, "online count");

// One match room of the match-room answer; the client reads the server id only.
struct tagMsgMatchRoomRecord {
    uint16_t wServerID;                 // 0
    uint8_t cbMatchData[44];            // 2: not interpreted by the client
};
static_assert(sizeof(tagMsgMatchRoomRecord) == 46, "match room record");

#pragma pack(pop)
