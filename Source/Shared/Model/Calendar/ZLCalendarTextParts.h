#pragma once

// Pieces shared by the calendar's text forms (single dates, ranges). Used by the calendar's
// own source files only. Every name lookup is bounds-checked: a date carrying an index the
// calendar does not have gets an empty name.

#include <cstdint>
#include <string>

class ZLCalendar;
class ZLDate;
class ZLEra;
class ZLWeekday;

namespace ZLCalendarText {

// Decimal text independent of the process locale.
std::string Decimal(long long value);
// "%.2f" independent of the process locale.
std::string TwoDecimals(double value);

const ZLEra* EraOf(const ZLCalendar& calendar, const ZLDate& date);
const ZLWeekday* WeekdayOf(const ZLCalendar& calendar, const ZLDate& date);
bool InLastEra(const ZLCalendar& calendar, const ZLDate& date);
std::string EraShortName(const ZLCalendar& calendar, const ZLDate& date);
std::string WeekdayName(const ZLCalendar& calendar, const ZLDate& date, bool shortName);
std::string MonthName(const ZLCalendar& calendar, const ZLDate& date, bool shortName);

// One of the numeric date formats ("%d/%m/%Y", "%m/%d/%Y", "%Y-%m-%d") filled with the date:
// day and month on two digits, the year on at least four.
std::string NumericDate(const ZLDate& date, const std::string& dateFormat);

// Seconds from the calendar's zero date to the date, saturated.
std::int64_t ZeroOffset(const ZLCalendar& calendar, const ZLDate& date);

}
