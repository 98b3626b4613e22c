#pragma once

// The serial protocols' clock: monotonic microseconds since the first call in
// the process, and a precise delay that yields the processor while it waits.
// Both go through the platform's current clock (platform/Clock.h), which tests
// replace so that waits take no real time.

#include <cstdint>

namespace WinUtil {

std::int64_t GetMicroseconds();
std::int64_t GetMilliseconds();

// Waits at least microseconds: sleeps 10 ms at a time while more than 9,999
// microseconds remain, then yields until the time has passed. 0 or less
// returns at once.
void Delay(std::int64_t microseconds);

}  // namespace WinUtil
