/*
 * Turns an era into JSON and XML and back. Both XML forms pass through one reader, ReadXml, which
 * is steered by a table of element names, while JSON has its own reader. Each reader fills a new
 * era with undo recording off and switches it on just before returning; a missing part gives null
 * and an error of code 3 for JSON or 4 for XML. An era read from JSON keeps the whole object it
 * came from and ToJson writes over that, so members unknown here survive a save, which XML does
 * not offer.
 */
#include "Model/ZLEra.h"

#include "Library/FMXmlElement.h"
#include "Model/ZLCalendarNames.h"
#include "Model/ZLJsonMembers.h"
#include "Sync/ErrorReport.h"

#include <json/value.h>

#include <algorithm>
#include <cstdint>

using FMLibrary::FMXmlElement;
using FMLibrary::FMXmlNode;

namespace {

// Era lengths in XML files are kept within the range a double counts exactly.
constexpr long long kLargestXmlDuration = 9007199254740992LL; // 2^53

// Gives back a null of the readers' own result type, so a failed check can set the error and leave
// in one statement.
std::unique_ptr<ZLEra> FailJson(ErrorReport& error, const char* message)
{
    error.code = 3;
    error.message = message;
    return nullptr;
}

// The message is a std::string because it is put together with the name looked for: a version 1
// era without its name reports "ZLEra missing EraName element".
std::unique_ptr<ZLEra> FailXml(ErrorReport& error, const std::string& message)
{
    error.code = 4;
    error.message = message;
    return nullptr;
}

// What differs between the two XML forms: the element names, and whether the index is an attribute
// or a child.
struct XmlNames {
    const char* name;
    const char* shortName;
    const char* duration;
    const char* isBackwards;
    const char* hasLeapYears;
    bool indexIsAttribute;
};

const XmlNames kCurrentNames = {"Name", "ShortName", "Duration", "IsBackwards", "HasLeapYears", false};
// The values are matched by position. Swapping two names would still compile, and the reader would
// then take one element for another.
const XmlNames kVersion1Names = {"EraName", "EraShortName", "EraDuration", "EraIsBackwards", "EraHasLeapYears", true};

std::unique_ptr<ZLEra> ReadXml(const FMXmlElement& element, const XmlNames& names, ErrorReport& error)
{
    const auto missingElement = [&](const char* child) {
        return FailXml(error, std::string("ZLEra missing ") + child + " element");
    };
    const FMXmlElement* name = element.GetChild(names.name);
    if (name == nullptr)
        return missingElement(names.name);
    const FMXmlElement* shortName = element.GetChild(names.shortName);
    if (shortName == nullptr)
        return missingElement(names.shortName);
    // The node type can point to an attribute as well as to an element, so the index is read the
    // same way below for both forms.
    const FMXmlNode* index = nullptr;
    if (names.indexIsAttribute) {
        index = element.GetAttribute("Index");
        if (index == nullptr)
            return FailXml(error, "ZLEra missing Index attribute");
    } else {
        index = element.GetChild("Index");
        if (index == nullptr)
            return missingElement("Index");
    }
    const FMXmlElement* duration = element.GetChild(names.duration);
    if (duration == nullptr)
        return missingElement(names.duration);
    const FMXmlElement* isBackwards = element.GetChild(names.isBackwards);
    if (isBackwards == nullptr)
        return missingElement(names.isBackwards);
    const FMXmlElement* hasLeapYears = element.GetChild(names.hasLeapYears);
    if (hasLeapYears == nullptr)
        return missingElement(names.hasLeapYears);

    auto era = std::make_unique<ZLEra>();
    era->SetRecordUndo(false);
    era->SetName(ZLCalendarNames::Clean(name->GetValue()));
    era->SetShortName(ZLCalendarNames::Clean(shortName->GetValue()));
    era->SetIndex(index->GetInt());
    // Only the upper side is limited: 9007199254740993, the first whole number a double cannot
    // hold, becomes 9007199254740992, while smaller values, negative ones included, pass
    // unchanged.
    era->SetDuration(std::min<long long>(duration->GetInt64(), kLargestXmlDuration));
    era->SetIsBackwards(isBackwards->GetBool());
    era->SetHasLeapYears(hasLeapYears->GetBool());
    era->SetRecordUndo(true);
    return era;
}

}

std::unique_ptr<ZLEra> ZLEra::FromJson(const Json::Value& json, ZLTimeline*, int, ErrorReport& error)
{
    auto era = std::make_unique<ZLEra>();
    era->SetRecordUndo(false);
    era->SetKeptJson(json);

    std::string name;
    std::string shortName;
    // Cleaning comes before the test for empty names, so a name of which nothing is left counts as
    // missing and the other name can stand in for it.
    if (ZLJsonMembers::ReadString(json, "name", name))
        name = ZLCalendarNames::Clean(name);
    if (ZLJsonMembers::ReadString(json, "shortName", shortName))
        shortName = ZLCalendarNames::Clean(shortName);
    if (name.empty() && shortName.empty())
        return FailJson(error, "era missing name and shortName");
    // An era named only once uses that name for both; the short name is the whole name.
    era->SetName(name.empty() ? shortName : name);
    era->SetShortName(shortName.empty() ? name : shortName);

    int index = 0;
    // From here on each member is required. An early return leaves recording off, which does not
    // matter because the unfinished era is destroyed with it.
    if (!ZLJsonMembers::ReadInt(json, "index", index))
        return FailJson(error, "era missing index");
    era->SetIndex(index);

    std::int64_t duration = 0;
    if (!ZLJsonMembers::ReadInt64(json, "duration", duration))
        return FailJson(error, "era missing duration");
    era->SetDuration(duration);

    bool isBackwards = false;
    if (!ZLJsonMembers::ReadBool(json, "isBackwards", isBackwards))
        return FailJson(error, "era missing isBackwards");
    era->SetIsBackwards(isBackwards);

    bool hasLeapYears = false;
    if (!ZLJsonMembers::ReadBool(json, "hasLeapYears", hasLeapYears))
        return FailJson(error, "era missing hasLeapYears");
    era->SetHasLeapYears(hasLeapYears);

    era->SetRecordUndo(true);
    return era;
}

std::unique_ptr<ZLEra> ZLEra::FromXml(const FMXmlElement& element, ZLTimeline*, int, ErrorReport& error)
{
    return ReadXml(element, kCurrentNames, error);
}

std::unique_ptr<ZLEra> ZLEra::FromVersion1Xml(const FMXmlElement& element, ErrorReport& error)
{
    return ReadXml(element, kVersion1Names, error);
}

// Only the current names are written, so a version 1 era changes form when saved: "EraName"
// becomes "Name" and the "Index" attribute becomes a child element.
std::unique_ptr<FMXmlElement> ZLEra::ToXml(const std::string&)
{
    auto element = FMXmlElement::Create("Era");
    element->AddChild(FMXmlElement::Create("Name", GetName()));
    element->AddChild(FMXmlElement::Create("ShortName", GetShortName()));
    element->AddChild(FMXmlElement::Create("Index", GetIndex()));
    element->AddChild(FMXmlElement::Create("Duration", static_cast<long long>(GetDuration())));
    element->AddChild(FMXmlElement::Create("IsBackwards", IsBackwards()));
    element->AddChild(FMXmlElement::Create("HasLeapYears", HasLeapYears()));
    return element;
}

Json::Value ZLEra::ToJson(const std::string&)
{
    // This refers to the era's own kept JSON, so the writes below change the era's stored object
    // too; the caller receives a copy.
    Json::Value& json = GetKeptJson();
    // Named members can only be set on an object, so anything else is first replaced by an empty
    // one.
    if (!json.isObject())
        json = Json::Value(Json::objectValue);
    json["name"] = GetName();
    json["shortName"] = GetShortName();
    json["index"] = GetIndex();
    json["duration"] = Json::Int64(GetDuration());
    json["isBackwards"] = IsBackwards();
    json["hasLeapYears"] = HasLeapYears();
    return json;
}
