// Moving a stream's position by bytes and reading it line by line.

#include "foundation/Stream.h"

#include <cstring>

namespace Util {
namespace {

constexpr std::size_t lineReadSize = 80;

}  // namespace

Stream::PushBitPosition::PushBitPosition(Stream& stream, std::uint64_t bitPosition)
    : stream(stream), savedBits(stream.GetBitPosition())
{
    stream.SetPosition(bitPosition);
}

Stream::PushBitPosition::~PushBitPosition()
{
    try {
        stream.SetPosition(savedBits);
    } catch (const std::exception& error) {
        ReportCleanupFailure(stream, error.what());
    } catch (...) {
        ReportCleanupFailure(stream, "an unknown failure");
    }
}

void Stream::StepBack(std::uint64_t bytes)
{
    const std::uint64_t at = GetPosition();
    if (bytes > at) {
        // Before the start: the same failure as a position beyond the end.
        SetPosition(~std::uint64_t(0));
    }
    SetPosition((at - bytes) * 8);
}

void Stream::Skip(std::uint64_t bytes)
{
    SetPosition((GetPosition() + bytes) * 8);
}

bool Stream::ReadLine(String& line)
{
    const std::uint64_t start = GetPosition();
    line.clear();
    std::uint64_t used = 0;  // bytes of the line before its end
    char block[lineReadSize];
    for (;;) {
        std::size_t got = 0;
        Read(block, sizeof block, &got);
        if (got == 0)
            break;
        const void* found = nullptr;
        for (std::size_t i = 0; i < got && !found; ++i)
            if (block[i] == '\r' || block[i] == '\n')
                found = block + i;
        const std::size_t before = found ? static_cast<std::size_t>(static_cast<const char*>(found) - block) : got;
        // Text ends at a NUL; the bytes after it still belong to the line.
        line.append(block, strnlen(block, before));
        used += before;
        if (!found)
            continue;
        std::uint64_t end = start + used + 1;
        if (block[before] == '\r') {
            char next = 0;
            if (before + 1 < got) {
                next = block[before + 1];
            } else {
                SetPosition(end * 8);
                std::size_t more = 0;
                Read(&next, 1, &more);
                if (more == 0)
                    next = 0;
            }
            if (next == '\n')
                ++end;
        }
        SetPosition(end * 8);
        ++lineNumber;
        return true;
    }
    if (used == 0)
        return false;
    ++lineNumber;
    return true;
}

}  // namespace Util
