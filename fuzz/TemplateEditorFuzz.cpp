// The template editor's answers from the page. The first byte picks the operation; the rest
// is its input.
//  - SaveCustomTemplate: the first line is the file name the page chose, the rest the editor's
//    template object. Nothing may crash, and nothing may be written anywhere but directly in
//    the custom templates folder, as a ".xml" file; a written file is read back as a template.
#include "FuzzDocument.h"
#include "FuzzInput.h"

#include "Library/ErrorReport.h"
#include "Library/FMXmlDocument.h"
#include "Library/FMXmlElement.h"
#include "Library/ZLFileSystemDelegate.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/ZLTimeline.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

const std::string kScratch = "/tmp/zell-template-editor-fuzz";

std::unique_ptr<ZellFuzz::QuietDocument> gDocument;
std::string gCustomFolder;
std::set<std::string> gFilesBefore;

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

std::set<std::string> FilesBelowScratch()
{
    std::set<std::string> paths;
    std::error_code error;
    for (fs::recursive_directory_iterator it(kScratch, error), end; !error && it != end; it.increment(error)) {
        paths.insert(it->path().string());
    }
    return paths;
}

void SaveCustomTemplate(const std::string& input)
{
    const std::size_t lineEnd = input.find('\n');
    const std::string name = input.substr(0, lineEnd);
    const std::string json = lineEnd == std::string::npos ? std::string() : input.substr(lineEnd + 1);
    gDocument->SaveCustomTemplate(json, gCustomFolder + "/" + name);

    for (const std::string& path : FilesBelowScratch()) {
        if (gFilesBefore.count(path) == 1) {
            continue;
        }
        const fs::path written(path);
        Check(written.parent_path() == gCustomFolder && written.extension() == ".xml");
        ErrorReport error;
        if (auto xml = FMLibrary::FMXmlDocument::LoadFile(path, error)) {
            ZLTimeline::FromTemplateXmlDocument(*xml, path, error);
        }
        std::error_code removeError;
        fs::remove(written, removeError);
    }
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::error_code error;
    fs::remove_all(kScratch, error);
    fs::create_directories(kScratch + "/Caches/OpenDocuments", error);
    ZellFuzz::InstallFuzzHostServices(kScratch, "Zell Timeline");

    const std::string templatePath = kScratch + "/start.zelltemplate";
    ErrorReport report;
    Check(FMLibrary::FMXmlDocument::Create(ZLTemplate::CreateDefault()->ToXml())->SaveFile(templatePath, report));
    gDocument = std::make_unique<ZellFuzz::QuietDocument>(templatePath, true, report);
    Check(report.code == 0);
    gCustomFolder = gFileSystemDelegate->GetAppSupportSubdirectory("CustomTemplates", true);
    gFilesBefore = FilesBelowScratch();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
    constexpr int kOperations = 1;
    switch (data[0] % kOperations) {
    case 0:
        SaveCustomTemplate(input);
        break;
    }
    return 0;
}
