#pragma once

#include "Model/ZLNamedColor_Auto.h"
#include "Model/ZLSaveableJsonModel.h"

// One named colour of the template's palette.
class ZLNamedColor : public ZLNamedColor_Auto, public ZLSaveableJsonModel {
public:
    ZLNamedColor() = default;

    std::unique_ptr<FMLibrary::FMXmlElement> ToXml(const std::string& documentPath = std::string()) override;
    Json::Value ToJson(const std::string& documentPath = std::string()) override;
};
