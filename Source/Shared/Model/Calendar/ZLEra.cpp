/*
 * Reads eras from JSON and from two XML layouts, and writes them as JSON and as the newer XML.
 * Every reader first collects its values through a reader object that remembers failures, asks it
 * once whether anything failed, and only then builds the era, so a caller gets either a filled era
 * or null. The two XML layouts share one function and differ only in a table of names. Members of
 * a JSON file that this code does not know travel with the era and are written out again as JSON;
 * the XML leaves them out.
 */
#include "Model/Calendar/ZLEra.h"

#include "Library/FMXmlElement.h"
#include "Model/Calendar/ZLCalendarNames.h"
#include "Model/Calendar/ZLCalendarPartCoding.h"
#include "Model/ZLJsonMembers.h"

#include <json/value.h>

#include <string_view>

#include <algorithm>
#include <cstdint>

using FMLibrary::FMXmlElement;
using FMLibrary::FMXmlNode;

namespace {

// The members the JSON writer writes; a file's others are kept.
constexpr std::string_view kWrittenKeys[] = {"duration", "hasLeapYears", "index", "isBackwards", "name",
                                             "shortName"};
// The build stops if a key is added out of order. A member newly written by ToJson belongs in this
// list too, or a reader would treat it as unknown and keep a second copy.
static_assert(std::ranges::is_sorted(kWrittenKeys), "in byte order, as the JSON library keeps members");

// Era lengths in XML files are kept within the range a double counts exactly.
constexpr long long kLargestXmlDuration = 9007199254740992LL; // 2^53

// What differs between the XML layouts: the element names, and whether the index is an attribute
// of the era or a child element.
struct XmlNames {
    const char* name;
    const char* shortName;
    const char* duration;
    const char* isBackwards;
    const char* hasLeapYears;
    bool indexIsAttribute;
};

// The values follow the field order of XmlNames, so a field added there needs its place in both
// tables.
const XmlNames kCurrentNames = {"Name", "ShortName", "Duration", "IsBackwards", "HasLeapYears", false};
const XmlNames kVersion1Names = {"EraName", "EraShortName", "EraDuration", "EraIsBackwards", "EraHasLeapYears", true};

std::unique_ptr<ZLEra> ReadXml(const FMXmlElement& element, const XmlNames& names, ErrorReport& error)
{
    ZLCalendarPartCoding::XmlReader read(element, "ZLEra", error);
    const FMXmlElement* name = read.Child(names.name);
    const FMXmlElement* shortName = read.Child(names.shortName);
    const FMXmlNode* index = read.Index(names.indexIsAttribute);
    const FMXmlElement* duration = read.Child(names.duration);
    const FMXmlElement* isBackwards = read.Child(names.isBackwards);
    const FMXmlElement* hasLeapYears = read.Child(names.hasLeapYears);
    // The pointers above may be null until this check has passed; nothing may dereference them
    // earlier.
    if (read.Failed())
        return nullptr;

    auto era = std::make_unique<ZLEra>();
    // The setters below fill in a loaded era and are not edits to undo, so recording stays off
    // until the last one has run.
    era->SetRecordUndo(false);
    era->SetName(ZLCalendarNames::Clean(name->GetValue()));
    era->SetShortName(ZLCalendarNames::Clean(shortName->GetValue()));
    era->SetIndex(index->GetInt());
    // The limit works only upwards: 9007199254740993 becomes 9007199254740992, while smaller
    // values, negative ones included, pass unchanged. The JSON reader sets no such limit.
    era->SetDuration(std::min<long long>(duration->GetInt64(), kLargestXmlDuration));
    era->SetIsBackwards(isBackwards->GetBool());
    era->SetHasLeapYears(hasLeapYears->GetBool());
    era->SetRecordUndo(true);
    return era;
}

}

std::unique_ptr<ZLEra> ZLEra::FromJson(const Json::Value& json, ZLTimeline*, int, ErrorReport& error)
{
    ZLCalendarPartCoding::JsonReader read(json, error);
    std::string name;
    std::string shortName;
    // ZLMonth passes true here to have a short name cut from the full one; an era asks for no such
    // cut.
    read.Names(name, shortName, false, "era missing name and shortName");
    int index = 0;
    read.Int("index", index, "era missing index");
    std::int64_t duration = 0;
    read.Int64("duration", duration, "era missing duration");
    bool isBackwards = false;
    read.Bool("isBackwards", isBackwards, "era missing isBackwards");
    bool hasLeapYears = false;
    read.Bool("hasLeapYears", hasLeapYears, "era missing hasLeapYears");
    if (read.Failed())
        return nullptr;

    auto era = std::make_unique<ZLEra>();
    era->SetRecordUndo(false);
    // Handing over the written keys tells the era which members to leave aside; the remaining ones
    // wait for ToJson.
    era->KeepUnknownMembers(json, kWrittenKeys);
    era->SetName(name);
    era->SetShortName(shortName);
    era->SetIndex(index);
    era->SetDuration(duration);
    era->SetIsBackwards(isBackwards);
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

std::unique_ptr<FMXmlElement> ZLEra::ToXml(const std::string&)
{
    auto element = ZLCalendarPartCoding::NewXmlElement("Era", GetName(), GetShortName(), GetIndex());
    // The duration is written in full, even one above the reader's limit that came from JSON; the
    // limit then applies when this XML is read again.
    element->AddChild(FMXmlElement::Create("Duration", static_cast<long long>(GetDuration())));
    element->AddChild(FMXmlElement::Create("IsBackwards", IsBackwards()));
    element->AddChild(FMXmlElement::Create("HasLeapYears", HasLeapYears()));
    return element;
}

Json::Value ZLEra::ToJson(const std::string&)
{
    Json::Value json = ZLCalendarPartCoding::JsonWithNames(GetName(), GetShortName(), GetIndex());
    ZLJsonMembers::Member(json, "duration") = Json::Int64(GetDuration());
    ZLJsonMembers::Member(json, "isBackwards") = IsBackwards();
    ZLJsonMembers::Member(json, "hasLeapYears") = HasLeapYears();
    // Without this step, members of the file that this code does not know would be lost the next
    // time it is saved.
    AddKeptMembers(json);
    return json;
}
