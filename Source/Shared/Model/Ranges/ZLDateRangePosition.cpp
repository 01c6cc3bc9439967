#include "Model/Ranges/ZLDateRangePosition.h"

#include <json/value.h>

#include "Library/FMXmlElement.h"
#include "Model/Calendar/ZLCalendar.h"
#include "Model/Ranges/ZLRangeKinds.h"

void ZLDateRangePosition::ToUiJson(Json::Value& object)
{
    if (!ZLRangeKinds::CanSetMembersOn(object)) {
        return;
    }
    const ZLCalendar& calendar =
        GetRangeProperty() ? GetRangeProperty()->Calendar() : ZLDateRangeProperty::StandInCalendar();
    const ZLDate& date = GetDate();
    object["precision"] = date.precision;
    object["value"] = Json::Int64(date.timestamp);
    const std::string text = calendar.FormatDate(date);
    object["string"] = text;
    if (date.precision >= ZLDatePrecisionHour) {
        object["timeString"] = calendar.FormatTimeOfDay(date, "%H:%M:%S", date.precision);
    }
    // The date without its time of day; a zero-hour calendar has no day to fall back to.
    if (calendar.GetCalendarType() == ZLCalendarType::ZeroHour || date.precision < ZLDatePrecisionHour) {
        object["mainString"] = text;
    } else {
        ZLDate day = date;
        day.precision = ZLDatePrecisionDay;
        object["mainString"] = calendar.FormatDate(day);
    }
}

// The file forms are written by this axis kind's reader and writer code; until then the record
// writes its bare element and the object it was read from.
std::unique_ptr<FMLibrary::FMXmlElement> ZLDateRangePosition::ToXml(const std::string&)
{
    return FMLibrary::FMXmlElement::Create("DateRangePosition");
}

Json::Value ZLDateRangePosition::ToJson(const std::string&)
{
    return GetKeptJson();
}
