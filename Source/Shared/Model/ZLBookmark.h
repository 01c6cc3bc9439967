#pragma once

#include "Model/ZLBookmark_Auto.h"
#include "Model/ZLSaveableJsonModel.h"

#include <json/forwards.h>

#include <memory>
#include <string>

struct ErrorReport;
class ZLTimeline;
namespace FMLibrary {
class FMXmlElement;
}

// A named position on the time axis with the zoom at which it was set, held by the timeline.
class ZLBookmark : public ZLBookmark_Auto, public ZLSaveableJsonModel {
public:
    ZLBookmark() = default;

    // A bookmark without one of its four members is dropped with a further message naming the
    // first one missing; no code is set, so the file still opens without it.
    static std::unique_ptr<ZLBookmark> FromJson(const Json::Value& json, ZLTimeline* timeline, int fileVersion,
                                                ErrorReport& error);
    // A missing Name, Timestamp or UnitScale gives code 1; a missing GUID a new one.
    static std::unique_ptr<ZLBookmark> FromXml(const FMLibrary::FMXmlElement& element, ZLTimeline* timeline,
                                               int fileVersion, ErrorReport& error);

    std::unique_ptr<FMLibrary::FMXmlElement> ToXml(const std::string& documentPath = std::string()) override;
    Json::Value ToJson(const std::string& documentPath = std::string()) override;
};
