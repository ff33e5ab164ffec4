#pragma once
// Socket missions: one kind of conversation with a server each.
//
// CSocketMission knows the server's host and port and owns a packet engine. A request
// operation of a subclass stores what is to be sent and calls start() (or asynStart() to
// connect in the background); onEventTCPSocketLink sends it; the answers arrive through
// onEventTCPSocketRead on the main loop thread, and the final one calls stop().
// CSocketReconnectMission opens the connection again whenever it shuts. When connections
// shut less than the retry interval after they were made twice in a row (a server that
// accepts and then refuses), the new connect loop first waits one retry interval, so a
// refusing server is not asked again and again without pause.
//
// Threads: start, stop, send and the request operations run on the main loop thread.
// asynStart runs a connect loop on a background thread of its own (one per mission at
// most): start(), and while the engine is not connected, "asynStartThread is retry!" and a
// 5 s wait. While that loop connects, onEventTCPSocketLink and onEventTCPSocketError run on
// its thread: they may only send on the mission's engine, log, or hand work to the main
// loop thread (postNotify).
//
// Destruction: the destructor ends a waiting connect loop at once (it is woken, not left to
// sleep out its 5 s) and joins it, detaches the mission from its engine (no event operation
// is called during destruction) and destroys the engine, which closes the connection. A
// subclass whose link or error handler uses its own members calls stopAsynStart() first in
// its own destructor, so that no connect attempt still running reaches a half-destroyed
// object. A mission must not be destroyed from its own connect thread.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "net/SocketEngine.h"

class CSocketMission : public ISocketEngineSink {
public:
    // Longest host text kept; longer hosts are cut.
    static constexpr int kMaxHostLength = 262;
    // Wait between two connect attempts of the background loop.
    static constexpr unsigned kRetryIntervalMs = 5000;

    CSocketMission(const char* host, int port);
    ~CSocketMission() override;
    CSocketMission(const CSocketMission&) = delete;
    CSocketMission& operator=(const CSocketMission&) = delete;

    // A null host stores an empty text; the port is kept as given.
    void setUrl(const char* host, int port);
    const char* host() const { return m_szHost; }
    int port() const { return m_nPort; }

    // Connected: calls onEventTCPSocketLink at once (the request goes out on the open
    // connection). Otherwise connects; the link report then calls onEventTCPSocketLink.
    void start();
    // Starts the background connect loop unless one runs already; returns at once. Called
    // while a loop runs, it makes that loop go on should the connection be down again by the
    // time it would end (a shut reported just after its connect is not lost).
    void asynStart();
    // Disconnects; the shut report comes back through onEventTCPSocketShut before it returns.
    void stop();
    // Ends the background connect loop (waking it if it waits) and waits for it to finish.
    void stopAsynStart();

    bool isAlive() const;
    // True when the last connect succeeded less than the retry interval ago.
    bool linkedWithinRetryInterval() const;
    // True while a background connect loop runs.
    bool isAsynStartRunning() const { return m_bAsynStartRunning.load(); }
    bool send(int main, int sub, const void* data, int size);
    bool send(int main, int sub);

    bool isDisconnectWhenPackageIsWrong() override { return m_bDisconnectWhenPackageIsWrong; }

protected:
    ISocketEngine* mSocketEngine;
    // Cleared by subclasses that keep the connection after a bad packet.
    bool m_bDisconnectWhenPackageIsWrong = true;

    // asynStart, whose loop first waits one retry interval (cancelled by destruction).
    void asynStartAfterRetryInterval();

private:
    // The engine's sink: passes every report on to the mission and counts the link reports,
    // so that the connect loop can tell a connection that came up (and perhaps already
    // finished its conversation and closed) from one that never did.
    class CLinkCounter : public ISocketEngineSink {
    public:
        explicit CLinkCounter(CSocketMission& mission) : m_mission(mission) {}
        unsigned links() const { return m_nLinks.load(); }
        void onEventTCPSocketLink() override;
        void onEventTCPSocketShut() override { m_mission.onEventTCPSocketShut(); }
        void onEventTCPSocketError(int errorCode) override { m_mission.onEventTCPSocketError(errorCode); }
        bool onEventTCPSocketRead(int main, int sub, void* data, int size) override {
            return m_mission.onEventTCPSocketRead(main, sub, data, size);
        }
        bool isDisconnectWhenPackageIsWrong() override { return m_mission.isDisconnectWhenPackageIsWrong(); }

    private:
        CSocketMission& m_mission;
        std::atomic<unsigned> m_nLinks{0};
    };

    void beginConnectLoop(bool waitFirst);
    // start(), telling whether the connection came up: connected afterwards, or its link was
    // reported even if the conversation has closed it again since.
    bool startAttempt();
    // Orders engine use on this thread with the background loop's attempts (it does not wait
    // for an attempt in progress to end).
    void syncWithConnectLoop();
    void asynStartThread();

    std::atomic<bool> m_bAsynStartRunning{false};
    char m_szHost[kMaxHostLength + 1] = {};
    int m_nPort = 0;

    // The connect loop's thread and the wake-up of its wait; the flags below are guarded by
    // m_asynMutex (the running flag is also written under it).
    std::thread m_asynThread;
    std::mutex m_asynMutex;
    std::condition_variable m_asynWake;
    bool m_bAsynCancel = false;
    // asynStart was called while the loop ran: it goes on if the connection is down again.
    bool m_bAsynAgain = false;
    // The loop waits one retry interval before its next attempt.
    bool m_bAsynWaitFirst = false;
    // GetTickCount of the last successful connect, and whether there was one.
    std::atomic<unsigned> m_dwLinkTick{0};
    std::atomic<bool> m_bHasLinked{false};
    CLinkCounter m_linkCounter{*this};
};

// A mission that connects again (in the background) whenever its connection shuts.
class CSocketReconnectMission : public CSocketMission {
public:
    CSocketReconnectMission(const char* host, int port) : CSocketMission(host, port) {}

    void setReconnect(bool reconnect) { m_bReconnect.store(reconnect); }
    bool isReconnect() const { return m_bReconnect.load(); }

    // Reconnects (asynStart) when the reconnect flag is set.
    void onEventTCPSocketShut() override;
    // Only logs: the shut that follows a fatal receive error triggers the reconnect.
    void onEventTCPSocketError(int errorCode) override;

private:
    std::atomic<bool> m_bReconnect{true};
    // Connections in a row that shut within the retry interval of their connect.
    std::atomic<int> m_nQuickShuts{0};
};
