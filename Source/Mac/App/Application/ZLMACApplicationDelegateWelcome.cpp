/*
 * Supplies the welcome screen's lists as JSON text: the shipped templates and examples, the user's
 * own templates and the recent documents. The shipped lists are read whole from the resources at
 * each call, with nothing cached, while the other two are assembled on the spot. The licence
 * lookup parses the same examples list that the screen receives, so both rest on one file.
 */
#include "App/Application/ZLMACApplicationDelegate.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <json/value.h>

#include "App/Document/ZLMACDocumentController.h"
#include "Bridge/ZLBRGRecentFiles.h"
#include "Document/ZLDocumentJson.h"
#include "Library/ZLFileSystemDelegate.h"
#include "Platform/Clock.h"
#include "Platform/PlatformServices.h"

namespace fs = std::filesystem;

namespace {

// A resource's whole text; a leading byte-order mark is dropped.
std::optional<std::string> ReadResource(const std::string& path)
{
    std::error_code error;
    // Opening a folder as a stream can succeed on Linux and fail only when read, so anything but a
    // regular file is turned away first.
    if (!fs::is_regular_file(path, error))
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad())
        return std::nullopt;
    // An empty file gives an empty string here, not none; none is kept for a resource that is
    // missing or cannot be opened.
    std::string result = text.str();
    if (result.starts_with("\xEF\xBB\xBF"))
        result.erase(0, 3);
    return result;
}

// The text as inside a JSON string: quotes, backslashes and control characters escaped.
std::string JsonStringContent(const std::string& text)
{
    std::string result;
    for (const char character : text) {
        // As a plain char, the bytes of a non-ASCII UTF-8 letter may be negative and would pass
        // for control characters. As unsigned they are 0x80 or more and are copied unchanged.
        const auto byte = static_cast<unsigned char>(character);
        if (character == '"' || character == '\\') {
            result += '\\';
            result += character;
        } else if (byte < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof(escape), "\\u%04x", byte);
            result += escape;
        } else {
            result += character;
        }
    }
    return result;
}

// The name of an example without its ".zell2" or ".zellzip"; none for any other file name.
std::optional<std::string> ExampleBaseName(const std::string& fileName)
{
    for (const std::string extension : {".zell2", ".zellzip"}) {
        // The size test refuses a name that is nothing but the extension. "Plan.zellzip" has 12
        // characters, loses 8 and gives "Plan". Letter case counts, so "Plan.ZELL2" gives none.
        if (fileName.size() > extension.size() && fileName.ends_with(extension))
            return fileName.substr(0, fileName.size() - extension.size());
    }
    return std::nullopt;
}

bool HasXmlExtension(const fs::path& path)
{
    // A file named just ".xml" has no extension in std::filesystem's terms, so it is not taken for
    // a template.
    std::string extension = path.extension().string();
    for (char& character : extension)
        character = static_cast<char>(std::tolower(static_cast<unsigned char>(character)));
    return extension == ".xml";
}

}

std::optional<std::string> ZLMACApplicationDelegate::standardTemplatesJson() const
{
    return ReadResource(m_services.resourcesFolder + "/Templates/Templates.json");
}

std::optional<std::string> ZLMACApplicationDelegate::exampleTimelinesJson() const
{
    return ReadResource(m_services.resourcesFolder + "/Examples/Examples.json");
}

std::optional<std::string> ZLMACApplicationDelegate::licensedMaterialNoticeForExample(const std::string& fileName) const
{
    const std::optional<std::string> base = ExampleBaseName(fileName);
    const std::optional<std::string> list = exampleTimelinesJson();
    Json::Value examples;
    // The test for a base name is needed before the loop: two empty optionals compare equal, so a
    // file of some other type would otherwise match a listed example of some other type.
    if (!base || !list || !ParseJsonText(*list, examples) || !examples.isArray())
        return std::nullopt;
    for (const Json::Value& example : examples) {
        // Entries without a text name or a text notice are passed over, so an unmarked example
        // does not end the search. isObject comes first because a member can only be looked up in
        // an object.
        if (!example.isObject() || !example["name"].isString() || !example[LicensedMaterialKey].isString())
            continue;
        // Base names are compared, so "Plan.zell2" finds an entry listed as "Plan.zellzip". The
        // first marked match wins.
        if (ExampleBaseName(example["name"].asString()) == base)
            return example[LicensedMaterialKey].asString();
    }
    return std::nullopt;
}

std::string ZLMACApplicationDelegate::customTemplatesJson() const
{
    std::string entries;
    const std::string folder =
        gFileSystemDelegate ? gFileSystemDelegate->GetAppSupportSubdirectory("CustomTemplates", true) : std::string();
    std::error_code error;
    if (!folder.empty()) {
        // The error_code forms keep a folder that cannot be read from throwing; the list then
        // holds what was found up to that point.
        for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
            std::error_code typeError;
            if (it->is_directory(typeError) || !HasXmlExtension(it->path()))
                continue;
            // Only the last extension is dropped: "Plan.v2.xml" is listed as "Plan.v2". Each entry
            // ends with a comma, and the last one is taken off after the loop, so an empty folder
            // gives "[]".
            entries += "{\"name\":\"" + JsonStringContent(it->path().stem().string()) + "\", \"icon\": \"fa-star\"},";
        }
    }
    if (!entries.empty())
        entries.pop_back();
    return "[" + entries + "]";
}

std::string ZLMACApplicationDelegate::recentTimelinesJson() const
{
    std::vector<ZLBRGRecentFile> files;
    for (const std::string& path : m_documentController->recentDocumentURLs())
        files.push_back({path, true, std::nullopt});
    // The clock is used without a null test, so the services must have one before this list is
    // asked for.
    return ZLBRGRecentFiles::convertRecentFilesListToJson(files, m_services.clock->now());
}
