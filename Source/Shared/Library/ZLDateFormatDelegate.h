#pragma once

#include <string>

// The user's date formats, written in the calendar's conversions (%d, %m, %Y, %b, %B, %a, %A).
// One instance lives for the whole process, installed with ZLInstallHostServices.
class ZLDateFormatDelegate {
public:
    // Answers of GetPreferredDateOrder.
    enum DateOrder { YearMonthDay = 1, DayMonthYear = 2, MonthDayYear = 3 };

    virtual ~ZLDateFormatDelegate() = default;

    virtual std::string GetShortDateFormat() = 0;
    virtual std::string GetLongDateFormat() = 0;
    // The stored preference "PreferredDateOrder" when set (not 0), else the order of the short
    // format: 1 year-month-day, 2 day-month-year, 3 month-day-year and anything else.
    virtual int GetPreferredDateOrder();
};

// The process's date-format service.
extern ZLDateFormatDelegate* gDateFormatDelegate;
