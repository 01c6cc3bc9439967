// Feeds arbitrary text to the readers of calendar values and records: the duration parser,
// and the JSON and XML readers of spans, eras, weekdays and months. None may crash or let an
// exception out, and whatever a reader accepts must write itself back.
#include "Library/FMXmlDocument.h"
#include "Library/FMXmlElement.h"
#include "Model/Calendar/ZLEra.h"
#include "Model/Calendar/ZLMonth.h"
#include "Model/Calendar/ZLTimeSpan.h"
#include "Model/Calendar/ZLWeekday.h"
#include "Library/ErrorReport.h"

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
    ErrorReport error;
    WriteBack(ZLEra::FromJson(json, nullptr, 2, error));
    WriteBack(ZLWeekday::FromJson(json, nullptr, 2, error));
    WriteBack(ZLMonth::FromJson(json, nullptr, 2, error));
    ZLTimeSpan span = ZLTimeSpan::FromJson(json);
    span.ToJson();
    span.ToLongString();
}

void ReadXml(const std::string& text)
{
    auto document = ParseFuzzXml(text);
    if (!document)
        return;
    const FMLibrary::FMXmlElement& root = *document->GetRoot();
    ErrorReport error;
    WriteBack(ZLEra::FromXml(root, nullptr, 2, error));
    WriteBack(ZLEra::FromVersion1Xml(root, error));
    WriteBack(ZLWeekday::FromXml(root, nullptr, 2, error));
    WriteBack(ZLWeekday::FromVersion1Xml(root, error));
    WriteBack(ZLMonth::FromXml(root, nullptr, 2, error));
    WriteBack(ZLMonth::FromVersion1Xml(root, error));
    ZLTimeSpan::FromXml(root, error).ToXml();
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 3) {
    case 0: {
        bool found = false;
        ZLTimeSpan span = ZLTimeSpan::Parse(text, found);
        span.ToShortString();
        break;
    }
    case 1:
        ReadJson(text);
        break;
    default:
        ReadXml(text);
        break;
    }
    return 0;
}
