/*
 * Turns done-of-total counts into whole percents and passes them on, either dropping those that
 * would fall back or squeezing them into the part from..to of an outer reporter.
 */
#include "ui/roomcorrection/OperationProgress.h"

#include <algorithm>

namespace Tulme {

namespace {

constexpr unsigned fullScale = 100;

unsigned Percent(std::uint64_t done, std::uint64_t total)
{
    return total == 0 ? 0 : unsigned(std::min<std::uint64_t>(done * fullScale / total, fullScale));
}

}  // namespace

void RisingProgress::Report(std::uint64_t done, std::uint64_t total, const char* text)
{
    const unsigned percent = Percent(done, total);
    // An equal percent still passes, so a new text shows without progress.
    if (total == 0 || percent < lastPercent)
        return;
    lastPercent = percent;
    shown.Report(percent, fullScale, text);
}

void RisingProgress::Advance(int points)
{
    Report(std::min(lastPercent.load() + unsigned(std::max(points, 0)), fullScale), fullScale, nullptr);
}

ProgressSpan::ProgressSpan(unsigned from, unsigned to)
    : whole(Util::GetProgressReporter()), from(from), to(std::max(from, to)), current(*this)
{
}

void ProgressSpan::Report(std::uint64_t done, std::uint64_t total, const char* text)
{
    if (total == 0)
        return;
    lastPercent = Percent(done, total);
    // With from 10 and to 30, a report of 50% shows as 20.
    whole.Report(from + (to - from) * lastPercent / fullScale, fullScale, text);
}

}  // namespace Tulme
