#pragma once

#include "Model/Calendar/ZLMonth_Auto.h"
#include "Model/ZLSaveableJsonModel.h"

#include <json/forwards.h>

#include <memory>
#include <string>

struct ErrorReport;
class ZLTimeline;
namespace FMLibrary {
class FMXmlElement;
}

// One month of a calendar: its names, its place in the year and its length in days in a
// normal and in a leap year. Read from JSON, XML or the version-1 XML; written as JSON and XML.
class ZLMonth : public ZLMonth_Auto, public ZLSaveableJsonModel {
public:
    ZLMonth() = default;

    // Readers return nothing and fill the error (code 3 for JSON, 4 for XML) when a member
    // is missing. The timeline and the file version are what the calendar passes to every
    // child reader; months do not use them.
    static std::unique_ptr<ZLMonth> FromJson(const Json::Value& json, ZLTimeline* timeline, int fileVersion,
                                             ErrorReport& error);
    static std::unique_ptr<ZLMonth> FromXml(const FMLibrary::FMXmlElement& element, ZLTimeline* timeline,
                                            int fileVersion, ErrorReport& error);
    static std::unique_ptr<ZLMonth> FromVersion1Xml(const FMLibrary::FMXmlElement& element, ErrorReport& error);

    // The element "Month" in the current form, whichever form the month was read from.
    std::unique_ptr<FMLibrary::FMXmlElement> ToXml(const std::string& documentPath = std::string()) override;
    // Its members, then the ones a reader kept because it does not know them.
    Json::Value ToJson(const std::string& documentPath = std::string()) override;
};
