#pragma once

#include "Model/ZLRelationship_Auto.h"
#include "Model/ZLSaveableJsonModel.h"

// The tie between one event and one entity: the entity's role in the event and a percentage.
class ZLRelationship : public ZLRelationship_Auto, public ZLSaveableJsonModel {
public:
    ZLRelationship() = default;

    std::unique_ptr<FMLibrary::FMXmlElement> ToXml(const std::string& documentPath = std::string()) override;
    Json::Value ToJson(const std::string& documentPath = std::string()) override;
};
