#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Document/ZLDocument.h"
#include "Library/ErrorReport.h"
#include "Library/FMXmlDocument.h"
#include "Library/FMXmlElement.h"
#include "Library/ZLStandardFileSystemDelegate.h"
#include "Model/Ranges/ZLRangePosition.h"
#include "Model/Ranges/ZLRangeProperty.h"
#include "Model/Ranges/ZLRangeSpan.h"
#include "Model/Ranges/ZLRangeValue.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/ZLAttachment.h"
#include "Model/ZLEvent.h"
#include "Model/ZLExternalLink.h"
#include "Model/ZLNamedColor.h"
#include "Model/ZLRelationship.h"
#include "Model/ZLTimeline.h"
#include "Model/ZLValue.h"
#include "Support/TestServices.h"

namespace ZellTest {

// A concrete document that writes down every notice it is sent, in order.
class RecordingDocument : public ZLDocument {
public:
    using ZLDocument::ZLDocument;

    std::vector<std::string> notices;

    void SyncErrorUpdateRequired(const std::string& message, bool) override { notices.push_back("SyncError " + message); }
    void ReservedNotice1() override { notices.push_back("ReservedNotice1"); }
    void ReservedNotice2() override { notices.push_back("ReservedNotice2"); }
    void UpdateWebKitJsonData(const std::string&) override { notices.push_back("UpdateWebKitJsonData"); }
    void EntityListUpdateRequired() override { notices.push_back("EntityList"); }
    void EntityTypeListUpdateRequired() override { notices.push_back("EntityTypeList"); }
    void TagListUpdateRequired() override { notices.push_back("TagList"); }
    void InspectorTemplateUpdateRequired() override { notices.push_back("InspectorTemplate"); }
    void InspectorEventDataUpdateRequired() override { notices.push_back("InspectorEventData"); }
    void ManageEntitiesDataUpdateRequired() override { notices.push_back("ManageEntities"); }
    void ZoomSliderScaleFactorUpdateRequired() override { notices.push_back("ZoomSlider"); }
    void SyncDataUpdateRequired() override { notices.push_back("SyncData"); }
    void SyncProgressUpdateRequired() override { notices.push_back("SyncProgress"); }
    void SyncDataIsLoading() override { notices.push_back("SyncDataIsLoading"); }
    void SyncItemEditRequired(const std::string& itemId) override { notices.push_back("SyncItemEdit " + itemId); }
    void BecameModified() override { notices.push_back("BecameModified"); }
    void BecameUnmodified() override { notices.push_back("BecameUnmodified"); }

    // What a test inspects of the hub's state.
    using ZLDocument::CsvDelimiter;
    using ZLDocument::CsvHasHeader;
    using ZLDocument::CsvImportPath;
    using ZLDocument::CsvImportRowLimit;
    using ZLDocument::CsvImportSeed;
    using ZLDocument::CsvRowsRead;
    using ZLDocument::InspectorTemplateUpdatePending;
    using ZLDocument::ObservedEntityTypes;
    using ZLDocument::ObservedNamedColors;
    using ZLDocument::ObservedProperties;
    using ZLDocument::ObservedRangeProperties;
    using ZLDocument::ObservedRoles;
    using ZLDocument::ObservedTemplate;
    using ZLDocument::PendingDownloadRequests;
    using ZLDocument::PictureSizeAlwaysHeld;
    using ZLDocument::SyncDataUpdatePending;
    using ZLDocument::SyncItemToEdit;
    using ZLDocument::SyncProgressUpdatePending;

    // The notices so far, forgotten.
    std::vector<std::string> TakeNotices()
    {
        std::vector<std::string> taken;
        taken.swap(notices);
        return taken;
    }
};

// A new event of a day on every axis of the document's template, with its first colour, added
// as one undoable change of the current event group. Its start has the precision given, or the
// calendar's own for the moment (a year) without one.
inline ZLEvent* AddEvent(ZLDocument& document, const std::string& title, std::int64_t start, int precision = 0)
{
    ZLTemplate* metaTemplate = document.GetMetaTemplate();
    std::vector<std::unique_ptr<ZLRangeValue>> rangeValues;
    for (const auto& [id, rangeProperty] : metaTemplate->GetRangeProperties()) {
        rangeValues.push_back(precision == 0 ? rangeProperty->CreateValueFromTimestamp(start, 86400)
                                             : rangeProperty->CreateValue(
                                                   rangeProperty->CreatePositionFromTimestamp(start, precision),
                                                   rangeProperty->CreateSpanFromSeconds(86400), -1.0));
    }
    auto created = ZLEvent_Auto::Create(metaTemplate->GetColors().begin()->second, false, nullptr, false, 500,
                                        FMLibrary::Guid::NewGuid(), title, "", nullptr, {}, {},
                                        std::move(rangeValues), {}, {}, {}, {});
    ZLEvent* event = created.get();
    document.GetTimeline()->AddEvent(std::move(created));
    return event;
}

// The file-system service over application folders below root that do not exist yet, so that
// the program makes them as for a user who has none, installed for one scope.
class FreshAppFolders {
public:
    explicit FreshAppFolders(const std::string& root)
        : files({"", root + "/share/zelltimeline", root + "/cache/zelltimeline"})
        , installed(gFileSystemDelegate)
    {
        gFileSystemDelegate = &files;
    }
    ~FreshAppFolders() { gFileSystemDelegate = installed; }
    FreshAppFolders(const FreshAppFolders&) = delete;
    FreshAppFolders& operator=(const FreshAppFolders&) = delete;

private:
    ZLStandardFileSystemDelegate files;
    ZLFileSystemDelegate* installed;
};

// Files for one test in a folder of its own, and documents made from them as the bridge
// makes them: load, then flush what loading left pending.
class DocumentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetTestServices();
        folder = MakeTestFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    void TearDown() override { ResetTestServices(); }

    std::string PathFor(const std::string& name) const { return folder + "/" + name; }

    // A template file of the built-in template, with the given onboarding steps.
    std::string WriteTemplateFile(const std::string& name, const std::vector<std::string>& steps = {})
    {
        auto metaTemplate = ZLTemplate::CreateDefault();
        auto root = metaTemplate->ToXml();
        if (!steps.empty()) {
            auto* onboarding = root->AddChild("Onboarding");
            for (const std::string& step : steps) {
                onboarding->AddChild("Task", step);
            }
        }
        std::string path = PathFor(name);
        ErrorReport error;
        EXPECT_TRUE(FMLibrary::FMXmlDocument::Create(std::move(root))->SaveFile(path, error)) << error.message;
        return path;
    }

    std::unique_ptr<RecordingDocument> Open(const std::string& path, bool isTemplate, ErrorReport& error)
    {
        auto document = std::make_unique<RecordingDocument>(path, isTemplate, error);
        if (error.code == 0) {
            document->FlushPendingUpdates();
            document->TakeNotices();
        }
        return document;
    }

    // A new document from the built-in template, ready for edits.
    std::unique_ptr<RecordingDocument> NewDocument()
    {
        ErrorReport error;
        auto document = Open(WriteTemplateFile("start.zelltemplate"), true, error);
        EXPECT_EQ(error.code, 0) << error.message;
        return document;
    }

    // A package saved from a new document.
    std::string WritePackage(const std::string& name)
    {
        auto document = NewDocument();
        std::string path = PathFor(name);
        ErrorReport error;
        EXPECT_EQ(document->SaveAs(path, path, error), 0) << error.message;
        return path;
    }

    // The "timeline.json" that saving the document now writes.
    std::string SavedJson(ZLDocument& document)
    {
        ErrorReport error;
        EXPECT_EQ(document.WriteTimelineFile(PathFor("snapshot.zellzip"), error), 0) << error.message;
        bool ok = false;
        std::string text = gFileSystemDelegate->ReadFile(document.TimelineJsonPath(), ok);
        EXPECT_TRUE(ok);
        return text;
    }

    std::string folder;
};

}
