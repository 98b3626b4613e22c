/*
 * Keeps a stream's content in a string, which the base class reads and writes through the two
 * overrides at byte positions.
 */
#pragma once

#include <algorithm>
#include <cstring>

#include "foundation/Stream.h"

namespace TestSupport {

// A stream over bytes held in memory, for tests of the stream machinery.
class MemoryStream : public Util::Stream {
public:
    explicit MemoryStream(int format = FORMAT_TEXT, const char* streamName = "memory")
        : Util::Stream(static_cast<unsigned>(format) | UPDATE)
    {
        name = streamName;
    }
    // Goes back to the start after writing, so reading begins with the first byte.
    MemoryStream(const std::string& content, int format) : MemoryStream(format)
    {
        Write(content.data(), content.size());
        SetPosition(0);
    }
    // Closed here because the overrides and the bytes are gone once the base destructor runs.
    ~MemoryStream() override { Close(); }

    // Forgets everything written: empty bytes, position 0.
    void Clear()
    {
        bytes.clear();
        Reset();
    }

    void ReadAt(std::uint64_t bytePosition, void* buffer, std::size_t count, std::size_t& countRead) override
    {
        countRead = bytePosition >= bytes.size() ? 0 : std::min(count, bytes.size() - bytePosition);
        std::memcpy(buffer, bytes.data() + bytePosition, countRead);
    }
    void WriteAt(std::uint64_t bytePosition, const void* data, std::size_t count) override
    {
        // Writing past the end fills the gap with zeros.
        if (bytes.size() < bytePosition + count)
            bytes.resize(bytePosition + count);
        std::memcpy(bytes.data() + bytePosition, data, count);
    }

    std::string bytes;
};

}  // namespace TestSupport
