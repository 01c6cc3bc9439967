// The timeline aggregate: the steps that make a read timeline consistent, its lookups, the
// relationship and lifespan-tie operations, the user-interface state and the sync records.

#include <gtest/gtest.h>

#include <json/value.h>

#include "Library/FMData.h"
#include "Shared/Model/EntityFixture.h"
#include "Shared/Model/Ranges/RangeFixtures.h"
#include "Model/SyncRecords/ZLSyncData.h"

using FMLibrary::Guid;
using ZellTest::EntityTimeline;

namespace {

// Gives each test its own entity timeline. The reference is bound to an object reached through t,
// so t has to stay declared first: members are initialised in the order of their declaration.
struct Timeline : ::testing::Test {
    EntityTimeline t;
    ZLTimeline& timeline = *t.timeline;
};

// Pads n with zeros to fill the last twelve digits of a Guid, so that Guid order follows number
// order: Numbered(1) sorts before Numbered(2). The text is 36 characters plus the terminator,
// which fits the buffer of 40. A negative n would put a minus sign among the digits.
Guid Numbered(int n)
{
    char text[40];
    std::snprintf(text, sizeof text, "e0000000-0000-4000-8000-%012d", n);
    return Guid(text);
}

}

TEST_F(Timeline, PrepareEntitiesNumbersEachTypeFromOneAndCountsEveryEntity)
{
    // The numbers 9, 5 and -1 run against the order of the Guids. Sorted they are -1, 5, 9, and
    // numbering from one turns them into 1, 2 and 3.
    ZLEntity* late = t.AddEntity("Late", t.person, 9, Numbered(1));
    ZLEntity* early = t.AddEntity("Early", t.person, 5, Numbered(2));
    ZLEntity* unnumbered = t.AddEntity("Unnumbered", t.person, -1, Numbered(3));
    // A type that is not the template's keeps its entity's number, which is not counted.
    auto stray = ZLEntityType_Auto::Create(true, 0, Guid::NewGuid(), "Stray", "", "", {});
    ZLEntity* outsider = t.AddEntity("Outsider", stray.get(), 42);

    timeline.PrepareEntities();
    EXPECT_EQ(unnumbered->GetSortOrder(), 1);
    EXPECT_EQ(early->GetSortOrder(), 2);
    EXPECT_EQ(late->GetSortOrder(), 3);
    EXPECT_EQ(outsider->GetSortOrder(), 42);
    // A template type without entities still has an entry, with a count of 0, while the stray type
    // has none.
    const std::map<Guid, int> counts{{EntityTimeline::kPersonId, 3}, {EntityTimeline::kPlaceId, 0}};
    EXPECT_EQ(timeline.GetEntityCountByType(), counts);
    EXPECT_EQ(timeline.GetEntityColorCounter(), 3);

    // Equal numbers keep Guid order: "Late" has the smaller Guid.
    early->SetSortOrder(3);
    timeline.PrepareEntities();
    EXPECT_EQ(unnumbered->GetSortOrder(), 1);
    EXPECT_EQ(late->GetSortOrder(), 2);
    EXPECT_EQ(early->GetSortOrder(), 3);
    // Still 3 after the second run. Counting starts afresh each time; adding to the earlier total
    // would give 6.
    EXPECT_EQ(timeline.GetEntityColorCounter(), 3);
}

TEST_F(Timeline, PrepareEntitiesWithoutEntityTypesCountsNothing)
{
    // Two different empty cases: here a template that has no entity types, and further down a
    // timeline that has no template at all. Preparing must get through both.
    ZLTimeline bare;
    bare.SetMetaTemplate(ZLTemplate_Auto::Create("Empty", "", {}, {}, {}, {}));
    bare.PrepareEntities();
    EXPECT_TRUE(bare.GetEntityCountByType().empty());
    EXPECT_EQ(bare.GetEntityColorCounter(), 0);
    ZLTimeline withoutTemplate;
    withoutTemplate.PrepareEntities();
    EXPECT_EQ(withoutTemplate.GetEntityColorCounter(), 0);
}

TEST_F(Timeline, PreparedEntitiesFindTheEventsTheirTiesNameAndFollowThem)
{
    ZLEvent* war = t.AddEvent("War", 10, 10);
    ZLEvent* peace = t.AddEvent("Peace", 30, 1);
    // The number 7 has to be recorded before PrepareEntities runs, because that step looks it up
    // to find the event of the destroy tie.
    timeline.SetEventGuidForLegacyId(7, peace->GetId());
    ZLEntity* ann = t.AddEntity("Ann", t.person);
    // Both ties start with a null event. One carries the event's Guid and the other only its
    // number, so the two ways of naming an event are resolved in the same pass.
    auto byGuid = ZLEntityEventDependency_Auto::Create(nullptr, t.pages, false, t.Pages(2));
    byGuid->SetPendingEventId(war->GetId());
    auto byNumber = ZLEntityEventDependency_Auto::Create(nullptr, t.pages, false, t.Pages(0));
    byNumber->SetLegacyEventId(7);
    ann->SetCreateEvent(std::move(byGuid));
    ann->SetDestroyEvent(std::move(byNumber));

    timeline.PrepareEntities();
    EXPECT_EQ(ann->GetCreateEvent()->GetEvent(), war);
    EXPECT_EQ(ann->GetDestroyEvent()->GetEvent(), peace);
    // Positions are the event's start plus the tie's offset: War starts at 10 and the offset is 2,
    // giving 12; Peace starts at 30 with an offset of 0, giving 30.
    EXPECT_EQ(ann->GetCreatePosition()->GetValue(), 12);
    EXPECT_EQ(ann->GetDestroyPosition()->GetValue(), 30);

    // Observing is a step of its own, called once both ties have their events.
    timeline.ObserveEntityLifespanEvents();
    EXPECT_EQ(ann->GetObservedCreateEvent(), war);
    EXPECT_EQ(ann->GetObservedDestroyEvent(), peace);
}

TEST_F(Timeline, CollectEventTagsKeepsWhatEventsUseInTheFirstSpelling)
{
    ZLEvent* first = t.AddEvent("First", 1, 1);
    ZLEvent* second = t.AddEvent("Second", 2, 1);
    // The fixture gives these events their ids, so which one sorts first is not known here. The
    // swap makes first the event with the smaller Guid, whose spelling is the one expected to be
    // kept.
    if (second->GetId() < first->GetId())
        std::swap(first, second);
    first->AddTag("Battle");
    first->AddTag("siege");
    second->AddTag("BATTLE");
    second->AddTag("Treaty");
    // Neither old tag survives as written: no event uses "Unused", and "battle" gives way to the
    // spelling found on the events.
    timeline.SetTags({"Unused", "battle"});

    timeline.CollectEventTags();
    // The first event supplies "Battle" and "siege". "BATTLE" on the second differs only in case
    // and is taken as the same tag, so that event adds just "Treaty".
    EXPECT_EQ(timeline.GetTags(), (std::vector<std::string>{"Battle", "siege", "Treaty"}));
}

TEST_F(Timeline, ApplyFadingPropertyUsesTheLastMarkedPropertyInGuidOrder)
{
    std::vector<std::unique_ptr<ZLProperty>> properties;
    // Fixed ids put Done before Progress in Guid order, which makes Progress the last marked
    // property and so the one that decides.
    const Guid doneId("f0000000-0000-4000-8000-000000000001");
    const Guid progressId("f0000000-0000-4000-8000-000000000002");
    properties.push_back(ZLProperty_Auto::Create(false, false, true, 0, doneId, "Done",
                                                 ZLPropertyTypes.at("boolean"), "", "", {}));
    properties.push_back(ZLProperty_Auto::Create(false, false, true, 0, progressId, "Progress",
                                                 ZLPropertyTypes.at("percentage"), "", "", {}));
    // The properties must be in the template from the start, so this test builds its own timeline
    // and leaves the fixture's unused.
    EntityTimeline marked(std::move(properties));
    ZLTemplate* metaTemplate = marked.timeline->GetMetaTemplate();
    ZLEvent* done = marked.AddEvent("Done", 1, 1);
    // Done is marked for fading too, and this event has a yes for it, yet the event must stay
    // unfaded because only the last marked property counts.
    done->AddValue(ZLValue_Auto::Create(metaTemplate->GetProperty(doneId), FMLibrary::FMData("1")));
    ZLEvent* finished = marked.AddEvent("Finished", 2, 1);
    finished->AddValue(ZLValue_Auto::Create(metaTemplate->GetProperty(progressId), FMLibrary::FMData("100")));

    marked.timeline->ApplyFadingProperty();
    EXPECT_FALSE(done->IsFaded());
    EXPECT_TRUE(finished->IsFaded());

    // No property marked: every flag is cleared.
    metaTemplate->GetProperty(doneId)->SetUseForFadingEvents(false);
    metaTemplate->GetProperty(progressId)->SetUseForFadingEvents(false);
    marked.timeline->ApplyFadingProperty();
    // The flag set by the earlier call has to be taken back, so applying must also visit events
    // that no longer qualify.
    EXPECT_FALSE(finished->IsFaded());
}

TEST_F(Timeline, FirstEventOfAnEntityAndEventsByStart)
{
    ZLEntity* ann = t.AddEntity("Ann", t.person);
    // An entity without relationships and a null entity both give null.
    EXPECT_EQ(ZLTimeline::FindFirstEventOfEntity(ann, t.pages), nullptr);
    EXPECT_EQ(ZLTimeline::FindFirstEventOfEntity(nullptr, t.pages), nullptr);
    ZLEvent* a = t.AddEvent("A", 20, 5);
    ZLEvent* b = t.AddEvent("B", 20, 5);
    ZLEvent* late = t.AddEvent("Late", 40, 1);
    // Late is attached first although it starts last, so the result has to come from the start
    // positions and not from the order of attaching.
    t.Relate(late, ann, t.lead);
    t.Relate(a, ann, t.lead);
    t.Relate(b, ann, t.guest);
    // Equal starts: the smaller Guid wins.
    EXPECT_EQ(ZLTimeline::FindFirstEventOfEntity(ann, t.pages), a->GetId() < b->GetId() ? a : b);

    // Start, then end, then title; an event without a start on the main axis comes last.
    ZLEvent* shortA = t.AddEvent("Short", 20, 1);
    ZLEvent* unplaced = t.AddEvent("Unplaced", 1, 1);
    // Without its value on the pages axis the event has no start there, although it was made with
    // a start of 1.
    unplaced->RemoveRangeValue(unplaced->GetRangeValue(EntityTimeline::kPagesId));
    ZLEvent* early = t.AddEvent("Early", 3, 1);
    // Early starts at 3. Short, A and B all start at 20, but Short ends at 21 and the others at
    // 25, so it comes before them. A and B agree on start and end and are ordered by title. Late
    // follows at 40.
    EXPECT_EQ(timeline.GetEventsSortedByStart(), (std::vector<ZLEvent*>{early, shortA, a, b, late, unplaced}));
}

TEST_F(Timeline, AttachRelationshipFilesItOnBothSidesAsOneUndoStep)
{
    ZLEntity* ann = t.AddEntity("Ann", t.person);
    ZLEvent* party = t.AddEvent("Party", 1, 1);
    t.Step([&] { t.Relate(party, ann, t.guest, 0.5f); });
    ZLRelationship* relationship = party->GetRelationship(ann->GetId());
    ASSERT_NE(relationship, nullptr);
    // Both sides must return the same object, not two equal ones: the event looks it up by the
    // entity's id and the entity by the event's id.
    EXPECT_EQ(ann->GetRelationship(party->GetId()), relationship);

    // A single undo has to clear both sides. If filing on each side were a step of its own, one of
    // them would still hold the relationship here.
    t.manager.Undo();
    EXPECT_EQ(party->GetRelationship(ann->GetId()), nullptr);
    EXPECT_EQ(ann->GetRelationship(party->GetId()), nullptr);
    t.manager.Redo();
    EXPECT_EQ(ann->GetRelationship(party->GetId()), party->GetRelationship(ann->GetId()));

    // Without an entity the relationship goes and nothing changes.
    ZLTimeline::AttachRelationship(ZLRelationship_Auto::Create(party, nullptr, t.lead, 1.0f));
    // The one that remains is Ann's, brought back by the redo.
    EXPECT_EQ(party->GetRelationships().size(), 1u);
}

TEST_F(Timeline, EntityLifespanTiesReplaceTheStoredPointsAndUndoAsOneStep)
{
    ZLEvent* war = t.AddEvent("War", 10, 10);
    ZLEntity* ann = t.AddEntity("Ann", t.person);
    // Fixed points at 1 and 99 are stored before any tie is made, so that the undo further down
    // has something to restore.
    ann->SetCreateRangePosition(t.Page(1));
    ann->SetDestroyRangePosition(t.Page(99));

    // With the last argument true the offset counts from the event's start: 10 plus 3 gives page
    // 13. The tie stores the opposite sense, so GetAddToEnd is false.
    t.Step([&] { timeline.SetEntityCreateEvent(ann->GetId(), war->GetId(), "3", true); });
    ASSERT_NE(ann->GetCreateEvent(), nullptr);
    EXPECT_EQ(ann->GetCreateEvent()->GetEvent(), war);
    EXPECT_EQ(ann->GetCreateEvent()->GetRangeProperty(), t.pages);
    EXPECT_FALSE(ann->GetCreateEvent()->GetAddToEnd());
    // A tie and a stored point exclude each other: setting the tie clears the point, and the
    // position is then worked out from the event.
    EXPECT_EQ(ann->GetCreateRangePosition(), nullptr);
    EXPECT_EQ(ann->GetCreatePosition()->GetValue(), 13);

    // With false the offset counts from the end. War starts at 10 and is 10 long, so it ends at
    // 20, and -2 gives 18.
    t.Step([&] { timeline.SetEntityDestroyEvent(ann->GetId(), war->GetId(), "-2", false); });
    EXPECT_TRUE(ann->GetDestroyEvent()->GetAddToEnd());
    EXPECT_EQ(ann->GetDestroyPosition()->GetValue(), 18);

    // One undo for each tie. Each must both remove the tie and put back the stored point it
    // replaced, or the positions 1 and 99 would not return.
    t.manager.Undo();
    t.manager.Undo();
    EXPECT_EQ(ann->GetCreateEvent(), nullptr);
    EXPECT_EQ(ann->GetDestroyEvent(), nullptr);
    EXPECT_EQ(ann->GetCreatePosition()->GetValue(), 1);
    EXPECT_EQ(ann->GetDestroyPosition()->GetValue(), 99);

    // An unknown entity or event changes nothing.
    const int steps = t.manager.GetUndoCount();
    timeline.SetEntityCreateEvent(Guid::NewGuid(), war->GetId(), "1", true);
    timeline.SetEntityCreateEvent(ann->GetId(), Guid::NewGuid(), "1", true);
    EXPECT_EQ(t.manager.GetUndoCount(), steps);
    EXPECT_EQ(ann->GetCreateEvent(), nullptr);
}

TEST_F(Timeline, UserInterfaceStateIsStoredWithoutUndo)
{
    // A name that was never stored gives an empty value.
    EXPECT_FALSE(timeline.GetUIStateValue("DisplaySkin").HasValue());
    const int steps = t.manager.GetUndoCount();
    timeline.SetUIStateValue("DisplaySkin", FMLibrary::FMData("Dark"));
    // The second write replaces the first, and neither may raise the undo count.
    timeline.SetUIStateValue("DisplaySkin", FMLibrary::FMData("Light"));
    EXPECT_EQ(timeline.GetUIStateValue("DisplaySkin").GetString(), "Light");
    EXPECT_EQ(t.manager.GetUndoCount(), steps);
}

TEST_F(Timeline, SyncRecordsAreKeptUnderTheirProjectsId)
{
    // With false the call only looks. The empty list on the next line shows that the failed lookup
    // left no record behind.
    EXPECT_EQ(timeline.GetSyncData("scrivener-1", false), nullptr);
    EXPECT_TRUE(timeline.GetAllSyncData().empty());

    ZLSyncData* made = timeline.GetSyncData("scrivener-1", true);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetUniqueId(), "scrivener-1");
    // Asking with true makes a record only when there is none for the id. Here it must return the
    // existing one, so that pointers already handed out still refer to the stored record.
    EXPECT_EQ(timeline.GetSyncData("scrivener-1", true), made);
    EXPECT_EQ(timeline.GetSyncData("scrivener-1", false), made);
    timeline.GetSyncData("ulysses", true);
    const auto all = timeline.GetAllSyncData();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all.begin()->first, "scrivener-1");
    EXPECT_EQ(all.begin()->second, made);

    timeline.RemoveSyncData("scrivener-1");
    // Removing an id that has no record is harmless: the count of 1 below is the record for the
    // other project.
    timeline.RemoveSyncData("never-there");
    EXPECT_EQ(timeline.GetSyncData("scrivener-1", false), nullptr);
    EXPECT_EQ(timeline.GetAllSyncData().size(), 1u);
}

// Runs a table in which the first row is the accepted shape and each later row departs from it in
// one respect, so a failure points to the condition that broke. The case name is printed with it.
TEST(TimelineShape, SimpleRowTemplate)
{
    struct Case {
        const char* name;
        std::vector<std::string> types;
        std::vector<std::string> properties;
        const char* axis;
        bool expected;
    };
    // The last row changes only the name of the axis. The loop below makes a date axis for each
    // case, so the name "Date" matters as well as the kind.
    const Case cases[] = {
        {"the row list", {"Row"}, {"Complete", "Summary"}, "Date", true},
        {"another type name", {"Rows"}, {"Complete", "Summary"}, "Date", false},
        {"two types", {"Row", "Person"}, {"Complete", "Summary"}, "Date", false},
        {"a third property", {"Row"}, {"Complete", "Summary", "Cost"}, "Date", false},
        {"a property missing", {"Row"}, {"Complete"}, "Date", false},
        {"no date axis", {"Row"}, {"Complete", "Summary"}, "When", false},
    };
    for (const Case& c : cases) {
        // The parts are built anew for each case because the template takes ownership of them.
        std::vector<std::unique_ptr<ZLEntityType>> types;
        for (const std::string& name : c.types)
            types.push_back(ZLEntityType_Auto::Create(true, 0, Guid::NewGuid(), name, "", "", {}));
        std::vector<std::unique_ptr<ZLProperty>> properties;
        for (const std::string& name : c.properties)
            properties.push_back(ZLProperty_Auto::Create(false, false, false, 0, Guid::NewGuid(), name,
                                                         ZLPropertyTypes.at("text"), "", "", {}));
        std::vector<std::unique_ptr<ZLRangeProperty>> axes;
        axes.push_back(ZLDateRangeProperty_Auto::Create(true, 0, Guid::NewGuid(), c.axis, "second", "billion", "year",
                                                        ZLCalendar::CreateDefault()));
        ZLTimeline timeline;
        timeline.SetMetaTemplate(ZLTemplate_Auto::Create("Rows", "", std::move(types), {}, std::move(properties),
                                                         std::move(axes)));
        EXPECT_EQ(timeline.UsesSimpleRowTemplate(), c.expected) << c.name;
    }
    // A timeline without a template must answer false and not fail.
    EXPECT_FALSE(ZLTimeline().UsesSimpleRowTemplate());
}
