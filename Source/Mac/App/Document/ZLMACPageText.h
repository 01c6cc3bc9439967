#pragma once

#include <string>
#include <string_view>

#include "Platform/Shell/Geometry.h"

// How the window writes the arguments of the statements it evaluates in the page, and how it
// reads what the page's getters answer. Everything the page answers is outside input: each
// reader gives its default for text it cannot read, never fails.
namespace ZLMACPageText {

// ---- Writing ----
// A text for a slot between single quotes: backslash, both quotes, line feed, carriage
// return, U+2028, U+2029 and the other control characters are escaped, so no text can end
// the string or the statement early. Base64, Guids and plain words come back unchanged.
std::string Quoted(std::string_view text);
// A flag as 1 or 0.
const char* Flag(bool value);
// The word true or false.
const char* Word(bool value);
// Fixed notation with six decimals, whatever the locale: 250 is "250.000000".
std::string Fixed(double value);

// A welcome-screen list (plain JSON) for a single-quoted slot: backslashes doubled, then
// "'" and '"' preceded by a backslash, line feeds written as \n, carriage returns, tabs and
// runs of four spaces removed.
std::string EscapedWelcomeJson(std::string_view json);

// ---- Reading ----
// The longest leading decimal number after leading blanks (sign, digits, point, exponent);
// 0 when the text does not begin with one or it does not fit a double.
double Number(std::string_view text);
// The number's integer part when it fits 32 bits; 0 otherwise.
int Integer32(std::string_view text);
// True when, after leading blanks, signs and zeros, the text begins with t, T, y, Y or 1-9.
bool Truth(std::string_view text);
// Two numbers separated by commas (runs of commas count as one, empty pieces are dropped);
// further pieces are ignored. (0, 0) with fewer than two pieces.
PlatformPoint Pair(std::string_view text);
// Four numbers a b c d separated by single spaces: origin (a, d), width b - a, height c - d,
// in single precision. The zero rectangle for anything else.
PlatformRect Bounds(std::string_view text);

}
