/*
 * Lets the user pick files for events, opens or reveals linked files, and drives the preview
 * panel. The three browse methods meet in browseForEvents, which runs the open panel inside an
 * activity and gives the chosen path to takeChosenFile, where the bridge stores it as an image, a
 * link or an attachment. Links are turned into an allowed address before they are opened. The
 * preview shows one entry at a time, chosen by _quickLookArray and _quickLookIndex, which the
 * quicklook methods set and the arrow keys move through.
 */
#include "App/Document/ZLMACDocument.h"

#include <chrono>
#include <filesystem>

#include "App/Application/ZLMACApplicationDelegate.h"
#include "App/Document/ZLMACLinkURL.h"
#include "Bridge/ZLBRGDocumentBridge.h"
#include "Platform/MainLoop.h"
#include "Platform/PlatformServices.h"
#include "Platform/Shell/FilePanels.h"
#include "Platform/Shell/PlatformApplication.h"
#include "Platform/Shell/PreviewPanel.h"
#include "Platform/Shell/Workspace.h"
#include "Platform/SystemLog.h"

namespace {

// The failure message waits this long, so that it starts its own activity once the panel's
// has ended.
constexpr auto kAttachFailureDelay = std::chrono::milliseconds(500);

const char* const kAttachFailureMessage =
    "Unable to attach selected file. The file could not be copied or exceeds maximum attachment size (50MB).";

// Passed between the document's methods as a plain int, because this type is known only here. The
// order must match the numbers the browse methods send: 0 for Image, 1 for ExternalLink, 2 for
// Attachment.
enum class Choice { Image, ExternalLink, Attachment };

std::string FileName(const std::string& path)
{
    return std::filesystem::path(path).filename().string();
}

// Only the last extension goes: "/a/map.png" gives "map", "/a/map.tar.gz" gives "map.tar".
std::string FileNameWithoutExtension(const std::string& path)
{
    return std::filesystem::path(path).stem().string();
}

ZLMACApplicationDelegate* AppDelegate(PlatformServices& services)
{
    // Gives null when there is no application or when its delegate is of another type; callers
    // have to test for it.
    return services.application ? dynamic_cast<ZLMACApplicationDelegate*>(services.application->delegate()) : nullptr;
}

}

// ---- The three browse panels ----

void ZLMACDocument::browseForImageForEvents_useCamera_usePhotoRoll(const std::string& eventIds, bool, bool)
{
    browseForEvents(eventIds, 0);
}

void ZLMACDocument::browseExternalLinkForEvents(const std::string& eventIds)
{
    browseForEvents(eventIds, 1);
}

void ZLMACDocument::browseForAttachmentForEvents(const std::string& eventIds)
{
    browseForEvents(eventIds, 2);
}

void ZLMACDocument::browseForEvents(const std::string& eventIds, int kind)
{
    FilePanels* panels = services().panels.get();
    if (!panels)
        return;
    const Choice choice = static_cast<Choice>(kind);
    OpenPanelOptions options;
    options.canChooseFiles = true;
    options.allowsMultipleSelection = false;
    if (choice == Choice::Image)
        options.allowedTypes = {"png", "jpg", "jpeg", "bmp", "gif", "tiff"};

    std::weak_ptr<ZLMACDocument> weakSelf = sharedSelf();
    performActivityWithSynchronousWaiting_usingBlock(true, [weakSelf, panels, options, choice,
                                                            eventIds](std::function<void()> done) {
        const std::optional<std::vector<std::string>> chosen = panels->runOpenPanel(options);
        // Locked only after the panel has returned, since the document may have gone away while
        // the panel was open. done is called in either case, and after a cancelled panel too.
        auto self = weakSelf.lock();
        if (self && chosen && !chosen->empty())
            self->takeChosenFile(eventIds, chosen->front(), static_cast<int>(choice));
        done();
    });
}

void ZLMACDocument::takeChosenFile(const std::string& eventIds, const std::string& path, int kind)
{
    if (!_bridge)
        return;
    const Choice choice = static_cast<Choice>(kind);
    if (choice != Choice::Attachment) {
        // The link stays a reference to the file: keep the right to reach it later.
        if (ZLMACApplicationDelegate* delegate = AppDelegate(services()))
            delegate->saveAccessToFileAtUrl(path);
        if (choice == Choice::Image)
            _bridge->events_setImage_title(eventIds, path, FileName(path));
        else
            _bridge->events_addExternalLink_description(eventIds, path, FileName(path));
        return;
    }
    // An attachment is titled without its extension ("map"), while images and links keep the full
    // file name ("map.png"). The call reports only success or failure, so one message covers both
    // causes.
    if (_bridge->events_addAttachment_title(eventIds, path, FileNameWithoutExtension(path)))
        return;
    if (!services().mainLoop)
        return;
    std::weak_ptr<ZLMACDocument> weakSelf = sharedSelf();
    // The callback holds the document weakly: if it closes during the delay, no message appears.
    services().mainLoop->postAfter(kAttachFailureDelay, [weakSelf] {
        if (auto self = weakSelf.lock())
            self->showMessageDialog(kAttachFailureMessage);
    });
}

// ---- Revealing and opening ----

void ZLMACDocument::revealExternalLink(const std::string& link)
{
    if (!services().workspace)
        return;
    const std::string path = link.starts_with("file://") ? link.substr(7) : link;
    services().workspace->activateFileViewerSelectingURLs({path});
}

void ZLMACDocument::openExternalLink_isWebLink(const std::string& link, bool)
{
    if (!services().workspace)
        return;
    SystemLog* log = services().systemLog.get();
    const std::optional<std::string> url = ZLMACLinkURLForText(link);
    if (!url) {
        if (log)
            log->log("Not opening a link whose kind of address is not allowed.");
        return;
    }
    // A linked file is shown, never run: programs and desktop entries stay closed.
    const std::optional<std::string> path = ZLMACLinkFilePath(*url);
    if (path && ZLMACLinkFileWouldRun(*path)) {
        if (log)
            log->log("Not opening a linked file that would run as a program.");
        return;
    }
    services().workspace->openURL(*url);
}

// ---- The preview panel ----

void ZLMACDocument::quicklookExternalLinkGroup_atIndex(const ScriptValue& links, std::int32_t index)
{
    // The new group and index are stored before the panel is touched, so that it reads the new
    // entries. Anything but an array becomes an empty group, which has no preview item.
    _quickLookIndex = index;
    _quickLookArray = links.isArray() ? links : ScriptValue(Json::arrayValue);
    PreviewPanel* panel = services().previewPanel.get();
    if (!panel)
        return;
    // Works as a switch: asking again while the panel is visible closes it, even if the group is a
    // different one.
    if (panel->isVisible())
        panel->orderOut(nullptr);
    else
        panel->makeKeyAndOrderFront(nullptr);
    panel->updateController(this);
}

void ZLMACDocument::quicklookAttachmentGroup_atIndex(const ScriptValue& attachments, std::int32_t index)
{
    quicklookExternalLinkGroup_atIndex(attachments, index);
}

bool ZLMACDocument::acceptsPreviewPanelControl(PreviewPanel*)
{
    return true;
}

void ZLMACDocument::beginPreviewPanelControl(PreviewPanel* panel)
{
    // The panel is given this document as a plain pointer for both roles; releasePreviewPanel is
    // the way to take them back.
    panel->setDataSource(this);
    panel->setDelegate(this);
}

void ZLMACDocument::endPreviewPanelControl(PreviewPanel* panel)
{
    panel->setDataSource(nullptr);
}

std::size_t ZLMACDocument::numberOfPreviewItemsInPreviewPanel(PreviewPanel*)
{
    // The panel is told of one item at most, whatever the size of the group. Moving through the
    // group is done by changing _quickLookIndex and reloading.
    return _quickLookArray.size() > 0 ? 1 : 0;
}

std::optional<std::string> ZLMACDocument::previewPanel_previewItemAtIndex(PreviewPanel*, std::size_t)
{
    const Json::ArrayIndex count = _quickLookArray.size();
    if (count == 0)
        return std::nullopt;
    // The page does not check its index against the group: one outside shows the first entry.
    const Json::ArrayIndex index =
        _quickLookIndex >= 0 && static_cast<Json::ArrayIndex>(_quickLookIndex) < count
            ? static_cast<Json::ArrayIndex>(_quickLookIndex)
            : 0;
    const ScriptValue& entry = _quickLookArray[index];
    if (!entry.isObject() || !entry["filepath"].isString())
        return std::nullopt;
    return ZLMACLinkURLForText(entry["filepath"].asString());
}

bool ZLMACDocument::previewPanel_handleEvent(PreviewPanel* panel, const PreviewPanelEvent& event)
{
    // Key presses are reported as handled even if they change nothing, such as an arrow at either
    // end; other events are left to the panel.
    if (event.type != PreviewPanelEvent::KeyDown)
        return false;
    if (event.characters.empty())
        return true;
    const char32_t key = event.characters.front();
    // Signed, so that an empty group gives count - 1 = -1 and not a huge unsigned number. In a
    // group of 3 the right arrow stops at index 2, because 2 < 2 fails.
    const std::int64_t count = static_cast<std::int64_t>(_quickLookArray.size());
    if (key == PreviewPanelEvent::DownArrow || key == PreviewPanelEvent::LeftArrow) {
        if (_quickLookIndex > 0) {
            --_quickLookIndex;
            panel->reloadData();
        }
    } else if (key == PreviewPanelEvent::RightArrow || key == PreviewPanelEvent::UpArrow) {
        if (static_cast<std::int64_t>(_quickLookIndex) < count - 1) {
            ++_quickLookIndex;
            panel->reloadData();
        }
    }
    return true;
}

void ZLMACDocument::releasePreviewPanel()
{
    // The casts select the base-class pointers that beginPreviewPanelControl handed over by
    // implicit conversion; with several bases these can differ from the address of the document
    // itself.
    if (PreviewPanel* panel = services().previewPanel.get())
        panel->releaseController(this, static_cast<PreviewPanelDataSource*>(this), static_cast<PreviewPanelDelegate*>(this));
}
