#pragma once

// The parts of an XML text (elements, attributes, texts, comments) as the
// reader's limits count them: the fewest parts the reader may be held to and
// still take the text.

#include "foundation/XMLLimits.h"

#include <string>

namespace TestSupport {

inline int XmlPartsOf(const std::string& text)
{
    int low = 1, high = Util::maxXmlParts;
    while (low < high) {
        const int middle = low + (high - low) / 2;
        Util::XmlLimits limits;
        limits.parts = middle;
        if (Util::FindXmlLimitBreach(text.c_str(), {}, limits).offset == std::string::npos)
            high = middle;
        else
            low = middle + 1;
    }
    return low;
}

}  // namespace TestSupport
