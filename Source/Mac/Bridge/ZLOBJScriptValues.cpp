/*
 * Turns page values into the numbers, flags and texts that native methods take, with a fixed
 * result where no conversion exists. Numeric parameters pass through ZLOBJScriptNumber, which
 * reads texts with LeadingNumber; the integer functions then truncate and check the range before
 * they cast. A value that already is an integer of the wanted width skips that path. Flags and
 * texts follow rules of their own, and nothing is kept between calls.
 */
#include "Bridge/ZLOBJScriptValues.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

namespace {

std::string_view SkipBlanks(std::string_view text)
{
    while (!text.empty()
        && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n' || text.front() == '\r'
            || text.front() == '\f' || text.front() == '\v'))
        text.remove_prefix(1);
    return text;
}

bool IsDigit(char character)
{
    return character >= '0' && character <= '9';
}

// Whether a number that does not fit a double is too large rather than too small: the power
// of ten of its first significant digit is above zero. `number` has no sign.
bool IsTooLarge(std::string_view number)
{
    std::size_t at = 0;
    // Starts one below the units place, so each integer digit raises it: "1" gives 0 and "250"
    // gives 2. For "0.001" it stays at -1 and the two zeros after the point lower it to -3.
    long long power = -1;
    while (at < number.size() && number[at] == '0')
        ++at;
    while (at < number.size() && IsDigit(number[at])) {
        ++power;
        ++at;
    }
    if (power < 0 && at < number.size() && number[at] == '.') {
        ++at;
        while (at < number.size() && number[at] == '0') {
            --power;
            ++at;
        }
    }
    while (at < number.size() && number[at] != 'e' && number[at] != 'E')
        ++at;
    long long exponent = 0;
    if (at < number.size()) {
        ++at;
        const bool negative = at < number.size() && number[at] == '-';
        if (at < number.size() && (number[at] == '-' || number[at] == '+'))
            ++at;
        // Saturates: far beyond any double either way.
        for (; at < number.size() && exponent < 1000000000; ++at)
            exponent = exponent * 10 + (number[at] - '0');
        if (negative)
            exponent = -exponent;
    }
    // "1e400" gives 0 + 400, too large; "0.001e-400" gives -3 - 400, too small.
    return power + exponent > 0;
}

// The leading decimal number of a text: blanks, a sign, digits with an optional fraction and
// exponent. Hexadecimal, "inf" and "nan" are not numbers here.
double LeadingNumber(std::string_view text)
{
    text = SkipBlanks(text);
    std::size_t end = 0;
    if (end < text.size() && (text[end] == '+' || text[end] == '-'))
        ++end;
    const std::size_t digitsStart = end;
    while (end < text.size() && IsDigit(text[end]))
        ++end;
    std::size_t digits = end - digitsStart;
    if (end < text.size() && text[end] == '.') {
        ++end;
        const std::size_t fractionStart = end;
        while (end < text.size() && IsDigit(text[end]))
            ++end;
        digits += end - fractionStart;
    }
    // A lone sign, a lone point or a word has no digit and reads as 0. Past this test the number
    // is not empty, so front() below is valid.
    if (digits == 0)
        return 0.0;
    if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
        std::size_t exponent = end + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-'))
            ++exponent;
        // The exponent counts only if a digit follows it: "12e" and "12em" read 12, "12e+1" reads
        // 120.
        if (exponent < text.size() && IsDigit(text[exponent])) {
            end = exponent;
            while (end < text.size() && IsDigit(text[end]))
                ++end;
        }
    }
    std::string_view number = text.substr(0, end);
    const bool negative = number.front() == '-';
    // from_chars takes no leading "+", and IsTooLarge expects no sign at all, so the sign comes
    // off here and is applied at the end: "-1e400" becomes negative infinity.
    if (number.front() == '+' || number.front() == '-')
        number.remove_prefix(1);
    double value = 0.0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    if (result.ec == std::errc::result_out_of_range)
        value = IsTooLarge(number) ? std::numeric_limits<double>::infinity() : 0.0;
    else if (result.ec != std::errc())
        return 0.0;
    return negative ? -value : value;
}

// 2^63: the first double past the 64-bit range.
constexpr double kInt64Limit = 9223372036854775808.0;

}

double ZLOBJScriptNumber(const ScriptValue& value)
{
    if (value.isBool())
        return value.asBool() ? 1.0 : 0.0;
    if (value.isNumeric())
        return value.asDouble();
    if (value.isString())
        return LeadingNumber(value.asString());
    return 0.0;
}

std::int32_t ZLOBJScriptInt32(const ScriptValue& value)
{
    if (value.isInt())
        return value.asInt();
    const double number = std::trunc(ZLOBJScriptNumber(value));
    // The negated test also catches NaN, for which both comparisons are false. It runs after
    // truncation, so 2147483647.9 still gives 2147483647; casting a double outside the range would
    // be undefined.
    if (!(number >= -2147483648.0 && number <= 2147483647.0))
        return 0;
    return static_cast<std::int32_t>(number);
}

std::int64_t ZLOBJScriptTruncate(double value)
{
    const double whole = std::trunc(value);
    // The upper bound is exclusive because 2^63 is one more than the largest 64-bit integer, while
    // -2^63 is the smallest and fits. NaN fails both comparisons and ends here too.
    if (!(whole >= -kInt64Limit && whole < kInt64Limit))
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(whole);
}

std::int64_t ZLOBJScriptInt64(const ScriptValue& value)
{
    // Read directly, since a double holds whole numbers exactly only up to 2^53: 9007199254740993
    // would come out as 9007199254740992.
    if (value.isInt64())
        return value.asInt64();
    return ZLOBJScriptTruncate(ZLOBJScriptNumber(value));
}

bool ZLOBJScriptFlag(const ScriptValue& value)
{
    if (value.isBool())
        return value.asBool();
    if (value.isNumeric()) {
        const double number = value.asDouble();
        return number != 0.0 && !std::isnan(number);
    }
    if (!value.isString())
        return false;
    // Held in a variable because the view below points into its characters.
    const std::string text = value.asString();
    std::string_view rest = SkipBlanks(text);
    // "-007" leaves "7" and is true. "0.5" leaves ".5" and is false, although the number 0.5 is
    // true.
    while (!rest.empty() && (rest.front() == '+' || rest.front() == '-' || rest.front() == '0'))
        rest.remove_prefix(1);
    if (rest.empty())
        return false;
    const char first = rest.front();
    return first == 't' || first == 'T' || first == 'y' || first == 'Y' || (first >= '1' && first <= '9');
}

std::string ZLOBJScriptText(const ScriptValue& value)
{
    if (value.isString())
        return value.asString();
    if (value.isBool())
        return value.asBool() ? "1" : "0";
    // Integers are printed from their own type, as a double would round large ones. The unsigned
    // branch takes those above the signed range.
    if (value.isInt64())
        return std::to_string(value.asInt64());
    if (value.isUInt64())
        return std::to_string(value.asUInt64());
    if (value.isDouble()) {
        const double number = value.asDouble();
        // Gives NaN one spelling whatever its sign; infinities go on to to_chars.
        if (std::isnan(number))
            return "nan";
        char buffer[64];
        // Without a format or precision, to_chars writes the shortest digits that read back as the
        // same double, so 0.1 gives "0.1". It adds no zero byte, hence the text ends at
        // result.ptr.
        const auto result = std::to_chars(buffer, buffer + sizeof(buffer), number);
        return std::string(buffer, result.ptr);
    }
    return std::string();
}
