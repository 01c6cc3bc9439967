#include "Model/Ranges/ZLDateRangeProperty.h"

#include <json/value.h>

#include "Library/FMXmlElement.h"

// The file forms are written by this axis kind's reader and writer code; until then the record
// writes its bare element and the object it was read from.
std::unique_ptr<FMLibrary::FMXmlElement> ZLDateRangeProperty::ToXml(const std::string&)
{
    return FMLibrary::FMXmlElement::Create("DateRangeProperty");
}

Json::Value ZLDateRangeProperty::ToJson(const std::string&)
{
    return GetKeptJson();
}
