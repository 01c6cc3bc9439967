#pragma once

#include <cstdint>
#include <string>

#include "Platform/Web/ScriptValue.h"

// How a page value becomes a parameter of the native side, for both call routes and the page
// getters. A value that is missing is null. Numbers and texts that read like numbers ("12.5",
// "12abc" reads 12) convert to each other; nothing else reads as a number.

// Truncated toward zero; NaN, infinities and values out of range give 0.
std::int32_t ZLOBJScriptInt32(const ScriptValue& value);
// Truncated toward zero; NaN, infinities and values out of range give the smallest value.
std::int64_t ZLOBJScriptInt64(const ScriptValue& value);
// A number, a flag as 1 or 0, a text's leading number; 0 otherwise.
double ZLOBJScriptNumber(const ScriptValue& value);
// A flag; a number other than 0; a text whose first character after blanks, signs and zeros
// is t, T, y, Y or 1 to 9. False otherwise.
bool ZLOBJScriptFlag(const ScriptValue& value);
// A text as it is; a number as its shortest decimal text; a flag as "1" or "0"; "" otherwise.
std::string ZLOBJScriptText(const ScriptValue& value);
// A double truncated toward zero into 64 bits; NaN and values out of range give the smallest
// 64-bit value, which the document reads as "no value" where that matters.
std::int64_t ZLOBJScriptTruncate(double value);
