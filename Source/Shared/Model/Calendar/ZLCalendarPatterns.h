#pragma once

// The compiled date patterns of one calendar, built once when the calendar is initialised
// and read by its parser. Kept out of ZLCalendar.h so that users of the calendar do not
// pull in <regex>.

#include <regex>
#include <string>

struct ZLCalendarParsePatterns {
    // Roles in the order the parser knows them; a pattern that failed to build (or is not
    // built at all) stays empty and never matches.
    std::regex monthAnyName;       //  1: month name or short name anywhere
    std::regex monthName;          //  2: month name (text-field stepping)
    std::regex monthShortName;     //  3: month short name (text-field stepping)
    std::regex unused4;            //  4: never built
    std::regex unused5;            //  5: never built
    std::regex eraAtEnd;           //  6: era name or short name at the end (built only)
    std::regex eraAfterDigits;     //  7: era at the end, optionally right after digits
    std::regex eraName;            //  8: era name at the end (text-field stepping)
    std::regex eraShortName;       //  9: era short name at the end (text-field stepping)
    std::regex unused10;           // 10: never built
    std::regex trailingWord;       // 11: trailing word of letters
    std::regex leadingWord;        // 12: leading word of letters
    std::regex wholeNumber;        // 13: a whole number
    std::regex bigYear;            // 14: a number followed by billion or million
    std::regex timeAmPm;           // 15: a time with an am/pm marker
    std::regex timeColon;          // 16: hh:mm with optional :ss
    std::regex timeHours;          // 17: three or four digits followed by an hour marker
    std::regex threeNumbers;       // 18: three numbers separated by / . or -
    std::regex numberPair;         // 19: a number optionally followed by a second one
    std::regex zeroHourOffset;     // 20: signed hours with optional minutes and seconds
    std::regex dayNumber;          // 21: day (or d) followed by a number
    std::regex weekNumber;         // 22: week (or w, wk) followed by a number
    std::regex weekdayAnyName;     // 23: weekday name or short name
    std::regex weekdayShortName;   // 24: weekday short name (text-field stepping)
    std::regex weekdayName;        // 25: weekday name (text-field stepping)
    std::regex nonBlankRun;        // 26: a run of non-blank characters
    std::regex yearMonth;          //     a year of four or more digits and a month, either way round
    std::regex isoTime;            //     an ISO 8601 date's time: "T13:45:00.5", its zone read after it
    std::regex writtenTimeRange;   //     two times of one day: "09:00-17:00", "09:00 - 17:30:00"
    std::regex writtenDayRange;    //     two ordinal days of one month: "5th-6th"

    // Capture groups read by the parse stages.
    int wholeNumberGroup = 1;
    int amPmHourGroup = 1;
    int amPmMinuteGroup = 3;
    int amPmSecondGroup = 5;
    int amPmMarkerGroup = 6;
    int colonHourGroup = 1;
    int colonMinuteGroup = 2;
    int colonSecondGroup = 4;
    int hoursHourGroup = 1;
    int hoursMinuteGroup = 2;
    int threeFirstGroup = 1;
    int threeSecondGroup = 2;
    int threeThirdGroup = 3;
    int pairFirstGroup = 1;
    int pairSuffixGroup = 2;
    int pairSecondGroup = 4;
    int yearMonthYearGroup = 1;
    int yearMonthMonthGroup = 2;
    int monthYearMonthGroup = 3;
    int monthYearYearGroup = 4;
    int isoSeparatorGroup = 2;
    int isoHourGroup = 3;
    int isoMinuteGroup = 4;
    int isoSecondGroup = 6;
    int offsetHoursGroup = 2;
    int offsetMinutesGroup = 5;
    int offsetSecondsGroup = 7;
    int offsetSignGroup = 1;
    int dayNumberGroup = 4;
    int dayPrefixGroup = 1;
    int weekNumberGroup = 4;
    int weekPrefixGroup = 1;
    int timeRangeFirstGroup = 2;
    int timeRangeSecondsGroup = 3;
    int timeRangeJointGroup = 4;
    int timeRangeSecondGroup = 5;
    int dayRangeFirstGroup = 1;
    int dayRangeJointGroup = 3;
    int dayRangeSecondGroup = 4;
};

namespace ZLCalendarPatternText {

// The name escaped for a pattern: every character with a meaning in the ECMAScript grammar
// is taken literally, so a name such as "Sept. (9" neither throws nor widens a match.
std::string EscapeName(const std::string& name);

// Patterns compiled by calendars so far in this process: the date-parse benchmark checks
// that parsing compiles none.
std::size_t CompiledPatternCount();

}
