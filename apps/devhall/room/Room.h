#pragma once
// CRoom: the state and the protocol of one room server, without its network: the users of
// the room (players and bots), the sessions of the connections, and the tables.
//
// A connection logs on (main 1, sub 3: user ID and password digest checked against the
// store on the hall's password workers, CPasswordChecker); the room answers logon success, the configuration (column, server, property, user
// right, finish), the users of the room (the player's own record first), the table states
// and logon finish, and announces the player to everyone else. A queue or sit request seats
// the player (CRoomTable); every change of a user's seat, status or score goes to every
// logged-on player of the room. A malformed or unknown command is refused (onCommand false:
// that connection is closed); a connection that goes frees its user's chair and the user
// leaves the room for everyone, except in the middle of a round: then the user stays,
// offline, in the chair until the round ends (the game moves for the user when the turn
// time runs out), and logging on again in that time resumes the seat.
//
// Threads: onOpen, onCommand and onClose come from the packet server's network thread, the
// timers from the scheduler's thread, the logon answers from the password workers; each
// takes the room's lock. Everything else (the
// CRoomTable calls, the helpers below) runs with that lock held.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "apps/devhall/auth/CallbackGuard.h"
#include "apps/devhall/config/HallConfig.h"
#include "apps/devhall/hall/HallContext.h"
#include "apps/devhall/net/PacketServer.h"
#include "apps/devhall/room/RoomScheduler.h"
#include "apps/devhall/room/TableGame.h"
#include "room/CMD_GameServer.h"

namespace devhall {

class CRoomTable;

// One user of the room as the room server keeps it.
struct RoomUser {
    uint32_t userID = 0;
    uint32_t gameID = 0;
    std::string nickName;  // GBK, at most LEN_NICKNAME - 1 bytes
    uint16_t faceID = 0;
    uint8_t gender = 0;
    int64_t score = 0;
    uint32_t winCount = 0;
    uint32_t lostCount = 0;
    uint32_t drawCount = 0;
    uint32_t fleeCount = 0;
    uint16_t tableID = INVALID_TABLE;
    uint16_t chairID = INVALID_CHAIR;
    uint8_t status = US_FREE;
    bool bot = false;
    IConnection* connection = nullptr;  // players only; valid while the session lives
};

struct RoomSettings {
    int botDelayMs = 600;        // how long a bot takes to get ready or to answer
    int logonTimeoutMs = 10000;  // a connection that has not logged on by then is closed
    int turnTimeoutMs = 20000;   // a game moves for a player who has not moved by then
    uint32_t seed = 0;           // random generator seed; 0: from the system
    // Visitors: every visitorIntervalMs a free bot comes into the room or one of them leaves,
    // so that the room's online count changes as in a busy hall (0: no visitors). They never
    // sit down, and the tables never take them.
    int visitorIntervalMs = 0;
    int maxVisitors = 6;
};

class CRoom {
public:
    CRoom(HallContext& context, const HallRoom& room, CRoomScheduler& scheduler, const RoomSettings& settings);
    ~CRoom();
    CRoom(const CRoom&) = delete;
    CRoom& operator=(const CRoom&) = delete;

    // Connection events (take the lock).
    void onOpen(IConnection& connection);
    bool onCommand(IConnection& connection, int main, int sub, const uint8_t* body, int size);
    void onClose(IConnection& connection);

    // Closes the room: every table with players gets a table message, every logged-on
    // player the closing system message, and every connection is asked to close. Later
    // logons are refused with the closing text. Takes the lock.
    void closeRoom();
    // Opens it again (after closeRoom, for a restart of the server). Takes the lock.
    void reopen();
    // Starts the visitors' comings and goings on the scheduler, when the settings ask for
    // them (the scheduler must run). Takes the lock.
    void startVisitors();
    size_t visitorCount();

    // Users in the room (players and bots) and logged-on players. Take the lock.
    size_t userCount();
    size_t playerCount();
    // Connections whose logon waits for its password check.
    size_t checkingCount();

    // --- with the lock held (tables) ---
    const HallRoom& room() const { return m_room; }
    const TableShape& shape() const { return m_shape; }
    CRoomScheduler& scheduler() { return m_scheduler; }
    CHallStore& store() { return m_context.store; }
    const RoomSettings& settings() const { return m_settings; }
    std::mutex& mutex() { return m_mutex; }
    bool isTrial() const;
    uint32_t random(uint32_t bound);
    RoomUser* findUser(uint32_t userID);
    // A new bot, entered into the room (announced as a free user).
    RoomUser& enterBot();
    // Takes the user out of the room: status 0 to everyone (unless announce is false: the
    // caller announced it), record dropped. The user must have no chair.
    void leaveRoom(uint32_t userID, bool announce = true);
    CRoomTable* table(uint16_t tableID);

    bool sendTo(const RoomUser& user, int main, int sub, const void* data, int size);
    void broadcast(int main, int sub, const void* data, int size);
    void broadcastStatus(const RoomUser& user);
    void broadcastScore(const RoomUser& user);
    void broadcastTableInfo();

private:
    struct Session {
        IConnection* connection = nullptr;
        uint32_t userID = 0;    // 0 until logged on
        bool checking = false;  // its logon waits for the password check
    };

    // Hands a well-formed logon to the hall's password checker; false refuses the command.
    bool onLogon(Session& session, const uint8_t* body, int size);
    // The checker's answer (on its worker): logs the player on or refuses (and closes).
    void finishLogon(int connectionID, StoreResult result, const StoreUser& stored);
    bool sendLogonFailure(IConnection& connection, int code, const std::string& text);
    // The logon answer up to the users (success, configuration, own record, the others),
    // and its end (table states, finish).
    void sendLogonHead(IConnection& connection, const RoomUser& me);
    void sendLogonTail(IConnection& connection);
    // A player dropped during a round logs on again: the held record takes the connection
    // and is playing again; the client asks for the scene with the game option.
    void resumeUser(Session& session, RoomUser& held);
    void sendRequestFailure(const RoomUser& user, const char* text);
    bool onUserCommand(RoomUser& user, int main, int sub, const uint8_t* body, int size);
    void seatAnywhere(RoomUser& user);
    void seatAt(RoomUser& user, uint16_t tableID, uint16_t chairID);
    std::vector<uint8_t> userEnterBody(const RoomUser& user) const;
    std::vector<uint8_t> tableInfoBody() const;
    void reportOnline();
    // One visitor comes or goes, then the next step is scheduled (lock held).
    void visitStep();
    void scheduleVisit();

    HallContext& m_context;
    const HallRoom m_room;
    const TableShape m_shape;
    CRoomScheduler& m_scheduler;
    const RoomSettings m_settings;

    std::mutex m_mutex;
    bool m_bClosing = false;
    std::mt19937 m_random;
    std::map<int, Session> m_sessions;                 // by connection id
    std::vector<std::unique_ptr<RoomUser>> m_users;    // in order of entry
    std::vector<std::unique_ptr<CRoomTable>> m_tables;
    uint32_t m_nBotSerial = 0;
    std::vector<uint32_t> m_visitors;  // user ids of the visiting bots in the room
    uint64_t m_nVisitTask = 0;
    CallbackGuard m_guard;  // last: retired first, before the state above goes
};

}  // namespace devhall
