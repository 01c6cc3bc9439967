/*
 * Builds a small timeline through the Create functions and checks how it owns, finds, replaces and
 * removes its records. Most tests attach the manager of an UndoProbe, make one change inside
 * ExpectRecorded, which is given the expected key and undo label, and then undo it to see the same
 * object return. The probe is declared before the Fixture in each of them, so the manager outlives
 * the timeline that points to it. The last test leaves the manager out and shows that a replaced
 * record is then destroyed at once.
 */
#include <gtest/gtest.h>

#include "Model/Template/ZLEntityType.h"
#include "Model/Template/ZLRole.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/ZLAttachment.h"
#include "Model/ZLBookmark.h"
#include "Model/ZLEntity.h"
#include "Model/ZLEntityEventDependency.h"
#include "Model/ZLEvent.h"
#include "Model/ZLEventDependency.h"
#include "Model/ZLExternalLink.h"
#include "Model/Ranges/ZLIntegerRangeSpan.h"
#include "Model/ZLNamedColor.h"
#include "Model/ZLProperty.h"
#include "Model/Ranges/ZLRangePosition.h"
#include "Model/Ranges/ZLRangeProperty.h"
#include "Model/Ranges/ZLRangeValue.h"
#include "Model/ZLRelationship.h"
#include "Model/ZLTimeline.h"
#include "Model/ZLValue.h"
#include "Shared/Model/RecordProbe.h"
#include "Model/Filter/ZLFilter.h"

using FMLibrary::Guid;
using ZellTest::ExpectRecorded;
using ZellTest::KeyRecorder;
using ZellTest::UndoProbe;

namespace {

// Only the id and title matter to these tests; the rest is null, zero or empty. Passing an id the
// timeline already holds makes a replacement for that event.
std::unique_ptr<ZLEvent> MakeEvent(const Guid& id, const std::string& title)
{
    return ZLEvent_Auto::Create(nullptr, false, nullptr, false, 0, id, title, "", nullptr, {}, {}, {}, {}, {}, {}, {});
}

// The elements of an initializer list are const and a unique_ptr cannot be moved out of one, so
// the names are passed and the filters are made here.
std::vector<std::unique_ptr<ZLFilter>> Filters(std::initializer_list<const char*> names)
{
    std::vector<std::unique_ptr<ZLFilter>> filters;
    for (const char* name : names)
        filters.push_back(ZLFilter::Create(name, "", nullptr));
    return filters;
}

// Every test builds its own copy, as nearly all of them change the timeline.
struct Fixture {
    Fixture()
    {
        std::vector<std::unique_ptr<ZLEntityType>> types;
        types.push_back(ZLEntityType_Auto::Create(false, 0, Guid::NewGuid(), "Person", "", "", {}));
        // The raw pointer is taken before the vector is moved away. Moving hands over ownership
        // but leaves the object at its address, so the entity can still refer to it.
        ZLEntityType* person = types[0].get();
        std::vector<std::unique_ptr<ZLEvent>> events;
        events.push_back(MakeEvent(eventId, "First"));
        // Taken early for the same reason: both dependencies need the event after its owner has
        // gone into the timeline.
        ZLEvent* first = events[0].get();
        std::vector<std::unique_ptr<ZLEntity>> entities;
        entities.push_back(ZLEntity_Auto::Create(person, 0, Guid::NewGuid(), "Ann", "", "", "", nullptr, nullptr,
                                                 nullptr, nullptr, {}));
        std::vector<std::unique_ptr<ZLBookmark>> bookmarks;
        bookmarks.push_back(ZLBookmark_Auto::Create(5, 1.0, Guid::NewGuid(), "Mark"));
        std::vector<std::unique_ptr<ZLEventDependency>> dependencies;
        // One dependency has an offset and the next has none, so anything that walks the
        // dependencies meets both cases. Each ties First to itself, which keeps the fixture to one
        // event.
        dependencies.push_back(
            ZLEventDependency_Auto::Create(first, first, nullptr, false, ZLIntegerRangeSpan_Auto::Create(1)));
        dependencies.push_back(ZLEventDependency_Auto::Create(first, first, nullptr, true, nullptr));
        timeline = ZLTimeline_Auto::Create(
            ZLTemplate_Auto::Create("Story", "", std::move(types), {}, {}, {}), ZLFilter::Create("Now", "", nullptr),
            std::move(events), std::move(entities), std::move(bookmarks), Filters({"b", "B", "a"}), {"x", "x"},
            std::move(dependencies));
    }

    // Member initializers run before the constructor body, so the id is ready when the body makes
    // the event. Tests use it to find that event and to build others with the same id.
    const Guid eventId = Guid::NewGuid();
    std::unique_ptr<ZLTimeline> timeline;
};

}

TEST(TimelineRecords, CreateFillsEveryFieldAndSavedFiltersIterateInByteOrder)
{
    Fixture f;
    ZLTimeline& t = *f.timeline;
    EXPECT_EQ(t.GetMetaTemplate()->GetName(), "Story");
    EXPECT_EQ(t.GetCurrentFilter()->GetName(), "Now");
    EXPECT_EQ(t.GetEvent(f.eventId)->GetTitle(), "First");
    EXPECT_EQ(t.GetEntities().size(), 1u);
    EXPECT_EQ(t.GetBookmarks().size(), 1u);
    // Create takes the tags as given and does not merge duplicates.
    EXPECT_EQ(t.GetTags(), (std::vector<std::string>{"x", "x"}));
    EXPECT_EQ(t.GetEventDependencies().size(), 2u);
    std::vector<std::string> order;
    for (const auto& [name, filter] : t.GetSavedFilters())
        order.push_back(name);
    // Upper case comes first in byte order: B is 66, a is 97, b is 98. Names that differ only in
    // case are separate filters.
    EXPECT_EQ(order, (std::vector<std::string>{"B", "a", "b"}));
    // Lookup is case sensitive too, so "A" does not find "a".
    EXPECT_EQ(t.GetSavedFilter("A"), nullptr);
    EXPECT_TRUE(t.IsRecordingUndo());
}

TEST(TimelineRecords, UndoManagerReachesEveryOwnedRecord)
{
    UndoProbe probe;
    Fixture f;
    ZLTimeline& t = *f.timeline;
    // One call on the timeline has to reach records at every depth, including the type inside the
    // template and the offset inside a dependency. A record left out would change without being
    // recorded.
    t.SetUndoManager(&probe.manager);
    EXPECT_EQ(t.GetMetaTemplate()->GetUndoManager(), &probe.manager);
    EXPECT_EQ(t.GetMetaTemplate()->GetTypes().begin()->second->GetUndoManager(), &probe.manager);
    EXPECT_EQ(t.GetCurrentFilter()->GetUndoManager(), &probe.manager);
    EXPECT_EQ(t.GetEvent(f.eventId)->GetUndoManager(), &probe.manager);
    EXPECT_EQ(t.GetEntities().begin()->second->GetUndoManager(), &probe.manager);
    EXPECT_EQ(t.GetBookmarks().begin()->second->GetUndoManager(), &probe.manager);
    for (const auto& [name, filter] : t.GetSavedFilters())
        EXPECT_EQ(filter->GetUndoManager(), &probe.manager);
    EXPECT_EQ(t.GetEventDependency(0)->GetUndoManager(), &probe.manager);
    // Dependency 0 is the one with an offset. Dependency 1 has a null offset, which the same call
    // has to pass over.
    EXPECT_EQ(t.GetEventDependency(0)->GetOffset()->GetUndoManager(), &probe.manager);
}

TEST(TimelineRecords, EventsUnderAHeldIdAreReplacedUndoably)
{
    UndoProbe probe;
    Fixture f;
    ZLTimeline& t = *f.timeline;
    t.SetUndoManager(&probe.manager);
    // Kept to compare addresses later: undo has to bring back this very object and not an equal
    // copy, or pointers held elsewhere would no longer match.
    ZLEvent* earlier = t.GetEvent(f.eventId);

    // The id is already held, so adding counts as a change and the number of events stays at 1.
    ExpectRecorded(probe, t, ZLTimelineKeys::Events, "Change Event",
                   [&] { t.AddEvent(MakeEvent(f.eventId, "Replacement")); });
    EXPECT_EQ(t.GetEvents().size(), 1u);
    EXPECT_EQ(t.GetEvent(f.eventId)->GetTitle(), "Replacement");
    probe.manager.Undo();
    EXPECT_EQ(t.GetEvent(f.eventId), earlier);

    // Removal goes by Id: an unrelated object with the held Id removes the stored event.
    auto lookalike = MakeEvent(f.eventId, "Lookalike");
    ExpectRecorded(probe, t, ZLTimelineKeys::Events, "Remove Event", [&] { t.RemoveEvent(lookalike.get()); });
    EXPECT_TRUE(t.GetEvents().empty());
    probe.manager.Undo();
    EXPECT_EQ(t.GetEvent(f.eventId), earlier);

    ExpectRecorded(probe, t, ZLTimelineKeys::Bookmarks, "Remove Bookmark",
                   [&] { t.AddBookmark(ZLBookmark_Auto::Create(0, 0.0, Guid::NewGuid(), "New")); });
}

TEST(TimelineRecords, SavedFiltersAreKeyedByTheirCurrentName)
{
    UndoProbe probe;
    Fixture f;
    ZLTimeline& t = *f.timeline;
    t.SetUndoManager(&probe.manager);
    ZLFilter* earlier = t.GetSavedFilter("a");

    ExpectRecorded(probe, t, ZLTimelineKeys::SavedFilters, "Change SavedFilter",
                   [&] { t.AddSavedFilter(ZLFilter::Create("a", "", nullptr)); });
    EXPECT_NE(t.GetSavedFilter("a"), earlier);
    probe.manager.Undo();
    EXPECT_EQ(t.GetSavedFilter("a"), earlier);

    // A filter renamed after it was saved is no longer found by its new name.
    earlier->SetName("renamed");
    // Removal looks for the filter's current name, "renamed", but the map still holds it under
    // "a". Nothing is found, so nothing is recorded and the label is empty.
    EXPECT_EQ(probe.LabelOf([&] { t.RemoveSavedFilter(earlier); }), "");
    // Still a, b and B, the first under its old key.
    EXPECT_EQ(t.GetSavedFilters().size(), 3u);

    ExpectRecorded(probe, t, ZLTimelineKeys::SavedFilters, "Remove SavedFilter",
                   [&] { t.AddSavedFilter(ZLFilter::Create("c", "", nullptr)); });
    // A record added later gets the timeline's manager as it comes in, without another
    // SetUndoManager call.
    EXPECT_EQ(t.GetSavedFilter("c")->GetUndoManager(), &probe.manager);
}

TEST(TimelineRecords, CurrentFilterTagsAndDependencies)
{
    UndoProbe probe;
    Fixture f;
    ZLTimeline& t = *f.timeline;
    t.SetUndoManager(&probe.manager);
    ZLFilter* current = t.GetCurrentFilter();
    // Null is a valid current filter and means there is none. The old filter has to survive the
    // change so that undo can return the same object.
    ExpectRecorded(probe, t, ZLTimelineKeys::CurrentFilter, "Timeline CurrentFilter", [&] { t.SetCurrentFilter(nullptr); });
    EXPECT_EQ(t.GetCurrentFilter(), nullptr);
    probe.manager.Undo();
    EXPECT_EQ(t.GetCurrentFilter(), current);
    ExpectRecorded(probe, t, ZLTimelineKeys::MetaTemplate, "Timeline MetaTemplate",
                   [&] { t.SetMetaTemplate(ZLTemplate_Auto::Create("Other", "", {}, {}, {}, {})); });

    // Only one of the two equal tags goes, which leaves a size of 1 below.
    ExpectRecorded(probe, t, ZLTimelineKeys::Tags, "Remove Tag", [&] { t.RemoveTag("x"); });
    // Tags are matched by exact case, and a removal that finds nothing records nothing.
    EXPECT_EQ(probe.LabelOf([&] { t.RemoveTag("X"); }), "");
    EXPECT_EQ(t.GetTags().size(), 1u);

    ZLEventDependency* first = t.GetEventDependency(0);
    ExpectRecorded(probe, t, ZLTimelineKeys::EventDependencies, "Remove EventDependency",
                   [&] { t.RemoveEventDependency(first); });
    probe.manager.Undo();
    ASSERT_EQ(t.GetEventDependencies().size(), 2u);
    // The dependency returns to index 0, its old place, and is not appended behind the other one.
    EXPECT_EQ(t.GetEventDependency(0), first);
}

TEST(TimelineRecords, WithoutManagerAReplacedRecordIsReleasedAtOnce)
{
    Fixture f;
    ZLTimeline& t = *f.timeline;
    // Declared after the fixture, so the recorder is destroyed before the timeline it listens to.
    KeyRecorder<ZLTimeline, ZLTimelineKeys> keys(t, {ZLTimelineKeys::Events});
    bool destroyed = false;
    // Sets the flag when the event is destroyed, which lets the test see the release without
    // touching freed memory.
    struct Watch : FMLibrary::FMObserver<ZLEvent, ZLEventKeys> {
        explicit Watch(bool& flag) : flag(flag) {}
        void ObservableChanged(ZLEvent*, ZLEventKeys) override {}
        void ObservableDestroyed(ZLEvent*) override { flag = true; }
        bool& flag;
    } watch(destroyed);
    t.GetEvent(f.eventId)->AddObserver(&watch, ZLEventKeys::Title);
    t.AddEvent(MakeEvent(f.eventId, "Replacement"));
    // With a manager the replaced event would be kept for undo; here nothing else owns it, so it
    // is gone when AddEvent returns.
    EXPECT_TRUE(destroyed);
    // The replacement is announced as one change, not as a removal followed by an addition.
    EXPECT_EQ(keys.heard.size(), 1u);
}
