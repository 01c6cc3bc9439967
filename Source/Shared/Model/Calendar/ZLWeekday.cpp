/*
 * Reads one weekday from JSON, XML or version-1 XML and writes it as JSON and XML. Each read goes
 * through a coding helper that fetches the members and notes failure; a weekday is built only
 * after that check passes. The two XML readers share one function and differ in the element names
 * and in where the index stands. JSON members outside the written keys travel with the weekday and
 * come out again on writing.
 */
#include "Model/Calendar/ZLWeekday.h"

#include "Library/FMXmlElement.h"
#include "Model/Calendar/ZLCalendarNames.h"
#include "Model/Calendar/ZLCalendarPartCoding.h"
#include "Model/ZLJsonMembers.h"

#include <json/value.h>

#include <algorithm>
#include <string_view>

using FMLibrary::FMXmlElement;
using FMLibrary::FMXmlNode;

namespace {

// The members the JSON writer writes; a file's others are kept.
constexpr std::string_view kWrittenKeys[] = {"index", "name", "shortName"};
static_assert(std::ranges::is_sorted(kWrittenKeys), "in byte order, as the JSON library keeps members");

std::unique_ptr<ZLWeekday> ReadXml(const FMXmlElement& element, const char* nameChild, const char* shortNameChild,
                                   bool indexIsAttribute, ErrorReport& error)
{
    ZLCalendarPartCoding::XmlReader read(element, "ZLWeekday", error);
    const FMXmlElement* name = read.Child(nameChild);
    const FMXmlElement* shortName = read.Child(shortNameChild);
    const FMXmlNode* index = read.Index(indexIsAttribute);
    // Has to stay ahead of the lines below, which use all three pointers without a null test.
    if (read.Failed())
        return nullptr;

    auto weekday = std::make_unique<ZLWeekday>();
    // Undo recording is off while the read values go in, so loading is not recorded as edits. It
    // is switched on again before the weekday is handed out.
    weekday->SetRecordUndo(false);
    weekday->SetName(ZLCalendarNames::Clean(name->GetValue()));
    weekday->SetShortName(ZLCalendarNames::Clean(shortName->GetValue()));
    weekday->SetIndex(index->GetInt());
    weekday->SetRecordUndo(true);
    return weekday;
}

}

std::unique_ptr<ZLWeekday> ZLWeekday::FromJson(const Json::Value& json, ZLTimeline*, int, ErrorReport& error)
{
    // A weekday named only in full gets the first three characters as its short name.
    ZLCalendarPartCoding::JsonReader read(json, error);
    std::string name;
    std::string shortName;
    read.Names(name, shortName, true, "Weekday missing name and shortName");
    int index = 0;
    read.Int("index", index, "Weekday missing index");
    if (read.Failed())
        return nullptr;

    auto weekday = std::make_unique<ZLWeekday>();
    weekday->SetRecordUndo(false);
    // Every key ToJson writes itself belongs in the key list, so that the members kept here are
    // only the others.
    weekday->KeepUnknownMembers(json, kWrittenKeys);
    weekday->SetName(name);
    weekday->SetShortName(shortName);
    weekday->SetIndex(index);
    weekday->SetRecordUndo(true);
    return weekday;
}

std::unique_ptr<ZLWeekday> ZLWeekday::FromXml(const FMXmlElement& element, ZLTimeline*, int, ErrorReport& error)
{
    return ReadXml(element, "Name", "ShortName", false, error);
}

std::unique_ptr<ZLWeekday> ZLWeekday::FromVersion1Xml(const FMXmlElement& element, ErrorReport& error)
{
    // Version 1 holds the index as an attribute, hence the true; the names are still child
    // elements.
    return ReadXml(element, "WeekdayName", "WeekdayShortName", true, error);
}

std::unique_ptr<FMXmlElement> ZLWeekday::ToXml(const std::string&)
{
    return ZLCalendarPartCoding::NewXmlElement("Weekday", GetName(), GetShortName(), GetIndex());
}

Json::Value ZLWeekday::ToJson(const std::string&)
{
    Json::Value json = ZLCalendarPartCoding::JsonWithNames(GetName(), GetShortName(), GetIndex());
    AddKeptMembers(json);
    return json;
}
