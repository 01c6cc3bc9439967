/*
 * Reads months from JSON and from two XML layouts, and writes them as JSON and as the newer XML. A
 * month has two lengths, one for normal years and one for leap years, and the formats treat them
 * differently: XML must give both, while JSON may give only the normal one, which then serves for
 * both. As with eras, the values are collected and checked for failure before a month is built, so
 * a failed read gives null and never a partly filled month. Unknown JSON members are kept for the
 * next JSON save.
 */
#include "Model/Calendar/ZLMonth.h"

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
constexpr std::string_view kWrittenKeys[] = {"index", "leapDuration", "name", "normalDuration", "shortName"};
// The check guards the order only. That the list matches the members ToJson writes has to be kept
// up by hand.
static_assert(std::ranges::is_sorted(kWrittenKeys), "in byte order, as the JSON library keeps members");

// Names of one XML layout, with a flag for where the index stands, so that one function can read
// both layouts.
struct XmlNames {
    const char* name;
    const char* shortName;
    const char* normalDuration;
    const char* leapDuration;
    bool indexIsAttribute;
};

// Only these names are ever written; the version 1 table serves reading alone.
const XmlNames kCurrentNames = {"Name", "ShortName", "DurationInNormalYear", "DurationInLeapYear", false};
const XmlNames kVersion1Names = {"MonthName", "MonthShortName", "MonthDuration", "MonthLeapDuration", true};

std::unique_ptr<ZLMonth> ReadXml(const FMXmlElement& element, const XmlNames& names, ErrorReport& error)
{
    ZLCalendarPartCoding::XmlReader read(element, "ZLMonth", error);
    const FMXmlElement* name = read.Child(names.name);
    const FMXmlElement* shortName = read.Child(names.shortName);
    const FMXmlNode* index = read.Index(names.indexIsAttribute);
    const FMXmlElement* normalDuration = read.Child(names.normalDuration);
    const FMXmlElement* leapDuration = read.Child(names.leapDuration);
    // A missing element leaves its pointer null, so this check has to come before the values are
    // taken below.
    if (read.Failed())
        return nullptr;

    // In XML the names do not stand in for each other: an empty name stays empty.
    auto month = std::make_unique<ZLMonth>();
    // Recording is off while the loaded values are set and on again before the month is handed
    // out, so that later edits can be undone.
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
    // A month named only in full gets the first three characters as its short name.
    ZLCalendarPartCoding::JsonReader read(json, error);
    std::string name;
    std::string shortName;
    // The true asks for the short name to be filled in: a month that has only the name "September"
    // gets "Sep".
    read.Names(name, shortName, true, "Month missing name and shortName");
    int index = 0;
    read.Int("index", index, "Month missing index");
    // The message's wording is the one files and callers have always seen.
    int normalDuration = 0;
    read.Int("normalDuration", normalDuration, "Month missing normal uration");
    if (read.Failed())
        return nullptr;
    // The leap length starts as the normal one and changes only if the file gives its own, so a
    // missing "leapDuration" is no error. A normal length of 31 alone gives 31 and 31; 28 with a
    // "leapDuration" of 29 gives 28 and 29. This has to follow the failure check, since only then
    // is the normal length known to be read.
    int leapDuration = normalDuration;
    ZLJsonMembers::ReadInt(json, "leapDuration", leapDuration);

    auto month = std::make_unique<ZLMonth>();
    month->SetRecordUndo(false);
    // The whole object is passed, and the key list keeps the members set below from being stored
    // twice.
    month->KeepUnknownMembers(json, kWrittenKeys);
    month->SetName(name);
    month->SetShortName(shortName);
    month->SetIndex(index);
    month->SetDurationInNormalYear(normalDuration);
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

std::unique_ptr<FMXmlElement> ZLMonth::ToXml(const std::string&)
{
    // The index goes in together with the names, in the layout that FromXml reads back.
    auto element = ZLCalendarPartCoding::NewXmlElement("Month", GetName(), GetShortName(), GetIndex());
    element->AddChild(FMXmlElement::Create("DurationInNormalYear", GetDurationInNormalYear()));
    element->AddChild(FMXmlElement::Create("DurationInLeapYear", GetDurationInLeapYear()));
    return element;
}

Json::Value ZLMonth::ToJson(const std::string&)
{
    Json::Value json = ZLCalendarPartCoding::JsonWithNames(GetName(), GetShortName(), GetIndex());
    ZLJsonMembers::Member(json, "normalDuration") = GetDurationInNormalYear();
    // The leap length is written even when it equals the normal one, so a file that left it out
    // has it after saving.
    ZLJsonMembers::Member(json, "leapDuration") = GetDurationInLeapYear();
    // Puts back what KeepUnknownMembers set aside in FromJson; a month read from XML went through
    // no such step.
    AddKeptMembers(json);
    return json;
}
