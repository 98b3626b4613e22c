/*
 * Gives each block pages of its own, laid out from high to low as an inaccessible page, the block
 * and a Header. GuardedRealloc and GuardedFree read that Header back, so apart from null they may
 * be given only pointers that came from GuardedAlloc or GuardedRealloc. The page size is looked up
 * by the first allocation if InitPageSize has not run before.
 */
#include "foundation/GuardedMemory.h"

#include "foundation/Exception.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace WinUtil {
namespace {

std::atomic<std::size_t> pageSize{0};

// Just below each block (pointer-sized fields, so a 64-bit base fits).
struct Header {
    std::size_t requested;
    std::size_t total;
    void* base;
};

Header ReadHeader(const void* block)
{
    Header header;
    // Copied out because the block's size decides its address, so the header may be misaligned.
    std::memcpy(&header, static_cast<const char*>(block) - sizeof(Header), sizeof header);
    return header;
}

}  // namespace

void InitPageSize()
{
    if (pageSize == 0) {
        const long size = sysconf(_SC_PAGESIZE);
        pageSize = size > 0 ? static_cast<std::size_t>(size) : 4096;
    }
}

void* GuardedAlloc(std::size_t size)
{
    InitPageSize();
    const std::size_t page = pageSize;
    // Keeps the sum below from wrapping round to a small total.
    if (size > SIZE_MAX - 2 * page - sizeof(Header))
        return nullptr;
    // With 4096-byte pages, a 24-byte header and size 100, the sum 8315 rounds down to 8192: one
    // page for header and block, one without access. The block starts at offset 3996.
    const std::size_t total = (page + size + sizeof(Header) + page - 1) / page * page;
    void* base = mmap(nullptr, total, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (!Util::Check(base != MAP_FAILED))
        return nullptr;
    if (mprotect(base, total - page, PROT_READ | PROT_WRITE) != 0) {
        munmap(base, total);
        Util::Check(false);
        return nullptr;
    }
    char* block = static_cast<char*>(base) + total - page - size;
    const Header header{size, total, base};
    std::memcpy(block - sizeof(Header), &header, sizeof header);
    return block;
}

void* GuardedRealloc(void* block, std::size_t size)
{
    void* resized = GuardedAlloc(size);
    // When no new block can be had, the old one stays valid, as with realloc.
    if (!block || !resized)
        return resized;
    std::memcpy(resized, block, std::min(size, ReadHeader(block).requested));
    GuardedFree(block);
    return resized;
}

void GuardedFree(void* block)
{
    if (!block)
        return;
    const Header header = ReadHeader(block);
    munmap(header.base, header.total);
}

}  // namespace WinUtil
