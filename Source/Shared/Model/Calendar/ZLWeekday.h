#pragma once

#include "Model/Calendar/ZLWeekday_Auto.h"
#include "Model/ZLSaveableJsonModel.h"

#include <json/forwards.h>

#include <memory>
#include <string>

struct ErrorReport;
class ZLTimeline;
namespace FMLibrary {
class FMXmlElement;
}

// One named day of a calendar's week. Read from JSON, XML or the version-1 XML; written as
// JSON and XML.
class ZLWeekday : public ZLWeekday_Auto, public ZLSaveableJsonModel {
public:
    ZLWeekday() = default;

    // Readers return nothing and fill the error (code 3 for JSON, 4 for XML) when a member
    // is missing. The timeline and the file version are what the calendar passes to every
    // child reader; weekdays do not use them.
    static std::unique_ptr<ZLWeekday> FromJson(const Json::Value& json, ZLTimeline* timeline, int fileVersion,
                                               ErrorReport& error);
    static std::unique_ptr<ZLWeekday> FromXml(const FMLibrary::FMXmlElement& element, ZLTimeline* timeline,
                                              int fileVersion, ErrorReport& error);
    static std::unique_ptr<ZLWeekday> FromVersion1Xml(const FMLibrary::FMXmlElement& element, ErrorReport& error);

    // The element "Weekday"; names are written as set, not cleaned.
    std::unique_ptr<FMLibrary::FMXmlElement> ToXml(const std::string& documentPath = std::string()) override;
    // Its members, then the ones a reader kept because it does not know them.
    Json::Value ToJson(const std::string& documentPath = std::string()) override;
};
