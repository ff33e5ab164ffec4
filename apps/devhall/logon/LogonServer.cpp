#include "apps/devhall/logon/LogonServer.h"

#include "apps/devhall/logon/LogonSession.h"
#include "engine/base/Log.h"

namespace devhall {

// A session that reports its connection's activity to the idle watch.
class CLogonServer::Watched : public IConnectionHandler {
public:
    Watched(CLogonServer& server, HallContext& context) : m_server(server), m_session(context) {}
    void onOpen(IConnection& connection) override { m_server.touch(connection, true); }
    bool onCommand(IConnection& connection, int main, int sub, const uint8_t* body, int size) override {
        m_server.touch(connection, false);
        return m_session.onCommand(connection, main, sub, body, size);
    }
    void onClose(IConnection& connection) override { m_server.forget(connection); }

private:
    CLogonServer& m_server;
    CLogonSession m_session;
};

CLogonServer::CLogonServer(HallContext& context, Options options) : m_context(context), m_options(std::move(options)) {}

CLogonServer::~CLogonServer() { stop(); }

bool CLogonServer::start(std::string& error) {
    CPacketServer::Options options;
    options.host = m_options.host;
    options.port = m_options.port;
    options.maxConnections = m_options.maxConnections;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStopping = false;
    }
    if (!m_server.start(options, [this] { return std::make_unique<Watched>(*this, m_context); })) {
        error = m_server.error();
        return false;
    }
    m_context.logonPort = m_server.port();
    m_watch = std::thread([this] { watchIdle(); });
    return true;
}

void CLogonServer::stop() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStopping = true;
    }
    m_wake.notify_all();
    if (m_watch.joinable()) m_watch.join();
    m_server.stop();
    m_context.logonPort = 0;
}

void CLogonServer::touch(IConnection& connection, bool open) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto now = std::chrono::steady_clock::now();
    if (open) {
        m_live[connection.id()] = Entry{&connection, now};
        return;
    }
    const auto it = m_live.find(connection.id());
    if (it != m_live.end()) it->second.last = now;
}

void CLogonServer::forget(IConnection& connection) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_live.erase(connection.id());
}

void CLogonServer::watchIdle() {
    std::unique_lock<std::mutex> lock(m_mutex);
    const auto period = std::max(std::chrono::milliseconds(10), std::min(m_options.idle / 4, std::chrono::milliseconds(1000)));
    while (!m_bStopping) {
        m_wake.wait_for(lock, period, [this] { return m_bStopping; });
        if (m_bStopping) break;
        const auto now = std::chrono::steady_clock::now();
        for (auto& [id, entry] : m_live) {
            if (now - entry.last < m_options.idle) continue;
            // The entry leaves the map only in onClose, which waits for this lock: the
            // connection is alive while we hold it. close() only queues the close.
            plat::log("CLogonServer: connection %d idle, closed", id);
            entry.connection->close();
            entry.last = now;  // once per period at most
        }
    }
}

}  // namespace devhall
