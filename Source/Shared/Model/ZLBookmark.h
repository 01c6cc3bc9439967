#pragma once

#include "Model/ZLBookmark_Auto.h"
#include "Model/ZLSaveableJsonModel.h"

// A named position on the time axis, held by the timeline.
class ZLBookmark : public ZLBookmark_Auto, public ZLSaveableJsonModel {
public:
    ZLBookmark() = default;

    std::unique_ptr<FMLibrary::FMXmlElement> ToXml(const std::string& documentPath = std::string()) override;
    Json::Value ToJson(const std::string& documentPath = std::string()) override;
};
