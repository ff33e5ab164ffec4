#pragma once
// CLogonServer: the hall's logon server (default port 9185) on the packet server.
//
// Every connection gets a CLogonSession. The number of connections is bounded (the packet
// server refuses more), and a connection that stays silent for the idle time is closed, so
// clients that connect and never speak cannot hold the slots.
//
// Threads: start and stop from the process's main thread; sessions run on the packet
// server's network thread; the idle watch runs on a thread of its own.
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "apps/devhall/hall/HallContext.h"
#include "apps/devhall/hall/IHallServer.h"
#include "apps/devhall/net/PacketServer.h"

namespace devhall {

class CLogonServer : public IHallServer {
public:
    struct Options {
        std::string host = "127.0.0.1";
        int port = 9185;
        int maxConnections = 64;
        std::chrono::milliseconds idle{30000};
    };

    CLogonServer(HallContext& context, Options options);
    ~CLogonServer() override;

    std::string name() const override { return "logon"; }
    bool start(std::string& error) override;
    void stop() override;
    int port() const override { return m_server.port(); }

    // Connections currently open (for tests and the log).
    int connectionCount() const { return m_server.connectionCount(); }

    // Idle bookkeeping, called by the sessions' wrapper on the network thread.
    class Watched;
    void touch(IConnection& connection, bool open);
    void forget(IConnection& connection);

private:
    void watchIdle();

    HallContext& m_context;
    Options m_options;
    CPacketServer m_server;

    struct Entry {
        IConnection* connection;
        std::chrono::steady_clock::time_point last;
    };
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::map<int, Entry> m_live;  // by connection id
    bool m_bStopping = false;
    std::thread m_watch;
};

}  // namespace devhall
