#pragma once

#include "Model/ZLValue_Auto.h"
#include "Model/ZLSaveableJsonModel.h"

// The value of one custom property on one event.
class ZLValue : public ZLValue_Auto, public ZLSaveableJsonModel {
public:
    ZLValue() = default;

    std::unique_ptr<FMLibrary::FMXmlElement> ToXml(const std::string& documentPath = std::string()) override;
    Json::Value ToJson(const std::string& documentPath = std::string()) override;
};
