// Feeds arbitrary text to the template readers, JSON or XML by the first byte, then reads the
// input's values (a "values" array, or "Value" children of the root) against the template read,
// and the root alone as one property. None may crash or let an exception out; a template that
// reads must write itself in both forms and read back from what it wrote.
#include "FuzzInput.h"
#include "Library/FMXmlElement.h"
#include "Model/Template/ZLEntityType.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/ZLJsonMembers.h"
#include "Model/ZLProperty.h"
#include "Model/ZLTimeline.h"
#include "Model/ZLValue.h"

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

namespace {

using ZellFuzz::WriteBack;

// XML items may carry a GUID that reads as the null Guid, which the JSON item readers refuse.
bool HasNullGuid(const ZLTemplate& read)
{
    bool found = false;
    const auto check = [&found](const auto& items) {
        for (const auto& entry : items)
            found = found || entry.first.IsNull();
    };
    check(read.GetTypes());
    for (const auto& entry : read.GetTypes())
        check(entry.second->GetRoles());
    check(read.GetColors());
    check(read.GetProperties());
    check(read.GetRangeProperties());
    return found;
}

// The template becomes the timeline's, so values can find its properties.
void CheckTemplate(ZLTimeline& timeline, std::unique_ptr<ZLTemplate> read)
{
    if (!read)
        return;
    const Json::Value json = read->ToJson();
    auto xml = read->ToXml();
    ErrorReport error;
    if (!ZLTemplate::FromJson(json, nullptr, 0, error) && !HasNullGuid(*read))
        std::abort(); // what a template wrote must read again
    if (!ZLTemplate::FromXml(*xml, nullptr, 0, error))
        std::abort();
    timeline.SetMetaTemplate(std::move(read));
}

void ReadJson(const std::string& text)
{
    Json::Value json;
    if (!ParseFuzzJson(text, json))
        return;
    ZLTimeline timeline;
    ErrorReport error;
    CheckTemplate(timeline, ZLTemplate::FromJson(json, &timeline, 0, error));
    const Json::Value* values = ZLJsonMembers::Find(json, "values");
    if (values != nullptr && values->isArray()) {
        for (const Json::Value& value : *values) {
            if (auto read = ZLValue::FromJson(value, &timeline, 0, error)) {
                Json::Value page(Json::objectValue);
                read->ToUiJson(page, true);
                WriteBack(std::move(read));
            }
        }
    }
    WriteBack(ZLProperty::FromJson(json, &timeline, 0, error));
}

void ReadXml(const std::string& text)
{
    auto document = ParseFuzzXml(text);
    if (!document)
        return;
    const FMLibrary::FMXmlElement& root = *document->GetRoot();
    ZLTimeline timeline;
    ErrorReport error;
    CheckTemplate(timeline, ZLTemplate::FromXml(root, &timeline, 0, error));
    for (const FMLibrary::FMXmlElement* value : root.GetChildren("Value")) {
        if (auto read = ZLValue::FromXml(*value, &timeline, 0, error)) {
            read->GetDisplayText();
            WriteBack(std::move(read));
        }
    }
    WriteBack(ZLProperty::FromXml(root, &timeline, 0, error));
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ZellFuzz::MakeRunsRepeatable();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ZellFuzz::ReadJsonOrXml(data, size, ReadJson, ReadXml);
    return 0;
}
