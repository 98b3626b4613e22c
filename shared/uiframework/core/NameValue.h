#pragma once

// The ordered (name, value) choice lists of combo boxes and enumeration types.

#include "foundation/String.h"
#include "foundation/Vector.h"

namespace MFCUtil {

struct NameValue {
    Util::String name;
    int value = 0;
};

class NameValueArray : public Util::Vector<NameValue> {
public:
    void Add(const Util::String& name, int value) { push_back(NameValue{name, value}); }
    void RemoveAt(std::size_t index)
    {
        GetAt(index);  // checks the index
        erase(begin() + static_cast<std::ptrdiff_t>(index));
    }
};

}  // namespace MFCUtil
