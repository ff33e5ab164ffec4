/*
 * Joins one room to a packet server and a timer thread. Connection events pass through a small
 * session object straight into the room, and the room's delayed work runs on the scheduler.
 * Starting readies the room and timers before the port opens; stopping closes the room, gives
 * connections time to drain, then ends the timers and the network.
 */
#include "apps/devhall/room/RoomServer.h"

#include <chrono>
#include <thread>

namespace devhall {

namespace {

// The packet server's handler of one connection: hands everything to the room.
class CRoomSession : public IConnectionHandler {
public:
    explicit CRoomSession(CRoom& room) : m_room(room) {}
    void onOpen(IConnection& connection) override { m_room.onOpen(connection); }
    bool onCommand(IConnection& connection, int main, int sub, const uint8_t* body, int size) override {
        return m_room.onCommand(connection, main, sub, body, size);
    }
    void onClose(IConnection& connection) override { m_room.onClose(connection); }

private:
    CRoom& m_room;
};

}  // namespace

// m_scheduler is declared before m_room and so outlives it; the tables cancel their timers on it
// when they are destroyed.
CRoomServer::CRoomServer(HallContext& context, const HallRoom& room, Options options)
    : m_context(context),
      m_wServerID(room.record.wServerID),
      m_options(std::move(options)),
      m_room(context, room, m_scheduler, m_options.room) {}

CRoomServer::~CRoomServer() { stop(); }

std::string CRoomServer::name() const { return "room " + std::to_string(m_wServerID); }

bool CRoomServer::start(std::string& error) {
    m_room.reopen();
    // Runs before the port opens, because a stopped scheduler drops tasks: bots seated by an early
    // player would never get ready.
    m_scheduler.start();
    CPacketServer::Options options;
    options.host = m_options.host;
    options.port = m_options.port;
    static_cast<ConnectionLimits&>(options) = m_options;
    if (!m_server.start(options, [this] { return std::make_unique<CRoomSession>(m_room); })) {
        error = m_server.error();
        m_scheduler.stop();
        return false;
    }
    m_context.online.set(m_wServerID, 0);
    m_room.startVisitors();
    return true;
}

void CRoomServer::stop() {
    if (m_server.port() != 0) {
        m_room.closeRoom();
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_options.closeWaitMs);
        // Polls every 2 ms. With closeWaitMs 1000 it gives up after about a second, even if
        // connections are still open.
        while (m_server.connectionCount() > 0 && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    m_scheduler.stop();
    m_server.stop();
    m_context.online.set(m_wServerID, 0);
}

void addRoomServers(CHallServerRegistry& registry, HallContext& context) {
    for (const HallRoom& room : context.config.rooms) {
        CRoomServer::Options options;
        options.host = context.options.bindHost;
        options.port = room.record.wServerPort;
        // Copies just the ConnectionLimits base; host, port and room settings are set separately.
        static_cast<ConnectionLimits&>(options) = context.options.connectionLimits();
        options.room.visitorIntervalMs = context.options.visitorIntervalMs;
        registry.add(std::make_unique<CRoomServer>(context, room, options));
    }
}

}  // namespace devhall
