#pragma once

// Pieces shared by the calendar's date parser and the date text-field operations only (the
// calendar reader borrows the number readers). Pulls in <regex>, so it stays out of ZLCalendar.h.

#include "Model/Calendar/ZLDate.h"
#include "Model/Calendar/ZLDateParseState.h"

#include <cstddef>
#include <cstdint>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

class ZLCalendar;
struct ZLColumnDateReading;

namespace ZLCalendarParsing {

// Longer texts are not dates. libstdc++ matches some of the name patterns by recursing once per
// character, so a pasted page of text (a CSV cell, say) could otherwise exhaust the stack.
constexpr std::size_t kMaxDateTextLength = 256;

// One std::regex_search over the whole text. A search the library gives up on (it throws on
// runaway complexity) counts as no match. from > 0 starts the search there, with the character
// before it still seen by \b.
bool Search(const std::string& text, const std::regex& pattern, std::smatch& match, std::size_t from = 0);

// The result of one search with a name pattern (lead, alternation of names, tail): the groups
// between the lead and the tail, the length of the lead as position, the length of the name as
// typed as length.
class RegexMatch {
public:
    RegexMatch(const std::string& text, const std::regex& pattern);
    // For the name patterns (a name between an optional lead and tail of separators) on a
    // stage's leftover: the blanks that earlier stages left at either end hold no name, yet
    // the pattern would retry every split of them, so only the text between them is
    // searched. Positions still count in the whole text.
    static RegexMatch BetweenBlanks(const std::string& text, const std::regex& pattern);

    bool IsMatched() const { return mMatched; }
    std::string GetGroup(std::size_t index) const;
    std::string GetFirstGroup() const;
    std::int32_t GetPosition() const { return mPosition; }
    std::int32_t GetLength() const { return mLength; }
    // Where the name itself starts; past GetPosition when the pattern lets something stand
    // between the lead and the name (the digits of "500BC").
    std::int32_t GetFirstGroupPosition() const { return mFirstGroupPosition; }

private:
    RegexMatch() = default;
    void Find(const std::string& text, const std::regex& pattern, std::int32_t offset);

    std::vector<std::string> mGroups;
    std::int32_t mPosition = 0;
    std::int32_t mLength = 0;
    std::int32_t mFirstGroupPosition = 0;
    bool mMatched = false;
};

// Number readers that never throw: false for text that is not entirely a number (an optional
// minus and digits) or does not fit the type.
bool ReadInt64(std::string_view text, std::int64_t& value);
bool ReadInt32(std::string_view text, std::int32_t& value);
// Like std::stoll: blanks, an optional sign and digits at the start, anything after them.
bool ReadLeadingInt64(std::string_view text, std::int64_t& value);

// The length of a time zone's offset at the position ("+02", "-0500", "+05:30", and after a
// zone's name also "+2"), 0 where none stands there. Only an offset a zone can have, 14 hours
// at most, is one: "-17:00" after "09:00" is the end of a range, "-99:00" nothing.
std::size_t ZoneOffsetLength(const std::string& text, std::size_t at, bool oneDigitHour);
// The length of the zone written after a time that ends at the position, blanks before it
// included; 0 for none. A name ("UTC", "GMT", "Z", an offset after the first two) is a zone,
// and so is an offset after a blank; an offset right after the time only where offsetMayFollow
// (after a "T" or a time with seconds, as ISO 8601 writes it). The calendar keeps no zone: the
// time is the one written.
std::size_t ZoneLength(const std::string& text, std::size_t at, bool offsetMayFollow);

// A range from the 64-bit position and length that the parse stages compute with.
inline ZLDateParseRange Range(std::int64_t position, std::int64_t length)
{
    return ZLDateParseRange{static_cast<std::int32_t>(position), static_cast<std::int32_t>(length)};
}

// Replaces the bytes of the range by as many blanks; the part outside the text is ignored.
void Blank(std::string& text, std::int64_t position, std::int64_t length);
// Replaces the range by the new text; false (and the text untouched) when the range does not
// lie inside the text.
bool ReplaceRange(std::string& text, const ZLDateParseRange& range, const std::string& replacement);
// The bytes of the range, empty when it does not lie inside the text.
std::string TextInRange(const std::string& text, const ZLDateParseRange& range);
// The range contains the cursor, both ends included.
bool RangeContains(const ZLDateParseRange& range, std::int64_t cursor);

// What ZLCalendar::Parse knew on the way and the text-field operations need besides its result.
struct ParseDetails {
    // The components the date stages read, before an invalid result was replaced by the
    // reset date: stepping starts from them.
    ZLDate stageComponents;
    // Where the typed weekday ended before the rewrite, and how far the rewrite moved what
    // follows it; (-1, 0) when nothing was rewritten.
    std::int32_t rewriteEnd = -1;
    std::int32_t rewriteShift = 0;
    // What no stage used, blanks where one did, in the positions of the parsed text: the
    // whole text when nothing was read.
    std::string leftover;
    // A partly typed month word was completed: the parsed text is not the one given.
    bool completedWord = false;
    // The text was a word whose date is that of the day it is read ("today").
    bool dateOfTheDay = false;
};

// column, when given, reads three numbers in a file's column's order (ZLCalendar::ParseNumericDate).
ZLDateParseState ParseWithDetails(const ZLCalendar& calendar, const std::string& text, int cursor,
                                  bool completeMonthWords, ParseDetails* details,
                                  ZLColumnDateReading* column = nullptr);

}
