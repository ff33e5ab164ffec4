#pragma once
// HallOptions: the command line of the hall's process.
//
// parseHallOptions reads the options below into HallOptions; hallUsage() is the --help text.
// Ports may be 0 (any free port, printed at start) except the room base port.
#include <string>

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
    int idleSeconds = 30;              // logon connections silent this long are closed
    int passwordWorkers = 2;           // threads that run the slow password checks
    LogonThrottleSettings throttle;    // answers held back after failed checks (no option)
};

enum class ParseOutcome { Run, Help, Error };

// Reads argv[1..]; on Error, error names the option at fault.
ParseOutcome parseHallOptions(int argc, const char* const* argv, HallOptions& options, std::string& error);

std::string hallUsage(const char* program);

}  // namespace devhall
