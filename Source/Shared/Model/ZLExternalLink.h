#pragma once

#include "Model/ZLExternalLink_Auto.h"
#include "Model/ZLSaveableJsonModel.h"

// A link from an event to a file on disk or to any address with a scheme.
class ZLExternalLink : public ZLExternalLink_Auto, public ZLSaveableJsonModel {
public:
    ZLExternalLink() = default;

    std::unique_ptr<FMLibrary::FMXmlElement> ToXml(const std::string& documentPath = std::string()) override;
    Json::Value ToJson(const std::string& documentPath = std::string()) override;

    // True when the text begins with a scheme and two slashes ("https://", "file://",
    // "x-app:\\"); such a target is an address, anything else a file path.
    static bool HasScheme(const std::string& path);

protected:
    // A bare file path becomes a "file://" address, quietly: the caller's values are taken
    // as given and only brought into the one form every link keeps.
    void FinishInit() override;
};
