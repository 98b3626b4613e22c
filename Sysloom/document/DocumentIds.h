#pragma once

// The ids of one save: every product, loudspeaker and connector written gets
// the next number from 1 in writing order, so the same system always gives
// the same file.

#include <unordered_map>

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
    std::unordered_map<const void*, int> ids;
    int next = 1;
};
