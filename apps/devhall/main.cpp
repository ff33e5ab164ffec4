// plaza-devhall: the development hall's process. Loads the configuration, opens the store,
// starts every server of the hall, and runs until SIGINT or SIGTERM.
//
// The servers are registered below in start order. A further server (the message server,
// the room servers) implements IHallServer, takes the HallContext, and is added here.
#include <pthread.h>
#include <signal.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <string>

#include "apps/devhall/hall/HallContext.h"
#include "apps/devhall/hall/HallOptions.h"
#include "apps/devhall/hall/HallServerRegistry.h"
#include "apps/devhall/http/HallHttpServer.h"
#include "apps/devhall/logon/LogonServer.h"
#include "apps/devhall/message/MessageHallServer.h"
#include "apps/devhall/room/RoomServer.h"
#include "engine/base/Log.h"

using namespace devhall;

namespace {

void registerServers(CHallServerRegistry& registry, HallContext& context) {
    const HallOptions& options = context.options;

    CLogonServer::Options logon;
    logon.host = options.bindHost;
    logon.port = options.logonPort;
    static_cast<ConnectionLimits&>(logon) = options.connectionLimits();
    logon.idle = std::chrono::seconds(options.idleSeconds);
    registry.add(std::make_unique<CLogonServer>(context, logon));

    // The message server (options.messagePort) and one room server per room of
    // context.config.rooms (each on room.record.wServerPort) are added here.
    registry.add(std::make_unique<CMessageHallServer>(context));
    addRoomServers(registry, context);

    registry.add(std::make_unique<CHallHttpServer>(context, options.bindHost, options.httpPort));
}

}  // namespace

int main(int argc, char** argv) {
    HallContext context;
    std::string error;
    switch (parseHallOptions(argc, argv, context.options, error)) {
        case ParseOutcome::Help:
            std::fputs(hallUsage(argv[0]).c_str(), stdout);
            return 0;
        case ParseOutcome::Error:
            std::fprintf(stderr, "plaza-devhall: %s\n", error.c_str());
            return 2;
        case ParseOutcome::Run:
            break;
    }
#ifdef PLAZA_DEVHALL_DEFAULT_CONFIG
    if (context.options.configPath.empty()) context.options.configPath = PLAZA_DEVHALL_DEFAULT_CONFIG;
#endif
    if (context.options.configPath.empty()) {
        std::fputs("plaza-devhall: no configuration file (--config)\n", stderr);
        return 2;
    }

    // Every thread started from here on inherits the blocked signals; main waits for them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // A client that goes away mid-answer is a write error of its connection, not the end
    // of the process.
    std::signal(SIGPIPE, SIG_IGN);

    if (!context.prepare(error)) {
        std::fprintf(stderr, "plaza-devhall: %s\n", error.c_str());
        return 1;
    }
    if (context.options.fastPasswordHash) {
        std::fputs("plaza-devhall: WARNING: --fast-password-hash uses the lowest hash limits (tests only)\n", stderr);
    }

    CHallServerRegistry registry;
    registerServers(registry, context);
    if (!registry.startAll(error)) {
        std::fprintf(stderr, "plaza-devhall: %s\n", error.c_str());
        return 1;
    }
    for (const auto& server : registry.servers()) {
        std::printf("plaza-devhall: %s server on %s:%d\n", server->name().c_str(), context.options.bindHost.c_str(),
                    server->port());
    }
    std::printf("plaza-devhall: ready\n");
    std::fflush(stdout);

    int received = 0;
    sigwait(&signals, &received);
    std::printf("plaza-devhall: %s, stopping\n", received == SIGINT ? "SIGINT" : "SIGTERM");
    registry.stopAll();
    context.store.close();
    std::printf("plaza-devhall: stopped\n");
    std::fflush(stdout);
    return 0;
}
