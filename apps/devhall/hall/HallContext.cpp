/*
 * Brings up the hall's shared state in order of dependence: the configuration, then the rooms'
 * addresses, then the store, which takes its demo accounts and match rooms from that
 * configuration. The first failure ends the preparation.
 */
#include "apps/devhall/hall/HallContext.h"

namespace devhall {

bool HallContext::prepare(std::string& error) {
    if (!loadHallConfigFile(options.configPath, config, error)) return false;
    // Rooms advertise the bind address; listening on every address, they name loopback.
    const bool everywhere = options.bindHost == "0.0.0.0" || options.bindHost == "::";
    if (!config.placeRooms(everywhere ? "127.0.0.1" : options.bindHost, options.roomBasePort, error)) return false;
    CHallStore::Options storeOptions;
    storeOptions.path = options.databasePath;
    storeOptions.limits = options.fastPasswordHash ? PasswordHashLimits::Minimum : PasswordHashLimits::Interactive;
    storeOptions.demoAccounts = config.demoAccounts;
    for (const HallRoom& room : config.rooms) {
        if (room.record.cbRoomClass == ROOM_CLASS_MATCH) storeOptions.matchRooms.push_back(room.record.wServerID);
    }
    return store.open(storeOptions, error);
}

CPasswordChecker& HallContext::passwords() {
    // Servers may ask from several threads at once; call_once makes a single checker and has the
    // others wait until it exists. Later changes to the options do not reach it.
    std::call_once(m_passwordsMade, [this] {
        m_passwords = std::make_unique<CPasswordChecker>(store, PasswordCheckSettings{options.passwordWorkers, options.throttle});
    });
    return *m_passwords;
}

}  // namespace devhall
