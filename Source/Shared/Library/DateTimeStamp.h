#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace FMLibrary {

// A calendar-free wall-clock date and time: year, month 1-12, day 1-31, hour 0-23,
// minute 0-59, second 0-60. No time zone is stored and no range is checked.
class DateTimeStamp {
public:
    // The current time in UTC.
    DateTimeStamp();
    DateTimeStamp(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                  int32_t second) noexcept;
    // Reads "year-month-day hour:minute:second", anything after the seconds ignored.
    // Throws std::invalid_argument when a field does not begin with a number and
    // std::out_of_range when one does not fit an int; callers reading stored dates
    // catch that and substitute their own default (or use TryParse).
    explicit DateTimeStamp(const std::string& text);

    // The same reading as the text constructor, without an exception.
    static std::optional<DateTimeStamp> TryParse(const std::string& text) noexcept;

    // The current local time.
    static DateTimeStamp NowLocal();
    static std::string NowUtcString();
    // From now on the current time is this moment (seconds since 1970): for fuzzing, whose runs
    // must repeat exactly. A negative value goes back to the system clock.
    static void FixNow(int64_t secondsSince1970);
    static bool IsNowFixed();

    // "2019-03-07 09:05:02 +0000"; the suffix is written even for a local stamp.
    std::string ToString() const;

    // 0 when first is earlier, 1 when later, 2 when equal.
    static int Compare(const DateTimeStamp& first, const DateTimeStamp& second) noexcept;

    int32_t Year() const noexcept { return m_year; }
    int32_t Month() const noexcept { return m_month; }
    int32_t Day() const noexcept { return m_day; }
    int32_t Hour() const noexcept { return m_hour; }
    int32_t Minute() const noexcept { return m_minute; }
    int32_t Second() const noexcept { return m_second; }

    bool operator==(const DateTimeStamp&) const = default;

private:
    int32_t m_year = 0;
    int32_t m_month = 0;
    int32_t m_day = 0;
    int32_t m_hour = 0;
    int32_t m_minute = 0;
    int32_t m_second = 0;
};

}
