#pragma once

#include <string>
#include <string_view>

// Free functions on text. Text is a std::string of UTF-8 bytes; every position, length
// and character set counts bytes (a set is a text whose bytes are its members).
namespace FMLibrary {

// Trimming and extracting (these change the text passed to them).
void TrimLeft(std::string& text, std::string_view set);
void TrimRight(std::string& text, std::string_view set);
std::string TrimString(const std::string& text, std::string_view set);
// Returns the part before the first byte of the set and erases it from the text; the
// delimiter stays at the front. Without a delimiter returns the whole text and empties it.
std::string ExtractToken(std::string& text, std::string_view set);

// Reads an int the way std::stoi does in base 10 (leading white space skipped, optional
// sign, the longest run of digits, the rest ignored), independent of the process locale
// and without throwing.
enum class IntReadResult { Ok, NotANumber, OutOfRange };
IntReadResult ReadLeadingInt(std::string_view text, int& value) noexcept;
// The same, throwing std::invalid_argument or std::out_of_range as std::stoi does.
int StringToInt(std::string_view text);

}
