#pragma once

#include "Model/Template/ZLEntityType_Auto.h"
#include "Model/ZLSaveableJsonModel.h"

#include <json/forwards.h>

#include <memory>
#include <string>

struct ErrorReport;
class ZLTimeline;
namespace FMLibrary {
class FMXmlElement;
}

// A kind of entity (person, place, arc ...) with its icon, colour name and the roles its
// entities play in events. The readers translate the icon names and colour words of older
// files into the current icon set and the five entity colours.
class ZLEntityType : public ZLEntityType_Auto, public ZLSaveableJsonModel {
public:
    ZLEntityType() = default;

    // Readers return nothing and fill the error (code 3 for JSON, 4 for XML) when a required
    // member is missing. A JSON role that does not read is left out (its error stays); an XML
    // one fails the entity type. Without any role the type gets one named like itself. The XML
    // reader records an older file's integer ids, its own and its roles', in the timeline.
    static std::unique_ptr<ZLEntityType> FromJson(const Json::Value& json, ZLTimeline* timeline, int fileVersion,
                                                  ErrorReport& error);
    static std::unique_ptr<ZLEntityType> FromXml(const FMLibrary::FMXmlElement& element, ZLTimeline* timeline,
                                                 int fileVersion, ErrorReport& error);

    // The element "EntityType" with its roles; the template places it as "Type".
    std::unique_ptr<FMLibrary::FMXmlElement> ToXml(const std::string& documentPath = std::string()) override;
    // Its members, then the ones a reader kept because it does not know them.
    Json::Value ToJson(const std::string& documentPath = std::string()) override;

    // The first role in Guid order whose name equals the text byte for byte, or null.
    ZLRole* FindRoleByName(const std::string& name) const;
};
