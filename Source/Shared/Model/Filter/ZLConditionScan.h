#pragma once

#include <string_view>

// Single-pass scans that answer the patterns of the condition grammar. They read bytes as the
// patterns' ECMAScript classes do in the classic locale: a dot stops at a line feed or
// carriage return, word characters are ASCII letters, digits and "_", white space is ASCII.
namespace ZLConditionScan {

inline bool IsLineBreak(char c)
{
    return c == '\n' || c == '\r';
}

inline bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

inline bool IsWordCharacter(char c)
{
    return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

inline bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The text up to its first line break: what a trailing "(.*)" takes.
inline std::string_view FirstLine(std::string_view text)
{
    const size_t end = text.find_first_of("\n\r");
    return end == std::string_view::npos ? text : text.substr(0, end);
}

// The length of the run of bytes of the set at the start of the text.
inline size_t LeadingRunLength(std::string_view text, std::string_view set)
{
    const size_t length = text.find_first_not_of(set);
    return length == std::string_view::npos ? text.size() : length;
}

// Whether the text starts with the lower-case ASCII word in any letter case.
inline bool StartsWithWordIgnoringCase(std::string_view text, std::string_view word)
{
    if (text.size() < word.size())
        return false;
    for (size_t index = 0; index < word.size(); ++index) {
        char c = text[index];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != word[index])
            return false;
    }
    return true;
}

}
