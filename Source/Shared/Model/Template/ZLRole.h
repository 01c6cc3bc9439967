#pragma once

#include "Model/Template/ZLRole_Auto.h"
#include "Model/ZLSaveableJsonModel.h"

#include <json/forwards.h>

#include <memory>
#include <string>

struct ErrorReport;
class ZLTimeline;
namespace FMLibrary {
class FMXmlElement;
}

// One way an entity of a type takes part in an event (participant, observer ...), with its
// icon and the flags that say whether the tie is mandatory and how many ties are allowed.
class ZLRole : public ZLRole_Auto, public ZLSaveableJsonModel {
public:
    ZLRole() = default;

    // Readers return nothing and fill the error (code 3 for JSON, 4 for XML) when a required
    // member is missing. The role's Type becomes the given entity type, the one being read.
    // The XML reader records an older file's integer id in the timeline.
    static std::unique_ptr<ZLRole> FromJson(const Json::Value& json, ZLTimeline* timeline, ZLEntityType* entityType,
                                            int fileVersion, ErrorReport& error);
    static std::unique_ptr<ZLRole> FromXml(const FMLibrary::FMXmlElement& element, ZLTimeline* timeline,
                                           ZLEntityType* entityType, int fileVersion, ErrorReport& error);

    // The element "Role"; the entity type that holds the role is the enclosing element.
    std::unique_ptr<FMLibrary::FMXmlElement> ToXml(const std::string& documentPath = std::string()) override;
    // Its members, then the ones a reader kept because it does not know them.
    Json::Value ToJson(const std::string& documentPath = std::string()) override;
};
