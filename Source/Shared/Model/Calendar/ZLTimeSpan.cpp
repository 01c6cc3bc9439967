#include "Model/Calendar/ZLTimeSpan.h"

#include "Library/FMStringUtilities.h"
#include "Library/FMXmlElement.h"
#include "Model/Calendar/ZLDatePrecision.h"
#include "Model/ZLJsonMembers.h"
#include "Library/ErrorReport.h"

#include <json/value.h>

#include <algorithm>
#include <charconv>
#include <iterator>
#include <regex>
#include <string_view>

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

bool IsRegexSpace(char c)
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
        if (IsRegexSpace(c)) {
            compact += ' ';
            while (index < text.size() && IsRegexSpace(text[index]))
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

std::string ZLTimeSpan::ToLongString() const
{
    return JoinParts(*this, true);
}

std::string ZLTimeSpan::ToShortString() const
{
    return JoinParts(*this, false);
}
