/*
 * Translates precisions to the words kept in files and back. The two functions undo each other for
 * the six units that have a word; anything else becomes the second in both directions, so reading
 * a word never fails.
 */
#include "Model/Calendar/ZLDatePrecision.h"

const char* ZLDatePrecisionToWord(int precision)
{
    switch (precision) {
    case ZLDatePrecisionYear: return "year";
    case ZLDatePrecisionMonth: return "month";
    case ZLDatePrecisionDay: return "day";
    case ZLDatePrecisionHour: return "hour";
    case ZLDatePrecisionMinute: return "minute";
    default: return "second";
    }
}

ZLDatePrecision ZLDatePrecisionFromWord(const std::string& word)
{
    if (word == "year")
        return ZLDatePrecisionYear;
    if (word == "month")
        return ZLDatePrecisionMonth;
    if (word == "day")
        return ZLDatePrecisionDay;
    if (word == "hour")
        return ZLDatePrecisionHour;
    if (word == "minute")
        return ZLDatePrecisionMinute;
    return ZLDatePrecisionSecond;
}
