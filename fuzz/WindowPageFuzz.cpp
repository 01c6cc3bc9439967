// The page's events in any order and number, as a page that misbehaves could send them, on a
// headless document window with a timeline: the top frame's clearing and loading, the
// page's readiness call, the same from an inner frame, navigations, update JSON and
// refreshes from the document, and a repeated read of the file. The window must evaluate
// exactly what a model of its readiness predicts: the set-up statements on each clearing of
// the top frame, the timeline built once each time the three events have all come, an update
// straight away only into a built timeline (else the latest one waits and follows the build),
// inner frames changing nothing, and navigation stopped only once the page is ready.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "App/Document/ZLMACDocument.h"
#include "App/Headless/TestApp.h"
#include "Document/ZLDocument.h"
#include "FuzzFiles.h"
#include "FuzzDocument.h"
#include "Library/ErrorReport.h"
#include "Library/FMXmlDocument.h"
#include "Library/FMXmlElement.h"
#include "Model/Template/ZLTemplate.h"
#include "Platform/Headless/FakePage.h"
#include "Platform/Headless/ScriptedAlerts.h"
#include "Platform/PlatformError.h"

namespace {

const std::string kScratch = ZellFuzz::ScratchFolder("zell-window-page-fuzz");

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

std::unique_ptr<TestApp> gApp;
std::string gPackage;

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::error_code error;
    std::filesystem::create_directories(kScratch + "/Resources/dist", error);
    gApp = std::make_unique<TestApp>(kScratch + "/Resources", kScratch + "/home");
    gApp->setFailureHandler([](const std::string&) {});

    const std::string templatePath = kScratch + "/start.xml";
    ErrorReport report;
    FMLibrary::FMXmlDocument::Create(ZLTemplate::CreateDefault()->ToXml())->SaveFile(templatePath, report);
    ZellFuzz::QuietDocument document(templatePath, true, report);
    gPackage = kScratch + "/Page.zellzip";
    document.SaveAs(gPackage, gPackage, report);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::shared_ptr<ZLMACDocument> window = gApp->openWindow(gPackage);
    Check(window != nullptr);
    FakePage& page = gApp->page(*window);

    // The model: readiness of the top frame and whether the timeline is built.
    bool cleared = false;
    bool loaded = false;
    bool ready = false;
    bool built = false;
    // The open's first update waits for the page.
    bool parked = true;
    std::string parkedText;
    bool parkedIsOpenUpdate = true;
    int stops = 0;
    int updates = 0;

    auto expectBuild = [&](std::size_t from) {
        const std::vector<std::string>& statements = page.statements();
        Check(from < statements.size() && statements[from] == "window.buildApp(false);");
        std::size_t applied = 0;
        for (std::size_t index = from; index < statements.size(); ++index) {
            if (!StartsWith(statements[index], "window.mainApp.loadNewData('"))
                continue;
            ++applied;
            if (!parkedIsOpenUpdate)
                Check(statements[index] == "window.mainApp.loadNewData('" + parkedText + "');");
        }
        Check(applied == (parked ? 1u : 0u));
        parked = false;
        built = true;
    };
    auto checkReadiness = [&](std::size_t before) {
        if (cleared && loaded && ready)
            expectBuild(before);
        else
            Check(page.statements().size() == before);
    };

    for (std::size_t index = 0; index < size && index < 64; ++index) {
        const std::uint8_t byte = data[index];
        const std::size_t before = page.statements().size();
        switch (byte % 9) {
        case 0:
            page.fireCleared();
            cleared = true;
            Check(page.statements().size() >= before + 2);
            Check(page.statements()[before] == "setTimelineDocumentId(1);");
            Check(page.statements()[before + 1] == "window.checkApplicationReady();");
            if (cleared && loaded && ready)
                expectBuild(before + 2);
            else
                Check(page.statements().size() == before + 2);
            break;
        case 1:
            page.fireLoaded();
            loaded = true;
            checkReadiness(before);
            break;
        case 2:
            // The page reaches the script object only once the window object was cleared.
            page.callReady();
            ready = ready || cleared;
            checkReadiness(before);
            break;
        case 3:
            // Inner frames count for nothing.
            if (byte & 0x10)
                page.fireCleared(false);
            else
                page.fireLoaded(false);
            Check(page.statements().size() == before);
            break;
        case 4: {
            page.startProvisionalLoad((byte & 0x10) != 0);
            if (ready)
                ++stops;
            Check(page.stopCount() == stops);
            break;
        }
        case 5:
        case 6: {
            const std::string text = "VVBEQVRF" + std::to_string(++updates);
            window->updateWebKitJsonData(text);
            if (built && cleared && loaded && ready) {
                Check(page.statements().size() == before + 1);
                Check(page.statements().back() == "window.mainApp.loadNewData('" + text + "');");
            } else {
                Check(page.statements().size() == before);
                parked = true;
                parkedText = text;
                parkedIsOpenUpdate = false;
            }
            break;
        }
        case 7:
            // Refreshes reach the page only once the timeline is built.
            window->inspectorEventDataUpdateRequired();
            window->tagListUpdateRequired();
            window->entityListUpdateRequired();
            if (!built)
                Check(page.statements().size() == before);
            break;
        default:
            // A package read again into its window rebuilds the timeline at once, whatever the
            // page says; its own first update then goes straight in or waits like any other.
            if (byte & 0x10)
                break;
            {
                PlatformError error;
                Check(window->readFromURL_ofType_error(gPackage, window->fileType(), &error));
                Check(page.statements().size() > before && page.statements()[before] == "window.buildApp(false);");
                built = true;
                if (!(cleared && loaded && ready)) {
                    parked = true;
                    parkedIsOpenUpdate = true;
                } else {
                    parked = false;
                }
            }
            break;
        }
    }
    window->close();
    return 0;
}
