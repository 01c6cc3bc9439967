#include "Model/ZLExternalLink.h"

#include <json/value.h>

#include "Library/FMXmlElement.h"

namespace {

bool IsSchemeCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

bool IsSlash(char c)
{
    return c == '/' || c == '\\';
}

}

// Scanned by hand rather than with a regular expression: the library's matcher recurses once
// per character of the scheme run, so a long path of letters would exhaust the stack.
bool ZLExternalLink::HasScheme(const std::string& path)
{
    size_t length = 0;
    while (length < path.size() && IsSchemeCharacter(path[length]))
        ++length;
    return length > 0 && path.size() >= length + 3 && path[length] == ':' && IsSlash(path[length + 1]) &&
           IsSlash(path[length + 2]);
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
