/*
 * Stores a date as two values, its timestamp and its precision, and leaves the rest to the
 * calendar. The writers leave out era, year, month and time of day; the readers pass the stored
 * pair to the calendar, which works the breakdown out again. So the same stored date can come out
 * with another year or month when it is read with a different calendar. A reader that lacks a
 * required value fills the error and returns a default date, so callers have to look at the error,
 * not at the date.
 */
#include "Model/Calendar/ZLDate.h"

#include "Library/FMStringUtilities.h"
#include "Library/FMXmlElement.h"
#include "Model/Calendar/ZLCalendar.h"
#include "Model/ZLJsonMembers.h"
#include "Library/ErrorReport.h"

#include <json/value.h>

using FMLibrary::FMXmlElement;

ZLDate::ZLDate(std::int64_t timestamp, int era, std::int64_t year, int month, int day, int hour, int minute,
               int second, int weekday, int precision)
    : timestamp(timestamp), era(era), year(year), month(month), day(day), hour(hour), minute(minute),
      second(second), weekday(weekday), precision(precision)
{
}

Json::Value ZLDate::ToJson() const
{
    Json::Value json(Json::objectValue);
    // The word table has no entry for the week, so a date of precision 4 is saved as "second" and
    // comes back as 8.
    ZLJsonMembers::Member(json, "precision") = ZLDatePrecisionToWord(precision);
    ZLJsonMembers::Member(json, "timestamp") = Json::Int64(timestamp);
    return json;
}

std::unique_ptr<FMXmlElement> ZLDate::ToXml(const std::string&)
{
    auto element = FMXmlElement::Create("Date", FMLibrary::IntToString(timestamp));
    element->AddAttribute("Precision", ZLDatePrecisionToWord(precision));
    return element;
}

ZLDate ZLDate::FromJson(const Json::Value& json, const ZLCalendar& calendar, int, ErrorReport& error)
{
    return FromJsonMembers(ZLJsonMembers::Find(json, "timestamp"), ZLJsonMembers::Find(json, "precision"), calendar,
                           error);
}

ZLDate ZLDate::FromJsonMembers(const Json::Value* timestampMember, const Json::Value* precisionMember,
                               const ZLCalendar& calendar, ErrorReport& error)
{
    // A timestamp of another type than an integer is refused like a missing one.
    std::int64_t timestamp = 0;
    if (!ZLJsonMembers::ReadInt64(timestampMember, timestamp)) {
        error.code = 3;
        error.message = "Date without timestamp";
        return ZLDate();
    }
    std::string word;
    // Unlike the timestamp, the precision may be missing: that is no error, and the calendar then
    // chooses it. A word that is present but unknown takes the other path and counts as the
    // second.
    if (!ZLJsonMembers::ReadString(precisionMember, word))
        return calendar.DateFromTimestamp(timestamp);
    return calendar.DateFromTimestampWithPrecision(timestamp, ZLDatePrecisionFromWord(word));
}

ZLDate ZLDate::FromXml(const FMXmlElement& element, const ZLCalendar& calendar, int, ErrorReport& error)
{
    // The attribute alone decides which form is read. With it, the timestamp is the element's own
    // text: a "Date" holding 86400 with Precision "day" gives timestamp 86400 and precision 5.
    if (const auto* precisionAttribute = element.GetAttribute("Precision")) {
        const ZLDatePrecision precision = ZLDatePrecisionFromWord(precisionAttribute->GetValue());
        return calendar.DateFromTimestampWithPrecision(element.GetInt64(), precision);
    }
    // The older form with children; nothing writes it any more.
    const FMXmlElement* timestampChild = element.GetChild("Timestamp");
    if (timestampChild == nullptr) {
        error.code = 4;
        error.message = "ZLDate missing Timestamp element";
        return ZLDate();
    }
    const FMXmlElement* precisionChild = element.GetChild("Precision");
    // The older form requires its precision, where JSON lets it be missing.
    if (precisionChild == nullptr) {
        error.code = 4;
        error.message = "ZLDate missing Precision element";
        return ZLDate();
    }
    // Here the precision is a number, handed to the calendar as it stands.
    return calendar.DateFromTimestampWithPrecision(timestampChild->GetInt64(),
                                                   static_cast<ZLDatePrecision>(precisionChild->GetInt()));
}
