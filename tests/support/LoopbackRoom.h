/*
 * Fills a zeroed room record, inserts it into the shared server list and returns what a search for
 * its server ID then finds.
 */
#pragma once
// Enters a room served on 127.0.0.1 into the client's game list.
#include <cstdint>
#include <cstring>

#include "plaza_services/ServerListData.h"

namespace testsupport {

inline CGameServerItem* listLoopbackRoom(uint16_t kindID, uint16_t serverID, int port, const char* name) {
    tagGameServer record;
    std::memset(&record, 0, sizeof record);
    record.wKindID = kindID;
    record.wServerID = serverID;
    record.wServerPort = static_cast<uint16_t>(port);
    // A longer name is cut; the last byte stays zero from the memset.
    std::strncpy(record.szServerName, name, sizeof record.szServerName - 1);
    std::strcpy(record.szServerAddr, "127.0.0.1");
    CServerListData::shared()->InsertGameServer(&record);
    return CServerListData::shared()->SearchGameServer(serverID);
}

}  // namespace testsupport
