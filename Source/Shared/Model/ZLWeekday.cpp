/*
 * Reads a weekday from JSON or from two XML layouts and writes it as JSON or in the newer XML
 * layout. The XML readers share ReadXml and differ only in the child names and in whether the
 * index is an attribute or a child element. Names pass through ZLCalendarNames::Clean on their way
 * in. The JSON reader keeps the whole source object, and ToJson writes over that object, so
 * members unknown here survive a load and save.
 */
#include "Model/ZLWeekday.h"

#include "Library/FMXmlElement.h"
#include "Model/ZLCalendarNames.h"
#include "Model/ZLJsonMembers.h"
#include "Sync/ErrorReport.h"

#include <json/value.h>

using FMLibrary::FMXmlElement;
using FMLibrary::FMXmlNode;

namespace {

// Returns null so that a reader can set the error and leave in one statement.
std::unique_ptr<ZLWeekday> Fail(ErrorReport& error, int code, const std::string& message)
{
    error.code = code;
    error.message = message;
    return nullptr;
}

// Looks up all three parts before building anything, so a failure names the first one missing, in
// the order name, short name, index, and no half-filled weekday is made.
std::unique_ptr<ZLWeekday> ReadXml(const FMXmlElement& element, const char* nameChild, const char* shortNameChild,
                                   bool indexIsAttribute, ErrorReport& error)
{
    const FMXmlElement* name = element.GetChild(nameChild);
    if (name == nullptr)
        return Fail(error, 4, std::string("ZLWeekday missing ") + nameChild + " element");
    const FMXmlElement* shortName = element.GetChild(shortNameChild);
    if (shortName == nullptr)
        return Fail(error, 4, std::string("ZLWeekday missing ") + shortNameChild + " element");
    // An attribute and an element are different types, and the conditional operator needs one; the
    // casts bring both to their common base, through which the number is read below.
    const FMXmlNode* index = indexIsAttribute ? static_cast<const FMXmlNode*>(element.GetAttribute("Index"))
                                              : static_cast<const FMXmlNode*>(element.GetChild("Index"));
    if (index == nullptr)
        return Fail(error, 4, indexIsAttribute ? "ZLWeekday missing Index attribute" : "ZLWeekday missing Index element");

    auto weekday = std::make_unique<ZLWeekday>();
    // Loading must not be recorded as undoable changes, so recording stays off until the fields
    // are set.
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
    auto weekday = std::make_unique<ZLWeekday>();
    weekday->SetRecordUndo(false);
    // Keeps the object whole, with the names and the index in it; ToJson later replaces these
    // three with the current values.
    weekday->SetKeptJson(json);

    // A weekday named only in full gets the first three characters as its short name.
    std::string name;
    std::string shortName;
    if (ZLJsonMembers::ReadString(json, "name", name)) {
        name = ZLCalendarNames::Clean(name);
        shortName = ZLCalendarNames::FirstCharacters(name, 3);
    }
    // A short name given in the file takes the place of the one derived from the full name, so
    // this read has to come second.
    if (ZLJsonMembers::ReadString(json, "shortName", shortName))
        shortName = ZLCalendarNames::Clean(shortName);
    // Checked after cleaning, so names of which cleaning leaves nothing count as missing too.
    if (name.empty() && shortName.empty())
        return Fail(error, 3, "Weekday missing name and shortName");
    // Each name stands in for the other when that one is empty: a weekday with only the short name
    // "Mo" gets "Mo" as its full name as well.
    weekday->SetName(name.empty() ? shortName : name);
    weekday->SetShortName(shortName.empty() ? name : shortName);

    int index = 0;
    // There is no default for the index: the zero above is only a start value, and a weekday
    // without the member is refused.
    if (!ZLJsonMembers::ReadInt(json, "index", index))
        return Fail(error, 3, "Weekday missing index");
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
    return ReadXml(element, "WeekdayName", "WeekdayShortName", true, error);
}

// Writes the layout that FromXml reads, so a weekday read by FromVersion1Xml is saved with the
// newer names and with its index as a child element.
std::unique_ptr<FMXmlElement> ZLWeekday::ToXml(const std::string&)
{
    auto element = FMXmlElement::Create("Weekday");
    element->AddChild(FMXmlElement::Create("Name", GetName()));
    element->AddChild(FMXmlElement::Create("ShortName", GetShortName()));
    element->AddChild(FMXmlElement::Create("Index", GetIndex()));
    return element;
}

Json::Value ZLWeekday::ToJson(const std::string&)
{
    // This is a reference to the kept object, so the call updates it in place and returns a copy.
    // A weekday that was not read from JSON has no object there yet and starts with an empty one.
    Json::Value& json = GetKeptJson();
    if (!json.isObject())
        json = Json::Value(Json::objectValue);
    json["name"] = GetName();
    json["shortName"] = GetShortName();
    json["index"] = GetIndex();
    return json;
}
