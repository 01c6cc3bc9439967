// A preview of a new start and end says where every event would stand, changing nothing; the
// same change made afterwards puts every event exactly there, and one undo takes it back.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "Model/ZLEventPlacementPreview.h"
#include "Shared/Model/EventFixture.h"

using FMLibrary::FMData;
using FMLibrary::Guid;
using ZellTest::EventTimeline;

namespace {

constexpr int kPercentageKind = 2;

// Value and precision of a start and an end; -1 precision stands for no position.
using Point = std::tuple<std::int64_t, int>;
using Place = std::tuple<Point, Point>;

// Precision is part of the comparison, so a year and a day within it differ even if their values
// should agree. A missing edge becomes an ordinary comparable point.
Point PointOf(const ZLRangePosition* position)
{
    return position ? Point{position->GetValue(), position->GetPrecision()} : Point{0, -1};
}

// The event must have a range value on the axis, since it is read without a null check; either of
// its edges may be missing.
Place LivePlace(const ZLEvent* event, const Guid& axis)
{
    const ZLRangeValue* value = event->GetRangeValue(axis);
    return {PointOf(value->GetPosition()), PointOf(value->GetEndPosition())};
}

// Every event's place on both axes, by title.
std::map<std::string, std::vector<Place>> Places(const ZLTimeline& timeline)
{
    // Titles are the keys, so every event of a case needs its own title: a second one with the
    // same title would overwrite the first and go unchecked.
    std::map<std::string, std::vector<Place>> places;
    for (const auto& [id, event] : timeline.GetEvents()) {
        places[event->GetTitle()] = {LivePlace(event, EventTimeline::kPagesId),
                                     LivePlace(event, EventTimeline::kDateId)};
    }
    return places;
}

// Hears every event of the timeline on what a placement tells of.
class Listener final : public FMLibrary::FMObserver<ZLEvent, ZLEventKeys> {
public:
    // Registers for two kinds of change but notes each event once, as one RemoveObserver call per
    // event is made at the end.
    explicit Listener(const ZLTimeline& timeline)
    {
        for (const auto& [id, event] : timeline.GetEvents()) {
            event->AddObserver(this, ZLEventKeys::RangeValues);
            event->AddObserver(this, ZLEventKeys::Values);
            events.push_back(event);
        }
    }
    // Only events still alive are left in the list, because ObservableDestroyed takes out those
    // that went first.
    ~Listener()
    {
        for (ZLEvent* event : events)
            event->RemoveObserver(this);
    }
    // Events are registered with this object's address, so a copy would hold events that do not
    // know it.
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    void ObservableChanged(ZLEvent*, ZLEventKeys) override { ++heard; }
    void ObservableDestroyed(ZLEvent* event) override { std::erase(events, event); }

    int heard = 0;

private:
    std::vector<ZLEvent*> events;
};

// One row of the table: the edges are kept as text, because the same text is parsed for the
// preview and then handed to the timeline for the live change.
struct PreviewCase {
    const char* name;
    // Builds the events and gives the one whose start and end are set.
    std::function<ZLEvent*(EventTimeline&)> build;
    bool onDates;
    // Null leaves the edge unset.
    const char* start;
    const char* end;
    // The titles of the events that move, in any order.
    std::vector<std::string> moved;
};


}

TEST(PlacementPreview, SaysWhereTheChangeWouldPutEveryEventAndChangesNothing)
{
    const std::vector<PreviewCase> cases = {
        {"a parent carries its children and grandchildren",
         [](EventTimeline& t) {
             ZLEvent* parent = t.AddEvent("Parent", 0, 1);
             ZLEvent* child = t.AddEvent("Child", 10, 5, parent);
             t.AddEvent("Grandchild", 10, 2, child);
             t.AddEvent("Sibling", 20, 4, parent);
             return parent;
         },
         false, "15", nullptr, {"Parent", "Child", "Grandchild", "Sibling"}},
        {"a child past its parent's end stretches the parent",
         [](EventTimeline& t) {
             // B stands at 5 to 15 and keeps its length of 10, so it goes to 30 to 40. The
             // parent's end follows from 15 to 40, while A stays at 0 to 10.
             ZLEvent* parent = t.AddEvent("Parent", 0, 1);
             t.AddEvent("A", 0, 10, parent);
             return t.AddEvent("B", 5, 10, parent);
         },
         false, "30", nullptr, {"B", "Parent"}},
        {"a child before its parent's start moves the parent's start",
         [](EventTimeline& t) {
             // A goes from 0 to 10 to -10 to 0, so the parent now starts at -10; its end stays at
             // 15 because of B.
             ZLEvent* parent = t.AddEvent("Parent", 0, 1);
             t.AddEvent("B", 5, 10, parent);
             return t.AddEvent("A", 0, 10, parent);
         },
         false, "-10", nullptr, {"A", "Parent"}},
        {"a successor follows the start with an offset",
         [](EventTimeline& t) {
             // The last argument of Depend picks the edge that is followed, false for the start: A
             // at 20 with an offset of 3 puts B at 23.
             ZLEvent* a = t.AddEvent("A", 0, 10);
             t.Depend(a, t.AddEvent("B", 50, 5), t.Pages(3), false);
             return a;
         },
         false, "20", nullptr, {"A", "B"}},
        {"a successor follows the end with an offset",
         [](EventTimeline& t) {
             // With true the end is followed, so A ending at 30 with an offset of 2 puts B at 32,
             // though A's start has not moved.
             ZLEvent* a = t.AddEvent("A", 0, 10);
             t.Depend(a, t.AddEvent("B", 50, 5), t.Pages(2), true);
             return a;
         },
         false, nullptr, "30", {"A", "B"}},
        {"a chain of two successors",
         [](EventTimeline& t) {
             // A becomes 5 to 7, B follows one page after its end at 8 to 13, and C one page after
             // that at 14 to 19.
             ZLEvent* a = t.AddEvent("A", 0, 10);
             ZLEvent* b = t.AddEvent("B", 0, 5);
             t.Depend(a, b, t.Pages(1), true);
             t.Depend(b, t.AddEvent("C", 0, 5), t.Pages(1), true);
             return a;
         },
         false, "5", "7", {"A", "B", "C"}},
        {"a child pinned by a predecessor stays and the parent starts at its earliest child",
         [](EventTimeline& t) {
             // Lead ends at 20 and holds Pinned at 20 to 24. Asked to go from 10 to 30, the parent
             // takes Free along to 30 to 35, but its start can only reach 20, where Pinned still
             // stands.
             ZLEvent* parent = t.AddEvent("Parent", 0, 1);
             t.AddEvent("Free", 10, 5, parent);
             t.Depend(t.AddEvent("Lead", 0, 20), t.AddEvent("Pinned", 0, 4, parent), t.Pages(0), true);
             return parent;
         },
         false, "30", nullptr, {"Parent", "Free"}},
        {"a child never starts before a parent its predecessor places",
         [](EventTimeline& t) {
             // Lead's end holds the parent's start at 10, so the child asked to start at 2 stops
             // at 10 and ends at 13. The parent moves only because its end follows.
             ZLEvent* parent = t.AddEvent("Parent", 0, 5);
             t.Depend(t.AddEvent("Lead", 0, 10), parent, t.Pages(0), true);
             return t.AddEvent("Child", 12, 3, parent);
         },
         false, "2", nullptr, {"Child", "Parent"}},
        {"an end before the start ends at the start",
         [](EventTimeline& t) {
             // Event starts at 10, so an end of 3 is raised to 10 and leaves it without length.
             // The parent then ends at 17, where Other does.
             ZLEvent* parent = t.AddEvent("Parent", 0, 1);
             t.AddEvent("Other", 12, 5, parent);
             return t.AddEvent("Event", 10, 20, parent);
         },
         false, nullptr, "3", {"Event", "Parent"}},
        {"the start and end it has already move nothing",
         [](EventTimeline& t) {
             // The parent already spans its child from 10 to 15, so the edges asked for are the
             // ones it has, and neither child nor successor may be listed.
             ZLEvent* parent = t.AddEvent("Parent", 0, 1);
             t.Depend(parent, t.AddEvent("Next", 0, 1), t.Pages(0), true);
             t.AddEvent("Child", 10, 5, parent);
             return parent;
         },
         false, "10", "15", {}},
        {"a date carries the children of a parent along",
         [](EventTimeline& t) {
             // The dependency is made on the dates axis, which has to be named, since Depend
             // otherwise works on pages.
             ZLEvent* part = t.AddEvent("Part", 1850, 1);
             t.AddEvent("Scene", 1850, 1, part);
             t.Depend(part, t.AddEvent("Later", 0, 1), t.YearsSpan(0), true, t.dates);
             return part;
         },
         true, "10 March 1850", nullptr, {"Part", "Scene", "Later"}},
        {"a date moves a successor through its dependency and a new end keeps it moving",
         [](EventTimeline& t) {
             // Both edges are given: the start moves First and, through it, Second, and the end
             // then moves Second again. The event must still be listed once, with its final place.
             ZLEvent* first = t.AddEvent("First", 1850, 2);
             t.Depend(first, t.AddEvent("Second", 0, 1), t.YearsSpan(1), true, t.dates);
             return first;
         },
         true, "5 March 1851", "1855", {"First", "Second"}},
    };

    for (const PreviewCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::unique_ptr<ZLProperty>> properties;
        properties.push_back(ZLProperty_Auto::Create(false, true, false, 0, Guid::NewGuid(), "Done",
                                                     ZLPropertyType{kPercentageKind, "percentage", ""},
                                                     "weightedPercentage", "", {}));
        // The plain pointer is taken before the vector is moved away; moving unique pointers
        // leaves the property itself where it is.
        ZLProperty* done = properties.front().get();
        EventTimeline t(std::move(properties));
        ZLEvent* event = c.build(t);
        // The cast gives both branches one common type, as the two axes are of different classes.
        ZLRangeProperty* axis = c.onDates ? static_cast<ZLRangeProperty*>(t.dates) : t.pages;
        const Guid axisId = axis->GetId();
        // Every event has a weighted percentage, which follows its children's lengths when live.
        int index = 0;
        // Adding values changes the events, so it must come before the listener, the snapshot and
        // the step count, or it would be counted against the preview.
        for (const auto& [id, each] : t.timeline->GetEvents()) {
            each->AddValue(ZLValue_Auto::Create(done, FMData(index++ % 2 ? 100 : 0)));
        }
        Listener listener(*t.timeline);
        const auto before = Places(*t.timeline);
        const int steps = t.manager.GetUndoCount();

        // A null position means that edge is not set. An end has its own parser, distinct from the
        // one for starts.
        ZLEventPlacementPreview preview(*event, axis, c.start ? axis->ParsePosition(c.start) : nullptr,
                                        c.end ? axis->ParsePositionEnd(c.end) : nullptr);
        EXPECT_EQ(Places(*t.timeline), before);
        EXPECT_EQ(t.manager.GetUndoCount(), steps);
        EXPECT_EQ(listener.heard, 0);
        std::vector<std::string> moved;
        for (const ZLEventPlacementPreview::Move& move : preview.GetMoves()) {
            moved.push_back(move.event->GetTitle());
            // Addresses are compared, so FindMove must give the very element of the list; a loop
            // by value would break this check.
            EXPECT_EQ(preview.FindMove(move.event), &move);
        }
        std::vector<std::string> expected = c.moved;
        std::sort(moved.begin(), moved.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(moved, expected);

        // The same change made live, as the timeline takes a start and an end the user typed.
        t.Step([&] {
            if (c.start)
                t.timeline->SetEventStartFromText(event->GetId(), axisId, c.start);
            if (c.end)
                t.timeline->SetEventEndFromText(event->GetId(), axisId, c.end);
        });
        for (const auto& [id, each] : t.timeline->GetEvents()) {
            SCOPED_TRACE(each->GetTitle());
            const Place live = LivePlace(each, axisId);
            EXPECT_EQ(live, Place(PointOf(preview.GetStart(each)), PointOf(preview.GetEnd(each))));
            // Places stores pages first and dates second, hence the index.
            const bool changed = live != before.at(each->GetTitle())[c.onDates ? 1 : 0];
            // An event is listed exactly when its place changed, which rules out both forgotten
            // events and listed ones that stayed put.
            EXPECT_EQ(preview.FindMove(each) != nullptr, changed);
        }

        // A change that moved nothing may leave no step, and undoing then would take back part of
        // the set-up instead.
        if (t.manager.GetUndoCount() > steps)
            t.manager.Undo();
        EXPECT_EQ(Places(*t.timeline), before);
    }
}

TEST(PlacementPreview, ReadsNothingButWhatTheChangeReaches)
{
    EventTimeline t;
    ZLEvent* parent = t.AddEvent("Parent", 0, 1);
    ZLEvent* child = t.AddEvent("Child", 10, 5, parent);
    ZLEvent* apart = t.AddEvent("Apart", 40, 2);

    // The child goes from 10 to 15 to 12 to 17, and the parent around it follows.
    ZLEventPlacementPreview preview(*child, t.pages, t.Page(12), nullptr);
    ASSERT_EQ(preview.GetMoves().size(), 2u);
    EXPECT_EQ(preview.GetMoves()[0].event, child);
    EXPECT_EQ(preview.GetMoves()[1].event, parent);
    // An event the change does not reach reads where it stands.
    EXPECT_EQ(preview.FindMove(apart), nullptr);
    EXPECT_EQ(preview.GetStart(apart)->GetValue(), 40);
    EXPECT_EQ(preview.GetEnd(apart)->GetValue(), 42);
    EXPECT_EQ(preview.GetStart(nullptr), nullptr);

    // The positions are the preview's own: they stay as the events move on.
    const ZLRangePosition* start = preview.GetStart(child);
    // Moves the live child to 30 after the preview was made; the preview must still say 12 for the
    // child and 17 for the parent's end.
    child->SetStart(t.Page(30), t.pages, true);
    EXPECT_EQ(start->GetValue(), 12);
    EXPECT_EQ(preview.GetEnd(parent)->GetValue(), 17);

    // No place on the axis, or no axis: nothing moves.
    auto stranger = ZLIntegerRangeProperty_Auto::Create(true, 0, Guid::NewGuid(), "Other", 1, 1, 1);
    EXPECT_TRUE(ZLEventPlacementPreview(*child, stranger.get(), stranger->CreatePositionFromTimestamp(1, 0), nullptr)
                    .GetMoves()
                    .empty());
    EXPECT_TRUE(ZLEventPlacementPreview(*child, nullptr, t.Page(1), t.Page(2)).GetMoves().empty());
}

// Several events' new edges, previewed together: each change is made over the places the earlier
// ones left, as the same changes made live one after another leave them, and, settled, every
// changed event is then placed again as the timeline places it when it opens.
TEST(PlacementPreview, SeveralChangesAreMadeInTurnAsTheyWouldBeLive)
{
    // Because -1 marks an edge left alone, no negative position can be tested with this table.
    struct Edge {
        const char* title;
        std::int64_t start;  // -1: left as it is
        std::int64_t end;
    };
    struct Case {
        const char* name;
        std::function<void(EventTimeline&)> build;
        std::vector<Edge> edges;
        bool settled;
        // Each event's start and end after, by title.
        std::map<std::string, std::pair<std::int64_t, std::int64_t>> places;
    };
    // Part ends up spanning both scenes, which is the place the first change of each case starts
    // from.
    const auto family = [](EventTimeline& t) {
        ZLEvent* part = t.AddEvent("Part", 0, 1);
        t.AddEvent("Scene 1", 10, 5, part);
        t.AddEvent("Scene 2", 20, 5, part);
        // Spanning its scenes, from 10 to 25.
        part->ApplyDependencies(t.pages);
    };
    // Each link follows the start of the one before by 10 pages, so the three begin at 0, 10 and
    // 20.
    const auto chain = [](EventTimeline& t) {
        ZLEvent* first = t.AddEvent("First", 0, 5);
        ZLEvent* second = t.AddEvent("Second", 0, 5);
        t.Depend(first, second, t.Pages(10), false);
        t.Depend(second, t.AddEvent("Third", 0, 5), t.Pages(10), false);
    };
    // In the first case Part goes from 10 to 15 and carries the scenes to 15 and 25; Scene 1 then
    // moves to 20, so Part starts at 20. With the changes turned round, Scene 1 at 20 makes Part
    // start at 20, and moving Part to 15 takes both scenes back by 5. The order of the changes
    // therefore decides the result.
    const std::vector<Case> cases = {
        {"a parent carries its scenes, then one scene moves on", family,
         {{"Part", 15, -1}, {"Scene 1", 20, -1}}, false,
         {{"Part", {20, 30}}, {"Scene 1", {20, 25}}, {"Scene 2", {25, 30}}}},
        {"the scenes first, then their parent carries them further", family,
         {{"Scene 1", 20, -1}, {"Part", 15, -1}}, false,
         {{"Part", {15, 20}}, {"Scene 1", {15, 20}}, {"Scene 2", {15, 20}}}},
        {"a chain moved link by link", chain,
         {{"First", 1, -1}, {"Second", 11, -1}, {"Third", 21, -1}}, false,
         {{"First", {1, 6}}, {"Second", {11, 16}}, {"Third", {21, 26}}}},
        {"a successor set apart from its chain goes back when settled", chain,
         {{"First", 1, -1}, {"Second", 14, -1}}, true,
         {{"First", {1, 6}}, {"Second", {11, 16}}, {"Third", {21, 26}}}},
        {"a parent's end set is its children's when settled", family,
         {{"Part", -1, 40}}, true,
         {{"Part", {10, 25}}, {"Scene 1", {10, 15}}, {"Scene 2", {20, 25}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EventTimeline t;
        c.build(t);
        // Gives null for an unknown title, which the code below does not check, so the titles in
        // the table must match those built.
        const auto titled = [&](const std::string& title) -> ZLEvent* {
            for (const auto& [id, event] : t.timeline->GetEvents()) {
                if (event->GetTitle() == title)
                    return event;
            }
            return nullptr;
        };
        const auto before = Places(*t.timeline);
        std::vector<ZLEventPlacementPreview::Change> changes;
        for (const Edge& edge : c.edges) {
            changes.push_back({titled(edge.title), edge.start >= 0 ? t.Page(edge.start) : nullptr,
                               edge.end >= 0 ? t.Page(edge.end) : nullptr});
        }
        const ZLEventPlacementPreview preview(std::move(changes), t.pages, c.settled);
        EXPECT_EQ(Places(*t.timeline), before);
        for (const auto& [title, place] : c.places) {
            const ZLEvent* event = titled(title);
            EXPECT_EQ(preview.GetStart(event)->GetValue(), place.first) << title;
            EXPECT_EQ(preview.GetEnd(event)->GetValue(), place.second) << title;
        }

        // The same made live, in turn.
        t.Step([&] {
            // Each edge is set on what the earlier ones left, in the order of the table, just as
            // the preview must have worked.
            for (const Edge& edge : c.edges) {
                if (edge.start >= 0)
                    titled(edge.title)->SetStart(t.Page(edge.start), t.pages, true);
                if (edge.end >= 0)
                    titled(edge.title)->SetEnd(t.Page(edge.end), t.pages);
            }
            // Settling waits until all edges are set: Second, put at 14, goes back to 11 and takes
            // Third from 24 to 21. An unsettled case loops over an empty vector.
            for (const Edge& edge : c.settled ? c.edges : std::vector<Edge>())
                titled(edge.title)->ApplyDependencies(t.pages);
        });
        // Covers every event of the timeline, with precision, beyond the plain numbers written in
        // the table.
        for (const auto& [id, each] : t.timeline->GetEvents()) {
            SCOPED_TRACE(each->GetTitle());
            EXPECT_EQ(LivePlace(each, EventTimeline::kPagesId),
                      Place(PointOf(preview.GetStart(each)), PointOf(preview.GetEnd(each))));
        }
    }
}
