// Moving and resizing events by amounts, spans, texts and timestamps, and shifting every free
// date of the timeline.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Shared/Model/EventFixture.h"

using FMLibrary::Guid;
using ZellTest::EventTimeline;

namespace {

// Upper end of the range, where a start or a bookmark moved too far has to stop instead of
// overflowing.
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

struct Placing : ::testing::Test {
    EventTimeline t;
    // Bound to the object that t owns, so t has to stay declared above it.
    ZLTimeline& timeline = *t.timeline;
    const Guid pagesId = EventTimeline::kPagesId;
    const Guid datesId = EventTimeline::kDateId;

    static std::int64_t Start(const ZLEvent* event) { return EventTimeline::Start(event); }
    static std::int64_t End(const ZLEvent* event) { return EventTimeline::End(event); }
    std::int64_t DateStart(const ZLEvent* event) { return EventTimeline::Start(event, datesId); }

    // Puts a comma after each Guid, the last one included, so two events give "g1,g2," and the
    // operations have to accept the empty piece at the end.
    static std::string List(std::initializer_list<const ZLEvent*> events)
    {
        std::string text;
        for (const ZLEvent* event : events)
            text += event->GetId().ToString() + ",";
        return text;
    }

    ZLTimeSpan Years(std::int64_t years)
    {
        ZLTimeSpan span;
        span.years = years;
        return span;
    }
};

}

TEST_F(Placing, MovesByValueTruncateTowardZeroAndMoveEveryListedEvent)
{
    ZLEvent* a = t.AddEvent("A", 10, 5);
    ZLEvent* b = t.AddEvent("B", 20, 5);

    // Both events move in one step, so the single Undo below has to bring both back. 2.9 counts as
    // 2, which takes 10 to 12 and 20 to 22 with the length kept.
    t.Step([&] { timeline.MoveEventsByValue(List({a, b}), t.pages, 2.9); });
    EXPECT_EQ(Start(a), 12);
    EXPECT_EQ(End(a), 17);
    EXPECT_EQ(Start(b), 22);
    t.manager.Undo();
    EXPECT_EQ(Start(a), 10);
    EXPECT_EQ(Start(b), 20);
    t.manager.Redo();
    // The Redo left a at 12. Dropping the fraction of -2.9 gives -2 and so 10, where rounding down
    // would give 9. The extra commas check that empty entries are skipped.
    timeline.MoveEventsByValue("," + List({a}) + ",,", t.pages, -2.9);
    EXPECT_EQ(Start(a), 10);

    // Only the end moves: b lies at 22 to 27 after the Redo, and 3.5 adds 3 to its end.
    timeline.ResizeEventsByValue(List({b}), t.pages, 3.5);
    EXPECT_EQ(Start(b), 22);
    EXPECT_EQ(End(b), 30);
}

TEST_F(Placing, NumbersFromThePageAreCheckedAndClamped)
{
    ZLEvent* a = t.AddEvent("A", 10, 5);
    // NaN and both infinities have to be ignored by all three calls, since converting such a
    // double to an integer is undefined in C++.
    for (double amount : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
        timeline.MoveEventsByValue(List({a}), t.pages, amount);
        timeline.SetEventStart(a->GetId(), pagesId, 0, amount);
        timeline.SetEventEnd(a->GetId(), pagesId, 0, amount);
    }
    EXPECT_EQ(Start(a), 10);
    EXPECT_EQ(End(a), 15);

    timeline.SetEventStart(a->GetId(), pagesId, 0, 12.7);
    EXPECT_EQ(Start(a), 12);
    timeline.SetEventEnd(a->GetId(), pagesId, 0, 30.2);
    EXPECT_EQ(End(a), 30);

    // Far beyond the range: the start stops at its end, never wrapping round.
    timeline.MoveEventsByValue(List({a}), t.pages, 1e300);
    EXPECT_EQ(Start(a), kMax);
    timeline.SetEventStart(a->GetId(), pagesId, 0, -1e300);
    EXPECT_EQ(Start(a), std::numeric_limits<std::int64_t>::min());
}

TEST_F(Placing, SpanMovesCarryChildrenWithTheirListedParentOnce)
{
    ZLEvent* parent = t.AddEvent("P", 2000, 10);
    ZLEvent* child = t.AddEvent("K", 2002, 2, parent);
    ZLEvent* other = t.AddEvent("O", 2000, 1);
    const std::int64_t childStart = DateStart(child);

    // The child is listed ahead of its parent, so the result must not hang on the list's order.
    // Moved once it goes from 2002 to 2005; moved by itself and again with the parent it would
    // reach 2008.
    t.Step([&] { timeline.MoveEventsByTimeSpan(List({child, parent, other}), Years(3), t.dates); });
    // The parent spans its child (2002-2004); the child moves only with it.
    EXPECT_EQ(DateStart(child), t.YearStart(2005));
    // 2005 and not 2003, because the parent's dates come from its child and not from the 2000 it
    // was added with.
    EXPECT_EQ(DateStart(parent), t.YearStart(2005));
    EXPECT_EQ(DateStart(other), t.YearStart(2003));

    // This also puts the third event back to 2000 on the date axis, which the last resize counts
    // on: its end goes from 2001 to 2003.
    t.manager.Undo();
    EXPECT_EQ(DateStart(child), childStart);

    // Only a date axis moves by calendar spans.
    timeline.MoveEventsByTimeSpan(List({other}), Years(3), t.pages);
    timeline.ResizeEventsByTimeSpan(List({other}), Years(3), t.pages);
    EXPECT_EQ(Start(other), 2000);
    EXPECT_EQ(End(other), 2001);

    timeline.ResizeEventsByTimeSpan(List({other}), Years(2), t.dates);
    EXPECT_EQ(EventTimeline::End(other, datesId), t.YearStart(2003));
}

TEST_F(Placing, DurationTextMovesLeaveEventsPlacedByPredecessors)
{
    ZLEvent* a = t.AddEvent("A", 0, 10);
    ZLEvent* b = t.AddEvent("B", 50, 5);
    ZLEvent* c = t.AddEvent("C", 60, 5);
    // With the last argument false, b is placed at the end of a, 0 + 10 = 10, and leaves its own
    // 50.
    timeline.AddPredecessor(b->GetId(), pagesId, a->GetId(), "0", false);
    ASSERT_EQ(Start(b), 10);

    // Only c moves, from 60 to 65. The place of b is worked out from a, so the amount is not
    // applied to it.
    timeline.MoveEventsByDurationText(List({b, c}), "5", t.pages);
    EXPECT_EQ(Start(b), 10);
    EXPECT_EQ(Start(c), 65);
    timeline.MoveEventsByDurationText(List({c}), "soon", t.pages);
    EXPECT_EQ(Start(c), 65);

    // A move by time span still asks such an event to move.
    ZLEvent* d = t.AddEvent("D", 2000, 1);
    timeline.AddPredecessor(d->GetId(), datesId, b->GetId(), "0", true);
    const std::int64_t placed = DateStart(d);
    timeline.MoveEventsByTimeSpan(List({d}), Years(1), t.dates);
    // Checks only that the event left its place, not where it landed.
    EXPECT_NE(DateStart(d), placed);
}

TEST_F(Placing, TimestampsAndTexts)
{
    ZLEvent* a = t.AddEvent("A", 10, 5);
    // A move keeps the length, so 10 to 15 becomes 40 to 45; the resize after it leaves the start
    // alone and sets the end.
    timeline.MoveEventToTimestamp(a->GetId(), 40, 0, t.pages);
    EXPECT_EQ(Start(a), 40);
    EXPECT_EQ(End(a), 45);
    timeline.ResizeEventToTimestamp(a->GetId(), 50, 0, t.pages);
    EXPECT_EQ(End(a), 50);

    timeline.SetEventStartFromText(a->GetId(), pagesId, "7");
    EXPECT_EQ(Start(a), 7);
    timeline.SetEventEndFromText(a->GetId(), pagesId, "9");
    // The expected end is taken from the parser for end positions, because text that names an end
    // need not give the same value as text that names a start.
    EXPECT_EQ(End(a), t.pages->ParsePositionEnd("9")->GetValue());
    // The duration counts from the start, 7 + 4 = 11, whatever the end was before.
    timeline.SetEventDurationFromText(a->GetId(), pagesId, "4");
    EXPECT_EQ(End(a), 11);
    // Text that is no duration, a range property Guid that names none: nothing changes.
    timeline.SetEventDurationFromText(a->GetId(), pagesId, "long");
    timeline.SetEventStartFromText(a->GetId(), Guid::NewGuid(), "3");
    EXPECT_EQ(Start(a), 7);
    EXPECT_EQ(End(a), 11);

    const std::int64_t dateStart = DateStart(a);
    timeline.SetEventStartFromText(a->GetId(), datesId, "no date at all");
    EXPECT_EQ(DateStart(a), dateStart);
    timeline.SetEventStartFromText(a->GetId(), datesId, "1 January 1999");
    EXPECT_EQ(DateStart(a), t.YearStart(1999));
}

TEST_F(Placing, ShiftingAllDatesMovesEveryFreeDateBySeconds)
{
    ZLEvent* free = t.AddEvent("Free", 2000, 1);
    ZLEvent* parent = t.AddEvent("P", 2010, 4);
    ZLEvent* child = t.AddEvent("K", 2011, 2, parent);
    ZLEvent* follower = t.AddEvent("F", 2100, 1);
    // With the last argument true and no distance, the follower starts where its predecessor
    // starts, so it is no longer free to be placed by itself.
    timeline.AddPredecessor(follower->GetId(), datesId, free->GetId(), "0", true);
    const std::int64_t freeStart = DateStart(free);
    const std::int64_t childStart = DateStart(child);

    auto type = ZLEntityType_Auto::Create(false, 0, Guid::NewGuid(), "Person", "", "", {});
    auto stored = ZLEntity_Auto::Create(type.get(), 1, Guid::NewGuid(), "Stored", "", "", "", t.YearPosition(1990),
                                        t.YearPosition(2050), nullptr, nullptr, {});
    auto tied = ZLEntity_Auto::Create(type.get(), 2, Guid::NewGuid(), "Tied", "", "", "", nullptr, nullptr,
                                      ZLEntityEventDependency_Auto::Create(free, t.dates, false, t.YearsSpan(0)),
                                      nullptr, {});
    // Taken before the moves below, which hand the entities to the timeline and leave both
    // unique_ptrs empty.
    ZLEntity* storedEntity = stored.get();
    ZLEntity* tiedEntity = tied.get();
    timeline.AddEntity(std::move(stored));
    timeline.AddEntity(std::move(tied));
    timeline.AddBookmark(ZLBookmark_Auto::Create(1000, 1.0, Guid::NewGuid(), "Mark"));
    timeline.AddBookmark(ZLBookmark_Auto::Create(kMax - 5, 1.0, Guid::NewGuid(), "Edge"));
    const std::int64_t storedStart = storedEntity->GetCreatePosition()->GetValue();
    const std::int64_t storedEnd = storedEntity->GetDestroyPosition()->GetValue();

    // 86400 seconds are one day.
    t.Step([&] { timeline.ShiftAllDates(86400, t.dates); });
    EXPECT_EQ(DateStart(free), freeStart + 86400);
    EXPECT_EQ(DateStart(child), childStart + 86400);
    EXPECT_EQ(DateStart(parent), childStart + 86400);
    // The follower gets its new date through its predecessor, so the two starts still agree after
    // the shift.
    EXPECT_EQ(DateStart(follower), DateStart(free));
    EXPECT_EQ(storedEntity->GetCreatePosition()->GetValue(), storedStart + 86400);
    EXPECT_EQ(storedEntity->GetDestroyPosition()->GetValue(), storedEnd + 86400);
    // This entity is created by an event and has no position of its own; the shift must not give
    // it one.
    EXPECT_EQ(tiedEntity->GetCreateRangePosition(), nullptr);
    std::vector<std::int64_t> marks;
    for (const auto& [id, bookmark] : timeline.GetBookmarks())
        marks.push_back(bookmark->GetTimestamp());
    // The bookmarks have new random Guids on each run, so their order in the map is not fixed.
    // Sorted, they are 1000 + 86400 = 87400 and the one 5 below the maximum, which stops at the
    // maximum.
    std::sort(marks.begin(), marks.end());
    EXPECT_EQ(marks, (std::vector<std::int64_t>{1000 + 86400, kMax}));

    t.manager.Undo();
    EXPECT_EQ(DateStart(free), freeStart);
    EXPECT_EQ(storedEntity->GetCreatePosition()->GetValue(), storedStart);
}
