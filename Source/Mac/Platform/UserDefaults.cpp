/*
 * Turns stored settings into the type a caller asks for. Each typed getter fetches the value
 * through objectForKey, which the concrete store supplies, then tests which alternative the
 * variant holds and converts that one. A missing key or a kind that does not convert gives zero,
 * false or an empty optional rather than an error. Floating-point text goes through to_chars and
 * from_chars, which ignore the locale, so the decimal separator stays a point.
 */
#include "Platform/UserDefaults.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace {

// A template so that a float is written with float precision: 0.1f gives "0.1", while widening it
// to double first would give "0.10000000149011612".
template <class Number>
std::string ShortestText(Number value)
{
    // Gives every NaN the same text, whatever its sign bit.
    if (std::isnan(value))
        return "nan";
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    // to_chars writes no terminating null, so the end of the text comes from result.ptr.
    return std::string(buffer, result.ptr);
}

std::string_view SkipBlanks(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n'))
        text.remove_prefix(1);
    return text;
}

double ReadLeadingDouble(std::string_view text)
{
    text = SkipBlanks(text);
    // from_chars accepts a leading minus but not a plus, so "+2.5" would fail without this.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    double value = 0.0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // Text after the number is ignored, so "1.5x" gives 1.5; text without a leading number, or a
    // number out of range, gives 0.
    return result.ec == std::errc() ? value : 0.0;
}

std::int64_t TruncateToInteger(double value)
{
    // Outside the 64-bit range (and NaN) the conversion would be undefined.
    if (!(value > -9223372036854775808.0 && value < 9223372036854775808.0))
        return 0;
    // The cast drops the fraction: 2.9 becomes 2 and -2.9 becomes -2.
    return static_cast<std::int64_t>(value);
}

}

std::string DefaultsNumberText(double value)
{
    return ShortestText(value);
}

std::optional<std::string> UserDefaults::stringForKey(const std::string& key) const
{
    const std::optional<DefaultsValue> value = objectForKey(key);
    if (!value)
        return std::nullopt;
    if (const auto* text = std::get_if<std::string>(&*value))
        return *text;
    if (const auto* integer = std::get_if<std::int64_t>(&*value))
        return std::to_string(*integer);
    if (const auto* number = std::get_if<double>(&*value))
        return ShortestText(*number);
    if (const auto* number = std::get_if<float>(&*value))
        return ShortestText(*number);
    if (const auto* flag = std::get_if<bool>(&*value))
        return std::string(*flag ? "1" : "0");
    return std::nullopt;
}

std::int64_t UserDefaults::integerForKey(const std::string& key) const
{
    const std::optional<DefaultsValue> value = objectForKey(key);
    if (!value)
        return 0;
    if (const auto* integer = std::get_if<std::int64_t>(&*value))
        return *integer;
    if (const auto* number = std::get_if<double>(&*value))
        return TruncateToInteger(*number);
    if (const auto* number = std::get_if<float>(&*value))
        return TruncateToInteger(*number);
    if (const auto* flag = std::get_if<bool>(&*value))
        return *flag ? 1 : 0;
    if (const auto* text = std::get_if<std::string>(&*value)) {
        std::string_view digits = SkipBlanks(*text);
        if (!digits.empty() && digits.front() == '+')
            digits.remove_prefix(1);
        std::int64_t parsed = 0;
        const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), parsed);
        // Parsing stops at the first character that is not a digit, so "42px" gives 42 and "1.9"
        // gives 1. No digits, or a number beyond 64 bits, gives 0.
        return result.ec == std::errc() ? parsed : 0;
    }
    return 0;
}

double UserDefaults::doubleForKey(const std::string& key) const
{
    const std::optional<DefaultsValue> value = objectForKey(key);
    if (!value)
        return 0.0;
    if (const auto* number = std::get_if<double>(&*value))
        return *number;
    if (const auto* number = std::get_if<float>(&*value))
        return *number;
    if (const auto* integer = std::get_if<std::int64_t>(&*value))
        return static_cast<double>(*integer);
    if (const auto* flag = std::get_if<bool>(&*value))
        return *flag ? 1.0 : 0.0;
    if (const auto* text = std::get_if<std::string>(&*value))
        return ReadLeadingDouble(*text);
    return 0.0;
}

bool UserDefaults::boolForKey(const std::string& key) const
{
    const std::optional<DefaultsValue> value = objectForKey(key);
    if (!value)
        return false;
    if (const auto* flag = std::get_if<bool>(&*value))
        return *flag;
    if (const auto* integer = std::get_if<std::int64_t>(&*value))
        return *integer != 0;
    if (const auto* number = std::get_if<double>(&*value))
        return *number != 0.0;
    if (const auto* number = std::get_if<float>(&*value))
        return *number != 0.0f;
    if (const auto* text = std::get_if<std::string>(&*value)) {
        std::string_view rest = SkipBlanks(*text);
        // Drops signs and leading zeros so that the first character left decides: "007" leaves "7"
        // and is true, "000" leaves nothing and is false, and "0.5" leaves ".5" and is false.
        while (!rest.empty() && (rest.front() == '+' || rest.front() == '-' || rest.front() == '0'))
            rest.remove_prefix(1);
        if (rest.empty())
            return false;
        const char first = rest.front();
        return first == 't' || first == 'T' || first == 'y' || first == 'Y' || (first >= '1' && first <= '9');
    }
    return false;
}

// Nothing is converted to a dictionary, so a value of another kind looks the same to the caller as
// a missing key.
std::optional<DefaultsDictionary> UserDefaults::dictionaryForKey(const std::string& key) const
{
    const std::optional<DefaultsValue> value = objectForKey(key);
    if (!value)
        return std::nullopt;
    if (const auto* dictionary = std::get_if<DefaultsDictionary>(&*value))
        return *dictionary;
    return std::nullopt;
}
