#pragma once

// A signed span of time in microseconds: the difference of two time stamps,
// the interval of a timecode, the processor time of the process.

#include "foundation/String.h"

#include <cstdint>

namespace Util {

class Duration {
public:
    constexpr explicit Duration(std::int64_t microseconds = 0) : microseconds(microseconds) {}
    // ((hours x 60 + minutes) x 60 + seconds) x 1000000 + microseconds.
    constexpr Duration(int hours, int minutes, int seconds, std::int64_t microseconds)
        : microseconds(((std::int64_t{hours} * 60 + minutes) * 60 + seconds) * 1000000 + microseconds)
    {
    }
    // Seconds as a real number, rounded half away from zero to whole microseconds.
    Duration(int hours, int minutes, double seconds)
        : Duration(FromSeconds(seconds + hours * 3600.0 + minutes * 60.0))
    {
    }

    constexpr std::int64_t GetMicroseconds() const { return microseconds; }
    // Subtracts in place and answers the result.
    constexpr Duration& operator-=(Duration other)
    {
        microseconds -= other.microseconds;
        return *this;
    }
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
