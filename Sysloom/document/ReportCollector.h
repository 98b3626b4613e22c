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

// Passes each distinct report on to the stream that was current when it was
// made, once: a file read in several passes reports each fault once.
class DistinctReports : public Util::Stream {
public:
    DistinctReports();
    ~DistinctReports() override;
    DistinctReports(const DistinctReports&) = delete;
    DistinctReports& operator=(const DistinctReports&) = delete;

    void Report(const char* text, int level) override;
    void ReportTo(const char* text, int level, int) override { Report(text, level); }
    int Ask(const char* question, const char* unused, unsigned type) override;

private:
    Util::Stream* target;
    std::vector<std::pair<int, Util::String>> seen;
};
