/*
 * Checks how GetTickCount turns the ticks and rate of a source into 32-bit milliseconds. The table
 * and the rate-caching test install manual sources through CScopedTickSource, so their numbers are
 * exact. The last test passes a null source and compares against a real sleep, so it allows a wide
 * range.
 */
#include "util/Clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

struct TickCase {
    long rate;
    uint64_t ticks;
    uint32_t expectedMs;
};

TEST(GetTickCountTest, ConvertsTicksToMillisecondsByTheRate) {
    const TickCase cases[] = {
        {100, 250, 2500},                  // 1000 is a multiple of the rate
        {60, 250, 250 * 1000 / 60},        // rounded down: 4166
        {1000, 7, 7},
        {3, 10, 3333},
        {2000, 5, 2},                      // a rate above 1000 goes the 64-bit way
        {100, 429496730, 4},               // 4294967300 wraps at 2^32
        {60, 257698038, 4},                // 4294967300 again, through the 64-bit product
        {0, 5, 50},                        // no rate from the system: the usual 100
        {-1, 5, 50},
    };
    for (const TickCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "rate " << c.rate << " ticks " << c.ticks);
        // Declared before the guard, so the source outlives the guard that points to it.
        CManualTickSource source(c.rate, c.ticks);
        CScopedTickSource scoped(&source);
        EXPECT_EQ(GetTickCount(), c.expectedMs);
    }
}

// Counts the rate queries while passing the base class's answer through, which makes caching in
// GetTickCount visible.
class CountingSource : public CManualTickSource {
public:
    using CManualTickSource::CManualTickSource;
    long ticksPerSecond() override {
        ++rateReads;
        return CManualTickSource::ticksPerSecond();
    }
    int rateReads = 0;
};

TEST(GetTickCountTest, ReadsTheRateOncePerSource) {
    CountingSource source(100, 1);
    {
        CScopedTickSource scoped(&source);
        EXPECT_EQ(GetTickCount(), 10u);
        source.advance(4);
        // Ticks are now 1 + 4 = 5, at 100 per second 50 ms; the cached rate still applies.
        EXPECT_EQ(GetTickCount(), 50u);
        EXPECT_EQ(GetTickCount(), 50u);
        EXPECT_EQ(source.rateReads, 1);
    }
    CScopedTickSource again(&source);
    EXPECT_EQ(GetTickCount(), 50u);
    EXPECT_EQ(source.rateReads, 2) << "a new source (or the same one again) is asked again";
}

TEST(GetTickCountTest, SystemClockFollowsRealTime) {
    SetTickSource(nullptr);
    const uint32_t before = GetTickCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    // Unsigned subtraction stays right even if the counter wraps during the sleep.
    const uint32_t elapsed = GetTickCount() - before;
    EXPECT_GE(elapsed, 100u);  // one clock tick of slack below the sleep
    EXPECT_LT(elapsed, 10000u);
}

}  // namespace
