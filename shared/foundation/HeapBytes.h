#pragma once

// The heap a value holds, counted by the blocks the allocator handed it (what
// malloc_usable_size tells of each), not by the sizes asked for.

#include <malloc.h>

#include <cstddef>
#include <string>
#include <type_traits>

namespace Util {

// The heap block an object allocated on its own takes (0 for null), found from
// its most derived part.
template <class T>
std::size_t HeapBlockBytes(const T* object)
{
    if (!object)
        return 0;
    if constexpr (std::is_polymorphic_v<T>)
        return malloc_usable_size(const_cast<void*>(dynamic_cast<const void*>(object)));
    else
        return malloc_usable_size(const_cast<void*>(static_cast<const void*>(object)));
}

// The heap block a string's characters take; none while they fit in the string itself.
inline std::size_t HeapBytes(const std::string& text)
{
    const char* characters = text.data();
    const auto* self = reinterpret_cast<const char*>(&text);
    if (characters >= self && characters < self + sizeof(text))
        return 0;
    return malloc_usable_size(const_cast<char*>(characters));
}

}  // namespace Util
