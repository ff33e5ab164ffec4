#pragma once
// Records of the hall's game list: game types, kinds, nodes, pages and game servers (rooms).
//
// Types, kinds, nodes and pages are kept here in their stored form, with UTF-8 names of 32
// bytes (NUL-terminated, cut to fit). On the wire the same numeric fields are followed by
// UTF-16LE names of 32 units instead; kWireSize gives that size, GameListCodec.h converts.
// A server record is the same on the wire and in memory (8-bit texts).
// All numbers little-endian; records packed. Plain data, any thread.
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

constexpr size_t LEN_GAME_LIST_NAME = 32;   // type, kind, node and page names (bytes / units)
constexpr size_t LEN_SERVER_NAME = 32;
constexpr size_t LEN_SERVER_ADDR = 64;

// Room classes of tagGameServer::cbRoomClass.
constexpr uint8_t ROOM_CLASS_MATCH = 3;  // match room
constexpr uint8_t ROOM_CLASS_TRIAL = 8;  // trial room: no minimum score, listed first

struct tagGameType {
    static constexpr size_t kWireSize = 70;
    uint16_t wJoinID;  // parent type; 0 = no parent
    uint16_t wSortID;
    uint16_t wTypeID;  // key
    char szTypeName[LEN_GAME_LIST_NAME];
};
static_assert(sizeof(tagGameType) == 38, "stored game type record");
static_assert(tagGameType::kWireSize == 6 + 2 * LEN_GAME_LIST_NAME, "wire game type record");

struct tagGameKind {
    static constexpr size_t kWireSize = 146;
    uint16_t wTypeID;  // parent type when wJoinID is 0
    uint16_t wJoinID;  // parent kind; 0 = the type is the parent
    uint16_t wSortID;
    uint16_t wKindID;  // key
    uint16_t wReserved;      // stored, not read
    uint32_t dwOnLineCount;  // set by the kind online counts
    uint32_t dwReserved;     // stored, not read
    char szKindName[LEN_GAME_LIST_NAME];
    // The game's module name; the part before the first "." names the game parameters.
    char szProcessName[LEN_GAME_LIST_NAME];
};
static_assert(sizeof(tagGameKind) == 82, "stored game kind record");
static_assert(tagGameKind::kWireSize == 18 + 4 * LEN_GAME_LIST_NAME, "wire game kind record");

struct tagGameNode {
    static constexpr size_t kWireSize = 72;
    uint16_t wKindID;  // parent kind when wJoinID is 0
    uint16_t wJoinID;  // parent node
    uint16_t wSortID;
    uint16_t wNodeID;  // key
    char szNodeName[LEN_GAME_LIST_NAME];
};
static_assert(sizeof(tagGameNode) == 40, "stored game node record");
static_assert(tagGameNode::kWireSize == 8 + 2 * LEN_GAME_LIST_NAME, "wire game node record");

struct tagGamePage {
    static constexpr size_t kWireSize = 74;
    uint16_t wPageID;  // key
    uint16_t wKindID;  // parent when wNodeID is 0 and this is not 0
    uint16_t wNodeID;  // parent when not 0
    uint16_t wSortID;
    uint16_t wReserved;  // not read
    char szPageName[LEN_GAME_LIST_NAME];
};
static_assert(sizeof(tagGamePage) == 42, "stored game page record");
static_assert(tagGamePage::kWireSize == 10 + 2 * LEN_GAME_LIST_NAME, "wire game page record");

// One room; identical on the wire and in memory.
struct tagGameServer {
    static constexpr size_t kWireSize = 121;
    uint16_t wSortID;        // 0
    uint16_t wKindID;        // 2
    uint16_t wServerID;      // 4, key
    uint16_t wReserved;      // 6, not read
    uint16_t wServerPort;    // 8, TCP port of the room server
    uint32_t dwOnLineCount;  // 10
    uint32_t dwMinEnterScore;  // 14, coins the user must carry to enter
    int32_t lCellScore;      // 18, the room's minimum bet; the display order sorts on it
    uint16_t wReserved2;     // 22, not read
    uint8_t cbRoomClass;     // 24, ROOM_CLASS_TRIAL, ROOM_CLASS_MATCH or a normal room
    char szServerName[LEN_SERVER_NAME];  // 25
    char szServerAddr[LEN_SERVER_ADDR];  // 57, host name or address of the room server
};
static_assert(sizeof(tagGameServer) == 121, "game server record");
static_assert(offsetof(tagGameServer, lCellScore) == 18, "game server cell score");
static_assert(offsetof(tagGameServer, cbRoomClass) == 24, "game server room class");
static_assert(offsetof(tagGameServer, szServerName) == 25, "game server name");
static_assert(offsetof(tagGameServer, szServerAddr) == 57, "game server address");

#pragma pack(pop)

// One entry of the display-order computation of the servers (in memory only).
struct tagSortList {
    uint8_t cbRoomClass;
    uint16_t wServerID;
    int32_t lCellScore;
};
