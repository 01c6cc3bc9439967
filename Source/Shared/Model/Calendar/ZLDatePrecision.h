#pragma once

#include <string>

// The unit to which a date is meant, or the finest unit of a duration. A larger value is a
// finer unit, so the finer of two precisions is their maximum. Dates read from old files may
// carry any number here; nothing relies on the value lying in the table.
enum ZLDatePrecision : int {
    ZLDatePrecisionYear = 2,
    ZLDatePrecisionMonth = 3,
    ZLDatePrecisionWeek = 4,
    ZLDatePrecisionDay = 5,
    ZLDatePrecisionHour = 6,
    ZLDatePrecisionMinute = 7,
    ZLDatePrecisionSecond = 8,
};

// The word stored in files: "year", "month", "day", "hour", "minute"; every other value,
// the week included, is stored as "second".
const char* ZLDatePrecisionToWord(int precision);

// Exact, case-sensitive reading of a stored word; any other text is the second.
ZLDatePrecision ZLDatePrecisionFromWord(const std::string& word);

inline int ZLFinerPrecision(int a, int b)
{
    return a > b ? a : b;
}
