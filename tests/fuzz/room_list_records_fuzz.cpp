// Arbitrary message-server bodies through the room list's record readers: only whole records
// are read, each field from inside the body, in order.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "plazz/RoomListRecords.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 8192) return 0;
    // An exactly sized copy, so that any read past the end is caught.
    const std::vector<uint8_t> body(data, data + size);
    const int length = static_cast<int>(size);

    const std::vector<RoomOnlineCount> counts = readRoomOnlineCounts(body.data(), length);
    if (counts.size() != size / 6) abort();
    for (size_t i = 0; i < counts.size(); ++i) {
        const uint8_t* record = body.data() + i * 6;
        if (counts[i].wServerID != (record[0] | record[1] << 8)) abort();
        if ((counts[i].dwOnLineCount & 0xff) != record[2] || counts[i].dwOnLineCount >> 24 != record[5]) abort();
    }
    const std::vector<uint16_t> matches = readMatchRoomIDs(body.data(), length);
    if (matches.size() != size / 46) abort();
    for (size_t i = 0; i < matches.size(); ++i) {
        if (matches[i] != (body[i * 46] | body[i * 46 + 1] << 8)) abort();
    }
    // A negative size reads nothing.
    if (!readRoomOnlineCounts(body.data(), -length - 1).empty() || !readMatchRoomIDs(body.data(), -1).empty()) abort();
    return 0;
}
