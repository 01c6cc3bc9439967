/*
 * Turns the name, short name and index of a calendar part into JSON or XML and back. Both readers
 * latch on their first failure: Fail sets the flag and fills the caller's ErrorReport, and later
 * reads test the flag first, so a caller can issue its reads in a row and check Failed once at the
 * end. The readers keep references to their source and report, so both must outlive them.
 */
#include "Model/Calendar/ZLCalendarPartCoding.h"

#include "Library/FMXmlElement.h"
#include "Model/Calendar/ZLCalendarNames.h"
#include "Model/ZLJsonMembers.h"
#include "Library/ErrorReport.h"

#include <json/value.h>

using FMLibrary::FMXmlElement;
using FMLibrary::FMXmlNode;

namespace ZLCalendarPartCoding {

JsonReader::JsonReader(const Json::Value& json, ErrorReport& error) : json(json), error(error) {}

void JsonReader::Fail(const char* message)
{
    failed = true;
    error.code = 3;
    error.message = message;
}

void JsonReader::Names(std::string& name, std::string& shortName, bool shortNameFromName, const char* message)
{
    if (failed)
        return;
    // Reading goes into locals so that a failure leaves the caller's name and shortName as they
    // were.
    std::string readName;
    std::string readShortName;
    if (ZLJsonMembers::ReadString(json, "name", readName)) {
        readName = ZLCalendarNames::Clean(readName);
        if (shortNameFromName)
            readShortName = ZLCalendarNames::FirstCharacters(readName, 3);
    }
    // Must follow the default above, which an explicit short name replaces. With "January" the
    // default is "Jan"; an explicit short name that cleans to nothing clears it, and the fallback
    // below then gives "January" in full.
    if (ZLJsonMembers::ReadString(json, "shortName", readShortName))
        readShortName = ZLCalendarNames::Clean(readShortName);
    if (readName.empty() && readShortName.empty())
        return Fail(message);
    name = readName.empty() ? readShortName : readName;
    shortName = readShortName.empty() ? readName : readShortName;
}

void JsonReader::Int(const char* key, int& out, const char* message)
{
    // The flag is tested first, so after a failure the member is not looked up and the first
    // message stays in the report.
    if (!failed && !ZLJsonMembers::ReadInt(json, key, out))
        Fail(message);
}

void JsonReader::Int64(const char* key, std::int64_t& out, const char* message)
{
    if (!failed && !ZLJsonMembers::ReadInt64(json, key, out))
        Fail(message);
}

void JsonReader::Bool(const char* key, bool& out, const char* message)
{
    if (!failed && !ZLJsonMembers::ReadBool(json, key, out))
        Fail(message);
}

XmlReader::XmlReader(const FMXmlElement& element, const char* recordName, ErrorReport& error)
    : element(element), recordName(recordName), error(error)
{
}

void XmlReader::Fail(const std::string& what)
{
    failed = true;
    error.code = 4;
    error.message = std::string(recordName) + " missing " + what;
}

const FMXmlElement* XmlReader::Child(const char* name)
{
    if (failed)
        return nullptr;
    const FMXmlElement* child = element.GetChild(name);
    if (child == nullptr)
        Fail(std::string(name) + " element");
    return child;
}

const FMXmlNode* XmlReader::Index(bool isAttribute)
{
    // Child makes its own check of the flag, so the test below serves the attribute form alone.
    if (!isAttribute)
        return Child("Index");
    if (failed)
        return nullptr;
    const FMXmlNode* index = element.GetAttribute("Index");
    if (index == nullptr)
        Fail("Index attribute");
    return index;
}

std::unique_ptr<FMXmlElement> NewXmlElement(const char* tag, const std::string& name, const std::string& shortName,
                                            int index)
{
    auto element = FMXmlElement::Create(tag);
    element->AddChild(FMXmlElement::Create("Name", name));
    element->AddChild(FMXmlElement::Create("ShortName", shortName));
    element->AddChild(FMXmlElement::Create("Index", index));
    return element;
}

Json::Value JsonWithNames(const std::string& name, const std::string& shortName, int index)
{
    using ZLJsonMembers::Member;
    Json::Value json(Json::objectValue);
    Member(json, "name") = name;
    Member(json, "shortName") = shortName;
    Member(json, "index") = index;
    return json;
}

}
