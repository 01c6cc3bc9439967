// Regex matching, number reading and range editing for the date parser. Everything here
// swallows the standard library's exceptions: typed text never makes a date operation throw.

#include "Model/Calendar/ZLCalendarParseSupport.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <limits>
#include <string>
#include <system_error>

namespace ZLCalendarParsing {

// Runs the date parser's regex searches, reads integers, recognises time zones and edits byte
// ranges, reporting failure through return values. RegexMatch goes through Search once and copies
// out the strings and numbers it needs, so it does not depend on the searched text afterwards. The
// integer readers end in ReadWhole, which writes its output only on success. ZoneLength hands the
// digits after a sign to ZoneOffsetLength. Positions and lengths count bytes, and Blank keeps the
// text's length, so positions found earlier stay valid.
bool Search(const std::string& text, const std::regex& pattern, std::smatch& match, std::size_t from)
{
    // from equal to the size is allowed and searches the empty rest; a larger value would form an
    // iterator past the end.
    if (from > text.size()) {
        return false;
    }
    auto flags = std::regex_constants::match_default;
    if (from > 0) {
        flags |= std::regex_constants::match_prev_avail;
    }
    try {
        // match keeps iterators into text, so text must outlive it unchanged. Its positions count
        // from the search start, so a caller that passes from > 0 has to add from to them.
        return std::regex_search(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(), match, pattern,
                                 flags);
    } catch (const std::exception&) {
        match = std::smatch();
        return false;
    }
}

RegexMatch::RegexMatch(const std::string& text, const std::regex& pattern)
{
    Find(text, pattern, 0);
}

RegexMatch RegexMatch::BetweenBlanks(const std::string& text, const std::regex& pattern)
{
    RegexMatch result;
    // Only spaces are trimmed, the character Blank writes. For "  March " first is 2 and last is
    // 6, so "March" is searched and 2 is added to its positions. Text of spaces alone gives the
    // unmatched result.
    const std::size_t first = text.find_first_not_of(' ');
    if (first != std::string::npos) {
        const std::size_t last = text.find_last_not_of(' ');
        // The substring is a temporary. That works because Find keeps its smatch local and stores
        // copies of the groups.
        result.Find(text.substr(first, last - first + 1), pattern, static_cast<std::int32_t>(first));
    }
    return result;
}

void RegexMatch::Find(const std::string& text, const std::regex& pattern, std::int32_t offset)
{
    std::smatch match;
    mMatched = Search(text, pattern, match);
    if (!mMatched) {
        return;
    }
    // Group 1 is the lead and the last group the tail (in the era patterns, which have no
    // tail, the last name): neither belongs to the name.
    if (match.size() > 3) {
        // size() counts the whole match as element 0: with a lead, two names and a tail it is 5,
        // and groups 2 and 3 are kept. A group that took no part is stored as an empty string, so
        // GetGroup(0) stays group 2 whichever name matched.
        for (std::size_t group = 2; group + 1 < match.size(); ++group) {
            mGroups.push_back(match[group].matched ? match[group].str() : std::string());
        }
        if (match[2].matched) {
            mFirstGroupPosition = static_cast<std::int32_t>(match.position(2));
        }
    }
    mPosition = match[1].matched ? static_cast<std::int32_t>(match.length(1)) : 0;
    mLength = mGroups.empty() ? 0 : static_cast<std::int32_t>(mGroups.front().size());
    // Without a matched first name there is no start of its own to report, so the end of the lead
    // stands in for it.
    if (mGroups.empty() || !match[2].matched) {
        mFirstGroupPosition = mPosition;
    }
    // Added last and only after a match, so a failed search leaves the positions at 0 whatever the
    // offset.
    mPosition += offset;
    mFirstGroupPosition += offset;
}

std::string RegexMatch::GetGroup(std::size_t index) const
{
    // An index out of range and a group that took no part both give an empty string.
    return index < mGroups.size() ? mGroups[index] : std::string();
}

std::string RegexMatch::GetFirstGroup() const
{
    return mGroups.empty() ? std::string() : mGroups.front();
}

namespace {

template <class Integer>
bool ReadWhole(std::string_view text, Integer& value)
{
    if (text.empty()) {
        return false;
    }
    Integer result = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, result);
    // stop short of the end means something follows the number: "12a" is refused, and so is a
    // leading blank or "+", which from_chars does not accept. A value too large for the type
    // arrives as an error.
    if (error != std::errc() || stop != end) {
        return false;
    }
    value = result;
    return true;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

}

bool ReadInt64(std::string_view text, std::int64_t& value)
{
    return ReadWhole(text, value);
}

bool ReadInt32(std::string_view text, std::int32_t& value)
{
    return ReadWhole(text, value);
}

bool ReadLeadingInt64(std::string_view text, std::int64_t& value)
{
    std::size_t start = 0;
    while (start < text.size() && IsBlank(text[start])) {
        ++start;
    }
    bool negative = false;
    if (start < text.size() && (text[start] == '+' || text[start] == '-')) {
        negative = text[start] == '-';
        ++start;
    }
    std::size_t end = start;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') {
        ++end;
    }
    if (end == start) {
        return false;
    }
    // The number is rebuilt without the blanks and without a "+", which ReadWhole would refuse: "
    // +42 km" becomes "42". The minus is kept in the string instead of negating afterwards, so
    // that the smallest 64-bit value can still be read.
    std::string digits = negative ? "-" : "";
    digits.append(text.substr(start, end - start));
    return ReadWhole(std::string_view(digits), value);
}

std::size_t ZoneOffsetLength(const std::string& text, std::size_t at, bool oneDigitHour)
{
    const auto digit = [&text](std::size_t i) { return i < text.size() && text[i] >= '0' && text[i] <= '9'; };
    if (at >= text.size() || (text[at] != '+' && text[at] != '-')) {
        return 0;
    }
    std::size_t end = at + 1;
    int hours = 0;
    // Takes two digits at most, leaving the rest for the minutes: "+0530" gives 5 hours here and
    // 30 minutes below, length 5.
    while (digit(end) && end - at <= 2) {
        hours = hours * 10 + (text[end] - '0');
        ++end;
    }
    const std::size_t hourDigits = end - at - 1;
    if (hourDigits == 0 || (hourDigits == 1 && !oneDigitHour)) {
        return 0;
    }
    int minutes = 0;
    const std::size_t colon = end < text.size() && text[end] == ':' ? end + 1 : end;
    if (digit(colon) && digit(colon + 1)) {
        minutes = (text[colon] - '0') * 10 + (text[colon + 1] - '0');
        end = colon + 2;
    } else if (colon != end) {
        // A colon must be followed by two digits, so "+05:3" is no offset, rather than "+05" with
        // a rest.
        return 0;
    }
    // A digit left over means a longer number, as in "+053". The limit is in minutes: "+14:00" is
    // 840 and passes, "-14:30" is 870 and does not.
    if (digit(end) || minutes >= 60 || hours * 60 + minutes > 14 * 60) {
        return 0;
    }
    return end - at;
}

std::size_t ZoneLength(const std::string& text, std::size_t at, bool offsetMayFollow)
{
    std::size_t from = at;
    while (from < text.size() && IsBlank(text[from])) {
        ++from;
    }
    const bool afterBlank = from > at;
    const auto letter = [&text](std::size_t i) {
        return i < text.size() && ((text[i] >= 'a' && text[i] <= 'z') || (text[i] >= 'A' && text[i] <= 'Z'));
    };
    const auto nameAt = [&](const char* name) {
        const std::size_t size = std::char_traits<char>::length(name);
        // A letter after the name makes it part of a longer word. This also keeps "UT" from
        // matching the start of "UTC".
        if (from + size > text.size() || letter(from + size)) {
            return false;
        }
        for (std::size_t i = 0; i < size; ++i) {
            // Setting bit 0x20 folds the case of ASCII letters, which is enough because the names
            // passed in hold only letters.
            if ((text[from + i] | 0x20) != (name[i] | 0x20)) {
                return false;
            }
        }
        return true;
    };
    std::size_t end = from;
    if (nameAt("UTC") || nameAt("GMT")) {
        end = from + 3;
        // An offset that is not valid adds 0, and its sign then fails the check below, so "UTC+99"
        // is no zone at all. For "10:30 UTC+2" with at = 5, from is 6, end becomes 11 and the
        // result is 6.
        end += ZoneOffsetLength(text, end, true);
    } else if (nameAt("UT")) {
        // Mail's own name of universal time.
        end = from + 2;
    } else if (nameAt("Z")) {
        end = from + 1;
    } else if (afterBlank || offsetMayFollow) {
        end = from + ZoneOffsetLength(text, from, false);
    }
    // The zone stands alone: the text ends after it, or a blank or a comma follows.
    if (end == from || (end < text.size() && !IsBlank(text[end]) && text[end] != ',')) {
        return 0;
    }
    return end - at;
}

void Blank(std::string& text, std::int64_t position, std::int64_t length)
{
    if (position < 0 || length <= 0 || static_cast<std::uint64_t>(position) >= text.size()) {
        return;
    }
    const std::size_t start = static_cast<std::size_t>(position);
    // The length is clipped to the text: position 8 and length 5 in ten bytes blank two.
    const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(length), text.size() - start);
    text.replace(start, count, count, ' ');
}

bool ReplaceRange(std::string& text, const ZLDateParseRange& range, const std::string& replacement)
{
    // The signs are tested before the casts, since a negative number would turn into a huge
    // unsigned one. An empty range at the very end passes, and the replacement is then appended.
    if (range.position < 0 || range.length < 0 ||
        static_cast<std::size_t>(range.position) + static_cast<std::size_t>(range.length) > text.size()) {
        return false;
    }
    text.replace(static_cast<std::size_t>(range.position), static_cast<std::size_t>(range.length), replacement);
    return true;
}

std::string TextInRange(const std::string& text, const ZLDateParseRange& range)
{
    if (range.position < 0 || range.length < 0 ||
        static_cast<std::size_t>(range.position) + static_cast<std::size_t>(range.length) > text.size()) {
        return std::string();
    }
    return text.substr(static_cast<std::size_t>(range.position), static_cast<std::size_t>(range.length));
}

bool RangeContains(const ZLDateParseRange& range, std::int64_t cursor)
{
    // A negative position contains no cursor. The range (3, 2) contains 3, 4 and also 5, the place
    // just after its last byte. The sum is made in 64 bits and cannot overflow.
    return range.position >= 0 && range.position <= cursor &&
           cursor <= static_cast<std::int64_t>(range.position) + range.length;
}

}
