#pragma once
// The development hall's logon server in this process on a free loopback port, over the
// repository's hall.json with a fresh in-memory store (the demo accounts, lowest
// password-hash limits).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "apps/devhall/hall/HallContext.h"
#include "apps/devhall/logon/LogonServer.h"

namespace testsupport {

class LogonHall {
public:
    // False (with a test failure) when the hall could not start.
    bool start() {
        context.options.configPath = PLAZA_DEVHALL_CONFIG;
        context.options.databasePath = ":memory:";
        context.options.fastPasswordHash = true;
        std::string error;
        if (!context.prepare(error)) {
            ADD_FAILURE() << error;
            return false;
        }
        devhall::CLogonServer::Options logon;
        logon.host = "127.0.0.1";
        logon.port = 0;
        server = std::make_unique<devhall::CLogonServer>(context, logon);
        if (!server->start(error)) {
            ADD_FAILURE() << error;
            return false;
        }
        return true;
    }
    void stop() {
        if (server) server->stop();
        context.store.close();
    }
    int port() const { return server ? server->port() : 0; }

    devhall::HallContext context;
    std::unique_ptr<devhall::CLogonServer> server;
};

}  // namespace testsupport
