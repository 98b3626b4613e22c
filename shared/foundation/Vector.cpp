/*
 * Sums bytes as signed values, turns buffers into text and checks results.
 */
#include "foundation/Vector.h"

#include "foundation/String.h"

namespace Util {

int ByteSum(const void* bytes, std::size_t count)
{
    const auto* signedBytes = static_cast<const signed char*>(bytes);
    int sum = 0;
    for (std::size_t i = 0; i < count; ++i)
        sum += signedBytes[i];
    return sum;
}

String Buffer::GetText() const
{
    // An empty vector may return a null data pointer, which must not reach String.
    return empty() ? String() : String(reinterpret_cast<const char*>(data()), size());
}

bool Verify(long long value)
{
    return Check(value != 0);
}

}  // namespace Util
