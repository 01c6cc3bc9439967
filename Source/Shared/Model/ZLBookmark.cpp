#include "Model/ZLBookmark.h"

#include <json/value.h>

#include "Library/FMXmlElement.h"

std::unique_ptr<FMLibrary::FMXmlElement> ZLBookmark::ToXml(const std::string&)
{
    return FMLibrary::FMXmlElement::Create("Bookmark");
}

Json::Value ZLBookmark::ToJson(const std::string&)
{
    return GetKeptJson();
}
