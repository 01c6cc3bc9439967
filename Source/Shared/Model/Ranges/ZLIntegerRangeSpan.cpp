#include "Model/Ranges/ZLIntegerRangeSpan.h"

#include <json/value.h>

#include "Library/FMXmlElement.h"
#include "Model/Ranges/ZLRangeKinds.h"
#include "Model/ZLJsonMembers.h"

std::unique_ptr<ZLIntegerRangeSpan> ZLIntegerRangeSpan::FromUiJson(const Json::Value& list)
{
    std::int64_t count = 0;
    if (list.isArray() && !list.empty()) {
        ZLJsonMembers::ReadInt64(list[0], "value", count);
    }
    return ZLIntegerRangeSpan_Auto::Create(count);
}

void ZLIntegerRangeSpan::ToUiJson(Json::Value& list)
{
    if (!ZLRangeKinds::CanAppendTo(list)) {
        return;
    }
    Json::Value entry(Json::objectValue);
    entry["precision"] = 0;
    entry["value"] = Json::Int64(GetValue());
    list.append(entry);
}

// The file forms are written by this axis kind's reader and writer code; until then the record
// writes its bare element and the object it was read from.
std::unique_ptr<FMLibrary::FMXmlElement> ZLIntegerRangeSpan::ToXml(const std::string&)
{
    return FMLibrary::FMXmlElement::Create("IntegerRangeSpan");
}

Json::Value ZLIntegerRangeSpan::ToJson(const std::string&)
{
    return GetKeptJson();
}
