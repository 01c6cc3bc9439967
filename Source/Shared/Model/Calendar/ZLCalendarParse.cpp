// The date parser's pipeline: which stages run for each calendar type, and how their findings
// become a date. The stages themselves live in ZLCalendarParseStages.cpp (absolute dates) and
// ZLCalendarParseTime.cpp (time of day and the relative types).

#include "Model/Calendar/ZLCalendar.h"

#include "Library/FMStringUtilities.h"
#include "Library/ZLDateFormatDelegate.h"
#include "Model/Calendar/ZLCalendarNames.h"
#include "Model/Calendar/ZLCalendarParseSupport.h"
#include "Model/Calendar/ZLCalendarPatterns.h"
#include "Model/Calendar/ZLColumnDateReading.h"
#include "Model/Calendar/ZLDateParseState.h"
#include "Model/Calendar/ZLEra.h"
#include "Model/Calendar/ZLTimeSpan.h"

#include <algorithm>
#include <regex>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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
// no used piece on one side of it is no separator but a sign the date does not take ("-1 March
// 1850") or a dash that leads nowhere ("1850 -"). The marks of an approximate date are blank
// in the text given, as they are no piece of the date: "c. -1 March 1850" keeps its sign over.
// The pieces it may not leave, as typed: each run between blanks that holds one of them.
// Where quoted is given, it gets the pieces as one quotation, with "…" where a piece of the date
// stands between two of them, else with what the text holds between them ("x - y"), so that it
// never joins what the text keeps apart.
std::vector<std::string> UnreadPieces(const std::string& text, const std::string& leftover,
                                      std::string* quoted = nullptr)
{
    static const char* const kBlanks = " \t\r\n\f\v";
    std::vector<std::string> pieces;
    if (leftover.find_first_not_of(kBlanks) == std::string::npos) {
        return pieces;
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
    std::size_t lastTo = 0;
    std::size_t from = leftover.find_first_not_of(kBlanks);
    while (from != std::string::npos) {
        const std::size_t to = std::min(leftover.find_first_of(kBlanks, from), leftover.size());
        bool unread = false;
        for (std::size_t i = from; i < to && !unread; ++i) {
            const bool separator = std::strchr(",.-/:", leftover[i]) != nullptr && leftover[i] != '\0';
            unread = !separator || (leftover[i] == '-' && (i < firstUsed || i > lastUsed));
        }
        if (unread) {
            if (quoted) {
                bool skipped = false;
                for (std::size_t i = lastTo; i < from && !skipped && !pieces.empty(); ++i) {
                    skipped = used(i);
                }
                const std::string between = pieces.empty() ? ""
                                            : skipped       ? " \u2026 "
                                                            : leftover.substr(lastTo, from - lastTo);
                *quoted += between + leftover.substr(from, to - from);
            }
            pieces.push_back(leftover.substr(from, to - from));
            lastTo = to;
        }
        from = leftover.find_first_not_of(kBlanks, to);
    }
    return pieces;
}

// A year typed with one or two digits and neither an era nor a sign: "25.12.21", "1 March 50",
// "12". The lenient reading takes it as typed, year 21 AD; a writer means 2021 there, or a
// number of another kind. The digits are counted as typed: "May 005" and "0050" name their year.
bool IsShortYear(const ZLDateParseState& state)
{
    return state.yearRange.length > 0 && state.yearRange.length <= 2 && state.eraRange.length <= 0 &&
           state.signRange.length <= 0;
}

// The year is all the date gives: no month, no day ("43", "c. 79").
bool IsYearAlone(const ZLDateParseState& state)
{
    return state.monthRange.length <= 0 && state.dayRange.length <= 0;
}

// A month name beside one number of one or two digits, without an era: "May 5", "4 July",
// "Dec 25". The lenient reading takes the number for the year; written by a person it is
// almost always the day of a month in a year left unsaid. So is an ordinal day: "March 5th".
bool IsDayWithoutYear(const ZLDateParseState& state)
{
    if (state.monthRange.length > 0 && state.dayRange.length > 0 && state.yearRange.length <= 0) {
        return true;
    }
    return state.monthRange.length > 0 && state.dayRange.length <= 0 && IsShortYear(state);
}

// A month name with one number of one or two digits that is no day: over 31 ("November 38"),
// or joined to the month, or to the dot after its short name, by a hyphen or a slash, as
// spreadsheets write a month of a year ("Jan-24", "Jan.-24"). Its year is written, in two digits.
bool IsShortYearOfMonth(const ZLDateParseState& state)
{
    if (state.monthRange.length <= 0 || state.dayRange.length > 0 || !IsShortYear(state)) {
        return false;
    }
    if (state.date.year > 31) {
        return true;
    }
    std::size_t monthEnd = static_cast<std::size_t>(state.monthRange.position + state.monthRange.length);
    if (monthEnd < state.text.size() && state.text[monthEnd] == '.') {
        ++monthEnd;
    }
    return monthEnd < state.text.size() && (state.text[monthEnd] == '-' || state.text[monthEnd] == '/') &&
           state.yearRange.position == static_cast<std::int32_t>(monthEnd + 1);
}

// A time read beside a date that names no day: "1850 12:30", "March 1850 10:00". Its day would
// be the first of the period, which the text does not say.
bool IsTimeWithoutDay(const ZLDateParseState& state)
{
    const bool time = state.hourRange.length > 0 || state.midnightRange.length > 0;
    return time && state.dayRange.length <= 0;
}

// A year of four or more digits, a slash and one digit: "1688/9" is a dual-dated year as often
// as a month, and is read as neither.
bool IsDualYear(const ZLDateParseState& state)
{
    const ZLDateParseRange& year = state.yearRange;
    const ZLDateParseRange& month = state.monthRange;
    return year.length >= 4 && month.length == 1 && state.dayRange.length <= 0 &&
           month.position == year.position + year.length + 1 &&
           state.text[static_cast<std::size_t>(year.position + year.length)] == '/';
}

// A number of five or more digits alone, without an era or a sign: no one writes a year of the
// tenth millennium or later that way, while "18500301" is a compact day the lenient reading
// would take for year 18,500,301. Such years are written with their era ("2147483647 AD") or in
// words ("5 million").
bool IsLongBareYear(const ZLDateParseState& state)
{
    if (state.eraRange.length > 0 || state.signRange.length > 0 || state.monthRange.length > 0 ||
        state.dayRange.length > 0 || state.yearRange.length < 5) {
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

// "c. 886", "ca. 1850", "circa 1850", "1850?": a date marked as approximate is that date,
// as the calendar keeps no mark of it. The marks are blanked; a word the calendar uses as a
// name of its own ("Ca" a month, say) is no mark.
std::string WithoutApproximateMarks(const ZLCalendar& calendar, const std::string& text)
{
    static const char* const kBlanks = " \t\r\n\f\v";
    std::string leftover = text;
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string::npos) {
        return leftover;
    }
    std::size_t end = first;
    while (end < text.size() && std::isalpha(static_cast<unsigned char>(text[end]))) {
        ++end;
    }
    const std::string_view word = std::string_view(text).substr(first, end - first);
    const bool mark = FMLibrary::EqualsIgnoreCase(word, "c") || FMLibrary::EqualsIgnoreCase(word, "ca") ||
                      FMLibrary::EqualsIgnoreCase(word, "circa");
    if (mark && calendar.FindMonthIndex(std::string(word)) < 0 && calendar.FindWeekdayIndex(std::string(word)) < 0 &&
        calendar.EraForWord(std::string(word)) < 0) {
        // "c." and "ca." may run into the year ("c.886"); a word without its dot is followed by
        // a blank.
        const bool dot = end < text.size() && text[end] == '.';
        const std::size_t after = end + (dot ? 1 : 0);
        const bool followed = after < text.size() && (std::isspace(static_cast<unsigned char>(text[after])) ||
                                                      (dot && std::isdigit(static_cast<unsigned char>(text[after]))));
        if (followed) {
            Blank(leftover, static_cast<std::int64_t>(first), static_cast<std::int64_t>(after - first));
        }
    }
    const std::size_t last = leftover.find_last_not_of(kBlanks);
    if (last != std::string::npos && last > first && leftover[last] == '?') {
        Blank(leftover, static_cast<std::int64_t>(last), 1);
    }
    return leftover;
}

// The text's last character that is no blank is a letter or a dot, as an era's is.
bool EndsWithWord(const std::string& text)
{
    const std::size_t last = text.find_last_not_of(" \t\r\n\f\v");
    return last != std::string::npos && (std::isalpha(static_cast<unsigned char>(text[last])) || text[last] == '.');
}

// Where the comma stands that ends the text, if one does: what parts a date from the time
// after it ("15 March 44 BC, 12:30"); npos for none.
std::size_t CommaAtEnd(const std::string& text)
{
    const std::size_t last = text.find_last_not_of(" \t\r\n\f\v");
    return last != std::string::npos && text[last] == ',' ? last : std::string::npos;
}

// A minus right before the year at the start of the text, after any mark of an approximate
// date (unmarked is the text without them): a year before the era, as history files write it
// ("-55" is 55 BC, "-0043-03-15" 15 March 43 BC, "c. -55" about 55 BC), in a calendar whose
// eras are the Gregorian ones. Not with an era written too, nor before a day ("-1 March
// 1850"): that minus is left over, and the whole reading refuses it.
std::string TakeYearSign(const ZLCalendar& calendar, const std::string& unmarked, const std::string& leftover,
                         ZLDateParseState& state)
{
    if (!calendar.HasGregorianEras() || !state.found || !state.eraRange.IsAbsent() || calendar.GetEras().empty()) {
        return leftover;
    }
    const std::size_t sign = unmarked.find_first_not_of(" \t\r\n\f\v");
    if (sign == std::string::npos || unmarked[sign] != '-' || sign >= leftover.size() ||
        state.yearRange.position != static_cast<std::int32_t>(sign + 1)) {
        return leftover;
    }
    const ZLDate& d = state.date;
    state.date.era = calendar.GetEras().front()->GetIndex();
    state.valid = state.valid && calendar.IsValidDateComponents(d.era, d.year, d.month, d.day, 0, 0, 0);
    state.signRange = Range(static_cast<std::int64_t>(sign), 1);
    std::string result = leftover;
    Blank(result, static_cast<std::int64_t>(sign), 1);
    return result;
}

// No-break spaces (U+00A0, U+202F) as blanks and the minus sign U+2212 as a minus, each byte
// for byte, so that every range found stays a position in the text as typed.
std::string WithBlanksInPlace(const std::string& text)
{
    if (text.find_first_of("\xC2\xE2") == std::string::npos) {
        return text;
    }
    std::string plain = text;
    FMLibrary::ReplaceAll(plain, "\xC2\xA0", "  ");
    FMLibrary::ReplaceAll(plain, "\xE2\x80\xAF", "   ");
    FMLibrary::ReplaceAll(plain, "\xE2\x88\x92", "  -");
    return plain;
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

    const std::string unmarked = WithoutApproximateMarks(calendar, text);
    std::string leftover = calendar.ParseEra(unmarked, state);
    bool timeFound = false;
    leftover = calendar.ParseTimeOfDay(leftover, state, timeFound);
    if (timeFound && state.eraRange.IsAbsent()) {
        // The era between the date and its time: "44 BC 12:30", "15 March 44 BC, 12:30". The
        // comma that parts them is blanked while the era is looked for, and stays where none is.
        const std::size_t comma = CommaAtEnd(leftover);
        if (comma != std::string::npos) {
            leftover[comma] = ' ';
        }
        if (EndsWithWord(leftover)) {
            leftover = calendar.ParseEra(leftover, state);
        }
        if (comma != std::string::npos && state.eraRange.IsAbsent()) {
            leftover[comma] = ',';
        }
    }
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

    leftover = TakeYearSign(calendar, unmarked, leftover, state);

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

ZLDateParseState ParseWithDetails(const ZLCalendar& calendar, const std::string& typed, int cursor,
                                  bool completeMonthWords, ParseDetails* details, ZLColumnDateReading* column)
{
    const std::string text = WithBlanksInPlace(typed);
    ZLDateParseState state;
    // The text as typed: the ranges found in the plain one are positions in it too.
    state.text = typed;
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

// No-break spaces, as pasted from a web page ("55\u00a0BC") or written before "PM" by current
// systems ("1:45\u202fPM"), are blanks; the minus sign U+2212 ("\u221255") is a minus.
std::string WithPlainBlanksAndMinus(const std::string& text)
{
    if (text.find_first_of("\xC2\xE2") == std::string::npos) {
        return text;
    }
    std::string plain = text;
    FMLibrary::ReplaceAll(plain, "\xC2\xA0", " ");
    FMLibrary::ReplaceAll(plain, "\xE2\x80\xAF", " ");
    FMLibrary::ReplaceAll(plain, "\xE2\x88\x92", "-");
    return plain;
}

// The word of letters (a dot may end it) that stands after the blanks from at, or before the
// blanks that end at to; empty where none does.
std::string WordAfterBlanks(const std::string& text, std::size_t at)
{
    const std::size_t begin = text.find_first_not_of(' ', at);
    if (begin == at || begin == std::string::npos) {
        return std::string();
    }
    std::size_t end = begin;
    while (end < text.size() && std::isalpha(static_cast<unsigned char>(text[end]))) {
        ++end;
    }
    if (end < text.size() && text[end] == '.') {
        ++end;
    }
    return end < text.size() && std::isalnum(static_cast<unsigned char>(text[end])) ? std::string()
                                                                                    : text.substr(begin, end - begin);
}

std::string WordBeforeBlanks(const std::string& text, std::size_t to)
{
    if (to == 0 || text[to - 1] != ' ') {
        return std::string();
    }
    const std::size_t last = text.find_last_not_of(' ', to - 1);
    if (last == std::string::npos) {
        return std::string();
    }
    std::size_t begin = last + 1;
    if (text[last] == '.') {
        --begin;
    }
    while (begin > 0 && std::isalpha(static_cast<unsigned char>(text[begin - 1]))) {
        --begin;
    }
    return begin > 0 && std::isalnum(static_cast<unsigned char>(text[begin - 1]))
               ? std::string()
               : text.substr(begin, last + 1 - begin);
}

// "5-6 May 2024", "May 5-6, 2024": two numbers of one or two digits joined by a hyphen, with the
// month's word after the second or before the first, are two days of that month. Where the first
// number starts, where the hyphen stands and where the second number ends; false for none.
bool FindNumberedDayRange(const ZLCalendar& calendar, const std::string& text, std::size_t& first,
                          std::size_t& joint, std::size_t& end)
{
    const auto digit = [&](std::size_t i) { return std::isdigit(static_cast<unsigned char>(text[i])) != 0; };
    // A number joined to more than the hyphen ("2024-05-06", "10:30-11") is no day.
    const auto joined = [&](std::size_t i) {
        return std::isalnum(static_cast<unsigned char>(text[i])) || std::strchr("-/.:", text[i]) != nullptr;
    };
    for (joint = text.find('-'); joint != std::string::npos; joint = text.find('-', joint + 1)) {
        first = joint;
        while (first > 0 && digit(first - 1)) {
            --first;
        }
        end = joint + 1;
        while (end < text.size() && digit(end)) {
            ++end;
        }
        const std::size_t before = joint - first;
        const std::size_t after = end - joint - 1;
        if (before < 1 || before > 2 || after < 1 || after > 2 || (first > 0 && joined(first - 1)) ||
            (end < text.size() && joined(end))) {
            continue;
        }
        const std::string next = WordAfterBlanks(text, end);
        const std::string previous = WordBeforeBlanks(text, first);
        if ((!next.empty() && calendar.MonthForWord(next) >= 0) ||
            (!previous.empty() && calendar.MonthForWord(previous) >= 0)) {
            return true;
        }
    }
    return false;
}

// A range that a text writes of one day's times ("2024-01-02 09:00-17:00") or of one month's
// days ("5th-6th May 2024", "5-6 May 2024"): the text with the second time (day) left out, and
// with the first left out. "-05:00" where ISO 8601 puts a zone is the zone, not a range.
bool SplitTimesOrDays(const ZLCalendar& calendar, const std::string& text, std::string& first, std::string& second)
{
    const ZLCalendarParsePatterns* p = calendar.GetParsePatterns();
    if (!p) {
        return false;
    }
    const auto at = [](const std::smatch& match, int group) {
        return static_cast<std::size_t>(match.position(static_cast<std::size_t>(group)));
    };
    const auto split = [&](const std::smatch& match, int firstGroup, int jointGroup, int secondGroup) {
        const std::size_t end = at(match, secondGroup) + static_cast<std::size_t>(match.length(secondGroup));
        first = text.substr(0, at(match, jointGroup)) + text.substr(end);
        second = text.substr(0, at(match, firstGroup)) + text.substr(at(match, secondGroup));
        return true;
    };
    // Most texts hold no dash, or no colon and no ordinal ending, and are spared the searches.
    if (text.find('-') == std::string::npos) {
        return false;
    }
    std::smatch match;
    if (text.find(':') != std::string::npos && Search(text, p->writtenTimeRange, match)) {
        const std::size_t firstAt = at(match, p->timeRangeFirstGroup);
        const std::size_t jointAt = at(match, p->timeRangeJointGroup);
        const bool isoForm = firstAt >= 2 && (text[firstAt - 1] | 0x20) == 't' &&
                             std::isdigit(static_cast<unsigned char>(text[firstAt - 2]));
        const bool seconds = match[static_cast<std::size_t>(p->timeRangeSecondsGroup)].matched;
        if (ZoneLength(text, jointAt, isoForm || seconds) == 0) {
            return split(match, p->timeRangeFirstGroup, p->timeRangeJointGroup, p->timeRangeSecondGroup);
        }
    }
    const bool ordinal = FMLibrary::FindIgnoreCase(text, "st") >= 0 || FMLibrary::FindIgnoreCase(text, "nd") >= 0 ||
                         FMLibrary::FindIgnoreCase(text, "rd") >= 0 || FMLibrary::FindIgnoreCase(text, "th") >= 0;
    if (ordinal && Search(text, p->writtenDayRange, match)) {
        return split(match, p->dayRangeFirstGroup, p->dayRangeJointGroup, p->dayRangeSecondGroup);
    }
    std::size_t from = 0;
    std::size_t joint = 0;
    std::size_t end = 0;
    if (FindNumberedDayRange(calendar, text, from, joint, end)) {
        first = text.substr(0, joint) + text.substr(end);
        second = text.substr(0, from) + text.substr(joint + 1);
        return true;
    }
    return false;
}

// "1 May 2024 - 3 May 2024": the two sides of the one dash between blanks (a hyphen or an en
// dash), trimmed.
bool SplitAtDash(const std::string& text, std::string& first, std::string& second)
{
    static const char* const kBlanks = " \t\r\n\f\v";
    std::size_t at = std::string::npos;
    std::size_t length = 0;
    for (const char* dash : {" - ", " \xE2\x80\x93 "}) {
        const std::size_t found = text.find(dash);
        if (found == std::string::npos) {
            continue;
        }
        if (at != std::string::npos || text.find(dash, found + 1) != std::string::npos) {
            return false;
        }
        at = found;
        length = std::char_traits<char>::length(dash);
    }
    if (at == std::string::npos) {
        return false;
    }
    first = FMLibrary::TrimString(text.substr(0, at), kBlanks);
    second = FMLibrary::TrimString(text.substr(at + length), kBlanks);
    return !first.empty() && !second.empty();
}

// Whether each piece of a quotation of unread pieces ("Spring … and later") stands in the text.
bool QuotedFrom(const std::string& text, const std::string& quoted)
{
    static const std::string kGap = " \u2026 ";
    for (std::size_t from = 0; from <= quoted.size();) {
        const std::size_t to = std::min(quoted.find(kGap, from), quoted.size());
        if (text.find(quoted.substr(from, to - from)) == std::string::npos) {
            return false;
        }
        from = to + kGap.size();
    }
    return true;
}

// What a reading of a whole text serves: the sync's item dates, or the cells of a file.
struct ReadingRules {
    // A year of one or two digits written alone is a year ("43", "c. 79", "Between 47 and
    // 50"), as a file's column of years holds them; the sync asks for the era instead.
    bool shortYearsAlone = false;
    // A file's column: the order its three numbers are read in, and what its cells show.
    const ZLColumnDateReading* column = nullptr;
};

// One text read whole: its date, or why it gives none and what the reason may tell of it.
struct TextReading {
    ZLDate date;
    ZLWholeDateRefusal refusal = ZLWholeDateRefusal::NoDate;
    std::int64_t year = 0;
    int yearDigits = 0;
    std::string unread;
    bool readsDayFirst = false;
    bool readsMonthFirst = false;
    // The text writes a range of its own (see ZLColumnDateReading::writesRange).
    bool spans = false;
    // A time beside a year or a month alone (see ZLColumnDateReading::timeWithoutDay).
    bool timeWithoutDay = false;
};

// The lenient reading's year, refused where it is a number a person would not write as one
// without its era: a day without its year, a year of one or two digits (where the rules take
// it alone, only beside a day and a month), a bare number of five or more. The relative
// calendars count days, weeks and hours, not years.
ZLWholeDateRefusal YearRefusalOf(const ZLCalendar& calendar, const ZLDateParseState& state,
                                 const ReadingRules& rules)
{
    if (calendar.GetCalendarType() != ZLCalendarType::Absolute) {
        return ZLWholeDateRefusal::None;
    }
    if (IsDayWithoutYear(state)) {
        return IsShortYearOfMonth(state) ? ZLWholeDateRefusal::ShortYear : ZLWholeDateRefusal::NoYear;
    }
    if (IsShortYear(state) && !(rules.shortYearsAlone && IsYearAlone(state))) {
        return ZLWholeDateRefusal::ShortYear;
    }
    if (IsLongBareYear(state)) {
        return ZLWholeDateRefusal::LongYear;
    }
    return ZLWholeDateRefusal::None;
}

// An era word left over in a calendar that has no such era ("55 BC" where the eras are "BF"
// and "AF"): the text names an era the calendar cannot place.
bool NamesAnotherEra(const ZLCalendar& calendar, const std::vector<std::string>& pieces)
{
    if (calendar.HasGregorianEras()) {
        return false;
    }
    return std::any_of(pieces.begin(), pieces.end(),
                       [](const std::string& piece) { return ZLCalendarNames::GregorianEra(piece) >= 0; });
}

// The one place that decides what a whole reading refuses: the lenient reading itself,
// refused where it left a word, a number or a sign over, read a word whose date is the day of
// the reading, or took a year YearRefusalOf refuses. A whole text reads as the same date
// either way, and on any day.
TextReading ReadOne(const ZLCalendar& calendar, const std::string& text, const ReadingRules& rules)
{
    TextReading reading;
    ZLColumnDateReading column;
    if (rules.column) {
        column.dayMonthOrder = rules.column->dayMonthOrder;
    }
    ParseDetails details;
    const ZLDateParseState state = ParseWithDetails(calendar, text, static_cast<int>(text.size()), true, &details,
                                                    rules.column ? &column : nullptr);
    const ZLCalendarParsePatterns* patterns = calendar.GetParsePatterns();
    std::smatch big;
    if (patterns && text.size() <= kMaxDateTextLength && Search(text, patterns->bigYear, big) &&
        big.str(3).rfind(',', 0) == 0) {
        // "1,5 million": a decimal comma, or a comma between thousands; not guessed at.
        reading.refusal = ZLWholeDateRefusal::DecimalComma;
        reading.unread = big.str(1);
        return reading;
    }
    reading.readsDayFirst = column.readsDayFirst;
    reading.readsMonthFirst = column.readsMonthFirst;
    reading.year = state.date.year;
    reading.yearDigits = state.yearRange.length;
    if (!state.valid) {
        reading.refusal = IsDayWithoutYear(state) ? ZLWholeDateRefusal::NoYear : ZLWholeDateRefusal::NoDate;
        return reading;
    }
    if (details.dateOfTheDay) {
        reading.refusal = ZLWholeDateRefusal::DateOfTheDay;
        return reading;
    }
    std::vector<std::string> pieces;
    std::string quoted;
    if (details.completedWord) {
        // What was typed, not the month it was completed to.
        const ZLDateParseState typed =
            ParseWithDetails(calendar, text, static_cast<int>(text.size()), false, &details);
        pieces = UnreadPieces(WithoutApproximateMarks(calendar, typed.text), details.leftover, &quoted);
    } else {
        pieces = UnreadPieces(WithoutApproximateMarks(calendar, state.text), details.leftover, &quoted);
    }
    // The window takes "24:03" as three minutes into the next day and "10:60" as 11:00; a whole
    // text says a time of its day, where only the day's end is written with the day's length.
    const bool pastTheDay = state.date.hour == calendar.GetHoursInDay() && (state.date.minute > 0 || state.date.second > 0);
    const bool badTime = state.hourRange.length > 0 && (pastTheDay || state.date.minute >= 60);
    const ZLDateParseRange& last = state.secondRange.length > 0 ? state.secondRange : state.minuteRange;
    const std::int32_t timeEnd =
        last.length > 0 ? last.position + last.length : state.hourRange.position + state.hourRange.length;
    if (badTime && !details.completedWord && !pieces.empty()) {
        // "24:30 or so": the time is as unread as the words after it.
        std::string leftover = details.leftover;
        for (std::int32_t i = state.hourRange.position; i < timeEnd; ++i) {
            const auto at = static_cast<std::size_t>(i);
            if (at < leftover.size() && at < state.text.size()) {
                leftover[at] = state.text[at];
            }
        }
        quoted.clear();
        pieces = UnreadPieces(WithoutApproximateMarks(calendar, state.text), leftover, &quoted);
    }
    if (details.completedWord || !pieces.empty()) {
        reading.refusal = NamesAnotherEra(calendar, pieces) ? ZLWholeDateRefusal::UnknownEra
                                                            : ZLWholeDateRefusal::NotAllDate;
        reading.unread = quoted;
        return reading;
    }
    if (badTime) {
        reading.refusal = ZLWholeDateRefusal::NotAllDate;
        reading.unread =
            TextInRange(state.text, ZLDateParseRange{state.hourRange.position, timeEnd - state.hourRange.position});
        return reading;
    }
    reading.refusal = YearRefusalOf(calendar, state, rules);
    if (reading.refusal == ZLWholeDateRefusal::None && calendar.GetCalendarType() == ZLCalendarType::Absolute) {
        reading.timeWithoutDay = IsTimeWithoutDay(state);
        if (IsDualYear(state)) {
            reading.refusal = ZLWholeDateRefusal::DualYear;
            reading.unread =
                TextInRange(state.text, state.yearRange) + "/" + TextInRange(state.text, state.monthRange);
        }
    }
    if (reading.refusal == ZLWholeDateRefusal::None) {
        reading.date = state.date;
    }
    return reading;
}

// A whole text: one date, or a range whose start (end) is the text's. The range reads only
// where both its dates read, the second not before the first; a refusal of either is the
// text's.
TextReading ReadText(const ZLCalendar& calendar, const std::string& typed, bool end, const ReadingRules& rules)
{
    const std::string text = WithPlainBlanksAndMinus(typed);
    std::string first;
    std::string second;
    bool spans = false;
    TextReading from;
    TextReading to;
    bool dashed = false;
    bool split = text.size() <= kMaxDateTextLength && ZLCalendar::SplitRangeText(text, first, second);
    if (!split && text.size() <= kMaxDateTextLength && SplitTimesOrDays(calendar, text, first, second)) {
        split = true;
        spans = true;
    }
    if (split) {
        from = ReadOne(calendar, first, rules);
        to = ReadOne(calendar, second, rules);
        // A side of "924 after 5-6 May 924" may join pieces the text keeps apart ("after 5 May
        // 924"): what it leaves unread is then quoted from the text as typed. A side that is no
        // date ("4645 june 26 5:31 or so" of "4645 june 26 5:31-93:00 or so") is no text of the
        // cell either: the text is then read, and named, whole.
        const auto misquotes = [&text](const TextReading& side) {
            return (side.refusal == ZLWholeDateRefusal::NotAllDate ||
                    side.refusal == ZLWholeDateRefusal::UnknownEra) &&
                   !QuotedFrom(text, side.unread);
        };
        const bool noDate = from.refusal == ZLWholeDateRefusal::NoDate || to.refusal == ZLWholeDateRefusal::NoDate;
        if (spans && (misquotes(from) || misquotes(to) || noDate)) {
            const TextReading whole = ReadOne(calendar, text, rules);
            if (whole.refusal == ZLWholeDateRefusal::NotAllDate || whole.refusal == ZLWholeDateRefusal::UnknownEra ||
                (noDate && whole.refusal != ZLWholeDateRefusal::None)) {
                return whole;
            }
        }
    } else if (text.size() <= kMaxDateTextLength && SplitAtDash(text, first, second)) {
        // Two whole dates joined by a dash; where either side is no date, the text is one. A side
        // refused only for its year of one or two digits is a date, and its refusal the text's
        // ("c. 38 - c. 54" asks the sync for the era, as "c. 38" does).
        from = ReadOne(calendar, first, rules);
        to = ReadOne(calendar, second, rules);
        const auto dated = [](const TextReading& side) {
            return side.refusal == ZLWholeDateRefusal::None || side.refusal == ZLWholeDateRefusal::ShortYear;
        };
        split = spans = dated(from) && dated(to);
        dashed = true;
    }
    // The range shows an order where one of its dates reads in that order only, and the other
    // does not read in the other order only.
    const auto only = [](const TextReading& part, bool dayFirst) {
        return dayFirst ? part.readsDayFirst && !part.readsMonthFirst : part.readsMonthFirst && !part.readsDayFirst;
    };
    const auto orders = [&](TextReading& reading) {
        reading.readsDayFirst = (from.readsDayFirst || to.readsDayFirst) && !only(from, false) && !only(to, false);
        reading.readsMonthFirst = (from.readsMonthFirst || to.readsMonthFirst) && !only(from, true) && !only(to, true);
    };
    if (!split) {
        TextReading reading = ReadOne(calendar, text, rules);
        // "12/10/1850 - 02/28/1851" read day first is no range, as its second date is none that
        // way; it reads in the orders its two dates read in, not in those of its first alone.
        const auto ordered = [](const TextReading& side) { return side.readsDayFirst || side.readsMonthFirst; };
        if (dashed && ordered(from) && ordered(to)) {
            orders(reading);
        }
        if (end && reading.refusal == ZLWholeDateRefusal::None) {
            reading.date = calendar.ShiftByPeriods(reading.date, 1);
        }
        return reading;
    }
    TextReading reading = from.refusal != ZLWholeDateRefusal::None ? from : to;
    if (spans && from.refusal == ZLWholeDateRefusal::NotAllDate && to.refusal == ZLWholeDateRefusal::NotAllDate &&
        to.unread.size() > from.unread.size() && to.unread.find(from.unread) != std::string::npos) {
        // Both sides of "09:00-99:00 or so" keep its "or so"; the second leaves its time unread too.
        reading = to;
    }
    reading.spans = spans;
    reading.timeWithoutDay = from.timeWithoutDay || to.timeWithoutDay;
    if (reading.refusal == ZLWholeDateRefusal::NoDate && !spans && !reading.readsDayFirst && !reading.readsMonthFirst) {
        // "Between 1850 and later": a part with no date in it is what the text leaves unread (a part
        // of the text as typed, where the side of a written range is not).
        reading.refusal = ZLWholeDateRefusal::NotAllDate;
        reading.unread = from.refusal != ZLWholeDateRefusal::None ? first : second;
    }
    orders(reading);
    if (reading.refusal != ZLWholeDateRefusal::None) {
        return reading;
    }
    if (rules.column && reading.readsDayFirst && reading.readsMonthFirst) {
        // "Between 08/04/7 BC and 07/06/7 BC": each date reads both ways, but the range runs
        // forward in one order only, which it then shows.
        const int order = rules.column->dayMonthOrder == ZLDateFormatDelegate::DayMonthYear ||
                                  rules.column->dayMonthOrder == ZLDateFormatDelegate::MonthDayYear
                              ? rules.column->dayMonthOrder
                              : ZLCalendar::PreferredDayMonthOrder();
        ZLColumnDateReading turned = *rules.column;
        turned.dayMonthOrder = order == ZLDateFormatDelegate::MonthDayYear ? ZLDateFormatDelegate::DayMonthYear
                                                                           : ZLDateFormatDelegate::MonthDayYear;
        ReadingRules otherRules = rules;
        otherRules.column = &turned;
        const TextReading otherFrom = ReadOne(calendar, first, otherRules);
        const TextReading otherTo = ReadOne(calendar, second, otherRules);
        const bool forward = to.date.timestamp >= from.date.timestamp;
        const bool otherForward = otherFrom.refusal == ZLWholeDateRefusal::None &&
                                  otherTo.refusal == ZLWholeDateRefusal::None &&
                                  otherTo.date.timestamp >= otherFrom.date.timestamp;
        if (forward != otherForward) {
            const bool dayFirst = order == ZLDateFormatDelegate::DayMonthYear;
            reading.readsDayFirst = dayFirst ? forward : otherForward;
            reading.readsMonthFirst = dayFirst ? otherForward : forward;
        }
    }
    if (to.date.timestamp < from.date.timestamp) {
        reading.refusal = ZLWholeDateRefusal::BackwardRange;
        reading.date = ZLDate();
        return reading;
    }
    reading.date = end ? calendar.ShiftByPeriods(to.date, 1) : from.date;
    return reading;
}

}

// "Between 47 and 50", "between 25 Jun 1381 and 26 Jun 1381": a date known to lie within a
// range, as history files write it.
bool ZLCalendar::SplitRangeText(const std::string& text, std::string& first, std::string& second)
{
    static const char* const kBlanks = " \t\r\n\f\v";
    const std::size_t from = text.find_first_not_of(kBlanks);
    if (from == std::string::npos || !FMLibrary::StartsWithIgnoreCase(std::string_view(text).substr(from), "between") ||
        from + 7 >= text.size() || !std::isspace(static_cast<unsigned char>(text[from + 7]))) {
        return false;
    }
    const std::string rest = text.substr(from + 7);
    const std::int64_t joint = FMLibrary::FindIgnoreCase(rest, " and ");
    if (joint < 0) {
        return false;
    }
    first = FMLibrary::TrimString(rest.substr(0, static_cast<std::size_t>(joint)), kBlanks);
    second = FMLibrary::TrimString(rest.substr(static_cast<std::size_t>(joint) + 5), kBlanks);
    return !first.empty() && !second.empty();
}

ZLDateParseState ZLCalendar::Parse(const std::string& text, int cursor, bool completeMonthWords) const
{
    return ParseWithDetails(*this, text, cursor, completeMonthWords, nullptr);
}

namespace {

// "1 May 2024 - 3 May 2024" typed whole: its first date (second where end), as the whole
// readings take it, rather than whatever the numbers of both make together.
bool DashedSide(const ZLCalendar& calendar, const std::string& text, bool end, std::string& side)
{
    std::string first;
    std::string second;
    if (text.size() > kMaxDateTextLength || !SplitAtDash(WithPlainBlanksAndMinus(text), first, second)) {
        return false;
    }
    bool ok = false;
    calendar.ParseWholeDate(first, ok);
    if (ok) {
        calendar.ParseWholeDate(second, ok);
    }
    side = end ? second : first;
    return ok;
}

}

ZLDate ZLCalendar::ParseDate(const std::string& text, bool& ok) const
{
    std::string side;
    const ZLDateParseState state = DashedSide(*this, text, false, side)
                                       ? Parse(side, static_cast<int>(side.size()), true)
                                       : Parse(text, static_cast<int>(text.size()), true);
    ok = state.valid;
    return ok ? state.date : ZLDate();
}

ZLDate ZLCalendar::ParseEndDate(const std::string& text, bool& ok) const
{
    std::string side;
    const bool dashed = DashedSide(*this, text, true, side);
    const std::string& read = dashed ? side : text;
    const ZLDateParseState state = Parse(read, static_cast<int>(read.size()), true);
    ok = state.valid;
    return ok ? ShiftByPeriods(state.date, 1) : ZLDate();
}

ZLDate ZLCalendar::ParseWholeDate(const std::string& text, bool& ok) const
{
    const TextReading reading = ReadText(*this, text, false, ReadingRules());
    ok = reading.refusal == ZLWholeDateRefusal::None;
    return reading.date;
}

ZLDate ZLCalendar::ParseWholeEndDate(const std::string& text, bool& ok) const
{
    const TextReading reading = ReadText(*this, text, true, ReadingRules());
    ok = reading.refusal == ZLWholeDateRefusal::None;
    return reading.date;
}

ZLWholeDateRefusal ZLCalendar::WholeDateRefusal(const std::string& text) const
{
    return ReadText(*this, text, false, ReadingRules()).refusal;
}

ZLDate ZLCalendar::ParseColumnDate(const std::string& text, bool end, ZLColumnDateReading& reading, bool& ok) const
{
    ReadingRules rules;
    rules.shortYearsAlone = true;
    rules.column = &reading;
    const TextReading read = ReadText(*this, text, end, rules);
    reading.readsDayFirst = read.readsDayFirst;
    reading.readsMonthFirst = read.readsMonthFirst;
    reading.refusal = read.refusal;
    reading.year = read.year;
    reading.yearDigits = read.yearDigits;
    reading.unread = read.unread;
    reading.writesRange = read.spans;
    reading.timeWithoutDay = read.timeWithoutDay;
    ok = read.refusal == ZLWholeDateRefusal::None;
    return read.date;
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
