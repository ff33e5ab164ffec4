/*
 * Drives CoTimer with a manual clock at 1000 ticks per second, so advancing by n moves time by n
 * ms without sleeping. The fixture installs the clock before a test body creates its timer.
 */
#include "util/CoTimer.h"

#include <gtest/gtest.h>

#include "util/Clock.h"

namespace {

class CoTimerTest : public ::testing::Test {
protected:
    CManualTickSource clock{1000, 1000000};  // one tick per millisecond
    CScopedTickSource scoped{&clock};
};

TEST_F(CoTimerTest, IsUpOnceTheDurationHasPassed) {
    CoTimer timer(5000);
    EXPECT_FALSE(timer.isTimeUp());
    clock.advance(4999);
    EXPECT_FALSE(timer.isTimeUp());
    EXPECT_EQ(timer.getElapsed(), 4999u);
    clock.advance(1);
    EXPECT_TRUE(timer.isTimeUp());
    clock.advance(100000);
    EXPECT_TRUE(timer.isTimeUp());
}

TEST_F(CoTimerTest, InitStartsAgainFromNow) {
    CoTimer timer(100);
    clock.advance(150);
    ASSERT_TRUE(timer.isTimeUp());
    timer.init(300);
    EXPECT_FALSE(timer.isTimeUp());
    EXPECT_EQ(timer.getElapsed(), 0u);
    clock.advance(300);
    EXPECT_TRUE(timer.isTimeUp());
}

TEST_F(CoTimerTest, SurvivesTheWrapOfTheClock) {
    // The timer starts 100 ms before the 32-bit wrap; 200 ms later the clock reads 100, and 100 -
    // (2^32 - 100) modulo 2^32 is still 200.
    clock.setTicks((uint64_t{1} << 32) - 100);
    CoTimer timer(150);
    EXPECT_EQ(CoTimer::getCurrentTime(), 0xFFFFFFFFu - 99);
    clock.advance(200);
    EXPECT_EQ(CoTimer::getCurrentTime(), 100u);
    EXPECT_EQ(timer.getElapsed(), 200u);
    EXPECT_TRUE(timer.isTimeUp());
}

TEST_F(CoTimerTest, ZeroOrNegativeDurationIsUpAtOnce) {
    EXPECT_TRUE(CoTimer(0).isTimeUp());
    EXPECT_TRUE(CoTimer(-5).isTimeUp());
}

}  // namespace
