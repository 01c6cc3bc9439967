// Durations as the user reads them, and the zoom scale that belongs to a unit word.

#include "Model/Calendar/ZLCalendar.h"

#include "Model/Calendar/ZLTimeSpan.h"

#include <cstdint>

namespace {

// The span cut to its count coarsest non-zero parts: 1 year and 300 days keeps the year.
ZLTimeSpan LeadingParts(const ZLTimeSpan& span, int count)
{
    std::int64_t ZLTimeSpan::* const parts[] = {&ZLTimeSpan::years, &ZLTimeSpan::months, &ZLTimeSpan::weeks,
                                                &ZLTimeSpan::days,  &ZLTimeSpan::hours,  &ZLTimeSpan::minutes,
                                                &ZLTimeSpan::seconds};
    ZLTimeSpan reduced;
    int kept = 0;
    for (auto part : parts) {
        if (kept >= count) {
            break;
        }
        if (span.*part != 0) {
            reduced.*part = span.*part;
            ++kept;
        }
    }
    return reduced;
}

}

std::string ZLCalendar::FormatSpan(const ZLTimeSpan& span) const
{
    return span.ToLongString();
}

std::string ZLCalendar::FormatSpanParts(const ZLTimeSpan& span, int count) const
{
    return LeadingParts(span, count).ToLongString();
}

std::string ZLCalendar::FormatSpanPartsShort(const ZLTimeSpan& span, int count) const
{
    return LeadingParts(span, count).ToShortString();
}

ZLTimeSpan ZLCalendar::ParseWholeSpan(const std::string& text, ZLWholeSpanReading& reading) const
{
    ZLTimeSpan::Units units;
    units.monthsPerYear = GetMonthCount();
    units.daysPerWeek = GetWeekdayCount();
    units.hoursPerDay = GetHoursInDay();
    return ZLTimeSpan::ReadWhole(text, units, reading);
}

double ZLCalendar::UnitScaleForUnit(const std::string& unit) const
{
    // One unit spans 400 pixels, except a billion years, which spans 20: the widest zoom
    // then still fits billions of years on a screen.
    const double year = static_cast<double>(GetAverageSecondsPerYear());
    if (unit == "billion") {
        return year * 1e9 / 20.0;
    }
    if (unit == "million") {
        return year * 1e6 / 400.0;
    }
    if (unit == "thousand") {
        return year * 1000.0 / 400.0;
    }
    if (unit == "century") {
        return year * 100.0 / 400.0;
    }
    if (unit == "decade") {
        return year * 10.0 / 400.0;
    }
    if (unit == "year") {
        return year / 400.0;
    }
    if (unit == "month") {
        return static_cast<double>(GetAverageSecondsPerMonth()) / 400.0;
    }
    if (unit == "week") {
        return static_cast<double>(GetSecondsPerWeek()) / 400.0;
    }
    if (unit == "day") {
        return static_cast<double>(GetSecondsPerDay()) / 400.0;
    }
    // The finest zooms do not follow the day's length.
    if (unit == "hour") {
        return 9.0;
    }
    if (unit == "minute") {
        return 0.15;
    }
    return 0.01;
}
