// An item's text in a field mapped to the linked event's start or end moves the event only when
// all of it is a date. A title or a note with a number in it ("Chapter 12") stays the user's,
// as a conflict on the date row, and the event keeps its date.
#include "Shared/Sync/SyncDocumentFixture.h"

#include "Library/ZLSettableDateFormatDelegate.h"
#include "Model/Ranges/ZLIntegerRangeProperty.h"
#include "Model/Ranges/ZLRangePosition.h"
#include "Model/Ranges/ZLRangeProperty.h"
#include "Model/Ranges/ZLRangeValue.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/ZLEvent.h"
#include "Support/TestServices.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

using ZellTest::FakeSyncItem;
using ZellTest::SyncDocumentTest;

constexpr int kTextField = 0;
constexpr int kDateField = 1;
constexpr ZLSyncStatus kItemChanged = 4;
constexpr ZLSyncStatus kConflict = 6;

// Item texts with a number in them that are no date.
const std::vector<std::string> kWordsWithNumbers = {"Chapter 12", "Day 3", "Book 2, ch 4", "10 years later"};

class SyncDateTextTest : public SyncDocumentTest {
protected:
    // The item's field for the start or the end of the event's range.
    struct Side {
        const char* field;
        std::string key;
    };

    Side Start() const { return {"Date", "Start_" + Axis()->GetId().ToString()}; }
    Side End() const { return {"EndDate", "End_" + Axis()->GetId().ToString()}; }

    // Both sides mapped, as fields of the type given.
    void AttachFields(int fieldType)
    {
        Attach({{Start().field, Start().key}, {End().field, End().key}},
               {{Start().field, fieldType}, {End().field, fieldType}});
    }

    ZLRangeProperty* Axis() const { return document->GetMetaTemplate()->GetFirstRangeProperty(); }

    std::int64_t StartOf(ZLEvent* event) const
    {
        return event->GetRangeValue(Axis()->GetId())->GetPosition()->GetValue();
    }
    std::int64_t EndOf(ZLEvent* event) const
    {
        return event->GetRangeValue(Axis()->GetId())->GetEndPosition()->GetValue();
    }

    // What one sync made of the text the user typed into the item's field for the side.
    struct Outcome {
        ZLSyncStatus statusBefore = 0;
        ZLSyncStatus statusAfter = 0;
        std::int64_t startBefore = 0, endBefore = 0;
        std::int64_t start = 0, end = 0;
        std::string itemText;
        std::string linkBefore, linkAfter; // the link's last value of the side
    };

    // A new event at the start given, linked to an item whose fields last synced the event's
    // texts; then the user types the text into the side's field, and everything is synced.
    Outcome Typed(const Side& side, int fieldType, const std::string& text, std::int64_t start)
    {
        ZLEvent* event = Event("Scene", start);
        const std::string itemId = "item-" + std::to_string(++items);
        FakeSyncItem* item = Linked(itemId, event,
                                    {{Start().field, manager->GetEventValueText(event, Start().key, fieldType, false, 0)},
                                     {End().field, manager->GetEventValueText(event, End().key, fieldType, false, 0)}});
        Outcome outcome;
        outcome.startBefore = StartOf(event);
        outcome.endBefore = EndOf(event);
        outcome.linkBefore = LinkOf(itemId)->GetSyncValue(side.field);
        item->SetProperty(side.field, text);
        Recompute();
        outcome.statusBefore = item->GetStatus().fields[Axis()->GetId().ToString()].status;
        document->SyncUpdateAll();
        outcome.statusAfter = item->GetStatus().fields[Axis()->GetId().ToString()].status;
        outcome.start = StartOf(event);
        outcome.end = EndOf(event);
        outcome.itemText = item->GetPropertyValue(side.field);
        outcome.linkAfter = LinkOf(itemId)->GetSyncValue(side.field);
        // Done with: the next case's syncs need not compare this pair again.
        data->RemoveLinkByItemId(itemId);
        project->DeleteItem(itemId);
        return outcome;
    }

    // The text stays the item's, the row shows the conflict, and the event is where it was.
    void ExpectKeptAsTheUsers(const Side& side, int fieldType, const std::string& text, std::int64_t start)
    {
        SCOPED_TRACE(std::string(side.field) + " \"" + text + "\"");
        const Outcome outcome = Typed(side, fieldType, text, start);
        EXPECT_EQ(outcome.statusBefore, kConflict);
        EXPECT_EQ(outcome.statusAfter, kConflict);
        EXPECT_EQ(outcome.start, outcome.startBefore);
        EXPECT_EQ(outcome.end, outcome.endBefore);
        EXPECT_EQ(outcome.itemText, text);
        EXPECT_EQ(outcome.linkAfter, outcome.linkBefore);
    }

    // The text reads: the event's side moves to the position it names, and the item keeps it.
    void ExpectMoved(const Side& side, int fieldType, const std::string& text, std::int64_t start,
                     std::int64_t expected)
    {
        SCOPED_TRACE(std::string(side.field) + " \"" + text + "\"");
        const Outcome outcome = Typed(side, fieldType, text, start);
        EXPECT_EQ(outcome.statusBefore, kItemChanged);
        const bool isStart = std::string(side.field) == Start().field;
        EXPECT_NE(isStart ? outcome.startBefore : outcome.endBefore, expected);
        EXPECT_EQ(isStart ? outcome.start : outcome.end, expected);
        EXPECT_EQ(outcome.itemText, text);
    }

    // Each text, typed into a text field and into a date field, as the start and as the end,
    // stays the user's.
    void ExpectEachKept(const std::vector<std::string>& texts)
    {
        for (int fieldType : {kTextField, kDateField}) {
            AttachFields(fieldType);
            for (const std::string& text : texts) {
                ExpectKeptAsTheUsers(Start(), fieldType, text, At("1 January 1900"));
                ExpectKeptAsTheUsers(End(), fieldType, text, At("1 January 1900"));
            }
        }
    }

    // A text and what it names, in the calendar's plainest form.
    struct Named {
        const char* text;
        const char* date;
    };

    // Each text, typed into a text field, moves the event's start, or its end, to the date named.
    void ExpectEachMoves(const std::vector<Named>& cases)
    {
        AttachFields(kTextField);
        for (const Named& c : cases) {
            ExpectMoved(Start(), kTextField, c.text, At("1 January 1900"), At(c.date));
            ExpectMoved(End(), kTextField, c.text, At("1 January 1000 BC"), EndAt(c.date));
        }
    }

    std::int64_t At(const std::string& date) const { return Axis()->ParsePosition(date)->GetValue(); }
    std::int64_t EndAt(const std::string& date) const { return Axis()->ParsePositionEnd(date)->GetValue(); }

    int items = 0;
};

TEST_F(SyncDateTextTest, WordsWithANumberInADateFieldStayTheItemsAndTheEventKeepsItsDate)
{
    for (int fieldType : {kTextField, kDateField}) {
        AttachFields(fieldType);
        for (const std::string& text : kWordsWithNumbers) {
            ExpectKeptAsTheUsers(Start(), fieldType, text, At("1 January 1900"));
            ExpectKeptAsTheUsers(End(), fieldType, text, At("1 January 1900"));
        }
        // A date with words around it is not all date either.
        ExpectKeptAsTheUsers(Start(), fieldType, "Spring 1850", At("1 January 1900"));
        ExpectKeptAsTheUsers(Start(), fieldType, "1 March 1850 or later", At("1 January 1900"));
    }
}

// Texts that read as some date, but not the one the user wrote: a day of a month whose year is
// left unsaid (not May of year 5), a word that names the day of the sync (a different date on
// the next day), a sign the date does not use (not 1850 AD).
TEST_F(SyncDateTextTest, DaysWithoutAYearWordsOfTheDayAndSignsStayTheItems)
{
    ExpectEachKept({"May 5", "5 May", "Dec 25", "4 July", "31 Dec", "March 3", "today", "now", "tomorrow",
                    "yesterday", "-1850", "- 1850 -"});
}

// Years a writer does not write as the lenient reading takes them: one or two digits with no
// era mean a year of this century or the last ("25.12.21" is 2021, not 21 AD), and a bare
// number of five or more is no year ("18500301" is not year 18,500,301). Their era written,
// they move the event. Under a month-first order and a day-first one alike.
TEST_F(SyncDateTextTest, ShortYearsAndLongBareNumbersStayTheItems)
{
    for (const char* order : {"%m/%d/%Y", "%d/%m/%Y"}) {
        SCOPED_TRACE(order);
        ZellTest::TestDateFormat().SetShortDateFormat(order);
        ExpectEachKept({"25.12.21", "12/25/21", "25/12/21", "3/1/50", "1 March 50", "4 Mar 99", "4/3/99", "12",
                        "1/2/3", "5 May 5", "18500301", "2147483647"});
        ExpectEachMoves({
            {"25.12.21 AD", "25 December 21 AD"},
            {"1 March 50 AD", "1 March 50 AD"},
            {"12 AD", "12 AD"},
            {"4 Mar 99 BC", "4 March 99 BC"},
            {"18500301 AD", "18500301 AD"},
        });
    }
}

// No one writes a dotted date month first: under a month-first order "01.03.1850" is still the
// first of March, and moves the event there.
TEST_F(SyncDateTextTest, ADottedDateIsDayFirstUnderAMonthFirstOrder)
{
    ZellTest::TestDateFormat().SetShortDateFormat("%m/%d/%Y");
    ExpectEachMoves({
        {"01.03.1850", "1 March 1850"},
        {"1.3.1850", "1 March 1850"},
        {"1850.03.01", "1 March 1850"},
        // Slashes follow the order.
        {"01/03/1850", "3 January 1850"},
    });
}

TEST_F(SyncDateTextTest, TextsThatAreAllDateStillMoveTheEvent)
{
    ExpectEachMoves({
        {"1850-03-01", "1 March 1850"},
        {"Fri 1 Mar 1850", "1 March 1850"},
        {"1 March 1850", "1 March 1850"},
        {"March 1, 1850", "1 March 1850"},
        {"1/3/1850", "1 March 1850"},
        {"1850-03-01 10:30:00", "1 March 1850 10:30:00"},
        {"1 March 1850 10:30 pm", "1 March 1850 22:30"},
        {"March 1850", "March 1850"},
        {"1850", "1850"},
        {"15 March 44 BC", "15 March 44 BC"},
        {"500 BC", "500 BC"},
        {"44 BC", "44 BC"},
        {"Mar 1850", "March 1850"},
        // A day and a month name with the year named by its era.
        {"May 5 AD", "May 5 AD"},
        {"5 May 5 AD", "5 May 5 AD"},
    });
}

TEST_F(SyncDateTextTest, EveryFormTheSyncWritesReadsBackAndMovesTheEvent)
{
    // Dates of each precision, and one before the last era, in every text the sync writes of a
    // start and of an end; each typed into another item moves that item's event there. In a
    // text field the text reads as the source's very date: May of year 5 and year 2147483647
    // are written with their era ("May 5" is a day without a year, "2.15 billion" another year).
    const char* const dates[] = {"12 August 1907 14:25:36", "12 August 1907 14:25", "12 August 1907",
                                 "August 1907", "1907", "15 March 44 BC", "May 5", "2147483647"};
    for (int fieldType : {kTextField, kDateField}) {
        AttachFields(fieldType);
        for (const char* date : dates) {
            ZLEvent* source = Event("Source", At(date));
            // A text field writes the same form with the time shown or not.
            const std::vector<bool> timeShown =
                fieldType == kDateField ? std::vector<bool>{false, true} : std::vector<bool>{false};
            for (const bool showsTime : timeShown) {
                const std::string start = manager->GetEventValueText(source, Start().key, fieldType, showsTime, 0);
                const std::string end = manager->GetEventValueText(source, End().key, fieldType, showsTime, 0);
                if (fieldType == kTextField) {
                    const auto read = Axis()->ParseWholePosition(start);
                    const auto readEnd = Axis()->ParseWholePositionEnd(end);
                    EXPECT_TRUE(read && read->GetValue() == StartOf(source)) << start;
                    EXPECT_TRUE(readEnd && readEnd->GetValue() == EndOf(source)) << end;
                }
                // The project's date fields here show no time: a time of day typed into one is
                // a moment the event's text of that field ("1907-08-12") would not give back.
                // Moving the event would leave the two apart: the text stays the user's. A date
                // field's "0005-05-01" is May of year 5, its year of four digits first.
                // A date field holds no date before year 1: its value never moves an event there.
                const std::int64_t endFrom = At(fieldType == kDateField ? "1 January 1 AD" : "1 January 1600 BC");
                if (showsTime && start.substr(start.size() - 8) != "00:00:00") {
                    ExpectKeptAsTheUsers(Start(), fieldType, start, At("1 January 1600"));
                    ExpectKeptAsTheUsers(End(), fieldType, end, endFrom);
                    continue;
                }
                ExpectMoved(Start(), fieldType, start, At("1 January 1600"), At(start));
                ExpectMoved(End(), fieldType, end, endFrom, EndAt(end));
            }
        }
    }
}

// The event's new dates are worked out before anything is written. A year as large as
// 2147483647 the event holds, and the sync's text of it reads back ("2147483647 AD", the era
// written as for every year of five digits or more): it moves the event, and the link records
// it. A start the event would not hold as read (a child of a
// parent placed by a predecessor starts no earlier than that parent) is a conflict: event,
// item and link stay as they were, and nothing is written, so there is nothing to undo.
TEST_F(SyncDateTextTest, ItemDatesAreTakenOnlyAsTheEventWouldHoldThem)
{
    AttachFields(kTextField);
    const Outcome big = Typed(Start(), kTextField, "2147483647 AD", At("1 January 1900"));
    EXPECT_EQ(big.statusBefore, kItemChanged);
    EXPECT_EQ(big.statusAfter, 7);
    EXPECT_EQ(big.start, At("2147483647"));
    EXPECT_EQ(big.itemText, "2147483647 AD");
    EXPECT_EQ(big.linkAfter, "2147483647 AD");

    // The timeline's side taken afterwards writes a text of the same year.
    ZLEvent* event = Event("Scene", At("1 January 1900"));
    FakeSyncItem* item = Linked("big", event,
                                {{Start().field, manager->GetEventValueText(event, Start().key, kTextField, false, 0)},
                                 {End().field, manager->GetEventValueText(event, End().key, kTextField, false, 0)}});
    item->SetProperty(Start().field, "2147483648 AD");
    Recompute();
    document->SyncUpdateAll();
    document->ChooseTimelineValuesForSyncItems("big");
    EXPECT_EQ(item->GetPropertyValue(Start().field), "2147483648 AD");
    EXPECT_EQ(StartOf(event), At("2147483648"));

    ZLEvent* predecessor = Event("Before", At("1 January 1900"));
    ZLEvent* parent = Event("Parent", At("1 January 1900"));
    ZLEvent* child = Event("Child", At("1 January 1920"));
    {
        auto group = document->OpenEventGroup();
        document->SetEventsParent(child->GetId().ToString(), parent->GetId().ToString(), false);
        document->AddPredecessor(parent->GetId().ToString(), predecessor->GetId().ToString(), "10 years", false,
                                 Axis()->GetId().ToString());
    }
    const std::int64_t parentStart = StartOf(parent);
    const std::int64_t childStart = StartOf(child);
    ASSERT_GT(parentStart, At("1 January 1905"));
    ASSERT_GE(childStart, parentStart);
    const std::string childText = manager->GetEventValueText(child, Start().key, kTextField, false, 0);
    FakeSyncItem* childItem =
        Linked("child", child,
               {{Start().field, childText},
                {End().field, manager->GetEventValueText(child, End().key, kTextField, false, 0)}});
    childItem->SetProperty(End().field, LinkOf("child")->GetSyncValue(End().field));
    childItem->SetProperty(Start().field, "1 January 1905");
    Recompute();
    EXPECT_EQ(childItem->GetStatus().fields[Axis()->GetId().ToString()].status, kConflict);
    const int undoBefore = UndoCount();
    for (int sync = 0; sync < 2; ++sync)
        document->SyncUpdateAll();
    document->ChooseProjectValuesForSyncItems("child");
    EXPECT_EQ(StartOf(child), childStart);
    EXPECT_EQ(childItem->GetPropertyValue(Start().field), "1 January 1905");
    EXPECT_EQ(LinkOf("child")->GetSyncValue(Start().field), childText);
    EXPECT_EQ(childItem->GetStatus().fields[Axis()->GetId().ToString()].status, kConflict);
    EXPECT_EQ(UndoCount(), undoBefore);
}

// The first range property may count plain numbers; a number inside words is no position there
// either (the lenient reading takes "Chapter 12" as 0, "12 apples" as 12).
TEST_F(SyncDateTextTest, AnIntegerAxisTakesOnlyATextThatIsOneNumber)
{
    document->GetMetaTemplate()->AddRangeProperty(ZLIntegerRangeProperty_Auto::Create(
        true, 0, FMLibrary::Guid("00000000-0000-4000-8000-00000000000C"), "Chapters", 0.025, 2500000.0, 2.5));
    ASSERT_EQ(Axis()->GetTypeName(), "integer");
    AttachFields(kTextField);
    for (const std::string& text : kWordsWithNumbers)
        ExpectKeptAsTheUsers(Start(), kTextField, text, 40);
    ExpectKeptAsTheUsers(Start(), kTextField, "12 apples", 40);
    ExpectKeptAsTheUsers(End(), kTextField, "Chapter 12", 40);
    ExpectMoved(Start(), kTextField, "12", 40, 12);
    ExpectMoved(Start(), kTextField, "-7", 40, -7);
    ExpectMoved(Start(), kTextField, "+3", 40, 3);
    ExpectMoved(End(), kTextField, "90", 40, 90);
}

}

namespace {

// An item date the event would not keep where the model places it (at its dependency's point,
// never before a parent that a dependency places, ending where its children end) is a conflict
// that says why: event, item and link stay as they were at every sync, and taking the
// project's side moves nothing. A date the event keeps there is taken.
TEST_F(SyncDateTextTest, AnItemDateTheEventWouldNotKeepWhereItIsPlacedIsAConflictThatSaysWhy)
{
    AttachFields(kTextField);
    const std::string axisId = Axis()->GetId().ToString();
    ZLEvent* treaty = Event("Treaty", At("1 March 1850"));
    ZLEvent* war = Event("War", At("1 January 1900"));
    ZLEvent* parent = Event("Parent", At("1 January 1900"));
    ZLEvent* child = Event("Child", At("1 January 1920"));
    ZLEvent* book = Event("Book", At("1 January 1930"));
    ZLEvent* chapter = Event("Chapter", At("1 January 1930"));
    {
        auto group = document->OpenEventGroup();
        document->AddPredecessor(war->GetId().ToString(), treaty->GetId().ToString(), "10 years", false, axisId);
        document->SetEventsParent(child->GetId().ToString(), parent->GetId().ToString(), false);
        document->AddPredecessor(parent->GetId().ToString(), treaty->GetId().ToString(), "10 years", false, axisId);
        document->SetEventsParent(chapter->GetId().ToString(), book->GetId().ToString(), false);
    }
    // Ten years of the calendar's mean length on.
    ASSERT_EQ(StartOf(war), At("2 March 1860"));
    ASSERT_EQ(StartOf(parent), At("2 March 1860"));
    ASSERT_EQ(EndOf(book), EndOf(chapter));

    struct Case {
        const char* label;
        ZLEvent* event;
        Side side;
        const char* text;
        const char* reason; // null: the event keeps the date
    };
    const Case cases[] = {
        {"before its dependency's point", war, Start(), "1 March 1855",
         "\"1 March 1855\": its dependency on \"Treaty\" places the event at Fri 2 Mar 1860"},
        {"after it", war, Start(), "1 March 1865",
         "\"1 March 1865\": its dependency on \"Treaty\" places the event at Fri 2 Mar 1860"},
        {"an end before that point", war, End(), "1 March 1855",
         "\"1 March 1855\" is before the start \"Fri 2 Mar 1860 0:00:00\""},
        {"before its placed parent", child, Start(), "1 January 1855",
         "\"1 January 1855\" is before its parent \"Parent\", which starts at Fri 2 Mar 1860"},
        {"a parent's end", book, End(), "1 January 1950",
         "\"1 January 1950\": its children end the event on Wed 01 Jan 1930"},
        {"at its dependency's point", war, Start(), "2 March 1860", nullptr},
        {"an end after it", war, End(), "1 March 1870", nullptr},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string itemId = "placed-" + std::to_string(++index);
        FakeSyncItem* item =
            Linked(itemId, c.event,
                   {{Start().field, manager->GetEventValueText(c.event, Start().key, kTextField, false, 0)},
                    {End().field, manager->GetEventValueText(c.event, End().key, kTextField, false, 0)}});
        for (const Side& side : {Start(), End()})
            item->SetProperty(side.field, LinkOf(itemId)->GetSyncValue(side.field));
        const std::string lastBefore = LinkOf(itemId)->GetSyncValue(c.side.field);
        const std::int64_t startBefore = StartOf(c.event), endBefore = EndOf(c.event);
        item->SetProperty(c.side.field, c.text);
        Recompute();
        const ZLSyncFieldStatus& row = item->GetStatus().fields[axisId];
        if (c.reason) {
            EXPECT_EQ(row.status, kConflict);
            EXPECT_EQ(row.reason, c.reason);
        } else {
            EXPECT_NE(row.status, kConflict) << row.reason;
        }
        for (int sync = 0; sync < 2; ++sync)
            document->SyncUpdateAll();
        document->ChooseProjectValuesForSyncItems(itemId);
        EXPECT_EQ(item->GetPropertyValue(c.side.field), c.text);
        if (!c.reason) {
            const bool isStart = c.side.field == Start().field;
            EXPECT_EQ(isStart ? StartOf(c.event) : EndOf(c.event), isStart ? At(c.text) : EndAt(c.text));
            continue;
        }
        EXPECT_EQ(StartOf(c.event), startBefore);
        EXPECT_EQ(EndOf(c.event), endBefore);
        EXPECT_EQ(LinkOf(itemId)->GetSyncValue(c.side.field), lastBefore);
        EXPECT_EQ(item->GetStatus().fields[axisId].status, kConflict);
    }
}

}
