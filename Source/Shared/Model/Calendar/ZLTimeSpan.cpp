#include "Model/Calendar/ZLTimeSpan.h"

#include "Library/FMStringUtilities.h"
#include "Library/FMXmlElement.h"
#include "Model/Calendar/ZLDatePrecision.h"
#include "Model/Calendar/ZLWholeSpanReading.h"
#include "Model/ZLJsonMembers.h"
#include "Library/ErrorReport.h"

#include <json/value.h>

#include <algorithm>
#include <charconv>
#include <iterator>
#include <regex>
#include <string_view>
#include <vector>

using FMLibrary::FMXmlElement;

namespace {

enum SpanPattern { Negative, Years, Months, Weeks, Days, Hours, Minutes, Seconds, BareNumber };

struct SpanPatterns {
    std::regex byRole[9];
};

// Compiled once, on the first parse from any thread, and shared afterwards: matching only
// reads a compiled pattern.
const SpanPatterns& GetSpanPatterns()
{
    static const SpanPatterns* const patterns = [] {
        const auto icase = std::regex::ECMAScript | std::regex::icase;
        auto built = std::make_unique<SpanPatterns>();
        built->byRole[Negative] = std::regex(R"(^\s*-)", std::regex::ECMAScript);
        built->byRole[Years] = std::regex(R"(\b(\d+)\s*y)", icase);
        built->byRole[Months] = std::regex(R"(\b(\d+)\s*m(?!i)((o)||\b))", icase);
        built->byRole[Weeks] = std::regex(R"(\b(\d+)\s*w)", icase);
        built->byRole[Days] = std::regex(R"(\b(\d+)\s*d)", icase);
        built->byRole[Hours] = std::regex(R"(\b(\d+)\s*h)", icase);
        built->byRole[Minutes] = std::regex(R"(\b(\d+)\s*mi)", icase);
        built->byRole[Seconds] = std::regex(R"(\b(\d+)\s*s)", icase);
        built->byRole[BareNumber] = std::regex(R"(\b(\d+))", std::regex::ECMAScript);
        // Kept until exit: a parse during exit may still need them.
        return built.release();
    }();
    return *patterns;
}

struct PartInfo {
    const char* jsonKey;
    const char* xmlName;
    const char* longUnit;
    const char* shortUnit;
};

const PartInfo kParts[7] = {
    {"years", "Years", " year", "y"},       {"months", "Months", " month", "m"},
    {"weeks", "Weeks", " week", "w"},       {"days", "Days", " day", "d"},
    {"hours", "Hours", " hour", "h"},       {"minutes", "Minutes", " minute", "m"},
    {"seconds", "Seconds", " second", "s"},
};

constexpr std::int64_t ZLTimeSpan::*kMembers[7] = {
    &ZLTimeSpan::years, &ZLTimeSpan::months,  &ZLTimeSpan::weeks,   &ZLTimeSpan::days,
    &ZLTimeSpan::hours, &ZLTimeSpan::minutes, &ZLTimeSpan::seconds,
};

enum class Search { NoMatch, Number, TooLarge };

// The first match of the pattern and its number; TooLarge when the digits do not fit a
// signed 64-bit number.
Search SearchNumber(const std::string& text, const std::regex& pattern, std::int64_t& value)
{
    std::smatch match;
    if (!std::regex_search(text, match, pattern))
        return Search::NoMatch;
    const char* first = text.data() + match.position(1);
    const char* last = first + match.length(1);
    const auto [end, status] = std::from_chars(first, last, value);
    return status == std::errc() && end == last ? Search::Number : Search::TooLarge;
}

// White space as the patterns' \s reads it.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The regex engine recurses once per character of a run that a repeated atom eats, so a long
// run of digits or white space would exhaust the stack. Every pattern reads white space with
// \s* and digits as whole runs, so collapsing a white-space run to one blank, dropping the
// leading zeros of a long digit run and cutting what is left to 20 digits (still too large
// for a part) changes no result.
std::string CompactForSearch(const std::string& text)
{
    constexpr std::size_t kLongestDigitRun = 20;
    std::string compact;
    compact.reserve(text.size());
    std::size_t index = 0;
    while (index < text.size()) {
        const char c = text[index];
        if (IsBlank(c)) {
            compact += ' ';
            while (index < text.size() && IsBlank(text[index]))
                ++index;
            continue;
        }
        if (c < '0' || c > '9') {
            compact += c;
            ++index;
            continue;
        }
        std::size_t end = index;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9')
            ++end;
        std::size_t first = index;
        if (end - index > kLongestDigitRun) {
            while (first + 1 < end && text[first] == '0')
                ++first;
        }
        compact.append(text, first, std::min(end - first, kLongestDigitRun));
        index = end;
    }
    return compact;
}

// The magnitude as unsigned, so that the smallest 64-bit value has a text as well.
std::string MagnitudeText(std::int64_t value)
{
    const std::uint64_t magnitude =
        value < 0 ? std::uint64_t(0) - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude);
    return std::string(buffer, result.ptr);
}

std::string JoinParts(const ZLTimeSpan& span, bool longForm)
{
    std::string text;
    bool written = false;
    for (int index = 0; index < 7; ++index) {
        const std::int64_t part = (span.*kMembers[index]);
        const bool isSeconds = index == 6;
        if (part == 0 && !(isSeconds && !written))
            continue;
        if (written)
            text += longForm ? ", " : " ";
        text += written ? MagnitudeText(part) : FMLibrary::IntToString(part);
        if (longForm) {
            text += kParts[index].longUnit;
            if (part != 1 && part != -1)
                text += "s";
        } else {
            text += kParts[index].shortUnit;
        }
        written = true;
    }
    return text;
}

// ---- The whole reading of a written duration ----

enum WrittenUnit { kYear, kMonth, kWeek, kDay, kHour, kMinute, kSecond, kMonthOrMinute };

const char* const kUnitNames[] = {"year", "month", "week", "day", "hour", "minute", "second"};

struct UnitWord {
    std::string_view word;
    int unit;
};

// The words a unit is written with, in any letter case. A lone "m" is decided by its
// neighbours (see WholeSpanReader::DecideM).
constexpr UnitWord kUnitWords[] = {
    {"y", kYear},       {"yr", kYear},       {"yrs", kYear},       {"year", kYear},       {"years", kYear},
    {"mo", kMonth},     {"mos", kMonth},     {"mon", kMonth},      {"mons", kMonth},      {"mth", kMonth},
    {"mths", kMonth},   {"month", kMonth},   {"months", kMonth},   {"w", kWeek},          {"wk", kWeek},
    {"wks", kWeek},     {"week", kWeek},     {"weeks", kWeek},     {"d", kDay},           {"day", kDay},
    {"days", kDay},     {"h", kHour},        {"hr", kHour},        {"hrs", kHour},        {"hour", kHour},
    {"hours", kHour},   {"min", kMinute},    {"mins", kMinute},    {"minute", kMinute},   {"minutes", kMinute},
    {"s", kSecond},     {"sec", kSecond},    {"secs", kSecond},    {"second", kSecond},   {"seconds", kSecond},
    {"m", kMonthOrMinute},
};

using Wide = unsigned __int128;

// Counts beyond this are too large for a part of either sign; it also keeps every sum and
// product below in range.
constexpr Wide kCountCeiling = Wide(1) << 64;
// Decimals past this many (trailing zeros dropped) leave a fraction no calendar unit
// divides; it keeps a remainder times a unit's length in range.
constexpr std::size_t kMostDecimals = 18;

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// One number with its unit as written: "1.5 hours" is whole 1, fraction 5 of scale 10.
struct WrittenPart {
    Wide whole = 0;
    std::uint64_t fraction = 0;
    std::uint64_t scale = 1;
    // More decimals than kMostDecimals that are not all zeros.
    bool tooFine = false;
    int unit = kSecond;
    std::string_view text;
};

// Reads a duration left to right into its written parts, then decides each lone "m", then
// carries every fraction down into whole counts of the smaller units.
class WholeSpanReader {
public:
    WholeSpanReader(std::string_view text, const ZLTimeSpan::Units& units, ZLWholeSpanReading& reading)
        : text(text), units(units), reading(reading)
    {
    }

    ZLTimeSpan Read()
    {
        reading = ZLWholeSpanReading();
        if (text.find_first_of("0123456789") == std::string_view::npos) {
            Fail(ZLWholeSpanRefusal::NoSpan, text);
            return ZLTimeSpan();
        }
        SkipBlanks();
        if (at < text.size() && (text[at] == '-' || text[at] == '+')) {
            negative = text[at] == '-';
            ++at;
            SkipBlanks();
        }
        const bool read = StartsClock() ? ReadClock() : ReadParts();
        if (!read || !DecideM() || !CheckEachUnitOnce() || !Carry())
            return ZLTimeSpan();
        return Signed();
    }

private:
    bool Fail(ZLWholeSpanRefusal refusal, std::string_view part, const char* unit = "")
    {
        reading.refusal = refusal;
        reading.part = std::string(part);
        reading.unit = unit;
        return false;
    }

    void SkipBlanks()
    {
        while (at < text.size() && IsBlank(text[at]))
            ++at;
    }

    // The run of text from here to the next blank: what the user sees as the word not read.
    std::string_view WordHere() const
    {
        std::size_t end = at;
        while (end < text.size() && !IsBlank(text[end]))
            ++end;
        return text.substr(at, end - at);
    }

    // Digits from here as a count that stops growing at the ceiling.
    Wide Digits(std::size_t& digits)
    {
        Wide value = 0;
        digits = 0;
        while (at < text.size() && IsDigit(text[at])) {
            value = std::min(value * 10 + Wide(text[at] - '0'), kCountCeiling);
            ++at;
            ++digits;
        }
        return value;
    }

    bool StartsClock() const
    {
        std::size_t end = at;
        while (end < text.size() && IsDigit(text[end]))
            ++end;
        return end > at && end < text.size() && text[end] == ':';
    }

    // "1:30" is 1 hour 30 minutes, "1:30:15" with 15 seconds; minutes and seconds of two
    // digits each, below 60. A clock is all of the text after the sign, or it is named whole.
    bool ReadClock()
    {
        const std::string_view written = text.substr(at);
        std::size_t digits = 0;
        const Wide hours = Digits(digits);
        Wide sixties[2] = {0, 0};
        int count = 0;
        while (count < 2 && at < text.size() && text[at] == ':') {
            ++at;
            sixties[count] = Digits(digits);
            if (digits != 2 || sixties[count] >= 60)
                return Fail(ZLWholeSpanRefusal::NotAllSpan, written);
            ++count;
        }
        SkipBlanks();
        if (at != text.size())
            return Fail(ZLWholeSpanRefusal::NotAllSpan, written);
        parts.push_back(WrittenPart{hours, 0, 1, false, kHour, written});
        parts.push_back(WrittenPart{sixties[0], 0, 1, false, kMinute, written});
        if (count == 2)
            parts.push_back(WrittenPart{sixties[1], 0, 1, false, kSecond, written});
        return true;
    }

    bool ReadParts()
    {
        while (true) {
            WrittenPart part;
            const std::size_t start = at;
            if (!ReadNumber(part))
                return Fail(ZLWholeSpanRefusal::NotAllSpan, WordHere());
            const std::size_t numberEnd = at;
            SkipBlanks();
            const std::size_t wordStart = at;
            while (at < text.size() && IsLetter(text[at]))
                ++at;
            const std::string_view word = text.substr(wordStart, at - wordStart);
            if (word.empty()) {
                // A zero needs no unit: it is no length in any.
                const bool zero = part.whole == 0 && part.fraction == 0 && !part.tooFine;
                if (parts.empty() && zero && at == text.size())
                    return true;
                if (at < text.size() && !IsDigit(text[at])) {
                    at = numberEnd;
                    return Fail(ZLWholeSpanRefusal::NotAllSpan, WordHere());
                }
                return Fail(ZLWholeSpanRefusal::NoUnit, text.substr(start, numberEnd - start));
            }
            if (!FindUnit(word, part.unit)) {
                at = wordStart;
                return Fail(ZLWholeSpanRefusal::NotAllSpan, WordHere());
            }
            part.text = text.substr(start, at - start);
            parts.push_back(part);
            const std::size_t separator = at;
            if (SkipSeparator() && at == text.size()) {
                at = separator;
                SkipBlanks();
                return Fail(ZLWholeSpanRefusal::NotAllSpan, WordHere());
            }
            if (at == text.size())
                return true;
        }
    }

    // A number: digits, a point and digits, or both. The fraction is kept without its
    // trailing zeros. False when no digit stands here.
    bool ReadNumber(WrittenPart& part)
    {
        std::size_t digits = 0;
        part.whole = Digits(digits);
        if (at + 1 >= text.size() || text[at] != '.' || !IsDigit(text[at + 1]))
            return digits > 0;
        ++at;
        const std::size_t first = at;
        while (at < text.size() && IsDigit(text[at]))
            ++at;
        std::size_t last = at;
        while (last > first && text[last - 1] == '0')
            --last;
        if (last - first > kMostDecimals) {
            part.tooFine = true;
            last = first + kMostDecimals;
        }
        for (std::size_t index = first; index < last; ++index) {
            part.fraction = part.fraction * 10 + std::uint64_t(text[index] - '0');
            part.scale *= 10;
        }
        return true;
    }

    static bool FindUnit(std::string_view word, int& unit)
    {
        for (const UnitWord& entry : kUnitWords) {
            if (FMLibrary::EqualsIgnoreCase(word, entry.word)) {
                unit = entry.unit;
                return true;
            }
        }
        return false;
    }

    // Blanks, one comma, "and": whatever stands between two parts. True when a comma or an
    // "and" was there, which the text may not end on.
    bool SkipSeparator()
    {
        SkipBlanks();
        bool marked = false;
        if (at < text.size() && text[at] == ',') {
            ++at;
            marked = true;
            SkipBlanks();
        }
        if (at + 3 < text.size() && FMLibrary::EqualsIgnoreCase(text.substr(at, 3), "and") && IsBlank(text[at + 3])) {
            at += 3;
            marked = true;
            SkipBlanks();
        }
        return marked;
    }

    // The unit "m" is minutes when it is the only unit ("15m", "30 m"), as time trackers,
    // planners and tickets write it, and when it stands among the smaller units: after
    // months, weeks, days or hours ("2h30m", "1y 2m 3m") or before seconds ("5m 30s"). After
    // a year or before weeks, days, hours or minutes it is months ("1y 6m", "2m 3d"). Between
    // a year and seconds ("1y 6m 30s") it may be either, and is named. (The window's entry,
    // Parse, keeps its own reading of months.)
    bool DecideM()
    {
        for (std::size_t index = 0; index < parts.size(); ++index) {
            WrittenPart& part = parts[index];
            if (part.unit != kMonthOrMinute)
                continue;
            const int before = index > 0 ? parts[index - 1].unit : -1;
            const int after = index + 1 < parts.size() ? parts[index + 1].unit : -1;
            const bool minutes = (before >= kMonth && before <= kHour) || after == kSecond || parts.size() == 1;
            const bool months = before == kYear || (after >= kWeek && after <= kMinute);
            if (minutes && months)
                return Fail(ZLWholeSpanRefusal::MonthsOrMinutes, part.text);
            part.unit = minutes ? kMinute : kMonth;
        }
        return true;
    }

    bool CheckEachUnitOnce()
    {
        bool seen[7] = {};
        for (const WrittenPart& part : parts) {
            if (seen[part.unit])
                return Fail(ZLWholeSpanRefusal::UnitTwice, part.text, kUnitNames[part.unit]);
            seen[part.unit] = true;
        }
        return true;
    }

    // The unit one of this one divides into, and how many of it: a year into months, a week
    // into days, down to seconds. A month has no fixed length and a second nothing below it,
    // so both give -1; so does a unit the calendar gives no length.
    int NextUnit(int unit, std::int64_t& count) const
    {
        switch (unit) {
        case kYear:
            count = units.monthsPerYear;
            break;
        case kWeek:
            count = units.daysPerWeek;
            break;
        case kDay:
            count = units.hoursPerDay;
            break;
        case kHour:
        case kMinute:
            count = 60;
            break;
        default:
            count = 0;
        }
        if (count <= 0)
            return -1;
        return unit == kYear ? kMonth : unit + 1;
    }

    bool Carry()
    {
        for (const WrittenPart& part : parts) {
            int unit = part.unit;
            if (!Add(unit, part.whole, part))
                return false;
            Wide remainder = part.fraction;
            while (remainder != 0 || part.tooFine) {
                std::int64_t count = 0;
                const int next = NextUnit(unit, count);
                if (next < 0 || part.tooFine) {
                    // So fine a fraction gives no whole count of any unit a calendar has.
                    const int finest = part.tooFine ? (unit <= kMonth ? kMonth : kSecond) : unit;
                    return Fail(ZLWholeSpanRefusal::Fraction, part.text, kUnitNames[finest]);
                }
                const Wide product = remainder * Wide(count);
                if (!Add(next, product / part.scale, part))
                    return false;
                remainder = product % part.scale;
                unit = next;
            }
        }
        return true;
    }

    bool Add(int unit, Wide count, const WrittenPart& part)
    {
        totals[unit] += count;
        // A part of a negative span reaches one further, to the least 64-bit number.
        const Wide ceiling = (Wide(1) << 63) - (negative ? 0 : 1);
        if (count >= kCountCeiling || totals[unit] > ceiling)
            return Fail(ZLWholeSpanRefusal::TooLarge, part.text);
        return true;
    }

    ZLTimeSpan Signed() const
    {
        ZLTimeSpan span;
        for (int index = 0; index < 7; ++index) {
            const std::uint64_t magnitude = static_cast<std::uint64_t>(totals[index]);
            span.*kMembers[index] = static_cast<std::int64_t>(negative ? std::uint64_t(0) - magnitude : magnitude);
        }
        return span;
    }

    std::string_view text;
    const ZLTimeSpan::Units& units;
    ZLWholeSpanReading& reading;
    std::size_t at = 0;
    bool negative = false;
    std::vector<WrittenPart> parts;
    Wide totals[7] = {};
};

}

ZLTimeSpan::ZLTimeSpan(std::int64_t years, std::int64_t months, std::int64_t weeks, std::int64_t days,
                       std::int64_t hours, std::int64_t minutes, std::int64_t seconds)
    : years(years), months(months), weeks(weeks), days(days), hours(hours), minutes(minutes), seconds(seconds)
{
}

int ZLTimeSpan::GetPrecision() const
{
    if (seconds != 0)
        return ZLDatePrecisionSecond;
    if (minutes != 0)
        return ZLDatePrecisionMinute;
    if (hours != 0)
        return ZLDatePrecisionHour;
    if (days != 0)
        return ZLDatePrecisionDay;
    if (weeks != 0)
        return ZLDatePrecisionWeek;
    if (months != 0)
        return ZLDatePrecisionMonth;
    return ZLDatePrecisionYear;
}

bool ZLTimeSpan::IsZero() const
{
    return years == 0 && months == 0 && weeks == 0 && days == 0 && hours == 0 && minutes == 0 && seconds == 0;
}

bool ZLTimeSpan::operator==(const ZLTimeSpan& other) const
{
    return years == other.years && months == other.months && weeks == other.weeks && days == other.days &&
           hours == other.hours && minutes == other.minutes && seconds == other.seconds;
}

static_assert(std::ranges::is_sorted(ZLTimeSpan::kJsonKeys), "in byte order, as the JSON library keeps members");

ZLTimeSpan ZLTimeSpan::FromJson(const Json::Value& json)
{
    const Json::Value* members[std::size(kJsonKeys)];
    ZLJsonMembers::FindEach(json, kJsonKeys, members);
    return FromJsonMembers(members);
}

ZLTimeSpan ZLTimeSpan::FromJsonMembers(const Json::Value* const (&members)[std::size(kJsonKeys)])
{
    ZLTimeSpan span;
    // In kJsonKeys' order.
    std::int64_t* const parts[] = {&span.days,    &span.hours, &span.minutes, &span.months,
                                   &span.seconds, &span.weeks, &span.years};
    static_assert(std::size(parts) == std::size(kJsonKeys));
    for (std::size_t part = 0; part < std::size(parts); ++part)
        ZLJsonMembers::ReadInt64(members[part], *parts[part]);
    return span;
}

Json::Value ZLTimeSpan::ToJson() const
{
    Json::Value json(Json::objectValue);
    for (int index = 0; index < 7; ++index) {
        const std::int64_t part = (this->*kMembers[index]);
        if (part != 0)
            json[Json::StaticString(kParts[index].jsonKey)] = Json::Int64(part);
    }
    return json;
}

ZLTimeSpan ZLTimeSpan::FromXml(const FMXmlElement& element, ErrorReport& error)
{
    ZLTimeSpan span;
    for (int index = 0; index < 7; ++index) {
        const FMXmlElement* child = element.GetChild(kParts[index].xmlName);
        if (child == nullptr) {
            error.code = 4;
            error.message = std::string("ZLTimeSpan missing ") + kParts[index].xmlName + " element";
            return ZLTimeSpan();
        }
        span.*kMembers[index] = child->GetInt64();
    }
    return span;
}

ZLTimeSpan ZLTimeSpan::FromXml(const FMXmlElement& element, ZLTimeline*, int, ErrorReport& error)
{
    return FromXml(element, error);
}

std::unique_ptr<FMXmlElement> ZLTimeSpan::ToXml(const std::string&)
{
    auto element = FMXmlElement::Create("TimeSpan");
    for (int index = 0; index < 7; ++index)
        element->AddChild(kParts[index].xmlName, FMLibrary::IntToString(this->*kMembers[index]));
    return element;
}

ZLTimeSpan ZLTimeSpan::Parse(const std::string& typed, bool& found)
{
    found = false;
    ZLTimeSpan span;
    try {
        const std::regex* const patterns = GetSpanPatterns().byRole;
        const std::string text = CompactForSearch(typed);
        const bool negative = std::regex_search(text, patterns[Negative]);
        // Only the first number of each unit counts; later ones are ignored, not added.
        // A number too large for a part leaves that part out as if it had not been typed.
        bool secondsMatched = false;
        for (int index = 0; index < 7; ++index) {
            std::int64_t value = 0;
            const Search result = SearchNumber(text, patterns[Years + index], value);
            if (index == 6)
                secondsMatched = result != Search::NoMatch;
            if (result == Search::Number) {
                span.*kMembers[index] = value;
                found = true;
            }
        }
        // A bare number is seconds, but only when no unit was found at all.
        std::int64_t value = 0;
        if (!secondsMatched && !found && SearchNumber(text, patterns[BareNumber], value) == Search::Number) {
            span.seconds = value;
            found = true;
        }
        if (negative) {
            for (int index = 0; index < 7; ++index)
                span.*kMembers[index] = -(span.*kMembers[index]);
        }
    } catch (const std::regex_error&) {
        // A search too complex for the regex engine reads as no duration.
        found = false;
        return ZLTimeSpan();
    }
    return span;
}

ZLTimeSpan ZLTimeSpan::FromString(const std::string& text)
{
    bool found = false;
    return Parse(text, found);
}

ZLTimeSpan ZLTimeSpan::ReadWhole(std::string_view text, const Units& units, ZLWholeSpanReading& reading)
{
    return WholeSpanReader(text, units, reading).Read();
}

std::string ZLTimeSpan::ToLongString() const
{
    return JoinParts(*this, true);
}

std::string ZLTimeSpan::ToShortString() const
{
    return JoinParts(*this, false);
}
