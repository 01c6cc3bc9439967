#pragma once

#include <json/forwards.h>

#include <memory>
#include <string>

#include "Model/ZLRelationship_Auto.h"
#include "Model/ZLSaveableJsonModel.h"

struct ErrorReport;
class ZLRangeProperty;
class ZLTimeline;

// The tie between one event and one entity: the entity's role in the event and its share of
// it. The event owns the relationship; the entity files the same object under the event's Id.
class ZLRelationship : public ZLRelationship_Auto, public ZLSaveableJsonModel {
public:
    ZLRelationship() = default;

    // Both readers file the new relationship with its entity. JSON names entity and role by
    // Guid: a missing or unknown entity is code 3, while a missing or unknown role drops the
    // relationship without touching the error. XML names them by name and never reports.
    // Both drop a second relationship of one entity in one event, quietly: the first stays.
    static std::unique_ptr<ZLRelationship> FromJson(const Json::Value& json, ZLTimeline* timeline, ZLEvent* event,
                                                    int fileVersion, ErrorReport& error);
    // FromJson made together with its shared owner in one allocation, for a reader that
    // shares it at once.
    static std::shared_ptr<ZLRelationship> SharedFromJson(const Json::Value& json, ZLTimeline* timeline,
                                                          ZLEvent* event, int fileVersion, ErrorReport& error);
    static std::unique_ptr<ZLRelationship> FromXml(const FMLibrary::FMXmlElement& element, ZLTimeline* timeline,
                                                   ZLEvent* event);

    // "Relationship" naming entity and role by name.
    std::unique_ptr<FMLibrary::FMXmlElement> ToXml(const std::string& documentPath = std::string()) override;
    Json::Value ToJson(const std::string& documentPath = std::string()) override;

    // The page's members: the entity, its share and, when the entity has a start, its age at
    // the event's start on the range property ("... old", "... before birth", "... after
    // death"). An event without a place on the range property shows no age.
    void ToUiJson(Json::Value& object, ZLRangeProperty* rangeProperty);
};
