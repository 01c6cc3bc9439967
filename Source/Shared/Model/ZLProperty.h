#pragma once

#include "Model/ZLProperty_Auto.h"
#include "Model/ZLSaveableJsonModel.h"

// One custom event property defined by the template: its kind, options and flags.
class ZLProperty : public ZLProperty_Auto, public ZLSaveableJsonModel {
public:
    ZLProperty() = default;

    std::unique_ptr<FMLibrary::FMXmlElement> ToXml(const std::string& documentPath = std::string()) override;
    Json::Value ToJson(const std::string& documentPath = std::string()) override;
};
