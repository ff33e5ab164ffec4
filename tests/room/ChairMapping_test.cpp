// Table chairs to screen positions: the six-seat form and the seat-count form, as tables, and
// both through the kernel with and without the player's own record.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "RoomConversationPeer.h"

namespace {

struct SixSeatCase {
    unsigned short me;
    std::vector<unsigned short> views;  // views of chairs 0..5
};

TEST(ChairMappingTest, SixSeatTable) {
    const std::vector<unsigned short> low = {0, 1, 2, 5, 4, 3};
    const std::vector<unsigned short> high = {5, 4, 3, 0, 1, 2};
    const SixSeatCase cases[] = {{0, low}, {1, low}, {2, low}, {3, high}, {4, high}, {5, high}};
    for (const SixSeatCase& c : cases) {
        for (unsigned short chair = 0; chair < 6; ++chair) {
            EXPECT_EQ(SwitchViewChairID6(c.me, chair), c.views[chair]) << "me " << c.me << " chair " << chair;
        }
    }
}

TEST(ChairMappingTest, SixSeatWithoutAPlayerChairKeepsTheChair) {
    for (unsigned short me : {6, 7, 300, 0xFFFF}) {
        for (unsigned short chair : {0, 3, 5, 9}) EXPECT_EQ(SwitchViewChairID6(me, chair), chair);
    }
}

struct CountCase {
    unsigned short count;
    unsigned short me;
    std::vector<unsigned short> views;  // views of chairs 0..count-1
};

TEST(ChairMappingTest, SeatCountForms) {
    const CountCase cases[] = {
        {2, 0, {1, 0}},
        {2, 1, {0, 1}},
        {3, 2, {2, 0, 1}},
        {3, 0, {1, 2, 0}},
        {4, 0, {2, 3, 0, 1}},
        {4, 3, {3, 0, 1, 2}},
        {5, 1, {1, 2, 3, 4, 0}},
        {6, 0, {3, 4, 5, 0, 1, 2}},
        {7, 6, {4, 5, 6, 0, 1, 2, 3}},
        {8, 2, {2, 3, 4, 5, 6, 7, 0, 1}},
        // Beyond eight seats there is no half turn: the player's chair goes to 0.
        {9, 4, {5, 6, 7, 8, 0, 1, 2, 3, 4}},
        {1, 0, {0}},
    };
    for (const CountCase& c : cases) {
        ASSERT_EQ(c.views.size(), c.count);
        for (unsigned short chair = 0; chair < c.count; ++chair) {
            EXPECT_EQ(SwitchViewChairIDCount(c.me, chair, c.count), c.views[chair])
                << "count " << c.count << " me " << c.me << " chair " << chair;
        }
        // The player's own chair lands on count / 2 for 2 to 8 seats.
        if (c.count >= 2 && c.count <= 8) {
            EXPECT_EQ(SwitchViewChairIDCount(c.me, c.me, c.count), c.count / 2);
        }
    }
}

TEST(ChairMappingTest, SeatCountArithmeticWrapsAtSixteenBits) {
    // Without a chair (0xFFFF) the sum wraps before the modulo: (0 + 4 - 65535 + 2) mod 65536 = 7.
    EXPECT_EQ(SwitchViewChairIDCount(0xFFFF, 0, 4), 7 % 4);
    EXPECT_EQ(SwitchViewChairIDCount(0xFFFF, 1, 2), 5 % 2);  // (1 + 2 - 65535 + 1) mod 65536 = 5
}

TEST(ChairMappingTest, NoSeatsGivesTheChairBack) {
    EXPECT_EQ(SwitchViewChairIDCount(0, 3, 0), 3);
    EXPECT_EQ(SwitchViewChairIDCount(0xFFFF, 0xFFFF, 0), 0xFFFF);
}

class KernelChairTest : public roomtest::RoomTest {};

TEST_F(KernelChairTest, KernelMapsFromTheOwnRecordsChair) {
    IClientKernel* kernel = IClientKernel::create();
    // Without an own record the player's chair is 0xFFFF.
    EXPECT_EQ(kernel->GetMeChairID(), INVALID_CHAIR);
    EXPECT_EQ(kernel->SwitchViewChairID(4), 4);

    tagUserAttribute user = {};
    user.dwUserID = roomtest::kMyUserID;
    tagServerAttribute server = {};
    kernel->OnGFConfigServer(user, server);
    CClientUserItem me;
    tagUserInfo* info = me.GetUserInfo();
    info->dwUserID = roomtest::kMyUserID;
    info->wTableID = 2;
    info->wChairID = 3;
    info->cbUserStatus = US_SIT;
    kernel->OnGFUserEnter(&me);
    ASSERT_NE(kernel->GetMeUserItem(), nullptr);
    EXPECT_EQ(kernel->GetMeChairID(), 3);
    EXPECT_EQ(kernel->SwitchViewChairID(4), 1);
    EXPECT_EQ(kernel->SwitchViewChairID(3, 6), 3);
    EXPECT_EQ(kernel->SwitchViewChairID(0, 2), 0);
}

}  // namespace
