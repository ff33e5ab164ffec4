/*
 * Starts the added servers in order and stops them in reverse, with m_nStarted counting the
 * running ones from the front of the list.
 */
#include "apps/devhall/hall/HallServerRegistry.h"

namespace devhall {

CHallServerRegistry::~CHallServerRegistry() { stopAll(); }

IHallServer* CHallServerRegistry::add(std::unique_ptr<IHallServer> server) {
    m_servers.push_back(std::move(server));
    return m_servers.back().get();
}

bool CHallServerRegistry::startAll(std::string& error) {
    for (m_nStarted = 0; m_nStarted < m_servers.size(); ++m_nStarted) {
        IHallServer& server = *m_servers[m_nStarted];
        std::string reason;
        if (!server.start(reason)) {
            error = server.name() + ": " + reason;
            // m_nStarted does not count this server yet, so stopAll() would pass it by; stop()
            // here ends whatever the failed start left behind.
            server.stop();
            stopAll();
            return false;
        }
    }
    return true;
}

void CHallServerRegistry::stopAll() {
    while (m_nStarted > 0) {
        --m_nStarted;
        m_servers[m_nStarted]->stop();
    }
}

}  // namespace devhall
