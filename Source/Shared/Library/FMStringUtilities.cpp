#include "Library/FMStringUtilities.h"

#include <charconv>
#include <climits>
#include <stdexcept>

namespace FMLibrary {

namespace {

bool IsCSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}

// ---- Trimming and extracting ------------------------------------------------

void TrimLeft(std::string& text, std::string_view set)
{
    if (set.empty())
        return;
    size_t first = text.find_first_not_of(set);
    text.erase(0, first == std::string::npos ? text.size() : first);
}

void TrimRight(std::string& text, std::string_view set)
{
    if (set.empty())
        return;
    size_t last = text.find_last_not_of(set);
    text.erase(last == std::string::npos ? 0 : last + 1);
}

std::string TrimString(const std::string& text, std::string_view set)
{
    std::string result = text;
    TrimLeft(result, set);
    TrimRight(result, set);
    return result;
}

std::string ExtractToken(std::string& text, std::string_view set)
{
    size_t at = set.empty() ? std::string::npos : text.find_first_of(set);
    if (at == std::string::npos) {
        std::string all = std::move(text);
        text.clear();
        return all;
    }
    std::string token = text.substr(0, at);
    text.erase(0, at);
    return token;
}

// ---- Numbers -----------------------------------------------------------------

IntReadResult ReadLeadingInt(std::string_view text, int& value) noexcept
{
    size_t at = 0;
    while (at < text.size() && IsCSpace(text[at]))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    size_t digitsStart = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9')
        ++at;
    if (at == digitsStart)
        return IntReadResult::NotANumber;
    // Accumulate as a negative magnitude so INT_MIN reads without overflow.
    long long magnitude = 0;
    for (size_t i = digitsStart; i < at; ++i) {
        magnitude = magnitude * 10 + (text[i] - '0');
        if (magnitude > static_cast<long long>(INT_MAX) + 1)
            return IntReadResult::OutOfRange;
    }
    if (!negative && magnitude > INT_MAX)
        return IntReadResult::OutOfRange;
    value = negative ? static_cast<int>(-magnitude) : static_cast<int>(magnitude);
    return IntReadResult::Ok;
}

int StringToInt(std::string_view text)
{
    int value = 0;
    switch (ReadLeadingInt(text, value)) {
    case IntReadResult::Ok:
        return value;
    case IntReadResult::NotANumber:
        throw std::invalid_argument("stoi");
    case IntReadResult::OutOfRange:
        break;
    }
    throw std::out_of_range("stoi");
}

}
