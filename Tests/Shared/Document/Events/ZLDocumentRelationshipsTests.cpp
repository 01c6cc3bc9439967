/*
 * Checks how a document links events to entities and tags, and what those edits do to the undo
 * history. A test opens a document, places one or two events on its timeline, calls the document's
 * editing methods with id texts, and reads the outcome from the events and the timeline. The event
 * pointers are taken once and read again after later edits, so those edits have to change the
 * events in place. Undo counts taken before and after tell a call that made a step from one that
 * was refused.
 */
#include "EventOperationsFixture.h"

#include "Document/ZLOnboarding.h"
#include "Model/ZLRelationship.h"

namespace {

using FMLibrary::Guid;
using ZellTest::EventOperationsTest;
using ZellTest::RecordingDocument;

class DocumentRelationshipsTest : public EventOperationsTest {
protected:
    // The template lists two arc steps, a person step and a category step, so a test can see which
    // of them an entity completes and which stay open. The error code is checked with EXPECT,
    // because ASSERT cannot be used in a function that returns a value.
    std::unique_ptr<RecordingDocument> DocumentWithSteps()
    {
        ErrorReport error;
        auto document = Open(WriteTemplateFile("steps.zelltemplate",
                                               {"fiction_divide_arcs", "screenplay_divide_arcs", "generic_assign_person",
                                                "generic_divide_category"}),
                             true, error);
        EXPECT_EQ(error.code, 0);
        return document;
    }

    // The entities come in the order of the event's relationship container. The tests compare
    // lists of at most one entity, so they do not depend on that order.
    static std::vector<const ZLEntity*> EntitiesOf(const ZLEvent* event)
    {
        std::vector<const ZLEntity*> entities;
        for (const auto& [id, relationship] : event->GetRelationships()) {
            entities.push_back(relationship->GetEntity());
        }
        return entities;
    }
};

TEST_F(DocumentRelationshipsTest, RelatingToAnEntityCompletesTheStepsOfItsType)
{
    auto document = DocumentWithSteps();
    const ZLEvent* a = Place(*document, "A", 0, kDay);
    const ZLEvent* b = Place(*document, "B", kDay, kDay);
    const ZLEntity* place = MakeEntity(*document, "Rome", "Place");
    const ZLEntity* arc = MakeEntity(*document, "Main plot", "Arc");
    const std::string placeRole = FirstRole(place->GetEntityType())->GetId().ToString();
    const std::string arcRole = FirstRole(arc->GetEntityType())->GetId().ToString();
    const int undoBefore = UndoCount(*document);

    // One call relates both events, and the count below shows that it makes a single undo step,
    // not one for each event.
    document->AddRelationshipToEntity(Ids({a, b}), place->GetId().ToString(), placeRole, 1.0);
    EXPECT_EQ(EntitiesOf(a), std::vector<const ZLEntity*>{place});
    EXPECT_EQ(EntitiesOf(b), std::vector<const ZLEntity*>{place});
    EXPECT_EQ(ReadOnboardingStepsComplete(), "") << "a place completes nothing";
    EXPECT_EQ(UndoCount(*document), undoBefore + 1);

    // The steps follow the entity, also for an empty list.
    document->AddRelationshipToEntity("", arc->GetId().ToString(), arcRole, 1.0);
    // Of the four steps in the template only the two arc ones are done, in the template's order.
    // The person step stays open because no person has been related.
    EXPECT_EQ(ReadOnboardingStepsComplete(), "fiction_divide_arcs,screenplay_divide_arcs");
    EXPECT_FALSE(document->GetTimeline()->IsSuggestionComplete("generic_assign_person"));

    document->RemoveRelationshipToEntity(Ids({a, b}), place->GetId().ToString());
    EXPECT_TRUE(EntitiesOf(a).empty());
    EXPECT_TRUE(EntitiesOf(b).empty());
}

TEST_F(DocumentRelationshipsTest, ANewEntityIsFoundByNameOrMadeInTheRolesType)
{
    auto document = NewDocument();
    const ZLEvent* a = Place(*document, "A", 0, kDay);
    const ZLEvent* b = Place(*document, "B", kDay, kDay);
    const ZLEntityType* person = TypeNamed(*document, "Person");
    const std::string personRole = FirstRole(person)->GetId().ToString();
    // Later counts are compared with this one, so the test does not depend on whether a new
    // document starts with entities.
    const size_t entitiesBefore = document->GetTimeline()->GetEntities().size();

    // No type is passed: Ann becomes a Person because the given role belongs to that type.
    document->AddRelationshipToNewEntity(Id(a), "Ann", personRole, 1.0);
    ZLEntity* ann = document->GetTimeline()->FindEntityByName("Ann");
    ASSERT_NE(ann, nullptr);
    EXPECT_EQ(ann->GetEntityType(), person);
    EXPECT_EQ(EntitiesOf(a), std::vector<const ZLEntity*>{ann});

    document->AddRelationshipToNewEntity(Id(b), "Ann", personRole, 1.0);
    EXPECT_EQ(EntitiesOf(b), std::vector<const ZLEntity*>{ann});
    EXPECT_EQ(document->GetTimeline()->GetEntities().size(), entitiesBefore + 1) << "the entity is reused";

    // A name of another type's entity, and a role that names nothing: nothing changes.
    MakeEntity(*document, "Rome", "Place");
    // Counted after Rome is made, so that only the three refused calls below could alter it.
    const int undoBefore = UndoCount(*document);
    document->AddRelationshipToNewEntity(Id(a), "Rome", personRole, 1.0);
    document->AddRelationshipToNewEntity(Id(a), "Bob", Guid::NewGuidString(), 1.0);
    document->AddRelationshipToNewEntity(Id(a), "Bob", "", 1.0);
    EXPECT_EQ(EntitiesOf(a), std::vector<const ZLEntity*>{ann});
    EXPECT_EQ(document->GetTimeline()->FindEntityByName("Bob"), nullptr);
    EXPECT_EQ(UndoCount(*document), undoBefore);

    // The timeline now holds Ann and Rome, two more than at the start, and the two undos leave one
    // of them. The refused calls added no steps, so the undos reach real edits at once.
    document->Undo();
    document->Undo();
    EXPECT_EQ(document->GetTimeline()->GetEntities().size(), entitiesBefore + 1);
}

TEST_F(DocumentRelationshipsTest, RemovingARoleTakesOnlyItsRelationships)
{
    auto document = NewDocument();
    const ZLEvent* a = Place(*document, "A", 0, kDay);
    const ZLEntity* ann = MakeEntity(*document, "Ann", "Person");
    const ZLEntity* rome = MakeEntity(*document, "Rome", "Place");
    const std::string personRole = FirstRole(ann->GetEntityType())->GetId().ToString();
    document->AddRelationshipToEntity(Id(a), ann->GetId().ToString(), personRole, 1.0);
    document->AddRelationshipToEntity(Id(a), rome->GetId().ToString(),
                                      FirstRole(rome->GetEntityType())->GetId().ToString(), 0.5);
    // The role id alone decides what goes. Rome is related through a role of the Place type and
    // therefore stays.
    document->RemoveRelationshipsForRole(Id(a), personRole);
    EXPECT_EQ(EntitiesOf(a), std::vector<const ZLEntity*>{rome});
}

TEST_F(DocumentRelationshipsTest, TagTextsAreSplitAtCommasAndTrimmed)
{
    auto document = NewDocument();
    const ZLEvent* a = Place(*document, "A", 0, kDay);
    const ZLEvent* b = Place(*document, "B", kDay, kDay);
    const int undoBefore = UndoCount(*document);
    // The commas give four pieces, which trim to "red", "blue", "" and "". The two empty ones fall
    // together, so each event ends with three tags, one of them empty.
    document->AddTags(Ids({a, b}), " red , blue,,  \t");
    for (const ZLEvent* event : {a, b}) {
        EXPECT_EQ(event->GetTags(), (std::vector<std::string>{"red", "blue", ""})) << event->GetTitle();
    }
    EXPECT_EQ(UndoCount(*document), undoBefore + 1);

    // The list's spelling wins for a known tag.
    document->AddTags(Id(a), "RED,\tgreen");
    EXPECT_EQ(a->GetTags(), (std::vector<std::string>{"red", "blue", "", "green"}));

    document->RemoveTag(Ids({a, b}), "blue");
    EXPECT_EQ(b->GetTags(), (std::vector<std::string>{"red", ""}));
    // The given list replaces the event's tags instead of adding to them, so "red" and the empty
    // tag are gone from the second event.
    document->SetEventsTags(Id(b), {"x", "y"});
    EXPECT_EQ(b->GetTags(), (std::vector<std::string>{"x", "y"}));
    document->RemoveTagFromAllEvents("red");
    EXPECT_EQ(a->GetTags(), (std::vector<std::string>{"", "green"}));
}

TEST_F(DocumentRelationshipsTest, EditingATagGivesTheEventsThatHadTheSecondTheFirst)
{
    auto document = NewDocument();
    const ZLEvent* a = Place(*document, "A", 0, kDay);
    const ZLEvent* b = Place(*document, "B", kDay, kDay);
    document->AddTags(Id(a), "draft");
    document->AddTags(Id(b), "final");
    // The first argument is the new text and the second the one to look for. "Draft" finds
    // "draft", so case does not matter in the search, and an event with another tag is left alone.
    document->EditTagInAllEvents("done", "Draft");
    EXPECT_EQ(a->GetTags(), std::vector<std::string>{"done"});
    EXPECT_EQ(b->GetTags(), std::vector<std::string>{"final"});
    // The timeline keeps a tag list of its own, which has to take up the new text along with the
    // events.
    const auto& tags = document->GetTimeline()->GetTags();
    EXPECT_NE(std::find(tags.begin(), tags.end(), "done"), tags.end());
}

}
