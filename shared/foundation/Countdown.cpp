/*
 * Turns the passed and total time of a wait into a percentage and a number of seconds for
 * ReportProgress.
 */
#include "foundation/Countdown.h"

#include "foundation/Progress.h"

#include <algorithm>

namespace Util {

void ReportCountdown(const char* text, std::int64_t passedMicroseconds, std::int64_t totalMicroseconds)
{
    const std::int64_t total = std::max<std::int64_t>(totalMicroseconds, 1);
    const std::int64_t passed = std::clamp<std::int64_t>(passedMicroseconds, 0, total);
    // Rounds up, so 1'200'000 left shows 2.
    const std::int64_t secondsLeft = (total - passed + 999'999) / 1'000'000;
    ReportProgress(static_cast<std::uint64_t>(passed * 100 / total), 100, "%s %d", text, static_cast<int>(secondsLeft));
}

}  // namespace Util
