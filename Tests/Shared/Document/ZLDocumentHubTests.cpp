/*
 * Exercises how a document gathers requests for updates and sends them as notices, and what the
 * close of an event group brings with it: an undo step, changed observation of the template, new
 * display ids. Edits are made inside OpenEventGroup, and notices go out once the outermost group
 * has closed or FlushPendingUpdates is called. RecordingDocument keeps them in order and
 * TakeNotices empties its list, so a later check sees only what came since. Tests that count on
 * silence call ClearTagListChanged first, as the tag list notice would repeat otherwise.
 */
#include "DocumentFixture.h"

#include <algorithm>

#include "Document/ZLDocumentJson.h"
#include "Document/ZLOnboarding.h"
#include "Library/FMUndoManager.h"
#include "Library/FMData.h"
#include "Library/FMZipArchive.h"
#include "Library/ZLFileSystemDelegate.h"
#include "Library/ZLMemoryUserPreferenceDelegate.h"
#include "Model/Template/ZLEntityType.h"
#include "Model/Template/ZLRole.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/ZLProperty.h"
#include "Model/ZLTimeline.h"
#include "Support/JsonFixtures.h"
#include "Sync/ZLSyncManager.h"
#include "View/ZLViewManager.h"

namespace {

using ZellTest::DocumentTest;
using ZellTest::RecordingDocument;
using Notices = std::vector<std::string>;

class HubTest : public DocumentTest {};

TEST_F(HubTest, TheFirstFlushSendsWhatLoadingLeftPending)
{
    ErrorReport error;
    // Built here rather than by NewDocument, whose documents come with the updates due after
    // loading already sent.
    RecordingDocument document(WriteTemplateFile("Plan.zelltemplate"), true, error);
    ASSERT_EQ(error.code, 0) << error.message;
    EXPECT_TRUE(document.notices.empty()) << "loading sends nothing";
    EXPECT_FALSE(document.InspectorTemplateUpdatePending);
    EXPECT_FALSE(document.SyncDataUpdatePending);
    document.FlushPendingUpdates();
    // Whole lists are compared, so the order counts as well as the content.
    EXPECT_EQ(document.TakeNotices(), (Notices{"UpdateWebKitJsonData", "InspectorEventData", "EntityList", "TagList"}));
}

TEST_F(HubTest, AGroupThatChangedNothingSendsNothingButTheUnfetchedTagList)
{
    auto document = NewDocument();
    // The page has fetched the tag list once; until then the notice repeats.
    document->GetViewManager()->ClearTagListChanged();
    document->FlushPendingUpdates();
    EXPECT_TRUE(document->TakeNotices().empty());
}

TEST_F(HubTest, TheTagListNoticeRepeatsUntilThePageFetchesIt)
{
    auto document = NewDocument();
    document->FlushPendingUpdates();
    EXPECT_EQ(document->TakeNotices(), Notices{"TagList"});
    document->FlushPendingUpdates();
    EXPECT_EQ(document->TakeNotices(), Notices{"TagList"});
    document->GetViewManager()->ClearTagListChanged();
    document->FlushPendingUpdates();
    EXPECT_TRUE(document->TakeNotices().empty());
}

TEST_F(HubTest, OneUpdatePerOutermostGroupHoweverManyChanges)
{
    auto document = NewDocument();
    document->GetViewManager()->ClearTagListChanged();
    {
        auto outer = document->OpenEventGroup();
        for (int i = 0; i < 5; ++i) {
            // Five inner groups close while the outer one is open. If a nested close sent or
            // recorded by itself, the counts below would be five, not one.
            auto inner = document->OpenEventGroup();
            document->GetMetaTemplate()->SetName("Name " + std::to_string(i));
            document->SetViewUpdateRequired();
        }
        EXPECT_TRUE(document->notices.empty()) << "nothing goes out while the group is open";
    }
    Notices notices = document->TakeNotices();
    EXPECT_EQ(std::count(notices.begin(), notices.end(), "UpdateWebKitJsonData"), 1);
    EXPECT_EQ(notices, (Notices{"BecameModified", "UpdateWebKitJsonData", "InspectorEventData"}));
    EXPECT_EQ(document->GetUndoManager()->GetUndoCount(), 1);

    document->Undo();
    // One Undo takes back all five renames. It asks for no view update; only the modified state is
    // reported.
    EXPECT_EQ(document->TakeNotices(), Notices{"BecameUnmodified"});
}

TEST_F(HubTest, FlagsGoOutOnceInTheirOrder)
{
    auto document = NewDocument();
    document->GetViewManager()->ClearTagListChanged();
    {
        auto group = document->OpenEventGroup();
        document->SetInspectorTemplateUpdateRequired();
        // Asked for twice, sent once: a request only raises a flag, which the sending lowers
        // again.
        document->SetInspectorTemplateUpdateRequired();
    }
    EXPECT_EQ(document->TakeNotices(), Notices{"InspectorTemplate"});
    EXPECT_FALSE(document->InspectorTemplateUpdatePending);
    document->FlushPendingUpdates();
    EXPECT_TRUE(document->TakeNotices().empty());
}

TEST_F(HubTest, SyncRequestsWaitForAProjectAndAnItemToEditIsDropped)
{
    auto document = NewDocument();
    document->GetViewManager()->ClearTagListChanged();
    document->SetSyncDataUpdateRequired();
    document->SetSyncProgressUpdateRequired();
    document->SetSyncItemEditRequired("item-1");
    document->FlushPendingUpdates();
    EXPECT_TRUE(document->TakeNotices().empty());
    // Without a sync project the two flags outlast the flush and stay ready for a later one, while
    // the item id is cleared by then and its edit is not asked for again.
    EXPECT_TRUE(document->SyncDataUpdatePending);
    EXPECT_TRUE(document->SyncProgressUpdatePending);
    EXPECT_EQ(document->SyncItemToEdit, "");
}

TEST_F(HubTest, SuggestionsMarkTheDocumentModifiedWithoutUndo)
{
    auto document = NewDocument();
    document->GetViewManager()->ClearTagListChanged();
    document->AddSuggestion("generic_add_person");
    // No group or flush appears here: AddSuggestion gets its notices out by itself. Since the undo
    // manager holds nothing of it, the test saves below to have an unmodified document again.
    EXPECT_EQ(document->TakeNotices(), (Notices{"BecameModified", "UpdateWebKitJsonData", "InspectorEventData"}));
    EXPECT_FALSE(document->CanUndo());
    EXPECT_TRUE(document->GetTimeline()->HasSuggestion("generic_add_person"));

    ErrorReport error;
    std::string path = PathFor("Plan.zellzip");
    ASSERT_EQ(document->SaveAs(path, path, error), 0);
    document->FlushPendingUpdates();
    document->TakeNotices();
    document->AddSuggestion("generic_add_person");
    EXPECT_FALSE(document->IsModified()) << "an id already there changes nothing";
    EXPECT_TRUE(document->TakeNotices().empty());

    // Splits at the commas into one unknown id and two blank pieces, none of which changes
    // anything.
    document->MarkSuggestionsComplete("unknown, ,");
    EXPECT_FALSE(document->IsModified());

    document->AddSuggestion("b");
    // Pieces are trimmed and empty ones skipped: the three pieces here give generic_add_person and
    // b.
    document->MarkSuggestionsComplete(" generic_add_person ,,b ");
    EXPECT_TRUE(document->GetTimeline()->IsSuggestionComplete("generic_add_person"));
    EXPECT_TRUE(document->GetTimeline()->IsSuggestionComplete("b"));
    // Finished steps are also kept outside the document, as one list joined by commas.
    EXPECT_EQ(ReadOnboardingStepsComplete(), "generic_add_person,b");
}

TEST_F(HubTest, ObservationFollowsTheTemplateAndEndsWithTheDocument)
{
    auto document = NewDocument();
    ZLTemplate* metaTemplate = document->GetMetaTemplate();
    size_t properties = document->ObservedProperties.size();
    size_t roles = document->ObservedRoles.size();
    ASSERT_FALSE(metaTemplate->GetTypes().empty());
    ZLEntityType* entityType = metaTemplate->GetTypes().begin()->second;
    // Read while the type is still in the template; the pointer is not used again once RemoveType
    // has run.
    size_t typeRoles = entityType->GetRoles().size();
    {
        auto group = document->OpenEventGroup();
        auto property = std::make_unique<ZLProperty>();
        property->SetId(FMLibrary::Guid::NewGuid());
        property->SetName("Budget");
        metaTemplate->AddProperty(std::move(property));
        metaTemplate->RemoveType(entityType);
    }
    // Observation is brought into line with both edits: one property more, and fewer roles by the
    // number the removed type had. With 12 roles, 3 of them in that type, 9 would stay observed.
    EXPECT_EQ(document->ObservedProperties.size(), properties + 1);
    EXPECT_EQ(document->ObservedEntityTypes.size(), metaTemplate->GetTypes().size());
    EXPECT_EQ(document->ObservedRoles.size(), roles - typeRoles);
    document->Undo();
    EXPECT_EQ(document->ObservedProperties.size(), properties);
    EXPECT_EQ(document->ObservedRoles.size(), roles);
}

TEST_F(HubTest, DisplayIdsFollowAMoveAndAreUndoneWithIt)
{
    auto document = NewDocument();
    ZLEvent* first = nullptr;
    ZLEvent* second = nullptr;
    {
        auto group = document->OpenEventGroup();
        first = ZellTest::AddEvent(*document, "First", 0);
        second = ZellTest::AddEvent(*document, "Second", 10 * 86400);
    }
    // The test set neither id: they are numbered from the events' order in time, day 0 before day
    // 10, by the time the group has closed.
    ASSERT_EQ(first->GetDisplayId(), "1");
    ASSERT_EQ(second->GetDisplayId(), "2");
    const int steps = document->GetUndoManager()->GetUndoCount();
    {
        auto group = document->OpenEventGroup();
        // An event may hold several range values; the new position of each is made by that value's
        // own property.
        for (const auto& [id, value] : first->GetRangeValues()) {
            value->SetPosition(value->GetRangeProperty()->CreatePositionFromTimestamp(20 * 86400, 0));
        }
    }
    // First now stands at day 20, behind Second at day 10, so the two numbers change places.
    EXPECT_EQ(first->GetDisplayId(), "2");
    EXPECT_EQ(second->GetDisplayId(), "1");
    EXPECT_EQ(document->GetUndoManager()->GetUndoCount(), steps + 1) << "the renumbering is part of the move";
    document->Undo();
    EXPECT_EQ(first->GetDisplayId(), "1");
    EXPECT_EQ(second->GetDisplayId(), "2");
}

TEST_F(HubTest, OpeningRenumbersStoredDisplayIdsWithoutAnUndoStep)
{
    // A package whose stored ids are not the ones the events' order gives (a hand edit, an
    // older writer).
    std::string package;
    {
        // The inner scope ends this document before its package is opened again.
        auto document = NewDocument();
        {
            auto group = document->OpenEventGroup();
            ZellTest::AddEvent(*document, "First", 0)->SetDisplayId("7");
            ZellTest::AddEvent(*document, "Second", 10 * 86400);
        }
        package = PathFor("Stale.zellzip");
        ErrorReport error;
        ASSERT_EQ(document->SaveAs(package, package, error), 0) << error.message;
        bool ok = false;
        Json::Value json = ZellTest::ParseJson(gFileSystemDelegate->ReadFile(document->TimelineJsonPath(), ok));
        for (Json::Value& event : json["events"]) {
            // One id is wrong and the other blank: First, the earlier event, claims 2, and Second
            // has none.
            event["displayId"] = event["title"].asString() == "First" ? "2" : "";
        }
        const std::string text = PathFor("timeline.json");
        ASSERT_TRUE(gFileSystemDelegate->WriteFile(text, StyledJsonText(json)));
        ASSERT_TRUE(FMLibrary::WriteZipArchive({{text, "timeline.json"}}, package));
    }

    ErrorReport error;
    auto document = Open(package, false, error);
    ASSERT_EQ(error.code, 0) << error.message;
    std::vector<std::string> ids;
    for (const auto& [id, event] : document->GetTimeline()->GetEvents()) {
        ids.push_back(event->GetTitle() + " " + event->GetDisplayId());
    }
    // Sorted by text, so that the comparison does not hang on the order in which GetEvents hands
    // the events out.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<std::string>{"First 1", "Second 2"}));
    EXPECT_FALSE(document->CanUndo());
    EXPECT_FALSE(document->IsModified());

    // An edit and its undo leave nothing more to undo, and the edit to redo.
    ZLEvent* first = nullptr;
    for (const auto& [id, event] : document->GetTimeline()->GetEvents()) {
        first = event->GetTitle() == "First" ? event : first;
    }
    ASSERT_NE(first, nullptr);
    {
        auto group = document->OpenEventGroup();
        first->SetTitle("Renamed");
    }
    document->Undo();
    EXPECT_FALSE(document->CanUndo());
    EXPECT_EQ(document->GetUndoManager()->GetRedoCount(), 1);
    EXPECT_FALSE(document->IsModified());
}

TEST_F(HubTest, AnUndoThatRenumbersKeepsItsStepForRedo)
{
    auto document = NewDocument();
    ZLEvent* first = nullptr;
    {
        auto group = document->OpenEventGroup();
        first = ZellTest::AddEvent(*document, "First", 0);
        ZellTest::AddEvent(*document, "Second", 10 * 86400);
    }
    const int steps = document->GetUndoManager()->GetUndoCount();
    // An id out of step with the order, left there without an undo item.
    first->SetRecordUndo(false);
    first->SetDisplayId("9");
    first->SetRecordUndo(true);
    {
        auto group = document->OpenEventGroup();
        first->SetTitle("Renamed");
    }
    // Closing the group turned 9 into 1 within the rename's step, so that step holds 9 as the id
    // to return to.
    EXPECT_EQ(first->GetDisplayId(), "1");
    ASSERT_EQ(document->GetUndoManager()->GetUndoCount(), steps + 1);

    // Undoing brings back the id the step recorded; renumbering it again belongs to the
    // undo's own step, which goes to the redo stack whole.
    document->Undo();
    EXPECT_EQ(first->GetTitle(), "First");
    EXPECT_EQ(first->GetDisplayId(), "1");
    // Undo first puts 9 back and then renumbers it to 1. Recorded as a new step, that would leave
    // steps + 1 here and nothing to redo.
    EXPECT_EQ(document->GetUndoManager()->GetUndoCount(), steps);
    EXPECT_EQ(document->GetUndoManager()->GetRedoCount(), 1);
    document->Redo();
    EXPECT_EQ(first->GetTitle(), "Renamed");
    EXPECT_EQ(document->GetUndoManager()->GetUndoCount(), steps + 1);
    EXPECT_EQ(document->GetUndoManager()->GetRedoCount(), 0);
}

TEST_F(HubTest, LaneMenuListsEveryTypeBySortOrder)
{
    auto document = NewDocument();
    std::vector<LaneMenuEntry> entries = document->EntityTypesForLaneMenu();
    ASSERT_EQ(entries.size(), document->GetMetaTemplate()->GetTypes().size());
    for (size_t i = 1; i < entries.size(); ++i) {
        EXPECT_LE(entries[i - 1].sortOrder, entries[i].sortOrder);
    }
    for (const LaneMenuEntry& entry : entries) {
        ZLEntityType* type = document->GetMetaTemplate()->GetType(FMLibrary::Guid(entry.id));
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(entry.name, type->GetName());
        // With no lane type set, GetLaneEntityType gives null and no entry may be selected.
        EXPECT_EQ(entry.selected, type == document->GetViewManager()->GetLaneEntityType());
    }
    EXPECT_GT(document->MaxUnitScaleAllowed(), document->MinUnitScaleAllowed());
}

TEST_F(HubTest, ADocumentWithoutTimelineDiesQuietly)
{
    ErrorReport error;
    // A failed load is reported through error, not thrown, and leaves an object without a timeline
    // that still has to bear a flush and its destruction.
    auto document = std::make_unique<RecordingDocument>(PathFor("missing.zellzip"), false, error);
    EXPECT_EQ(error.code, 9);
    document->FlushPendingUpdates();
    EXPECT_TRUE(document->notices.empty());
    // Gives the destructor a request id to deal with that belongs to no download.
    document->PendingDownloadRequests.push_back("no-such-request");
    document.reset();
    // A document that has loaded nothing has no timeline either, so callers of GetTimeline have to
    // expect null.
    RecordingDocument empty;
    EXPECT_EQ(empty.GetTimeline(), nullptr);
}

}
