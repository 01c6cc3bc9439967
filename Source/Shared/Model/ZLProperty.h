#pragma once

#include "Model/ZLProperty_Auto.h"
#include "Model/ZLSaveableJsonModel.h"

#include <json/forwards.h>

#include <memory>
#include <string>

struct ErrorReport;
class ZLTimeline;
namespace FMLibrary {
class FMData;
class FMXmlElement;
}

// One custom event property defined by the template: its kind, options and flags, and the
// conversions between the values events store for it and the text users see and type.
class ZLProperty : public ZLProperty_Auto, public ZLSaveableJsonModel {
public:
    ZLProperty() = default;

    // Readers return nothing and fill the error (code 3 for JSON, 4 for XML) when a required
    // member is missing. The XML reader records the Guid it gives an item of an older file
    // that carries only an integer id in the timeline (when one is given).
    static std::unique_ptr<ZLProperty> FromJson(const Json::Value& json, ZLTimeline* timeline, int fileVersion,
                                                ErrorReport& error);
    static std::unique_ptr<ZLProperty> FromXml(const FMLibrary::FMXmlElement& element, ZLTimeline* timeline,
                                               int fileVersion, ErrorReport& error);

    // The element "Property"; the options only for a list property, "IsMandatory" last.
    std::unique_ptr<FMLibrary::FMXmlElement> ToXml(const std::string& documentPath = std::string()) override;
    // Its members, then the ones a reader kept because it does not know them.
    Json::Value ToJson(const std::string& documentPath = std::string()) override;

    // The text shown for a stored value: "Yes"/"No" for a yes/no property, the option's text
    // for a list (an empty value when no option has that id), the value itself otherwise.
    FMLibrary::FMData ValueToText(const FMLibrary::FMData& value) const;
    // The value to store for text a user typed, pasted or imported: "1"/"0" for a yes/no
    // property, the matching option's id for a list, the text itself otherwise. A list text
    // that no option has becomes a new option (one undoable change of the whole option list)
    // only when addMissingOption is set; otherwise, and for empty text, the value is empty.
    FMLibrary::FMData ValueFromText(const FMLibrary::FMData& value, bool addMissingOption);
};
