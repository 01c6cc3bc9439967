/*
 * Drives the document's event operations on small timelines and reads the outcome back from the
 * events, the selection, the undo count and the recorded notices. Tests put events at known axis
 * positions, name them to the document by Guid text, several joined by commas, and then call one
 * operation or a short run of them. The rule checked throughout is that a call which changes
 * something adds one undo step, and a call which is refused or has nothing to act on adds none.
 * Undo counts are therefore read after the setup and compared with the count after the call.
 */
#include "EventOperationsFixture.h"

#include <functional>

#include "Document/ZLOnboarding.h"
#include "Model/Calendar/ZLTimeSpan.h"
#include "Model/ZLProperty.h"
#include "Model/ZLRelationship.h"
#include "Model/ZLValue.h"

namespace {

using FMLibrary::Guid;
using Notices = std::vector<std::string>;
using ZellTest::EventOperationsTest;
using ZellTest::RecordingDocument;

// Adds nothing to the fixture; it only gives these tests a suite name of their own.
class DocumentEventsTest : public EventOperationsTest {};

TEST_F(DocumentEventsTest, AddEventSelectsItAloneAndCompletesTheAddEventSteps)
{
    ErrorReport error;
    // Two of the three suggestions belong to adding an event. "other" is the control that has to
    // stay incomplete.
    auto document = Open(WriteTemplateFile("steps.zelltemplate", {"generic_add_event", "pm_add_event", "other"}),
                         true, error);
    ASSERT_EQ(error.code, 0);
    const ZLEvent* earlier = Place(*document, "Earlier", 0, kDay);
    // With an event already selected, the later comparison shows that adding replaces the
    // selection instead of extending it.
    Select(*document, {earlier});
    const int undoBefore = UndoCount(*document);

    // The last argument is a JSON object of relationships. An event without any still needs "{}",
    // because an empty text is refused.
    ZLEvent* event = document->AddEvent("Launch", "", "", false, "3 March 2020", "2 days", "{}");
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->GetTitle(), "Launch");
    EXPECT_TRUE(event->GetRelationships().empty());
    EXPECT_EQ(document->GetViewManager()->GetSelectedEventIds(), std::vector<Guid>{event->GetId()});
    // Marking the suggestions complete must not show up as a second undo step beside the new
    // event.
    EXPECT_EQ(UndoCount(*document), undoBefore + 1);
    EXPECT_EQ(CountOf(document->TakeNotices(), "UpdateWebKitJsonData"), 1);
    EXPECT_TRUE(document->GetTimeline()->IsSuggestionComplete("generic_add_event"));
    EXPECT_TRUE(document->GetTimeline()->IsSuggestionComplete("pm_add_event"));
    EXPECT_FALSE(document->GetTimeline()->IsSuggestionComplete("other"));
    // The text is compared whole, so the order counts too: pm_add_event comes first although the
    // template lists generic_add_event first.
    EXPECT_EQ(ReadOnboardingStepsComplete(), "pm_add_event,generic_add_event");

    ASSERT_NE(document->AddEvent("Again", "", "", false, "4 March 2020", "1 day", "{}"), nullptr);
    EXPECT_EQ(ReadOnboardingStepsComplete(), "pm_add_event,generic_add_event") << "a second event marks nothing new";

    document->Undo();
    // Three events stand on the timeline here. Two undos take away "Again" and "Launch" and leave
    // "Earlier", which gives the size of 1.
    document->Undo();
    EXPECT_EQ(document->GetTimeline()->GetEvents().size(), 1u) << "each add is one undo step, marks aside";
}

// A refused add returns null and leaves the document as it was, down to its modified flag.
TEST_F(DocumentEventsTest, AddEventRefusesWhatItCannotReadAndLeavesNoUndoStep)
{
    auto document = NewDocument();
    const int undoBefore = UndoCount(*document);
    struct Case {
        const char* start;
        const char* duration;
        const char* relationships;
    };
    // The first four cases have a readable start and duration, so only the relationships can be
    // the cause: broken JSON, no text, and an array and a number, which are valid JSON but not
    // objects. The last case turns this round, with a good "{}" and a start that is no date.
    for (const Case& refused : {Case{"3 March 2020", "1 day", "not json"}, Case{"3 March 2020", "1 day", ""},
                                Case{"3 March 2020", "1 day", "[]"}, Case{"3 March 2020", "1 day", "7"},
                                Case{"no date at all", "1 day", "{}"}}) {
        EXPECT_EQ(document->AddEvent("X", "", "", false, refused.start, refused.duration, refused.relationships),
                  nullptr)
            << refused.start << " / " << refused.duration << " / " << refused.relationships;
    }
    EXPECT_TRUE(document->GetTimeline()->GetEvents().empty());
    EXPECT_EQ(UndoCount(*document), undoBefore);
    // The document is new, so a refused add that was made and then taken back could still show
    // here as a modification.
    EXPECT_FALSE(document->IsModified());
}

TEST_F(DocumentEventsTest, AddEventRelatesTheListedEntitiesAndSkipsWrongTypedMembers)
{
    auto document = NewDocument();
    ZLEntity* ann = MakeEntity(*document, "Ann", "Person");
    ZLEntity* rome = MakeEntity(*document, "Rome", "Place");
    const ZLEntityType* person = TypeNamed(*document, "Person");
    const ZLEntityType* place = TypeNamed(*document, "Place");
    // A role Guid, an entity type's Guid standing for its first role, and members of the wrong
    // shape that are skipped.
    const std::string relationships = "{\"" + FirstRole(person)->GetId().ToString() + "\": [\"" +
                                      ann->GetId().ToString() + "\", 5], \"" + place->GetId().ToString() +
                                      "\": [\"" + rome->GetId().ToString() + "\"], \"x\": 3}";
    // Wrong members are dropped one by one and do not refuse the event, unlike a text that is no
    // JSON object at all.
    ZLEvent* event = document->AddEvent("Meeting", "", "", false, "1 May 2021", "1 hour", relationships);
    ASSERT_NE(event, nullptr);
    // Ann comes in through the role's Guid and Rome through the type's Guid. The 5 beside Ann and
    // the member "x" add nothing, so two relationships remain.
    EXPECT_EQ(event->GetRelationships().size(), 2u);
}

TEST_F(DocumentEventsTest, EmbeddingStartsTheParentAtTheFirstSelectedEventThenSpansAll)
{
    auto document = NewDocument();
    const ZLEvent* first = Place(*document, "First", 10 * kDay, kDay);
    const ZLEvent* second = Place(*document, "Second", 20 * kDay, 2 * kDay);
    const ZLEvent* third = Place(*document, "Third", 30 * kDay, kDay);
    // The selection is given out of time order, so that the parent's start has to come from the
    // earliest event and not from the one listed first.
    Select(*document, {second, third, first});
    const int undoBefore = UndoCount(*document);

    ZLEvent* parent = document->EmbedSelectedEventsInNewParent("Act one", "", "");
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(parent->GetChildren().size(), 3u);
    EXPECT_EQ(first->GetParent(), parent);
    EXPECT_EQ(Start(*document, parent), 10 * kDay);
    // The children cover days 10 to 11, 20 to 22 and 30 to 31, so the parent has to end at 31,
    // where the last child ends.
    EXPECT_EQ(End(*document, parent), 31 * kDay);
    EXPECT_EQ(document->GetViewManager()->GetSelectedEventIds(), std::vector<Guid>{parent->GetId()});
    EXPECT_EQ(UndoCount(*document), undoBefore + 1);
    EXPECT_EQ(CountOf(document->TakeNotices(), "UpdateWebKitJsonData"), 1);

    // One undo has to remove the parent and also return its children to the top level. The parent
    // pointer is not used after this.
    document->Undo();
    EXPECT_EQ(document->GetTimeline()->GetEvents().size(), 3u);
    EXPECT_EQ(first->GetParent(), nullptr);
}

// Embedding a child into a new parent which itself goes under the old one must give the chain
// Outer, Middle, Inner.
TEST_F(DocumentEventsTest, EmbeddingTheParentsStartPlacesItUnderTheGivenParent)
{
    auto document = NewDocument();
    ZLEvent* outer = Place(*document, "Outer", 0, 100 * kDay);
    const ZLEvent* inner = Place(*document, "Inner", 40 * kDay, kDay);
    // The events to move come first and their new parent second.
    document->SetEventsParent(Id(inner), Id(outer), false);
    Select(*document, {inner});

    ZLEvent* parent = document->EmbedSelectedEventsInNewParent("Middle", "", Id(outer));
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(parent->GetParent(), outer);
    EXPECT_EQ(inner->GetParent(), parent);
    // Outer starts at 0 and Inner at day 40, so this value can only have come from the embedded
    // event.
    EXPECT_EQ(Start(*document, parent), 40 * kDay) << "stored start from the formatted first start";
}

TEST_F(DocumentEventsTest, EmbeddingNothingOrDeletingNothingLeavesNoUndoStep)
{
    auto document = NewDocument();
    // Placing an event does not select it. The three calls below depend on that, since they must
    // find an empty selection on a timeline that is not empty.
    Place(*document, "Alone", 0, kDay);
    const int undoBefore = UndoCount(*document);
    EXPECT_EQ(document->EmbedSelectedEventsInNewParent("Parent", "", ""), nullptr);
    document->DeleteSelectedEvents();
    // The duration is a readable one, so the empty selection is the only reason for nothing to
    // move.
    document->MoveSelectedEventsByDuration("1 day");
    EXPECT_EQ(UndoCount(*document), undoBefore);
    EXPECT_EQ(document->GetTimeline()->GetEvents().size(), 1u);
}

TEST_F(DocumentEventsTest, DeletingASelectedParentAndChildRemovesBothAndEmptiesTheSelection)
{
    auto document = NewDocument();
    const ZLEvent* parent = Place(*document, "Parent", 0, 10 * kDay);
    const ZLEvent* child = Place(*document, "Child", kDay, kDay);
    const ZLEvent* other = Place(*document, "Other", 50 * kDay, kDay);
    document->SetEventsParent(Id(child), Id(parent), false);
    // The child is selected together with its own parent, so the deletion meets an event whose
    // parent is going in the same step.
    Select(*document, {parent, child});
    EXPECT_EQ(document->GetSelectedEventCount(), 2);

    document->DeleteSelectedEvents();
    ASSERT_EQ(document->GetTimeline()->GetEvents().size(), 1u);
    // The map holds the event as its value. Comparing the pointer shows that the unselected event
    // is the one left, not just that one is left.
    EXPECT_EQ(document->GetTimeline()->GetEvents().begin()->second, other);
    EXPECT_EQ(document->GetSelectedEventCount(), 0);
    EXPECT_EQ(CountOf(document->TakeNotices(), "UpdateWebKitJsonData"), 1);

    // Both deletions belong to one step, so a single undo goes from one event back to three.
    document->Undo();
    EXPECT_EQ(document->GetTimeline()->GetEvents().size(), 3u);
}

TEST_F(DocumentEventsTest, TimeSpanMovesActOnADateAxisOnly)
{
    // The fourth argument counts the days, as the dated event's move from day 10 to day 11 shows.
    const ZLTimeSpan oneDay(0, 0, 0, 1, 0, 0, 0);
    auto dates = NewDocument();
    const ZLEvent* onDates = Place(*dates, "Dated", 10 * kDay, kDay);
    dates->MoveEventsByTimeSpan(Id(onDates), oneDay);
    dates->ResizeEventsByTimeSpan(Id(onDates), oneDay);
    EXPECT_EQ(Start(*dates, onDates), 11 * kDay);
    // The event starts as days 10 to 11. The move makes it 11 to 12, and the resize then adds a
    // day to the end alone, which gives 13.
    EXPECT_EQ(End(*dates, onDates), 13 * kDay);

    auto integers = IntegerDocument();
    const ZLEvent* onPages = Place(*integers, "Paged", 10, 5);
    const int undoBefore = UndoCount(*integers);
    // A calendar span has no meaning on an axis of plain integers, so both calls must leave 10 to
    // 15 alone and add no undo step.
    integers->MoveEventsByTimeSpan(Id(onPages), oneDay);
    integers->ResizeEventsByTimeSpan(Id(onPages), oneDay);
    EXPECT_EQ(Start(*integers, onPages), 10);
    EXPECT_EQ(End(*integers, onPages), 15);
    EXPECT_EQ(UndoCount(*integers), undoBefore);
}

// The same text is read as a plain number on an integer axis and as a calendar duration on a date
// axis.
TEST_F(DocumentEventsTest, MovingTheSelectionByADurationFollowsTheAxisKind)
{
    auto integers = IntegerDocument();
    const ZLEvent* a = Place(*integers, "A", 10, 5);
    const ZLEvent* b = Place(*integers, "B", 20, 5);
    Select(*integers, {a, b});
    // Plain units on an integer axis: the leading number, truncated by the timeline.
    struct Case {
        const char* text;
        std::int64_t moved;
    };
    // Holds the running start of A, since the moves add up: 10, 12, 15, 14, and then 14 for the
    // last three texts, which move nothing.
    std::int64_t expected = 10;
    // Leading blanks, a sign and an exponent are all read. A text without a number, an empty text
    // and a number too large for a double move by 0.
    for (const Case& step : {Case{"2.5 days", 2}, Case{" 3", 3}, Case{"-1e0", -1}, Case{"days", 0}, Case{"", 0},
                             Case{"1e999", 0}}) {
        integers->MoveSelectedEventsByDuration(step.text);
        expected += step.moved;
        EXPECT_EQ(Start(*integers, a), expected) << step.text;
    }
    // B began 10 after A and received the same moves, so it stands at 24 when A stands at 14.
    EXPECT_EQ(Start(*integers, b), expected + 10);

    auto dates = NewDocument();
    const ZLEvent* dated = Place(*dates, "Dated", 10 * kDay, kDay);
    Select(*dates, {dated});
    dates->MoveSelectedEventsByDuration("2 days");
    EXPECT_EQ(Start(*dates, dated), 12 * kDay);
    // A text that is no duration leaves the event where the previous move put it.
    dates->MoveSelectedEventsByDuration("soon");
    EXPECT_EQ(Start(*dates, dated), 12 * kDay) << "no duration of the calendar";
}

TEST_F(DocumentEventsTest, MovesAndResizesUseTheAxis)
{
    auto document = IntegerDocument();
    const ZLEvent* a = Place(*document, "A", 10, 5);
    const ZLEvent* b = Place(*document, "B", 20, 5);
    // The fraction is cut off, not rounded: 3.9 moves 10 to 13 and 20 to 23.
    document->MoveEventsByValue(Ids({a, b}), 3.9);
    EXPECT_EQ(Start(*document, a), 13);
    EXPECT_EQ(Start(*document, b), 23);
    // After the move A covers 13 to 18. Resizing adds 2 to the end and gives 20.
    document->ResizeEventsByValue(Id(a), 2);
    EXPECT_EQ(End(*document, a), 20);
    document->MoveEventToTimestamp(Id(b), 100, 0);
    document->ResizeEventToEndTimestamp(Id(b), 150, 0);
    EXPECT_EQ(Start(*document, b), 100);
    EXPECT_EQ(End(*document, b), 150);

    // The setters below take the Guid of the range property to change, which is the axis here.
    const std::string axisId = Axis(*document)->GetId().ToString();
    // Unlike the moves, this sets a position, so both events land on 7 whatever lay between them.
    document->SetEventsStart(Ids({a, b}), 7, 0, axisId);
    document->SetEventsEnd(Id(a), 9, 0, axisId);
    EXPECT_EQ(Start(*document, b), 7);
    EXPECT_EQ(End(*document, a), 9);
    document->SetEventsStartFromText(Id(a), "40", axisId);
    // The duration counts from the start just set: 40 and 6 give an end of 46.
    document->SetEventsDurationFromText(Id(a), "6", axisId);
    EXPECT_EQ(Start(*document, a), 40);
    EXPECT_EQ(End(*document, a), 46);
    document->SetEventsEndFromText(Id(a), "50", axisId);
    EXPECT_GE(End(*document, a), 50);
    // A fresh Guid belongs to no range property. Had it been accepted, the start would now be 1.
    document->SetEventsStart(Id(a), 1, 0, Guid::NewGuidString());
    EXPECT_EQ(Start(*document, a), 40) << "an unknown range property changes nothing";
}

TEST_F(DocumentEventsTest, FieldsOfTheListedEventsChangeAsOneStep)
{
    auto document = NewDocument();
    const ZLEvent* a = Place(*document, "A", 0, kDay);
    const ZLEvent* b = Place(*document, "B", kDay, kDay);
    const int undoBefore = UndoCount(*document);
    // The list also holds an empty entry and a Guid no event has. Both are passed over without
    // keeping the change from A and B.
    const std::string both = Ids({a, b}) + ",," + Guid::NewGuidString();

    document->SetEventsTitle(both, "Same");
    document->SetEventsPriority(both, 7);
    // Takes the last colour in the map, which needs the template to have at least one.
    const std::string colorName = std::prev(document->GetMetaTemplate()->GetColors().end())->second->GetName();
    document->SetEventsColor(both, colorName);
    // A name that matches no colour must neither clear the colour set just before nor add an undo
    // step.
    document->SetEventsColor(both, "no such colour");
    for (const ZLEvent* event : {a, b}) {
        EXPECT_EQ(event->GetTitle(), "Same");
        EXPECT_EQ(event->GetPriority(), 7);
        EXPECT_EQ(event->GetColor()->GetName(), colorName);
    }
    // Four calls give three steps, since the unknown colour changed nothing, and the second event
    // in the list adds no step of its own.
    EXPECT_EQ(UndoCount(*document), undoBefore + 3);
    document->Undo();
    document->Undo();
    document->Undo();
    EXPECT_EQ(a->GetTitle(), "A");
    // 500 is the priority the events had before the 7, and it is back once all three steps are
    // undone.
    EXPECT_EQ(b->GetPriority(), 500);
}

TEST_F(DocumentEventsTest, ValuesAreStoredAsTextOrConvertedWithTheInspectorResent)
{
    auto document = NewDocument();
    const ZLEvent* event = Place(*document, "A", 0, kDay);
    const ZLProperty* complete = document->GetMetaTemplate()->FindPropertyByName("Complete");
    ASSERT_NE(complete, nullptr);
    const std::string propertyId = complete->GetId().ToString();

    // This call keeps the text as it stands, even for a property whose values are not text.
    // SetEventsValueFromText below converts the same "Yes".
    document->SetEventsValue(Id(event), "Yes", propertyId);
    const ZLValue* value = event->FindValueByPropertyName("Complete");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->GetValue().GetType(), "string");
    EXPECT_EQ(value->GetValue().GetString(), "Yes");
    // Taking the notices also empties the record, so the count after the next call covers that
    // call alone.
    EXPECT_EQ(CountOf(document->TakeNotices(), "InspectorTemplate"), 0);

    document->SetEventsValueFromText(Id(event), "Yes", propertyId);
    // The value is looked up again because the earlier pointer may belong to a value that has been
    // replaced.
    value = event->FindValueByPropertyName("Complete");
    ASSERT_NE(value, nullptr);
    EXPECT_NE(value->GetValue().GetType(), "string");
    EXPECT_EQ(CountOf(document->TakeNotices(), "InspectorTemplate"), 1);
}

TEST_F(DocumentEventsTest, ParentsAreSetFromListsOrFromTheUnsplitText)
{
    auto document = NewDocument();
    const ZLEvent* parent = Place(*document, "Parent", 0, 10 * kDay);
    const ZLEvent* a = Place(*document, "A", kDay, kDay);
    const ZLEvent* b = Place(*document, "B", 2 * kDay, kDay);
    document->MoveEventsToParent(Ids({a, b}), Id(parent), false);
    EXPECT_EQ(a->GetParent(), parent);
    EXPECT_EQ(b->GetParent(), parent);
    document->SetEventsParent(Id(a), "", false);
    EXPECT_EQ(a->GetParent(), nullptr) << "the null Guid is the top level";
    // B is still a child of the parent, as only A was taken out. Following this request would
    // close a loop, so it has to be ignored.
    document->SetEventsParent(Id(parent), Id(b), false);
    EXPECT_EQ(parent->GetParent(), nullptr) << "never under its own child";
}

TEST_F(DocumentEventsTest, FindAndReplaceRenamesInEveryChosenPart)
{
    auto document = NewDocument();
    const ZLEvent* event = Place(*document, "red car", 0, kDay);
    document->AddTags(Id(event), "red");
    document->GetTimeline()->CreateBookmark("red mark", 0, 1.0);
    // The flags choose the parts to search. The third is the one for tags, as the two calls
    // together show, and the tag must still read "red" for the second call to find it.
    document->FindAndReplace("red", "blue", true, false, false, false, true);
    EXPECT_EQ(event->GetTitle(), "blue car");
    EXPECT_EQ(event->GetTags(), std::vector<std::string>{"red"}) << "tags were not chosen";
    document->FindAndReplace("red", "green", false, false, true, false, false);
    EXPECT_EQ(event->GetTags(), std::vector<std::string>{"green"});
}

// Every operation that changes something is one undo step and one update, and its undo gives
// back the saved timeline byte for byte.
TEST_F(DocumentEventsTest, EachOperationIsOneUndoStepAndOneUpdate)
{
    auto document = NewDocument();
    const ZLEvent* a = Place(*document, "A", 0, kDay);
    const ZLEvent* b = Place(*document, "B", 3 * kDay, 2 * kDay);
    const ZLEvent* c = Place(*document, "C", 9 * kDay, kDay);
    const ZLEntity* ann = MakeEntity(*document, "Ann", "Person");
    const std::string role = FirstRole(ann->GetEntityType())->GetId().ToString();
    const std::string axis = Axis(*document)->GetId().ToString();
    const std::string all = Ids({a, b, c});
    // The tag, the relationship and the dependency give the later operations something to change.
    // Without them, removing a role, a tag or the dependencies would add no undo step, and the
    // check would fail.
    document->AddTags(Id(a), "red");
    document->AddRelationshipToEntity(Id(b), ann->GetId().ToString(), role, 1.0);
    document->AddPredecessor(Id(c), Id(b), "1 day", false, axis);
    Select(*document, {c, a, b});
    // Drops the notices of the setup, which would otherwise count towards the first operation.
    document->TakeNotices();

    struct Operation {
        const char* name;
        // The functions capture by reference, so the events and texts above must outlive the list.
        // An empty selection stands for the usual one of C, A and B.
        std::function<void()> run;
        // The selection it starts from: a new event's undo leaves the selection it made.
        std::vector<const ZLEvent*> selection = {};
    };
    const std::vector<Operation> operations = {
        {"AddEvent", [&] { document->AddEvent("N", "", Id(a), true, "5 May 2000", "1 day", "{}"); }},
        {"Embed", [&] { document->EmbedSelectedEventsInNewParent("P", "", ""); }},
        {"Delete", [&] { document->DeleteSelectedEvents(); }},
        {"SetEventsParent", [&] { document->SetEventsParent(Ids({b, c}), Id(a), true); }},
        {"MoveByValue", [&] { document->MoveEventsByValue(all, 3600); }},
        {"ResizeByTimeSpan", [&] { document->ResizeEventsByTimeSpan(all, ZLTimeSpan(0, 0, 1, 0, 0, 0, 0)); }},
        {"MoveByDuration", [&] { document->MoveSelectedEventsByDuration("-2 days"); }},
        {"MoveToTimestamp", [&] { document->MoveEventToTimestamp(Id(b), 40 * kDay, 5); }},
        {"Title", [&] { document->SetEventsTitle(all, "T"); }},
        {"FindAndReplace", [&] { document->FindAndReplace("A", "Z", true, true, true, true, true); }},
        {"AddSuccessor", [&] { document->AddSuccessor(Ids({a, b}), Id(c), "", true, axis); }},
        {"EditPredecessor", [&] { document->EditPredecessor(Id(c), Id(b), Id(a), "2 days", false, axis); }},
        {"Consecutive", [&] { document->MakeSelectedEventsConsecutive(); }, {b, a}},
        {"Dependent", [&] { document->MakeSelectedEventsDependent(); }},
        {"RemoveDependencies", [&] { document->RemoveSelectedEventsDependencies(); }},
        {"NewEntity", [&] { document->AddRelationshipToNewEntity(all, "Bob", role, 0.5); }},
        {"RemoveRole", [&] { document->RemoveRelationshipsForRole(all, role); }},
        {"AddTags", [&] { document->AddTags(all, "x, y"); }},
        {"EditTag", [&] { document->EditTagInAllEvents("blue", "red"); }},
        {"RemoveTag", [&] { document->RemoveTagFromAllEvents("red"); }},
    };
    // Each operation is undone before the next one runs, so all of them start from the same
    // timeline and their order in the list does not matter.
    for (const auto& [name, operation, selection] : operations) {
        Select(*document, selection.empty() ? std::vector<const ZLEvent*>{c, a, b} : selection);
        const std::string before = SavedJson(*document);
        const int undoBefore = UndoCount(*document);
        operation();
        // This stops the test instead of going on: with another number of steps, the single undo
        // below would not restore the timeline, and the operations after it would fail for no
        // reason of their own.
        ASSERT_EQ(UndoCount(*document), undoBefore + 1) << name;
        EXPECT_EQ(CountOf(document->TakeNotices(), "UpdateWebKitJsonData"), 1) << name;
        document->Undo();
        // Compared as a plain truth value, so that a failure prints the operation's name and not
        // two whole saved timelines.
        EXPECT_TRUE(SavedJson(*document) == before) << name;
        // The undo sends notices too. They are dropped here so that the next count holds only what
        // its own operation sent.
        document->TakeNotices();
    }
}

// A document that was neither created from a template nor opened has no timeline. The calls must
// return null or simply do nothing.
TEST_F(DocumentEventsTest, OperationsWithoutATimelineDoNothing)
{
    RecordingDocument document;
    EXPECT_EQ(document.AddEvent("A", "", "", false, "1", "1", "{}"), nullptr);
    EXPECT_EQ(document.EmbedSelectedEventsInNewParent("A", "", ""), nullptr);
    document.DeleteSelectedEvents();
    document.MoveSelectedEventsByDuration("1");
    // The Guids here are well formed, so the missing timeline is what has to stop these calls, not
    // the reading of their arguments.
    document.SetEventsTitle(Guid::NewGuidString(), "A");
    document.MakeSelectedEventsConsecutive();
    document.AddTags(Guid::NewGuidString(), "a");
    document.AddRelationshipToNewEntity(Guid::NewGuidString(), "Ann", Guid::NewGuidString(), 1);
    EXPECT_EQ(document.GetSelectedEventCount(), 0);
}

}
