// CSV bytes and a column mapping through a headless window's "Import CSV": the file panel
// answers the CSV file, the page's first dialog answers two flags and the second the mapping
// with its two split flags. Whatever the window imports, undoing it gives back the timeline as
// it was, byte for byte, and nothing outside the working folder of the input is written.
// Input: one byte of flags, then the CSV bytes and the mapping JSON separated by a 0 byte.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <system_error>

#include "App/Document/ZLMACDocument.h"
#include "App/Headless/TestApp.h"
#include "Bridge/ZLBRGDocumentBridge.h"
#include "FuzzFiles.h"
#include "FuzzDocument.h"
#include "Library/ErrorReport.h"
#include "Library/FMXmlDocument.h"
#include "Library/FMXmlElement.h"
#include "Model/Template/ZLTemplate.h"
#include "Platform/Headless/FakePage.h"
#include "Platform/Headless/ScriptedAlerts.h"
#include "Platform/Headless/ScriptedPanels.h"
#include "Platform/PlatformError.h"

namespace fs = std::filesystem;

namespace {

const std::string kScratch = ZellFuzz::ScratchFolder("zell-csv-import-window-fuzz");

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

std::unique_ptr<TestApp> gApp;
std::string gPackage;

// Every path below the scratch folder outside the input's own working folder.
std::set<std::string> OutsideWork()
{
    std::set<std::string> paths;
    std::error_code error;
    for (fs::recursive_directory_iterator it(kScratch, error), end; !error && it != end; it.increment(error)) {
        const std::string path = it->path().string();
        if (!path.starts_with(kScratch + "/input") && !path.starts_with(kScratch + "/home"))
            paths.insert(path + ":" + std::to_string(it->is_regular_file() ? fs::file_size(it->path(), error) : 0));
    }
    return paths;
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::error_code error;
    fs::create_directories(kScratch + "/Resources/dist", error);
    fs::create_directories(kScratch + "/input", error);
    gApp = std::make_unique<TestApp>(kScratch + "/Resources", kScratch + "/home");
    gApp->setFailureHandler([](const std::string&) {});

    const std::string templatePath = kScratch + "/start.xml";
    ErrorReport report;
    FMLibrary::FMXmlDocument::Create(ZLTemplate::CreateDefault()->ToXml())->SaveFile(templatePath, report);
    ZellFuzz::QuietDocument document(templatePath, true, report);
    gPackage = kScratch + "/Import.zellzip";
    document.SaveAs(gPackage, gPackage, report);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::uint8_t flags = data[0];
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t split = rest.find('\0');
    const std::string csv = rest.substr(0, split);
    const std::string mapping = split == std::string::npos ? std::string() : rest.substr(split + 1);

    std::error_code error;
    fs::remove_all(kScratch + "/input", error);
    fs::create_directories(kScratch + "/input", error);
    const std::string csvPath = kScratch + "/input/rows.csv";
    std::ofstream(csvPath, std::ios::binary) << csv;
    const std::set<std::string> outsideBefore = OutsideWork();

    std::shared_ptr<ZLMACDocument> window = gApp->openWindow(gPackage);
    Check(window && window->bridge());
    gApp->makePageReady(*window);
    ZLBRGDocumentBridge& bridge = *window->bridge();
    PlatformError saveError;
    const std::optional<std::string> before = bridge.documentContentsToSaveToFinalFileURL_error(gPackage, &saveError);
    Check(before.has_value());

    FakePage& page = gApp->page(*window);
    page.clearStatements();
    gApp->panels().answerOpen({csvPath});
    window->importClicked(nullptr);
    gApp->pump();
    const bool offered = !page.statements().empty();
    // The page's dialog opens exactly for a UTF-8 file.
    Check(offered == bridge.isValidUtf8File(csvPath));
    if (offered) {
        window->importCsvFirstModal_withHeader(flags & 1, flags & 2);
        bridge.importCsvSecondModal_commaInternalDelimiter_pipeInternalDelimiter(mapping, flags & 4, flags & 8);
        gApp->pump();
    }
    while (bridge.canUndo())
        bridge.undo();
    const std::optional<std::string> after = bridge.documentContentsToSaveToFinalFileURL_error(gPackage, &saveError);
    Check(after == before);
    window->close();
    gApp->pump();
    Check(OutsideWork() == outsideBefore);
    return 0;
}
