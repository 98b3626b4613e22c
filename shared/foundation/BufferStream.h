#pragma once

// A stream whose device is a byte buffer in memory: markup is rendered into one
// and its bytes taken as text (close the stream first, so the cache is written
// back).

#include "foundation/Stream.h"
#include "foundation/Vector.h"

namespace Util {

class BufferStream : public Stream, public Buffer {
public:
    // A stream of initialSize zero bytes, position 0.
    BufferStream(std::size_t initialSize, unsigned flags);
    ~BufferStream() override;  // closes the stream first

    // Never past the stream's end or the buffer.
    void ReadAt(std::uint64_t bytePosition, void* buffer, std::size_t count, std::size_t& countRead) override;
    // The buffer grows (with zero bytes) to hold the bytes written; bytes after
    // them stay.
    void WriteAt(std::uint64_t bytePosition, const void* bytes, std::size_t count) override;
};

}  // namespace Util
