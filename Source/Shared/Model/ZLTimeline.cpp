#include "Model/ZLTimeline.h"

#include <json/value.h>

#include "Library/FMXmlElement.h"

ZLTimeline::ZLTimeline() = default;

ZLTimeline::~ZLTimeline() = default;

// The file forms are written by the timeline file code; until then the record writes its
// bare root element and the object it was read from.
std::unique_ptr<FMLibrary::FMXmlElement> ZLTimeline::ToXml(const std::string&)
{
    return FMLibrary::FMXmlElement::Create("Timeline");
}

Json::Value ZLTimeline::ToJson(const std::string&)
{
    return GetKeptJson();
}
