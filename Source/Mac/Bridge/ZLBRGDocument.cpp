/*
 * Turns the notices of a timeline document into calls on the window that shows it. Every override
 * except the two reserved ones works alike: it locks the weak reference, and makes one call if the
 * window is still there. The lock holds the window alive until that call returns, even if its last
 * other owner lets go meanwhile. Nothing is queued here, so a notice that comes after the window
 * has gone is lost.
 */
#include "Bridge/ZLBRGDocument.h"

#include <utility>

#include "Bridge/ZLBRGText.h"
#include "Bridge/ZLOBJDocumentProtocol.h"

// ZLDocument is built first, and a virtual call made during its constructor does not reach the
// overrides of this class. Notices raised while loading therefore cannot touch the window member,
// which does not exist yet.
ZLBRGDocument::ZLBRGDocument(std::weak_ptr<ZLOBJDocumentProtocol> window, std::string path, bool isTemplate,
                             ErrorReport& error)
    : ZLDocument(path, isTemplate, error)
    , window(std::move(window))
{
}

// Reads the path as a timeline file, not as a template.
ZLBRGDocument::ZLBRGDocument(std::weak_ptr<ZLOBJDocumentProtocol> window, std::string path, ErrorReport& error)
    : ZLBRGDocument(std::move(window), std::move(path), false, error)
{
}

ZLBRGDocument::ZLBRGDocument(std::weak_ptr<ZLOBJDocumentProtocol> window)
    : window(std::move(window))
{
}

// The body runs before the member and then the ZLDocument part are destroyed.
ZLBRGDocument::~ZLBRGDocument()
{
    // The core's clean-up that follows sends nothing to the window.
    window.reset();
}

void ZLBRGDocument::BecameModified()
{
    if (auto shown = window.lock())
        shown->updateChangeCount(ZLOBJDocumentProtocol::ChangeDone);
}

void ZLBRGDocument::BecameUnmodified()
{
    if (auto shown = window.lock())
        shown->updateChangeCount(ZLOBJDocumentProtocol::ChangeCleared);
}

void ZLBRGDocument::SyncErrorUpdateRequired(const std::string& message, bool inProgress)
{
    // A message that gives no platform text is sent as an empty one, so the window still learns
    // that the sync error state changed.
    if (auto shown = window.lock())
        shown->syncErrorUpdateRequired_inProgress(ZLBRGPlatformString(message).value_or(std::string()), inProgress);
}

void ZLBRGDocument::ReservedNotice1() {}

void ZLBRGDocument::ReservedNotice2() {}

void ZLBRGDocument::UpdateWebKitJsonData(const std::string& text)
{
    // The converted text is handed on as it is, without an empty text in place of a missing one,
    // unlike the sync error message and the item id.
    if (auto shown = window.lock())
        shown->updateWebKitJsonData(ZLBRGPlatformString(text));
}

void ZLBRGDocument::EntityListUpdateRequired()
{
    if (auto shown = window.lock())
        shown->entityListUpdateRequired();
}

void ZLBRGDocument::EntityTypeListUpdateRequired()
{
    if (auto shown = window.lock())
        shown->entityTypeListUpdateRequired();
}

void ZLBRGDocument::TagListUpdateRequired()
{
    if (auto shown = window.lock())
        shown->tagListUpdateRequired();
}

void ZLBRGDocument::InspectorTemplateUpdateRequired()
{
    if (auto shown = window.lock())
        shown->inspectorTemplateUpdateRequired();
}

void ZLBRGDocument::InspectorEventDataUpdateRequired()
{
    if (auto shown = window.lock())
        shown->inspectorEventDataUpdateRequired();
}

void ZLBRGDocument::ManageEntitiesDataUpdateRequired()
{
    if (auto shown = window.lock())
        shown->manageEntitiesDataUpdateRequired();
}

void ZLBRGDocument::ZoomSliderScaleFactorUpdateRequired()
{
    if (auto shown = window.lock())
        shown->zoomSliderScaleFactorUpdateRequired();
}

void ZLBRGDocument::SyncDataUpdateRequired()
{
    if (auto shown = window.lock())
        shown->syncDataUpdateRequired();
}

void ZLBRGDocument::SyncProgressUpdateRequired()
{
    if (auto shown = window.lock())
        shown->syncProgressUpdateRequired();
}

void ZLBRGDocument::SyncDataIsLoading()
{
    if (auto shown = window.lock())
        shown->syncDataIsLoading();
}

void ZLBRGDocument::SyncItemEditRequired(const std::string& itemId)
{
    // An id that gives no platform text reaches the window as an empty id.
    if (auto shown = window.lock())
        shown->syncItemEditRequired(ZLBRGPlatformString(itemId).value_or(std::string()));
}
