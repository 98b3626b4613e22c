#pragma once

// A report stream that keeps what is reported, to be shown once the work that
// made the reports is over.

#include "foundation/Stream.h"

#include <string>
#include <unordered_set>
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

// Remembers which reports were made, each (level, text) once; look-ups take
// constant time, so thousands of reports cost no more than their reading.
class SeenReports {
public:
    // True the first time a report is offered.
    bool IsNew(const char* text, int level);

private:
    std::unordered_set<std::string> seen;
};

// Appends the first `mostNamed` lines, each on a line of its own, and then
// `more` (a format with one %d) with the count of the rest.
void AppendFirstLines(Util::String& text, const std::vector<Util::String>& lines, std::size_t mostNamed,
                      const char* more);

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
    SeenReports seen;
};

// While it lives, keeps each distinct report; then tells them all on the
// stream that was current before it in one report: a damaged file may lose
// thousands of parts, and one message box each would never end. Questions
// and status lines pass on at once.
class OneMessageReports : public Util::Stream {
public:
    // How many reports the one message names; it counts the rest.
    static constexpr std::size_t kMostNamed = 20;

    OneMessageReports();
    ~OneMessageReports() override;
    OneMessageReports(const OneMessageReports&) = delete;
    OneMessageReports& operator=(const OneMessageReports&) = delete;

    void Report(const char* text, int level) override;
    void ReportTo(const char* text, int level, int) override { Report(text, level); }
    int Ask(const char* question, const char* unused, unsigned type) override;

    // Tells what was kept so far and starts again; the destructor tells the rest.
    void Tell();

private:
    Util::Stream* target;
    SeenReports seen;
    ReportCollector kept;
};
