#pragma once
// HallContext: what every server of the hall shares: the options, the configuration (rooms
// placed on their ports), the store, the rooms' online counts, and the ports actually bound.
//
// Threads: options and config are written before the servers start and only read after;
// the store, the online counts and the ports are safe from any thread.
#include <atomic>
#include <memory>
#include <mutex>

#include "apps/devhall/auth/PasswordChecker.h"
#include "apps/devhall/config/HallConfig.h"
#include "apps/devhall/hall/HallOptions.h"
#include "apps/devhall/hall/OnlineCounts.h"
#include "apps/devhall/store/HallStore.h"

namespace devhall {

struct HallContext {
    HallOptions options;
    CHallConfig config;
    CHallStore store;
    COnlineCounts online;
    // Set by each server once it is bound (the update configuration names them).
    std::atomic<int> logonPort{0};
    std::atomic<int> messagePort{0};
    std::atomic<int> httpPort{0};

    // Loads the configuration, places the rooms and opens the store as the options say.
    // False with a reason.
    bool prepare(std::string& error);

    // Every server's password checks run here; made on first use with options.passwordWorkers
    // and options.throttle, so set those before.
    CPasswordChecker& passwords();

private:
    std::once_flag m_passwordsMade;
    std::unique_ptr<CPasswordChecker> m_passwords;  // after the store: goes before it
};

}  // namespace devhall
