#pragma once

// Progress of long work, reported as done out of total to the calling thread's
// current progress receiver. Reports that would not change the whole-number
// percentage are dropped before any text is formatted.

#include <atomic>
#include <cstdint>

#include "foundation/String.h"

namespace Util {

class Stream;

class ProgressReporter {
public:
    virtual ~ProgressReporter() = default;

    // done * 100 / total, rounded down; the last percentage when total is 0 or
    // the result is above 100.
    unsigned GetPercent(std::uint64_t done, std::uint64_t total) const;
    unsigned GetLastPercent() const { return lastPercent.load(); }

    // The base shows "[p%] text done/total" (or "p%") on a console standard output.
    virtual void Report(std::uint64_t done, std::uint64_t total, const char* text);

protected:
    std::atomic<unsigned> lastPercent{0};  // the default reporter is shared by threads
};

// The calling thread's current reporter (the shared default until set).
// Leaves the thread's last error code unchanged.
ProgressReporter& GetProgressReporter();
// Makes reporter current for the calling thread and remembers the previous one;
// returns the previous one.
ProgressReporter* SetProgressReporter(ProgressReporter* reporter);
// Ends a change made by SetProgressReporter: the reporter it remembered becomes
// current again.
void RestoreProgressReporter();

// Makes a reporter current for a scope.
class PushProgressReporter {
public:
    explicit PushProgressReporter(ProgressReporter& reporter) : previous(SetProgressReporter(&reporter)) {}
    ~PushProgressReporter() { SetProgressReporter(previous); }
    PushProgressReporter(const PushProgressReporter&) = delete;
    PushProgressReporter& operator=(const PushProgressReporter&) = delete;

private:
    ProgressReporter* previous;
};

// For its lifetime the calling thread's console reports (the base's) take
// standard output as it was when it was made: work that reports every
// percentage asks once whether a console shows them. Scopes nest.
class ConsoleCheckedOnce {
public:
    ConsoleCheckedOnce();
    ~ConsoleCheckedOnce();
    ConsoleCheckedOnce(const ConsoleCheckedOnce&) = delete;
    ConsoleCheckedOnce& operator=(const ConsoleCheckedOnce&) = delete;

private:
    int previous;
};

// From now on the base's reports show nothing on the console, for every thread:
// a windowed program shows its progress in its windows, never on the terminal
// it was started from.
void KeepProgressOffTheConsole();

// Reports to the current reporter; format may be null.
void ReportProgress(std::uint64_t done, std::uint64_t total, const char* format = nullptr, ...) ORVANE_PRINTF(3, 4);
// Progress of a stream: its position out of its size in bytes.
void ReportStreamProgress(Stream& stream, const char* format = nullptr, ...) ORVANE_PRINTF(2, 3);

}  // namespace Util
