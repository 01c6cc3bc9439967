#pragma once

#include "Model/Calendar/ZLEra_Auto.h"
#include "Model/ZLSaveableJsonModel.h"

#include <json/forwards.h>

#include <memory>
#include <string>

struct ErrorReport;
class ZLTimeline;
namespace FMLibrary {
class FMXmlElement;
}

// One era of a calendar: a named run of years counted forwards or backwards, with or
// without leap years. Read from JSON, XML or the version-1 XML; written as JSON and XML.
class ZLEra : public ZLEra_Auto, public ZLSaveableJsonModel {
public:
    ZLEra() = default;

    // Readers return nothing and fill the error (code 3 for JSON, 4 for XML) when a member
    // is missing. The timeline and the file version are what the calendar passes to every
    // child reader; eras do not use them.
    static std::unique_ptr<ZLEra> FromJson(const Json::Value& json, ZLTimeline* timeline, int fileVersion,
                                           ErrorReport& error);
    static std::unique_ptr<ZLEra> FromXml(const FMLibrary::FMXmlElement& element, ZLTimeline* timeline,
                                          int fileVersion, ErrorReport& error);
    static std::unique_ptr<ZLEra> FromVersion1Xml(const FMLibrary::FMXmlElement& element, ErrorReport& error);

    // The element "Era"; names are written as set, neither cleaned nor capped.
    std::unique_ptr<FMLibrary::FMXmlElement> ToXml(const std::string& documentPath = std::string()) override;
    // Its members, then the ones a reader kept because it does not know them.
    Json::Value ToJson(const std::string& documentPath = std::string()) override;
};
