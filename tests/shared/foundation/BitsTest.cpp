#include "foundation/Bits.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(Bits, HighestBitAndCount)
{
    const struct {
        std::uint32_t value;
        int highest;
        int count;
    } cases[] = {{0, -1, 0}, {1, 0, 1}, {0x80000000u, 31, 1}, {0xffffffffu, 31, 32}, {0x00f0u, 7, 4}};
    for (const auto& entry : cases) {
        EXPECT_EQ(Util::HighestBit(entry.value), entry.highest) << entry.value;
        EXPECT_EQ(Util::CountBits(entry.value), entry.count) << entry.value;
    }
    EXPECT_EQ(Util::CountBits(std::uint64_t{0xff000000'0000000fu}), 12);
}

}  // namespace
