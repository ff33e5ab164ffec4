#pragma once
// CHallHttpServer: the hall's web server (default port 9180); the answers are in
// HallHttpRoutes.h.
//
// Slow and endless clients cannot hold it: one event loop serves every connection (a slow
// one takes a place, not a thread); every request must arrive and be answered within
// `requestDeadline` of its start (the connection's start, or the end of the previous request
// on the same connection), else the connection is closed, with "408 Request Timeout" when the
// request had not been read yet; the request line and headers together get `headBudget`
// bytes and `headerCount` fields (past either: 431), and a connection's memory is capped;
// places are capped in total and per address (past either a new connection is closed at once).
// A request the client cuts short by closing keeps its place until `idleSeconds` pass (the
// daemon does not see that end sooner).
//
// Threads: start and stop from the process's main thread; requests are served on the
// server's own thread.
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <thread>

#include "apps/devhall/hall/HallContext.h"
#include "apps/devhall/hall/IHallServer.h"

namespace devhall {

struct HttpLimits {
    std::chrono::milliseconds requestDeadline{10000};
    unsigned idleSeconds = 5;         // silence that closes a connection
    size_t headBudget = 8 * 1024;     // request line and headers together
    size_t headerCount = 64;
    size_t connectionMemory = 32 * 1024;
    unsigned connections = 256;
    unsigned connectionsPerAddress = 32;
};

class CHallHttpServer : public IHallServer {
public:
    CHallHttpServer(HallContext& context, std::string host, int port, HttpLimits limits = {});
    ~CHallHttpServer() override;

    std::string name() const override { return "http"; }
    bool start(std::string& error) override;
    void stop() override;
    int port() const override { return m_nBoundPort; }

private:
    class Loop;  // the daemon and its event loop (HallHttpServer.cpp)

    HallContext& m_context;
    std::string m_host;
    int m_nPort;
    HttpLimits m_limits;
    int m_nBoundPort = 0;
    std::unique_ptr<Loop> m_loop;
    std::thread m_thread;
};

}  // namespace devhall
