#pragma once
// One server of the development hall for a fuzz target: a context over the repository's
// configuration and an in-memory store (the demo accounts, lowest hash limits), and the
// server listening on a loopback port of its own; started once, kept for the process.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "apps/devhall/hall/HallContext.h"

namespace hallfuzz {

template <typename Server>
struct HallServer {
    devhall::HallContext context;
    std::unique_ptr<Server> server;
};

// configure: sets further options before the context is prepared; make: the server.
template <typename Server, typename Configure, typename Make>
HallServer<Server>* startHallServer(Configure configure, Make make) {
    auto* made = new HallServer<Server>;
    made->context.options.configPath = PLAZA_DEVHALL_CONFIG;
    made->context.options.databasePath = ":memory:";
    made->context.options.fastPasswordHash = true;
    configure(made->context.options);
    std::string error;
    if (!made->context.prepare(error)) {
        std::fprintf(stderr, "hall context: %s\n", error.c_str());
        std::abort();
    }
    made->server = make(made->context);
    if (!made->server->start(error)) {
        std::fprintf(stderr, "%s server: %s\n", made->server->name().c_str(), error.c_str());
        std::abort();
    }
    return made;
}

}  // namespace hallfuzz
