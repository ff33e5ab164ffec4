#pragma once
// CRoomServer: the room server of one room of the hall's configuration, on the room's own
// port (the room base port plus its offset, HallConfig::placeRooms), as one server of the
// hall's process. The room's state and protocol are CRoom (Room.h), its tables CRoomTable,
// the table logic of its kind an ITableGame (TableGame.h).
//
// addRoomServers registers one CRoomServer per room of the configuration.
//
// Threads: start and stop on the process's main thread (or a test's). The room runs on the
// packet server's network thread and its scheduler's timer thread. stop() closes the room
// (table messages, the closing system message), lets the connections write it and close
// (at most closeWaitMs), then stops both threads.
#include <memory>
#include <string>

#include "apps/devhall/hall/HallContext.h"
#include "apps/devhall/hall/HallServerRegistry.h"
#include "apps/devhall/hall/IHallServer.h"
#include "apps/devhall/net/PacketServer.h"
#include "apps/devhall/room/Room.h"
#include "apps/devhall/room/RoomScheduler.h"

namespace devhall {

class CRoomServer : public IHallServer {
public:
    struct Options : ConnectionLimits {
        std::string host = "127.0.0.1";
        int port = 0;  // 0: any free port
        int closeWaitMs = 1000;
        RoomSettings room;
    };

    CRoomServer(HallContext& context, const HallRoom& room, Options options);
    ~CRoomServer() override;

    std::string name() const override;
    bool start(std::string& error) override;
    void stop() override;
    int port() const override { return m_server.port(); }

    int connectionCount() const { return m_server.connectionCount(); }
    size_t userCount() { return m_room.userCount(); }
    size_t playerCount() { return m_room.playerCount(); }
    size_t visitorCount() { return m_room.visitorCount(); }

private:
    HallContext& m_context;
    const uint16_t m_wServerID;
    Options m_options;
    CRoomScheduler m_scheduler;
    CRoom m_room;
    CPacketServer m_server;
};

// One room server per room of context.config.rooms, on the bind host and each room's port.
void addRoomServers(CHallServerRegistry& registry, HallContext& context);

}  // namespace devhall
