#include "Document/ZLDocument.h"

#include <json/value.h>

#include <cstdint>

#include "Library/FMStringUtilities.h"
#include "Model/Calendar/ZLCalendar.h"
#include "Model/Calendar/ZLEra.h"
#include "Model/Calendar/ZLMonth.h"
#include "Model/Calendar/ZLWeekday.h"
#include "Model/ZLJsonMembers.h"

// The template editor sends a calendar in the form the template view writes it. Members of
// another JSON type than expected read as missing (0, false, the empty text), and the index
// of each era, month and weekday is its position in its array, whatever it says.

namespace {

using ZLJsonMembers::ArrayOrEmpty;
using ZLJsonMembers::BoolOrFalse;
using ZLJsonMembers::IntOrZero;
using ZLJsonMembers::StringOrEmpty;

// The calendar builds its date-parsing patterns from these names.
std::string PatternSafe(const Json::Value& object, const char* key)
{
    return FMLibrary::StripRegexSpecialCharacters(StringOrEmpty(object, key));
}

}

std::unique_ptr<ZLCalendar> ZLDocument::CalendarFromEditorJson(const Json::Value& calendar)
{
    std::vector<std::unique_ptr<ZLEra>> eras;
    for (const Json::Value& element : ArrayOrEmpty(calendar, "eras")) {
        std::int64_t duration = 0;
        ZLJsonMembers::ReadInt64(element, "duration", duration);
        eras.push_back(ZLEra_Auto::Create(static_cast<int>(eras.size()), duration, BoolOrFalse(element, "isBackwards"),
                                          BoolOrFalse(element, "hasLeap"), PatternSafe(element, "name"),
                                          PatternSafe(element, "shortName")));
    }
    std::vector<std::unique_ptr<ZLMonth>> months;
    for (const Json::Value& element : ArrayOrEmpty(calendar, "months")) {
        months.push_back(ZLMonth_Auto::Create(static_cast<int>(months.size()), IntOrZero(element, "normalDuration"),
                                              IntOrZero(element, "leapDuration"), PatternSafe(element, "name"),
                                              PatternSafe(element, "shortName")));
    }
    std::vector<std::unique_ptr<ZLWeekday>> weekdays;
    for (const Json::Value& element : ArrayOrEmpty(calendar, "weekdays")) {
        weekdays.push_back(ZLWeekday_Auto::Create(static_cast<int>(weekdays.size()), PatternSafe(element, "name"),
                                                  PatternSafe(element, "shortName")));
    }

    std::int64_t zeroDateTS = 0;
    ZLJsonMembers::ReadInt64(calendar, "zeroDateTS", zeroDateTS);
    auto result = ZLCalendar_Auto::Create(
        static_cast<ZLCalendarType>(IntOrZero(calendar, "calendarType")), zeroDateTS,
        IntOrZero(calendar, "weekdayIndexAtZero"), IntOrZero(calendar, "hoursInDay"),
        static_cast<ZLDateFormat>(IntOrZero(calendar, "dateFormatEnum")),
        static_cast<ZLTimeFormat>(IntOrZero(calendar, "timeFormatEnum")),
        BoolOrFalse(calendar, "dateFormatIncludeDayName"), StringOrEmpty(calendar, "name"), std::string(),
        std::move(eras), std::move(months), std::move(weekdays));
    // A calendar no reader would take cannot count dates; the editor's edit is refused
    // rather than stored where the next open fails.
    if (!result->ReadProblem().empty()) {
        return nullptr;
    }
    return result;
}
