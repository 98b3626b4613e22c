#pragma once

// The text lines among the bytes a link sends: a line is complete once its
// carriage return has gone out, the moment a product acts on it. A byte that
// no text line holds (part of a protocol's frame) spoils the line it is in.

#include "foundation/String.h"

#include <cstddef>
#include <vector>

namespace WinUtil {

class SentTextLines {
public:
    // The lines the bytes complete, in order, without their carriage return.
    std::vector<Util::String> Take(const unsigned char* bytes, std::size_t count);
    // The bytes taken so far belong to no line.
    void Forget();

private:
    Util::String line;
    bool spoilt = false;
};

}  // namespace WinUtil
