#pragma once
// The message server's room-list answers as the room list reads them: whole records only
// (count = size / record size, a short trailing piece ignored), fields decoded little-endian
// from the bytes (no alignment assumed). A null body or a size below one record gives none.
#include <cstdint>
#include <vector>

struct RoomOnlineCount {
    uint16_t wServerID;
    uint32_t dwOnLineCount;
};

// 6-byte records: server ID at 0, online count at 2.
std::vector<RoomOnlineCount> readRoomOnlineCounts(const void* data, int size);
// 46-byte records: the server ID at 0 (the other 44 bytes are not read).
std::vector<uint16_t> readMatchRoomIDs(const void* data, int size);
