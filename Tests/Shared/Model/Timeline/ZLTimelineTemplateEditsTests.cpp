/*
 * Checks deletes and additions of template items, entities and bookmarks on a timeline where these
 * items are in use. EditTimeline builds that timeline, and its ExpectRoundTrip compares the whole
 * JSON text around an edit, its undo and its redo. Because a round trip ends undone, one test can
 * run many edits in turn on the same starting state. Other tests leave the deletes in place and
 * look at what remains, and the last one ends the timeline and its undo manager in either order.
 */
#include <gtest/gtest.h>

#include <json/value.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Library/FMData.h"
#include "Shared/Model/EntityFixture.h"

using FMLibrary::FMData;
using FMLibrary::Guid;
using ZellTest::EntityTimeline;

namespace {

const Guid kNotesId("d0000000-0000-4000-8000-000000000001");
const Guid kOtherNotesId("d0000000-0000-4000-8000-000000000002");

std::vector<std::unique_ptr<ZLProperty>> Properties()
{
    std::vector<std::unique_ptr<ZLProperty>> properties;
    // Both properties have the same name and differ only by Guid, so a delete that matched by name
    // would take the values of both and be noticed.
    for (const Guid& id : {kNotesId, kOtherNotesId})
        properties.push_back(
            ZLProperty_Auto::Create(false, false, false, 0, id, "Notes", ZLPropertyTypes.at("text"), "", "", {}));
    return properties;
}

// Two events with values, colours, relationships, a dependency and an entity tied to an event.
struct EditTimeline : EntityTimeline {
    ZLEvent* first = nullptr;
    ZLEvent* second = nullptr;
    ZLEntity* anna = nullptr;
    ZLEntity* rome = nullptr;

    // The properties go to the base constructor because the body looks them up in the template
    // when it adds values to the events.
    EditTimeline() : EntityTimeline(Properties())
    {
        first = AddEvent("First", 1, 2);
        second = AddEvent("Second", 5, 2);
        for (ZLEvent* event : {first, second}) {
            event->AddValue(ZLValue_Auto::Create(timeline->GetMetaTemplate()->GetProperty(kNotesId), FMData("a")));
            event->AddValue(ZLValue_Auto::Create(timeline->GetMetaTemplate()->GetProperty(kOtherNotesId), FMData("b")));
            event->SetColor(timeline->GetMetaTemplate()->GetColor(kSunId));
        }
        anna = AddEntity("Anna", person, 1);
        rome = AddEntity("Rome", place, 1);
        // Anna has one relationship in each of two roles and Rome one in a third, so deleting a
        // role, an entity or a type each leaves a different remainder.
        Relate(first, anna, lead);
        Relate(second, anna, guest);
        Relate(first, rome, setting);
        Depend(first, second, Pages(1), true);
        // Anna begins at a stored page and ends with an event, so deleting the page axis has to
        // clear both kinds of tie.
        anna->SetCreateRangePosition(Page(0));
        timeline->SetEntityDestroyEvent(anna->GetId(), second->GetId(), "0", false);
    }

    // Comparing text covers only what ToJson writes; state it leaves out needs a check of its own.
    std::string Json() { return timeline->ToJson().toStyledString(); }

    // Undo, redo and undo again give back the timeline as it was.
    void ExpectRoundTrip(const std::function<void()>& edit)
    {
        const std::string before = Json();
        Step(edit);
        const std::string after = Json();
        // Without this an edit that did nothing would pass each comparison that follows.
        EXPECT_NE(after, before);
        manager.Undo();
        EXPECT_EQ(Json(), before);
        manager.Redo();
        EXPECT_EQ(Json(), after);
        manager.Undo();
        EXPECT_EQ(Json(), before);
    }
};

}  // namespace

TEST(TimelineTemplateEdits, DeletingTheOnlyColourChangesNothingAndAnotherRecoloursItsEvents)
{
    EditTimeline t;
    t.ExpectRoundTrip(
        [&] { t.timeline->DeleteNamedColor(t.timeline->GetMetaTemplate()->GetColor(EntityTimeline::kSunId)); });
    // The round trip above ended undone, so the colour is there again and has to be deleted once
    // more for the checks below.
    t.Step([&] { t.timeline->DeleteNamedColor(t.timeline->GetMetaTemplate()->GetColor(EntityTimeline::kSunId)); });
    // The lowest Guid other than Sun's, whatever the sort orders.
    EXPECT_EQ(t.first->GetColor()->GetId(), EntityTimeline::kSkyId);
    for (const Guid& id : {EntityTimeline::kSkyId, EntityTimeline::kSeaId})
        t.timeline->DeleteNamedColor(t.timeline->GetMetaTemplate()->GetColor(id));
    // An assertion that stops the test, since the next delete reads the first entry of the map and
    // means something only for the last colour.
    ASSERT_EQ(t.timeline->GetMetaTemplate()->GetColors().size(), 1u);
    const std::string before = t.Json();
    t.timeline->DeleteNamedColor(t.timeline->GetMetaTemplate()->GetColors().begin()->second);
    EXPECT_EQ(t.Json(), before);
}

TEST(TimelineTemplateEdits, EveryDeleteComesBackWholeThroughUndoAndRedo)
{
    EditTimeline t;
    ZLTemplate* metaTemplate = t.timeline->GetMetaTemplate();
    t.ExpectRoundTrip([&] { t.timeline->DeleteEntity(t.anna->GetId()); });
    // The pointers to Anna, the type and the role are used again after each undo, so undo has to
    // put back the same objects and not copies of them.
    t.ExpectRoundTrip([&] { t.timeline->DeleteEntityType(t.person); });
    t.ExpectRoundTrip([&] { t.timeline->DeleteRole(t.person, t.lead); });
    t.ExpectRoundTrip([&] { t.timeline->DeleteProperty(metaTemplate->GetProperty(kNotesId)); });
    t.ExpectRoundTrip([&] { t.timeline->DeleteRangeProperty(t.pages); });
    t.ExpectRoundTrip([&] { t.timeline->AddNamedColor("Moss", "apple"); });
    // Created outside the round trip, so that the delete finds a first bookmark in the map and
    // undo brings back just that one.
    t.timeline->CreateBookmark("Mark", 1, 1.0);
    t.ExpectRoundTrip([&] { t.timeline->DeleteBookmark(t.timeline->GetBookmarks().begin()->first); });
}

TEST(TimelineTemplateEdits, DeletesTakeExactlyWhatUsesTheItem)
{
    EditTimeline t;
    ZLTemplate* metaTemplate = t.timeline->GetMetaTemplate();
    // Nothing is undone in this test, so each delete works on what the ones before it left. Here
    // the first event loses Anna, who keeps her guest role in the second.
    t.timeline->DeleteRole(t.person, t.lead);
    EXPECT_EQ(t.first->GetRelationships().size(), 1u);  // Rome stays
    EXPECT_EQ(t.second->GetRelationships().size(), 1u);
    EXPECT_NE(t.timeline->GetEntity(t.anna->GetId()), nullptr);

    t.timeline->DeleteProperty(metaTemplate->GetProperty(kNotesId));
    EXPECT_EQ(t.first->GetValue(kNotesId), nullptr);
    EXPECT_NE(t.first->GetValue(kOtherNotesId), nullptr);  // same name, other property

    t.timeline->DeleteRangeProperty(t.pages);
    EXPECT_TRUE(t.timeline->GetEventDependencies().empty());
    EXPECT_EQ(t.first->GetRangeValue(EntityTimeline::kPagesId), nullptr);
    // The stored page and the tie to the second event both go with the page axis, though the
    // entity itself stays.
    EXPECT_EQ(t.anna->GetCreateRangePosition(), nullptr);
    EXPECT_EQ(t.anna->GetDestroyEvent(), nullptr);

    t.timeline->DeleteEntityType(t.person);
    // Rome is left, and with it the first event's one remaining relationship.
    EXPECT_EQ(t.timeline->GetEntities().size(), 1u);
    EXPECT_EQ(t.first->GetRelationships().size(), 1u);
    EXPECT_EQ(metaTemplate->GetType(EntityTimeline::kPersonId), nullptr);

    // Counted before the addition: a new colour is sorted after the present ones, so with four
    // colours it gets 4.
    const size_t colors = metaTemplate->GetColors().size();
    EXPECT_EQ(t.timeline->AddNamedColor("Sun", "yellow")->GetSortOrder(), static_cast<int>(colors));
}

TEST(TimelineTemplateEdits, TheTimelineMayGoBeforeOrAfterItsUndoManager)
{
    // Nothing is asserted here; the test passes if both endings run without touching freed memory.
    for (bool timelineFirst : {true, false}) {
        std::unique_ptr<ZLTimeline> survivor;
        {
            EditTimeline t;
            ZLTemplate* metaTemplate = t.timeline->GetMetaTemplate();
            // The five steps stay done, so the undo stack still holds the removed records when the
            // ending begins.
            t.Step([&] { t.timeline->DeleteEntity(t.anna->GetId()); });
            t.Step([&] { t.timeline->DeleteRangeProperty(t.pages); });
            t.Step([&] { t.timeline->DeleteEntityType(t.place); });
            t.Step([&] { t.timeline->DeleteProperty(metaTemplate->GetProperty(kNotesId)); });
            t.Step([&] { t.timeline->DeleteNamedColor(metaTemplate->GetColor(EntityTimeline::kSunId)); });
            // Either the timeline ends while the manager still holds its undo items, or it is
            // moved out and outlives the manager, which ends with the fixture at the close of the
            // block.
            if (timelineFirst)
                t.timeline.reset();
            else
                survivor = std::move(t.timeline);
        }
        survivor.reset();
    }
}
