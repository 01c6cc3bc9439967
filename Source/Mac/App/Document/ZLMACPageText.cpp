/*
 * Writes values as script text for the page and reads the page's answers back into numbers, flags,
 * points and rectangles. Pair, Bounds and Integer32 all read through Number, so its handling of
 * blanks, exponents and overflow holds for them too. Both directions keep the decimal point
 * independent of the locale. The functions share no state and can be called in any order.
 */
#include "App/Document/ZLMACPageText.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

namespace ZLMACPageText {

namespace {

bool IsBlank(char character)
{
    return character == ' ' || character == '\t' || character == '\n' || character == '\r' || character == '\v'
           || character == '\f';
}

bool IsDigit(char character)
{
    return character >= '0' && character <= '9';
}

std::string_view SkipBlanks(std::string_view text)
{
    std::size_t start = 0;
    while (start < text.size() && IsBlank(text[start]))
        ++start;
    return text.substr(start);
}

// The number in single precision; beyond its range, infinity of the same sign.
float Single(double value)
{
    // Converting a double outside float's range is undefined in C++, so both ends are caught
    // before the cast.
    if (value > std::numeric_limits<float>::max())
        return std::numeric_limits<float>::infinity();
    if (value < -std::numeric_limits<float>::max())
        return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to)
{
    // The result is built apart and replaced text is never searched again; otherwise doubling a
    // backslash would find its own output without end. The searched text must not be empty, or the
    // position would stop advancing.
    std::string result;
    result.reserve(text.size());
    std::size_t position = 0;
    while (true) {
        const std::size_t found = text.find(from, position);
        if (found == std::string::npos)
            break;
        result.append(text, position, found - position);
        result.append(to);
        position = found + from.size();
    }
    result.append(text, position, std::string::npos);
    text = std::move(result);
}

}

std::string Quoted(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char character = static_cast<unsigned char>(text[i]);
        // Each "continue" moves on to the next byte of the text, while "break" falls through to
        // the tests below the switch.
        switch (character) {
        case '\\':
            result += "\\\\";
            continue;
        case '\'':
            result += "\\'";
            continue;
        case '"':
            result += "\\\"";
            continue;
        case '\n':
            result += "\\n";
            continue;
        case '\r':
            result += "\\r";
            continue;
        default:
            break;
        }
        // U+2028 and U+2029 end a line in older script engines.
        if (character == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80
            && (static_cast<unsigned char>(text[i + 2]) == 0xA8 || static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
            result += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
            i += 2;
            continue;
        }
        if (character < 0x20 || character == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof(escape), "\\u%04x", character);
            result += escape;
            continue;
        }
        result += static_cast<char>(character);
    }
    return result;
}

const char* Flag(bool value)
{
    return value ? "1" : "0";
}

const char* Word(bool value)
{
    return value ? "true" : "false";
}

std::string Fixed(double value)
{
    // The largest double has 309 digits before the point; with sign, point, six decimals and the
    // closing zero it needs 318 bytes.
    char buffer[400];
    std::snprintf(buffer, sizeof(buffer), "%f", value);
    std::string text(buffer);
    for (char& character : text) {
        // snprintf follows the C locale, and a decimal comma would split one script argument into
        // two.
        if (character == ',')
            character = '.';
    }
    return text;
}

std::string EscapedWelcomeJson(std::string_view json)
{
    std::string text(json);
    // Doubled first, so a backslash in a name stays one once the page reads the string.
    ReplaceAll(text, "\\", "\\\\");
    ReplaceAll(text, "'", "\\'");
    ReplaceAll(text, "\"", "\\\"");
    ReplaceAll(text, "\n", "\\n");
    ReplaceAll(text, "\r", "");
    ReplaceAll(text, "\t", "");
    // Runs are cut four at a time from the left, inside names as well: six spaces leave two.
    ReplaceAll(text, "    ", "");
    return text;
}

double Number(std::string_view text)
{
    text = SkipBlanks(text);
    std::size_t end = 0;
    bool negative = false;
    if (end < text.size() && (text[end] == '+' || text[end] == '-')) {
        negative = text[end] == '-';
        ++end;
    }
    // The sign stays out of the range given to from_chars, which does not accept a leading "+"; it
    // is applied to the result instead.
    const std::size_t digitsStart = end;
    // Digits on both sides of the point are counted together, so "5." and ".5" are numbers while
    // "-" and "." give 0.
    std::size_t digits = 0;
    while (end < text.size() && IsDigit(text[end]))
        ++end, ++digits;
    if (end < text.size() && text[end] == '.') {
        ++end;
        while (end < text.size() && IsDigit(text[end]))
            ++end, ++digits;
    }
    if (digits == 0)
        return 0;
    // An exponent counts only when digits follow it.
    if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
        // Looked at through a separate index, so "2e+" leaves the end before the "e" and reads as
        // 2.
        std::size_t exponent = end + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-'))
            ++exponent;
        if (exponent < text.size() && IsDigit(text[exponent])) {
            while (exponent < text.size() && IsDigit(text[exponent]))
                ++exponent;
            end = exponent;
        }
    }
    double value = 0;
    // from_chars ignores the locale. It reports "1e400" as out of range, which becomes 0 below.
    const std::from_chars_result result =
        std::from_chars(text.data() + digitsStart, text.data() + end, value, std::chars_format::general);
    if (result.ec != std::errc() || !std::isfinite(value))
        return 0;
    return negative ? -value : value;
}

int Integer32(std::string_view text)
{
    // Truncated before the range test, so 2147483647.9 still fits as 2147483647, and -3.7 gives
    // -3.
    const double value = std::trunc(Number(text));
    // The cast to int is undefined outside this range. The negated comparisons would turn away a
    // NaN too.
    if (!(value >= static_cast<double>(std::numeric_limits<int>::min()))
        || !(value <= static_cast<double>(std::numeric_limits<int>::max())))
        return 0;
    return static_cast<int>(value);
}

bool Truth(std::string_view text)
{
    text = SkipBlanks(text);
    std::size_t start = 0;
    // "-007" stops at the 7 and is true; "0.5" stops at the point and is false, as is "000", which
    // runs out.
    while (start < text.size() && (text[start] == '+' || text[start] == '-' || text[start] == '0'))
        ++start;
    if (start == text.size())
        return false;
    const char first = text[start];
    return first == 't' || first == 'T' || first == 'y' || first == 'Y' || (first >= '1' && first <= '9');
}

PlatformPoint Pair(std::string_view text)
{
    std::vector<std::string_view> pieces;
    std::size_t position = 0;
    // After the last piece the position becomes the size plus one, which ends the loop. ",,3,,4,5"
    // gives 3 and 4.
    while (position <= text.size() && pieces.size() < 2) {
        std::size_t comma = text.find(',', position);
        if (comma == std::string_view::npos)
            comma = text.size();
        if (comma > position)
            pieces.push_back(text.substr(position, comma - position));
        position = comma + 1;
    }
    if (pieces.size() < 2)
        return {};
    return {Number(pieces[0]), Number(pieces[1])};
}

PlatformRect Bounds(std::string_view text)
{
    if (text.empty())
        return {};
    std::vector<std::string_view> pieces;
    std::size_t position = 0;
    while (true) {
        // Empty pieces count here, unlike in Pair: a doubled space between four numbers makes five
        // pieces and so the zero rectangle.
        const std::size_t space = text.find(' ', position);
        if (space == std::string_view::npos) {
            pieces.push_back(text.substr(position));
            break;
        }
        pieces.push_back(text.substr(position, space - position));
        position = space + 1;
        // Gives up as soon as there are too many pieces, so a long answer is not collected to its
        // end.
        if (pieces.size() > 4)
            return {};
    }
    if (pieces.size() != 4)
        return {};
    const float a = Single(Number(pieces[0]));
    const float b = Single(Number(pieces[1]));
    const float c = Single(Number(pieces[2]));
    const float d = Single(Number(pieces[3]));
    // "10 110 80 30" gives origin (10, 30), width 100 and height 50.
    const float width = b - a;
    const float height = c - d;
    return {{a, d}, {width, height}};
}

}
