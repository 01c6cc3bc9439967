// Feeds arbitrary text to the whole-timeline readers, JSON or XML by the first byte: the
// package's "timeline.json" reader, or the XML file reader and the maker of new timelines from
// a template file. None may crash or let an exception out; a timeline that reads must write
// itself in both forms, and what it wrote as JSON must read again.
#include "FuzzFiles.h"
#include "FuzzInput.h"
#include "Model/ZLTimeline.h"

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

const std::string kScratch = ZellFuzz::ScratchFolder("zell-timeline-fuzz");

void WriteAndReread(ZLTimeline* timeline)
{
    if (timeline == nullptr)
        return;
    const Json::Value json = timeline->ToJson(kScratch + "/file.zellzip");
    timeline->ToXmlDocument(kScratch + "/file.zell2")->ToString();
    ErrorReport error;
    if (!ZLTimeline::FromJson(json, "", "", error))
        std::abort(); // what a timeline wrote must open again
}

void ReadJson(const std::string& text)
{
    Json::Value json;
    if (!ParseFuzzJson(text, json))
        return;
    ErrorReport error;
    WriteAndReread(ZLTimeline::FromJson(json, kScratch + "/file.zellzip", kScratch, error).get());
}

void ReadXml(const std::string& text)
{
    auto document = ParseFuzzXml(text);
    if (!document)
        return;
    ErrorReport error;
    WriteAndReread(ZLTimeline::FromXmlDocument(*document, kScratch + "/file.zell2", kScratch, error).get());
    ErrorReport templateError;
    WriteAndReread(ZLTimeline::FromTemplateXmlDocument(*document, "", templateError).get());
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ZellFuzz::InstallFuzzHostServices(kScratch, "ZellTimelineFileFuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ZellFuzz::ReadJsonOrXml(data, size, ReadJson, ReadXml);
    return 0;
}
