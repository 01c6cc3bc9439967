// The stages that read absolute dates: era, month name with its numbers, three numbers in the
// user's date order (dotted ones day first, any year first after four digits), a completed
// month word, a year alone, and the weekday. Each returns the text it was given with the
// characters it used blanked one for one, so that every range it records is a position in the
// text as typed. A number too long for its type is simply not a number to a stage: the stage
// hands the text on and the component stays not found.

#include "Model/Calendar/ZLCalendar.h"

#include "Library/FMStringUtilities.h"
#include "Library/ZLDateFormatDelegate.h"
#include "Model/Calendar/ZLCalendarMath.h"
#include "Model/Calendar/ZLCalendarNames.h"
#include "Model/Calendar/ZLCalendarParseSupport.h"
#include "Model/Calendar/ZLCalendarPatterns.h"
#include "Model/Calendar/ZLColumnDateReading.h"
#include "Model/Calendar/ZLDateParseState.h"
#include "Model/Calendar/ZLEra.h"
#include "Model/Calendar/ZLMonth.h"
#include "Model/Calendar/ZLWeekday.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

using namespace ZLCalendarParsing;
using ZLCalendarMath::ClampToInt;

namespace {

int PreferredDateOrder()
{
    const int order = gDateFormatDelegate ? gDateFormatDelegate->GetPreferredDateOrder() : 0;
    if (order == ZLDateFormatDelegate::YearMonthDay || order == ZLDateFormatDelegate::DayMonthYear) {
        return order;
    }
    return ZLDateFormatDelegate::MonthDayYear;
}

// A last number typed with three digits or more after a first of one or two is the year, as
// no day is typed so: "26/04/0007" is 26 April of year 7 (the export's own form) under any
// preference, never 7 April of year 26.
bool IsYearLast(std::size_t firstDigits, std::size_t lastDigits)
{
    return firstDigits <= 2 && lastDigits >= 3;
}

// The order three numbers are read in first. A first number typed with four or more digits is
// a year whatever its value ("0005-01-01" is 1 January of year 5, as the sync writes it, not
// 5 January of year 1), and so is a last one that IsYearLast finds; no one writes a dotted date
// month first ("01.03.1850" is the first of March); else slashes and hyphens follow the
// preferred order.
int NumericDateOrder(std::size_t firstDigits, std::size_t lastDigits, bool dotted)
{
    if (firstDigits >= 4) {
        return ZLDateFormatDelegate::YearMonthDay;
    }
    if (dotted) {
        return ZLDateFormatDelegate::DayMonthYear;
    }
    const int order = PreferredDateOrder();
    return order == ZLDateFormatDelegate::YearMonthDay && IsYearLast(firstDigits, lastDigits)
               ? ZLCalendar::PreferredDayMonthOrder()
               : order;
}

// Which of the two orders of day and month make a date of the three numbers, as a file's
// column needs to know; neither where both make the same date.
template <class Reads>
void NoteDayMonthOrders(const std::int64_t (&values)[3], ZLColumnDateReading* column, const Reads& reads)
{
    const bool dayFirst = reads(ZLDateFormatDelegate::DayMonthYear);
    const bool monthFirst = reads(ZLDateFormatDelegate::MonthDayYear);
    const bool same = dayFirst && monthFirst && values[0] == values[1];
    column->readsDayFirst = dayFirst && !same;
    column->readsMonthFirst = monthFirst && !same;
}


// The English ordinal ending of a day ("1st", "2nd", "3rd", "11th", "21st"): only the one
// that belongs to the number makes it a day.
bool IsOrdinalOf(std::int64_t number, const std::string& suffix)
{
    const std::int64_t tens = number % 100;
    const std::int64_t units = number % 10;
    const char* wanted = "th";
    if (tens < 11 || tens > 13) {
        wanted = units == 1 ? "st" : units == 2 ? "nd" : units == 3 ? "rd" : "th";
    }
    return FMLibrary::EqualsIgnoreCase(suffix, wanted);
}

bool IsBlankChar(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// "5th of March 1850", "March of 1850": the "of" between a number and the month is blanked.
void BlankOfBesideMonth(std::string& text, std::size_t monthStart, std::size_t monthEnd)
{
    const auto isOf = [&text](std::size_t at) {
        return at + 2 <= text.size() && FMLibrary::EqualsIgnoreCase(std::string_view(text).substr(at, 2), "of");
    };
    std::size_t before = monthStart;
    while (before > 0 && IsBlankChar(text[before - 1])) {
        --before;
    }
    if (before < monthStart && before >= 3 && isOf(before - 2) && IsBlankChar(text[before - 3])) {
        std::size_t word = before - 3;
        while (word > 0 && IsBlankChar(text[word - 1])) {
            --word;
        }
        // The word before it ends a number: "5", "5th".
        std::size_t digits = word;
        while (digits > 0 && std::isalpha(static_cast<unsigned char>(text[digits - 1])) && word - digits < 2) {
            --digits;
        }
        if (digits > 0 && std::isdigit(static_cast<unsigned char>(text[digits - 1]))) {
            Blank(text, static_cast<std::int64_t>(before - 2), 2);
        }
    }
    std::size_t after = monthEnd;
    while (after < text.size() && IsBlankChar(text[after])) {
        ++after;
    }
    if (after > monthEnd && isOf(after) && after + 3 < text.size() && IsBlankChar(text[after + 2])) {
        std::size_t number = after + 2;
        while (number < text.size() && IsBlankChar(text[number])) {
            ++number;
        }
        if (number < text.size() && std::isdigit(static_cast<unsigned char>(text[number]))) {
            Blank(text, static_cast<std::int64_t>(after), 2);
        }
    }
}

// The numbers [from, to) stand beside the month [monthStart, monthEnd), or around it, with
// nothing but blanks and separators between.
bool BesideMonth(const std::string& text, std::size_t from, std::size_t to, std::size_t monthStart,
                 std::size_t monthEnd)
{
    if (from <= monthStart && to >= monthEnd) {
        return true;
    }
    const std::size_t gapStart = to <= monthStart ? to : monthEnd;
    const std::size_t gapEnd = to <= monthStart ? monthStart : from;
    for (std::size_t i = gapStart; i < gapEnd && i < text.size(); ++i) {
        if (text[i] == '\0' || (!IsBlankChar(text[i]) && std::strchr(",.-/", text[i]) == nullptr)) {
            return false;
        }
    }
    return true;
}

void ShiftAfter(ZLDateParseRange& range, std::int64_t after, std::int64_t delta)
{
    if (range.position > after) {
        range.position = static_cast<std::int32_t>(range.position + delta);
    }
}

}

int ZLCalendar::PreferredDayMonthOrder()
{
    // After a year first, the day comes before the month.
    const int order = PreferredDateOrder();
    return order == ZLDateFormatDelegate::YearMonthDay ? ZLDateFormatDelegate::DayMonthYear : order;
}

std::int64_t ZLCalendar::EraWordAtStart(const std::string& text, std::string& word) const
{
    const std::size_t first = text.find_first_not_of(" \t\r\n\f\v");
    if (first == std::string::npos || !std::isalpha(static_cast<unsigned char>(text[first]))) {
        return -1;
    }
    const std::string_view rest = std::string_view(text).substr(first);
    // The longest name that stands there whole: "BCE" before "BC", "B.C." before "B.C".
    std::string_view longest;
    const auto consider = [&](const std::string& name) {
        if (name.size() > longest.size() && FMLibrary::StartsWithIgnoreCase(rest, name) &&
            (rest.size() == name.size() || !std::isalpha(static_cast<unsigned char>(rest[name.size()])))) {
            longest = rest.substr(0, name.size());
        }
    };
    for (const ZLEra* era : GetEras()) {
        consider(era->GetName());
        consider(era->GetShortName());
    }
    if (mGregorianEras) {
        for (const std::string& spelling : ZLCalendarNames::GregorianEraSpellings()) {
            consider(spelling);
        }
    }
    if (longest.empty()) {
        return -1;
    }
    word = std::string(longest);
    return static_cast<std::int64_t>(first);
}

std::string ZLCalendar::ParseEra(const std::string& leftover, ZLDateParseState& state) const
{
    state.eraRange = ZLDateParseRange();
    // At the end, after the year ("44 BC", "500BC"), else at the start before it ("AD 1066").
    std::string word;
    std::int64_t position = -1;
    const RegexMatch match(leftover, mPatterns->eraAfterDigits);
    if (match.IsMatched()) {
        word = match.GetFirstGroup();
        position = match.GetFirstGroupPosition();
    } else {
        position = EraWordAtStart(leftover, word);
    }
    const int era = position >= 0 ? EraForWord(word) : -1;
    if (era < 0) {
        return leftover;
    }
    state.date.era = era;
    state.eraRange = Range(position, static_cast<std::int64_t>(word.size()));
    std::string result = leftover;
    Blank(result, state.eraRange.position, state.eraRange.length);
    return result;
}

std::string ZLCalendar::ParseMonthNameDate(const std::string& leftover, ZLDateParseState& state) const
{
    const RegexMatch match = RegexMatch::BetweenBlanks(leftover, mPatterns->monthAnyName);
    if (!match.IsMatched()) {
        return leftover;
    }
    const std::string word = match.GetFirstGroup();
    const int index = MonthForWord(word);
    if (index < 0) {
        return leftover;
    }
    // A month index read from a file can be any int; saturate so the month number stays
    // representable (an out-of-range month then simply makes the date invalid).
    const std::int64_t monthNumber = std::int64_t{GetMonths()[static_cast<std::size_t>(index)]->GetIndex()} + 1;
    const std::int32_t monthBefore = state.date.month;
    const ZLDateParseRange monthRangeBefore = state.monthRange;
    state.date.month = static_cast<std::int32_t>(std::min<std::int64_t>(monthNumber, std::numeric_limits<std::int32_t>::max()));
    // The dot after a short name ("Mar.") goes with it, but the month a text field steps is
    // the name alone, so that "Mar." steps to "Apr.".
    const std::int64_t dot = word.size() > 1 && word.back() == '.' ? 1 : 0;
    state.monthRange = Range(match.GetPosition(), match.GetLength() - dot);

    std::string withoutMonth = leftover;
    Blank(withoutMonth, match.GetPosition(), match.GetLength());
    const auto monthStart = static_cast<std::size_t>(match.GetPosition());
    const auto monthEnd = monthStart + static_cast<std::size_t>(match.GetLength());
    BlankOfBesideMonth(withoutMonth, monthStart, monthEnd);
    std::smatch numbers;
    // "5th-6th May 2024": the first of two ordinal days is the date's day (the whole readings
    // take the range).
    if (withoutMonth.find('-') != std::string::npos &&
        Search(withoutMonth, mPatterns->writtenDayRange, numbers)) {
        const std::size_t joint = static_cast<std::size_t>(mPatterns->dayRangeJointGroup);
        const std::size_t second = static_cast<std::size_t>(mPatterns->dayRangeSecondGroup);
        Blank(withoutMonth, numbers.position(joint),
              numbers.position(second) + numbers.length(second) - numbers.position(joint));
    }
    if (!Search(withoutMonth, mPatterns->numberPair, numbers)) {
        return leftover;
    }
    // The numbers of the month stand beside it: in "924 after 17 jul 924" the first number is
    // no part of July's date, and the month is left to be named.
    if (!BesideMonth(withoutMonth, static_cast<std::size_t>(numbers.position(0)),
                     static_cast<std::size_t>(numbers.position(0) + numbers.length(0)), monthStart, monthEnd)) {
        state.date.month = monthBefore;
        state.monthRange = monthRangeBefore;
        return leftover;
    }
    const auto& first = numbers[static_cast<std::size_t>(mPatterns->pairFirstGroup)];
    const auto& suffix = numbers[static_cast<std::size_t>(mPatterns->pairSuffixGroup)];
    const auto& second = numbers[static_cast<std::size_t>(mPatterns->pairSecondGroup)];
    const std::int64_t start = numbers.position(0);
    const bool two = second.matched && second.length() > 0;
    std::int32_t day = 1;
    std::int64_t year = 0;
    bool dayRead = true;
    bool yearRead = true;
    if (suffix.matched && suffix.length() > 0) {
        // "5th", "1st": a day, never a year, and only with the ending its number takes.
        if (!ReadInt32(first.str(), day) || !IsOrdinalOf(day, suffix.str())) {
            return leftover;
        }
        state.dayRange = Range(start, first.length());
        if (!two) {
            // A day without its year: found, so that no later stage reads the day as a year.
            state.date.day = day;
            state.yearRange = ZLDateParseRange();
            state.found = true;
            state.valid = false;
            Blank(withoutMonth, start, numbers.length(0));
            return withoutMonth;
        }
    }
    if (two) {
        dayRead = ReadInt32(first.str(), day);
        yearRead = ReadInt64(second.str(), year);
        state.date.day = day;
        state.date.year = year;
        state.dayRange = dayRead ? Range(start, first.length()) : ZLDateParseRange();
        state.yearRange =
            yearRead ? Range(start + numbers.length(0) - second.length(), second.length()) : ZLDateParseRange();
    } else {
        yearRead = ReadInt64(first.str(), year);
        state.date.day = 1;
        state.date.year = year;
        state.yearRange = yearRead ? Range(start, numbers.length(0)) : ZLDateParseRange();
        state.dayRange = ZLDateParseRange();
    }
    if (yearRead && year <= 0) {
        return leftover;
    }
    state.date.precision = two ? std::max<int>(state.date.precision, ZLDatePrecisionDay)
                               : std::max<int>(state.date.precision, ZLDatePrecisionMonth);
    state.found = true;
    // A number too long for its type is a component not found, and the date is not valid;
    // the numbers are still taken, so that no later stage reads them another way.
    state.valid = dayRead && yearRead && IsValidDateComponents(state.date.era, year, state.date.month, day, 0, 0, 0);
    Blank(withoutMonth, start, numbers.length(0));
    return withoutMonth;
}

std::string ZLCalendar::ParseNumericDate(const std::string& leftover, ZLDateParseState& state,
                                         ZLColumnDateReading* column) const
{
    std::smatch match;
    if (!Search(leftover, mPatterns->threeNumbers, match)) {
        return leftover;
    }
    const int groups[3] = {mPatterns->threeFirstGroup, mPatterns->threeSecondGroup, mPatterns->threeThirdGroup};
    std::int64_t values[3] = {0, 0, 0};
    ZLDateParseRange ranges[3];
    std::int64_t position = match.position(0);
    bool allRead = true;
    for (int i = 0; i < 3; ++i) {
        const std::string digits = match[static_cast<std::size_t>(groups[i])].str();
        const bool read = ReadInt64(digits, values[i]);
        allRead = allRead && read;
        ranges[i] = read ? Range(position, static_cast<std::int64_t>(digits.size())) : ZLDateParseRange();
        // One separator character between the numbers.
        position += static_cast<std::int64_t>(digits.size()) + 1;
    }
    state.date.precision = ZLDatePrecisionDay;

    // The position of year, month and day among the three numbers, per order.
    auto apply = [&](int order, bool withRanges) {
        int y = 0;
        int m = 1;
        int d = 2;
        if (order == ZLDateFormatDelegate::DayMonthYear) {
            d = 0;
            m = 1;
            y = 2;
        } else if (order == ZLDateFormatDelegate::MonthDayYear) {
            m = 0;
            d = 1;
            y = 2;
        }
        state.date.year = values[y];
        state.date.month = ClampToInt(values[m]);
        state.date.day = ClampToInt(values[d]);
        if (withRanges) {
            state.yearRange = ranges[y];
            state.monthRange = ranges[m];
            state.dayRange = ranges[d];
        }
        // A month or day beyond the int range is no month or day at all.
        return values[m] == state.date.month && values[d] == state.date.day &&
               IsValidDateComponents(state.date.era, state.date.year, state.date.month, state.date.day, 0, 0, 0);
    };

    const std::size_t firstDigits = static_cast<std::size_t>(match.length(groups[0]));
    const std::size_t secondDigits = static_cast<std::size_t>(match.length(groups[1]));
    const std::size_t lastDigits = static_cast<std::size_t>(match.length(groups[2]));
    const std::string numbers = match.str(0);
    const bool dotted = numbers[firstDigits] == '.' && numbers[firstDigits + 1 + secondDigits] == '.';
    int preferred = NumericDateOrder(firstDigits, lastDigits, dotted);
    // The day and month of a file's column stand one way for all its cells: the other way is
    // never tried. Nor is a first number of one or two digits read there as the year, whatever
    // the order preferred: the column's order, which the import's report names, tells whether
    // it is the day or the month ("3/1/5 AD"). A first number of three digits or more is a
    // year as ever.
    const bool firstIsNoYear = column && firstDigits <= 2;
    int otherDayMonth = 0;
    if (column && firstDigits < 4 && !dotted && allRead) {
        NoteDayMonthOrders(values, column, [&](int order) { return apply(order, false); });
        const int wanted = column->dayMonthOrder == ZLDateFormatDelegate::DayMonthYear ||
                                   column->dayMonthOrder == ZLDateFormatDelegate::MonthDayYear
                               ? column->dayMonthOrder
                               : ZLCalendar::PreferredDayMonthOrder();
        otherDayMonth = wanted == ZLDateFormatDelegate::MonthDayYear ? ZLDateFormatDelegate::DayMonthYear
                                                                      : ZLDateFormatDelegate::MonthDayYear;
        if (preferred != ZLDateFormatDelegate::YearMonthDay || firstIsNoYear) {
            preferred = wanted;
        }
    }
    // A number too long for its type is a component not found: the three numbers are taken
    // and the date is not valid.
    bool valid = apply(preferred, true) && allRead;
    if (!valid && allRead) {
        const int fallbacks[3] = {ZLDateFormatDelegate::YearMonthDay, ZLDateFormatDelegate::DayMonthYear,
                                  ZLDateFormatDelegate::MonthDayYear};
        for (int order : fallbacks) {
            if (order == preferred || order == otherDayMonth ||
                (dotted && order == ZLDateFormatDelegate::MonthDayYear) ||
                (order == ZLDateFormatDelegate::YearMonthDay &&
                 (IsYearLast(firstDigits, lastDigits) || firstIsNoYear))) {
                continue;
            }
            if (apply(order, false)) {
                apply(order, true);
                valid = true;
                break;
            }
        }
    }
    state.found = true;
    state.valid = valid;
    std::string result = leftover;
    Blank(result, match.position(0), match.length(0));
    return result;
}

std::string ZLCalendar::ParseYearMonth(const std::string& leftover, ZLDateParseState& state) const
{
    std::smatch match;
    if (!Search(leftover, mPatterns->yearMonth, match)) {
        return leftover;
    }
    // Beside another number the pair may mean something else; the year stage reads it as ever.
    std::string rest = leftover;
    Blank(rest, match.position(0), match.length(0));
    if (std::any_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return leftover;
    }
    // "1850-03", "1850/3", or the month first: "03/1850".
    const bool yearFirst = match[static_cast<std::size_t>(mPatterns->yearMonthYearGroup)].matched;
    const auto& yearDigits =
        match[static_cast<std::size_t>(yearFirst ? mPatterns->yearMonthYearGroup : mPatterns->monthYearYearGroup)];
    const auto& monthDigits =
        match[static_cast<std::size_t>(yearFirst ? mPatterns->yearMonthMonthGroup : mPatterns->monthYearMonthGroup)];
    std::int64_t year = 0;
    std::int32_t month = 0;
    if (!ReadInt64(yearDigits.str(), year) || !ReadInt32(monthDigits.str(), month) || year <= 0 ||
        !IsValidDateComponents(state.date.era, year, month, 1, 0, 0, 0)) {
        return leftover;
    }
    state.date.year = year;
    state.date.month = month;
    state.date.day = 1;
    const std::int64_t second = match.position(0) + (yearFirst ? yearDigits.length() : monthDigits.length()) + 1;
    state.yearRange = Range(yearFirst ? match.position(0) : second, yearDigits.length());
    state.monthRange = Range(yearFirst ? second : match.position(0), monthDigits.length());
    state.dayRange = ZLDateParseRange();
    state.date.precision = std::max<int>(state.date.precision, ZLDatePrecisionMonth);
    state.found = true;
    state.valid = true;
    return rest;
}

std::string ZLCalendar::CompleteMonthWord(const std::string& leftover, ZLDateParseState& state,
                                          const std::string& text, int cursor) const
{
    const std::size_t end = static_cast<std::size_t>(std::clamp<std::int64_t>(cursor, 0, text.size()));
    const std::string beforeCursor = text.substr(0, end);
    std::smatch trailing;
    if (!Search(beforeCursor, mPatterns->trailingWord, trailing)) {
        return leftover;
    }
    const std::size_t q = static_cast<std::size_t>(trailing.position(0));
    const std::string fromWord = text.substr(q);
    std::smatch leading;
    if (!Search(fromWord, mPatterns->leadingWord, leading)) {
        return leftover;
    }
    const std::string word = leading.str(1);
    const std::size_t wordEnd = q + word.size();
    // A word that an earlier stage already took (a time marker, an era) is not completed.
    if (leftover.size() != text.size() || leftover.compare(q, word.size(), word) != 0) {
        return leftover;
    }
    const bool blankAfter = wordEnd < text.size() && text[wordEnd] != ' ';

    auto complete = [&](const std::string& source, const std::string& name) {
        return source.substr(0, q) + name + (blankAfter ? " " : "") + source.substr(wordEnd);
    };

    bool haveCandidate = false;
    std::string chosenText;
    std::string chosenLeftover;
    std::string chosenName;
    ZLDateParseState chosenState;
    bool dated = false;
    for (const ZLMonth* month : GetMonths()) {
        if (!FMLibrary::StartsWithIgnoreCase(month->GetName(), word) &&
            !FMLibrary::StartsWithIgnoreCase(month->GetShortName(), word)) {
            continue;
        }
        const std::string name = month->GetName();
        const std::string newLeftover = complete(leftover, name);
        // Try the month on a copy: a candidate that gives no date leaves no trace.
        ZLDateParseState trial = state;
        const std::string parsed = ParseMonthNameDate(newLeftover, trial);
        if (trial.found) {
            chosenText = complete(text, name);
            chosenLeftover = parsed;
            chosenName = name;
            chosenState = trial;
            dated = true;
            break;
        }
        if (!haveCandidate) {
            haveCandidate = true;
            chosenText = complete(text, name);
            chosenLeftover = newLeftover;
            chosenName = name;
        }
    }
    if (!dated && !haveCandidate) {
        return leftover;
    }
    if (dated) {
        state = chosenState;
    }

    // Ranges recorded before the completion move with the text after the word.
    const std::int64_t delta =
        static_cast<std::int64_t>(chosenName.size() + (blankAfter ? 1 : 0)) - static_cast<std::int64_t>(word.size());
    const std::int64_t after = static_cast<std::int64_t>(q);
    // The month stage wrote its own ranges in the new text already.
    for (ZLDateParseRange* range : {&state.eraRange, &state.hourRange, &state.minuteRange, &state.secondRange,
                                    &state.amPmRange, &state.midnightRange}) {
        ShiftAfter(*range, after, delta);
    }
    state.text = chosenText;
    // From the cursor to one past the name, taking in the blank after it, but never past the
    // end of the text.
    const std::int64_t selectionEnd =
        std::min<std::int64_t>(static_cast<std::int64_t>(q + chosenName.size() + 1), chosenText.size());
    const std::int64_t selectionStart = std::min<std::int64_t>(static_cast<std::int64_t>(end), selectionEnd);
    state.selection = Range(selectionStart, selectionEnd - selectionStart);
    // When no month gave a date, the leftover of the first candidate goes on, so that what the
    // later stages record is a position in the completed text.
    return chosenLeftover;
}

std::string ZLCalendar::ParseYear(const std::string& leftover, ZLDateParseState& state) const
{
    state.date.month = 1;
    state.date.day = 1;

    std::smatch match;
    // The year alone, in the given first month of it.
    auto take = [&](std::int64_t year, int month) {
        state.date.year = year;
        state.date.month = month;
        state.yearRange = Range(match.position(0), match.length(0));
        state.monthRange = ZLDateParseRange();
        state.dayRange = ZLDateParseRange();
        state.date.precision = ZLDatePrecisionYear;
        state.valid = IsValidDateComponents(state.date.era, year, month, 1, 0, 0, 0);
        state.found = true;
        std::string result = leftover;
        Blank(result, match.position(0), match.length(0));
        return result;
    };
    if (Search(leftover, mPatterns->bigYear, match)) {
        // Counted from the digits as written, to 4.5 x 10^15 at most: a product of binary
        // fractions would make "8.2 million" 8,199,999. Typed in a window, "1,5 million" means
        // what a decimal comma says; the whole readings name the comma instead.
        constexpr std::int64_t kLargestYear = 4500000000000000;
        const bool billion = FMLibrary::EqualsIgnoreCase(match.str(4), "billion");
        const std::int64_t unit = billion ? 1000000000 : 1000000;
        std::int64_t year = 0;
        for (const char c : match.str(2)) {
            if (year > kLargestYear / unit) {
                break;
            }
            year = year * 10 + (c - '0');
        }
        year = year > kLargestYear / unit ? kLargestYear : year * unit;
        const std::string fraction = match.length(3) > 0 ? match.str(3).substr(1) : std::string();
        std::int64_t place = unit;
        for (std::size_t i = 0; i < fraction.size() && place > 1; ++i) {
            place /= 10;
            year += (fraction[i] - '0') * place;
        }
        year = std::min(year, kLargestYear);
        if (year <= 0) {
            return leftover;
        }
        return take(year, 1);
    }

    if (!Search(leftover, mPatterns->wholeNumber, match)) {
        return leftover;
    }
    std::int64_t year = 0;
    if (!ReadInt64(match.str(static_cast<std::size_t>(mPatterns->wholeNumberGroup)), year) || year <= 0) {
        return leftover;
    }
    return take(year, FirstMonthOfYear(state.date.era, year));
}

std::string ZLCalendar::ParseWeekday(const std::string& leftover, ZLDateParseState& state, int& weekdayIndex,
                                     bool& found, bool& shortName) const
{
    weekdayIndex = 0;
    found = false;
    shortName = false;
    state.weekdayRange = ZLDateParseRange();
    const RegexMatch match = RegexMatch::BetweenBlanks(leftover, mPatterns->weekdayAnyName);
    if (!match.IsMatched()) {
        return leftover;
    }
    const std::string word = match.GetFirstGroup();
    const auto& weekdays = GetWeekdays();
    for (std::size_t i = 0; i < weekdays.size(); ++i) {
        const bool fullName = FMLibrary::EqualsIgnoreCase(weekdays[i]->GetName(), word);
        if (fullName || FMLibrary::EqualsIgnoreCase(weekdays[i]->GetShortName(), word)) {
            found = true;
            shortName = !fullName;
            weekdayIndex = static_cast<int>(i);
            state.weekdayRange = Range(match.GetPosition(), match.GetLength());
            break;
        }
    }
    std::string result = leftover;
    Blank(result, match.GetPosition(), match.GetLength());
    return result;
}

void ZLCalendar::RewriteWeekdayText(ZLDateParseState& state, bool shortName) const
{
    const ZLDateParseRange typed = state.weekdayRange;
    if (typed.length <= 0 || state.date.weekday < 0 || state.date.weekday >= mWeekdayCount) {
        return;
    }
    const ZLWeekday* weekday = GetWeekdays()[static_cast<std::size_t>(state.date.weekday)];
    const std::string word = shortName ? weekday->GetShortName() : weekday->GetName();
    if (!ReplaceRange(state.text, typed, word)) {
        return;
    }
    state.weekdayRange.length = static_cast<std::int32_t>(word.size());
    const std::int64_t delta = static_cast<std::int64_t>(word.size()) - typed.length;
    for (ZLDateParseRange* range : {&state.eraRange, &state.yearRange, &state.monthRange, &state.dayRange,
                                    &state.hourRange, &state.minuteRange, &state.secondRange, &state.amPmRange,
                                    &state.midnightRange, &state.selection}) {
        ShiftAfter(*range, typed.position, delta);
    }
}
