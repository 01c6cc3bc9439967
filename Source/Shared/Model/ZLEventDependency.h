#pragma once

#include <json/forwards.h>

#include <memory>
#include <string>

#include "Model/ZLEventDependency_Auto.h"
#include "Model/ZLSaveableJsonModel.h"

struct ErrorReport;
class ZLTimeline;

// A dependency between two events on one range property: the successor starts at the
// predecessor's start (or end) plus an offset. The timeline owns it; both events list it.
class ZLEventDependency : public ZLEventDependency_Auto, public ZLSaveableJsonModel {
public:
    ZLEventDependency() = default;

    // Readers find the events and the range property in the timeline, refuse a dependency
    // that would close a loop (printing a line, setting no code), and register an accepted
    // one with both events before returning it, so the next one read is tested against it.
    // Missing or unknown members set code 3 (JSON) or 4 (XML).
    static std::unique_ptr<ZLEventDependency> FromJson(const Json::Value& json, ZLTimeline* timeline, int fileVersion,
                                                       ErrorReport& error);
    static std::unique_ptr<ZLEventDependency> FromXml(const FMLibrary::FMXmlElement& element, ZLTimeline* timeline,
                                                      int fileVersion, ErrorReport& error);

    // "EventDependency": the offset, the two events' Guids, the range property's name, the flag.
    std::unique_ptr<FMLibrary::FMXmlElement> ToXml(const std::string& documentPath = std::string()) override;
    // Its members (the range property by Guid), then the ones a reader kept.
    Json::Value ToJson(const std::string& documentPath = std::string()) override;
    // The page form of one entry of an event's predecessors or successors.
    void ToUiJson(Json::Value& object);
};
