/*
 * Turns numbers into text and back with to_chars and from_chars, which ignore the process locale,
 * while following the rules of the C conversions: leading white space and one sign are skipped,
 * and whatever follows the number is ignored. Integer reading goes through ParseUnsignedMagnitude,
 * which splits off the sign so that each caller can apply its own range; real reading goes through
 * ToReal. The To functions answer false and leave the target untouched on failure, and the Or0
 * functions build on them to give 0 instead.
 */
#include "Library/FMDataNumberText.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <limits>
#include <system_error>

namespace FMLibrary::NumberText {

namespace {

// Spelled out because the standard isspace depends on the locale.
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Skips white space and one sign, as the C conversions do.
const char* SkipSpaceAndSign(const char* first, const char* last, bool& negative)
{
    while (first != last && IsSpace(*first)) {
        ++first;
    }
    negative = false;
    if (first != last && (*first == '+' || *first == '-')) {
        negative = *first == '-';
        ++first;
    }
    return first;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool ParseUnsignedMagnitude(std::string_view text, unsigned long long& magnitude, bool& negative)
{
    const char* first = SkipSpaceAndSign(text.data(), text.data() + text.size(), negative);
    const char* last = text.data() + text.size();
    // The digit test refuses a second sign, as in "+-1", and a text that holds nothing after its
    // sign.
    if (first == last || !IsDigit(*first)) {
        return false;
    }
    // Parsing stops at the first character that is no digit, so "12px" gives 12. A magnitude above
    // 64 bits is an error, not a clipped value.
    auto result = std::from_chars(first, last, magnitude, 10);
    return result.ec == std::errc();
}

}

std::string FromInt64(long long value)
{
    // The longest result has 20 characters, sign included, so the buffer cannot overflow and the
    // error code needs no test.
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string FromUInt64(unsigned long long value)
{
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string FromDouble(double value)
{
    // The largest double in fixed notation has 309 integer digits.
    char buffer[400];
    // Sign, 309 digits, point and six decimals make 317 characters at most, which fits.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    if (result.ec != std::errc()) {
        return "0.000000";
    }
    return std::string(buffer, result.ptr);
}

std::string FromFloat(float value)
{
    char buffer[64];
    // Without a format, to_chars writes the shortest text that reads back as the same float: 0.1f
    // gives "0.1".
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string("0");
}

double FloatAsShortDouble(float value)
{
    if (!std::isfinite(value)) {
        return value;
    }
    // Widening 0.1f directly gives about 0.100000001; going through its shortest text gives the
    // double 0.1 instead.
    const std::string text = FromFloat(value);
    double shortDouble = value;
    std::from_chars(text.data(), text.data() + text.size(), shortDouble);
    return shortDouble;
}

std::string FromDoubles(std::initializer_list<double> values)
{
    std::string text;
    for (double value : values) {
        if (!text.empty()) {
            text += ' ';
        }
        text += FromDouble(value);
    }
    return text;
}

bool ToInt64(std::string_view text, long long& value)
{
    bool negative = false;
    unsigned long long magnitude = 0;
    if (!ParseUnsignedMagnitude(text, magnitude, negative)) {
        return false;
    }
    // The negative side reaches one further: "-9223372036854775808" is accepted, the same digits
    // without the sign are not.
    const unsigned long long limit = negative ? static_cast<unsigned long long>(LLONG_MAX) + 1ULL
                                              : static_cast<unsigned long long>(LLONG_MAX);
    if (magnitude > limit) {
        return false;
    }
    // Negated while still unsigned, because the smallest long long has no positive counterpart and
    // negating it as a signed number would overflow.
    value = negative ? static_cast<long long>(0ULL - magnitude) : static_cast<long long>(magnitude);
    return true;
}

bool ToInt(std::string_view text, int& value)
{
    long long wide = 0;
    // Out of range is a failure, not a cut to 32 bits: "2147483648" is refused, so IntOr0 gives 0
    // for it.
    if (!ToInt64(text, wide) || wide < INT_MIN || wide > INT_MAX) {
        return false;
    }
    value = static_cast<int>(wide);
    return true;
}

bool ToUInt64(std::string_view text, unsigned long long& value)
{
    bool negative = false;
    unsigned long long magnitude = 0;
    if (!ParseUnsignedMagnitude(text, magnitude, negative)) {
        return false;
    }
    // The C conversion negates a signed text in unsigned arithmetic.
    value = negative ? 0ULL - magnitude : magnitude;
    return true;
}

bool ToUInt32(std::string_view text, unsigned int& value)
{
    unsigned long long wide = 0;
    if (!ToUInt64(text, wide)) {
        return false;
    }
    // Unlike ToInt, this keeps the low 32 bits: "4294967297" gives 1 and "-1" gives 4294967295.
    value = static_cast<unsigned int>(wide & 0xFFFFFFFFULL);
    return true;
}

namespace {

template <typename Real>
bool ToReal(std::string_view text, Real& value)
{
    bool negative = false;
    const char* last = text.data() + text.size();
    const char* first = SkipSpaceAndSign(text.data(), last, negative);
    if (first == last) {
        return false;
    }
    Real parsed = 0;
    std::from_chars_result result{};
    // from_chars expects hex digits without their prefix, so the prefix is found here and skipped:
    // "0x1.8" reads as 1.5. A bare "0x" is too short for this branch and reads as 0 in the other
    // one.
    const bool hex = last - first > 2 && first[0] == '0' && (first[1] == 'x' || first[1] == 'X');
    if (hex) {
        // A sign after the prefix is no hex digit for the C conversions either.
        result = first[2] == '-' ? std::from_chars_result{first, std::errc::invalid_argument}
                                 : std::from_chars(first + 2, last, parsed, std::chars_format::hex);
        if (result.ec == std::errc::invalid_argument) {
            parsed = 0;   // "0x" without digits reads as the zero before it
            result = std::from_chars_result{first + 1, std::errc()};
        }
    } else {
        // A second sign ("+-1") is not a number for the C conversions either.
        if (*first == '-' || *first == '+') {
            return false;
        }
        result = std::from_chars(first, last, parsed, std::chars_format::general);
    }
    // Catches overflow for the type in hand: "1e39" fails as a float but is a valid double.
    if (result.ec != std::errc()) {
        return false;
    }
    // The C conversions report a decimal number below the normal range as out of range
    // (only a hex text can name such a value exactly).
    if (!hex && parsed != 0 && std::fabs(parsed) < std::numeric_limits<Real>::min()) {
        return false;
    }
    // The sign is applied last because from_chars takes no plus sign and both signs were skipped
    // beforehand.
    value = negative ? -parsed : parsed;
    return true;
}

}

bool ToFloat(std::string_view text, float& value)
{
    return ToReal(text, value);
}

bool ToDouble(std::string_view text, double& value)
{
    return ToReal(text, value);
}

// A result of 0 may mean a stored zero, a text without a number or one out of range; callers that
// must tell them apart use ToInt.
int IntOr0(std::string_view text)
{
    int value = 0;
    return ToInt(text, value) ? value : 0;
}

unsigned int UInt32Or0(std::string_view text)
{
    unsigned int value = 0;
    return ToUInt32(text, value) ? value : 0;
}

long long Int64Or0(std::string_view text)
{
    long long value = 0;
    return ToInt64(text, value) ? value : 0;
}

unsigned long long UInt64Or0(std::string_view text)
{
    unsigned long long value = 0;
    return ToUInt64(text, value) ? value : 0;
}

float FloatOr0(std::string_view text)
{
    float value = 0;
    return ToFloat(text, value) ? value : 0.0f;
}

// The 0 also stands in for numbers too large or too small for a double.
double DoubleOr0(std::string_view text)
{
    double value = 0;
    return ToDouble(text, value) ? value : 0.0;
}

}
