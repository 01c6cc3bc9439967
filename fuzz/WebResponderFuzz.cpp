// Page calls as a page that misbehaves could make them, on a timeline opened from a template:
// the input is a script name, a newline and a JSON array of arguments (text that is no JSON
// array becomes one text argument), sent by name, by the message entry and through the
// message entry's own script name, with every confirmation answered "OK". Afterwards every
// step is undone. Properties: undoing everything leaves a timeline without events, and no
// file appears anywhere but in the document's own folders and as a plain "<name>.xml" in
// "CustomTemplates". Every "$E" of the input stands for the id of one event placed (and
// selected) first, so that event edits have something to work on.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <json/json.h>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "Bridge/ZLBRGDocument.h"
#include "Bridge/ZLBRGDocumentBridge.h"
#include "Bridge/ZLOBJDocumentProtocol.h"
#include "Bridge/ZLOBJDocumentViewProtocol.h"
#include "Bridge/ZLOBJWebResponder.h"
#include "FuzzFiles.h"
#include "FuzzInput.h"
#include "Library/ErrorReport.h"
#include "Library/FMXmlDocument.h"
#include "Library/FMXmlElement.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/ZLEvent.h"
#include "Model/ZLTimeline.h"
#include "Platform/Headless/MemoryUserDefaults.h"
#include "Platform/PlatformError.h"

namespace fs = std::filesystem;

// The bridge's document, to find the placed event.
struct ZLBRGDocumentBridgeTestAccess {
    static ZLBRGDocument& Document(ZLBRGDocumentBridge& bridge) { return *bridge.wrappedDoc; }
};

namespace {

const std::string kScratch = ZellFuzz::ScratchFolder("zell-web-responder-fuzz");
const std::string kCustomTemplates = kScratch + "/Application Support/CustomTemplates";
const std::string kCaches = kScratch + "/Caches";

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

class SilentWindow : public ZLOBJDocumentProtocol {
public:
    void updateChangeCount(int) override { }
    void updateWebKitJsonData(const std::optional<std::string>&) override { }
    void entityListUpdateRequired() override { }
    void tagListUpdateRequired() override { }
    void entityTypeListUpdateRequired() override { }
    void inspectorTemplateUpdateRequired() override { }
    void inspectorEventDataUpdateRequired() override { }
    void manageEntitiesDataUpdateRequired() override { }
    void syncDataUpdateRequired() override { }
    void syncProgressUpdateRequired() override { }
    void syncDataIsLoading() override { }
    void syncItemEditRequired(const std::string&) override { }
    void syncErrorUpdateRequired_inProgress(const std::string&, bool) override { }
    void zoomSliderScaleFactorUpdateRequired() override { }
    bool isRealFile() override { return false; }
    void setIsRealFile(bool) override { }
};

// A window that answers every confirmation "OK" at once.
class AgreeingView : public ZLOBJDocumentViewProtocol {
public:
    void confirmActionWithMessage_completionHandler(const std::string&, std::function<void(bool)> handler) override
    {
        handler(true);
    }
};

std::string gTemplatePath;
std::set<std::string> gFilesBefore;

std::set<std::string> FilesUnder(const std::string& root)
{
    std::set<std::string> files;
    std::error_code error;
    for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
        if (!it->is_directory(error))
            files.insert(it->path().string());
    }
    return files;
}

// A file the page's calls may leave: in the document's working and download folders, or a
// custom template directly in its folder.
bool IsAllowedNewFile(const std::string& path)
{
    if (path.rfind(kCaches + "/", 0) == 0)
        return true;
    const fs::path file(path);
    return file.parent_path() == fs::path(kCustomTemplates) && file.extension() == ".xml";
}

std::vector<ScriptValue> Arguments(const std::string& text)
{
    ScriptValue parsed;
    std::istringstream stream(text);
    Json::CharReaderBuilder builder;
    std::vector<ScriptValue> arguments;
    if (!Json::parseFromStream(builder, stream, &parsed, nullptr)) {
        arguments.emplace_back(text);
        return arguments;
    }
    if (!parsed.isArray()) {
        arguments.push_back(parsed);
        return arguments;
    }
    for (const ScriptValue& element : parsed)
        arguments.push_back(element);
    return arguments;
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::error_code error;
    fs::create_directories(kScratch + "/input", error);
    ZellFuzz::InstallFuzzHostServices(kScratch, "Zell Timeline");
    gTemplatePath = kScratch + "/input/start.xml";
    ErrorReport report;
    FMLibrary::FMXmlDocument::Create(ZLTemplate::CreateDefault()->ToXml())->SaveFile(gTemplatePath, report);
    gFilesBefore = FilesUnder(kScratch);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto window = std::make_shared<SilentWindow>();
    auto view = std::make_shared<AgreeingView>();
    MemoryUserDefaults defaults;
    PlatformError openError;
    std::shared_ptr<ZLBRGDocumentBridge> bridge =
        ZLBRGDocumentBridge::initWithDocument_templatePath_error(window, gTemplatePath, &openError);
    Check(bridge != nullptr);
    bridge->addEventWithTitle_color_parent_preserveParentRange_start_duration_relationships(
        "Seed", "", "", false, "1 May 2000", "2 days", "{}");
    const std::vector<ZLEvent*> events =
        ZLBRGDocumentBridgeTestAccess::Document(*bridge).GetTimeline()->GetEventsSortedByStart();
    Check(events.size() == 1);
    const std::string eventId = events.front()->GetId().ToString();

    std::string input(reinterpret_cast<const char*>(data), size);
    for (std::size_t at = input.find("$E"); at != std::string::npos; at = input.find("$E", at + eventId.size()))
        input.replace(at, 2, eventId);
    const std::size_t split = input.find('\n');
    const std::string name = input.substr(0, split);
    const std::vector<ScriptValue> arguments =
        Arguments(split == std::string::npos ? std::string() : input.substr(split + 1));

    auto responder = std::make_shared<ZLOBJWebResponder>(view, defaults);
    responder->setBridge(bridge);

    responder->invoke(name, arguments);
    responder->interpretMessageFromScriptWithName_arguments(name, arguments);
    ScriptValue list(Json::arrayValue);
    for (const ScriptValue& argument : arguments)
        list.append(argument);
    responder->invoke("interpretMessageFromScriptWithName_arguments_", { ScriptValue(name), list });

    for (int step = 0; step < 1000 && bridge->canUndo(); ++step)
        bridge->undo();
    Check(!bridge->timelineContainsEvents());

    for (const std::string& file : FilesUnder(kScratch)) {
        if (!gFilesBefore.count(file))
            Check(IsAllowedNewFile(file));
    }
    std::error_code error;
    fs::remove_all(kCustomTemplates, error);
    return 0;
}
