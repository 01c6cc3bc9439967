// The parse stages for a time of day ("10:30 pm", "14:30", "1430 hrs", "midnight") and for the
// three relative calendar types: an offset from the zero hour, a day number and a week number.
// Like every stage they blank what they used, one for one.

#include "Model/Calendar/ZLCalendar.h"

#include "Library/FMStringUtilities.h"
#include "Model/Calendar/ZLCalendarParseSupport.h"
#include "Model/Calendar/ZLCalendarPatterns.h"
#include "Model/Calendar/ZLDateParseState.h"

#include <cctype>
#include <cstdint>
#include <string_view>

using namespace ZLCalendarParsing;

namespace {

// Reads a time of day, an offset from the zero hour, or a day or week number out of a text and
// returns the text with the used bytes blanked. ParseTimeOfDay tries four patterns in a fixed
// order and the word "midnight" last; the first pattern that matches decides, and if its values do
// not fit, NoTime withdraws the result without trying another. Ranges stored in the state count in
// the text passed in, and blanking keeps them valid for later stages. Day and week numbers share
// ParseNumberAfterPrefix, which differs only in the pattern, the groups and the range it fills.
bool HasDigits(const std::ssub_match& group)
{
    return group.matched && group.length() > 0;
}

std::string NoTime(const std::string& leftover, ZLDateParseState& state, bool& timeFound)
{
    // A pattern branch may already have stored ranges and a precision before its values turned out
    // not to fit, so everything it could have written is reset here. The text goes back unblanked,
    // which leaves the digits to other stages. midnightRange is not reset here because
    // ParseTimeOfDay clears it at its start.
    state.date.hour = 0;
    state.date.minute = 0;
    state.date.second = 0;
    state.date.precision = ZLDatePrecisionYear;
    timeFound = false;
    state.hourRange = ZLDateParseRange();
    state.minuteRange = ZLDateParseRange();
    state.secondRange = ZLDateParseRange();
    state.amPmRange = ZLDateParseRange();
    return leftover;
}

// "am", "AM", "a.m.", "A.M": the marker with its dots left out.
std::string MarkerLetters(const std::string& marker)
{
    std::string letters;
    for (char c : marker) {
        if (c != '.') {
            letters += c;
        }
    }
    return letters;
}

bool IsMorningMarker(const std::string& marker)
{
    return FMLibrary::EqualsIgnoreCase(MarkerLetters(marker), "am");
}

bool IsAfternoonMarker(const std::string& marker)
{
    return FMLibrary::EqualsIgnoreCase(MarkerLetters(marker), "pm");
}

// Whether the text may hold an ISO 8601 date's time: a "T" between digits, or after a colon
// a zone ("Z", "+02:00", "-05") or a fraction of a second. Most texts hold neither, and are
// spared the search.
bool MayHoldIsoTime(const std::string& text)
{
    const std::size_t colon = text.find(':');
    if (colon != std::string::npos && text.find_first_of("Zz+-.,", colon) != std::string::npos) {
        // This is only a cheap filter: "10:30-11:00" passes it too, and the pattern then decides.
        return true;
    }
    // Both neighbours of i are read, so the loop runs from the second byte to the last but one.
    // Writing i + 1 < size() rather than subtracting from the size keeps an empty text from
    // wrapping around.
    for (std::size_t i = 1; i + 1 < text.size(); ++i) {
        // The casts are needed because isdigit is undefined for a negative char, which a byte of
        // UTF-8 text can be.
        if ((text[i] == 'T' || text[i] == 't') && std::isdigit(static_cast<unsigned char>(text[i - 1])) &&
            std::isdigit(static_cast<unsigned char>(text[i + 1]))) {
            return true;
        }
    }
    return false;
}

// "January 2, 2024 at 1:45 PM": the "at" between a date and its time is no piece of either.
void BlankAtBefore(std::string& leftover, std::size_t timeStart)
{
    // Walks back over the blanks before the time. In "January 2, 2024 at 1:45 PM" timeStart is 19
    // and end becomes 18, so "at" is at 16 and the blank before it at 15.
    std::size_t end = timeStart;
    while (end > 0 && std::isspace(static_cast<unsigned char>(leftover[end - 1]))) {
        --end;
    }
    // A blank is required on both sides of the "at", so the end of a longer word is left alone: in
    // "Sat 10:30" the byte at end - 3 is "S". The test end < 3 has to come before the
    // subtractions, which would wrap around.
    if (end == timeStart || end < 3 || !std::isspace(static_cast<unsigned char>(leftover[end - 3])) ||
        !FMLibrary::EqualsIgnoreCase(std::string_view(leftover).substr(end - 2, 2), "at")) {
        return;
    }
    // With nothing but blanks before it, the "at" does not join a date to a time and stays in the
    // leftover.
    if (leftover.find_first_not_of(" \t\r\n\f\v") >= end - 3) {
        return;
    }
    Blank(leftover, static_cast<std::int64_t>(end - 2), 2);
}

}

std::string ZLCalendar::ParseTimeOfDay(const std::string& leftover, ZLDateParseState& state, bool& timeFound) const
{
    const ZLCalendarParsePatterns& p = *mPatterns;
    const int hoursInDay = GetHoursInDay();
    // Cleared before any return, since neither the pattern branches nor NoTime touch it and a
    // range from an earlier parse would survive.
    state.midnightRange = ZLDateParseRange();

    // Shared by all the branches and refilled by each Search, so after the chain it belongs to the
    // pattern that matched. Its iterators point into leftover, which is why the blanking below is
    // done on a copy.
    std::smatch match;
    int hour = 0;
    int minute = 0;
    int second = 0;
    bool checkSecond = true;
    bool matched = false;
    // The groups hold one or two digits each, so reading them cannot overflow.
    auto read = [&match](int group) {
        // A group that took no part gives an empty string, which ReadInt32 refuses, and the value
        // stays 0.
        std::int32_t value = 0;
        ReadInt32(match.str(static_cast<std::size_t>(group)), value);
        return static_cast<int>(value);
    };

    // Where the matched time starts in the text: an ISO 8601 time starts at its "T", after the
    // date, which the date stages still read.
    std::int64_t timeStart = -1;
    if (MayHoldIsoTime(leftover) && Search(leftover, p.isoTime, match)) {
        // The calendar keeps no time zone: the time is the one written, its zone and any
        // fraction of its second left aside.
        matched = true;
        // In "2024-01-02T10:30" the separator is at 10, so blanking starts there and the date's
        // ten bytes remain.
        timeStart = match.position(static_cast<std::size_t>(p.isoSeparatorGroup));
        const auto& minuteGroup = match[static_cast<std::size_t>(p.isoMinuteGroup)];
        const auto& secondGroup = match[static_cast<std::size_t>(p.isoSecondGroup)];
        hour = read(p.isoHourGroup);
        state.hourRange = Range(match.position(static_cast<std::size_t>(p.isoHourGroup)),
                                match.length(static_cast<std::size_t>(p.isoHourGroup)));
        minute = read(p.isoMinuteGroup);
        state.minuteRange = Range(match.position(static_cast<std::size_t>(p.isoMinuteGroup)), minuteGroup.length());
        state.date.precision = ZLDatePrecisionMinute;
        if (HasDigits(secondGroup)) {
            second = read(p.isoSecondGroup);
            state.secondRange =
                Range(match.position(static_cast<std::size_t>(p.isoSecondGroup)), secondGroup.length());
            state.date.precision = ZLDatePrecisionSecond;
        } else {
            // Every branch sets the hour, minute, second and am/pm ranges, empty ones included,
            // because the state may still hold those of an earlier parse.
            state.secondRange = ZLDateParseRange();
        }
        state.amPmRange = ZLDateParseRange();
    } else if (hoursInDay % 2 == 0 && Search(leftover, p.timeAmPm, match)) {
        matched = true;
        const std::int64_t start = match.position(0);
        const auto& hourGroup = match[static_cast<std::size_t>(p.amPmHourGroup)];
        hour = read(p.amPmHourGroup);
        // The hour range starts where the whole match starts, so the pattern must begin with the
        // hour group.
        state.hourRange = Range(start, hourGroup.length());
        state.date.precision = ZLDatePrecisionHour;
        // The 1 steps over a single separator. For "10:30 pm" matched at 0 the hour is (0, 2),
        // next is 3, the minute is (3, 2) and next moves on to 6, where seconds would start. A
        // pattern allowing a longer separator would shift these ranges.
        std::int64_t next = start + hourGroup.length() + 1;
        const auto& minuteGroup = match[static_cast<std::size_t>(p.amPmMinuteGroup)];
        if (HasDigits(minuteGroup)) {
            minute = read(p.amPmMinuteGroup);
            state.minuteRange = Range(next, minuteGroup.length());
            state.date.precision = ZLDatePrecisionMinute;
            next += minuteGroup.length() + 1;
        } else {
            state.minuteRange = ZLDateParseRange();
        }
        const auto& secondGroup = match[static_cast<std::size_t>(p.amPmSecondGroup)];
        if (HasDigits(secondGroup)) {
            second = read(p.amPmSecondGroup);
            state.secondRange = Range(next, secondGroup.length());
            state.date.precision = ZLDatePrecisionSecond;
        } else {
            state.secondRange = ZLDateParseRange();
        }
        const std::string marker = match.str(static_cast<std::size_t>(p.amPmMarkerGroup));
        const int half = hoursInDay / 2;
        // In a 24-hour day half is 12: 12 am becomes 0, 1 pm becomes 13, and 12 pm stays 12. An
        // hour already past the half, such as 13 pm, is also left as it is. In a 20-hour day the
        // same rule turns 10 am into 0 and 1 pm into 11.
        if (IsMorningMarker(marker) && hour == half) {
            hour = 0;
        } else if (IsAfternoonMarker(marker) && hour < half) {
            hour += half;
        }
        // Uses the marker as typed, so the dots of "p.m." count in the range although the
        // comparison above ignores them.
        state.amPmRange = Range(match.position(static_cast<std::size_t>(p.amPmMarkerGroup)), marker.size());
    } else if (Search(leftover, p.timeColon, match)) {
        matched = true;
        const std::int64_t start = match.position(0);
        const auto& hourGroup = match[static_cast<std::size_t>(p.colonHourGroup)];
        const auto& minuteGroup = match[static_cast<std::size_t>(p.colonMinuteGroup)];
        hour = read(p.colonHourGroup);
        state.hourRange = Range(start, hourGroup.length());
        minute = read(p.colonMinuteGroup);
        // One separator after the hour: for "9:05:07" the minutes start at 2 and the seconds at 2
        // + 2 + 1 = 5.
        const std::int64_t minutePosition = start + hourGroup.length() + 1;
        state.minuteRange = Range(minutePosition, minuteGroup.length());
        state.date.precision = ZLDatePrecisionMinute;
        const auto& secondGroup = match[static_cast<std::size_t>(p.colonSecondGroup)];
        if (HasDigits(secondGroup)) {
            second = read(p.colonSecondGroup);
            state.secondRange = Range(minutePosition + minuteGroup.length() + 1, secondGroup.length());
            state.date.precision = ZLDatePrecisionSecond;
        } else {
            state.secondRange = ZLDateParseRange();
        }
        state.amPmRange = ZLDateParseRange();
    } else if (Search(leftover, p.timeHours, match)) {
        matched = true;
        checkSecond = false;
        const std::int64_t start = match.position(0);
        const auto& hourGroup = match[static_cast<std::size_t>(p.hoursHourGroup)];
        const auto& minuteGroup = match[static_cast<std::size_t>(p.hoursMinuteGroup)];
        hour = read(p.hoursHourGroup);
        state.hourRange = Range(start, hourGroup.length());
        state.date.precision = ZLDatePrecisionHour;
        if (HasDigits(minuteGroup)) {
            minute = read(p.hoursMinuteGroup);
            // Here no separator stands between hour and minute: "1430 hrs" gives the hour (0, 2)
            // and the minute (2, 2), so no 1 is added.
            state.minuteRange = Range(start + hourGroup.length(), minuteGroup.length());
            state.date.precision = ZLDatePrecisionMinute;
        } else {
            state.minuteRange = ZLDateParseRange();
        }
        second = 0;
        state.secondRange = ZLDateParseRange();
        state.amPmRange = ZLDateParseRange();
    }

    if (matched) {
        // An hour equal to the day's length, a minute of 60 and a second of 60 still pass.
        const bool fits = hour >= 0 && hour <= hoursInDay && minute <= 60 && (!checkSecond || second <= 60);
        // The limit depends on the calendar: 25:00 fails in a 24-hour day but fits in a 30-hour
        // one. Nothing else is tried after a failure, not even "midnight".
        if (!fits) {
            return NoTime(leftover, state, timeFound);
        }
        // The numbers reach the state only now, after the check and after am or pm was applied to
        // the hour.
        state.date.hour = hour;
        state.date.minute = minute;
        state.date.second = second;
        timeFound = true;
        std::string result = leftover;
        // An ISO match also covers the date before the time, so its own start would blank the date
        // as well; the other patterns have no such part and use the start of the match.
        const std::int64_t start = timeStart >= 0 ? timeStart : match.position(0);
        const std::size_t end = static_cast<std::size_t>(match.position(0) + match.length(0));
        // An offset right after the time is a zone only as ISO 8601 writes one: after a "T" or
        // a time with seconds. After "09:00" a "-17:00" is no zone but the end of a range.
        const bool isoForm = timeStart >= 0 && (leftover[static_cast<std::size_t>(timeStart)] | 0x20) == 't';
        const std::size_t zone = ZoneLength(leftover, end, isoForm || state.secondRange.length > 0);
        // One call covers the time and its zone: a match over the first 5 bytes of "10:30 UTC"
        // with a zone length of 4 blanks 9 bytes. A zone left standing would reach the later
        // stages as unused text.
        Blank(result, start, static_cast<std::int64_t>(end + zone) - start);
        // Looks only at bytes before start, which the blanking above has not changed.
        BlankAtBefore(result, static_cast<std::size_t>(start));
        return result;
    }

    // Reached only when none of the four patterns matched, so a time in digits takes precedence
    // over the word.
    const std::int64_t midnight = FMLibrary::FindIgnoreCase(leftover, "midnight");
    if (midnight < 0) {
        return NoTime(leftover, state, timeFound);
    }
    timeFound = true;
    // Midnight is the end of the day, not its beginning: in a 24-hour day the hour is 24, while
    // "12 am" gives 0. This is the same upper limit that the check on typed hours lets through.
    state.date.hour = hoursInDay;
    state.date.minute = 0;
    state.date.second = 0;
    state.date.precision = ZLDatePrecisionHour;
    // 8 is the length of "midnight". No digits were typed, so the hour, minute, second and am/pm
    // ranges are emptied, and this range alone shows where the time stands.
    state.midnightRange = Range(midnight, 8);
    state.hourRange = ZLDateParseRange();
    state.minuteRange = ZLDateParseRange();
    state.secondRange = ZLDateParseRange();
    state.amPmRange = ZLDateParseRange();
    std::string result = leftover;
    Blank(result, midnight, 8);
    return result;
}

std::string ZLCalendar::ParseZeroHourOffset(const std::string& text, ZLDateParseState& state, bool& matched,
                                            bool& negative, std::int32_t& hours, std::int32_t& minutes,
                                            std::int32_t& seconds, int& precision) const
{
    const ZLCalendarParsePatterns& p = *mPatterns;
    // Set first, because on failure an empty string is returned instead of the input, unlike in
    // the other stages. The caller has to look at matched before using the result; hours, minutes,
    // seconds and precision are then still unwritten.
    matched = false;
    negative = false;
    std::smatch match;
    if (!Search(text, p.zeroHourOffset, match)) {
        return std::string();
    }
    const auto& hourGroup = match[static_cast<std::size_t>(p.offsetHoursGroup)];
    std::int32_t hourValue = 0;
    // More hours than an int holds is no offset at all.
    if (!ReadInt32(hourGroup.str(), hourValue)) {
        return std::string();
    }
    matched = true;
    hours = hourValue;

    const auto& signGroup = match[static_cast<std::size_t>(p.offsetSignGroup)];
    if (signGroup.matched && signGroup.length() > 0) {
        // The sign is returned apart from the hours, which stay without one: in "-0:30" the hour
        // is 0 and could not carry it. A typed "+" also gets a range but leaves negative false.
        negative = signGroup.str() == "-";
        state.signRange = Range(match.position(static_cast<std::size_t>(p.offsetSignGroup)), 1);
    } else {
        state.signRange = ZLDateParseRange();
    }

    const std::int64_t hourPosition = match.position(static_cast<std::size_t>(p.offsetHoursGroup));
    state.hourRange = Range(hourPosition, hourGroup.length());
    precision = ZLDatePrecisionHour;
    // As with the times, 1 stands for the separator: in "-5:30" matched at 0 the hour is at 1,
    // next is 3 and the minute range is (3, 2).
    std::int64_t next = hourPosition + hourGroup.length() + 1;

    const auto& minuteGroup = match[static_cast<std::size_t>(p.offsetMinutesGroup)];
    // Zero and an empty range come first, so an offset of hours alone does not keep the caller's
    // earlier minutes. The seconds below follow the same pattern, and precision ends at the
    // smallest unit that was typed.
    minutes = 0;
    state.minuteRange = ZLDateParseRange();
    if (HasDigits(minuteGroup)) {
        ReadInt32(minuteGroup.str(), minutes);
        state.minuteRange = Range(next, minuteGroup.length());
        precision = ZLDatePrecisionMinute;
        next += minuteGroup.length() + 1;
    }
    const auto& secondGroup = match[static_cast<std::size_t>(p.offsetSecondsGroup)];
    seconds = 0;
    state.secondRange = ZLDateParseRange();
    if (HasDigits(secondGroup)) {
        ReadInt32(secondGroup.str(), seconds);
        state.secondRange = Range(next, secondGroup.length());
        precision = ZLDatePrecisionSecond;
    }
    state.amPmRange = ZLDateParseRange();

    std::string result = text;
    // Blanks the whole match, the sign and separators included, and not just the digits.
    Blank(result, match.position(0), match.length(0));
    return result;
}

namespace {

std::string ParseNumberAfterPrefix(const std::string& leftover, const std::regex& pattern, int numberGroup,
                                   int prefixGroup, ZLDateParseState& state, ZLDateParseRange& range,
                                   std::int32_t& number)
{
    // Number and range are reset before the search, so on failure they do not show values from an
    // earlier parse. range refers to a member of state, so writing it updates the state directly.
    number = 0;
    range = ZLDateParseRange();
    std::smatch match;
    std::int32_t value = 0;
    // A number too large for an int is no day or week number.
    if (!Search(leftover, pattern, match) || !ReadInt32(match.str(static_cast<std::size_t>(numberGroup)), value)) {
        state.found = false;
        return leftover;
    }
    state.found = true;
    // Any number that fits an int counts as valid at this point; it is not compared with the
    // calendar's days or weeks.
    state.valid = true;
    number = value;
    // The number is taken to follow the prefix directly, with the prefix at the start of the
    // match: a match at 2 with a prefix of 4 bytes and 3 digits gives (6, 3). The blanking below
    // removes the prefix too.
    range = Range(match.position(0) + match.length(static_cast<std::size_t>(prefixGroup)),
                  match.length(static_cast<std::size_t>(numberGroup)));
    std::string result = leftover;
    Blank(result, match.position(0), match.length(0));
    return result;
}

}

std::string ZLCalendar::ParseDayNumber(const std::string& leftover, ZLDateParseState& state,
                                       std::int32_t& dayNumber) const
{
    // Passing state.dayNumberRange picks where the range is stored; weekNumberRange is not
    // touched, so a caller that reuses a state has to clear it itself.
    return ParseNumberAfterPrefix(leftover, mPatterns->dayNumber, mPatterns->dayNumberGroup,
                                  mPatterns->dayPrefixGroup, state, state.dayNumberRange, dayNumber);
}

std::string ZLCalendar::ParseWeekNumber(const std::string& leftover, ZLDateParseState& state,
                                        std::int32_t& weekNumber) const
{
    // Uses the same found and valid flags as the day number, so a second call on the same state
    // overwrites the outcome of the first.
    return ParseNumberAfterPrefix(leftover, mPatterns->weekNumber, mPatterns->weekNumberGroup,
                                  mPatterns->weekPrefixGroup, state, state.weekNumberRange, weekNumber);
}
