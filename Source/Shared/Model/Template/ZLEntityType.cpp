#include "Model/Template/ZLEntityType.h"

#include <json/value.h>

#include "Library/FMXmlElement.h"

// The file forms are written by the readers' and writers' code of this record; until then the
// record writes its bare element and the object it was read from.
std::unique_ptr<FMLibrary::FMXmlElement> ZLEntityType::ToXml(const std::string&)
{
    return FMLibrary::FMXmlElement::Create("EntityType");
}

Json::Value ZLEntityType::ToJson(const std::string&)
{
    return GetKeptJson();
}
