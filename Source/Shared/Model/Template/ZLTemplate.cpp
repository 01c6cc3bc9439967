#include "Model/Template/ZLTemplate.h"

#include <json/value.h>

#include "Library/FMXmlElement.h"

// The file forms are written by the readers' and writers' code of this record; until then the
// record writes its bare element and the object it was read from.
std::unique_ptr<FMLibrary::FMXmlElement> ZLTemplate::ToXml(const std::string&)
{
    return FMLibrary::FMXmlElement::Create("Template");
}

Json::Value ZLTemplate::ToJson(const std::string&)
{
    return GetKeptJson();
}
