/*
 * Checks how CRecvPacketHelper steps through a packet body made of items, each a 2-byte size, a
 * 2-byte type and then the data, both numbers little-endian. The walk helper calls GetData until
 * it reports type 0, which stands both for a real type 0 item and for the end of usable data, so
 * damaged bodies simply yield fewer items.
 */
#include "net/RecvPacketHelper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Item {
    unsigned type;
    std::string data;
    bool operator==(const Item& other) const { return type == other.type && data == other.data; }
};

// Every item up to the one of type 0.
std::vector<Item> walk(CRecvPacketHelper helper) {
    std::vector<Item> items;
    tagDataDescribe item{};
    // The bound keeps a helper that never reports type 0 from hanging the test.
    for (int guard = 0; guard < 1000; ++guard) {
        const void* data = helper.GetData(item);
        if (item.wDataDescribe == 0) break;
        // The data has no terminator, so the string is built from wDataSize; an empty item comes
        // with a null pointer.
        items.push_back({item.wDataDescribe, data ? std::string(static_cast<const char*>(data), item.wDataSize) : ""});
        if (item.wDataSize == 0) {
            EXPECT_EQ(data, nullptr);
        }
    }
    return items;
}

std::vector<unsigned char> bytes(std::initializer_list<int> values) { return {values.begin(), values.end()}; }

TEST(RecvPacketHelperTest, ReadsItemsUntilTheEndOrTypeZero) {
    // An item is dropped whole if its header or data is cut off: after the 5 bytes of item 2,
    // three bytes can't hold a header, and a size of 9 doesn't fit the 2 bytes behind it.
    struct Case {
        const char* name;
        std::vector<unsigned char> body;
        std::vector<Item> expected;
    } cases[] = {
        {"one item then 4 zero bytes", bytes({6, 0, 108, 0, 'n', 'i', 'c', 'k', '!', '?', 0, 0, 0, 0}),
         {{108, "nick!?"}}},
        {"two items to the end", bytes({1, 0, 2, 0, 'a', 2, 0, 0x01, 0x01, 'b', 'c'}), {{2, "a"}, {257, "bc"}}},
        {"an empty item", bytes({0, 0, 9, 0, 1, 0, 3, 0, 'z'}), {{9, ""}, {3, "z"}}},
        {"type 0 ends even with data behind", bytes({1, 0, 0, 0, 'x', 1, 0, 5, 0, 'y'}), {}},
        {"empty body", {}, {}},
        {"truncated header", bytes({1, 0, 2, 0, 'a', 3, 0, 4}), {{2, "a"}}},
        {"data longer than the body", bytes({1, 0, 2, 0, 'a', 9, 0, 4, 0, 'b', 'c'}), {{2, "a"}}},
        {"size near the limit", bytes({0xFF, 0xFF, 7, 0, 'a'}), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(walk(CRecvPacketHelper(c.body.data(), static_cast<int>(c.body.size()))), c.expected);
    }
}

TEST(RecvPacketHelperTest, StartsAfterTheFixedRecord) {
    // The item starts at offset 3 and ends the body: 3 + 4 + 2 = 9.
    const auto body = bytes({0xAA, 0xBB, 0xCC, 2, 0, 7, 0, 'o', 'k'});
    EXPECT_EQ(walk(CRecvPacketHelper(body.data(), 9, 3)), (std::vector<Item>{{7, "ok"}}));
    EXPECT_EQ(walk(CRecvPacketHelper(body.data(), 9, 9)), std::vector<Item>{});
    EXPECT_EQ(walk(CRecvPacketHelper(body.data(), 9, 10)), std::vector<Item>{}) << "a record longer than the body";
    EXPECT_EQ(walk(CRecvPacketHelper(body.data(), 9, -1)), std::vector<Item>{});
    EXPECT_EQ(walk(CRecvPacketHelper(nullptr, 9)), std::vector<Item>{});
}

TEST(RecvPacketHelperTest, AfterTheEndEveryCallReturnsTypeZero) {
    const auto body = bytes({1, 0, 4, 0, 'q'});
    CRecvPacketHelper helper(body.data(), 5);
    tagDataDescribe item{};
    ASSERT_NE(helper.GetData(item), nullptr);
    for (int i = 0; i < 3; ++i) {
        // Set to 99 before each call, so the zeros must come from GetData itself.
        item.wDataSize = 99;
        item.wDataDescribe = 99;
        EXPECT_EQ(helper.GetData(item), nullptr);
        EXPECT_EQ(item.wDataSize, 0u);
        EXPECT_EQ(item.wDataDescribe, 0u);
    }
}

}  // namespace
