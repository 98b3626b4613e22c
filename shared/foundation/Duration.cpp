/*
 * Makes durations from real seconds and the processor clock, and formats them through strftime.
 */
#include "foundation/Duration.h"

#include <cmath>
#include <ctime>
#include <vector>

namespace Util {

Duration Duration::FromSeconds(double seconds)
{
    const double scaled = seconds * 1000000.0;
    // The cast cuts toward zero, so a half is first added away from zero: -1.5 becomes -2.0, then
    // -2.
    return Duration(static_cast<std::int64_t>(seconds > 0 ? scaled + 0.5 : scaled - 0.5));
}

String Duration::Format(const char* format) const
{
    if (!format || !*format)
        return {};
    // Negated as unsigned, because the lowest 64-bit value has no positive counterpart in the
    // signed type.
    const std::uint64_t magnitude =
        microseconds < 0 ? 0 - static_cast<std::uint64_t>(microseconds) : static_cast<std::uint64_t>(microseconds);
    const std::time_t seconds = static_cast<std::time_t>(magnitude / 1000000);
    std::tm broken{};
    if (!gmtime_r(&seconds, &broken))
        return {};
    // strftime gives 0 both for a result that does not fit and for an empty
    // result; a generous buffer tells the two apart.
    std::vector<char> buffer(81);
    std::size_t length = 0;
    while ((length = std::strftime(buffer.data(), buffer.size(), format, &broken)) == 0) {
        // From 81 the size doubles up to 82944; only then does a zero length count as empty text.
        if (buffer.size() > 64 * 1024)
            return {};
        buffer.resize(buffer.size() * 2);
    }
    String text(buffer.data(), length);
    return microseconds < 0 ? "-" + text : text;
}

Duration GetProcessCpuTime()
{
    timespec time{};
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time) != 0)
        return Duration(0);
    return Duration(static_cast<std::int64_t>(time.tv_sec) * 1000000 + time.tv_nsec / 1000);
}

}  // namespace Util
