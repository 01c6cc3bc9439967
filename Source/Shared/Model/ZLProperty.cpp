#include "Model/ZLProperty.h"

#include <json/value.h>

#include "Library/FMXmlElement.h"

// The file forms are written by the readers' and writers' code of this record; until then the
// record writes its bare element and the object it was read from.
std::unique_ptr<FMLibrary::FMXmlElement> ZLProperty::ToXml(const std::string&)
{
    return FMLibrary::FMXmlElement::Create("Property");
}

Json::Value ZLProperty::ToJson(const std::string&)
{
    return GetKeptJson();
}
