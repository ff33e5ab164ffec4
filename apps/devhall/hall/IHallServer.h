#pragma once
// IHallServer: one server of the development hall (logon, message, HTTP, one room each),
// started and stopped by the hall's process through CHallServerRegistry.
//
// Threads: start and stop are called by the process's main thread; a server runs on threads
// of its own between the two. stop() must end every thread the server started and may be
// called when start() failed or was never called.
#include <string>

namespace devhall {

class IHallServer {
public:
    virtual ~IHallServer() = default;
    // A short name for the log ("logon", "http", "message", "room 12").
    virtual std::string name() const = 0;
    // Binds and starts serving; false with a reason in error.
    virtual bool start(std::string& error) = 0;
    virtual void stop() = 0;
    // The port actually bound (the one asked for, or the free port chosen for 0); 0 when
    // not running.
    virtual int port() const = 0;
};

}  // namespace devhall
