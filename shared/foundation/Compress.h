#pragma once

// Deflating and inflating whole memory buffers as zlib streams (zlib header
// and Adler-32 trailer) at the default level: the compressed system document
// kept in a product's memory. Failures throw Util::Exception
// "Failed to compress data: ..." or "Failed to decompress data: ...".

#include "foundation/Vector.h"

#include <cstddef>

namespace Util {

// The most an inflated buffer may hold: the data comes from a product's memory,
// and a damaged or hostile stream must not exhaust the program's memory.
inline constexpr std::size_t kLargestInflatedSize = std::size_t{64} << 20;

// Deflates (compress true) or inflates the whole input into output, which ends
// at the last byte produced. An empty input fails. Inflating more than
// largestOutput bytes fails.
void CompressBuffer(const Buffer& input, Buffer& output, bool compress,
                    std::size_t largestOutput = kLargestInflatedSize);
void DecompressBuffer(const Buffer& input, Buffer& output);

// The same with the whole content of a file as input. A file that cannot be
// opened throws "Failed to open <name>"; one that cannot be mapped into memory
// throws "Failed to map view of file" with the system's error text.
void CompressFileData(const char* fileName, Buffer& output, bool compress);
void CompressFile(const char* fileName, Buffer& output);

}  // namespace Util
