#pragma once

#include <cstdint>
#include <string>

#include "Model/Calendar/ZLWholeDateRefusal.h"

// The reading of one date cell of a file (ZLCalendar::ParseColumnDate): the order its column
// is read in, and what the cell showed. A file's column holds its dates in one order, which
// only the cells together can tell: "01/02/2020" reads both ways, "23/08/1305" day first only.
struct ZLColumnDateReading {
    // In: the order of three numbers whose day and month may stand either way
    // (ZLDateFormatDelegate::DayMonthYear or MonthDayYear), with no turn to the other.
    int dayMonthOrder = 0;

    // Out: whether such numbers make a date day first, and month first. Both false where the
    // cell holds no such numbers ("1850-03-01" is year first, the dotted "01.02.2020" day
    // first) or both orders give one date ("05/05/2020").
    bool readsDayFirst = false;
    bool readsMonthFirst = false;
    // Out: why the cell gives no date (ZLWholeDateRefusal::None when it gives one), and what
    // the reason may tell of it: the year as read and its digits as typed, and the pieces of
    // the cell that are no part of a date.
    ZLWholeDateRefusal refusal = ZLWholeDateRefusal::None;
    std::int64_t year = 0;
    int yearDigits = 0;
    std::string unread;
    // Out: the cell writes a range of its own ("2024-01-02 09:00-17:00", "5th-6th May 2024",
    // "1 May 2024 - 3 May 2024"): its end is the end of what the cell dates, where a "Between"
    // range only bounds a date not known more closely.
    bool writesRange = false;
    // Out: the date read gives a time beside a year or a month alone ("1850 12:30"), on the
    // first day of that period only because the text names no day. The import names such a
    // cell; the reading is the sync's, which takes "44 BC 12:30" so.
    bool timeWithoutDay = false;
};
