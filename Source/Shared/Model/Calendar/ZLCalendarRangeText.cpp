// The one line of text that names a date range. The end of a range is exclusive, so the text
// shows the last unit inside it (5 to 8 January reads "5 - 7 Jan"), writes what both ends
// share only once, names an era only where it is not the obvious one, and joins times of day
// so that a day shows once.

#include "Model/Calendar/ZLCalendar.h"

#include "Model/Calendar/ZLCalendarMath.h"
#include "Model/Calendar/ZLCalendarTextParts.h"
#include "Model/Calendar/ZLTimeSpan.h"

#include <cstdint>
#include <initializer_list>
#include <string_view>

using namespace ZLCalendarMath;
using namespace ZLCalendarText;

namespace {

// Both times on one day with the same am or pm: the start drops its suffix ("1:30 - 3:45pm").
void ShareSuffix(std::string& startTime, const std::string& endTime)
{
    // Without this guard the unsigned subtraction below would wrap round for a text shorter than
    // two characters.
    if (startTime.size() < 2 || endTime.size() < 2) {
        return;
    }
    // The last but one character is the 'a' of "am" or the 'p' of "pm". "1:30pm" and "3:45pm" both
    // give 'p', so the start becomes "1:30"; "13:30" gives '3' and stays whole, as does "11:30am"
    // before "1:15pm".
    const char startMark = startTime[startTime.size() - 2];
    const char endMark = endTime[endTime.size() - 2];
    if (startMark == endMark && (startMark == 'a' || startMark == 'p')) {
        startTime.resize(startTime.size() - 2);
    }
}

// The parts one after another, in a text sized once: a range is formatted for every event a
// view shows.
std::string Join(std::initializer_list<std::string_view> parts)
{
    // The parts are views, so the strings behind them must live until the call returns.
    // Temporaries written inside the caller's braces do, since they last to the end of the full
    // expression.
    std::size_t size = 0;
    for (std::string_view part : parts) {
        size += part.size();
    }
    std::string text;
    text.reserve(size);
    for (std::string_view part : parts) {
        text.append(part);
    }
    return text;
}

// Compares the calendar fields and not the timestamps, which differ between two times of one day.
// Era and year are included because day and month numbers recur.
bool SameDay(const ZLDate& a, const ZLDate& b)
{
    return a.era == b.era && a.year == b.year && a.month == b.month && a.day == b.day;
}

// Everything the forms of one range need, computed once.
class RangeText {
public:
    // Keeps references to the arguments, so the object must not outlive them. The finer of the two
    // precisions governs the whole range: a start known to the day and an end known to the minute
    // are treated as a range in minutes.
    RangeText(const ZLCalendar& calendar, const ZLDate& start, const ZLDate& end, const std::string& dateFormat,
              const std::string& timeFormat, const std::string& monthFormat)
        : calendar(calendar), start(start), end(end), dateFormat(dateFormat), timeFormat(timeFormat),
          monthFormat(monthFormat), precision(ZLFinerPrecision(start.precision, end.precision))
    {
    }

    std::string Build() const
    {
        // An empty range has to be caught before the forms below. They step the end back one unit,
        // which would put it before the start: 5 to 5 January would read "5 - 4 Jan".
        if (start.timestamp == end.timestamp) {
            return Single(start);
        }
        switch (static_cast<int>(calendar.GetCalendarType())) {
        case static_cast<int>(ZLCalendarType::FloatingDay):
            return FloatingDay();
        case static_cast<int>(ZLCalendarType::FloatingWeek):
            return FloatingWeek();
        case static_cast<int>(ZLCalendarType::Absolute):
            return Absolute();
        default:
            // Zero Hour counts plain hours: both ends as they are.
            return Single(start) + " - " + Single(end);
        }
    }

private:
    std::string Single(const ZLDate& date) const
    {
        // The range precision is not passed on here, unlike in Time, so a date shown alone is
        // formatted from what it holds itself.
        return calendar.FormatDateWithFormats(date, dateFormat, timeFormat, monthFormat);
    }

    // Both ends are written with the range's common precision, so they show the same detail even
    // where their own precisions differ.
    std::string Time(const ZLDate& date) const { return calendar.FormatTimeOfDay(date, timeFormat, precision); }

    ZLDate MovedBack(const ZLTimeSpan& span) const { return calendar.AddSpan(end, span); }

    // The end moved back one unit of the range precision, for the forms without times.
    ZLDate EndMinusYear() const { return MovedBack(ZLTimeSpan(-1, 0, 0, 0, 0, 0, 0)); }
    ZLDate EndMinusMonth() const { return MovedBack(ZLTimeSpan(0, -1, 0, 0, 0, 0, 0)); }
    // Also used by the midnight rule, so this one serves ranges with times as well.
    ZLDate EndMinusDay() const { return MovedBack(ZLTimeSpan(0, 0, 0, -1, 0, 0, 0)); }

    // An end at midnight (down to the range precision) is shown as hour HoursInDay of the day
    // before; its timestamp stays that day's start.
    ZLDate EndWithMidnightRule() const
    {
        // Minutes and seconds count only when the range is precise enough to show them. With hour
        // precision an end at 00:30 is still taken as midnight, while with minute precision it is
        // returned unchanged.
        bool midnight = end.hour == 0;
        if (precision >= ZLDatePrecisionMinute) {
            midnight = midnight && end.minute == 0;
        }
        if (precision >= ZLDatePrecisionSecond) {
            midnight = midnight && end.second == 0;
        }
        if (!midnight) {
            return end;
        }
        // In a day of 24 hours, an end at 00:00 on 6 January becomes hour 24 of 5 January. A range
        // from 22:00 on the 5th then passes SameDay and is written with one date. The hour is set
        // after the move, so Offset still sees a timestamp inside the 5th and yields that day's
        // number.
        ZLDate moved = EndMinusDay();
        moved.hour = calendar.GetHoursInDay();
        return moved;
    }

    std::int64_t Offset(const ZLDate& date) const { return ZeroOffset(calendar, date); }

    bool LastEra(const ZLDate& date) const { return InLastEra(calendar, date); }
    std::string Era(const ZLDate& date) const { return calendar.GetEraName(date); }
    std::string Year(const ZLDate& date) const { return calendar.FormatBigYear(date); }
    std::string Day(const ZLDate& date) const { return Decimal(date.day); }

    // ---- Floating Day ----

    std::string FloatingDay() const
    {
        const std::int64_t dayLength = calendar.GetSecondsPerDay();
        if (precision <= ZLDatePrecisionDay) {
            // The end is exclusive, hence the 1 taken off its day number. With days of 86400
            // seconds, offsets 172800 and 432000 give 2 and 5 - 1 = 4, so the text is "Day 2 - 4".
            // Equal numbers mean a single day, written as a plain date.
            const std::int64_t a = TruncDivSafe(Offset(start), dayLength);
            const std::int64_t b = TruncDivSafe(Offset(end), dayLength) - 1;
            return a == b ? Single(start) : "Day " + Decimal(a) + " - " + Decimal(b);
        }
        const ZLDate last = EndWithMidnightRule();
        // No 1 is taken off here, because EndWithMidnightRule has already moved an end at midnight
        // into the day before. Offsets can now fall inside a day, and a floor puts -3600 in day -1
        // where truncation would give day 0.
        const std::int64_t a = FloorDivSafe(Offset(start), dayLength);
        const std::int64_t b = FloorDivSafe(Offset(last), dayLength);
        std::string startTime = Time(start);
        const std::string endTime = Time(last);
        if (a == b) {
            // Dropping the suffix is left to the one-day form, such as "1:30 - 3:45pm Day 2".
            // Across days each time stands beside its own day and keeps its suffix.
            ShareSuffix(startTime, endTime);
            return startTime + " - " + endTime + " Day " + Decimal(a);
        }
        return startTime + " Day " + Decimal(a) + " - " + endTime + " Day " + Decimal(b);
    }

    // ---- Floating Week ----

    std::string FloatingWeek() const
    {
        const std::int64_t weekLength = calendar.GetSecondsPerWeek();
        // An exact test, so any other precision without hours takes the weekday form below. With
        // weeks of 604800 seconds, offsets 604800 and 2419200 give 1 and 4 - 1 = 3, written "Week
        // 1 - 3".
        if (precision == ZLDatePrecisionWeek) {
            const std::int64_t a = TruncDivSafe(Offset(start), weekLength);
            const std::int64_t b = TruncDivSafe(Offset(end), weekLength) - 1;
            return a == b ? Single(start) : "Week " + Decimal(a) + " - " + Decimal(b);
        }
        const bool withTimes = precision >= ZLDatePrecisionHour;
        // Without times the end always goes back a day, being exclusive; with times it moves only
        // from midnight, since an end at 15:45 already lies in the last day shown.
        const ZLDate last = withTimes ? EndWithMidnightRule() : EndMinusDay();
        const std::int64_t a = FloorDivSafe(Offset(start), weekLength);
        const std::int64_t b = FloorDivSafe(Offset(last), weekLength);
        const std::string startDay = WeekdayName(calendar, start, false);
        const std::string endDay = WeekdayName(calendar, last, false);
        const std::string weekA = " Week " + Decimal(a);
        const std::string weekB = " Week " + Decimal(b);

        if (!withTimes) {
            if (a != b) {
                return startDay + weekA + " - " + endDay + weekB;
            }
            // The week numbers are equal here, so equal weekday names mean one day, which is
            // written once: "Monday Week 1", against "Monday - Friday Week 1".
            return startDay == endDay ? startDay + weekA : startDay + " - " + endDay + weekA;
        }
        std::string startTime = Time(start);
        const std::string endTime = Time(last);
        if (a != b) {
            return startTime + " " + startDay + weekA + " - " + endTime + " " + endDay + weekB;
        }
        // Within one week the number is written once, at the end: "1:30pm Monday - 3:45pm Friday
        // Week 1".
        if (start.weekday != last.weekday) {
            return startTime + " " + startDay + " - " + endTime + " " + endDay + weekA;
        }
        ShareSuffix(startTime, endTime);
        // One day remains. Times with seconds come before the day, "1:30:10 - 3:45:20pm Monday
        // Week 1"; shorter ones follow it, "Monday Week 1 1:30 - 3:45pm".
        if (precision >= ZLDatePrecisionSecond) {
            return startTime + " - " + endTime + " " + startDay + weekA;
        }
        return startDay + weekA + " " + startTime + " - " + endTime;
    }

    // ---- Absolute ----

    std::string Absolute() const
    {
        if (precision <= ZLDatePrecisionYear) {
            return AbsoluteYears();
        }
        if (precision == ZLDatePrecisionMonth) {
            return AbsoluteMonths();
        }
        // Just these two formats get the word forms, which share day, month and year between the
        // ends. Any other date format falls to the numeric forms, where multi-day ranges write
        // both dates in full.
        const bool words = dateFormat == "%d %b %Y" || dateFormat == "%d %B %Y";
        const bool times = precision >= ZLDatePrecisionHour;
        if (words) {
            return times ? WordTimes() : WordDays();
        }
        return times ? NumericTimes() : NumericDays();
    }

    std::string AbsoluteYears() const
    {
        const ZLDate last = EndMinusYear();
        // 2020 to 2021 steps back to the start of 2020 and is a single year; 2020 to 2024 reads
        // "2020 - 2023". The months and days forms use the same test with their own unit.
        if (last.timestamp == start.timestamp) {
            return Single(start);
        }
        if (start.era != last.era) {
            return Year(start) + " " + Era(start) + " - " + Year(last) + " " + Era(last);
        }
        return Year(start) + " - " + Year(last) + EraAfter(last);
    }

    std::string AbsoluteMonths() const
    {
        const ZLDate last = EndMinusMonth();
        if (last.timestamp == start.timestamp) {
            return Single(start);
        }
        // Any month format other than this one gives full month names.
        const bool shortNames = monthFormat == "%b %Y";
        const std::string startMonth = MonthName(calendar, start, shortNames);
        const std::string endMonth = MonthName(calendar, last, shortNames);
        // Eras are compared before years because a year number can occur in two eras. Past this
        // test, equal numbers mean the same year, and January to April 2024 can read "Jan - Mar
        // 2024".
        if (start.era != last.era) {
            return startMonth + " " + Year(start) + " " + Era(start) + " - " + endMonth + " " + Year(last) + " " +
                   Era(last);
        }
        if (start.year == last.year) {
            return startMonth + " - " + endMonth + " " + Year(start) + EraAfter(last);
        }
        return startMonth + " " + Year(start) + " - " + endMonth + " " + Year(last) + EraAfter(last);
    }

    // " " and the era's name for an era that is not the last, else nothing.
    std::string EraAfter(const ZLDate& date) const { return LastEra(date) ? std::string() : " " + Era(date); }

    // The weekday in front of a word-form date, with its blank, when the calendar asks for it.
    std::string WordWeekday(const ZLDate& date) const
    {
        if (!calendar.GetDateFormatIncludeDayName()) {
            return std::string();
        }
        // Only the Long date format spells the weekday out; the others use its short name.
        const bool shortName = static_cast<int>(calendar.GetDateFormat()) != static_cast<int>(ZLDateFormat::Long);
        return WeekdayName(calendar, date, shortName) + " ";
    }

    // Called only from the word forms, where the date format is one of two, so false means "%d %b
    // %Y" and short names.
    bool FullMonthNames() const { return dateFormat == "%d %B %Y"; }

    std::string WordDays() const
    {
        const ZLDate last = EndMinusDay();
        if (last.timestamp == start.timestamp) {
            return Single(start);
        }
        const bool shortNames = !FullMonthNames();
        const std::string startDay = WordWeekday(start) + Day(start);
        const std::string endDay = WordWeekday(last) + Day(last);
        const std::string startMonth = MonthName(calendar, start, shortNames);
        const std::string endMonth = MonthName(calendar, last, shortNames);
        // The tests run from era to year to month, and each branch relies on the coarser parts
        // being equal. An end of 2 January 2024 after a start of 30 December 2023 reads "30 Dec
        // 2023 - 1 Jan 2024"; within one month, 5 to 8 January reads "5 - 7 Jan 2024".
        if (start.era != last.era) {
            return startDay + " " + startMonth + " " + Year(start) + " " + Era(start) + " - " + endDay + " " +
                   endMonth + " " + Year(last) + " " + Era(last);
        }
        if (start.year != last.year) {
            return startDay + " " + startMonth + " " + Year(start) + " - " + endDay + " " + endMonth + " " +
                   Year(last) + EraAfter(last);
        }
        if (start.month != last.month) {
            return startDay + " " + startMonth + " - " + endDay + " " + endMonth + " " + Year(last) + EraAfter(last);
        }
        return startDay + " - " + endDay + " " + endMonth + " " + Year(last) + EraAfter(last);
    }

    std::string WordTimes() const
    {
        const ZLDate last = EndWithMidnightRule();
        const bool shortNames = !FullMonthNames();
        const std::string startDate =
            Join({WordWeekday(start), Day(start), " ", MonthName(calendar, start, shortNames)});
        const std::string endDate = Join({WordWeekday(last), Day(last), " ", MonthName(calendar, last, shortNames)});
        std::string startTime = Time(start);
        const std::string endTime = Time(last);
        // Must come before the test for a shared year, which one day would also pass. Here the
        // date leads, "5 Jan 2024 1:30 - 3:45pm"; the forms across days put each time before its
        // date.
        if (SameDay(start, last)) {
            ShareSuffix(startTime, endTime);
            return Join({startDate, " ", Year(start), " ", startTime, " - ", endTime, EraAfter(last)});
        }
        if (start.era == last.era && start.year == last.year) {
            return Join({startTime, " ", startDate, " - ", endTime, " ", endDate, " ", Year(last), EraAfter(last)});
        }
        if (start.era == last.era && LastEra(last)) {
            return Join({startTime, " ", startDate, " ", Year(start), " - ", endTime, " ", endDate, " ", Year(last)});
        }
        // Reached when the eras differ, or when the years differ within an era that is not the
        // last. Both ends then name their era, even a shared one.
        return Join({startTime, " ", startDate, " ", Year(start), " ", Era(start), " - ", endTime, " ", endDate, " ",
                     Year(last), " ", Era(last)});
    }

    // The ISO order reads without weekdays; the other numeric orders always show the short ones.
    std::string NumericDate(const ZLDate& date) const
    {
        // The qualification is needed: inside the class the bare name finds this one-argument
        // method, which hides the function of the same name.
        const std::string digits = ZLCalendarText::NumericDate(date, dateFormat);
        if (dateFormat == "%Y-%m-%d") {
            return digits;
        }
        return WeekdayName(calendar, date, true) + " " + digits;
    }

    std::string NumericDays() const
    {
        const ZLDate last = EndMinusDay();
        if (last.timestamp == start.timestamp) {
            return Single(start);
        }
        if (start.era != last.era) {
            return NumericDate(start) + " " + Era(start) + " - " + NumericDate(last) + " " + Era(last);
        }
        return NumericDate(start) + " - " + NumericDate(last) + EraAfter(last);
    }

    std::string NumericTimes() const
    {
        const ZLDate last = EndWithMidnightRule();
        std::string startTime = Time(start);
        const std::string endTime = Time(last);
        if (SameDay(start, last)) {
            ShareSuffix(startTime, endTime);
            return NumericDate(start) + " " + startTime + " - " + endTime + EraAfter(last);
        }
        // The negated test leaves both ends in the last era for the return below, which therefore
        // names none. In all other cases across days, both ends carry their era.
        if (start.era != last.era || !LastEra(last)) {
            return NumericDate(start) + " " + startTime + " " + Era(start) + " - " + NumericDate(last) + " " +
                   endTime + " " + Era(last);
        }
        return NumericDate(start) + " " + startTime + " - " + NumericDate(last) + " " + endTime;
    }

    const ZLCalendar& calendar;
    const ZLDate& start;
    const ZLDate& end;
    const std::string& dateFormat;
    const std::string& timeFormat;
    const std::string& monthFormat;
    const int precision;
};

}

std::string ZLCalendar::FormatDateRange(const ZLDate& start, const ZLDate& end) const
{
    // Uses the calendar's own three formats. Strings made for this call live until it returns,
    // which covers the references RangeText keeps.
    return FormatDateRangeWithFormats(start, end, GetDateFormatString(), GetTimeFormatString(),
                                      GetMonthFormatString());
}

std::string ZLCalendar::FormatDateRangeWithFormats(const ZLDate& start, const ZLDate& end,
                                                   const std::string& dateFormat, const std::string& timeFormat,
                                                   const std::string& monthFormat) const
{
    // The RangeText is a temporary that ends with this statement, so its references cannot outlast
    // the arguments.
    return RangeText(*this, start, end, dateFormat, timeFormat, monthFormat).Build();
}
