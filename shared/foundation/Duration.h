#pragma once

// A signed span of time in microseconds: the difference of two time stamps,
// the interval of a timecode, the processor time of the process.

#include "foundation/String.h"

#include <cstdint>

namespace Util {

class Duration {
public:
    constexpr explicit Duration(std::int64_t microseconds = 0) : microseconds(microseconds) {}

    constexpr std::int64_t GetMicroseconds() const { return microseconds; }
    constexpr operator std::int64_t() const { return microseconds; }

    // Seconds (rounded half away from zero to whole microseconds).
    static Duration FromSeconds(double seconds);

    // The whole seconds broken down as a UTC time after 1970 and put through
    // strftime ("%H:%M:%S" gives 01:02:03 for 3723 s). A negative duration is
    // "-" and the text of its magnitude; a format that gives no text gives "".
    String Format(const char* format) const;

private:
    std::int64_t microseconds;
};

// The processor time (user and system) the process has used so far.
Duration GetProcessCpuTime();

}  // namespace Util
