// The event's own operations: observation of what it holds, parent resolution, lookups,
// tags, title scores, start order and display ids.

#include <gtest/gtest.h>

#include "Shared/Model/EventFixture.h"
#include "Shared/Model/RecordProbe.h"

using FMLibrary::Guid;
using ZellTest::EventTimeline;
using ZellTest::KeyRecorder;

namespace {

// Checks what a single event does with the things it holds, on a fresh timeline with its own undo
// history for each test. The observation tests move range values directly and watch whether the
// event passes the news on, across replacing, removing and undoing. The parent tests set a pending
// or legacy id first and then call ResolveParent, the order a load needs. The remaining tests
// cover lookups, tags, title scores, sorting by start and the display ids numbered from that
// order. Several of them use one Undo to show that a call recorded nothing.
struct Event : ::testing::Test {
    EventTimeline t;
};

}

// ---- Observation of range values ----

TEST_F(Event, ItHearsExactlyTheRangeValuesItHolds)
{
    ZLEvent* event = t.AddEvent("Event", 0, 5);
    KeyRecorder<ZLEvent, ZLEventKeys> keys(*event, {ZLEventKeys::RangeValues});
    // Whether a move of the value reaches the event's observers (the move itself is not kept
    // in the history).
    auto heardMoving = [&](ZLRangeValue* value) {
        keys.heard.clear();
        // With the history on, this move would become the newest entry, and the Undo calls further
        // down would take it back instead of the step they are meant for. The shift by one
        // therefore stays in the value after the call.
        t.manager.Disable();
        value->SetPosition(t.Page(value->GetPosition()->GetValue() + 1));
        t.manager.Enable();
        return !keys.heard.empty();
    };
    // The cast gives the pointer the type held in the observed integer list, which is compared
    // with it at the end.
    auto* held = dynamic_cast<ZLIntegerRangeValue*>(event->GetRangeValue(EventTimeline::kPagesId));
    EXPECT_TRUE(heardMoving(held));

    // Replaced: the old value lives on in its undo item, unheard.
    t.Step([&] { event->AddRangeValue(t.pages->CreateValueFromTimestamp(9, 1)); });
    // The new value belongs to the same property, so it takes the old one's place. The old pointer
    // stays usable because the undo item keeps the object alive.
    EXPECT_FALSE(heardMoving(held));
    EXPECT_TRUE(heardMoving(event->GetRangeValue(EventTimeline::kPagesId)));

    // Undo brings it back, heard again; the replacement is no longer heard.
    ZLRangeValue* replacement = event->GetRangeValue(EventTimeline::kPagesId);
    // The replacement had to be fetched before this undo, since afterwards the lookup returns the
    // old value again.
    t.manager.Undo();
    ASSERT_EQ(event->GetRangeValue(EventTimeline::kPagesId), held);
    EXPECT_TRUE(heardMoving(held));
    EXPECT_FALSE(heardMoving(replacement));

    // Removed: unheard until undo.
    t.Step([&] { event->RemoveRangeValue(held); });
    EXPECT_TRUE(event->GetObservedIntegerRangeValues().empty());
    // The event also has a place on the date axis. Removing the page value must not stop it from
    // listening there.
    EXPECT_EQ(event->GetObservedDateRangeValues().size(), 1u);
    EXPECT_FALSE(heardMoving(held));
    t.manager.Undo();
    // Exactly one entry shows that undo did not register the value twice.
    EXPECT_EQ(event->GetObservedIntegerRangeValues(), std::vector<ZLIntegerRangeValue*>{held});
    EXPECT_TRUE(heardMoving(held));
}

TEST_F(Event, ARangeValueDestroyedFirstIsForgotten)
{
    ZLEvent* event = t.AddEvent("Event", 0, 5);
    // Recording off: the replaced value dies at once and tells the event.
    event->SetRecordUndo(false);
    // An empty list drops the date value and the page value together, and with recording off no
    // undo item keeps them alive.
    event->SetRangeValues({});
    event->SetRecordUndo(true);
    // An entry left in either list would point to a destroyed value.
    EXPECT_TRUE(event->GetObservedIntegerRangeValues().empty());
    EXPECT_TRUE(event->GetObservedDateRangeValues().empty());
}

// ---- Parent resolution ----

TEST_F(Event, ResolveParentJoinsTheParentTheFileNamed)
{
    ZLEvent* parent = t.AddEvent("Parent", 0, 10);
    ZLEvent* child = t.AddEvent("Child", 2, 3);
    // Setting the pending id only notes the wish; the child joins its parent when ResolveParent is
    // called.
    child->SetPendingParentId(parent->GetId());
    child->ResolveParent(t.timeline.get());
    EXPECT_EQ(child->GetParent(), parent);
    EXPECT_EQ(parent->GetChild(child->GetId()), child);
    // The parent spans the child it has so far.
    EXPECT_EQ(EventTimeline::Start(parent), 2);
    EXPECT_EQ(EventTimeline::End(parent), 5);

    // A legacy number resolves through the timeline's map; 0 is never looked up.
    ZLEvent* legacy = t.AddEvent("Legacy", 0, 1);
    t.timeline->SetEventGuidForLegacyId(7, parent->GetId());
    // The map is given a valid target for 0 on purpose. Zero staying without a parent below then
    // proves that the number is skipped, not merely unknown.
    t.timeline->SetEventGuidForLegacyId(0, parent->GetId());
    legacy->SetLegacyParentId(7);
    legacy->ResolveParent(t.timeline.get());
    EXPECT_EQ(legacy->GetParent(), parent);

    ZLEvent* zero = t.AddEvent("Zero", 0, 1);
    zero->SetLegacyParentId(0);
    zero->ResolveParent(t.timeline.get());
    EXPECT_EQ(zero->GetParent(), nullptr);
}

TEST_F(Event, ResolveParentLeavesAnUnknownOrLoopingParentTopLevel)
{
    ZLEvent* event = t.AddEvent("Event", 0, 1);
    event->SetPendingParentId(Guid::NewGuid());
    event->ResolveParent(t.timeline.get());
    EXPECT_EQ(event->GetParent(), nullptr);
    // Looks through the whole timeline, so a child attached to the wrong event would show up as
    // well.
    for (const auto& [id, other] : t.timeline->GetEvents())
        EXPECT_TRUE(other->GetChildren().empty());

    // A file that makes two events each other's parent, or an event its own.
    ZLEvent* a = t.AddEvent("A", 0, 1);
    ZLEvent* b = t.AddEvent("B", 0, 1);
    a->SetPendingParentId(b->GetId());
    b->SetPendingParentId(a->GetId());
    // The order decides the outcome. A is resolved first and goes under B; B would then go under
    // its own child and is left at the top.
    a->ResolveParent(t.timeline.get());
    b->ResolveParent(t.timeline.get());
    EXPECT_EQ(a->GetParent(), b);
    EXPECT_EQ(b->GetParent(), nullptr);
    event->SetPendingParentId(event->GetId());
    event->ResolveParent(t.timeline.get());
    EXPECT_EQ(event->GetParent(), nullptr);
    EXPECT_TRUE(event->GetChildren().empty());
}

TEST_F(Event, IsSameOrDescendantOfLooksUpOnly)
{
    ZLEvent* parent = t.AddEvent("Parent", 0, 1);
    ZLEvent* child = t.AddEvent("Child", 0, 1, parent);
    EXPECT_TRUE(child->IsSameOrDescendantOf(child->GetId()));
    EXPECT_TRUE(child->IsSameOrDescendantOf(parent->GetId()));
    // The search goes upwards from the event, so a parent does not count as part of its child.
    EXPECT_FALSE(parent->IsSameOrDescendantOf(child->GetId()));
}

// ---- Lookups ----

TEST_F(Event, LookupsFindTheFirstMatch)
{
    auto cost = ZLProperty_Auto::Create(false, false, false, 0, Guid::NewGuid(), "Cost",
                                        ZLPropertyType{0, "number", "Number"}, "", "", {});
    ZLEvent* event = t.AddEvent("Event", 0, 1);
    event->AddValue(ZLValue_Auto::Create(cost.get(), FMLibrary::FMData("3")));
    EXPECT_EQ(event->FindValueByPropertyName("Cost"), event->GetValue(cost->GetId()));
    // Property names are compared with their case, unlike tags.
    EXPECT_EQ(event->FindValueByPropertyName("cost"), nullptr);
    EXPECT_EQ(event->FindRangeValueByPropertyName("Date"), event->GetRangeValue(EventTimeline::kDateId));
    EXPECT_EQ(event->FindRangeValueByPropertyName("date"), nullptr);

    const Guid first = Guid::NewGuid();
    event->AddAttachment(ZLAttachment_Auto::Create(first, "a.pdf", "", ""));
    // The second attachment repeats the first one's id, so the lookup by id has to settle for the
    // one added first.
    event->AddAttachment(ZLAttachment_Auto::Create(first, "b.pdf", "", ""));
    // Attachments and links are searched separately, so sharing an id between them does no harm.
    event->AddExternalLink(ZLExternalLink_Auto::Create(first, "https://example.org", "", "Site", ""));
    EXPECT_EQ(event->FindAttachment(first)->GetFilename(), "a.pdf");
    EXPECT_EQ(event->FindAttachment(Guid::NewGuid()), nullptr);
    EXPECT_EQ(event->FindExternalLink(first)->GetTitle(), "Site");
    EXPECT_EQ(event->FindExternalLink(Guid::NewGuid()), nullptr);
}

TEST_F(Event, RelationshipsByRoleAndByEntityTypeInEntityOrder)
{
    auto person = ZLEntityType_Auto::Create(false, 0, Guid::NewGuid(), "Person", "", "", {});
    auto place = ZLEntityType_Auto::Create(false, 0, Guid::NewGuid(), "Place", "", "", {});
    auto hero = ZLRole_Auto::Create(person.get(), false, false, false, false, false, 0, Guid::NewGuid(), "Hero", "");
    auto villain = ZLRole_Auto::Create(person.get(), false, false, false, false, false, 0, Guid::NewGuid(), "Villain", "");
    auto makeEntity = [](ZLEntityType* type, const char* id) {
        return ZLEntity_Auto::Create(type, 0, Guid(id), type->GetName(), "", "", "", nullptr, nullptr, nullptr, nullptr,
                                     {});
    };
    // Ann's id sorts after Bob's although her relationship is added first. Only an ordering by
    // entity can put Bob in front.
    auto ann = makeEntity(person.get(), "30000000-0000-4000-8000-000000000003");
    auto bob = makeEntity(person.get(), "10000000-0000-4000-8000-000000000001");
    auto rome = makeEntity(place.get(), "20000000-0000-4000-8000-000000000002");
    ZLEvent* event = t.AddEvent("Event", 0, 1);
    event->AddRelationship(ZLRelationship_Auto::Create(event, ann.get(), hero.get(), 1.0f));
    event->AddRelationship(ZLRelationship_Auto::Create(event, bob.get(), hero.get(), 1.0f));
    // Villain is made for persons but given to a place here, so the role's type and the entity's
    // type disagree.
    event->AddRelationship(ZLRelationship_Auto::Create(event, rome.get(), villain.get(), 1.0f));

    auto heroes = event->GetRelationshipsForRole(hero.get());
    ASSERT_EQ(heroes.size(), 2u);
    EXPECT_EQ(heroes[0]->GetEntity(), bob.get());
    EXPECT_EQ(heroes[1]->GetEntity(), ann.get());
    // The entity's own type counts: Rome is found under Place, and Person finds only Ann and Bob.
    EXPECT_EQ(event->GetRelationshipsForEntityType(place.get()).size(), 1u);
    EXPECT_EQ(event->GetRelationshipsForEntityType(person.get()).size(), 2u);
}

// ---- Tags ----

TEST_F(Event, TagsCompareIgnoringCase)
{
    ZLEvent* event = t.AddEvent("Event", 0, 1);
    event->AddTag("War");
    event->AddTag("wAR");
    // The second spelling counts as a duplicate and is dropped; the first spelling stays as it was
    // typed.
    EXPECT_EQ(event->GetTags(), std::vector<std::string>{"War"});
    for (const char* text : {"war", "WAR", "wAr"})
        EXPECT_TRUE(event->HasTag(text)) << text;
    EXPECT_FALSE(event->HasTag("Peace"));

    event->AddTag("Peace");
    event->RemoveTag("WAR");
    EXPECT_EQ(event->GetTags(), std::vector<std::string>{"Peace"});
    event->RemoveTag("nothing");
    EXPECT_EQ(event->GetTags(), std::vector<std::string>{"Peace"});
    // One undo reaches the removal of "WAR", so removing the tag that did not exist left no entry
    // of its own.
    t.manager.Undo();
    EXPECT_TRUE(event->HasTag("war"));
}

// ---- Title search ----

TEST_F(Event, TitleMatchScores)
{
    // The whole query found in the title scores 0.95. Otherwise the words count in any order: both
    // found give 0.9, one of two gives 0.5, none gives 0. An empty word list also gives 0. Upper
    // and lower case make no difference.
    ZLEvent* event = t.AddEvent("Battle of Hastings", 0, 1);
    struct Case {
        const char* query;
        std::vector<std::string> words;
        double score;
    };
    for (const Case& c : std::vector<Case>{
             {"battle OF", {"battle", "OF"}, 0.95},
             {"hastings rome", {"hastings", "rome"}, 0.5},
             {"hastings battle", {"hastings", "battle"}, 0.9},
             {"rome paris", {"rome", "paris"}, 0.0},
             {"x", {}, 0.0},
         })
        EXPECT_DOUBLE_EQ(event->TitleMatchScore(c.query, c.words), c.score) << c.query;
}

// ---- Start order and display ids ----

TEST_F(Event, CompareByStartOrdersByStartEndAndTitleBytes)
{
    const Guid& pages = EventTimeline::kPagesId;
    // The third argument is a length, so the ends are 6 for "b", 3 for "z" and 5 for the others.
    ZLEvent* early = t.AddEvent("b", 1, 5);
    ZLEvent* shortOne = t.AddEvent("z", 2, 1);
    ZLEvent* longOne = t.AddEvent("a", 2, 3);
    ZLEvent* upper = t.AddEvent("Apple", 2, 3);
    ZLEvent* prefix = t.AddEvent("App", 2, 3);
    ZLEvent* twin = t.AddEvent("App", 2, 3);
    EXPECT_TRUE(ZLEvent::CompareByStart(early, shortOne, pages));
    EXPECT_TRUE(ZLEvent::CompareByStart(shortOne, longOne, pages));
    // Titles compare by byte, so a capital "A" comes before a small "a" even though "Apple" is the
    // longer word.
    EXPECT_TRUE(ZLEvent::CompareByStart(upper, longOne, pages));
    EXPECT_TRUE(ZLEvent::CompareByStart(prefix, upper, pages));
    // Equal events must compare false both ways, as the standard sorting functions require of
    // their comparison.
    EXPECT_FALSE(ZLEvent::CompareByStart(prefix, twin, pages));
    EXPECT_FALSE(ZLEvent::CompareByStart(twin, prefix, pages));
    // "a" would come before "z" by title, but the ends 5 and 3 are compared first.
    EXPECT_FALSE(ZLEvent::CompareByStart(longOne, shortOne, pages));
}

// Events equal in start, end and title keep the order they were given in, in a list long
// enough to be sorted by more than insertion, mixed with ones that do move.
TEST_F(Event, SortByStartKeepsTheGivenOrderOfEqualEvents)
{
    const Guid& pages = EventTimeline::kPagesId;
    std::vector<ZLEvent*> given;
    // Every third event is a twin at 7, 40 in all. The others start between 199 and 81 in falling
    // order, so they have to be turned round while the twins keep their order.
    for (int i = 0; i < 120; ++i)
        given.push_back(t.AddEvent(i % 3 == 0 ? "Twin" : "Other " + std::to_string(i), i % 3 == 0 ? 7 : 200 - i, 2));
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<ZLEvent*> expected = given;
        // The stable standard sort with the same comparison gives the expected list, so a
        // difference can only come from how SortByStart treats equal events.
        std::stable_sort(expected.begin(), expected.end(),
                         [&](const ZLEvent* a, const ZLEvent* b) { return ZLEvent::CompareByStart(a, b, pages); });
        std::vector<ZLEvent*> sorted = given;
        ZLEvent::SortByStart(sorted, pages);
        EXPECT_EQ(sorted, expected) << pass;
        // The second pass offers the twins in the opposite order. A sort that broke ties by
        // something fixed, such as an id, could not match both passes.
        std::reverse(given.begin(), given.end());
    }
}

TEST_F(Event, DisplayIdsNumberTheChildrenInStartOrder)
{
    const Guid& pages = EventTimeline::kPagesId;
    ZLEvent* top = t.AddEvent("Top", 0, 1);
    // The children are added out of order, so numbering them by insertion would give Third the 1.
    ZLEvent* third = t.AddEvent("Third", 30, 1, top);
    ZLEvent* first = t.AddEvent("First", 10, 1, top);
    ZLEvent* second = t.AddEvent("Second", 20, 5, top);
    // Second now spans Inner and starts at 21 instead of 20, which still leaves it between First
    // and Third.
    ZLEvent* inner = t.AddEvent("Inner", 21, 1, second);

    top->SetDisplayId("3", pages);
    EXPECT_EQ(first->GetDisplayId(), "3.1");
    EXPECT_EQ(second->GetDisplayId(), "3.2");
    EXPECT_EQ(third->GetDisplayId(), "3.3");
    EXPECT_EQ(inner->GetDisplayId(), "3.2.1");

    // An unchanged id records nothing for itself but still numbers the children.
    inner->ZLEvent_Auto::SetDisplayId("stale");
    // Counted after the stale id was set through the base class setter, which leaves the numbering
    // alone. The undo below must therefore return to this count and bring "stale" back.
    const int steps = t.manager.GetUndoCount();
    t.Step([&] { top->SetDisplayId("3", pages); });
    EXPECT_EQ(inner->GetDisplayId(), "3.2.1");
    t.manager.Undo();
    EXPECT_EQ(t.manager.GetUndoCount(), steps);
    EXPECT_EQ(inner->GetDisplayId(), "stale");
    EXPECT_EQ(top->GetDisplayId(), "3");

    // The dot is put in even when the parent's id is empty, so the children's ids begin with one.
    top->SetDisplayId("", pages);
    EXPECT_EQ(first->GetDisplayId(), ".1");
    EXPECT_EQ(inner->GetDisplayId(), ".2.1");
}
