#pragma once

#include <optional>
#include <string>

// The sixteen messages a document window answers for its document. The bridge document
// sends the first fourteen as the core's notices arrive; the window's own "real file" flag
// completes the set.
class ZLOBJDocumentProtocol {
public:
    // The change kinds of updateChangeCount.
    static constexpr int ChangeDone = 0;
    static constexpr int ChangeCleared = 2;

    virtual ~ZLOBJDocumentProtocol() = default;

    virtual void updateChangeCount(int changeType) = 0;
    // The Base64 text of the update JSON; none when the core's text was not UTF-8.
    virtual void updateWebKitJsonData(const std::optional<std::string>& json) = 0;
    virtual void entityListUpdateRequired() = 0;
    virtual void tagListUpdateRequired() = 0;
    virtual void entityTypeListUpdateRequired() = 0;
    virtual void inspectorTemplateUpdateRequired() = 0;
    virtual void inspectorEventDataUpdateRequired() = 0;
    virtual void manageEntitiesDataUpdateRequired() = 0;
    virtual void syncDataUpdateRequired() = 0;
    virtual void syncProgressUpdateRequired() = 0;
    virtual void syncDataIsLoading() = 0;
    virtual void syncItemEditRequired(const std::string& itemId) = 0;
    virtual void syncErrorUpdateRequired_inProgress(const std::string& message, bool inProgress) = 0;
    virtual void zoomSliderScaleFactorUpdateRequired() = 0;
    virtual bool isRealFile() = 0;
    virtual void setIsRealFile(bool isRealFile) = 0;
};
