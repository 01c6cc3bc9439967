// The date parser's pipeline: which stages run for each calendar type, and how their findings
// become a date. The stages themselves live in ZLCalendarParseStages.cpp (absolute dates) and
// ZLCalendarParseTime.cpp (time of day and the relative types).

#include "Model/Calendar/ZLCalendar.h"

#include "Library/FMStringUtilities.h"
#include "Model/Calendar/ZLCalendarParseSupport.h"
#include "Model/Calendar/ZLCalendarPatterns.h"
#include "Model/Calendar/ZLColumnDateReading.h"
#include "Model/Calendar/ZLDateParseState.h"
#include "Model/Calendar/ZLTimeSpan.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

using namespace ZLCalendarParsing;

namespace {

ZLDateParseRange Absent()
{
    return ZLDateParseRange();
}

void ClearDateRanges(ZLDateParseState& state)
{
    state.eraRange = Absent();
    state.yearRange = Absent();
    state.monthRange = Absent();
    state.dayRange = Absent();
}

ZLDateParseRange WholeText(const std::string& text)
{
    return ZLDateParseRange{0, static_cast<std::int32_t>(text.size())};
}

// "now", "today", "tomorrow" and "yesterday" as the whole text, in Gregorian calendars only.
bool ParseKeyword(const ZLCalendar& calendar, const std::string& text, ZLDateParseState& state)
{
    if (!calendar.IsGregorian()) {
        return false;
    }
    if (FMLibrary::EqualsIgnoreCase(text, "now") || FMLibrary::EqualsIgnoreCase(text, "today")) {
        state.date = calendar.Now(ZLDatePrecisionSecond);
    } else if (FMLibrary::EqualsIgnoreCase(text, "tomorrow")) {
        state.date = calendar.AddSpan(calendar.Now(ZLDatePrecisionDay), ZLTimeSpan(0, 0, 0, 1, 0, 0, 0));
    } else if (FMLibrary::EqualsIgnoreCase(text, "yesterday")) {
        state.date = calendar.AddSpan(calendar.Now(ZLDatePrecisionDay), ZLTimeSpan(0, 0, 0, -1, 0, 0, 0));
    } else {
        return false;
    }
    state.valid = true;
    state.found = true;
    state.displayText = calendar.FormatDate(state.date);
    return true;
}

// What a date may leave over and still be all of the text: blanks, and the separators that
// stand between its own pieces ("March 1, 1850", "Fri, 1 Mar 1850", "10:30"). A hyphen with
// no used piece on one side of it is no separator but a sign the date does not take ("-1850"
// is not 1850) or a dash that leads nowhere ("1850 -").
bool OnlySeparators(const std::string& text, const std::string& leftover)
{
    if (leftover.find_first_not_of(" \t\r\n\f\v,.-/:") != std::string::npos) {
        return false;
    }
    const auto used = [&](std::size_t i) {
        return i < text.size() && leftover[i] == ' ' && !std::isspace(static_cast<unsigned char>(text[i]));
    };
    std::size_t firstUsed = leftover.size();
    std::size_t lastUsed = 0;
    for (std::size_t i = 0; i < leftover.size(); ++i) {
        if (used(i)) {
            firstUsed = std::min(firstUsed, i);
            lastUsed = i;
        }
    }
    for (std::size_t i = 0; i < leftover.size(); ++i) {
        if (leftover[i] == '-' && (i < firstUsed || i > lastUsed)) {
            return false;
        }
    }
    return true;
}

// A year typed with one or two digits and no era: "25.12.21", "1 March 50", "12". The lenient
// reading takes it as typed, year 21 AD; a writer means 2021 there, or a number of another
// kind. The digits are counted as typed: "May 005" and "0050" name their year.
bool IsShortYear(const ZLDateParseState& state)
{
    return state.yearRange.length > 0 && state.yearRange.length <= 2 && state.eraRange.length <= 0;
}

// A month name beside one number of one or two digits, without an era: "May 5", "4 July",
// "Dec 25". The lenient reading takes the number for the year; written by a person it is
// almost always the day of a month in a year left unsaid.
bool IsDayWithoutYear(const ZLDateParseState& state)
{
    return state.monthRange.length > 0 && state.dayRange.length <= 0 && IsShortYear(state);
}

// A number of five or more digits alone, without an era: no one writes a year of the tenth
// millennium or later that way, while "18500301" is a compact day the lenient reading would
// take for year 18,500,301. Such years are written with their era ("2147483647 AD") or in
// words ("5 million").
bool IsLongBareYear(const ZLDateParseState& state)
{
    if (state.eraRange.length > 0 || state.monthRange.length > 0 || state.dayRange.length > 0 ||
        state.yearRange.length < 5) {
        return false;
    }
    const std::size_t position = static_cast<std::size_t>(state.yearRange.position);
    const std::size_t length = static_cast<std::size_t>(state.yearRange.length);
    if (position + length > state.text.size()) {
        return false;
    }
    return std::all_of(state.text.begin() + static_cast<std::ptrdiff_t>(position),
                       state.text.begin() + static_cast<std::ptrdiff_t>(position + length),
                       [](char c) { return c >= '0' && c <= '9'; });
}

void ListUnparsedRuns(const ZLCalendarParsePatterns& patterns, const std::string& leftover,
                      ZLDateParseState& state)
{
    std::size_t from = 0;
    std::smatch match;
    while (from < leftover.size() && Search(leftover, patterns.nonBlankRun, match, from)) {
        const std::size_t position = from + static_cast<std::size_t>(match.position(0));
        const std::size_t length = static_cast<std::size_t>(match.length(0));
        if (length == 0) {
            break;
        }
        state.unparsedRanges.push_back(
            ZLDateParseRange{static_cast<std::int32_t>(position), static_cast<std::int32_t>(length)});
        from = position + length;
    }
}

// Each type's parse returns its leftover: what no stage used, blanks where one did.
std::string ParseAbsolute(const ZLCalendar& calendar, const std::string& text, int cursor, bool completeMonthWords,
                          ZLDateParseState& state, ParseDetails* details, ZLColumnDateReading* column)
{
    if (ParseKeyword(calendar, text, state)) {
        if (details) {
            details->dateOfTheDay = true;
        }
        return std::string();
    }

    std::string leftover = calendar.ParseEra(text, state);
    bool timeFound = false;
    leftover = calendar.ParseTimeOfDay(leftover, state, timeFound);
    const int timePrecision = state.date.precision;
    leftover = calendar.ParseMonthNameDate(leftover, state);
    if (!state.found) {
        leftover = calendar.ParseNumericDate(leftover, state, column);
    }
    if (!state.found) {
        leftover = calendar.ParseYearMonth(leftover, state);
    }
    if (!state.found && completeMonthWords) {
        leftover = calendar.CompleteMonthWord(leftover, state, text, cursor);
        if (details) {
            details->completedWord = state.text != text;
        }
    }
    if (!state.found) {
        leftover = calendar.ParseYear(leftover, state);
    }
    int weekdayIndex = 0;
    bool weekdayFound = false;
    bool weekdayShort = false;
    leftover = calendar.ParseWeekday(leftover, state, weekdayIndex, weekdayFound, weekdayShort);

    if (details) {
        details->stageComponents = state.date;
    }
    const ZLDate& d = state.date;
    if (!state.valid) {
        state.date = calendar.DateFromComponents(calendar.GetEraCount() - 1, 1, 1, 1, 0, 0, 0, ZLDatePrecisionYear);
        state.unparsedRanges.push_back(WholeText(state.text));
        return state.text;
    }

    state.date = calendar.DateFromComponents(d.era, d.year, d.month, d.day, d.hour, d.minute, d.second,
                                             timeFound ? timePrecision : d.precision);
    state.displayText = calendar.FormatDate(state.date);
    if (weekdayFound && state.weekdayRange.length > 0) {
        // The typed weekday gives way to the real one; the leftover keeps its blanks in step.
        const ZLDateParseRange typed = state.weekdayRange;
        calendar.RewriteWeekdayText(state, weekdayShort);
        if (details) {
            details->rewriteEnd = typed.position + typed.length;
            details->rewriteShift = state.weekdayRange.length - typed.length;
        }
        if (typed.position >= 0 && static_cast<std::size_t>(typed.position) + typed.length <= leftover.size()) {
            leftover.replace(static_cast<std::size_t>(typed.position), static_cast<std::size_t>(typed.length),
                             static_cast<std::size_t>(state.weekdayRange.length), ' ');
        }
    }
    ListUnparsedRuns(*calendar.GetParsePatterns(), leftover, state);
    return leftover;
}

std::string ParseZeroHour(const ZLCalendar& calendar, const std::string& text, ZLDateParseState& state)
{
    bool matched = false;
    bool negative = false;
    std::int32_t hours = 0;
    std::int32_t minutes = 0;
    std::int32_t seconds = 0;
    int precision = ZLDatePrecisionHour;
    const std::string leftover =
        calendar.ParseZeroHourOffset(text, state, matched, negative, hours, minutes, seconds, precision);
    if (negative) {
        hours = -hours;
        minutes = -minutes;
        seconds = -seconds;
    }
    if (matched) {
        bool ok = true;
        state.found = true;
        state.date = calendar.AddSpanWithPrecision(calendar.GetZeroDate(),
                                                   ZLTimeSpan(0, 0, 0, 0, hours, minutes, seconds), precision, &ok);
        state.valid = ok;
        state.displayText = calendar.FormatDate(state.date);
    }
    ClearDateRanges(state);
    state.weekdayRange = Absent();
    state.dayNumberRange = Absent();
    state.weekNumberRange = Absent();
    return matched ? leftover : text;
}

std::string ParseFloatingDay(const ZLCalendar& calendar, const std::string& text, ZLDateParseState& state)
{
    bool timeFound = false;
    std::string leftover = calendar.ParseTimeOfDay(text, state, timeFound);
    const ZLDate time = state.date;
    std::int32_t dayNumber = 0;
    leftover = calendar.ParseDayNumber(leftover, state, dayNumber);
    if (state.found) {
        bool ok = true;
        const int precision = timeFound ? time.precision : ZLDatePrecisionDay;
        state.date = calendar.AddSpanWithPrecision(
            calendar.GetZeroDate(), ZLTimeSpan(0, 0, 0, dayNumber, time.hour, time.minute, time.second), precision,
            &ok);
        state.valid = ok;
        state.displayText = calendar.FormatDate(state.date);
    }
    ClearDateRanges(state);
    return leftover;
}

std::string ParseFloatingWeek(const ZLCalendar& calendar, const std::string& text, ZLDateParseState& state)
{
    bool timeFound = false;
    std::string leftover = calendar.ParseTimeOfDay(text, state, timeFound);
    const ZLDate time = state.date;
    std::int32_t weekNumber = 0;
    leftover = calendar.ParseWeekNumber(leftover, state, weekNumber);
    const bool weekFound = state.found;
    int weekdayIndex = 0;
    bool weekdayFound = false;
    bool weekdayShort = false;
    leftover = calendar.ParseWeekday(leftover, state, weekdayIndex, weekdayFound, weekdayShort);
    if (weekFound) {
        ZLTimeSpan span(0, 0, weekNumber, 0, 0, 0, 0);
        int precision = ZLDatePrecisionWeek;
        if (weekdayFound) {
            // Week N runs from the zero date's own weekday: the typed weekday is the day of that
            // week which bears its name, so that the shown "Sunday Week 0" reads back as itself.
            const int count = calendar.GetWeekdayCount();
            const int first = calendar.GetZeroDate().weekday;
            const int days = count > 0 ? ((weekdayIndex - first) % count + count) % count : weekdayIndex;
            span = ZLTimeSpan(0, 0, weekNumber, days, time.hour, time.minute, time.second);
            precision = timeFound ? time.precision : ZLDatePrecisionDay;
        }
        bool ok = true;
        state.date = calendar.AddSpanWithPrecision(calendar.GetZeroDate(), span, precision, &ok);
        state.valid = ok;
        state.displayText = calendar.FormatDate(state.date);
    }
    ClearDateRanges(state);
    return leftover;
}

}

namespace ZLCalendarParsing {

ZLDateParseState ParseWithDetails(const ZLCalendar& calendar, const std::string& text, int cursor,
                                  bool completeMonthWords, ParseDetails* details, ZLColumnDateReading* column)
{
    ZLDateParseState state;
    state.text = text;
    state.selection = ZLDateParseRange{cursor, 0};
    state.date = ZLDate(0, calendar.GetEraCount() - 1, 1, 1, 1, 0, 0, 0, 0, ZLDatePrecisionSecond);
    if (details) {
        *details = ParseDetails();
        details->stageComponents = state.date;
        details->leftover = text;
    }

    const int type = static_cast<int>(calendar.GetCalendarType());
    const bool usable = calendar.HasUsableStructure() && calendar.GetParsePatterns() != nullptr;
    if (!usable || text.size() > kMaxDateTextLength) {
        if (type == static_cast<int>(ZLCalendarType::Absolute)) {
            if (usable) {
                state.date =
                    calendar.DateFromComponents(calendar.GetEraCount() - 1, 1, 1, 1, 0, 0, 0, ZLDatePrecisionYear);
            }
            state.unparsedRanges.push_back(WholeText(text));
        }
        return state;
    }

    std::string leftover;
    switch (type) {
    case static_cast<int>(ZLCalendarType::Absolute):
        leftover = ParseAbsolute(calendar, text, cursor, completeMonthWords, state, details, column);
        break;
    case static_cast<int>(ZLCalendarType::FloatingDay):
        leftover = ParseFloatingDay(calendar, text, state);
        break;
    case static_cast<int>(ZLCalendarType::ZeroHour):
        leftover = ParseZeroHour(calendar, text, state);
        break;
    default:
        leftover = ParseFloatingWeek(calendar, text, state);
        break;
    }
    if (details) {
        details->leftover = std::move(leftover);
        if (type != static_cast<int>(ZLCalendarType::Absolute)) {
            details->stageComponents = state.date;
        }
    }
    return state;
}

}

namespace {

// The lenient reading of a whole text, with what its stages left over and how they read it.
struct WholeReading {
    ZLDateParseState state;
    ParseDetails details;
};

WholeReading ReadWhole(const ZLCalendar& calendar, const std::string& text)
{
    WholeReading reading;
    reading.state = ParseWithDetails(calendar, text, static_cast<int>(text.size()), true, &reading.details);
    return reading;
}

// The lenient reading's year, refused where it is a number a person would not write as one
// without its era: a day without its year, a year of one or two digits, a bare number of five
// or more. The relative calendars count days, weeks and hours, not years.
ZLWholeDateRefusal YearRefusalOf(const ZLCalendar& calendar, const ZLDateParseState& state)
{
    if (calendar.GetCalendarType() != ZLCalendarType::Absolute) {
        return ZLWholeDateRefusal::None;
    }
    if (IsDayWithoutYear(state)) {
        return ZLWholeDateRefusal::NoYear;
    }
    if (IsShortYear(state)) {
        return ZLWholeDateRefusal::ShortYear;
    }
    if (IsLongBareYear(state)) {
        return ZLWholeDateRefusal::LongYear;
    }
    return ZLWholeDateRefusal::None;
}

// The one place that decides what the whole reading refuses: the lenient reading itself,
// refused where it left a word, a number or a sign over, read a word whose date is the day of
// the reading, or took a year YearRefusalOf refuses. A whole text reads as the same date
// either way, and on any day.
ZLWholeDateRefusal RefusalOf(const ZLCalendar& calendar, const WholeReading& reading)
{
    const ZLDateParseState& state = reading.state;
    if (!state.valid) {
        return ZLWholeDateRefusal::NoDate;
    }
    if (reading.details.dateOfTheDay) {
        return ZLWholeDateRefusal::DateOfTheDay;
    }
    if (reading.details.completedWord || !OnlySeparators(state.text, reading.details.leftover)) {
        return ZLWholeDateRefusal::NotAllDate;
    }
    return YearRefusalOf(calendar, state);
}

}

ZLDateParseState ZLCalendar::Parse(const std::string& text, int cursor, bool completeMonthWords) const
{
    return ParseWithDetails(*this, text, cursor, completeMonthWords, nullptr);
}

ZLDate ZLCalendar::ParseDate(const std::string& text, bool& ok) const
{
    const ZLDateParseState state = Parse(text, static_cast<int>(text.size()), true);
    ok = state.valid;
    return ok ? state.date : ZLDate();
}

ZLDate ZLCalendar::ParseEndDate(const std::string& text, bool& ok) const
{
    const ZLDate date = ParseDate(text, ok);
    return ok ? ShiftByPeriods(date, 1) : date;
}

ZLDate ZLCalendar::ParseWholeDate(const std::string& text, bool& ok) const
{
    const WholeReading reading = ReadWhole(*this, text);
    ok = RefusalOf(*this, reading) == ZLWholeDateRefusal::None;
    return ok ? reading.state.date : ZLDate();
}

ZLWholeDateRefusal ZLCalendar::WholeDateRefusal(const std::string& text) const
{
    return RefusalOf(*this, ReadWhole(*this, text));
}

ZLDate ZLCalendar::ParseColumnDate(const std::string& text, bool end, ZLColumnDateReading& reading, bool& ok) const
{
    reading.readsDayFirst = false;
    reading.readsMonthFirst = false;
    reading.refusal = ZLWholeDateRefusal::None;
    const ZLDateParseState state =
        ParseWithDetails(*this, text, static_cast<int>(text.size()), true, nullptr, &reading);
    ok = state.valid;
    if (!ok) {
        return ZLDate();
    }
    reading.refusal = YearRefusalOf(*this, state);
    if (reading.refusal != ZLWholeDateRefusal::None) {
        ok = false;
        reading.year = state.date.year;
        reading.yearDigits = state.yearRange.length;
        reading.era = FormatWithPattern(state.date, "%t");
        return ZLDate();
    }
    return end ? ShiftByPeriods(state.date, 1) : state.date;
}

ZLDate ZLCalendar::ParseWholeEndDate(const std::string& text, bool& ok) const
{
    const ZLDate date = ParseWholeDate(text, ok);
    return ok ? ShiftByPeriods(date, 1) : date;
}

ZLDate ZLCalendar::ShiftByPeriods(const ZLDate& date, int count) const
{
    switch (date.precision) {
    case ZLDatePrecisionYear:
        return AddSpan(date, ZLTimeSpan(count, 0, 0, 0, 0, 0, 0));
    case ZLDatePrecisionMonth:
        return AddSpan(date, ZLTimeSpan(0, count, 0, 0, 0, 0, 0));
    case ZLDatePrecisionWeek:
        return AddSpan(date, ZLTimeSpan(0, 0, count, 0, 0, 0, 0));
    case ZLDatePrecisionDay:
        return AddSpan(date, ZLTimeSpan(0, 0, 0, count, 0, 0, 0));
    default:
        return date;
    }
}
