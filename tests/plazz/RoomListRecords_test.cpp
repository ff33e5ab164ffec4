// The message server's room-list bodies as the room list reads them: whole records only,
// little-endian fields at any alignment.
#include <gtest/gtest.h>

#include <vector>

#include "plazz/RoomListRecords.h"

namespace {

TEST(RoomListRecordsTest, OnlineCountsAreReadFromWholeRecordsOnly) {
    // Server 7 with 0x01020304 players, then server 0x0102 with 5, then a 5-byte piece; read
    // one byte in, so that the counts stand unaligned.
    const std::vector<uint8_t> bytes = {0xEE, 0x07, 0x00, 0x04, 0x03, 0x02, 0x01, 0x02, 0x01, 0x05, 0x00,
                                        0x00, 0x00, 0x09, 0x00, 0x01, 0x00, 0x00};
    const uint8_t* body = bytes.data() + 1;
    struct Case {
        int size;
        size_t records;
    };
    for (const Case& c : {Case{0, 0}, Case{5, 0}, Case{6, 1}, Case{12, 2}, Case{17, 2}, Case{-6, 0}}) {
        SCOPED_TRACE(c.size);
        const std::vector<RoomOnlineCount> counts = readRoomOnlineCounts(body, c.size);
        ASSERT_EQ(counts.size(), c.records);
        if (c.records > 0) {
            EXPECT_EQ(counts[0].wServerID, 7);
            EXPECT_EQ(counts[0].dwOnLineCount, 0x01020304u);
        }
        if (c.records > 1) {
            EXPECT_EQ(counts[1].wServerID, 0x0102);
            EXPECT_EQ(counts[1].dwOnLineCount, 5u);
        }
    }
    EXPECT_TRUE(readRoomOnlineCounts(nullptr, 12).empty());
}

TEST(RoomListRecordsTest, MatchRoomsGiveTheirServerIDsAndNothingElse) {
    std::vector<uint8_t> body(46 * 2 + 45, 0xAB);
    body[0] = 25;
    body[1] = 0;
    body[46] = 0x34;
    body[47] = 0x12;
    EXPECT_EQ(readMatchRoomIDs(body.data(), static_cast<int>(body.size())), (std::vector<uint16_t>{25, 0x1234}));
    EXPECT_TRUE(readMatchRoomIDs(body.data(), 45).empty());
    EXPECT_TRUE(readMatchRoomIDs(nullptr, 46).empty());
}

}  // namespace
