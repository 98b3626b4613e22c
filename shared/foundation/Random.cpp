/*
 * Gives 32-bit random numbers from one shared generator, whose byte permutation is shuffled once
 * from system entropy and then stepped under a lock by Next.
 */
#include "foundation/Random.h"

#include <random>
#include <utility>

namespace Util {

Random& Random::Process()
{
    static Random generator;
    return generator;
}

Random::Random()
{
    std::uint8_t key[256];
    std::random_device entropy;
    for (size_t word = 0; word < sizeof key / 4; ++word) {
        std::uint32_t value = entropy();
        for (size_t byte = 0; byte < 4; ++byte)
            key[word * 4 + byte] = static_cast<std::uint8_t>(value >> (8 * byte));
    }
    for (int n = 0; n < 256; ++n)
        state_[n] = static_cast<std::uint8_t>(n);
    std::uint8_t k = 0;
    for (int n = 0; n < 256; ++n) {
        k = static_cast<std::uint8_t>(k + state_[n] + key[n]);
        std::swap(state_[n], state_[k]);
    }
}

// The caller must hold mutex_, since each step changes both indexes and the table. The 8-bit
// indexes wrap from 255 to 0, so they stay inside the table.
std::uint8_t Random::NextByte()
{
    ++i_;
    j_ = static_cast<std::uint8_t>(j_ + state_[i_]);
    std::swap(state_[i_], state_[j_]);
    return state_[static_cast<std::uint8_t>(state_[i_] + state_[j_])];
}

std::uint32_t Random::Next()
{
    std::lock_guard lock(mutex_);
    std::uint32_t value = 0;
    for (int n = 0; n < 4; ++n)
        value = (value << 8) | NextByte();
    return value;
}

}  // namespace Util
