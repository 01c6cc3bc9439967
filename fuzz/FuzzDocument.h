#pragma once

#include "Document/ZLDocument.h"

namespace ZellFuzz {

// A concrete document whose notices go nowhere: the fuzz targets look only at what loading
// and saving do.
class QuietDocument : public ZLDocument {
public:
    using ZLDocument::ZLDocument;

    void SyncErrorUpdateRequired(const std::string&, bool) override {}
    void ReservedNotice1() override {}
    void ReservedNotice2() override {}
    void UpdateWebKitJsonData(const std::string&) override {}
    void EntityListUpdateRequired() override {}
    void EntityTypeListUpdateRequired() override {}
    void TagListUpdateRequired() override {}
    void InspectorTemplateUpdateRequired() override {}
    void InspectorEventDataUpdateRequired() override {}
    void ManageEntitiesDataUpdateRequired() override {}
    void ZoomSliderScaleFactorUpdateRequired() override {}
    void SyncDataUpdateRequired() override {}
    void SyncProgressUpdateRequired() override {}
    void SyncDataIsLoading() override {}
    void SyncItemEditRequired(const std::string&) override {}
};

}
