// Feeds arbitrary text to the reader of first-version timeline files. It may refuse the file
// but never crash or let an exception out; a timeline it reads must write itself in both forms.
#include "FuzzFiles.h"
#include "FuzzInput.h"
#include "Model/ZLTimeline.h"

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

const std::string kScratch = ZellFuzz::ScratchFolder("zell-version1-fuzz");

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ZellFuzz::InstallFuzzHostServices(kScratch, "ZellVersion1Fuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto document = ParseFuzzXml(std::string(reinterpret_cast<const char*>(data), size));
    if (!document)
        return 0;
    ErrorReport error;
    if (auto timeline = ZLTimeline::FromVersion1XmlDocument(*document, kScratch + "/old.zellxml", error)) {
        timeline->ToJson();
        timeline->ToXmlDocument()->ToString();
    }
    return 0;
}
