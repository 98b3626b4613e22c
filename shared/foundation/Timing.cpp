/*
 * Counts time from a base that the first reading in the process stores; the millisecond reading
 * and the delay both build on it.
 */
#include "foundation/Timing.h"

#include "platform/Clock.h"

#include <atomic>
#include <limits>

namespace WinUtil {
namespace {

constexpr std::int64_t kNoBase = std::numeric_limits<std::int64_t>::min();
std::atomic<std::int64_t> base{kNoBase};

}  // namespace

std::int64_t GetMicroseconds()
{
    std::int64_t now = Platform::CurrentClock().NowMicroseconds();
    std::int64_t expected = kNoBase;
    // The exchange succeeds only while base still holds kNoBase, so threads racing on the first
    // call end up with one common zero point.
    base.compare_exchange_strong(expected, now);
    return now - base.load();
}

std::int64_t GetMilliseconds()
{
    return GetMicroseconds() / 1000;
}

void Delay(std::int64_t microseconds)
{
    if (microseconds <= 0)
        return;
    Platform::Clock& clock = Platform::CurrentClock();
    std::int64_t target = GetMicroseconds() + microseconds;
    while (target - GetMicroseconds() > 9999)
        clock.Sleep(10'000);
    while (GetMicroseconds() < target)
        clock.Sleep(0);
}

}  // namespace WinUtil
