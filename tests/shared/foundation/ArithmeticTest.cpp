#include "foundation/Arithmetic.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

TEST(Arithmetic, SwapPowerAndDecimals)
{
    std::uint32_t word = 0;
    const unsigned char bytes[] = {0x11, 0x22, 0x33, 0x44};
    std::memcpy(&word, bytes, 4);
    Util::SwapBytes(word);
    unsigned char swapped[4];
    std::memcpy(swapped, &word, 4);
    EXPECT_EQ(std::string(swapped, swapped + 4), "\x44\x33\x22\x11");
    short half = 0x1234;
    Util::SwapBytes(half);
    EXPECT_EQ(half, 0x3412);
    long long wide = 0x0102030405060708LL;
    Util::SwapBytes(wide);
    EXPECT_EQ(wide, 0x0807060504030201LL);

    EXPECT_EQ(Util::Power(2, -3), 0.125);
    EXPECT_EQ(Util::Power(3, 0), 1.0);
    EXPECT_EQ(Util::Power(10, 9), 1e9);
    EXPECT_EQ(Util::Power(2, -2147483647 - 1), 0.0);

    const struct {
        double value;
        int places;
        double truncated, rounded;
    } cases[] = {
        {2.25, 1, 2.2, 2.3},     {-2.25, 1, -2.2, -2.3}, {-2.349, 1, -2.3, -2.3},
        {1234, -2, 1200, 1200},  {1250, -2, 1200, 1300}, {5e12, 1, 5e12, 5e12},  // beyond 32 bits
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(Util::TruncateDecimals(c.value, c.places), c.truncated) << c.value;
        EXPECT_DOUBLE_EQ(Util::RoundDecimals(c.value, c.places), c.rounded) << c.value;
    }
}
