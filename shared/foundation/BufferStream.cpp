/*
 * Backs the stream's device calls with the inherited byte buffer. Stream and Buffer each keep a
 * size of their own, so reads respect both, while writes here enlarge just the buffer.
 */
#include "foundation/BufferStream.h"

#include <algorithm>
#include <cstring>

namespace Util {

BufferStream::BufferStream(std::size_t initialSize, unsigned flags) : Stream(flags), Buffer(initialSize)
{
    name = "<buffer>";
    // The stream's size is kept in bits: 16 bytes are 128.
    Stream::size = static_cast<std::uint64_t>(initialSize) * 8;
}

BufferStream::~BufferStream()
{
    // Closed here because a base destructor could no longer reach this class's WriteAt.
    Close();
}

void BufferStream::ReadAt(std::uint64_t bytePosition, void* buffer, std::size_t count, std::size_t& countRead)
{
    const std::uint64_t end = std::min<std::uint64_t>(GetByteSize(), Buffer::size());
    countRead = bytePosition >= end ? 0 : static_cast<std::size_t>(std::min<std::uint64_t>(count, end - bytePosition));
    if (countRead != 0)
        std::memcpy(buffer, data() + bytePosition, countRead);
}

void BufferStream::WriteAt(std::uint64_t bytePosition, const void* bytes, std::size_t count)
{
    if (count == 0)
        return;
    const auto* from = static_cast<const unsigned char*>(bytes);
    if (bytePosition == Buffer::size()) {
        // Text made line by line: added at the end, no zeros written first.
        insert(end(), from, from + count);
        return;
    }
    const auto end = static_cast<std::size_t>(bytePosition + count);
    // Writing 2 bytes at position 10 of a 4-byte buffer makes it 12 bytes, with zeros in 4 to 9.
    if (Buffer::size() < end)
        resize(end, 0);
    std::memcpy(data() + bytePosition, bytes, count);
}

}  // namespace Util
