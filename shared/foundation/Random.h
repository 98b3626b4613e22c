#pragma once

// The process-wide source of the numbers in temporary file names: an RC4
// keystream keyed once from the system's entropy source.

#include <cstdint>
#include <mutex>

namespace Util {

class Random {
public:
    // The one generator of the process.
    static Random& Process();

    // Four keystream bytes, the first in the most significant position.
    std::uint32_t Next();

private:
    Random();
    std::uint8_t NextByte();

    std::mutex mutex_;
    std::uint8_t state_[256];
    std::uint8_t i_ = 0;
    std::uint8_t j_ = 0;
};

}  // namespace Util
