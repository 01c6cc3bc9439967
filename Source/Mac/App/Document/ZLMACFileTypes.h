#pragma once

#include <string>

// The timeline file types: the maker's reverse-domain prefix followed by the file's tail.
inline constexpr const char* kZLMACTypePrefix = "com.zell";
inline constexpr const char* kZLMACPackageType = "com.zell.zellzip";
inline constexpr const char* kZLMACXmlType = "com.zell.zell2";
inline constexpr const char* kZLMACVornexType = "com.zell.vornex";
inline constexpr const char* kZLMACVersion1Type = "com.zell.zellxml";

// The type of a timeline file by its extension, in any letter case: "zell2", "vornex" and
// "zellxml" name theirs, anything else is the zipped package.
std::string ZLMACFileTypeForPath(const std::string& path);
// The extension a file of the type gets ("zellzip" for the package and for unknown types).
std::string ZLMACExtensionForFileType(const std::string& type);
