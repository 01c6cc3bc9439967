#pragma once

#include <memory>
#include <string>

#include "Document/ZLDocument.h"

class ZLOBJDocumentProtocol;

// The one concrete timeline document: it passes each of the core's notices on to the
// window that shows it, as one message. The window is held weakly, so the back reference
// never keeps it alive; once it is gone, notices go nowhere.
class ZLBRGDocument : public ZLDocument {
public:
    // Loads the file or template inside the constructor; a failed load leaves the error
    // in the record. The window is kept only once loading is over, so no message reaches it
    // while the file is read.
    ZLBRGDocument(std::weak_ptr<ZLOBJDocumentProtocol> window, std::string path, bool isTemplate,
                  ErrorReport& error);
    ZLBRGDocument(std::weak_ptr<ZLOBJDocumentProtocol> window, std::string path, ErrorReport& error);
    // A document without a timeline; nothing makes one this way.
    explicit ZLBRGDocument(std::weak_ptr<ZLOBJDocumentProtocol> window);
    ~ZLBRGDocument() override;

    void BecameModified() override;
    void BecameUnmodified() override;
    void SyncErrorUpdateRequired(const std::string& message, bool inProgress) override;
    // Nothing sends them, so the window has no message for them: both do nothing.
    void ReservedNotice1() override;
    void ReservedNotice2() override;
    void UpdateWebKitJsonData(const std::string& text) override;
    void EntityListUpdateRequired() override;
    void EntityTypeListUpdateRequired() override;
    void TagListUpdateRequired() override;
    void InspectorTemplateUpdateRequired() override;
    void InspectorEventDataUpdateRequired() override;
    void ManageEntitiesDataUpdateRequired() override;
    void ZoomSliderScaleFactorUpdateRequired() override;
    void SyncDataUpdateRequired() override;
    void SyncProgressUpdateRequired() override;
    void SyncDataIsLoading() override;
    void SyncItemEditRequired(const std::string& itemId) override;

private:
    std::weak_ptr<ZLOBJDocumentProtocol> window;
};
