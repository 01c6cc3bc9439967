/*
 * Checks how a timeline finds, orders and numbers its events and replaces text in its records.
 * Each test fills its own EventTimeline with events on the pages axis and compares what the
 * timeline returns with a list written out in order. GetEventsSorted(true) orders by display id
 * and GetEventsSorted(false) by start. Renumbering ties the two together, since it derives the ids
 * from the positions, so its tests read the result back through the ids. Renumbering and replacing
 * are run as undo steps, and a run that changes nothing must leave no step behind.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Shared/Model/EventFixture.h"

using FMLibrary::Guid;
using ZellTest::EventTimeline;

namespace {

// Keeps the order of the events, so that one comparison checks both contents and order.
std::vector<std::string> DisplayIds(const std::vector<ZLEvent*>& events)
{
    std::vector<std::string> ids;
    for (const ZLEvent* event : events)
        ids.push_back(event->GetDisplayId());
    return ids;
}

std::vector<std::string> Titles(const std::vector<ZLEvent*>& events)
{
    std::vector<std::string> titles;
    for (const ZLEvent* event : events)
        titles.push_back(event->GetTitle());
    return titles;
}

// An event on "Pages" with the display id.
ZLEvent* Numbered(EventTimeline& t, const std::string& displayId, std::int64_t start, ZLEvent* parent = nullptr)
{
    ZLEvent* event = t.AddEvent("Event " + displayId, start, 1, parent);
    event->SetDisplayId(displayId);
    return event;
}

}  // namespace

TEST(TimelineFind, TitleSearchScoresBeginningsAboveSharedWords)
{
    EventTimeline t;
    for (const char* title : {"Red car", "Red cars parked", "the red bus", "blue", "A CAR, red"})
        t.AddEvent(title, 0, 1);
    std::vector<std::pair<std::string, double>> found;
    for (const auto& [event, score] : t.timeline->SearchEventsByTitle("red car"))
        found.emplace_back(event->GetTitle(), score);
    ASSERT_EQ(found.size(), 4u);
    // Titles that begin with the whole query score 0.95, whatever the case and whether or not the
    // last word goes on, as in "cars".
    EXPECT_DOUBLE_EQ(found[0].second, 0.95);
    EXPECT_DOUBLE_EQ(found[1].second, 0.95);
    // Both titles have the same score, so their order is left open, and they are sorted before the
    // comparison.
    std::vector<std::string> beginnings{found[0].first, found[1].first};
    std::sort(beginnings.begin(), beginnings.end());
    EXPECT_EQ(beginnings, (std::vector<std::string>{"Red car", "Red cars parked"}));
    // Both words found, yet no beginning: capped below a beginning.
    EXPECT_EQ(found[2].first, "A CAR, red");
    EXPECT_DOUBLE_EQ(found[2].second, 0.9);
    EXPECT_EQ(found[3].first, "the red bus");
    // One of the two query words is in the title, which gives 1 / 2 = 0.5. The title "blue" has
    // none and is left out, so four of the five are found.
    EXPECT_DOUBLE_EQ(found[3].second, 0.5);
}

TEST(TimelineFind, TitleSearchPartsWordsOnlyAtItsSeparators)
{
    EventTimeline t;
    t.AddEvent("well-known place", 0, 1);
    t.AddEvent("known well", 0, 1);
    t.AddEvent(".,dots", 0, 1);
    // A hyphen belongs to the word; the separators part it from its neighbours.
    EXPECT_EQ(t.timeline->SearchEventsByTitle("x well-known").size(), 1u);
    // The brackets part the query into "known" and "well". Both titles contain both words, one of
    // them inside its hyphenated word, so each reaches the cap of 0.9.
    const auto parted = t.timeline->SearchEventsByTitle("known(well)");
    ASSERT_EQ(parted.size(), 2u);
    EXPECT_DOUBLE_EQ(parted[0].second, 0.9);
    EXPECT_DOUBLE_EQ(parted[1].second, 0.9);
    // Without words only beginnings count; the empty query keeps everything.
    ASSERT_EQ(t.timeline->SearchEventsByTitle(".,").size(), 1u);
    EXPECT_EQ(t.timeline->SearchEventsByTitle(".,").front().first->GetTitle(), ".,dots");
    EXPECT_EQ(t.timeline->SearchEventsByTitle("").size(), 3u);
}

TEST(TimelineFind, DisplayIdOrderComparesDottedNumbers)
{
    EventTimeline t;
    // The ids are compared part by part as numbers: 9 is less than 10, so "1.9" comes before
    // "1.10", and "10" comes after "2". An id that is the beginning of another, like "1", comes
    // first.
    for (const char* id : {"10", "1.1", "2", "1", "1.10", "1.9"})
        Numbered(t, id, 0);
    EXPECT_EQ(DisplayIds(t.timeline->GetEventsSorted(true)),
              (std::vector<std::string>{"1", "1.1", "1.9", "1.10", "2", "10"}));
}

TEST(TimelineFind, StartOrderPutsEarlierStartsFirstAndEqualStartsByDisplayId)
{
    EventTimeline t;
    struct Case {
        std::int64_t startA;
        std::string idA;
        std::int64_t startB;
        std::string idB;
        bool aFirst;
    };
    // With equal starts the ids decide, and the shorter one wins when it begins the other, as "3"
    // does before "3.0". In the fourth case the start 5 beats 6 although the ids would say the
    // opposite. "A" and "B" hold no numbers, so neither comes before the other.
    const std::vector<Case> cases = {
        {0, "1.10", 0, "1.9", false}, {0, "2", 0, "2.1", true}, {0, "3", 0, "3.0", true},
        {5, "9", 6, "1", true},       {0, "A", 0, "B", false},
    };
    for (const Case& c : cases) {
        ZLEvent* a = Numbered(t, c.idA, c.startA);
        ZLEvent* b = Numbered(t, c.idB, c.startB);
        EXPECT_EQ(ZLTimeline::CompareEventsByStart(EventTimeline::kPagesId, a, b), c.aFirst) << c.idA << " " << c.idB;
        // Only the reverse comparison shows that the two count as equal; a single false could also
        // mean that B comes first.
        if (c.idA == "A")
            EXPECT_FALSE(ZLTimeline::CompareEventsByStart(EventTimeline::kPagesId, b, a));
    }
}

TEST(TimelineFind, EventsWithoutAStartOnTheAxisComeLast)
{
    EventTimeline t;
    Numbered(t, "1", 7);
    ZLEvent* unplaced = Numbered(t, "2", 3);
    // The event had the earliest start, 3. Without a value on the axis it goes behind the events
    // at 5 and 7.
    unplaced->RemoveRangeValue(unplaced->GetRangeValue(EventTimeline::kPagesId));
    Numbered(t, "3", 5);
    EXPECT_EQ(DisplayIds(t.timeline->GetEventsSorted(false)), (std::vector<std::string>{"3", "1", "2"}));
}

TEST(TimelineFind, RenumberingOrdersByStartThenEndThenTitleAndNumbersChildren)
{
    EventTimeline t;
    ZLEvent* longer = t.AddEvent("Longer", 10, 5);
    ZLEvent* bravo = t.AddEvent("Bravo", 10, 2);
    t.AddEvent("Alpha", 10, 2);
    t.AddEvent("First", 1, 1);
    t.AddEvent("Late child", 14, 1, longer);
    t.AddEvent("Early child", 11, 1, longer);
    // An id set beforehand has no influence on the new numbering, but Undo must give it back.
    bravo->SetDisplayId("4");

    t.Step([&] { t.timeline->RenumberDisplayIds(); });
    std::vector<std::string> numbered;
    for (ZLEvent* event : t.timeline->GetEventsSorted(true))
        numbered.push_back(event->GetDisplayId() + " " + event->GetTitle());
    // First starts at 1. The other three start at 10: Alpha and Bravo end at 12 and are parted by
    // title, and Longer ends at 15. The children are numbered below their parent by start,
    // although the later one was added first.
    EXPECT_EQ(numbered, (std::vector<std::string>{"1 First", "2 Alpha", "3 Bravo", "4 Longer", "4.1 Early child",
                                                  "4.2 Late child"}));
    t.manager.Undo();
    EXPECT_EQ(bravo->GetDisplayId(), "4");
    EXPECT_EQ(Titles(t.timeline->GetEventsSorted(true)).size(), 6u);
}

TEST(TimelineFind, UndoingARenumberingGivesEveryIdBackAndRedoingGivesTheNewOnesAgain)
{
    EventTimeline t;
    ZLEvent* parent = t.AddEvent("Parent", 20, 5);
    ZLEvent* child = t.AddEvent("Child", 21, 1, parent);
    ZLEvent* first = t.AddEvent("First", 1, 1);
    ZLEvent* kept = t.AddEvent("Kept", 30, 1);
    t.Step([&] { t.timeline->RenumberDisplayIds(); });
    // Added after the first numbering, so it has an empty id. It starts before the others, so the
    // next numbering shifts every top-level event by one, and the child's id changes from "2.1" to
    // "3.1" along with its parent's.
    ZLEvent* earlier = t.AddEvent("Earlier", 0, 1);
    const std::vector<ZLEvent*> events{parent, child, first, kept, earlier};
    const std::vector<std::string> before = DisplayIds(events);
    EXPECT_EQ(before, (std::vector<std::string>{"2", "2.1", "1", "3", ""}));

    const int steps = t.manager.GetUndoCount();
    t.Step([&] { t.timeline->RenumberDisplayIds(); });
    const std::vector<std::string> after{"3", "3.1", "2", "4", "1"};
    EXPECT_EQ(DisplayIds(events), after);
    // All five ids change within a single step, so one Undo restores them together.
    EXPECT_EQ(t.manager.GetUndoCount(), steps + 1);
    t.manager.Undo();
    EXPECT_EQ(DisplayIds(events), before);
    t.manager.Redo();
    EXPECT_EQ(DisplayIds(events), after);
    t.manager.Undo();
    EXPECT_EQ(DisplayIds(events), before);

    // Nothing to change leaves no step behind.
    t.manager.Redo();
    t.Step([&] { t.timeline->RenumberDisplayIds(); });
    EXPECT_EQ(t.manager.GetUndoCount(), steps + 1);
}

// Whatever ids the events hold before (the last numbering, a few moved, shuffled, repeated
// or no numbers at all), renumbering gives the top-level events the places of a full sort by
// start, equal ones in Guid order.
TEST(TimelineFind, RenumberingGivesTheSortedOrderWhateverIdsTheEventsHeld)
{
    EventTimeline t;
    const char* const titles[] = {"A", "B", "A"};
    // The pattern of title, start and length repeats after 42 events, since 42 is the least common
    // multiple of 3, 7 and 2. Events 0 and 42, for example, are both "A" from 0 with length 1, so
    // some places can be settled only by Guid.
    for (int i = 0; i < 60; ++i)
        t.AddEvent(titles[i % 3], i % 7, 1 + i % 2);
    // A child must not take a place among the top-level numbers, so it is left out of the expected
    // list below.
    t.AddEvent("Child", 3, 1, t.timeline->GetEvents().begin()->second);
    std::vector<ZLEvent*> expected;
    for (const auto& [id, event] : t.timeline->GetEvents()) {
        if (!event->GetParent())
            expected.push_back(event);
    }
    // Sorted once, before any event has an id, and then used as the fixed answer for each round.
    ZLEvent::SortByStart(expected, EventTimeline::kPagesId);

    // ASSERT_EQ returns from the lambda only, so after a failure the test goes on with the next
    // set of ids. The text passed in tells which set it was.
    const auto checkRenumbering = [&](const std::string& held) {
        t.Step([&] { t.timeline->RenumberDisplayIds(); });
        for (std::size_t i = 0; i < expected.size(); ++i)
            ASSERT_EQ(expected[i]->GetDisplayId(), std::to_string(i + 1)) << "held " << held << ", place " << i;
    };
    checkRenumbering("none");
    checkRenumbering("the last numbering");
    const std::vector<std::vector<std::string>> helds = {
        {"7", "1", "2", "3"},             // a late one first, the rest in order
        {"007", "x", "", "1.2", "99999"}, // no usable numbers
        {"3", "3", "2", "1", "2"},        // repeated and reversed
    };
    for (std::size_t round = 0; round < helds.size(); ++round) {
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const std::vector<std::string>& held = helds[round];
            std::string id = held[i % held.size()];
            // In the first round each fourth id is "7" and the rest count on as i + 1; the other
            // two rounds repeat their lists as they stand.
            if (round == 0 && i % held.size() != 0)
                id = std::to_string(i + 1);
            // Stepping by 7 through 60 events reaches each event once, because 7 and 60 have no
            // common factor. The ids are thus scattered over the order: the second one goes to the
            // event in place 7.
            expected[(i * 7) % expected.size()]->SetDisplayId(id);
        }
        checkRenumbering("round " + std::to_string(round));
    }
}

TEST(TimelineFind, ReplacingNeverSearchesTheInsertedTextAgainAndSkipsRecordsWithoutIt)
{
    EventTimeline t;
    ZLEvent* banana = t.AddEvent("banana", 0, 1);
    ZLEvent* other = t.AddEvent("Apple", 0, 1);
    t.timeline->CreateBookmark("a mark", 0, 1.0);
    const int before = t.manager.GetUndoCount();
    t.Step([&] { t.timeline->FindAndReplace("a", "aa", true, true, true, true, false); });
    // Each of the three letters is doubled once. If the inserted text were searched again, the
    // replacement would never come to an end.
    EXPECT_EQ(banana->GetTitle(), "baanaanaa");
    EXPECT_EQ(other->GetTitle(), "Apple");  // case-sensitive
    // The last argument decides about bookmarks: it is false here, so the name stays although it
    // contains the search text.
    EXPECT_EQ(t.timeline->GetBookmarks().begin()->second->GetName(), "a mark");
    // An empty search text matches nothing, and neither does "zzz" below. Both leave the undo
    // count where the first replacement put it.
    t.Step([&] { t.timeline->FindAndReplace("", "x", true, true, true, true, true); });
    t.Step([&] { t.timeline->FindAndReplace("zzz", "x", true, true, true, true, true); });
    EXPECT_EQ(t.manager.GetUndoCount(), before + 1);
    t.manager.Undo();
    EXPECT_EQ(banana->GetTitle(), "banana");
}

TEST(TimelineFind, ReplacingReachesTextValuesTagsEntityNamesAndBookmarks)
{
    const Guid kNotes("d0000000-0000-4000-8000-000000000001");
    const Guid kCount("d0000000-0000-4000-8000-000000000002");
    std::vector<std::unique_ptr<ZLProperty>> properties;
    properties.push_back(
        ZLProperty_Auto::Create(false, false, false, 0, kNotes, "Notes", ZLPropertyTypes.at("text"), "", "", {}));
    properties.push_back(
        ZLProperty_Auto::Create(false, false, false, 1, kCount, "Count", ZLPropertyTypes.at("number"), "", "", {}));
    EventTimeline t(std::move(properties));
    ZLEvent* event = t.AddEvent("Event", 0, 1);
    t.timeline->SetEventValue(event->GetId(), kNotes, "homework");
    // A number property can hold this text too, but replacing reaches only values of text
    // properties, so it must come out unchanged.
    t.timeline->SetEventValue(event->GetId(), kCount, "homework");
    t.timeline->AddTagToEvent(event->GetId(), "homework");
    t.timeline->CreateBookmark("homework", 0, 1.0);
    t.timeline->FindAndReplace("work", "job", false, true, true, false, true);
    EXPECT_EQ(event->GetValue(kNotes)->GetValue().GetString(), "homejob");
    EXPECT_EQ(event->GetValue(kCount)->GetValue().GetString(), "homework");
    EXPECT_EQ(event->GetTags(), (std::vector<std::string>{"homejob"}));
    // The timeline's own list of tags has to follow the change, with the old name gone from it.
    EXPECT_EQ(t.timeline->GetTags(), (std::vector<std::string>{"homejob"}));
    EXPECT_EQ(t.timeline->GetBookmarks().begin()->second->GetName(), "homejob");
}
