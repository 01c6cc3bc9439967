/*
 * Tests editing entities and bookmarks through the document, together with the undo steps, notices
 * and onboarding marks that go with the edits. The fixture saves a template with an extra
 * "Character" type and a list of onboarding steps to a file, and opens a document from it that
 * records the notices it sends. Tests then call the document with ids as text and check the
 * timeline's objects, the undo count and the saved JSON. The order within an edit matters: the
 * entity manager is told first, and onboarding steps are marked afterwards. Those marks survive an
 * undo, so they are left out where states around entity edits are compared.
 */
#include "Shared/Document/Events/EventOperationsFixture.h"

#include <json/value.h>

#include <functional>

#include "Document/ZLDocumentJson.h"
#include "Document/ZLOnboarding.h"
#include "Library/FMData.h"
#include "Model/ZLBookmark.h"
#include "Model/ZLEntityEventDependency.h"
#include "Model/ZLRelationship.h"

namespace {

using FMLibrary::Guid;
using ZellTest::EventOperationsTest;
using ZellTest::RecordingDocument;

// Written into the template by Document(). The two character steps go with adding a "Character",
// the last one with adding a "Person", and the two age steps with giving an entity a create tie,
// whatever its type.
const std::vector<std::string> kSteps = {"fiction_add_character", "screenplay_add_character",
                                         "fiction_character_age", "generic_person_age", "generic_add_person"};

// Writes down, with each entity manager notice, the onboarding steps complete at that moment.
class EntityDocument : public RecordingDocument {
public:
    using RecordingDocument::RecordingDocument;
    // One entry per notice, holding the completed steps joined by commas. An empty entry means
    // that none was complete when the notice came.
    std::vector<std::string> stepsAtNotice;

    void ManageEntitiesDataUpdateRequired() override
    {
        // The base class records the notice for TakeNotices(), so it has to run here too.
        RecordingDocument::ManageEntitiesDataUpdateRequired();
        stepsAtNotice.push_back(ReadOnboardingStepsComplete());
    }
};

class DocumentEntitiesTest : public EventOperationsTest {
protected:
    // The built-in template with a "Character" type and the onboarding steps above.
    std::unique_ptr<EntityDocument> Document()
    {
        auto metaTemplate = ZLTemplate::CreateDefault();
        auto character = ZLEntityType_Auto::Create(false, 20, Guid::NewGuid(), "Character", "person", "iconRed", {});
        // The role is built with a pointer to its type, so it is added while the local variable
        // still holds that type; the next statement moves it into the template.
        character->AddRole(ZLRole_Auto::Create(character.get(), false, false, true, true, false, 0, Guid::NewGuid(),
                                               "Character", "circle"));
        metaTemplate->AddType(std::move(character));
        auto root = metaTemplate->ToXml();
        // The steps are added to the XML after the template has been written out to it, so the
        // document gets them by loading the file.
        auto* onboarding = root->AddChild("Onboarding");
        for (const std::string& step : kSteps) {
            onboarding->AddChild("Task", step);
        }
        const std::string path = PathFor("entities.zelltemplate");
        ErrorReport error;
        // The XML tree is handed over to the new XML document here, so root must not be used
        // afterwards.
        EXPECT_TRUE(FMLibrary::FMXmlDocument::Create(std::move(root))->SaveFile(path, error)) << error.message;
        auto document = std::make_unique<EntityDocument>(path, true, error);
        EXPECT_EQ(error.code, 0) << error.message;
        // Opening a document may leave updates waiting. They are run and their notices thrown
        // away, so that a test sees just the notices of its own edits.
        document->FlushPendingUpdates();
        document->TakeNotices();
        return document;
    }

    // The name must be that of a type in the document, because the lookup result is used without a
    // check.
    static std::string TypeId(const ZLDocument& document, const std::string& name)
    {
        return TypeNamed(document, name)->GetId().ToString();
    }

    // Gives null when no entity has the name, which tests use to see that nothing was made.
    static ZLEntity* Entity(const ZLDocument& document, const std::string& name)
    {
        return document.GetTimeline()->FindEntityByName(name);
    }

    static std::string IdOf(const ZLEntity* entity) { return entity->GetId().ToString(); }

    // The saved timeline without the onboarding suggestions, whose marks are not undone.
    std::string ModelJson(ZLDocument& document)
    {
        Json::Value json;
        EXPECT_TRUE(ParseJsonText(SavedJson(document), json));
        json.removeMember("suggestions");
        // Written as text so that two states can be compared as plain strings, with a readable
        // difference on failure.
        return StyledJsonText(json);
    }
};

TEST_F(DocumentEntitiesTest, EachEditIsOneUndoStepAndTellsTheEntityManagerAtOnce)
{
    auto document = Document();
    const ZLEvent* event = Place(*document, "Battle", 10 * kDay, kDay);
    ZLEntity* ann = MakeEntity(*document, "Ann", "Person");
    const std::string ann_id = IdOf(ann);
    // Gives the entity a relationship, so that the delete at the end of the table has one to take
    // along.
    document->AddRelationshipToEntity(Id(event), ann_id, FirstRole(ann->GetEntityType())->GetId().ToString(), 1.0);
    document->TakeNotices();

    // The name labels failures, run makes the edit and done tells whether it took effect.
    struct Edit {
        const char* name;
        std::function<void()> run;
        std::function<bool()> done;
    };
    // The rows run in this order on the same entity, and each starts from the result of the one
    // before. Delete has to stay last, since the earlier rows read through the entity pointer.
    const std::vector<Edit> edits = {
        {"name", [&] { document->SetEntityName(ann_id, "Anna"); }, [&] { return ann->GetName() == "Anna"; }},
        {"notes", [&] { document->SetEntityNotes(ann_id, "a note"); }, [&] { return ann->GetNotes() == "a note"; }},
        {"colour", [&] { document->SetEntityColor(ann_id, "peach"); }, [&] { return ann->GetColor() == "peach"; }},
        {"create event", [&] { document->SetEntityCreateEvent(ann_id, Id(event), "1 day", true); },
         [&] { return ann->GetCreateEvent() && ann->GetCreateEvent()->GetEvent() == event; }},
        {"destroy event", [&] { document->SetEntityDestroyEvent(ann_id, Id(event), "", false); },
         [&] { return ann->GetDestroyEvent() && ann->GetDestroyEvent()->GetEvent() == event; }},
        {"create position", [&] { document->SetEntityCreatePosition(ann_id, "1 January 2000"); },
         [&] { return ann->GetCreateRangePosition() != nullptr; }},
        {"destroy position", [&] { document->SetEntityDestroyPosition(ann_id, "1 January 2010"); },
         [&] { return ann->GetDestroyRangePosition() != nullptr; }},
        {"delete", [&] { document->DeleteEntity(ann_id); }, [&] { return Entity(*document, "Ann") == nullptr; }},
    };
    for (const Edit& edit : edits) {
        // Taken anew for each row, because the redo at the end of the previous one keeps its
        // change.
        const std::string before = ModelJson(*document);
        const int undoBefore = UndoCount(*document);
        edit.run();
        EXPECT_TRUE(edit.done()) << edit.name;
        const std::vector<std::string> notices = document->TakeNotices();
        ASSERT_FALSE(notices.empty()) << edit.name;
        EXPECT_EQ(notices.front(), "ManageEntities") << edit.name << ": sent before the group's end";
        // Being first and being sent once are separate checks: a second notice at the end of the
        // group would pass the line above but fail here.
        EXPECT_EQ(CountOf(notices, "ManageEntities"), 1) << edit.name;
        // Also holds for edits that set several things at once, such as an event tie with its "1
        // day" offset.
        EXPECT_EQ(UndoCount(*document), undoBefore + 1) << edit.name;
        document->Undo();
        EXPECT_EQ(ModelJson(*document), before) << edit.name;
        // Puts the edit back for the next row and drops the notices of the undo and redo, so that
        // the next row's first notice is its own.
        document->Redo();
        document->TakeNotices();
    }
    EXPECT_TRUE(event->GetRelationships().empty()) << "the deleted entity's relationships went first";

    // Untying, on an entity of its own.
    ZLEntity* bob = MakeEntity(*document, "Bob", "Person");
    // A new entity is needed because the last redo has deleted the first one.
    document->SetEntityCreateEvent(IdOf(bob), Id(event), "", true);
    document->SetEntityDestroyEvent(IdOf(bob), Id(event), "", false);
    document->RemoveEntityCreateEvent(IdOf(bob));
    document->RemoveEntityDestroyEvent(IdOf(bob));
    EXPECT_EQ(bob->GetCreateEvent(), nullptr);
    EXPECT_EQ(bob->GetDestroyEvent(), nullptr);
}

TEST_F(DocumentEntitiesTest, ACreateTieMarksTheAgeStepsAfterTheNotice)
{
    auto document = Document();
    ZLEntity* ann = MakeEntity(*document, "Ann", "Person");
    document->SetEntityCreatePosition(IdOf(ann), "1 January 2000");
    // A single empty entry shows two things: the edit sent one notice, and no step was marked yet
    // at that moment. Marking before the notice would put the step names in here.
    EXPECT_EQ(document->stepsAtNotice, std::vector<std::string>{""});
    // Both age steps are marked although the entity is a "Person" and not a "Character".
    EXPECT_EQ(ReadOnboardingStepsComplete(), "fiction_character_age,generic_person_age");
    EXPECT_TRUE(document->GetTimeline()->IsSuggestionComplete("generic_person_age"));
}

TEST_F(DocumentEntitiesTest, AddEntitySetsEverythingInOneStepAndMarksItsTypesSteps)
{
    auto document = Document();
    const int undoBefore = UndoCount(*document);
    const std::string before = ModelJson(*document);
    // The null id counts as no create event, so the create date is used. The destroy event and
    // destroy date are both empty, so no destroy tie is made.
    document->AddEntity("Jane", TypeId(*document, "Character"), "the heroine", "mint", Guid().ToString(), "", false,
                        "1 May 1990", "", "", false, "");
    ZLEntity* jane = Entity(*document, "Jane");
    // Stops the test if the entity was not made, since the lines below read through the pointer.
    ASSERT_NE(jane, nullptr);
    EXPECT_EQ(jane->GetNotes(), "the heroine");
    EXPECT_EQ(jane->GetColor(), "mint");
    ASSERT_NE(jane->GetCreateRangePosition(), nullptr);
    EXPECT_EQ(Axis(*document)->FormatPosition(jane->GetCreateRangePosition()), "Tue 1 May 1990");
    EXPECT_EQ(jane->GetDestroyRangePosition(), nullptr) << "an empty date sets no destroy tie";
    // The steps are listed in the order they were completed: the age steps come from setting the
    // create date, and the steps for adding a character follow.
    EXPECT_EQ(CompletedOnboardingSteps(), (std::vector<std::string>{"fiction_character_age", "generic_person_age",
                                                                    "fiction_add_character",
                                                                    "screenplay_add_character"}));
    // Name, notes, colour and create tie together make one undo step, so the single undo below
    // must bring back the state from before.
    EXPECT_EQ(UndoCount(*document), undoBefore + 1);
    document->Undo();
    EXPECT_EQ(ModelJson(*document), before);

    // Ties to events, by their ids.
    const ZLEvent* start = Place(*document, "Start", 0, kDay);
    const ZLEvent* end = Place(*document, "End", 5 * kDay, kDay);
    // The create event is named here, so the text in the date argument is not used, even though it
    // is no date at all.
    document->AddEntity("Rex", TypeId(*document, "Person"), "", "", Id(start), "1 day", true, "ignored", Id(end), "",
                        false, "");
    ZLEntity* rex = Entity(*document, "Rex");
    ASSERT_NE(rex, nullptr);
    EXPECT_EQ(rex->GetCreateEvent()->GetEvent(), start);
    EXPECT_EQ(rex->GetDestroyEvent()->GetEvent(), end);
    EXPECT_EQ(rex->GetCreateRangePosition(), nullptr);
    // The type decides the step: a "Person" completes this one, while the "Character" above
    // completed the two character steps.
    EXPECT_TRUE(IsOnboardingStepComplete("generic_add_person"));
}

TEST_F(DocumentEntitiesTest, ATakenNameOrAnUnknownTypeMakesNothing)
{
    auto document = Document();
    MakeEntity(*document, "Ann", "Person");
    const int undoBefore = UndoCount(*document);
    const size_t entitiesBefore = document->GetTimeline()->GetEntities().size();
    const ZLEvent* event = Place(*document, "E", 0, kDay);
    // With an event selected, a refused call that still related the selection would show up in the
    // event's relationships.
    Select(*document, {event});
    // Counted after placing the event, so that a difference later can come from the refused calls
    // only.
    const int undoAfterPlace = UndoCount(*document);
    const std::string roleId = FirstRole(TypeNamed(*document, "Person"))->GetId().ToString();

    // The name is taken by a "Person" but asked for as a "Character": names must be unique across
    // types.
    document->AddEntity("Ann", TypeId(*document, "Character"), "notes", "mint", "", "", false, "1 May 1990", "", "",
                        false, "");
    // A newly made id belongs to no type in the document, so the call is refused although the name
    // is free.
    document->AddEntity("Zed", Guid::NewGuidString(), "notes", "mint", "", "", false, "1 May 1990", "", "", false, "");
    document->AddEntityForType("Ann", TypeId(*document, "Person"), true, roleId, "", "", false, "1 May 1990");
    document->AddEntityForType("Zed", Guid::NewGuidString(), true, roleId, "", "", false, "1 May 1990");
    EXPECT_EQ(UndoCount(*document), undoAfterPlace);
    EXPECT_EQ(document->GetTimeline()->GetEntities().size(), entitiesBefore);
    EXPECT_TRUE(event->GetRelationships().empty());
    // The calls passed a create date, which would have marked the age steps had an entity been
    // made.
    EXPECT_EQ(ReadOnboardingStepsComplete(), "");
    EXPECT_EQ(CountOf(document->TakeNotices(), "ManageEntities"), 0);
    // Placing the event took one step and selecting it none.
    EXPECT_EQ(undoAfterPlace, undoBefore + 1);
}

TEST_F(DocumentEntitiesTest, AddEntityForTypeRelatesTheSelectionAndTiesToAnExistingEvent)
{
    auto document = Document();
    const ZLEvent* a = Place(*document, "A", 0, kDay);
    const ZLEvent* b = Place(*document, "B", kDay, kDay);
    // The selection is an input of the calls below: with the flag set, the new entity is related
    // to the selected events.
    Select(*document, {a, b});
    const ZLRole* role = FirstRole(TypeNamed(*document, "Person"));

    // Passes both an event and a date for the create tie, to see which is used.
    document->AddEntityForType("Ann", TypeId(*document, "Person"), true, role->GetId().ToString(), Id(b), "", false,
                               "1 May 1990");
    ZLEntity* ann = Entity(*document, "Ann");
    ASSERT_NE(ann, nullptr);
    for (const ZLEvent* event : {a, b}) {
        // The count has to be exactly one before the first entry is read below.
        ASSERT_EQ(event->GetRelationships().size(), 1u);
        EXPECT_EQ(event->GetRelationships().begin()->second->GetRole(), role);
    }
    ASSERT_NE(ann->GetCreateEvent(), nullptr);
    EXPECT_EQ(ann->GetCreateEvent()->GetEvent(), b);
    EXPECT_EQ(ann->GetCreateRangePosition(), nullptr) << "the event wins over the date";
    // The age steps come before the add step here too, as the create tie is set before the adding
    // is marked.
    EXPECT_EQ(CompletedOnboardingSteps(),
              (std::vector<std::string>{"fiction_character_age", "generic_person_age", "generic_add_person"}));

    // An event id that names nothing falls back to the date; without the flag nothing is related.
    document->AddEntityForType("Bob", TypeId(*document, "Person"), false, role->GetId().ToString(),
                               Guid::NewGuidString(), "", false, "1 May 1990");
    ZLEntity* bob = Entity(*document, "Bob");
    ASSERT_NE(bob, nullptr);
    EXPECT_NE(bob->GetCreateRangePosition(), nullptr);
    // Both events are still selected, so the count would have gone from 1 to 2 had the second
    // entity been related as well.
    EXPECT_EQ(a->GetRelationships().size(), 1u);
}

TEST_F(DocumentEntitiesTest, BookmarksAreAddedRenamedRemovedAndSortedInTheSavedState)
{
    auto document = Document();
    const std::string before = SavedJson(*document);
    document->AddBookmark("Zulu", 100, 2.5);
    document->AddBookmark("Alpha", 200, 1.0);
    ASSERT_EQ(document->GetTimeline()->GetBookmarks().size(), 2u);
    // The container is not ordered by name, so the first entry may be either bookmark. With
    // exactly two, which the check above ensures, the other one is the next entry.
    const ZLBookmark* zulu = document->GetTimeline()->GetBookmarks().begin()->second;
    if (zulu->GetName() != "Zulu") {
        zulu = std::next(document->GetTimeline()->GetBookmarks().begin())->second;
    }
    EXPECT_EQ(zulu->GetTimestamp(), 100);
    EXPECT_EQ(zulu->GetUnitScale(), 2.5);

    document->RenameBookmark(zulu->GetId().ToString(), "Yankee");
    // Read through the old pointer: renaming changes the bookmark in place and does not replace
    // it.
    EXPECT_EQ(zulu->GetName(), "Yankee");
    // The pointer must not be used after this, as its bookmark has left the timeline.
    document->RemoveBookmark(zulu->GetId().ToString());
    EXPECT_EQ(document->GetTimeline()->GetBookmarks().size(), 1u);
    // Four undos for four edits: two additions, one rename and one removal. An edit that took more
    // than one step would leave the state different from the start.
    for (int i = 0; i < 4; ++i) {
        document->Undo();
    }
    EXPECT_EQ(SavedJson(*document), before);

    const int undoBefore = UndoCount(*document);
    document->SortBookmarksByName();
    EXPECT_EQ(document->GetTimeline()->GetUIStateValue("BookmarkSortByName").GetString(), "1");
    document->SortBookmarksByDate();
    const FMLibrary::FMData stored = document->GetTimeline()->GetUIStateValue("BookmarkSortByName");
    // Sorting by date stores "0" instead of removing the key, so the choice stays explicit in the
    // saved state.
    EXPECT_EQ(stored.GetString(), "0");
    EXPECT_EQ(stored.GetType(), "number");
    EXPECT_NE(SavedJson(*document).find("BookmarkSortByName"), std::string::npos) << "saved with the timeline";
    EXPECT_EQ(UndoCount(*document), undoBefore) << "the order is view state";
}

}
