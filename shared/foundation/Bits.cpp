/*
 * Bit queries on unsigned words; the 64-bit count adds those of its halves.
 */
#include "foundation/Bits.h"

#include <bit>

namespace Util {

int HighestBit(std::uint32_t value)
{
    // 8 has width 4, giving 3.
    return static_cast<int>(std::bit_width(value)) - 1;
}

int CountBits(std::uint32_t value)
{
    return std::popcount(value);
}

int CountBits(std::uint64_t value)
{
    return CountBits(static_cast<std::uint32_t>(value)) + CountBits(static_cast<std::uint32_t>(value >> 32));
}

}  // namespace Util
