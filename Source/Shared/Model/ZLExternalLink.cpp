#include "Model/ZLExternalLink.h"

#include <json/value.h>

#include <regex>

#include "Library/FMXmlElement.h"

bool ZLExternalLink::HasScheme(const std::string& path)
{
    static const std::regex scheme(R"(^([\w-]+):[/\\]{2})");
    return std::regex_search(path, scheme);
}

void ZLExternalLink::FinishInit()
{
    if (!HasScheme(absolutePath))
        absolutePath = "file://" + absolutePath;
}

std::unique_ptr<FMLibrary::FMXmlElement> ZLExternalLink::ToXml(const std::string&)
{
    return FMLibrary::FMXmlElement::Create("ExternalLink");
}

Json::Value ZLExternalLink::ToJson(const std::string&)
{
    return GetKeptJson();
}
