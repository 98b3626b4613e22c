#pragma once

// What the fuzz targets share: the input bytes as text, and a current report
// stream that counts reports as every stream does but shows nothing.

#include "foundation/Stream.h"
#include "foundation/String.h"

#include <cstddef>
#include <cstdint>

namespace FuzzInput {

inline Util::String Text(const std::uint8_t* data, std::size_t size)
{
    return Util::String(reinterpret_cast<const char*>(data), size);
}

class QuietReports {
public:
    QuietReports() : push(stream) {}

private:
    Util::NullStream stream;
    Util::PushCurrentStream push;
};

}  // namespace FuzzInput
