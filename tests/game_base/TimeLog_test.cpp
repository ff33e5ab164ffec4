/*
 * Captures the log while two time marks are set and checks that each line holds its label, a time
 * and the interval since the mark before.
 */
#include "game_base/TimeLog.h"

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "engine/base/Log.h"

namespace {

TEST(TimeLog, MarksLogTheTimeAndTheIntervalSinceThePreviousMark) {
    plat::LogCapture capture;
    pfSetTimeRecordPoint("first");
    pfSetTimeRecordPoint("second");
    const std::vector<std::string> lines = capture.lines();
    ASSERT_EQ(lines.size(), 2u);
    unsigned first = 0, interval = 0, second = 0, secondInterval = 0;
    ASSERT_EQ(std::sscanf(lines[0].c_str(), "first ------> time = %u interval = %u", &first, &interval), 2);
    EXPECT_EQ(interval, 0u);  // nothing before the first mark (this binary's first)
    ASSERT_EQ(std::sscanf(lines[1].c_str(), "second ------> time = %u interval = %u", &second, &secondInterval),
              2);
    // Unsigned subtraction holds even if the counter wraps between the marks: 5 - 4294967290 gives
    // 11 in 32 bits.
    EXPECT_EQ(secondInterval, second - first);
}

}  // namespace
