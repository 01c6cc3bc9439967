// The file forms of a date axis: one entry of a template's "rangeProperties" (JSON) or its
// "DateRangeProperty" element (XML).

#include "Model/Ranges/ZLDateRangeProperty.h"

#include <json/value.h>

#include <algorithm>
#include <string_view>

#include <optional>

#include "Library/ErrorReport.h"
#include "Library/FMXmlElement.h"
#include "Model/Calendar/ZLCalendar.h"
#include "Model/Template/ZLTemplateItemCoding.h"
#include "Model/ZLJsonMembers.h"

namespace {

// The unit word of a child element, or the default when the element is missing.
std::string WordOf(const FMLibrary::FMXmlElement& element, const char* name, const char* fallback)
{
    // The fallback stands in only for a missing child. A child that is present gives its own text,
    // which is not checked against the known unit words here.
    const FMLibrary::FMXmlElement* child = element.GetChild(name);
    return child ? child->GetString() : std::string(fallback);
}

// The members the JSON writer writes (or removes); a file's others are kept.
constexpr std::string_view kWrittenKeys[] = {"calendar", "defaultUnitScale", "guid", "isMandatory",
                                             "maxUnitScale", "minUnitScale", "name", "sortOrder", "type"};
// "type" belongs in the list although FromJson never reads it: ToJson writes it afresh, so it must
// not also be kept as an unknown member.
static_assert(std::ranges::is_sorted(kWrittenKeys), "in byte order, as the JSON library keeps members");

}

// Everything that can fail is read before the property is built, so a refusal leaves no
// half-filled object behind.
std::unique_ptr<ZLDateRangeProperty> ZLDateRangeProperty::FromJson(const Json::Value& json, ZLTimeline* timeline,
                                                                   int fileVersion, ErrorReport& error)
{
    std::string guid;
    if (!ZLJsonMembers::ReadString(json, "guid", guid)) {
        return error.Fail(3, "Date Range Property does not have valid guid");
    }
    // The results of the optional reads are ignored on purpose: a read that finds nothing leaves
    // the default set here. An entry with only "guid" and "calendar" thus becomes an axis "Date"
    // running from "second" to "billion".
    std::string name = "Date";
    std::string minimum = "second";
    std::string maximum = "billion";
    std::string standard = "year";
    ZLJsonMembers::ReadString(json, "name", name);
    ZLJsonMembers::ReadString(json, "minUnitScale", minimum);
    ZLJsonMembers::ReadString(json, "maxUnitScale", maximum);
    ZLJsonMembers::ReadString(json, "defaultUnitScale", standard);

    const Json::Value* calendarJson = ZLJsonMembers::Find(json, "calendar");
    // The calendar reports into an error of its own, so the caller sees one message and code 3
    // whether the calendar is missing or could not be read.
    ErrorReport calendarError;
    std::unique_ptr<ZLCalendar> calendar =
        calendarJson ? ZLCalendar::FromJson(*calendarJson, timeline, fileVersion, calendarError) : nullptr;
    if (!calendar) {
        return error.Fail(3, "Date range property without calendar");
    }
    bool mandatory = true;
    int sortOrder = 0;
    ZLJsonMembers::ReadBool(json, "isMandatory", mandatory);
    ZLJsonMembers::ReadInt(json, "sortOrder", sortOrder);

    auto property = std::make_unique<ZLDateRangeProperty>();
    // Members outside kWrittenKeys are stored with the property, so that ToJson can write them
    // back through AddKeptMembers.
    property->KeepUnknownMembers(json, kWrittenKeys);
    property->ZLDateRangeProperty_Auto::SetId(FMLibrary::Guid(guid));
    property->ZLDateRangeProperty_Auto::SetName(name);
    property->SetMinUnitScale(minimum);
    property->SetMaxUnitScale(maximum);
    property->SetDefaultUnitScale(standard);
    property->SetCalendar(std::move(calendar));
    property->SetIsMandatory(mandatory);
    property->ZLDateRangeProperty_Auto::SetSortOrder(sortOrder);
    // Switched on after the setters above, so that filling a new object does not count as a change
    // to undo.
    property->SetRecordUndo(true);
    return property;
}

std::unique_ptr<ZLDateRangeProperty> ZLDateRangeProperty::FromXml(const FMLibrary::FMXmlElement& element,
                                                                  ZLTimeline* timeline, int fileVersion,
                                                                  ErrorReport& error)
{
    // An older file's integer "ID" gets a new Guid, which the timeline maps it to.
    const std::optional<FMLibrary::Guid> id =
        ZLTemplateItemCoding::ReadXmlId(element, timeline, "ZLDateRangeProperty", error);
    // ReadXmlId was given the caller's error, so nothing is added to it here.
    if (!id) {
        return nullptr;
    }
    const FMLibrary::FMXmlElement* nameChild = element.GetChild("Name");
    if (!nameChild) {
        return error.Fail(4, "ZLDateRangeProperty missing Name element");
    }
    const FMLibrary::FMXmlElement* calendarChild = element.GetChild("Calendar");
    if (!calendarChild) {
        return error.Fail(4, "ZLDateRangeProperty missing Calendar element");
    }
    // As in FromJson, the calendar's own error is dropped and the caller gets code 4 with this
    // reader's message.
    ErrorReport calendarError;
    std::unique_ptr<ZLCalendar> calendar = ZLCalendar::FromXml(*calendarChild, timeline, fileVersion, calendarError);
    if (!calendar) {
        return error.Fail(4, "ZLDateRangeProperty contains invalid Calendar element");
    }
    // Stricter than the JSON form, where a missing "isMandatory" reads as true.
    const FMLibrary::FMXmlElement* mandatoryChild = element.GetChild("IsMandatory");
    if (!mandatoryChild) {
        return error.Fail(4, "ZLDateRangeProperty missing IsMandatory element");
    }
    // Optional, so a missing child is not refused; the null pointer is dealt with where the order
    // is set.
    const FMLibrary::FMXmlElement* sortChild = element.GetChild("SortOrder");

    auto property = std::make_unique<ZLDateRangeProperty>();
    property->ZLDateRangeProperty_Auto::SetId(*id);
    property->ZLDateRangeProperty_Auto::SetName(nameChild->GetString());
    property->SetMinUnitScale(WordOf(element, "MinUnitScale", "second"));
    property->SetMaxUnitScale(WordOf(element, "MaxUnitScale", "billion"));
    property->SetDefaultUnitScale(WordOf(element, "DefaultUnitScale", "year"));
    property->SetCalendar(std::move(calendar));
    property->SetIsMandatory(mandatoryChild->GetBool());
    // -1: the template numbers it after reading.
    property->ZLDateRangeProperty_Auto::SetSortOrder(sortChild ? sortChild->GetInt() : -1);
    property->SetRecordUndo(true);
    return property;
}

std::unique_ptr<FMLibrary::FMXmlElement> ZLDateRangeProperty::ToXml(const std::string& documentPath)
{
    auto element = FMLibrary::FMXmlElement::Create("DateRangeProperty");
    element->AddChild("GUID", ZLDateRangeProperty_Auto::GetId());
    element->AddChild("Name", ZLDateRangeProperty_Auto::GetName());
    // Written for other readers of the element; FromXml does not look at it.
    element->AddChild("Type", GetTypeName());
    // The qualified calls matter: a plain GetMinUnitScale() is the interface's override and
    // returns a double, so the file would hold a number where WordOf expects a word such as
    // "second".
    element->AddChild("MinUnitScale", ZLDateRangeProperty_Auto::GetMinUnitScale());
    element->AddChild("MaxUnitScale", ZLDateRangeProperty_Auto::GetMaxUnitScale());
    element->AddChild("DefaultUnitScale", ZLDateRangeProperty_Auto::GetDefaultUnitScale());
    if (ZLCalendar* calendar = GetCalendar()) {
        auto calendarElement = calendar->ToXml(documentPath);
        // The calendar names its element itself; FromXml finds it only under "Calendar".
        calendarElement->SetName("Calendar");
        element->AddChild(std::move(calendarElement));
    }
    element->AddChild("IsMandatory", IsMandatory());
    element->AddChild("SortOrder", ZLDateRangeProperty_Auto::GetSortOrder());
    return element;
}

Json::Value ZLDateRangeProperty::ToJson(const std::string& documentPath)
{
    using ZLJsonMembers::Member;
    Json::Value json(Json::objectValue);
    Member(json, "guid") = ZLDateRangeProperty_Auto::GetId().ToString();
    Member(json, "name") = ZLDateRangeProperty_Auto::GetName();
    Member(json, "type") = GetTypeName();
    // Qualified for the same reason as in ToXml: these are the unit words, not the scales computed
    // from them.
    Member(json, "minUnitScale") = ZLDateRangeProperty_Auto::GetMinUnitScale();
    Member(json, "maxUnitScale") = ZLDateRangeProperty_Auto::GetMaxUnitScale();
    Member(json, "defaultUnitScale") = ZLDateRangeProperty_Auto::GetDefaultUnitScale();
    if (ZLCalendar* calendar = GetCalendar()) {
        Member(json, "calendar") = calendar->ToJson(documentPath);
    }
    Member(json, "isMandatory") = IsMandatory();
    Member(json, "sortOrder") = ZLDateRangeProperty_Auto::GetSortOrder();
    // Kept members cannot collide with those written above, because the reader left out every key
    // in kWrittenKeys. A member newly written here therefore needs its key in that list too, in
    // sorted place, or a file's old value would be kept alongside the new one.
    AddKeptMembers(json);
    return json;
}
