#pragma once

// The progress of a room-correction operation as the user sees it: it only
// rises, from the operation's first step to its last, whatever the work
// under it reports. A span shows a step that reports its own 0-100% (the
// store before measuring) within a part of the whole.

#include "foundation/Progress.h"

namespace Tulme {

class RisingProgress : public Util::ProgressReporter {
public:
    explicit RisingProgress(Util::ProgressReporter& shown) : shown(shown) {}
    void Report(std::uint64_t done, std::uint64_t total, const char* text) override;
    // Moves the progress on by points (of 100).
    void Advance(int points);

private:
    Util::ProgressReporter& shown;
};

// While it lives, the thread's reports of 0-100% show as from..to of the
// reporter that was current.
class ProgressSpan : public Util::ProgressReporter {
public:
    ProgressSpan(unsigned from, unsigned to);
    void Report(std::uint64_t done, std::uint64_t total, const char* text) override;

private:
    Util::ProgressReporter& whole;
    unsigned from;
    unsigned to;
    Util::PushProgressReporter current;
};

}  // namespace Tulme
