#pragma once

// The documents opened or saved last, newest first, kept in the program's
// settings ("Recent File List", "File1" to "File4") so that the next run
// offers them in the File menu.

#include "foundation/String.h"

#include <vector>

class CRecentFileList {
public:
    static constexpr int kSize = 4;

    CRecentFileList();

    // Puts the path first; an entry of the same path moves up, the oldest
    // entry beyond the list's size goes.
    void Add(const Util::String& path);
    // Drops the path's entry; nothing when the path is not listed.
    void Remove(const Util::String& path);
    const std::vector<Util::String>& GetEntries() const { return entries; }

private:
    void Store();

    std::vector<Util::String*> settings;
    std::vector<Util::String> entries;
};
