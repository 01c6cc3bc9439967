// Dates as text: the percent-pattern engine behind tick labels and range ends, the single-date
// text of each calendar type, times of day, range ends and the word forms of huge years.
//
// Every number is written with std::to_chars (through the string utilities), never printf, so
// that a process locale with a decimal comma or digit grouping cannot change a stored or shown
// date. Names are read from the calendar's lists only through the bounds-checked lookups
// below: a date from another calendar prints empty names instead of reading past a list.

#include "Model/Calendar/ZLCalendar.h"

#include "Library/FMStringUtilities.h"
#include "Model/Calendar/ZLCalendarMath.h"
#include "Model/Calendar/ZLCalendarTextParts.h"
#include "Model/Calendar/ZLEra.h"
#include "Model/Calendar/ZLMonth.h"
#include "Model/Calendar/ZLTimeSpan.h"
#include "Model/Calendar/ZLWeekday.h"

#include <charconv>
#include <cstdint>

using FMLibrary::FormatFourDigits;
using FMLibrary::FormatTwoDigits;
using FMLibrary::ReplaceAll;
using namespace ZLCalendarMath;
using namespace ZLCalendarText;

namespace ZLCalendarText {

std::string Decimal(long long value)
{
    return FMLibrary::IntToString(value);
}

// to_chars rounds the exact binary value as printf does, without its locale.
std::string TwoDecimals(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    if (result.ec != std::errc()) {
        return std::string();
    }
    return std::string(buffer, result.ptr);
}

const ZLEra* EraOf(const ZLCalendar& calendar, const ZLDate& date)
{
    const auto& eras = calendar.GetEras();
    return date.era >= 0 && date.era < static_cast<int>(eras.size()) ? eras[date.era] : nullptr;
}

const ZLWeekday* WeekdayOf(const ZLCalendar& calendar, const ZLDate& date)
{
    const auto& weekdays = calendar.GetWeekdays();
    return date.weekday >= 0 && date.weekday < static_cast<int>(weekdays.size()) ? weekdays[date.weekday]
                                                                                  : nullptr;
}

bool InLastEra(const ZLCalendar& calendar, const ZLDate& date)
{
    return date.era == static_cast<int>(calendar.GetEras().size()) - 1;
}

std::string EraShortName(const ZLCalendar& calendar, const ZLDate& date)
{
    const ZLEra* era = EraOf(calendar, date);
    return era ? era->GetShortName() : std::string();
}

std::string WeekdayName(const ZLCalendar& calendar, const ZLDate& date, bool shortName)
{
    const ZLWeekday* weekday = WeekdayOf(calendar, date);
    if (!weekday) {
        return std::string();
    }
    return shortName ? weekday->GetShortName() : weekday->GetName();
}

std::string MonthName(const ZLCalendar& calendar, const ZLDate& date, bool shortName)
{
    const ZLMonth* month = calendar.GetMonthByNumber(date.month);
    if (!month) {
        return std::string();
    }
    return shortName ? month->GetShortName() : month->GetName();
}

std::string NumericDate(const ZLDate& date, const std::string& dateFormat)
{
    std::string text = dateFormat;
    ReplaceAll(text, "%d", FormatTwoDigits(date.day));
    ReplaceAll(text, "%m", FormatTwoDigits(date.month));
    ReplaceAll(text, "%Y", FormatFourDigits(static_cast<long long>(date.year)));
    return text;
}

std::int64_t ZeroOffset(const ZLCalendar& calendar, const ZLDate& date)
{
    return SatSub(date.timestamp, calendar.GetZeroDate().timestamp);
}

}

namespace {

// The magnitude of an offset, which may be the one int64 without a positive counterpart.
std::uint64_t Magnitude(std::int64_t value)
{
    return value < 0 ? std::uint64_t(0) - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
}

// The year texts of the %G (long) and %g (short) conversions.
std::string PatternYear(std::int64_t year, bool longForm)
{
    const char* million = longForm ? " million" : "m";
    const char* billion = longForm ? " billion" : "b";
    if (year < 1000000) {
        return Decimal(year);
    }
    if (year < 1000000000) {
        if (year % 1000000 <= 999) {
            return Decimal(year / 1000000) + million;
        }
        return TwoDecimals(static_cast<double>(year) / 1e6) + million;
    }
    if (year % 1000000000 <= 999999) {
        return Decimal(year / 1000000000) + billion;
    }
    return TwoDecimals(static_cast<double>(year) / 1e9) + billion;
}

// Whether a range end is shown as the day before at hour HoursInDay: an exclusive end at
// midnight, unless the pattern uses the twelve-hour clock or the range is empty.
bool ShowsDayBefore(const ZLDate& end, const std::string& pattern, bool isEnd, const ZLDate& start)
{
    const bool midnight = end.hour == 0 && end.minute == 0 && end.second == 0;
    return isEnd && midnight && end.timestamp != start.timestamp && pattern.find("%I") == std::string::npos;
}

bool IsNumericDateFormat(const std::string& format)
{
    return format == "%d/%m/%Y" || format == "%m/%d/%Y" || format == "%Y-%m-%d";
}

}

// ---- Names ------------------------------------------------------------------------------

const ZLMonth* ZLCalendar::GetMonthByNumber(int number) const
{
    if (number < 1 || number > static_cast<int>(GetMonths().size())) {
        return nullptr;
    }
    return GetMonths()[number - 1];
}

std::string ZLCalendar::GetEraName(const ZLDate& date) const
{
    const ZLEra* era = EraOf(*this, date);
    return era ? era->GetName() : std::string();
}

std::string ZLCalendar::GetMonthName(const ZLDate& date) const
{
    return MonthName(*this, date, false);
}

std::string ZLCalendar::GetMonthShortName(const ZLDate& date) const
{
    return MonthName(*this, date, true);
}

std::string ZLCalendar::GetDayText(const ZLDate& date) const
{
    return Decimal(date.day);
}

// ---- Years ------------------------------------------------------------------------------

std::string ZLCalendar::FormatBigYear(const ZLDate& date) const
{
    const std::int64_t year = date.year;
    if (year <= 1000000) {
        return Decimal(year);
    }
    if (year <= 1000000000) {
        if (year % 1000000 < 1000) {
            return Decimal(year / 1000000) + " million";
        }
        return TwoDecimals(static_cast<double>(year) / 1e6) + " million";
    }
    if (year % 1000000000 <= 999999) {
        return Decimal(year / 1000000000) + " billion";
    }
    return TwoDecimals(static_cast<double>(year) / 1e9) + " billion";
}

// ---- Pattern engine ---------------------------------------------------------------------

std::string ZLCalendar::FormatWithPattern(const ZLDate& date, const std::string& pattern) const
{
    std::string text = pattern;
    if (text.find('%') == std::string::npos) {
        return text;
    }

    const int hoursInDay = GetHoursInDay();
    const bool evenDay = hoursInDay % 2 == 0;
    const int half = hoursInDay / 2;
    // An odd day, and a day too short to halve, shows the 24-hour values.
    const bool twelveHour = evenDay && half > 0;
    const std::int64_t offset = ZeroOffset(*this, date);
    const std::uint64_t magnitude = Magnitude(offset);
    const std::string negative = offset < 0 ? "-" : "";

    auto dayOfYear = [&]() {
        return Decimal(DaysBeforeMonth(date.month - 1, IsLeapYear(date.year, date.era)) + date.day);
    };

    // The order is part of the behaviour: text that one conversion inserts (a name holding
    // "%d", say) is expanded by every later one.
    auto replace = [&](const char* code, auto&& value) {
        if (text.find(code) != std::string::npos) {
            ReplaceAll(text, code, value());
        }
    };

    replace("%G", [&] { return PatternYear(date.year, true); });
    replace("%g", [&] { return PatternYear(date.year, false); });
    replace("%W", [&] { return Decimal(TruncDivSafe(date.day, mWeekdayCount) + 1); });
    replace("%i", [&] {
        const std::string name = WeekdayName(*this, date, false);
        return name.substr(0, name.empty() ? 0 : 1);
    });
    replace("%a", [&] { return WeekdayName(*this, date, true); });
    replace("%A", [&] { return WeekdayName(*this, date, false); });
    replace("%b", [&] { return MonthName(*this, date, true); });
    replace("%B", [&] { return MonthName(*this, date, false); });
    replace("%t", [&] { return EraShortName(*this, date); });
    replace("%T", [&] { return GetEraName(date); });
    replace("%E", [&] { return InLastEra(*this, date) ? std::string() : EraShortName(*this, date); });
    replace("%d", [&] { return FormatTwoDigits(date.day); });
    replace("%e", [&] { return Decimal(date.day); });
    replace("%H", [&] { return FormatTwoDigits(date.hour); });
    replace("%I", [&] {
        if (!twelveHour) {
            return FormatTwoDigits(date.hour);
        }
        const int hour = date.hour % half;
        return FormatTwoDigits(hour == 0 ? half : hour);
    });
    replace("%m", [&] { return FormatTwoDigits(date.month); });
    replace("%n", [&] { return Decimal(date.month); });
    replace("%M", [&] { return FormatTwoDigits(date.minute); });
    replace("%p", [&] {
        if (!twelveHour) {
            return std::string();
        }
        return std::string(date.hour < half ? "AM" : "PM");
    });
    replace("%S", [&] { return FormatTwoDigits(date.second); });
    replace("%y", [&] { return FormatTwoDigits(static_cast<long long>(date.year % 100)); });
    replace("%Y", [&] { return FormatFourDigits(static_cast<long long>(date.year)); });
    replace("%j", dayOfYear);
    replace("%w", [&] { return FormatTwoDigits(date.weekday); });
    replace("%Z", [&] { return Decimal(TruncDivSafe(offset, mSecondsPerWeek)); });
    replace("%z", [&] { return Decimal(TruncDivSafe(offset, mSecondsPerDay)); });
    replace("%x", [&] { return negative + FormatTwoDigits(static_cast<long long>(magnitude / 3600)); });
    replace("%v", [&] { return FormatTwoDigits(static_cast<int>(magnitude % 3600 / 60)); });
    replace("%u", [&] { return FormatTwoDigits(static_cast<int>(magnitude % 60)); });
    return text;
}

// ---- Times of day -----------------------------------------------------------------------

std::string ZLCalendar::FormatTimeOfDay(const ZLDate& date, const std::string& timePattern, int precision) const
{
    if (timePattern.find("%I") != std::string::npos) {
        // The end of the calendar's own day, as the parser reads "midnight" back: in a day of
        // other than 24 hours, hour 24 is an ordinary hour and hour HoursInDay the midnight.
        if (date.hour == GetHoursInDay()) {
            return "midnight";
        }
        const int half = GetHoursInDay() / 2;
        if (half <= 0) {
            // A one-hour day has no halves to name.
            return std::string();
        }
        const int hour = date.hour % half == 0 ? half : date.hour % half;
        const char* suffix = date.hour < half ? "am" : "pm";
        switch (precision) {
        case ZLDatePrecisionSecond:
            return Decimal(hour) + ":" + FormatTwoDigits(date.minute) + ":" + FormatTwoDigits(date.second) + suffix;
        case ZLDatePrecisionMinute:
            return Decimal(hour) + ":" + FormatTwoDigits(date.minute) + suffix;
        case ZLDatePrecisionHour:
            return Decimal(hour) + suffix;
        default:
            return std::string();
        }
    }
    if (timePattern == "%H%M") {
        return FormatTwoDigits(date.hour) + FormatTwoDigits(date.minute) + "h";
    }
    switch (precision) {
    case ZLDatePrecisionSecond:
        return Decimal(date.hour) + ":" + FormatTwoDigits(date.minute) + ":" + FormatTwoDigits(date.second);
    case ZLDatePrecisionMinute:
        return Decimal(date.hour) + ":" + FormatTwoDigits(date.minute);
    case ZLDatePrecisionHour:
        return Decimal(date.hour) + ":00";
    default:
        return std::string();
    }
}

// ---- Single dates -----------------------------------------------------------------------

std::string ZLCalendar::FormatDate(const ZLDate& date) const
{
    return FormatDateWithFormats(date, mDateFormatString, mTimeFormatString, mMonthFormatString,
                                 GetDateFormatIncludeDayName());
}

std::string ZLCalendar::FormatDateWithFormats(const ZLDate& date, const std::string& dateFormat,
                                              const std::string& timeFormat, const std::string& monthFormat) const
{
    return FormatDateWithFormats(date, dateFormat, timeFormat, monthFormat, GetDateFormatIncludeDayName());
}

void ZLCalendar::FormatDatePair(const ZLDate& first, const ZLDate& second, std::string& firstText,
                                std::string& secondText) const
{
    firstText = FormatDateWithFormats(first, std::string(), std::string(), std::string());
    secondText = FormatDateWithFormats(second, std::string(), std::string(), std::string());
}

std::string ZLCalendar::FormatDateWithFormats(const ZLDate& date, const std::string& dateFormat,
                                              const std::string& timeFormat, const std::string& monthFormat,
                                              bool includeDayName) const
{
    const std::int64_t offset = ZeroOffset(*this, date);
    const std::int64_t hoursInDay = GetHoursInDay();
    const std::int64_t weekdayCount = mWeekdayCount;
    const int precision = date.precision;
    const std::string eraSuffix = InLastEra(*this, date) ? std::string() : " " + EraShortName(*this, date);

    switch (static_cast<int>(GetCalendarType())) {
    case static_cast<int>(ZLCalendarType::ZeroHour): {
        const std::int64_t hours = offset / 3600;
        const std::int64_t minutes = static_cast<std::int64_t>(Magnitude(offset / 60 - hours * 60));
        const std::int64_t seconds = static_cast<std::int64_t>(Magnitude(offset % 60));
        const std::string hourText = FormatTwoDigits(static_cast<long long>(hours));
        if (precision == ZLDatePrecisionHour) {
            return hourText + ":00:00";
        }
        // Within the hour before zero the hour reads 00, so the sign goes in front.
        if (precision == ZLDatePrecisionMinute) {
            const std::string sign = offset >= -3599 && offset <= -60 ? "-" : "";
            return sign + hourText + ":" + FormatTwoDigits(static_cast<long long>(minutes)) + ":00";
        }
        const std::string sign = offset >= -3599 && offset <= -1 ? "-" : "";
        return sign + hourText + ":" + FormatTwoDigits(static_cast<long long>(minutes)) + ":" +
               FormatTwoDigits(static_cast<long long>(seconds));
    }
    case static_cast<int>(ZLCalendarType::FloatingDay): {
        if (precision == ZLDatePrecisionDay) {
            return "Day " + Decimal(TruncDivSafe(offset, mSecondsPerDay));
        }
        std::int64_t day = 0;
        if (precision == ZLDatePrecisionHour) {
            day = FloorDivSafe(offset / 3600, hoursInDay);
        } else if (precision == ZLDatePrecisionMinute) {
            day = FloorDivSafe(offset / 60, hoursInDay * 60);
        } else {
            day = FloorDivSafe(offset, mSecondsPerDay);
        }
        return FormatTimeOfDay(date, timeFormat, precision) + " Day " + Decimal(day);
    }
    case static_cast<int>(ZLCalendarType::Absolute):
        break;
    default: {
        // Floating Week, and any type value this version does not know.
        if (precision == ZLDatePrecisionWeek) {
            return "Week " + Decimal(TruncDivSafe(offset, mSecondsPerWeek));
        }
        const std::string weekdayName = WeekdayName(*this, date, false);
        std::int64_t week = 0;
        if (precision == ZLDatePrecisionDay) {
            week = FloorDivSafe(TruncDivSafe(offset, mSecondsPerDay), weekdayCount);
            return weekdayName + " Week " + Decimal(week);
        }
        if (precision == ZLDatePrecisionHour) {
            week = FloorDivSafe(offset / 3600, weekdayCount * hoursInDay);
        } else if (precision == ZLDatePrecisionMinute) {
            week = FloorDivSafe(offset / 60, weekdayCount * hoursInDay * 60);
        } else {
            week = FloorDivSafe(offset, mSecondsPerWeek);
        }
        return FormatTimeOfDay(date, timeFormat, precision) + " " + weekdayName + " Week " + Decimal(week);
    }
    }

    if (precision == ZLDatePrecisionYear) {
        if (date.year <= 1000000) {
            return Decimal(date.year) + eraSuffix;
        }
        // Huge years name their era even in the last one: "5 million AD".
        return FormatBigYear(date) + " " + EraShortName(*this, date);
    }
    const bool shortMonth = dateFormat == "%d %b %Y" || monthFormat == "%b %Y";
    const std::string monthName = MonthName(*this, date, shortMonth);
    if (precision == ZLDatePrecisionMonth) {
        return monthName + " " + Decimal(date.year) + eraSuffix;
    }
    if (precision < ZLDatePrecisionYear || precision > ZLDatePrecisionSecond) {
        return std::string();
    }

    std::string text;
    if (includeDayName) {
        text += WeekdayName(*this, date, static_cast<int>(GetDateFormat()) != static_cast<int>(ZLDateFormat::Long));
        text += " ";
    }
    if (IsNumericDateFormat(dateFormat)) {
        text += NumericDate(date, dateFormat);
    } else {
        text += Decimal(date.day) + " " + monthName + " " + Decimal(date.year);
    }
    if (precision >= ZLDatePrecisionHour) {
        text += " " + FormatTimeOfDay(date, timeFormat, precision);
    }
    return text + eraSuffix;
}

std::string ZLCalendar::FormatWholeDate(const ZLDate& date) const
{
    const std::string text = FormatDate(date);
    const auto readsBack = [&](const std::string& candidate) {
        bool ok = false;
        const ZLDate read = ParseWholeDate(candidate, ok);
        return ok && read.timestamp == date.timestamp;
    };
    if (GetCalendarType() != ZLCalendarType::Absolute || readsBack(text)) {
        return text;
    }
    // The whole reading takes a year of one or two digits, or a bare one of five or more, only
    // with its era, which the standard text leaves out in the last era ("Thu 5 May 5 AD"); a
    // year alone is written out in digits, since the words of a huge one name another year.
    std::string exact;
    if (date.precision == ZLDatePrecisionYear) {
        exact = Decimal(date.year) + " " + EraShortName(*this, date);
    } else if (InLastEra(*this, date)) {
        exact = text + " " + EraShortName(*this, date);
    }
    return !exact.empty() && readsBack(exact) ? exact : text;
}

// ---- Range ends -------------------------------------------------------------------------

std::string ZLCalendar::FormatEndDate(const ZLDate& end, const std::string& pattern, bool isEnd,
                                      const ZLDate& start) const
{
    if (!ShowsDayBefore(end, pattern, isEnd, start)) {
        return FormatWithPattern(end, pattern);
    }
    // An exclusive end at midnight names the day before, at its last hour: "1 Jan 24:00".
    std::string endPattern = pattern;
    ReplaceAll(endPattern, "%H", FormatTwoDigits(GetHoursInDay()));
    const ZLDate dayBefore = AddSpan(end, ZLTimeSpan(0, 0, 0, -1, 0, 0, 0));
    return FormatWithPattern(dayBefore, endPattern);
}

std::string ZLCalendar::FormatStringForRange(const ZLDate& end, const ZLDate& start) const
{
    const int precision = ZLFinerPrecision(end.precision, start.precision);
    std::string pattern;
    switch (static_cast<int>(GetCalendarType())) {
    case static_cast<int>(ZLCalendarType::Absolute):
        if (precision == ZLDatePrecisionMonth) {
            pattern = mMonthFormatString;
        } else if (precision == ZLDatePrecisionWeek || precision == ZLDatePrecisionDay) {
            pattern = "%a " + mDateFormatString;
        } else if (precision == ZLDatePrecisionHour || precision == ZLDatePrecisionMinute) {
            pattern = "%a " + mDateFormatString + " %H:%M";
        } else if (precision >= ZLDatePrecisionSecond) {
            pattern = "%a " + mDateFormatString + " %H:%M:%S";
        } else {
            pattern = "%G";
        }
        if (!InLastEra(*this, end) || !InLastEra(*this, start)) {
            pattern += " %t";
        }
        break;
    case static_cast<int>(ZLCalendarType::FloatingWeek):
        if (precision == ZLDatePrecisionDay) {
            pattern = "%A Week %Z";
        } else if (precision == ZLDatePrecisionHour || precision == ZLDatePrecisionMinute) {
            pattern = "%H:%M %A Week %Z";
        } else if (precision >= ZLDatePrecisionSecond) {
            pattern = "%H:%M:%S %A Week %Z";
        } else {
            pattern = "Week %Z";
        }
        break;
    case static_cast<int>(ZLCalendarType::FloatingDay):
        if (precision == ZLDatePrecisionHour || precision == ZLDatePrecisionMinute) {
            pattern = "%H:%M Day %z";
        } else if (precision >= ZLDatePrecisionSecond) {
            pattern = "%H:%M:%S Day %z";
        } else {
            pattern = "Day %z";
        }
        break;
    case static_cast<int>(ZLCalendarType::ZeroHour):
        // Elapsed time has no day to step back into: moving an end that falls on the calendar's
        // midnight back a day would show it 24 hours early, even before its start. The range
        // line shows a zero-hour end unchanged as well.
        return FormatWithPattern(end, "%x:%v:%u");
    default:
        break;
    }
    if (GetCalendarType() == ZLCalendarType::FloatingWeek || GetCalendarType() == ZLCalendarType::FloatingDay) {
        // %Z and %z truncate toward zero, which would give the week and the day just before the
        // zero date the number 0. These calendars count them -1 in single dates and range lines,
        // so the end's own number goes into the pattern, taken from the date that is shown.
        const ZLDate shown =
            ShowsDayBefore(end, pattern, true, start) ? AddSpan(end, ZLTimeSpan(0, 0, 0, -1, 0, 0, 0)) : end;
        const std::int64_t offset = ZeroOffset(*this, shown);
        ReplaceAll(pattern, "%Z", Decimal(FloorDivSafe(offset, mSecondsPerWeek)));
        ReplaceAll(pattern, "%z", Decimal(FloorDivSafe(offset, mSecondsPerDay)));
    }
    return FormatEndDate(end, pattern, true, start);
}

std::string ZLCalendar::FormatWholeEndDate(const ZLDate& end, const ZLDate& start) const
{
    const std::string text = FormatStringForRange(end, start);
    const auto readsBack = [&](const std::string& candidate) {
        bool ok = false;
        const ZLDate read = ParseWholeEndDate(candidate, ok);
        return ok && read.timestamp == end.timestamp;
    };
    // An empty range names the period it starts, which no end text can: it keeps its text.
    if (GetCalendarType() != ZLCalendarType::Absolute || end.timestamp == start.timestamp || readsBack(text)) {
        return text;
    }
    // The text names the last period inside the range, at the finer of the two precisions.
    ZLDate last = end;
    last.precision = ZLFinerPrecision(end.precision, start.precision);
    const std::string exact = FormatWholeDate(ShiftByPeriods(last, -1));
    return readsBack(exact) ? exact : text;
}

std::string ZLCalendar::FormatDateRangeWithPattern(const ZLDate& start, const ZLDate& end,
                                                   const std::string& pattern) const
{
    return FormatWithPattern(start, pattern) + " - " + FormatEndDate(end, pattern, true, start);
}
