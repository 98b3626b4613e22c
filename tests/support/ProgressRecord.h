#pragma once

// A progress receiver that keeps every report with the current clock's time,
// for tests of what a long wait shows while it lasts.

#include "foundation/Progress.h"
#include "platform/Clock.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace TestSupport {

class ProgressRecord : public Util::ProgressReporter {
public:
    struct Seen {
        std::int64_t at;  // the current clock's microseconds
        unsigned percent;
        std::string text;
    };

    void Report(std::uint64_t done, std::uint64_t total, const char* text) override
    {
        lastPercent = GetPercent(done, total);
        seen.push_back({Platform::CurrentClock().NowMicroseconds(), lastPercent.load(), text ? text : ""});
    }

    // The longest time from `from` to the first report, between two reports,
    // or from the last report to `to`.
    std::int64_t LongestGap(std::int64_t from, std::int64_t to) const
    {
        std::int64_t longest = 0;
        std::int64_t last = from;
        for (const Seen& report : seen) {
            longest = std::max(longest, report.at - last);
            last = report.at;
        }
        return std::max(longest, to - last);
    }

    std::vector<Seen> seen;
};

}  // namespace TestSupport
