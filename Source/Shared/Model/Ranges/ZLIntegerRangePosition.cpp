#include "Model/Ranges/ZLIntegerRangePosition.h"

#include <json/value.h>

#include "Library/FMXmlElement.h"
#include "Model/Ranges/ZLRangeKinds.h"

void ZLIntegerRangePosition::ToUiJson(Json::Value& object)
{
    if (!ZLRangeKinds::CanSetMembersOn(object)) {
        return;
    }
    const std::string text = std::to_string(GetValue());
    object["precision"] = 0;
    object["value"] = Json::Int64(GetValue());
    object["string"] = text;
    object["mainString"] = text;
}

// The file forms are written by this axis kind's reader and writer code; until then the record
// writes its bare element and the object it was read from.
std::unique_ptr<FMLibrary::FMXmlElement> ZLIntegerRangePosition::ToXml(const std::string&)
{
    return FMLibrary::FMXmlElement::Create("IntegerRangePosition");
}

Json::Value ZLIntegerRangePosition::ToJson(const std::string&)
{
    return GetKeptJson();
}
