#include "Model/Ranges/ZLIntegerRangeProperty.h"

#include <json/value.h>

#include "Library/FMXmlElement.h"

// The file forms are written by this axis kind's reader and writer code; until then the record
// writes its bare element and the object it was read from.
std::unique_ptr<FMLibrary::FMXmlElement> ZLIntegerRangeProperty::ToXml(const std::string&)
{
    return FMLibrary::FMXmlElement::Create("IntegerRangeProperty");
}

Json::Value ZLIntegerRangeProperty::ToJson(const std::string&)
{
    return GetKeptJson();
}
