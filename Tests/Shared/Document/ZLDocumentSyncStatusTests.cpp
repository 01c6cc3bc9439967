// The document's hub recomputes the open project's item statuses once at the end of each user
// action that changed anything visible, and not at all otherwise.
#include "DocumentFixture.h"

#include "Model/SyncRecords/ZLSyncData.h"
#include "Model/SyncRecords/ZLSyncSettings.h"
#include "Shared/Sync/FakeSyncProject.h"
#include "Sync/ZLSyncManager.h"

namespace {

using ZellTest::DocumentTest;
using ZellTest::FakeSyncProject;

class DocumentSyncStatusTest : public DocumentTest {};

TEST_F(DocumentSyncStatusTest, OneEditRecomputesEveryStatusOnce)
{
    auto document = NewDocument();
    ZLEvent* linkedEvent = nullptr;
    ZLEvent* unlinkedEvent = nullptr;
    {
        auto group = document->OpenEventGroup();
        linkedEvent = ZellTest::AddEvent(*document, "Linked", 0);
        unlinkedEvent = ZellTest::AddEvent(*document, "Unlinked", 86400);
    }
    ZLSyncManager* manager = document->GetSyncManager();
    ASSERT_NE(manager, nullptr);
    auto made = std::make_unique<FakeSyncProject>(manager, "fake");
    FakeSyncProject* project = made.get();
    project->DeclareField("Title", "Title");
    for (const char* id : {"1", "2", "3"}) {
        project->AddItem(id, std::string("Item ") + id);
    }
    project->AddItem("loose", "Loose");
    ZLSyncData* data = document->GetTimeline()->GetSyncData("fake", true);
    data->SetSettings(ZLSyncSettings::Create({{"Title", "title"}}, "", false));
    for (const char* id : {"1", "2", "3"}) {
        data->AddLink(id, linkedEvent->GetId());
    }
    {
        auto group = document->OpenEventGroup();
        ASSERT_TRUE(manager->AttachProject(std::move(made)));
    }
    // Opening inside a user action computes the statuses once, when the action ends.
    EXPECT_EQ(project->fullPathCalls, 3);
    EXPECT_EQ(project->FindItem("1")->GetStatus().status, 6);
    EXPECT_EQ(project->FindItem("loose")->GetStatus().status, 1);

    project->fullPathCalls = 0;
    document->SetEventsTitle(unlinkedEvent->GetId().ToString(), "Renamed");
    EXPECT_EQ(project->fullPathCalls, 3);

    project->fullPathCalls = 0;
    document->FlushPendingUpdates();
    EXPECT_EQ(project->fullPathCalls, 0);
    document->CloseSyncProject();
}

}
