/*
 * Converts between local calendar time, seconds since 1970 and formatted text. A stamp holds whole
 * seconds, a microsecond part and a valid flag; outside Now, the flag depends on whether
 * localtime_r can express the seconds as local time. Format relies on that flag and gives empty
 * text for an invalid stamp.
 */
#include "foundation/TimeStamp.h"

#include "foundation/Exception.h"

#include <cstdio>
#include <ctime>
#include <vector>

namespace Util {
namespace {

// Patterns that give no text at all would make the buffer grow for ever.
constexpr size_t kLargestFormatBuffer = 81 << 10;

}  // namespace

TimeStamp::TimeStamp(int year, int month, int day, int hour, int minute, int second)
{
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    // A negative value lets mktime work out whether daylight saving time applies on that date.
    local.tm_isdst = -1;
    // mktime carries fields beyond their range over, so month 13 of 2023 becomes January 2024 and
    // is not refused.
    std::time_t result = std::mktime(&local);
    std::tm back{};
    valid = result != static_cast<std::time_t>(-1) && localtime_r(&result, &back) != nullptr;
    seconds = valid ? static_cast<std::int64_t>(result) : 0;
    if (!valid)
        BreakIfDebugging();
}

TimeStamp TimeStamp::Now()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    TimeStamp stamp;
    stamp.seconds = now.tv_sec;
    stamp.microseconds = static_cast<std::int32_t>(now.tv_nsec / 1000);
    stamp.valid = true;
    return stamp;
}

TimeStamp::TimeStamp(std::int64_t secondsSince1970) : TimeStamp(FromSeconds(secondsSince1970)) {}

TimeStamp TimeStamp::FromMicroseconds(std::uint64_t microsecondsSince1970)
{
    // 1,500,000 becomes 1 second and 500,000 microseconds; the remainder stays below one million.
    return FromSeconds(static_cast<std::int64_t>(microsecondsSince1970 / 1000000),
                       static_cast<std::int32_t>(microsecondsSince1970 % 1000000));
}

TimeStamp TimeStamp::FromSeconds(std::int64_t seconds, std::int32_t microseconds)
{
    TimeStamp stamp;
    std::time_t time = static_cast<std::time_t>(seconds);
    std::tm local{};
    stamp.seconds = seconds;
    stamp.microseconds = microseconds;
    stamp.valid = localtime_r(&time, &local) != nullptr;
    return stamp;
}

String TimeStamp::Format(const char* pattern) const
{
    std::time_t time = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (!valid || !pattern || !localtime_r(&time, &local))
        return {};
    // strftime returns 0 both when the buffer is too small and when the text is empty, so 0 means
    // trying double the size. The last size tried is 82,944 bytes.
    for (size_t size = 81; size <= kLargestFormatBuffer; size *= 2) {
        std::vector<char> buffer(size);
        size_t length = std::strftime(buffer.data(), size, pattern, &local);
        if (length > 0)
            return String(buffer.data(), length);
    }
    return {};
}

std::int64_t TimeStamp::operator-(const TimeStamp& other) const
{
    // The microsecond parts may differ by a negative amount: 2 s 100 µs minus 1 s 900 µs is
    // 1,000,000 - 800 = 999,200. The valid flags are not consulted.
    return (seconds - other.seconds) * 1'000'000 + (microseconds - other.microseconds);
}

TimeStamp BuildTimeFrom(const char* date, const char* time)
{
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char month[4] = {};
    int day = 0, year = 0, hour = 0, minute = 0, second = 0;
    // Reads the form of __DATE__, such as "Jan  5 2024"; %d skips the blank that pads a
    // single-digit day. The width 3 leaves room for the NUL in month.
    std::sscanf(date, "%3s %d %d", month, &day, &year);
    std::sscanf(time, "%d:%d:%d", &hour, &minute, &second);
    int index = FindString(month, months, 12);
    if (index < 0) {
        BreakIfDebugging();
        return TimeStamp::Now();
    }
    // The table index starts at 0, the constructor's month at 1.
    return TimeStamp(year, index + 1, day, hour, minute, second);
}

}  // namespace Util
