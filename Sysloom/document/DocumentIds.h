#pragma once

// The ids of one save: every product, loudspeaker and connector written gets
// the next number from 1 in writing order, so the same system always gives
// the same file.

#include "model/products/ModelDocument.h"

#include <limits>
#include <memory_resource>
#include <unordered_map>

// The ids a save can write: a reader takes no other.
inline constexpr NumberRange<int> kWrittenIds{1, std::numeric_limits<int>::max()};

class DocumentIds {
public:
    // The object's id, given on first request.
    int Of(const void* object)
    {
        auto [at, added] = ids.try_emplace(object, next);
        if (added)
            ++next;
        return at->second;
    }

private:
    // A save numbers thousands of connectors and forgets them all at once:
    // their entries are taken from one growing block, not one by one from
    // the heap.
    std::pmr::monotonic_buffer_resource entries;
    std::pmr::unordered_map<const void*, int> ids{&entries};
    int next = 1;
};
