#pragma once
// CHallServerRegistry: the servers of the hall's process, in the order they start.
//
// The process adds every server (logon, message, HTTP, the room servers) before startAll();
// a server that fails to start stops those started before it, in reverse order. stopAll()
// (or the destructor) stops them in reverse order.
//
// Threads: the process's main thread only.
#include <memory>
#include <string>
#include <vector>

#include "apps/devhall/hall/IHallServer.h"

namespace devhall {

class CHallServerRegistry {
public:
    CHallServerRegistry() = default;
    ~CHallServerRegistry();
    CHallServerRegistry(const CHallServerRegistry&) = delete;
    CHallServerRegistry& operator=(const CHallServerRegistry&) = delete;

    // Takes the server; returns it for the caller's use (not owned by the caller).
    IHallServer* add(std::unique_ptr<IHallServer> server);

    // Starts every server in order; false with "<name>: <reason>" when one fails (the
    // servers already started are stopped again).
    bool startAll(std::string& error);
    void stopAll();

    const std::vector<std::unique_ptr<IHallServer>>& servers() const { return m_servers; }

private:
    std::vector<std::unique_ptr<IHallServer>> m_servers;
    size_t m_nStarted = 0;
};

}  // namespace devhall
