#pragma once
// HallOptions: the command line of the hall's process.
//
// parseHallOptions reads the options below into HallOptions; hallUsage() is the --help text.
// Ports may be 0 (any free port, printed at start) except the room base port.
#include <string>

#include "apps/devhall/net/ConnectionLimits.h"
#include "apps/devhall/auth/LogonThrottle.h"

namespace devhall {

struct HallOptions {
    std::string bindHost = "127.0.0.1";  // every server listens here; rooms advertise it
    int logonPort = 9185;
    int messagePort = 9183;
    int httpPort = 9180;
    int roomBasePort = 9200;           // room servers: this port plus each room's offset
    std::string databasePath = "devhall.db";
    std::string configPath;            // empty: the default configuration of the build
    bool fastPasswordHash = false;     // lowest hash limits: for tests only
    int maxConnections = 64;           // per server
    int maxPerAddress = 8;             // per server and address
    int maxQueuedKiB = 256;            // bytes queued for writing per connection, in KiB
    int stallSeconds = 5;              // over that (or closing) this long: closed
    int keepAliveSeconds = 30;         // idle connections get the keep-alive
    int idleSeconds = 30;              // logon connections silent this long are closed

    // The limits every packet server of the hall takes.
    ConnectionLimits connectionLimits() const {
        ConnectionLimits limits;
        limits.maxConnections = maxConnections;
        limits.maxPerAddress = maxPerAddress;
        limits.maxQueuedBytes = static_cast<size_t>(maxQueuedKiB) * 1024;
        limits.stallMs = stallSeconds * 1000;
        limits.keepAliveMs = keepAliveSeconds * 1000;
        return limits;
    }
    int visitorIntervalMs = 3000;      // a visiting bot comes into or leaves each room this often (0: none)
    int passwordWorkers = 2;           // threads that run the slow password checks
    LogonThrottleSettings throttle;    // answers held back after failed checks (no option)
};

enum class ParseOutcome { Run, Help, Error };

// Reads argv[1..]; on Error, error names the option at fault.
ParseOutcome parseHallOptions(int argc, const char* const* argv, HallOptions& options, std::string& error);

std::string hallUsage(const char* program);

}  // namespace devhall
