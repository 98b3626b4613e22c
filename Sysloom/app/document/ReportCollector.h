#pragma once

// A report stream that keeps what is reported, to be shown once the work that
// made the reports is over.

#include "foundation/Stream.h"

#include <vector>

class ReportCollector : public Util::Stream {
public:
    struct Entry {
        Util::String text;
        int level;
    };

    void Report(const char* text, int level) override { entries.push_back({text ? text : "", level}); }
    void ReportTo(const char* text, int level, int) override { Report(text, level); }
    int Ask(const char*, const char*, unsigned type) override;

    bool HasErrors() const;
    // Reports every entry again on the stream, in order.
    void Replay(Util::Stream& stream) const;

    std::vector<Entry> entries;
};
