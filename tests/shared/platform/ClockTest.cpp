/*
 * Checks that the system clock does not run backwards and that a ScopedClock makes a ManualClock
 * current until its block ends.
 */
#include "platform/Clock.h"

#include <gtest/gtest.h>

namespace {

TEST(Clock, TheSystemClockNeverGoesBackAndAManualOneReplacesItForAScope)
{
    Platform::Clock& system = Platform::CurrentClock();
    std::int64_t first = system.NowMicroseconds();
    EXPECT_GE(system.NowMicroseconds(), first);
    {
        Platform::ManualClock manual;
        Platform::ScopedClock installed(manual);
        EXPECT_EQ(&Platform::CurrentClock(), &manual);
        EXPECT_GE(manual.NowMicroseconds(), first) << "a manual clock starts at the system clock's reading";
        std::int64_t start = manual.NowMicroseconds();
        Platform::CurrentClock().Sleep(10'000);
        Platform::CurrentClock().Sleep(0);
        manual.Advance(5);
        // 10'000 slept and 5 advanced leave 1 microsecond over, with Sleep(0) the one other call;
        // that call counts as a yield, not among the sleeps.
        EXPECT_EQ(manual.NowMicroseconds(), start + 10'006);
        EXPECT_EQ(manual.Sleeps(), std::vector<std::int64_t>{10'000});
        EXPECT_EQ(manual.Yields(), 1);
    }
    EXPECT_EQ(&Platform::CurrentClock(), &system);
}

}  // namespace
