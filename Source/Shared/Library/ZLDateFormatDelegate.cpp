/*
 * Works out the user's order of day, month and year from the stored preference or, failing that,
 * from where the conversions stand in the short format.
 */
#include "Library/ZLDateFormatDelegate.h"

#include "Library/FMData.h"
#include "Library/ZLUserPreferenceDelegate.h"

ZLDateFormatDelegate* gDateFormatDelegate = nullptr;

int ZLDateFormatDelegate::GetPreferredDateOrder()
{
    const FMLibrary::FMData stored = gUserPreferenceDelegate->GetValue("PreferredDateOrder");
    if (stored.HasValue() && stored.GetInt() != 0)
        return stored.GetInt();

    const std::string format = GetShortDateFormat();
    const std::size_t year = format.find("%Y");
    const std::size_t month = format.find("%m");
    const std::size_t day = format.find("%d");
    // "%d.%m.%Y" finds 0, 3 and 6 and gives DayMonthYear; "%d %b %Y" lacks "%m" and so ends as
    // MonthDayYear.
    const bool complete = year != std::string::npos && month != std::string::npos && day != std::string::npos;
    if (complete && year < month && month < day)
        return YearMonthDay;
    if (complete && day < month && month < year)
        return DayMonthYear;
    return MonthDayYear;
}
