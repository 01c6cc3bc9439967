#pragma once

// A document from the built-in template with an in-memory project attached to its sync
// manager, for the tests of the actions that write events, items and links.
#include <map>
#include <memory>
#include <string>

#include "Library/FMUndoManager.h"
#include "Model/Calendar/ZLDatePrecision.h"
#include "Model/SyncRecords/ZLSyncData.h"
#include "Model/SyncRecords/ZLSyncLink.h"
#include "Model/SyncRecords/ZLSyncSettings.h"
#include "Shared/Document/DocumentFixture.h"
#include "Shared/Sync/FakeSyncProject.h"
#include "Sync/ZLSyncManager.h"

namespace ZellTest {

class SyncDocumentTest : public DocumentTest {
protected:
    // The built-in template's first range property, its "Notes" property and "Participant" role.
    static constexpr const char* kDateId = "B327CAD3-1CE1-475E-8F7A-C709D294EF2E";
    static constexpr const char* kNotesId = "47672450-D415-4E2A-B6B2-769C7F216A90";
    static constexpr const char* kParticipantId = "CD053561-6E09-4A43-9D2C-A138F5719C9E";

    void SetUp() override
    {
        DocumentTest::SetUp();
        document = NewDocument();
        manager = document->GetSyncManager();
    }
    void TearDown() override
    {
        document.reset();
        DocumentTest::TearDown();
    }

    static std::string StartKey() { return std::string("Start_") + kDateId; }
    static std::string EndKey() { return std::string("End_") + kDateId; }

    // Attaches a project with the fields declared (text unless typed) and the mapping stored
    // as the timeline's settings, as opening a project the timeline knows does.
    FakeSyncProject* Attach(const std::map<std::string, std::string>& mapping,
                            const std::map<std::string, int>& fieldTypes = {})
    {
        auto made = std::make_unique<FakeSyncProject>(manager, "fake");
        FakeSyncProject* attached = made.get();
        for (const auto& [field, key] : mapping) {
            auto type = fieldTypes.find(field);
            attached->DeclareField(field, field, type == fieldTypes.end() ? 0 : type->second);
        }
        attached->AddItem("draft", "Draft", "", "draft");
        data = document->GetTimeline()->GetSyncData("fake", true);
        data->SetSettings(ZLSyncSettings::Create(mapping, "", false));
        auto group = document->OpenEventGroup();
        EXPECT_TRUE(manager->AttachProject(std::move(made)));
        project = attached;
        return attached;
    }

    // An event of a day, dated to the day as one typed at a date is, or to the precision given.
    ZLEvent* Event(const std::string& title, std::int64_t start = 0, int precision = ZLDatePrecisionDay)
    {
        auto group = document->OpenEventGroup();
        return ZellTest::AddEvent(*document, title, start, precision);
    }

    // An item under "Draft" linked to the event, with the last-synced values given.
    FakeSyncItem* Linked(const std::string& itemId, ZLEvent* event, const std::map<std::string, std::string>& last = {})
    {
        FakeSyncItem* item = project->AddItem(itemId, itemId, "draft");
        data->AddLink(itemId, event->GetId());
        for (const auto& [field, value] : last)
            data->FindLinkByItemId(itemId)->SetSyncValue(field, value);
        return item;
    }

    ZLSyncLink* LinkOf(const std::string& itemId) const { return data->FindLinkByItemId(itemId); }

    // Statuses as the end of a user action leaves them.
    void Recompute()
    {
        auto group = document->OpenEventGroup();
        manager->RefreshAllItemStatuses();
    }

    int UndoCount() const { return document->GetUndoManager()->GetUndoCount(); }

    std::unique_ptr<RecordingDocument> document;
    ZLSyncManager* manager = nullptr;
    FakeSyncProject* project = nullptr;
    ZLSyncData* data = nullptr;
};

}
