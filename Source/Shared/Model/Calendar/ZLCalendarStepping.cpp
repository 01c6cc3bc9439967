// Keyboard help for a date typed into a text field: moving between the components the parser
// recognised, stepping the one under the cursor with the arrow keys, and writing a date picked
// in a calendar picker back in the style the user typed. Every operation parses the text
// afresh, never throws, and gives the text back unchanged when there is nothing to do.

#include "Model/Calendar/ZLCalendar.h"

#include "Library/FMStringUtilities.h"
#include "Model/Calendar/ZLCalendarMath.h"
#include "Model/Calendar/ZLCalendarParseSupport.h"
#include "Model/Calendar/ZLCalendarPatterns.h"
#include "Model/Calendar/ZLCalendarTextParts.h"
#include "Model/Calendar/ZLDateParseState.h"
#include "Model/Calendar/ZLDateTextFieldResult.h"
#include "Model/Calendar/ZLEra.h"
#include "Model/Calendar/ZLMonth.h"
#include "Model/Calendar/ZLWeekday.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace ZLCalendarParsing;

namespace {

enum class Component { None, Era, Year, Month, Day, Weekday, Hour, Minute, Second, Sign, WeekNumber, DayNumber };

std::int32_t Size(const std::string& text)
{
    return static_cast<std::int32_t>(text.size());
}

// Wraps a minute or second: below 0 gives 59, 60 or more gives 0.
std::int64_t WrapSixty(std::int64_t value)
{
    if (value < 0) {
        return 59;
    }
    return value >= 60 ? 0 : value;
}

bool Matches(const std::string& text, const std::regex& pattern)
{
    return RegexMatch(text, pattern).IsMatched();
}

// The typed marker with the morning and afternoon letter swapped, each letter keeping its case.
std::string FlipMarker(std::string marker)
{
    if (marker.empty()) {
        return marker;
    }
    switch (marker[0]) {
    case 'a': marker[0] = 'p'; break;
    case 'p': marker[0] = 'a'; break;
    case 'A': marker[0] = 'P'; break;
    case 'P': marker[0] = 'A'; break;
    default: break;
    }
    return marker;
}

const ZLDateParseRange& RangeOf(const ZLDateParseState& state, Component component)
{
    static const ZLDateParseRange kAbsent;
    switch (component) {
    case Component::Era: return state.eraRange;
    case Component::Year: return state.yearRange;
    case Component::Month: return state.monthRange;
    case Component::Day: return state.dayRange;
    case Component::Weekday: return state.weekdayRange;
    case Component::Hour: return state.hourRange;
    case Component::Minute: return state.minuteRange;
    case Component::Second: return state.secondRange;
    case Component::Sign: return state.signRange;
    case Component::WeekNumber: return state.weekNumberRange;
    case Component::DayNumber: return state.dayNumberRange;
    case Component::None: break;
    }
    return kAbsent;
}

// The components a calendar type offers, in the order the cursor is tested against them.
std::vector<Component> ComponentsOf(int calendarType)
{
    switch (calendarType) {
    case static_cast<int>(ZLCalendarType::Absolute):
        return {Component::Era,  Component::Year, Component::Month,  Component::Day,
                Component::Weekday, Component::Hour, Component::Minute, Component::Second};
    case static_cast<int>(ZLCalendarType::FloatingWeek):
        return {Component::WeekNumber, Component::Weekday, Component::Hour, Component::Minute, Component::Second};
    case static_cast<int>(ZLCalendarType::FloatingDay):
        return {Component::DayNumber, Component::Hour, Component::Minute, Component::Second};
    case static_cast<int>(ZLCalendarType::ZeroHour):
        return {Component::Sign, Component::Hour, Component::Minute, Component::Second};
    default:
        return {};
    }
}

std::string Decimal(ZLCalendarMath::Wide value)
{
    return std::to_string(ZLCalendarMath::Saturate(value));
}

// Parses without month completion and gives every range as a position in the text as typed:
// the weekday rewrite is the one change of length such a parse makes, and the moving
// operations hand the typed text back.
ZLDateParseState ParseInTypedText(const ZLCalendar& calendar, const std::string& text, int cursor)
{
    ZLDateParseState state = calendar.Parse(text, cursor, false);
    const std::int64_t delta = static_cast<std::int64_t>(state.text.size()) - static_cast<std::int64_t>(text.size());
    if (delta != 0 && !state.weekdayRange.IsAbsent()) {
        const std::int32_t weekday = state.weekdayRange.position;
        for (ZLDateParseRange* range :
             {&state.eraRange, &state.yearRange, &state.monthRange, &state.dayRange, &state.hourRange,
              &state.minuteRange, &state.secondRange, &state.amPmRange, &state.midnightRange, &state.dayNumberRange,
              &state.weekNumberRange, &state.signRange}) {
            if (range->position > weekday) {
                range->position = static_cast<std::int32_t>(range->position - delta);
            }
        }
        state.weekdayRange.length = static_cast<std::int32_t>(state.weekdayRange.length - delta);
    }
    state.text = text;
    return state;
}

}

ZLDateTextFieldResult ZLCalendar::NextComponentRange(const std::string& text, int cursor) const
{
    ZLDateTextFieldResult result{text, Size(text), 0};
    const ZLDateParseState state = ParseInTypedText(*this, text, cursor);
    if (!state.found) {
        return result;
    }
    const ZLDateParseRange* chosen = nullptr;
    auto consider = [&](const ZLDateParseRange& range) {
        if (range.position >= 0 && range.position > cursor && (!chosen || range.position < chosen->position)) {
            chosen = &range;
        }
    };
    for (const ZLDateParseRange* range : {&state.eraRange, &state.yearRange, &state.monthRange, &state.dayRange,
                                          &state.hourRange, &state.minuteRange, &state.secondRange,
                                          &state.dayNumberRange}) {
        consider(*range);
    }
    if (GetCalendarType() == ZLCalendarType::FloatingWeek) {
        consider(state.weekdayRange);
    }
    consider(state.weekNumberRange);
    consider(state.amPmRange);
    if (chosen) {
        result.position = chosen->position;
        result.length = chosen->length;
    }
    return result;
}

ZLDateTextFieldResult ZLCalendar::PreviousComponentRange(const std::string& text, int cursor) const
{
    ZLDateTextFieldResult result{text, 0, 0};
    const ZLDateParseState state = ParseInTypedText(*this, text, cursor);
    if (!state.found) {
        return result;
    }
    const ZLDateParseRange* taken = nullptr;
    // The hour and the sign may touch the cursor: the digits of "1430" and the sign of "-5"
    // run straight into the component after them.
    auto consider = [&](const ZLDateParseRange& range, bool mayTouch) {
        if (range.position < 0 || (taken && range.position <= taken->position)) {
            return;
        }
        const std::int64_t end = static_cast<std::int64_t>(range.position) + range.length;
        if (end < cursor || (mayTouch && end == cursor)) {
            taken = &range;
        }
    };
    consider(state.eraRange, false);
    consider(state.yearRange, false);
    consider(state.monthRange, false);
    consider(state.dayRange, false);
    consider(state.hourRange, true);
    consider(state.minuteRange, false);
    consider(state.secondRange, false);
    if (GetCalendarType() == ZLCalendarType::ZeroHour) {
        consider(state.signRange, true);
    }
    consider(state.amPmRange, false);
    if (GetCalendarType() == ZLCalendarType::FloatingWeek) {
        consider(state.weekdayRange, false);
    }
    if (taken) {
        result.position = taken->position;
        result.length = taken->length;
    }
    return result;
}

ZLDateTextFieldResult ZLCalendar::StepComponentAtCursor(const std::string& text, int cursor, int delta) const
{
    using ZLCalendarMath::Wide;
    ZLDateTextFieldResult result{text, cursor, 0};
    ParseDetails details;
    const ZLDateParseState state = ParseWithDetails(*this, text, cursor, true, &details);
    const ZLDate& recorded = details.stageComponents;
    const int type = static_cast<int>(GetCalendarType());
    const bool absolute = type == static_cast<int>(ZLCalendarType::Absolute);

    // The ranges are positions in the parse's text, where a rewritten weekday may have moved
    // what follows it (a completed month only adds text after the cursor).
    std::int64_t place = cursor;
    if (details.rewriteEnd >= 0 && place >= details.rewriteEnd) {
        place += details.rewriteShift;
    }
    Component component = Component::None;
    for (Component candidate : ComponentsOf(type)) {
        if (RangeContains(RangeOf(state, candidate), place)) {
            component = candidate;
            break;
        }
    }
    if (component == Component::None) {
        return result;
    }

    // Where the values come from: the parsed date, or for an absolute date that is not valid
    // the digits of each component, falling back on what the parse stage read (a month typed
    // as "February" has no digits).
    const ZLDate& date = state.date;
    const bool fromText = absolute && !state.valid;
    auto value = [&](Component which, std::int64_t parsed, std::int64_t stage) {
        if (!fromText) {
            return parsed;
        }
        std::int64_t typed = 0;
        if (ReadLeadingInt64(TextInRange(state.text, RangeOf(state, which)), typed)) {
            return typed;
        }
        return stage;
    };

    const std::int64_t hoursInDay = GetHoursInDay();
    const std::int64_t half = hoursInDay / 2;
    std::string working = state.text;
    ZLDateParseRange target = RangeOf(state, component);
    Component stepped = component;
    std::string replacement;

    switch (component) {
    case Component::Era: {
        const std::int64_t era = Wide(fromText ? recorded.era : date.era) + delta;
        if (era < 0 || era >= mEraCount) {
            return result;
        }
        const std::string typed = TextInRange(state.text, state.eraRange);
        const ZLEra* newEra = GetEras()[static_cast<std::size_t>(era)];
        const bool full = Matches(typed, mPatterns->eraName) && !Matches(typed, mPatterns->eraShortName);
        replacement = full ? newEra->GetName() : newEra->GetShortName();
        break;
    }
    case Component::Year: {
        const Wide year = Wide(value(Component::Year, date.year, recorded.year)) + delta;
        if (year <= 0 || !ZLCalendarMath::Fits(year)) {
            return result;
        }
        replacement = Decimal(year);
        break;
    }
    case Component::Month: {
        std::int64_t month = value(Component::Month, date.month, recorded.month) + static_cast<std::int64_t>(delta);
        if (month < 1) {
            month = mMonthCount;
        } else if (month > mMonthCount) {
            month = 1;
        }
        const std::string typed = TextInRange(state.text, state.monthRange);
        const ZLMonth* newMonth = GetMonths()[static_cast<std::size_t>(month - 1)];
        if (Matches(typed, mPatterns->monthName)) {
            replacement = newMonth->GetName();
        } else if (Matches(typed, mPatterns->monthShortName)) {
            replacement = newMonth->GetShortName();
        } else {
            replacement = std::to_string(month);
        }
        break;
    }
    case Component::Day:
    case Component::Weekday: {
        if (absolute) {
            // The weekday of an absolute date follows its day; without a day there is
            // nothing to write the step into.
            if (state.dayRange.IsAbsent()) {
                return result;
            }
            std::int64_t day = value(Component::Day, date.day, recorded.day) + static_cast<std::int64_t>(delta);
            if (day < 1) {
                day = mLongestMonthDays;
            } else if (day > mLongestMonthDays) {
                day = 1;
            }
            replacement = std::to_string(day);
            target = state.dayRange;
            stepped = Component::Day;
            break;
        }
        // A floating week's weekday is held at the ends of the week.
        std::int64_t weekday = static_cast<std::int64_t>(date.weekday) + delta;
        weekday = std::max<std::int64_t>(0, std::min<std::int64_t>(weekday, mWeekdayCount - 1));
        const ZLWeekday* newWeekday = GetWeekdays()[static_cast<std::size_t>(weekday)];
        const bool full = Matches(text, mPatterns->weekdayName) && !Matches(text, mPatterns->weekdayShortName);
        replacement = full ? newWeekday->GetName() : newWeekday->GetShortName();
        break;
    }
    case Component::Hour: {
        if (type == static_cast<int>(ZLCalendarType::ZeroHour)) {
            const std::int64_t offset = ZLCalendarText::ZeroOffset(*this, date);
            const Wide hours = ZLCalendarMath::Wide(std::llabs(offset / 3600)) + delta;
            if (hours < 0) {
                return result;
            }
            replacement = Decimal(hours);
            break;
        }
        // The typed digits of a 12-hour face say less than the parse stage's 24-hour value.
        const bool marker = !state.amPmRange.IsAbsent();
        const std::int64_t oldHour = fromText ? recorded.hour : date.hour;
        std::int64_t hour = (marker || !fromText) ? oldHour : value(Component::Hour, date.hour, recorded.hour);
        hour += delta;
        // On a 12-hour face the hour wraps within the day in every calendar type: hour
        // HoursInDay would be written as the 12 it already shows, and a step down from
        // "12:30 am" would leave the text as it was.
        if (absolute || marker) {
            if (hour < 0) {
                hour = hoursInDay - 1;
            } else if (hour >= hoursInDay) {
                hour = 0;
            }
        } else if (hour < 0) {
            hour = hoursInDay;
        } else if (hour > hoursInDay) {
            hour = 0;
        }
        if (marker) {
            auto afternoon = [&](std::int64_t h) { return h >= half && h <= hoursInDay - 1; };
            if (afternoon(oldHour) != afternoon(hour)) {
                ReplaceRange(working, state.amPmRange, FlipMarker(TextInRange(working, state.amPmRange)));
            }
            if (hour > half) {
                hour -= half;
            } else if (hour == 0) {
                hour = half;
            }
        }
        replacement = std::to_string(hour);
        break;
    }
    case Component::Minute:
    case Component::Second: {
        if (type == static_cast<int>(ZLCalendarType::ZeroHour)) {
            const std::int64_t offset = ZLCalendarText::ZeroOffset(*this, date);
            const std::int64_t part = component == Component::Minute
                                          ? std::llabs(offset / 60 - (offset / 3600) * 60)
                                          : std::llabs(offset % 60);
            replacement = FMLibrary::FormatTwoDigits(WrapSixty(part + delta));
            break;
        }
        const std::int64_t current = component == Component::Minute
                                         ? value(Component::Minute, date.minute, recorded.minute)
                                         : value(Component::Second, date.second, recorded.second);
        replacement = FMLibrary::FormatTwoDigits(WrapSixty(static_cast<std::int64_t>(Wide(current) + delta)));
        break;
    }
    case Component::Sign:
        // The sign follows the offset; stepping does not turn it over.
        replacement = ZLCalendarText::ZeroOffset(*this, date) < 0 ? "-" : "+";
        break;
    case Component::WeekNumber:
    case Component::DayNumber: {
        const std::int64_t unit = hoursInDay * 3600 * (component == Component::WeekNumber ? mWeekdayCount : 1);
        if (unit <= 0) {
            return result;
        }
        // Floored, so that a day or week before the zero date counts from its start as the
        // calendar names it: "day -2 10:30 pm" lies in day -2, not in day -1.
        replacement = Decimal(Wide(ZLCalendarMath::FloorDiv(ZLCalendarText::ZeroOffset(*this, date), unit)) + delta);
        break;
    }
    case Component::None:
        return result;
    }

    if (!ReplaceRange(working, target, replacement)) {
        return result;
    }
    result.text = working;
    result.position = target.position;
    result.length = Size(replacement);

    const ZLDateParseState again = Parse(working, cursor, true);
    if (again.found) {
        result.text = again.text;
        const ZLDateParseRange& moved = RangeOf(again, stepped);
        if (absolute && !moved.IsAbsent()) {
            result.position = moved.position;
            result.length = moved.length;
        }
    }
    return result;
}

ZLDateTextFieldResult ZLCalendar::ApplyPickedDateToText(const std::string& text, int cursor, int year, int month,
                                                        int day) const
{
    ZLDateTextFieldResult result{text, cursor, 0};
    if (GetCalendarType() != ZLCalendarType::Absolute) {
        return result;
    }
    ParseDetails details;
    const ZLDateParseState state = ParseWithDetails(*this, text, cursor, true, &details);
    if (!state.found) {
        return ZLDateTextFieldResult{text, Size(text), 0};
    }
    // The era the text names: a date that is not valid was reset to the last era.
    const int typedEra = state.valid ? state.date.era : details.stageComponents.era;
    if (month != -1 && (month < 1 || month > mMonthCount)) {
        return result;
    }

    const std::string eraText = state.eraRange.IsAbsent() ? std::string() : " " + TextInRange(state.text, state.eraRange);
    const std::string yearText = std::to_string(year);
    std::string written;
    if (month == -1) {
        written = yearText + eraText;
    } else {
        const ZLMonth* picked = GetMonths()[static_cast<std::size_t>(month - 1)];
        if (day == -1) {
            const std::string typed = TextInRange(state.text, state.monthRange);
            const bool shortForm = !state.monthRange.IsAbsent() && Matches(typed, mPatterns->monthShortName) &&
                                   !Matches(typed, mPatterns->monthName);
            written = (shortForm ? picked->GetShortName() : picked->GetName()) + " " + yearText + eraText;
        } else if (state.dayRange.IsAbsent()) {
            written = std::to_string(day) + " " + picked->GetName() + " " + yearText + eraText;
        } else {
            written = state.text;
            ZLDateParseRange dayRange = state.dayRange;
            ZLDateParseRange monthRange = state.monthRange;
            ZLDateParseRange yearRange = state.yearRange;
            auto moveAfter = [](ZLDateParseRange& range, const ZLDateParseRange& edited, std::int64_t change) {
                if (!range.IsAbsent() && range.position > edited.position) {
                    range.position = static_cast<std::int32_t>(range.position + change);
                }
            };
            auto replace = [&](ZLDateParseRange& edited, const std::string& replacement) {
                const ZLDateParseRange before = edited;
                if (!ReplaceRange(written, before, replacement)) {
                    return;
                }
                const std::int64_t change = static_cast<std::int64_t>(replacement.size()) - before.length;
                for (ZLDateParseRange* range : {&dayRange, &monthRange, &yearRange}) {
                    if (range != &edited) {
                        moveAfter(*range, before, change);
                    }
                }
                edited.length = static_cast<std::int32_t>(replacement.size());
            };

            if (!state.weekdayRange.IsAbsent()) {
                // Keep the weekday in the form it was typed, read from the word itself: a date
                // that is not valid has no weekday of its own to compare the text with.
                const std::string typed = TextInRange(state.text, state.weekdayRange);
                const bool shortForm =
                    Matches(typed, mPatterns->weekdayShortName) && !Matches(typed, mPatterns->weekdayName);
                const ZLDate pickedDate = DateFromComponents(typedEra, year, month, day, 0, 0, 0,
                                                             ZLDatePrecisionDay);
                if (pickedDate.weekday >= 0 && pickedDate.weekday < mWeekdayCount) {
                    const ZLWeekday* weekday = GetWeekdays()[static_cast<std::size_t>(pickedDate.weekday)];
                    ZLDateParseRange weekdayRange = state.weekdayRange;
                    replace(weekdayRange, shortForm ? weekday->GetShortName() : weekday->GetName());
                }
            }
            replace(dayRange, std::to_string(day));
            if (!monthRange.IsAbsent()) {
                const std::string typed = TextInRange(written, monthRange);
                std::string word = std::to_string(month);
                if (Matches(typed, mPatterns->monthName)) {
                    word = picked->GetName();
                } else if (Matches(typed, mPatterns->monthShortName)) {
                    word = picked->GetShortName();
                }
                replace(monthRange, word);
                if (!yearRange.IsAbsent()) {
                    replace(yearRange, yearText);
                }
            }
        }
    }
    return ZLDateTextFieldResult{written, Size(written), 0};
}
