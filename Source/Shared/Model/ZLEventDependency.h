#pragma once

#include "Model/ZLEventDependency_Auto.h"
#include "Model/ZLSaveableJsonModel.h"

// A dependency between two events on one range property: the successor follows the predecessor's start or end by an offset.
class ZLEventDependency : public ZLEventDependency_Auto, public ZLSaveableJsonModel {
public:
    ZLEventDependency() = default;

    std::unique_ptr<FMLibrary::FMXmlElement> ToXml(const std::string& documentPath = std::string()) override;
    Json::Value ToJson(const std::string& documentPath = std::string()) override;
};
