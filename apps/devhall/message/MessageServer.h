#pragma once
// CMessageServer: the development hall's message server (default port 9183).
//
// Every connection opens with one of two conversations; anything else first closes it:
// - the room list: main 20, sub 200 with an empty body, answered with the online counts
//   (main 20, sub 200: tagMsgOnlineRecord each) and, when there are any, the match rooms
//   (main 20, sub 201: tagMsgMatchRoomRecord each), as many packets as the records need.
//   The client may ask again on the same connection at any time.
// - the verify record: main 1, sub 1, exactly a CMD_MS_Verify whose tag is right, whose
//   user id is not 0, whose digest is 32 lower-case hexadecimal digits and a zero, whose
//   reserved field is zero, and which the verifier accepts. Answered with main 1, sub 100,
//   then the announcements of Options::afterVerify, and from then on the connection gets
//   every announcement (main 1, sub 201, CMD_MSG_GONGGAO). A record that fails gets main 1,
//   sub 101 and the connection closes.
// Any other command, a room request with a body, or a malformed packet closes that
// connection only. Connections are bounded by the ConnectionLimits of Options (a verified one
// counts as logged on), and one that sends
// nothing within Options::silentTimeoutMs of its connect is closed, so that silent
// connections cannot hold every place (once it has spoken, a connection stays: the room
// list asks again when it likes, an announcement connection only listens; the packet
// server's keep-alive finds one whose peer has vanished).
//
// Announcements go to every verified connection: on demand (pushAnnouncement) and, when
// Options::announcementIntervalMs is not 0, on a timer that pushes the normal announcements
// of Options::announcements in turn. Texts are GBK; a text too long for the record is cut at
// a character boundary to 511 bytes.
//
// Threads: the packet server's network thread runs the conversations and the room source.
// The verifier (which may be slow: a password hash) runs on a verify thread of its own, one
// record at a time, so that no other connection waits for it (an async verifier is only
// handed the record there and answers from its own threads); a connection has at most one
// record waiting (a second one before the answer closes it), and one that closes meanwhile
// is simply forgotten. The timer and the silence watch run on threads of their own.
// pushAnnouncement, setRooms and
// the counters may be called from any thread. start/stop from one controlling thread.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "apps/devhall/auth/CallbackGuard.h"
#include "apps/devhall/net/PacketServer.h"
#include "plaza_services/CMD_MessageServer.h"

namespace devhall {

struct MessageRooms {
    std::vector<tagMsgOnlineRecord> online;
    std::vector<tagMsgMatchRoomRecord> matches;
};

class CMessageServer {
public:
    static constexpr int kDefaultPort = 9183;

    // Checks the user id and digest of a well-formed verify record.
    using Verifier = std::function<bool(uint32_t userID, const std::string& digest)>;
    // The same check, answered later (from any thread) through `answer`; the peer's address
    // is given for the check's throttle.
    using AsyncVerifier = std::function<void(uint32_t userID, const std::string& digest, const std::string& address,
                                             std::function<void(bool accepted)> answer)>;
    // The rooms as they are at the moment of a request.
    using RoomSource = std::function<MessageRooms()>;

    struct Options : ConnectionLimits {
        std::string host = "127.0.0.1";
        int port = kDefaultPort;  // 0: any free port
        int announcementIntervalMs = 0;  // 0: no timer
        int silentTimeoutMs = 10000;     // 0: silent connections are kept
        std::vector<std::string> announcements;  // GBK texts the timer pushes in turn
        // Announcements (kind, GBK text) every connection gets right after its verify success.
        std::vector<std::pair<uint8_t, std::string>> afterVerify;
    };

    CMessageServer();
    ~CMessageServer();
    CMessageServer(const CMessageServer&) = delete;
    CMessageServer& operator=(const CMessageServer&) = delete;

    // Set before start. Without a verifier every well-formed record passes; without a room
    // source the rooms of setRooms are answered.
    void setVerifier(Verifier verifier) { m_verifier = std::move(verifier); }
    void setAsyncVerifier(AsyncVerifier verifier) { m_asyncVerifier = std::move(verifier); }
    void setRoomSource(RoomSource source) { m_roomSource = std::move(source); }
    void setRooms(MessageRooms rooms);

    bool start(const Options& options);
    void stop();

    // Sends one announcement (kind MS_ANNOUNCEMENT_NORMAL or MS_ANNOUNCEMENT_URGENT) to every
    // verified connection; returns how many it was queued for (0 for another kind).
    int pushAnnouncement(uint8_t kind, const std::string& gbkText);

    int port() const { return m_server.port(); }
    std::string error() const;
    int connectionCount() const { return m_server.connectionCount(); }
    int verifiedCount() const;
    int refusedCount() const { return m_server.refusedCount(); }
    size_t queuedBytes() const { return m_server.queuedBytes(); }

    // The announcement record for a text (cut at a GBK character boundary).
    static CMD_MSG_GONGGAO makeAnnouncement(uint8_t kind, const std::string& gbkText);
    // The structural checks of a verify body (size, tag, user id, digest, reserved bytes).
    static bool isWellFormedVerify(const uint8_t* body, int size, CMD_MS_Verify& out);

    class Handler;
    struct Slot;

private:
    friend class Handler;
    struct PendingVerify {
        std::shared_ptr<Slot> slot;
        CMD_MS_Verify record;
    };

    MessageRooms currentRooms();
    // Queues a well-formed record for the verify thread.
    void queueVerify(std::shared_ptr<Slot> slot, const CMD_MS_Verify& record);
    void verifyLoop();
    void finishVerify(const PendingVerify& pending, bool accepted);
    void removeVerified(IConnection* connection);
    void timerLoop(int intervalMs, std::vector<std::string> texts);
    // Queues a new connection for the silence watch.
    void watchSilent(std::shared_ptr<Slot> slot);
    void watchLoop();

    CPacketServer m_server;
    Verifier m_verifier;
    AsyncVerifier m_asyncVerifier;
    RoomSource m_roomSource;
    mutable std::mutex m_mutex;  // guards the verified set, the rooms and the error
    std::set<IConnection*> m_verified;
    std::vector<CMD_MSG_GONGGAO> m_afterVerify;
    MessageRooms m_rooms;
    std::string m_error;

    std::thread m_verifyThread;
    std::mutex m_verifyMutex;
    std::condition_variable m_verifyWake;
    std::deque<PendingVerify> m_verifyQueue;
    bool m_bVerifyStop = false;

    std::thread m_timer;
    std::mutex m_timerMutex;
    std::condition_variable m_timerWake;
    bool m_bTimerStop = false;

    // Connections in the order they opened, each with the time it must have spoken by.
    std::thread m_watchThread;
    std::mutex m_watchMutex;
    std::condition_variable m_watchWake;
    std::deque<std::pair<std::chrono::steady_clock::time_point, std::shared_ptr<Slot>>> m_watchQueue;
    std::chrono::milliseconds m_silentTimeout{0};
    bool m_bWatchStop = false;
    CallbackGuard m_guard;  // late answers of the async verifier reach only a live server
};

}  // namespace devhall
