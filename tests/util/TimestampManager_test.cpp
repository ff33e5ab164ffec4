/*
 * Checks running time, unified time and the clamped time difference against a manual clock, so
 * that no result depends on real time. timeCheck sets the reference from which the later getters
 * work, so it has to come before them.
 */
#include "util/TimestampManager.h"

#include <gtest/gtest.h>

#include <climits>

#include "util/Clock.h"

namespace {

class TimestampManagerTest : public ::testing::Test {
protected:
    // Declaration order matters: scoped takes the address of clock, so clock must be built first
    // and destroyed last. The references below are measured against 50000.
    CManualTickSource clock{1000, 50000};
    CScopedTickSource scoped{&clock};
    TimestampManager manager;
};

TEST_F(TimestampManagerTest, TickAddsUpTheRunningTime) {
    EXPECT_EQ(manager.getRunningTime(), 0.0);
    manager.tick(1.0 / 30);
    manager.tick(0.5);
    EXPECT_DOUBLE_EQ(manager.getRunningTime(), 1.0 / 30 + 0.5);
}

TEST_F(TimestampManagerTest, UnifiedTimeIsHalfTheTimeSinceAnEarlierReference) {
    manager.timeCheck(49000, 7);
    EXPECT_EQ(manager.get_unified_time(), 500);
    EXPECT_EQ(manager.get_trad(), 500);

    manager.timeCheck(49999, 7);
    EXPECT_EQ(manager.get_unified_time(), 0) << "half of 1 ms rounds down";

    manager.timeCheck(0, 7);
    EXPECT_EQ(manager.get_unified_time(), 0) << "0 stands for now";

    manager.timeCheck(50000, 7);
    EXPECT_EQ(manager.get_unified_time(), 0);
    manager.timeCheck(60000, 7);
    EXPECT_EQ(manager.get_unified_time(), 0) << "a reference after now";
}

TEST_F(TimestampManagerTest, TimeDifferenceIsClampedTo0Through2000) {
    struct Case {
        int difference;
        uint32_t reference;  // gives the unified time
        int expected;
    } cases[] = {
        {2500, 0, 2000}, {-10, 0, 0}, {100, 49000, 600}, {-600, 49000, 0},
        {1500, 49000, 2000}, {INT_MAX, 49000, 2000}, {INT_MIN, 0, 0}, {0, 46000, 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.difference << " with reference " << c.reference);
        manager.timeCheck(c.reference, 0);
        EXPECT_EQ(manager.get_time_difference(c.difference), c.expected);
    }
}

}  // namespace
