#pragma once
// CLogonServer: the hall's logon server (default port 9185) on the packet server.
//
// Every connection gets a CLogonSession. The network thread only receives and queues each
// command; a small pool of workers runs the sessions, so that a request that checks a
// password (a slow hash by design) never holds up the other connections. A session's answers
// are delivered after its command, or later when the password throttle holds them back
// (the connection's next command waits meanwhile; no thread sleeps). The commands of
// one connection run one at a time, in the order they came; a refused command closes that
// connection only.
//
// Bounds: the number of connections (the packet server refuses more), the commands queued
// per connection (a connection that floods is closed), and the idle time (a connection
// silent that long is closed, so clients that connect and never speak cannot hold slots).
//
// Threads: start and stop from the process's main thread; the packet server's network
// thread queues; the workers and the idle watch run on threads of their own.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "apps/devhall/hall/HallContext.h"
#include "apps/devhall/hall/IHallServer.h"
#include "apps/devhall/net/PacketServer.h"

namespace devhall {

class CLogonSession;

class CLogonServer : public IHallServer {
public:
    struct Options : ConnectionLimits {
        std::string host = "127.0.0.1";
        int port = 9185;
        std::chrono::milliseconds idle{30000};
        int workers = 4;
        int maxQueuedCommands = 16;  // per connection
    };

    CLogonServer(HallContext& context, Options options);
    ~CLogonServer() override;

    std::string name() const override { return "logon"; }
    bool start(std::string& error) override;
    void stop() override;
    int port() const override { return m_server.port(); }

    // Connections currently open (for tests and the log).
    int connectionCount() const { return m_server.connectionCount(); }

    // What the network thread reports (through the handler each connection gets).
    class Receiver;
    class Reply;
    void opened(IConnection& connection);
    bool received(IConnection& connection, int main, int sub, const uint8_t* body, int size);
    void closed(IConnection& connection);

private:
    struct Command {
        int main;
        int sub;
        std::vector<uint8_t> body;
    };
    // What a command's session sent and whether it closed, for delivery after the command.
    struct Answers {
        std::vector<Command> out;
        bool close = false;
        bool loggedOn = false;  // the logon succeeded: the connection is no longer evictable first
    };
    struct Live {
        IConnection* connection;
        std::shared_ptr<CLogonSession> session;
        std::string address;
        std::chrono::steady_clock::time_point last;
        std::deque<Command> commands;
        bool busy = false;  // a worker runs one of its commands, or its answers are held
    };
    // Answers the password throttle holds back until `at`.
    struct Held {
        std::chrono::steady_clock::time_point at;
        int id;
        Answers answers;
        bool accepted;
    };

    void work();
    // The idle watch and the delivery of held answers.
    void watchIdle();
    // Under m_mutex: sends the answers (and closes) when the connection is still open, and
    // lets its next command run.
    void deliver(int id, Answers answers, bool accepted);

    HallContext& m_context;
    Options m_options;
    CPacketServer m_server;

    std::mutex m_mutex;
    std::condition_variable m_wake;   // workers: a connection has commands
    std::condition_variable m_watch;  // idle watch: stop
    std::map<int, Live> m_live;       // by connection id
    std::deque<int> m_ready;          // connections with commands and no worker
    std::vector<Held> m_held;
    bool m_bStopping = false;
    std::vector<std::thread> m_workers;
    std::thread m_watcher;
};

}  // namespace devhall
