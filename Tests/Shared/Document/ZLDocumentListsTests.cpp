/*
 * Exercises what a document tells its views about the timeline: entity lists by type, tags,
 * display settings and the selected event. The fixture makes a new document for each test and
 * keeps a borrowed pointer to its timeline. Entities, events and tags are added inside an event
 * group whose object leaves its scope before the results are read. The texts come back Base64
 * encoded and are compared either decoded, character by character, or parsed as JSON. Taking the
 * recorded notices also empties them, so the order of flushing and taking matters.
 */
#include "DocumentFixture.h"

#include <json/value.h>

#include "Library/FMStringUtilities.h"
#include "Model/Template/ZLEntityType.h"
#include "Model/ZLEntity.h"
#include "Model/ZLEntityEventDependency.h"
#include "Support/JsonFixtures.h"
#include "View/ZLViewManager.h"

namespace {

using FMLibrary::Guid;
using ZellTest::DocumentTest;
using ZellTest::ParseJson;
using ZellTest::RecordingDocument;
using Notices = std::vector<std::string>;

// Place's Guid begins with 3 and Person's with 6, so Place sorts first; the test on shared names
// depends on that order.
const Guid kPersonId("6C857017-8B69-43D5-BD6A-B4A9B0A4A2EF");
const Guid kPlaceId("3975A244-F199-4179-8361-DCF782167C1D");

class ListsTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        document = NewDocument();
        timeline = document->GetTimeline();
    }

    // Parsing hides key order and the closing newline, so tests that care about the exact text
    // decode it without this.
    Json::Value Decode(const std::string& text) { return ParseJson(FMLibrary::Base64Decode(text)); }

    // Leaves only the entity types Person and Place in the template.
    void KeepPersonAndPlace()
    {
        auto group = document->OpenEventGroup();
        // The types are collected first and deleted afterwards, because deleting inside the loop
        // could change the container being walked.
        std::vector<ZLEntityType*> others;
        for (const auto& [id, type] : document->GetMetaTemplate()->GetTypes()) {
            if (id != kPersonId && id != kPlaceId) {
                others.push_back(type);
            }
        }
        for (ZLEntityType* type : others) {
            timeline->DeleteEntityType(type);
        }
    }

    std::unique_ptr<RecordingDocument> document;
    // Borrowed from the document, so it must not be used once the document is gone.
    ZLTimeline* timeline = nullptr;
};

TEST_F(ListsTest, EveryEntityTypeHasAListEvenWithoutEntities)
{
    KeepPersonAndPlace();
    // A type without entities keeps its key with an empty array, and the text ends in a newline.
    EXPECT_EQ(FMLibrary::Base64Decode(document->EntitiesByTypeJson()), "{\"Person\":[],\"Place\":[]}\n");
    EXPECT_FALSE(document->TimelineContainsEvents());
    EXPECT_FALSE(document->TimelineContainsData());
}

TEST_F(ListsTest, EntriesShowTiesAndPositionsOnTheFirstRangeProperty)
{
    KeepPersonAndPlace();
    ZLEntity* anna = nullptr;
    ZLEntity* zoe = nullptr;
    ZLEvent* birth = nullptr;
    {
        auto group = document->OpenEventGroup();
        // Zoe is made before Anna so that creation order and alphabetical order differ; the checks
        // below tell the two apart.
        zoe = timeline->CreateEntity("Zoe", kPersonId);
        anna = timeline->CreateEntity("Anna", kPersonId);
    }
    EXPECT_FALSE(document->TimelineContainsEvents());
    EXPECT_TRUE(document->TimelineContainsData());
    {
        auto group = document->OpenEventGroup();
        ZellTest::AddEvent(*document, "First", 0);
        ZellTest::AddEvent(*document, "Second", 86400 * 10);
        // Added last of three, so its display id is 3, which the label "3. Birth" further down is
        // built on.
        birth = ZellTest::AddEvent(*document, "Birth", 86400 * 20);
        timeline->SetEntityNotes(anna->GetId(), "Notes");
    }
    EXPECT_TRUE(document->TimelineContainsEvents());
    ASSERT_EQ(birth->GetDisplayId(), "3");
    {
        auto group = document->OpenEventGroup();
        // The tie needs the event's id, hence a later group than the one adding the event. The
        // last argument, false, shows up as the base "end".
        timeline->SetEntityCreateEvent(anna->GetId(), birth->GetId(), "2 days", false);
    }

    // The expected texts are formatted by the same range property, so the test does not fix a
    // particular date or span format.
    ZLRangeProperty* first = document->GetMetaTemplate()->GetFirstRangeProperty();
    const Json::Value lists = Decode(document->EntitiesByTypeJson());
    const Json::Value& people = lists["Person"];
    ASSERT_EQ(people.size(), 2u);
    // By sort order: Zoe was made first.
    EXPECT_EQ(people[0]["entityId"].asString(), zoe->GetId().ToString());
    const Json::Value& tied = people[1];
    EXPECT_EQ(tied["name"].asString(), "Anna");
    EXPECT_EQ(tied["notes"].asString(), "Notes");
    EXPECT_EQ(tied["color"].asString(), anna->GetColor());
    EXPECT_EQ(tied["icon"].asString(), anna->GetEntityType()->GetIcon());
    EXPECT_TRUE(tied["hasCreation"].asBool());
    EXPECT_FALSE(tied["hasDestruction"].asBool());
    EXPECT_EQ(tied["createEvent"]["eventLabel"].asString(), "3. Birth");
    EXPECT_EQ(tied["createEvent"]["baseString"].asString(), "end");
    EXPECT_EQ(tied["createEvent"]["eventId"].asString(), birth->GetId().ToString());
    EXPECT_EQ(tied["createEvent"]["offsetString"].asString(), first->FormatSpan(anna->GetCreateEvent()->GetOffset()));
    // Two empty texts would also compare equal, so the offset is checked for content separately.
    EXPECT_FALSE(tied["createEvent"]["offsetString"].asString().empty());
    EXPECT_EQ(tied["createPosition"].asString(), first->FormatPosition(anna->GetCreatePosition()));
    EXPECT_FALSE(tied["createPosition"].asString().empty());

    const Json::Value& loose = people[0];
    EXPECT_FALSE(loose["hasCreation"].asBool());
    EXPECT_EQ(loose["createEvent"]["eventLabel"].asString(), "");
    EXPECT_EQ(loose["createEvent"]["offsetString"].asString(), "");
    EXPECT_EQ(loose["createEvent"]["baseString"].asString(), "");
    // A missing tie writes its event id as the null Guid, while its other three texts are empty.
    EXPECT_EQ(loose["createEvent"]["eventId"].asString(), "00000000-0000-0000-0000-000000000000");
    EXPECT_EQ(loose["createPosition"].asString(), "");
    EXPECT_EQ(loose["destroyPosition"].asString(), "");

    {
        auto group = document->OpenEventGroup();
        timeline->SortEntitiesByName();
    }
    // Reads the entries as structs, without JSON. After sorting, Anna moves from index 1 to index
    // 0.
    const auto built = document->BuildEntityLists();
    ASSERT_EQ(built.at("Person").size(), 2u);
    EXPECT_EQ(built.at("Person")[0].name, "Anna");
}

TEST_F(ListsTest, TypesSharingANameShareTheLaterTypesList)
{
    KeepPersonAndPlace();
    {
        auto group = document->OpenEventGroup();
        timeline->CreateEntity("Anna", kPersonId);
        // Place comes first in Guid order, so Person's list takes the shared name.
        document->GetMetaTemplate()->GetType(kPlaceId)->SetName("Person");
    }
    const Json::Value lists = Decode(document->EntitiesByTypeJson());
    EXPECT_EQ(lists.getMemberNames(), std::vector<std::string>{"Person"});
    // Had Place's empty list won the shared key, the size here would be 0 instead of 1.
    ASSERT_EQ(lists["Person"].size(), 1u);
    EXPECT_EQ(lists["Person"][0]["name"].asString(), "Anna");
}

TEST_F(ListsTest, TagsAreListedInByteOrderAndTheListNoticeStops)
{
    {
        auto group = document->OpenEventGroup();
        // Holds a duplicate and two spellings that differ in case: both "beta" entries stay, and
        // "Alpha" precedes "alpha" because capitals have lower byte values.
        timeline->SetTags({"beta", "Alpha", "alpha", "beta"});
    }
    EXPECT_EQ(document->TakeNotices().back(), "TagList");
    EXPECT_EQ(FMLibrary::Base64Decode(document->TagListJson()), "[\"Alpha\",\"alpha\",\"beta\",\"beta\"]\n");
    // The flush must not announce the tag list again, since the notice for this change was already
    // taken.
    document->FlushPendingUpdates();
    EXPECT_TRUE(document->TakeNotices().empty());
}

TEST_F(ListsTest, DisplaySettingsAreOneUndoStepBothWays)
{
    ZLViewManager* view = document->GetViewManager();
    const std::string earlier = view->GetDisplaySettingsJson();
    Json::Value changed = ParseJson(earlier);
    changed["skin"] = "light";
    // Flipped rather than set, so the value differs from the current one whatever the default is.
    changed["showEventId"] = !changed["showEventId"].asBool();
    const std::string text = changed.toStyledString();

    document->SetDisplaySettingsJson(text);
    EXPECT_EQ(timeline->GetUIStateValue("DisplaySkin").GetString(), "light");
    const std::string applied = view->GetDisplaySettingsJson();
    // Without a real difference here, the undo checks below would pass even if nothing had been
    // applied.
    EXPECT_NE(applied, earlier);
    ASSERT_TRUE(document->CanUndo());

    // Two settings changed, yet one undo has to restore both; recorded as two steps, one of them
    // would still differ.
    document->Undo();
    EXPECT_EQ(view->GetDisplaySettingsJson(), earlier);
    EXPECT_NE(timeline->GetUIStateValue("DisplaySkin").GetString(), "light");
    document->Redo();
    EXPECT_EQ(view->GetDisplaySettingsJson(), applied);
    document->Undo();
    EXPECT_EQ(view->GetDisplaySettingsJson(), earlier);
}

TEST_F(ListsTest, DisplaySettingsUpdatedSendsAnUpdate)
{
    // Clears the pending tag notice and whatever creating the document recorded, so the list
    // compared below holds just the notice of this call.
    document->GetViewManager()->ClearTagListChanged();
    document->FlushPendingUpdates();
    document->TakeNotices();
    document->DisplaySettingsUpdated();
    EXPECT_EQ(document->TakeNotices(), Notices{"UpdateWebKitJsonData"});
    EXPECT_FALSE(document->CanUndo());
}

TEST_F(ListsTest, TheInspectorAsksWithTheOpenProject)
{
    EXPECT_EQ(document->InspectorEventJson(), FMLibrary::Base64Encode("{\"enabled\":false}\n"));
    ZLEvent* event = nullptr;
    {
        auto group = document->OpenEventGroup();
        event = ZellTest::AddEvent(*document, "A", 0);
        document->GetViewManager()->SetSelectedEventIds({event->GetId()});
    }
    const Json::Value json = Decode(document->InspectorEventJson());
    EXPECT_TRUE(json["enabled"].asBool());
    EXPECT_EQ(json["eventId"].asString(), event->GetId().ToString());

    // A document made without a file or template still answers: the inspector is disabled and the
    // entity lists are an empty object.
    RecordingDocument empty;
    EXPECT_EQ(empty.InspectorEventJson(), FMLibrary::Base64Encode("{\"enabled\":false}\n"));
    EXPECT_EQ(FMLibrary::Base64Decode(empty.EntitiesByTypeJson()), "{}\n");
    EXPECT_FALSE(empty.TimelineContainsData());
}

}  // namespace
