/*
 * Turns a path into one of the timeline types and a type back into an extension. The four types
 * and their extensions map onto each other, so a new type needs a branch in both functions.
 */
#include "App/Document/ZLMACFileTypes.h"

#include <cctype>
#include <filesystem>

std::string ZLMACFileTypeForPath(const std::string& path)
{
    std::string extension = std::filesystem::path(path).extension().string();
    // extension() keeps its dot: ".ZELL2" becomes "ZELL2" here and "zell2" after the loop.
    if (!extension.empty())
        extension.erase(0, 1);
    for (char& character : extension)
        character = static_cast<char>(std::tolower(static_cast<unsigned char>(character)));
    if (extension == "zell2")
        return kZLMACXmlType;
    if (extension == "vornex")
        return kZLMACVornexType;
    if (extension == "zellxml")
        return kZLMACVersion1Type;
    return kZLMACPackageType;
}

std::string ZLMACExtensionForFileType(const std::string& type)
{
    if (type == kZLMACXmlType)
        return "zell2";
    if (type == kZLMACVornexType)
        return "vornex";
    if (type == kZLMACVersion1Type)
        return "zellxml";
    return "zellzip";
}
