/*
 * Turns the command line into a filled HallOptions and writes the help text. parseHallOptions
 * walks argv once, left to right, and stores values straight into the caller's options, so a field
 * that no option names keeps the value it came with. Numbers go through toInt, which checks their
 * range; texts only have to be non-empty. The first bad option or help request ends the walk, with
 * the values read before it already stored.
 */
#include "apps/devhall/hall/HallOptions.h"

#include <cerrno>
#include <cstdlib>

namespace devhall {

namespace {

// Parses the whole text as a decimal number within low..high, both included, and writes out only
// on success, so a failed option leaves its field as it was. With 1..600, "5" is stored, while
// "5s" stops at the 's', "601" is above high and "" is refused up front.
bool toInt(const std::string& text, int low, int high, int& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    // strtol reports overflow through errno and does not clear it on success, so an old error must
    // be wiped first. The range is checked on the long, before the cast to int could cut it.
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || value < low || value > high) return false;
    out = static_cast<int>(value);
    return true;
}

}  // namespace

ParseOutcome parseHallOptions(int argc, const char* const* argv, HallOptions& options, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        // A copy of the name, so the comparisons below still hold after i has moved on to the
        // value.
        const std::string option = argv[i];
        if (option == "--help" || option == "-h") return ParseOutcome::Help;
        if (option == "--fast-password-hash") {
            options.fastPasswordHash = true;
            continue;
        }
        struct Numeric {
            const char* name;
            int* target;
            int low;
            int high;
        };
        // Each row ties an option to the field it fills and the range toInt accepts.
        // connectionLimits() multiplies seconds by 1000 in int, so a raised upper bound must still
        // fit there: 3600 s gives 3600000 ms.
        const Numeric numerics[] = {
            {"--logon-port", &options.logonPort, 0, 65535},
            {"--message-port", &options.messagePort, 0, 65535},
            {"--http-port", &options.httpPort, 0, 65535},
            {"--room-base-port", &options.roomBasePort, 1, 65535},
            {"--max-connections", &options.maxConnections, 1, 10000},
            {"--max-per-address", &options.maxPerAddress, 1, 10000},
            {"--write-queue-kib", &options.maxQueuedKiB, 16, 65536},
            {"--write-stall", &options.stallSeconds, 1, 600},
            {"--keep-alive", &options.keepAliveSeconds, 1, 3600},
            {"--idle-timeout", &options.idleSeconds, 1, 86400},
            {"--password-workers", &options.passwordWorkers, 1, 64},
            {"--visitor-interval", &options.visitorIntervalMs, 0, 600000},
        };
        const char* const texts[] = {"--bind", "--database", "--config"};
        bool known = false;
        for (const Numeric& numeric : numerics) {
            if (option != numeric.name) continue;
            known = true;
            if (i + 1 >= argc || !toInt(argv[i + 1], numeric.low, numeric.high, *numeric.target)) {
                error = option + " needs a number from " + std::to_string(numeric.low) + " to " +
                        std::to_string(numeric.high);
                return ParseOutcome::Error;
            }
            // Steps over the value, so the outer loop does not read it as an option. An option
            // given twice keeps its last value.
            ++i;
        }
        for (const char* name : texts) {
            if (option != name) continue;
            known = true;
            // The next argument is the value whatever it looks like: "--bind --help" sets the host
            // to "--help".
            if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                error = option + " needs a value";
                return ParseOutcome::Error;
            }
            const std::string value = argv[++i];
            if (option == "--bind") options.bindHost = value;
            if (option == "--database") options.databasePath = value;
            if (option == "--config") options.configPath = value;
        }
        if (!known) {
            error = "unknown option " + option + " (see --help)";
            return ParseOutcome::Error;
        }
    }
    return ParseOutcome::Run;
}

// The option names and defaults in this text are literals, separate from the tables above and from
// HallOptions; a new option or a changed default has to be written here too.
std::string hallUsage(const char* program) {
    return std::string("Usage: ") + program +
           " [options]\n"
           "The development hall: the logon, message, HTTP and room servers of the client, on one machine.\n"
           "Runs until SIGINT or SIGTERM.\n"
           "\n"
           "  --bind ADDR            address every server listens on and rooms advertise (default 127.0.0.1)\n"
           "  --logon-port N         logon server port (default 9185; 0 = any free port)\n"
           "  --message-port N       message server port (default 9183; 0 = any free port)\n"
           "  --http-port N          HTTP server port: update configuration, announcement, rankings\n"
           "                         (default 9180; 0 = any free port)\n"
           "  --room-base-port N     first room server port; each room adds its offset (default 9200)\n"
           "  --database FILE        SQLite database, created and seeded on first start (default devhall.db)\n"
           "  --config FILE          hall configuration: game types, kinds, rooms, texts, demo accounts\n"
           "                         (default: apps/devhall/hall.json of the source tree)\n"
           "  --max-connections N    connections each server accepts at once (default 64); when all are\n"
           "                         taken, the oldest one not logged on makes room for a new one\n"
           "  --max-per-address N    connections each server accepts at once from one address (default 8)\n"
           "  --write-queue-kib N    KiB queued for writing per connection; past it the server stops\n"
           "                         reading from that connection (default 256)\n"
           "  --write-stall S        a connection over that for S seconds, or closing and not taking\n"
           "                         what is left to write for S seconds, is closed (default 5)\n"
           "  --keep-alive S         idle connections get the keep-alive every S seconds; a peer that\n"
           "                         does not acknowledge data for S seconds is closed (default 30)\n"
           "  --idle-timeout S       logon connections silent for S seconds are closed (default 30)\n"
           "  --password-workers N   threads that check passwords, for every server (default 2)\n"
           "  --visitor-interval MS  every MS milliseconds a visiting bot comes into or leaves each room,\n"
           "                         so the online counts change (default 3000; 0 = no visitors)\n"
           "  --fast-password-hash   hash passwords with libsodium's lowest limits instead of the\n"
           "                         interactive ones; for tests only, never for real accounts\n"
           "  --help                 this text\n";
}

}  // namespace devhall
