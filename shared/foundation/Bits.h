#pragma once

#include <cstdint>

namespace Util {

// The index (0-31) of the highest set bit; -1 for 0.
int HighestBit(std::uint32_t value);

// The number of set bits.
int CountBits(std::uint32_t value);
int CountBits(std::uint64_t value);

}  // namespace Util
