#pragma once

#include <json/forwards.h>

#include <cstdint>
#include <memory>
#include <string>

struct ErrorReport;
namespace FMLibrary {
class FMXmlElement;
class FMXmlNode;
}

// The coding steps that eras, months and weekdays share: each reads and writes a name, a
// short name and an index before its own members, and fails on the first member missing.
namespace ZLCalendarPartCoding {

// Reads members in the order asked for. The first that is missing or of the wrong type sets
// code 3 and that member's message; every read after it does nothing.
class JsonReader {
public:
    JsonReader(const Json::Value& json, ErrorReport& error);

    // "name" and "shortName", cleaned. A name given only once serves as both; with
    // shortNameFromName a full name also gives the default short name, its first three
    // characters, which an explicit short name replaces even when it cleans to nothing.
    void Names(std::string& name, std::string& shortName, bool shortNameFromName, const char* message);
    void Int(const char* key, int& out, const char* message);
    void Int64(const char* key, std::int64_t& out, const char* message);
    void Bool(const char* key, bool& out, const char* message);

    bool Failed() const { return failed; }

private:
    void Fail(const char* message);

    const Json::Value& json;
    ErrorReport& error;
    bool failed = false;
};

// Finds child elements in the order asked for. The first missing sets code 4 and
// "<record> missing <child> element"; every look-up after it returns null.
class XmlReader {
public:
    XmlReader(const FMLibrary::FMXmlElement& element, const char* recordName, ErrorReport& error);

    const FMLibrary::FMXmlElement* Child(const char* name);
    // The index is an "Index" attribute in version-1 files and an "Index" element since.
    const FMLibrary::FMXmlNode* Index(bool isAttribute);

    bool Failed() const { return failed; }

private:
    void Fail(const std::string& what);

    const FMLibrary::FMXmlElement& element;
    const char* recordName;
    ErrorReport& error;
    bool failed = false;
};

// The element tag with the Name, ShortName and Index children, for the writer to add to.
std::unique_ptr<FMLibrary::FMXmlElement> NewXmlElement(const char* tag, const std::string& name,
                                                       const std::string& shortName, int index);

// A new object with "name", "shortName" and "index", for the writer to add its own members to
// before it adds the part's kept ones.
Json::Value JsonWithNames(const std::string& name, const std::string& shortName, int index);

}
