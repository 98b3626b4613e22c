// Inflating: any stream inflates or fails with a Util::Exception, within the
// size bound; and what deflating makes inflates back to the same bytes.

#include "FuzzInput.h"
#include "foundation/Compress.h"
#include "foundation/Exception.h"

#include <cstdlib>

namespace InflateFuzz {

int TestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Util::Buffer input(data, size);
    Util::Buffer output;
    try {
        Util::DecompressBuffer(input, output);
    } catch (const Util::Exception&) {
    }
    if (output.size() > Util::kLargestInflatedSize)
        std::abort();

    if (size == 0)
        return 0;
    Util::Buffer deflated;
    Util::Buffer inflated;
    Util::CompressBuffer(input, deflated, true);
    Util::DecompressBuffer(deflated, inflated);
    if (inflated != input)
        std::abort();
    return 0;
}

}  // namespace InflateFuzz
