#pragma once

#include "Model/Template/ZLRole_Auto.h"
#include "Model/ZLSaveableJsonModel.h"

// One role of an entity type, with its icon and flags.
class ZLRole : public ZLRole_Auto, public ZLSaveableJsonModel {
public:
    ZLRole() = default;

    std::unique_ptr<FMLibrary::FMXmlElement> ToXml(const std::string& documentPath = std::string()) override;
    Json::Value ToJson(const std::string& documentPath = std::string()) override;
};
