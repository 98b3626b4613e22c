/*
 * Checks that durations built from parts, compared or subtracted come out as the exact signed
 * number of microseconds.
 */
#include "foundation/Duration.h"

#include <gtest/gtest.h>

namespace {

TEST(DurationPartsTest, BuildsFromHoursMinutesAndSeconds)
{
    // 23:59:59 is 86399 seconds, or 86399000000 microseconds, plus the 999000 given last.
    EXPECT_EQ(Util::Duration(23, 59, 59, 999000).GetMicroseconds(), 86399999000);
    EXPECT_EQ(Util::Duration(1, 2, 3.25).GetMicroseconds(), 3723250000);
    EXPECT_EQ(Util::Duration(0, 0, 0.0000005).GetMicroseconds(), 1);    // half away from zero
    EXPECT_EQ(Util::Duration(0, 0, -0.0000005).GetMicroseconds(), -1);
    EXPECT_EQ(Util::Duration(2562047, 0, 0, 0).GetMicroseconds(), 9223369200000000);  // beyond 32 bits
    Util::Duration left(0, 1, 0, 0);
    // The operator changes left and also returns it, so both are checked.
    EXPECT_EQ((left -= Util::Duration(1000000)).GetMicroseconds(), 59000000);
    EXPECT_EQ(left.GetMicroseconds(), 59000000);
    EXPECT_TRUE(left > Util::Duration(58999999));
    EXPECT_TRUE(Util::Duration(-1) < Util::Duration(0));
}

}  // namespace
