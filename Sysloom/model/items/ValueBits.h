#pragma once

// The bytes of one item's value as GetBits and SetBits take them: at least
// four, zeroed, held inside the object for values of up to 64 bits. Items
// write themselves to the image at every change, so the common widths take
// no allocation.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class ValueBits {
public:
    explicit ValueBits(std::int32_t bitCount)
        : size(std::max<std::size_t>(4, (static_cast<std::size_t>(bitCount > 0 ? bitCount : 0) + 7) / 8))
    {
        if (size > held.size())
            wide.assign(size, 0);
    }

    unsigned char* data() { return size > held.size() ? wide.data() : held.data(); }
    unsigned char& operator[](std::size_t at) { return data()[at]; }

private:
    std::size_t size;
    std::array<unsigned char, 8> held{};
    std::vector<unsigned char> wide;
};
