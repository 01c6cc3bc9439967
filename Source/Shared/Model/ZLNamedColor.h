#pragma once

#include "Model/ZLNamedColor_Auto.h"
#include "Model/ZLSaveableJsonModel.h"

#include <json/forwards.h>

#include <memory>
#include <string>

struct ErrorReport;
class ZLTimeline;
namespace FMLibrary {
class FMXmlElement;
}

// One colour swatch of the template: a name the user gives a category of events and the
// palette name of its colour. Older files stored a colour value instead, which the readers
// turn into the nearest palette name.
class ZLNamedColor : public ZLNamedColor_Auto, public ZLSaveableJsonModel {
public:
    ZLNamedColor() = default;

    // Readers return nothing and fill the error (code 3 for JSON, 4 for XML) when the guid,
    // the name or the colour is missing. The JSON reader ignores the timeline and the file
    // version; the XML reader records an older file's integer id in the timeline.
    static std::unique_ptr<ZLNamedColor> FromJson(const Json::Value& json, ZLTimeline* timeline, int fileVersion,
                                                  ErrorReport& error);
    static std::unique_ptr<ZLNamedColor> FromXml(const FMLibrary::FMXmlElement& element, ZLTimeline* timeline,
                                                 int fileVersion, ErrorReport& error);

    // The element "NamedColor"; the template places it as "Color".
    std::unique_ptr<FMLibrary::FMXmlElement> ToXml(const std::string& documentPath = std::string()) override;
    // Its members, then the ones a reader kept (a legacy "color" among them).
    Json::Value ToJson(const std::string& documentPath = std::string()) override;
};
