#include "Model/Ranges/ZLDateRangePosition.h"

#include <json/value.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>

#include "Library/ErrorReport.h"
#include "Library/FMXmlElement.h"
#include "Model/Calendar/ZLCalendar.h"
#include "Model/Calendar/ZLDatePrecision.h"
#include "Model/Ranges/ZLRangeKinds.h"
#include "Model/ZLJsonMembers.h"

namespace {

// The members the JSON writer writes; a file's others are kept.
constexpr std::string_view kWrittenKeys[] = {"precision", "timestamp"};
// A new key has to be inserted in sorted place, and the binding in ReadJson has to follow, since
// it names the found members by their index in this array.
static_assert(std::ranges::is_sorted(kWrittenKeys), "in byte order, as the JSON library keeps members");

}

void ZLDateRangePosition::ToUiJson(Json::Value& object)
{
    // An object that cannot take members is left as it is, with no error reported.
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
        // Only the precision of the copy is lowered; the timestamp stays, and the calendar formats
        // the same moment as a day. A date precise to the minute thus gives its day here and its
        // time in "timeString".
        ZLDate day = date;
        day.precision = ZLDatePrecisionDay;
        object["mainString"] = calendar.FormatDate(day);
    }
}

namespace {

// The JSON reader over either owner of the new position.
template <class Holder>
Holder ReadJson(const Json::Value& json, ZLDateRangeProperty* rangeProperty, ErrorReport& error)
{
    // The date read as ZLDate::FromJson reads it, its members found in the walk that finds the
    // unknown ones: every range value of a file has a position.
    const Json::Value* members[std::size(kWrittenKeys)];
    // The result tells whether the JSON holds members beyond the written keys. The found members
    // come back in the order of the keys, "precision" before "timestamp".
    const bool others = ZLJsonMembers::FindEach(json, kWrittenKeys, members);
    const auto& [precisionMember, timestampMember] = members;
    const ZLCalendar& calendar = rangeProperty ? rangeProperty->Calendar() : ZLDateRangeProperty::StandInCalendar();
    // The date is read into a report of its own, so the caller's error stays untouched on success.
    ErrorReport dateError;
    const ZLDate date = ZLDate::FromJsonMembers(timestampMember, precisionMember, calendar, dateError);
    if (dateError.code != 0) {
        error.code = dateError.code;
        error.message = dateError.message;
        return nullptr;
    }
    Holder position = ZLRangeKinds::Make<Holder>();
    // Keeping the unknown members is skipped when the walk found none.
    if (others)
        position->KeepUnknownMembers(json, kWrittenKeys);
    position->SetValue(date);
    position->SetRangeProperty(rangeProperty);
    // Undo recording is requested after the date and the axis are set, so a further setter for
    // loading belongs above this line.
    position->SetRecordUndo(true);
    return position;
}

}

// The file version is not used for JSON; FromXml does pass it to the date reader.
std::unique_ptr<ZLDateRangePosition> ZLDateRangePosition::FromJson(const Json::Value& json,
                                                                   ZLDateRangeProperty* rangeProperty,
                                                                   int, ErrorReport& error)
{
    return ReadJson<std::unique_ptr<ZLDateRangePosition>>(json, rangeProperty, error);
}

std::shared_ptr<ZLDateRangePosition> ZLDateRangePosition::SharedFromJson(const Json::Value& json,
                                                                         ZLDateRangeProperty* rangeProperty,
                                                                         int, ErrorReport& error)
{
    return ReadJson<std::shared_ptr<ZLDateRangePosition>>(json, rangeProperty, error);
}

std::unique_ptr<ZLDateRangePosition> ZLDateRangePosition::FromXml(const FMLibrary::FMXmlElement& element,
                                                                  ZLDateRangeProperty* rangeProperty,
                                                                  int fileVersion, ErrorReport& error)
{
    const FMLibrary::FMXmlElement* child = element.GetChild("Value");
    if (child == nullptr) {
        error.code = 4;
        error.message = "ZLDateRangePosition missing Value element";
        return nullptr;
    }
    const ZLCalendar& calendar = rangeProperty ? rangeProperty->Calendar() : ZLDateRangeProperty::StandInCalendar();
    ErrorReport dateError;
    const ZLDate date = ZLDate::FromXml(*child, calendar, fileVersion, dateError);
    if (dateError.code != 0) {
        // Whatever code the date reader gave is replaced by 4, whereas the JSON reader passes the
        // date's own code and message on.
        error.code = 4;
        error.message = "ZLDateRangePosition contains invalid Value element";
        return nullptr;
    }
    auto position = std::make_unique<ZLDateRangePosition>();
    position->SetValue(date);
    position->SetRangeProperty(rangeProperty);
    position->SetRecordUndo(true);
    return position;
}

std::unique_ptr<FMLibrary::FMXmlElement> ZLDateRangePosition::ToXml(const std::string& documentPath)
{
    auto element = FMLibrary::FMXmlElement::Create("DateRangePosition");
    ZLDate date = GetDate();
    auto value = date.ToXml(documentPath);
    // The date element is renamed because FromXml looks its child up as "Value".
    value->SetName("Value");
    element->AddChild(std::move(value));
    // The axis is written by name for a position that has one. FromXml does not read this child
    // and attaches the axis its caller passes.
    if (GetRangeProperty() != nullptr) {
        element->AddChild("RangeProperty", GetRangeProperty()->GetName());
    }
    return element;
}

Json::Value ZLDateRangePosition::ToJson(const std::string&)
{
    Json::Value json = GetDate().ToJson();
    // Puts back the members that ReadJson kept, so they survive loading and saving.
    AddKeptMembers(json);
    return json;
}
