// The stream's cache window: a run of device bytes held in memory so that bit
// ranges can be read and changed in place (MapBits), with reads and writes at
// the position served from the window where it holds their bytes.

#include "foundation/Stream.h"

#include <algorithm>
#include <cstring>

namespace Util {

// Clips the byte range to the window, both ends inclusive. With a window of 100 to 199, 20 bytes
// at 90 give first 100 and last 109. A cacheLast of -1 means an empty window, so the sign is
// tested before the cast to unsigned. Use first and last only when the result is true.
bool Stream::CacheOverlap(std::uint64_t bytePosition, std::size_t count, std::uint64_t& first,
                          std::uint64_t& last) const
{
    if (cacheLast < 0 || count == 0)
        return false;
    const std::uint64_t end = bytePosition + count - 1;
    first = std::max(bytePosition, cacheFirst);
    last = std::min(end, static_cast<std::uint64_t>(cacheLast));
    return first <= last;
}

// True only if the whole range lies in the window. A length of 0 counts as one bit. For example,
// 12 bits at bit 6 span bytes 0 to 2, since (6 + 12 - 1) / 8 is 2.
bool Stream::IsInCache(std::uint64_t bitPosition, std::uint64_t bitLength) const
{
    if (cacheLast < 0)
        return false;
    const std::uint64_t firstByte = bitPosition / 8;
    const std::uint64_t lastByte = (bitPosition + std::max<std::uint64_t>(bitLength, 1) - 1) / 8;
    return firstByte >= cacheFirst && lastByte <= static_cast<std::uint64_t>(cacheLast);
}

std::uint64_t Stream::GetCacheWindowSize() const
{
    return cacheLast < 0 ? 0 : static_cast<std::uint64_t>(cacheLast) - cacheFirst + 1;
}

void Stream::FlushCache()
{
    // Only the changed span is written. The window is emptied after the write returns, so a write
    // that throws leaves the changes still marked.
    if (cacheLast >= 0 && cacheModified)
        WriteAt(modifiedFirst, cache.data() + (modifiedFirst - cacheFirst),
                static_cast<std::size_t>(modifiedLast - modifiedFirst + 1));
    cacheFirst = 0;
    cacheLast = -1;
    cacheModified = false;
}

// Returns the byte that holds bitPosition; the bit offset within it is left to the caller. The
// pointer holds only until the window moves, and bytes changed through it are lost then unless
// MarkCacheModified was called for them.
unsigned char* Stream::MapBits(std::uint64_t bitPosition, std::uint64_t bitCount)
{
    const std::uint64_t firstByte = bitPosition / 8;
    if (!IsInCache(bitPosition, bitCount)) {
        FlushCache();
        if (cache.size() != cacheSize)
            cache = Buffer(cacheSize);
        const std::uint64_t rangeEnd = (bitPosition + std::max<std::uint64_t>(bitCount, 1) - 1) / 8;
        std::uint64_t last = std::max(firstByte + cacheSize - 1, rangeEnd);
        Check(last - firstByte < cacheSize);
        last = std::min(last, firstByte + cacheSize - 1);
        // In OPEN mode the window ends at the stream's last byte but keeps at least firstByte:
        // with 10 bytes, a start of 4 gives last 9 and a start of 12 gives last 12.
        if (GetOpenMode() == OPEN && GetByteSize() > 0)
            last = std::min(last, std::max(GetByteSize() - 1, firstByte));
        const std::size_t length = static_cast<std::size_t>(last - firstByte + 1);
        std::size_t got = 0;
        if (firstByte < GetByteSize()) {
            const auto available = static_cast<std::size_t>(std::min<std::uint64_t>(length, GetByteSize() - firstByte));
            ReadAt(firstByte, cache.data(), available, got);
        }
        // The buffer still holds the previous window's bytes, so whatever the read did not fill
        // must be zeroed.
        std::fill(cache.begin() + static_cast<std::ptrdiff_t>(got), cache.begin() + static_cast<std::ptrdiff_t>(length),
                  0);
        cacheFirst = firstByte;
        cacheLast = static_cast<std::int64_t>(last);
        cacheModified = false;
    }
    return cache.data() + (firstByte - cacheFirst);
}

void Stream::MarkCacheModified(std::uint64_t bitPosition, std::uint64_t bitCount)
{
    if (!IsInCache(bitPosition, bitCount)) {
        Check(false);
        return;
    }
    NoteModified(bitPosition / 8, (bitPosition + std::max<std::uint64_t>(bitCount, 1) - 1) / 8);
    // size counts bits, so a change that ends inside a byte extends the stream just to that bit.
    size = std::max(size, bitPosition + bitCount);
}

// Keeps one span for all changes: 5 to 6 followed by 20 to 21 becomes 5 to 21. The unchanged bytes
// between are in the window too and are written back with them.
void Stream::NoteModified(std::uint64_t firstByte, std::uint64_t lastByte)
{
    modifiedFirst = cacheModified ? std::min(modifiedFirst, firstByte) : firstByte;
    modifiedLast = cacheModified ? std::max(modifiedLast, lastByte) : lastByte;
    cacheModified = true;
}

// Takes turns between window and device, because the window may hold changes the device lacks.
// With a window of 100 to 199 inside the stream, 150 bytes at 90 come as 10 from the device, 100
// from the window and 40 from the device. A short device read ends the loop, so the result can be
// less than count.
std::size_t Stream::ReadThroughCache(std::uint64_t bytePosition, void* buffer, std::size_t count)
{
    auto* out = static_cast<unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const std::uint64_t at = bytePosition + done;
        std::uint64_t first = 0, last = 0;
        if (CacheOverlap(at, count - done, first, last) && first == at) {
            // Window bytes, but never past the stream's end.
            if (at >= GetByteSize())
                break;
            const auto take = static_cast<std::size_t>(std::min(last, GetByteSize() - 1) - at + 1);
            std::memcpy(out + done, cache.data() + (at - cacheFirst), take);
            done += take;
            continue;
        }
        // Device bytes up to the window's start, if it lies ahead.
        const std::size_t want = CacheOverlap(at, count - done, first, last)
                                     ? static_cast<std::size_t>(first - at)
                                     : count - done;
        std::size_t got = 0;
        ReadAt(at, out + done, want, got);
        done += got;
        if (got < want)
            break;
    }
    return done;
}

// Bytes inside the window are changed only there and reach the device at the next FlushCache; the
// parts before and after it are written at once.
void Stream::WriteThroughCache(std::uint64_t bytePosition, const void* bytes, std::size_t count)
{
    const auto* in = static_cast<const unsigned char*>(bytes);
    std::uint64_t first = 0, last = 0;
    if (!CacheOverlap(bytePosition, count, first, last)) {
        WriteAt(bytePosition, bytes, count);
        return;
    }
    if (first > bytePosition)
        WriteAt(bytePosition, in, static_cast<std::size_t>(first - bytePosition));
    std::memcpy(cache.data() + (first - cacheFirst), in + (first - bytePosition),
                static_cast<std::size_t>(last - first + 1));
    NoteModified(first, last);
    const std::uint64_t end = bytePosition + count;
    if (last + 1 < end)
        WriteAt(last + 1, in + (last + 1 - bytePosition), static_cast<std::size_t>(end - last - 1));
}

}  // namespace Util
