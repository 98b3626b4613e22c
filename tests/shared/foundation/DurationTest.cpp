/*
 * Checks the text and rounding of durations, the processor time clock, and how a time stamp splits
 * into seconds and microseconds.
 */
#include "foundation/Duration.h"
#include "foundation/TimeStamp.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

TEST(Duration, FormatAndTimes)
{
    EXPECT_EQ(Util::Duration(3723'000'000LL).Format("%H:%M:%S"), "01:02:03");
    // The sign is written once in front, and the remaining half second is cut off.
    EXPECT_EQ(Util::Duration(-61'500'000LL).Format("%M:%S"), "-01:01");
    // 90000 seconds are 25 hours: one full day and one hour.
    EXPECT_EQ(Util::Duration(90000LL * 1'000'000).Format("%j %H"), "002 01");  // day of the year counts from 1
    EXPECT_EQ(Util::Duration(5'000'000).Format(""), "");
    EXPECT_EQ(Util::Duration::FromSeconds(-0.0000015).GetMicroseconds(), -2);

    const Util::Duration before = Util::GetProcessCpuTime();
    // Being volatile, the variable keeps the compiler from dropping the loop that uses up
    // processor time.
    volatile double sink = 0;
    for (int i = 0; i < 2'000'000; ++i)
        sink = sink + i * 0.5;
    EXPECT_GE(Util::GetProcessCpuTime().GetMicroseconds(), before.GetMicroseconds());

    const Util::TimeStamp stamp = Util::TimeStamp::FromMicroseconds(1'700'000'000'123'456ULL);
    EXPECT_TRUE(stamp.IsValid());
    EXPECT_EQ(stamp.GetSeconds(), 1'700'000'000);
    EXPECT_EQ(stamp.GetMicroseconds(), 123'456);
    EXPECT_TRUE(Util::TimeStamp(std::int64_t{86400}).IsValid());
}
