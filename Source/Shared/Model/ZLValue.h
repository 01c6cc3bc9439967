#pragma once

#include "Model/ZLSaveableJsonModel.h"
#include "Model/ZLValue_Auto.h"

#include <json/forwards.h>

#include <memory>
#include <string>

struct ErrorReport;
class ZLTimeline;
namespace FMLibrary {
class FMXmlElement;
}

// The value of one custom property on one event, stored as text in the form the property's
// kind keeps (Yes/No as "1"/"0", a list choice as the option's id).
class ZLValue : public ZLValue_Auto, public ZLSaveableJsonModel {
public:
    ZLValue() = default;

    // The property is found in the timeline's template: by Guid in JSON; in XML by name, and
    // by Guid when no property has that name. The JSON reader fails with code 3 when it finds
    // no property; the XML reader fails with code 4 when an element is missing and returns
    // nothing without touching the error when no property matches, so the event reader
    // decides what a dropped value means.
    static std::unique_ptr<ZLValue> FromJson(const Json::Value& json, ZLTimeline* timeline, int fileVersion,
                                             ErrorReport& error);
    static std::unique_ptr<ZLValue> FromXml(const FMLibrary::FMXmlElement& element, ZLTimeline* timeline,
                                            int fileVersion, ErrorReport& error);

    // The element "Value" naming the property by name.
    std::unique_ptr<FMLibrary::FMXmlElement> ToXml(const std::string& documentPath = std::string()) override;
    // Its members, then the ones a reader kept because it does not know them.
    Json::Value ToJson(const std::string& documentPath = std::string()) override;
    // The page's form: "propertyId" and "value", the stored value or, when asked, its display
    // text; members already in the object stay.
    void ToUiJson(Json::Value& object, bool asDisplayText) const;

    // The stored value as its property shows it; an empty value without a property.
    FMLibrary::FMData GetDisplayText() const;
};
