// Feeds arbitrary text to the readers of template items and of the sync record a timeline
// keeps: named colours, entity types with their roles, roles alone, and sync data, in JSON and
// XML. None may crash or let an exception out, and whatever a reader accepts must write itself
// back.
#include "Library/ErrorReport.h"
#include "Library/FMColor.h"
#include "Library/FMXmlDocument.h"
#include "Library/FMXmlElement.h"
#include "Model/Template/ZLEntityType.h"
#include "Model/Template/ZLRole.h"
#include "Model/ZLNamedColor.h"
#include "Model/ZLTimeline.h"
#include "Model/SyncRecords/ZLSyncData.h"

#include "FuzzInput.h"

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

using ZellFuzz::WriteBack;

void ReadJson(const std::string& text)
{
    Json::Value json;
    if (!ParseFuzzJson(text, json))
        return;
    ZLTimeline timeline;
    ErrorReport error;
    WriteBack(ZLNamedColor::FromJson(json, &timeline, 2, error));
    WriteBack(ZLEntityType::FromJson(json, &timeline, 2, error));
    WriteBack(ZLRole::FromJson(json, &timeline, nullptr, 2, error));
    WriteBack(ZLSyncData::FromJson(json, &timeline, error));
}

void ReadXml(const std::string& text)
{
    auto document = ParseFuzzXml(text);
    if (!document)
        return;
    const FMLibrary::FMXmlElement& root = *document->GetRoot();
    ZLTimeline timeline;
    ErrorReport error;
    WriteBack(ZLNamedColor::FromXml(root, &timeline, 2, error));
    WriteBack(ZLEntityType::FromXml(root, &timeline, 2, error));
    WriteBack(ZLRole::FromXml(root, &timeline, nullptr, 2, error));
    WriteBack(ZLSyncData::FromXml(root, &timeline, error));
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 3) {
    case 0:
        if (auto color = FMLibrary::FMColor::TryParse(text))
            FMLibrary::NearestColorName(*color);
        break;
    case 1:
        ReadJson(text);
        break;
    default:
        ReadXml(text);
        break;
    }
    return 0;
}
