// The filters' place in the timeline's files. Until filters have file forms of their own, the
// package keeps the members it was read with and the XML file lists no saved filter.

#include <json/value.h>

#include "Library/FMXmlElement.h"
#include "Model/Timeline/ZLTimelineFileSteps.h"

void ZLTimeline::FileSteps::ReadFilters(ZLTimeline&, const Json::Value&, ErrorReport&) {}

void ZLTimeline::FileSteps::ReadFilters(ZLTimeline&, const FMLibrary::FMXmlElement&, ErrorReport&) {}

void ZLTimeline::FileSteps::WriteFilters(ZLTimeline&, Json::Value&, const std::string&) {}

void ZLTimeline::FileSteps::WriteFilters(ZLTimeline&, FMLibrary::FMXmlElement& root, const std::string&)
{
    root.AddChild("SavedFilters");
}
