/*
 * Checks that time counts in microseconds from the first call and never runs back, and that Delay
 * sleeps in whole steps of 10 milliseconds. The delay cases use a manual clock that records each
 * sleep.
 */
#include "foundation/Timing.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

TEST(Timing, TheClockStartsNearZeroAndNeverGoesBack)
{
    std::int64_t first = WinUtil::GetMicroseconds();
    EXPECT_GE(first, 0);
    EXPECT_LT(first, 60'000'000) << "counted from the first call in the process";
    std::int64_t previous = first;
    for (int i = 0; i < 1000; ++i) {
        std::int64_t now = WinUtil::GetMicroseconds();
        EXPECT_GE(now, previous);
        previous = now;
    }
    EXPECT_EQ(WinUtil::GetMilliseconds(), WinUtil::GetMicroseconds() / 1000);
}

TEST(Timing, DelaySleepsInTenMillisecondStepsThenYields)
{
    // 25'000 gives two sleeps; the remaining 5'000 is less than a step and passes without one.
    const struct {
        std::int64_t delay;
        std::vector<std::int64_t> sleeps;
    } cases[] = {
        {25'000, {10'000, 10'000}},
        {10'000, {10'000}},
        {9'999, {}},
        {1, {}},
        {0, {}},
        {-5, {}},
    };
    for (const auto& entry : cases) {
        // A new clock for each case, so Sleeps() holds only the sleeps of this delay.
        Platform::ManualClock clock;
        Platform::ScopedClock installed(clock);
        std::int64_t start = WinUtil::GetMicroseconds();
        WinUtil::Delay(entry.delay);
        std::int64_t waited = WinUtil::GetMicroseconds() - start;
        EXPECT_GE(waited, entry.delay) << entry.delay;
        // A negative delay counts as zero here, which leaves a margin of 10 microseconds.
        EXPECT_LT(waited, std::max<std::int64_t>(entry.delay, 0) + 10) << "ends as soon as the time has passed";
        EXPECT_EQ(clock.Sleeps(), entry.sleeps) << entry.delay;
    }
}

}  // namespace
