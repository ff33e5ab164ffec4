/*
 * Turns the byte bodies of two list answers into vectors, in three steps: count the records, size
 * the result, then read each record at its own offset.
 */
#include "plazz/RoomListRecords.h"

#include "plaza_services/CMD_MessageServer.h"

namespace {

uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t le32(const uint8_t* p) {
    // Each byte is widened before its shift; a promoted int shifted by 24 could run into the sign
    // bit.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// The size test comes before the cast, which would turn a negative size into a huge count. 20
// bytes of 6-byte records give 3.
size_t recordCount(const void* data, int size, size_t recordSize) {
    return data && size > 0 ? static_cast<size_t>(size) / recordSize : 0;
}

}  // namespace

std::vector<RoomOnlineCount> readRoomOnlineCounts(const void* data, int size) {
    constexpr size_t kSize = sizeof(tagMsgOnlineRecord);
    const auto* bytes = static_cast<const uint8_t*>(data);
    std::vector<RoomOnlineCount> counts(recordCount(data, size, kSize));
    for (size_t i = 0; i < counts.size(); ++i) {
        counts[i].wServerID = le16(bytes + i * kSize);
        counts[i].dwOnLineCount = le32(bytes + i * kSize + 2);
    }
    return counts;
}

std::vector<uint16_t> readMatchRoomIDs(const void* data, int size) {
    constexpr size_t kSize = sizeof(tagMsgMatchRoomRecord);
    const auto* bytes = static_cast<const uint8_t*>(data);
    std::vector<uint16_t> ids(recordCount(data, size, kSize));
    for (size_t i = 0; i < ids.size(); ++i) ids[i] = le16(bytes + i * kSize);
    return ids;
}
