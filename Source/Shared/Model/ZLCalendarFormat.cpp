// The single-date text of a calendar: what the parser shows as the text of the date it
// read. Only the plain forms live here so far; the conversions of user patterns, range
// ends and large years come with the rest of date formatting.

#include "Model/ZLCalendar.h"

#include "Model/ZLCalendarMath.h"
#include "Model/ZLEra.h"
#include "Model/ZLMonth.h"
#include "Model/ZLWeekday.h"

#include <cstdio>

using namespace ZLCalendarMath;

namespace {

// The sign counts towards the printed width, so negative values get three places: -5 prints as -05
// and 5 as 05. Longer numbers are not cut.
std::string TwoDigits(long long value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, value < 0 ? "%03lld" : "%02lld", value);
    return buffer;
}

std::string Decimal(long long value)
{
    return std::to_string(value);
}

std::string TimeOfDay(const ZLDate& date, const std::string& timeFormat, int hoursInDay)
{
    const int precision = date.precision;
    if (timeFormat.find("%I") != std::string::npos) {
        // Tested before the precision, so hour 24 reads as midnight even for a date that carries
        // minutes or seconds.
        if (date.hour == 24) {
            return "midnight";
        }
        // Half of the calendar's own day, which need not have 24 hours: with 20 hours, hour 13
        // becomes 3pm. A day of 0 or 1 hours gives half 0 and has to leave here, because the
        // modulo below divides by it.
        const int half = hoursInDay / 2;
        if (half <= 0) {
            return std::string();
        }
        int hour = date.hour % half;
        // The first hour of each half shows as the length of the half: in a 24-hour day 0 gives
        // 12am and 12 gives 12pm.
        if (hour == 0) {
            hour = half;
        }
        const char* suffix = date.hour < half ? "am" : "pm";
        switch (precision) {
        case ZLDatePrecisionSecond:
            return Decimal(hour) + ":" + TwoDigits(date.minute) + ":" + TwoDigits(date.second) + suffix;
        case ZLDatePrecisionMinute:
            return Decimal(hour) + ":" + TwoDigits(date.minute) + suffix;
        case ZLDatePrecisionHour:
            return Decimal(hour) + suffix;
        default:
            return std::string();
        }
    }
    switch (precision) {
    case ZLDatePrecisionSecond:
        return Decimal(date.hour) + ":" + TwoDigits(date.minute) + ":" + TwoDigits(date.second);
    case ZLDatePrecisionMinute:
        return Decimal(date.hour) + ":" + TwoDigits(date.minute);
    case ZLDatePrecisionHour:
        return Decimal(date.hour) + ":00";
    default:
        return std::string();
    }
}

// Shortens years above one million. A remainder too small to matter is dropped, otherwise two
// decimals are kept: 5000999 gives "5 million", 5250000 gives "5.25 million" and 2500000000 gives
// "2.50 billion". Exactly 1000000000 still falls in the lower range and gives "1000 million".
std::string BigYear(std::int64_t year)
{
    char buffer[64];
    if (year <= 1000000) {
        return Decimal(year);
    }
    if (year <= 1000000000) {
        if (year % 1000000 < 1000) {
            return Decimal(year / 1000000) + " million";
        }
        std::snprintf(buffer, sizeof buffer, "%.2f million", static_cast<double>(year) / 1e6);
        return buffer;
    }
    if (year % 1000000000 <= 999999) {
        return Decimal(year / 1000000000) + " billion";
    }
    std::snprintf(buffer, sizeof buffer, "%.2f billion", static_cast<double>(year) / 1e9);
    return buffer;
}

}

std::string ZLCalendar::FormatDate(const ZLDate& date) const
{
    return FormatDateWithFormats(date, mDateFormatString, mTimeFormatString, mMonthFormatString,
                                 GetDateFormatIncludeDayName());
}

std::string ZLCalendar::FormatDateWithFormats(const ZLDate& date, const std::string& dateFormat,
                                              const std::string& timeFormat, const std::string& monthFormat,
                                              bool includeDayName) const
{
    // Dates from elsewhere may carry indexes this calendar does not have: such names print empty.
    const ZLEra* era = date.era >= 0 && date.era < mEraCount ? GetEras()[date.era] : nullptr;
    const ZLMonth* month = date.month >= 1 && date.month <= mMonthCount ? GetMonths()[date.month - 1] : nullptr;
    const ZLWeekday* weekday =
        date.weekday >= 0 && date.weekday < mWeekdayCount ? GetWeekdays()[date.weekday] : nullptr;
    const bool lastEra = date.era == mEraCount - 1;
    const std::string eraShort = era ? era->GetShortName() : std::string();
    // Dates in the last era carry no era name; for other eras the suffix brings its own leading
    // space.
    const std::string eraSuffix = lastEra ? std::string() : " " + eraShort;
    const std::int64_t offset = SatSub(date.timestamp, mZeroDate.timestamp);
    // An unusable calendar may have zero lengths here; 1 keeps the divisions below defined.
    const std::int64_t secondsPerDay = mSecondsPerDay > 0 ? mSecondsPerDay : 1;
    const std::int64_t secondsPerWeek = mSecondsPerWeek > 0 ? mSecondsPerWeek : 1;
    const int precision = date.precision;

    // Type 0 prints a calendar date from the date's components. The other types count from the
    // zero date through offset, as a clock (3), as days (2) or as weeks (default).
    switch (static_cast<int>(GetCalendarType())) {
    case 3: {
        // Division truncates towards zero, so hours carries the sign and the smaller parts are
        // made positive: offset -3700 gives -1, 1 and 40, printed as -01:01:40.
        const std::int64_t hours = offset / 3600;
        const std::int64_t minutesLeft = offset / 60 - hours * 60;
        const std::int64_t minutes = minutesLeft < 0 ? -minutesLeft : minutesLeft;
        const std::int64_t seconds = offset % 60 < 0 ? -(offset % 60) : offset % 60;
        if (precision == ZLDatePrecisionHour) {
            return TwoDigits(hours) + ":00:00";
        }
        if (precision == ZLDatePrecisionMinute) {
            // Within the hour before zero, hours is 0 and loses its sign, so the minus is added by
            // hand. The range ends at -60 because -59 to -1 show zero minutes and would read
            // -00:00:00.
            const std::string sign = offset >= -3599 && offset <= -60 ? "-" : "";
            return sign + TwoDigits(hours) + ":" + TwoDigits(minutes) + ":00";
        }
        // With seconds shown, the added minus is needed from -1 on: offset -1830 prints as
        // -00:30:30.
        const std::string sign = offset >= -3599 && offset <= -1 ? "-" : "";
        return sign + TwoDigits(hours) + ":" + TwoDigits(minutes) + ":" + TwoDigits(seconds);
    }
    case 2: {
        if (precision == ZLDatePrecisionDay) {
            return "Day " + Decimal(offset / secondsPerDay);
        }
        // Rounding down puts a time shortly before the zero date on the previous day: offset -3600
        // in a day of 86400 seconds gives Day -1, not Day 0.
        return TimeOfDay(date, timeFormat, GetHoursInDay()) + " Day " + Decimal(FloorDiv(offset, secondsPerDay));
    }
    case 0: {
        if (precision == ZLDatePrecisionYear) {
            if (date.year <= 1000000) {
                return Decimal(date.year) + eraSuffix;
            }
            // A shortened year names its era even in the last one, unlike every other text of this
            // type.
            return BigYear(date.year) + " " + eraShort;
        }
        // Either pattern alone is enough to switch to short month names, and the match is exact.
        const bool shortMonth = dateFormat == "%d %b %Y" || monthFormat == "%b %Y";
        const std::string monthName = month ? (shortMonth ? month->GetShortName() : month->GetName()) : std::string();
        if (precision == ZLDatePrecisionMonth) {
            return monthName + " " + Decimal(date.year) + eraSuffix;
        }
        if (precision < ZLDatePrecisionYear || precision > ZLDatePrecisionSecond) {
            return std::string();
        }
        std::string text;
        if (includeDayName && weekday) {
            text += static_cast<int>(GetDateFormat()) == 2 ? weekday->GetName() : weekday->GetShortName();
            text += " ";
        }
        // Only these three patterns are filled in literally. Each contains all three placeholders,
        // so every find below succeeds; with any other pattern replace could get npos and throw. 5
        // March 812 in the first one becomes 05/03/0812.
        if (dateFormat == "%d/%m/%Y" || dateFormat == "%m/%d/%Y" || dateFormat == "%Y-%m-%d") {
            std::string body = dateFormat;
            char year[32];
            std::snprintf(year, sizeof year, "%04lld", static_cast<long long>(date.year));
            body.replace(body.find("%d"), 2, TwoDigits(date.day));
            body.replace(body.find("%m"), 2, TwoDigits(date.month));
            body.replace(body.find("%Y"), 2, year);
            text += body;
        } else {
            // Any other pattern gives day, month name and year in this fixed order.
            text += Decimal(date.day) + " " + monthName + " " + Decimal(date.year);
        }
        if (precision >= ZLDatePrecisionHour) {
            text += " " + TimeOfDay(date, timeFormat, GetHoursInDay());
        }
        // The era closes the whole text, after the time if there is one, as in "5 March 44 10:30
        // BC".
        return text + eraSuffix;
    }
    default: {
        const std::string weekdayName = weekday ? weekday->GetName() : std::string();
        if (precision == ZLDatePrecisionWeek) {
            return "Week " + Decimal(offset / secondsPerWeek);
        }
        const std::int64_t weekdayCount = mWeekdayCount > 0 ? mWeekdayCount : 1;
        if (precision == ZLDatePrecisionDay) {
            // Whole days are taken first and then grouped by the calendar's week length, rounding
            // down: with seven weekdays, 10 days after zero is Week 1 and 1 day before it is Week
            // -1.
            return weekdayName + " Week " + Decimal(FloorDiv(offset / secondsPerDay, weekdayCount));
        }
        return TimeOfDay(date, timeFormat, GetHoursInDay()) + " " + weekdayName + " Week " +
               Decimal(FloorDiv(offset, secondsPerWeek));
    }
    }
}
