#pragma once

// The bytes of one item's value as GetBits and SetBits take them: at least
// four, zeroed, held inside the object for values of up to 64 bits. Items
// write themselves to the image at every change, so the common widths take
// no allocation.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class ValueBits {
public:
    explicit ValueBits(std::int32_t bitCount)
    {
        if (bitCount > static_cast<std::int32_t>(held.size() * 8))
            Widen((static_cast<std::size_t>(bitCount) + 7) / 8);
    }
    // The bytes may be held inside: a copy would point into the original.
    ValueBits(const ValueBits&) = delete;
    ValueBits& operator=(const ValueBits&) = delete;

    unsigned char* data() { return bytes; }
    unsigned char& operator[](std::size_t at) { return bytes[at]; }

private:
    // Kept apart so that the common widths take only the test above.
    void Widen(std::size_t size)
    {
        wide.assign(size, 0);
        bytes = wide.data();
    }

    std::array<unsigned char, 8> held{};
    std::vector<unsigned char> wide;
    unsigned char* bytes = held.data();
};
