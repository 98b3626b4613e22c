#pragma once

// A debugging allocator: each block ends exactly where a page without any
// access begins, so a read or write past its end faults at once.

#include <cstddef>

namespace WinUtil {

// Reads the system page size once.
void InitPageSize();
// A new block of size bytes, or null when the system refuses the pages.
void* GuardedAlloc(std::size_t size);
// A new guarded block holding the old block's bytes up to the smaller size; the
// old block's pages go back to the system. A null block is GuardedAlloc.
void* GuardedRealloc(void* block, std::size_t size);
// Gives the block's pages back; null does nothing.
void GuardedFree(void* block);

}  // namespace WinUtil
