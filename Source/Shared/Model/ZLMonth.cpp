/*
 * Turns one calendar month into JSON or XML and back. Both XML entry points share one reader,
 * driven by a table of names for the layout at hand, while the JSON reader fills in missing names
 * from each other and keeps its source object for the JSON writer to update. The readers switch
 * undo recording off while they set values and on again before they return the month. A required
 * value that is missing ends the read with a null result and a filled error, code 4 for XML and 3
 * for JSON.
 */
#include "Model/ZLMonth.h"

#include "Library/FMXmlElement.h"
#include "Model/ZLCalendarNames.h"
#include "Model/ZLJsonMembers.h"
#include "Sync/ErrorReport.h"

#include <json/value.h>

using FMLibrary::FMXmlElement;
using FMLibrary::FMXmlNode;

namespace {

// Returns the null month itself, so a reader can fill the error and leave in one statement.
std::unique_ptr<ZLMonth> Fail(ErrorReport& error, int code, const std::string& message)
{
    error.code = code;
    error.message = message;
    return nullptr;
}

// What differs between the two XML layouts. The flag decides whether the index is looked up as an
// attribute or as a child element; its name is "Index" in both.
struct XmlNames {
    const char* name;
    const char* shortName;
    const char* normalDuration;
    const char* leapDuration;
    bool indexIsAttribute;
};

// These names must match the ones ToXml writes, or a saved month could not be read back.
const XmlNames kCurrentNames = {"Name", "ShortName", "DurationInNormalYear", "DurationInLeapYear", false};
const XmlNames kVersion1Names = {"MonthName", "MonthShortName", "MonthDuration", "MonthLeapDuration", true};

// Looks up every required node before it creates the month, so a failed read leaves no half-filled
// object. The first node missing, in the order of the checks, is the one the message names.
std::unique_ptr<ZLMonth> ReadXml(const FMXmlElement& element, const XmlNames& names, ErrorReport& error)
{
    const auto missingElement = [&](const char* child) {
        return Fail(error, 4, std::string("ZLMonth missing ") + child + " element");
    };
    const FMXmlElement* name = element.GetChild(names.name);
    if (name == nullptr)
        return missingElement(names.name);
    const FMXmlElement* shortName = element.GetChild(names.shortName);
    if (shortName == nullptr)
        return missingElement(names.shortName);
    // Held as the common node type, so the attribute and the child element are converted by the
    // same GetInt call below.
    const FMXmlNode* index = nullptr;
    if (names.indexIsAttribute) {
        index = element.GetAttribute("Index");
        if (index == nullptr)
            return Fail(error, 4, "ZLMonth missing Index attribute");
    } else {
        index = element.GetChild("Index");
        if (index == nullptr)
            return missingElement("Index");
    }
    const FMXmlElement* normalDuration = element.GetChild(names.normalDuration);
    if (normalDuration == nullptr)
        return missingElement(names.normalDuration);
    const FMXmlElement* leapDuration = element.GetChild(names.leapDuration);
    if (leapDuration == nullptr)
        return missingElement(names.leapDuration);

    // In XML the names do not stand in for each other: an empty name stays empty.
    auto month = std::make_unique<ZLMonth>();
    month->SetRecordUndo(false);
    month->SetName(ZLCalendarNames::Clean(name->GetValue()));
    month->SetShortName(ZLCalendarNames::Clean(shortName->GetValue()));
    month->SetIndex(index->GetInt());
    month->SetDurationInNormalYear(normalDuration->GetInt());
    month->SetDurationInLeapYear(leapDuration->GetInt());
    month->SetRecordUndo(true);
    return month;
}

}

std::unique_ptr<ZLMonth> ZLMonth::FromJson(const Json::Value& json, ZLTimeline*, int, ErrorReport& error)
{
    auto month = std::make_unique<ZLMonth>();
    month->SetRecordUndo(false);
    // The whole source object is kept, unknown members included, because ToJson writes its five
    // members into this object and returns the rest with them.
    month->SetKeptJson(json);

    // A month named only in full gets the first three characters as its short name; an
    // explicit short name replaces that, also when it cleans to nothing.
    std::string name;
    std::string shortName;
    // A full name that cleans to "January" gives the short name "Jan". If the file also has a
    // "shortName" that cleans to nothing, "Jan" is dropped and the full "January" serves as the
    // short name below.
    if (ZLJsonMembers::ReadString(json, "name", name)) {
        name = ZLCalendarNames::Clean(name);
        shortName = ZLCalendarNames::FirstCharacters(name, 3);
    }
    if (ZLJsonMembers::ReadString(json, "shortName", shortName))
        shortName = ZLCalendarNames::Clean(shortName);
    // Tested after cleaning, so a name that cleans to nothing counts as missing. One usable name
    // of the two is enough.
    if (name.empty() && shortName.empty())
        return Fail(error, 3, "Month missing name and shortName");
    month->SetName(name.empty() ? shortName : name);
    month->SetShortName(shortName.empty() ? name : shortName);

    int index = 0;
    if (!ZLJsonMembers::ReadInt(json, "index", index))
        return Fail(error, 3, "Month missing index");
    month->SetIndex(index);

    // The message's wording is the one files and callers have always seen.
    int normalDuration = 0;
    if (!ZLJsonMembers::ReadInt(json, "normalDuration", normalDuration))
        return Fail(error, 3, "Month missing normal uration");
    month->SetDurationInNormalYear(normalDuration);

    // ReadInt leaves its output alone when it fails, so a month with a normal duration of 31 and
    // no usable leap duration gets 31 for both. That is why the result is not checked.
    int leapDuration = normalDuration;
    ZLJsonMembers::ReadInt(json, "leapDuration", leapDuration);
    month->SetDurationInLeapYear(leapDuration);

    month->SetRecordUndo(true);
    return month;
}

std::unique_ptr<ZLMonth> ZLMonth::FromXml(const FMXmlElement& element, ZLTimeline*, int, ErrorReport& error)
{
    return ReadXml(element, kCurrentNames, error);
}

std::unique_ptr<ZLMonth> ZLMonth::FromVersion1Xml(const FMXmlElement& element, ErrorReport& error)
{
    return ReadXml(element, kVersion1Names, error);
}

// The index goes out as a child element, so the output suits FromXml and not FromVersion1Xml,
// which wants an attribute.
std::unique_ptr<FMXmlElement> ZLMonth::ToXml(const std::string&)
{
    auto element = FMXmlElement::Create("Month");
    element->AddChild(FMXmlElement::Create("Name", GetName()));
    element->AddChild(FMXmlElement::Create("ShortName", GetShortName()));
    element->AddChild(FMXmlElement::Create("Index", GetIndex()));
    element->AddChild(FMXmlElement::Create("DurationInNormalYear", GetDurationInNormalYear()));
    element->AddChild(FMXmlElement::Create("DurationInLeapYear", GetDurationInLeapYear()));
    return element;
}

Json::Value ZLMonth::ToJson(const std::string&)
{
    // A reference, so the kept object itself is updated; the caller receives a copy of it.
    Json::Value& json = GetKeptJson();
    // The JSON library allows access to members by name only on an object or null, so anything
    // else has to be replaced before the assignments below.
    if (!json.isObject())
        json = Json::Value(Json::objectValue);
    json["name"] = GetName();
    json["shortName"] = GetShortName();
    json["index"] = GetIndex();
    json["normalDuration"] = GetDurationInNormalYear();
    json["leapDuration"] = GetDurationInLeapYear();
    return json;
}
