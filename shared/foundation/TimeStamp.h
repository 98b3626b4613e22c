#pragma once

// A point in time: seconds since 1970-01-01 00:00 UTC with microseconds, taken
// from the system clock or built from a local date and time, shown in local
// time through strftime patterns such as "%Y-%m-%d %H:%M:%S".

#include "foundation/String.h"

#include <cstdint>

namespace Util {

class TimeStamp {
public:
    // Not valid; formats as "".
    TimeStamp() = default;
    // A local date and time (month 1-12); daylight saving as the time zone
    // rules say. Not valid when the system cannot represent it.
    TimeStamp(int year, int month, int day, int hour, int minute, int second);

    // Seconds since 1970 (UTC), no microseconds; valid when the time converts
    // to local time.
    explicit TimeStamp(std::int64_t secondsSince1970);
    // Microseconds since 1970 (UTC).
    static TimeStamp FromMicroseconds(std::uint64_t microsecondsSince1970);
    // The current time of the system clock.
    static TimeStamp Now();
    // Seconds since 1970 (UTC); valid when the time converts to local time.
    static TimeStamp FromSeconds(std::int64_t seconds, std::int32_t microseconds = 0);

    // The stamp's local time through strftime; "" for a stamp that is not valid.
    String Format(const char* pattern) const;

    // The difference in microseconds.
    std::int64_t operator-(const TimeStamp& other) const;

    bool IsValid() const { return valid; }
    std::int64_t GetSeconds() const { return seconds; }
    std::int32_t GetMicroseconds() const { return microseconds; }

private:
    std::int64_t seconds = 0;
    std::int32_t microseconds = 0;
    bool valid = false;
};

// When the program was built (local time of the build machine).
TimeStamp GetBuildTime();

// The local time named by the compiler's date and time texts ("Oct 16 2023",
// "14:58:52"); the current time when the month is not one of "Jan" to "Dec".
TimeStamp BuildTimeFrom(const char* date, const char* time);

}  // namespace Util
