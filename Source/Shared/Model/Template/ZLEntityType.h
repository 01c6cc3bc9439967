#pragma once

#include "Model/Template/ZLEntityType_Auto.h"
#include "Model/ZLSaveableJsonModel.h"

// A kind of entity (person, place, arc ...) with its icon, colour word and the roles its entities play in events.
class ZLEntityType : public ZLEntityType_Auto, public ZLSaveableJsonModel {
public:
    ZLEntityType() = default;

    std::unique_ptr<FMLibrary::FMXmlElement> ToXml(const std::string& documentPath = std::string()) override;
    Json::Value ToJson(const std::string& documentPath = std::string()) override;
};
