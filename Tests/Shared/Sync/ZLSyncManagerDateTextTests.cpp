// An item's text in a field mapped to the linked event's start or end moves the event only when
// all of it is a date. A title or a note with a number in it ("Chapter 12") stays the user's,
// as a conflict on the date row, and the event keeps its date.
#include "Shared/Sync/SyncDocumentFixture.h"

#include <json/value.h>
#include <json/writer.h>

#include "Library/ZLSettableDateFormatDelegate.h"
#include "Model/Calendar/ZLDatePrecision.h"
#include "Model/Calendar/ZLTimeSpan.h"
#include "Model/Ranges/ZLIntegerRangeProperty.h"
#include "Model/Ranges/ZLRangePosition.h"
#include "Model/Ranges/ZLRangeProperty.h"
#include "Model/Ranges/ZLRangeSpan.h"
#include "Model/Ranges/ZLRangeValue.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/ZLEvent.h"
#include "Support/TestServices.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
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
// the next day), a sign the date does not use (not 1 March 1850 AD; a minus before the year is
// its era, below).
TEST_F(SyncDateTextTest, DaysWithoutAYearWordsOfTheDayAndSignsStayTheItems)
{
    ExpectEachKept({"May 5", "5 May", "Dec 25", "4 July", "31 Dec", "March 3", "March 5th", "today", "now",
                    "tomorrow", "yesterday", "-1 March 1850", "- 1850 -", "-1850 AD"});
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
        // Eras in their other words and places, and a minus for the era before.
        {"500 BCE", "500 BC"},
        {"AD 44", "44 AD"},
        {"44 B.C. 12:30", "44 BC 12:30"},
        {"-500", "500 BC"},
        {"-0043-03-15", "15 March 43 BC"},
        // ISO 8601 times taken as written, ordinal days, dotted markers, months and approximate years.
        {"2024-01-02T13:45:00Z", "2 January 2024 13:45:00"},
        {"March 5th, 1850", "5 March 1850"},
        {"1 March 1850 1:45 p.m.", "1 March 1850 13:45"},
        {"1850/03", "March 1850"},
        {"c. 1850", "1850"},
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
            ZLEvent* source = Event("Source", At(date), Axis()->ParsePosition(date)->GetPrecision());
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

// A range typed into the start field ("Between 1850 and 1855") gives the event's end too, where
// the end field is not mapped or is empty: the event spans the range, the item keeps the text,
// and a second sync writes nothing. Also where the event starts in 1850 already. Where the end
// field gives an end of its own that is not the range's, the range is not all taken: a conflict
// that says why, and nothing is written.
TEST_F(SyncDateTextTest, ARangeTypedIntoTheStartFieldGivesTheEndWhereTheEndFieldGivesNone)
{
    struct Case {
        const char* label;
        bool endMapped;
        const char* startBefore;  // the event's start, dated to the day or to the year
        int precision;
        const char* endTyped;     // the item's end field; null: as last synced
        bool taken;
        const char* reason;
    };
    const Case cases[] = {
        {"no end field", false, "1 March 1900", ZLDatePrecisionDay, nullptr, true, ""},
        {"no end field, the event in 1850 already", false, "1850", ZLDatePrecisionYear, nullptr, true, ""},
        {"an emptied end field", true, "1 March 1900", ZLDatePrecisionDay, "", true, ""},
        {"the end field giving the range's end", true, "1 March 1900", ZLDatePrecisionDay, "1855", true, ""},
        {"the end field giving another end", true, "1 March 1900", ZLDatePrecisionDay, "1860", false,
         "\"Between 1850 and 1855\" is a range to 1855, but the end field gives \"1860\": the range is not all "
         "taken"},
        {"the end field as last synced", true, "1 March 1900", ZLDatePrecisionDay, nullptr, false,
         "\"Between 1850 and 1855\" is a range to 1855, but the end field gives \"Thu 01 Mar 1900 "
         "24:00:00\": the range is not all taken"},
    };
    const std::string range = "Between 1850 and 1855";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        document = NewDocument();
        manager = document->GetSyncManager();
        if (c.endMapped)
            AttachFields(kTextField);
        else
            Attach({{Start().field, Start().key}}, {{Start().field, kTextField}});
        ZLEvent* event = Event("Scene", At(c.startBefore), c.precision);
        std::map<std::string, std::string> last = {
            {Start().field, manager->GetEventValueText(event, Start().key, kTextField, false, 0)}};
        if (c.endMapped)
            last[End().field] = manager->GetEventValueText(event, End().key, kTextField, false, 0);
        FakeSyncItem* item = Linked("1", event, last);
        for (const auto& [field, value] : last)
            item->SetProperty(field, value);
        item->SetProperty(Start().field, range);
        if (c.endTyped)
            item->SetProperty(End().field, c.endTyped);
        const std::int64_t start = StartOf(event), end = EndOf(event);
        const auto itemBefore = item->GetProperties();
        Recompute();
        for (int sync = 1; sync <= 2; ++sync) {
            SCOPED_TRACE(sync);
            const std::string saved = SavedJson(*document);
            document->SyncUpdateAll();
            if (sync == 2)
                EXPECT_EQ(SavedJson(*document), saved) << "a second sync writes nothing";
            EXPECT_EQ(item->GetProperties(), itemBefore);
            const ZLSyncFieldStatus& row = item->GetStatus().fields[Axis()->GetId().ToString()];
            EXPECT_EQ(StartOf(event), c.taken ? At("1850") : start);
            EXPECT_EQ(EndOf(event), c.taken ? EndAt("1855") : end);
            EXPECT_EQ(row.status, c.taken ? 7 : kConflict);
            EXPECT_EQ(row.reason, c.reason);
            EXPECT_EQ(LinkOf("1")->GetSyncValue(Start().field), c.taken ? range : last[Start().field]);
        }
    }
    // An event made from an item spans the range its start field gives.
    document = NewDocument();
    manager = document->GetSyncManager();
    Attach({{Start().field, Start().key}}, {{Start().field, kTextField}});
    project->AddItem("N", "N", "draft")->SetProperty(Start().field, range);
    document->CreateEventsFromSyncItems("N", "5", "");
    ASSERT_NE(LinkOf("N"), nullptr);
    ZLEvent* made = document->GetTimeline()->GetEvent(LinkOf("N")->GetEventId());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(StartOf(made), At("1850"));
    EXPECT_EQ(EndOf(made), EndAt("1855"));
    const std::string saved = SavedJson(*document);
    document->SyncUpdateAll();
    EXPECT_EQ(SavedJson(*document), saved) << "a second sync writes nothing";
    EXPECT_EQ(project->FindItem("N")->GetPropertyValue(Start().field), range);
    EXPECT_EQ(project->FindItem("N")->GetStatus().status, 7);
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
         "\"1 March 1855\" is before the start \"Fri 2 Mar 1860\""},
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

namespace {

// A conflict over dates that the item's side cannot settle says why also once the event moved
// in the timeline as well (both sides changed), and when the item is made an event of with an
// end before its start: taking the project's side then moves nothing, the row stays a conflict
// with its reason, and a second sync writes nothing.
TEST_F(SyncDateTextTest, AConflictTheItemsSideCannotSettleSaysWhyAfterTheEventMovedAndWhenMade)
{
    AttachFields(kTextField);
    const std::string axisId = Axis()->GetId().ToString();
    ZLEvent* treaty = Event("Treaty", At("1 March 1850"));
    ZLEvent* war = Event("War", At("1 January 1900"));
    document->AddPredecessor(war->GetId().ToString(), treaty->GetId().ToString(), "10 years", false, axisId);
    FakeSyncItem* item = Linked("war", war,
                                {{Start().field, manager->GetEventValueText(war, Start().key, kTextField, false, 0)},
                                 {End().field, manager->GetEventValueText(war, End().key, kTextField, false, 0)}});
    for (const Side& side : {Start(), End()})
        item->SetProperty(side.field, LinkOf("war")->GetSyncValue(side.field));
    item->SetProperty(Start().field, "1 March 1855");
    // The predecessor moves a year, and with it the event.
    document->MoveEventsByTimeSpan(treaty->GetId().ToString(), ZLTimeSpan(1, 0, 0, 0, 0, 0, 0));
    ASSERT_EQ(StartOf(war), At("2 March 1861"));
    Recompute();
    const char* const reason = "\"1 March 1855\": its dependency on \"Treaty\" places the event at Sat 2 Mar 1861";
    EXPECT_EQ(item->GetStatus().fields[axisId].status, kConflict);
    EXPECT_EQ(item->GetStatus().fields[axisId].reason, reason);
    document->ChooseProjectValuesForSyncItems("war");
    document->SyncUpdateAll();
    manager->TakeWriteRecordJson();
    document->SyncUpdateAll();
    const Json::Value second = manager->TakeWriteRecordJson();
    EXPECT_EQ(second["toTimeline"].asInt(), 0);
    EXPECT_EQ(second["toProject"].asInt(), 0);
    EXPECT_EQ(StartOf(war), At("2 March 1861"));
    EXPECT_EQ(item->GetPropertyValue(Start().field), "1 March 1855");
    EXPECT_EQ(item->GetStatus().fields[axisId].status, kConflict);
    EXPECT_EQ(item->GetStatus().fields[axisId].reason, reason);

    FakeSyncItem* backwards = project->AddItem("backwards", "Backwards", "draft");
    backwards->SetProperty(Start().field, "10 March 1850");
    backwards->SetProperty(End().field, "5 March 1850");
    document->CreateEventsFromSyncItems("backwards", "5", "");
    ASSERT_TRUE(LinkOf("backwards"));
    Recompute();
    EXPECT_EQ(backwards->GetStatus().fields[axisId].status, kConflict);
    EXPECT_EQ(backwards->GetStatus().fields[axisId].reason, "\"5 March 1850\" is before the start \"10 March 1850\"");
}

}

namespace {

// A field of the pair: a text field, or a date field with or without its time of day.
struct FieldForm {
    const char* label;
    int type;
    bool showsTime;
};
constexpr FieldForm kText{"text", kTextField, false};
constexpr FieldForm kDay{"date", kDateField, false};
constexpr FieldForm kDayAndTime{"date and time", kDateField, true};

class SyncDatePairTest : public SyncDateTextTest {
protected:
    void AttachPair(const FieldForm& start, const FieldForm& end)
    {
        Attach({{Start().field, Start().key}, {End().field, End().key}});
        project->DeclareField(Start().field, Start().field, start.type, start.showsTime);
        project->DeclareField(End().field, End().field, end.type, end.showsTime);
    }

    // An event from the start text to the end text (one day long without one), each at the
    // precision its text names.
    ZLEvent* Dated(const std::string& start, const char* end = nullptr)
    {
        ZLEvent* event = Event("Scene", At(start), Axis()->ParsePosition(start)->GetPrecision());
        if (end)
            document->SetEventsEndFromText(event->GetId().ToString(), end, Axis()->GetId().ToString());
        return event;
    }

    std::string FieldText(ZLEvent* event, const Side& side) const
    {
        return manager->GetEventValueText(event, side.key, project->GetFieldType(side.field),
                                          project->FieldShowsTime(side.field), 0);
    }

    // An item linked to the event, both holding the event's dates as last synced.
    FakeSyncItem* SyncedItem(ZLEvent* event)
    {
        const std::string itemId = "pair-" + std::to_string(++items);
        FakeSyncItem* item = Linked(itemId, event, {{Start().field, FieldText(event, Start())},
                                                    {End().field, FieldText(event, End())}});
        for (const Side& side : {Start(), End()})
            item->SetProperty(side.field, FieldText(event, side));
        return item;
    }

    const ZLSyncFieldStatus& DateRow(FakeSyncItem* item) { return item->GetStatus().fields[Axis()->GetId().ToString()]; }

    const ZLRangePosition* StartPosition(ZLEvent* event) const
    {
        return event->GetRangeValue(Axis()->GetId())->GetPosition();
    }

    // Syncs everything; then a second sync, with no edit, must write nothing either way.
    void SyncTwice()
    {
        document->SyncUpdateAll();
        manager->TakeWriteRecordJson();
        document->SyncUpdateAll();
        const Json::Value second = manager->TakeWriteRecordJson();
        EXPECT_EQ(second["toTimeline"].asInt(), 0);
        EXPECT_EQ(second["toProject"].asInt(), 0);
    }
};

// A date field that shows no time shows the day of the event's date, and a month's or a year's
// date by its first day. The user's edit moves what the field shows; what it does not show
// stays: the time of day, a month's or a year's precision. An end left as it was stays where it
// is, however the start moves. A day other than the first typed for a month's or a year's date,
// at the start or at the end, is a day the user learnt: the event's side is dated to it, and a
// month's or a year's first day keeps its precision. A field that shows the time moves the event
// to the moment typed, as before.
TEST_F(SyncDatePairTest, ADateFieldsEditChangesOnlyWhatTheFieldShows)
{
    struct Case {
        const char* label;
        FieldForm form;
        const char* start;
        const char* end;                       // null: a day after the start
        const char* startTyped;                // null: left as it was
        const char* endTyped;                  // null: left as it was
        const char* startAfter;                // null with a reason: where it was
        const char* endAfter;
        int precisionAfter;                    // of the start
        const char* reason;                    // null: taken
        int endPrecisionAfter = 0;             // 0: not looked at
        const char* endShownAfter = nullptr;   // null: the end field as it was
    };
    const Case cases[] = {
        {"a time of day", kDay, "5 March 1850 10:30", nullptr, "1850-03-06", "1850-03-07", "6 March 1850 10:30",
         "7 March 1850 10:30", ZLDatePrecisionMinute, nullptr},
        {"three hours, both moved", kDay, "5 March 1850 10:00", "5 March 1850 13:00", "1850-03-06", "1850-03-06",
         "6 March 1850 10:00", "6 March 1850 13:00", ZLDatePrecisionMinute, nullptr},
        {"three hours, the end moved", kDay, "5 March 1850 10:00", "5 March 1850 13:00", nullptr, "1850-03-07",
         "5 March 1850 10:00", "7 March 1850 13:00", ZLDatePrecisionMinute, nullptr},
        {"a month", kDay, "March 1850", nullptr, "1850-04-01", "1850-04-01", "April 1850", "2 April 1850",
         ZLDatePrecisionMonth, nullptr},
        {"a month moved to a day within one", kDay, "March 1850", nullptr, "1850-04-15", "1850-04-15",
         "15 April 1850", "16 April 1850", ZLDatePrecisionDay, nullptr},
        {"a month given a day", kDay, "March 1850", "March 1850", "1850-03-15", nullptr, "15 March 1850",
         "1 April 1850", ZLDatePrecisionDay, nullptr},
        {"a month's end given a day", kDay, "March 1850", "March 1850", nullptr, "1850-03-20", "1 March 1850",
         "21 March 1850", ZLDatePrecisionMonth, nullptr, ZLDatePrecisionDay},
        {"a year", kDay, "1850", nullptr, "1851-01-01", "1851-01-01", "1851", "2 January 1851", ZLDatePrecisionYear,
         nullptr},
        {"a year moved to a day within one", kDay, "1850", nullptr, "1851-03-01", "1851-03-01", "1 March 1851",
         "2 March 1851", ZLDatePrecisionDay, nullptr},
        {"a year given a day", kDay, "1850", "1850", "1850-07-01", nullptr, "1 July 1850", "1 January 1851",
         ZLDatePrecisionDay, nullptr},
        {"a year's end given a day", kDay, "1850", "1850", nullptr, "1850-07-01", "1 January 1850", "2 July 1850",
         ZLDatePrecisionYear, nullptr, ZLDatePrecisionDay},
        {"a field that shows the time", kDayAndTime, "5 March 1850 10:30", nullptr, "1850-03-06 11:00:00",
         "1850-03-07 11:00:00",
         "6 March 1850 11:00:00", "7 March 1850 11:00:00", ZLDatePrecisionSecond, nullptr},
        // A text names its precision: the 1st typed for a month is a day the user learnt, and a
        // month typed for the 1st is the month, though each starts at the same moment.
        {"the 1st typed for a month", kText, "March 1850", nullptr, "1 March 1850", nullptr, "1 March 1850",
         "2 March 1850", ZLDatePrecisionDay, nullptr},
        {"the 1st of January typed for a year", kText, "1850", nullptr, "1 January 1850", nullptr, "1 January 1850",
         "2 January 1850", ZLDatePrecisionDay, nullptr},
        {"a month typed for the 1st", kText, "1 March 1850", nullptr, "March 1850", nullptr, "March 1850",
         "2 March 1850", ZLDatePrecisionMonth, nullptr},
        {"a year typed for the 1st of January", kText, "1 January 1850", nullptr, "1850", nullptr, "1850",
         "2 January 1850", ZLDatePrecisionYear, nullptr},
        // A day typed for a time in a field that showed the time drops the time: the event is
        // dated to that day (a time a chapter's first scene gives it stays, as its moves show).
        {"the day of a time typed for it", kText, "5 March 1850 21:45", "9 March 1850 0:00", "5 March 1850",
         nullptr, "5 March 1850", "9 March 1850", ZLDatePrecisionDay, nullptr, ZLDatePrecisionDay, "Fri 08 Mar 1850"},
        {"another day typed for a time", kText, "5 March 1850 21:45", "9 March 1850 0:00", "7 March 1850", nullptr,
         "7 March 1850", "9 March 1850", ZLDatePrecisionDay, nullptr, ZLDatePrecisionDay, "Fri 08 Mar 1850"},
        // The end takes the start's precision: its field, left as it was, shows the day it now
        // ends on in the same sync.
        {"the 1st typed for a month that ends with it", kText, "March 1850", "March 1850", "1 March 1850", nullptr,
         "1 March 1850", "1 April 1850", ZLDatePrecisionDay, nullptr, ZLDatePrecisionDay, "Sun 31 Mar 1850"},
        // The same in the other direction, and from a time: a start given a month dates an end
        // it left where it was as finely as the field can then show it, in the same sync.
        {"a month typed for a day that ends the next", kText, "28 February 1850", nullptr, "February 1850", nullptr,
         "1 February 1850", "1 March 1850", ZLDatePrecisionMonth, nullptr, ZLDatePrecisionMonth, "Feb 1850"},
        {"a month typed for a time that ends at midnight", kText, "5 March 1850 21:45", "9 March 1850 0:00",
         "March 1850", nullptr, "1 March 1850", "9 March 1850", ZLDatePrecisionMonth, nullptr, ZLDatePrecisionDay,
         "Fri 08 Mar 1850"},
        // A month typed for an end on its last day, beside a start on a day: the end would be
        // held at the start's precision, as the day the field shows.
        {"a month typed for an end on its last day", kText, "22 February 1850", "28 February 1850", nullptr,
         "Feb 1850", nullptr, nullptr, 0, "\"Feb 1850\": the field would show the event's date as \"Thu 28 Feb 1850\""},
        // Whole weeks after a month's or a year's start date an end given a day to the day.
        {"a month's end given a day four weeks on", kText, "March 1850", "March 1850", nullptr, "28 March 1850",
         "1 March 1850", "29 March 1850", ZLDatePrecisionMonth, nullptr, ZLDatePrecisionDay},
        {"a year's end given a day six weeks on", kDay, "1850", "1850", nullptr, "1850-02-14", "1 January 1850",
         "15 February 1850", ZLDatePrecisionYear, nullptr, ZLDatePrecisionDay},
        // A day typed for the end beside a start with a time: the event would end at the start's
        // precision, at "24:00", which reads back as neither text.
        {"a day's end typed beside a start with a time", kText, "10 April 1850", nullptr, "10.4.1850 9:00",
         "12 April 1850", nullptr, nullptr, 0,
         "\"12 April 1850\": the field would show the event's date as \"Fri 12 Apr 1850 24:00\""},
        {"a day's end typed beside a start with a time before the era", kText, "10 April 44 BC", nullptr,
         "10.4.44 9:00 BC", "12 April 44 BC", nullptr, nullptr, 0,
         "\"12 April 44 BC\": the field would show the event's date as \"Tue 12 Apr 0044 24:00 BC\""},
        {"a day's end typed for an event that starts at a time", kText, "10 April 1850 9:00", "10 April 1850 11:00",
         nullptr, "12 April 1850", nullptr, nullptr, 0,
         "\"12 April 1850\": the field would show the event's date as \"Fri 12 Apr 1850 24:00\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        AttachPair(c.form, c.form);
        ZLEvent* event = Dated(c.start, c.end);
        FakeSyncItem* item = SyncedItem(event);
        const std::int64_t startBefore = StartOf(event), endBefore = EndOf(event);
        const std::map<std::string, std::string> linkBefore = LinkOf(item->GetId())->GetSyncValues();
        if (c.startTyped)
            item->SetProperty(Start().field, c.startTyped);
        if (c.endTyped)
            item->SetProperty(End().field, c.endTyped);
        Recompute();
        EXPECT_EQ(DateRow(item).status, c.reason ? kConflict : kItemChanged);
        EXPECT_EQ(DateRow(item).reason, c.reason ? c.reason : "");
        SyncTwice();
        for (const Side& side : {Start(), End()}) {
            const char* typed = side.field == Start().field ? c.startTyped : c.endTyped;
            if (side.field == End().field && c.endShownAfter)
                typed = c.endShownAfter;
            if (typed)
                EXPECT_EQ(item->GetPropertyValue(side.field), typed);
            EXPECT_EQ(LinkOf(item->GetId())->GetSyncValue(side.field),
                      typed && !c.reason ? typed : linkBefore.at(side.field));
        }
        if (c.reason) {
            EXPECT_EQ(StartOf(event), startBefore);
            EXPECT_EQ(EndOf(event), endBefore);
            EXPECT_EQ(DateRow(item).status, kConflict);
            continue;
        }
        EXPECT_EQ(StartOf(event), At(c.startAfter));
        EXPECT_EQ(EndOf(event), At(c.endAfter));
        EXPECT_EQ(StartPosition(event)->GetPrecision(), c.precisionAfter);
        if (c.endPrecisionAfter)
            EXPECT_EQ(event->GetRangeValue(Axis()->GetId())->GetEndPosition()->GetPrecision(), c.endPrecisionAfter);
        EXPECT_EQ(DateRow(item).status, 7);
    }
}

// An end whose date field shows only its day stands for a time on that day: when the start
// moves, the end keeps the event's length as long as it then stays on that day, so a meeting
// moved within its day keeps its hour and a half. Where it would leave the day, an end it
// then came before the start of is a conflict that names the time the field does not show.
// Either way a second sync writes nothing.
TEST_F(SyncDatePairTest, AnEndThatShowsOnlyItsDayKeepsTheEventsLengthWhenTheStartMoves)
{
    struct Case {
        const char* label;
        FieldForm startForm;
        const char* start;
        const char* end;
        const char* startTyped;
        const char* startAfter;  // null: a conflict
        const char* endAfter;
        const char* reason;
    };
    const Case cases[] = {
        {"a meeting moved later in its day", kText, "5 March 1850 10:30", "5 March 1850 12:00", "5 March 1850 13:00",
         "5 March 1850 13:00", "5 March 1850 14:30", nullptr},
        {"a meeting moved earlier in its day", kText, "5 March 1850 10:30", "5 March 1850 12:00", "5 March 1850 9:00",
         "5 March 1850 9:00", "5 March 1850 10:30", nullptr},
        {"past midnight, moved within the end's day", kText, "5 March 1850 23:30", "6 March 1850 0:30",
         "5 March 1850 23:45", "5 March 1850 23:45", "6 March 1850 0:45", nullptr},
        {"past midnight, moved a day", kDay, "5 March 1850 23:30", "6 March 1850 0:30", "1850-03-06", nullptr,
         nullptr,
         "\"1850-03-06\" ends the event at Wed 6 Mar 1850 0:30, a time the field does not show, before its start "
         "at Wed 6 Mar 1850 23:30"},
        {"past midnight, moved into the end's day", kText, "5 March 1850 23:30", "6 March 1850 0:30",
         "6 March 1850 1:00", "6 March 1850 1:00", "6 March 1850 2:00", nullptr},
        {"past midnight, moved to the end's night", kText, "5 March 1850 23:30", "6 March 1850 0:30",
         "6 March 1850 23:45", nullptr, nullptr,
         "\"1850-03-06\" ends the event at Wed 6 Mar 1850 0:30, a time the field does not show, before its start "
         "at Wed 6 Mar 1850 23:45"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        AttachPair(c.startForm, kDay);
        ZLEvent* event = Dated(c.start, c.end);
        FakeSyncItem* item = SyncedItem(event);
        const std::string endShown = item->GetPropertyValue(End().field);
        const std::int64_t startBefore = StartOf(event), endBefore = EndOf(event);
        item->SetProperty(Start().field, c.startTyped);
        Recompute();
        EXPECT_EQ(DateRow(item).status, c.reason ? kConflict : kItemChanged);
        EXPECT_EQ(DateRow(item).reason, c.reason ? c.reason : "");
        SyncTwice();
        EXPECT_EQ(item->GetPropertyValue(Start().field), c.startTyped);
        EXPECT_EQ(item->GetPropertyValue(End().field), endShown);
        if (c.reason) {
            EXPECT_EQ(StartOf(event), startBefore);
            EXPECT_EQ(EndOf(event), endBefore);
            EXPECT_EQ(DateRow(item).status, kConflict);
            continue;
        }
        EXPECT_EQ(StartOf(event), At(c.startAfter));
        EXPECT_EQ(EndOf(event), At(c.endAfter));
        EXPECT_EQ(DateRow(item).status, 7);
        EXPECT_EQ(LinkOf(item->GetId())->GetSyncValue(Start().field), c.startTyped);
        EXPECT_EQ(LinkOf(item->GetId())->GetSyncValue(End().field), endShown);
    }
}

// A day typed over a month's start dates the event to that day, and its end, left as it was,
// to the day too. A field that shows the end with its time shows it as before: nothing of it is
// written, and the sync counts no value written to the project. A Text field shows the end's
// new day, written and counted once. A second sync writes nothing.
TEST_F(SyncDatePairTest, AnEndItsFieldShowsAsBeforeIsNotWrittenWhenTheStartGainsADay)
{
    for (const FieldForm& endForm : {kDayAndTime, kText}) {
        SCOPED_TRACE(endForm.label);
        document = NewDocument();
        manager = document->GetSyncManager();
        AttachPair(kText, endForm);
        ZLEvent* event = Dated("March 1850", "March 1850");
        FakeSyncItem* item = SyncedItem(event);
        const std::string end = item->GetPropertyValue(End().field);
        const std::int64_t endBefore = EndOf(event);
        item->SetProperty(Start().field, "1 March 1850");
        Recompute();
        document->SyncUpdateAll();
        const Json::Value written = manager->TakeWriteRecordJson();
        const bool shown = endForm.type == kTextField;
        EXPECT_EQ(StartPosition(event)->GetPrecision(), ZLDatePrecisionDay);
        EXPECT_EQ(EndOf(event), endBefore);
        EXPECT_EQ(item->GetPropertyValue(End().field), shown ? "Sun 31 Mar 1850" : end);
        // The start, and where its field shows it, the end's new precision.
        EXPECT_EQ(written["toTimeline"].asInt(), shown ? 2 : 1);
        EXPECT_EQ(written["toProject"].asInt(), shown ? 1 : 0);
        document->SyncUpdateAll();
        const Json::Value again = manager->TakeWriteRecordJson();
        EXPECT_EQ(again["toTimeline"].asInt(), 0);
        EXPECT_EQ(again["toProject"].asInt(), 0);
    }
}



// An edit of the end alone changes the end alone: the start keeps its moment and its precision
// (an hour), also where a dependency places the event. A second sync writes nothing.
TEST_F(SyncDatePairTest, AnEndsEditLeavesTheStartAndItsPrecision)
{
    const std::string axisId = Axis()->GetId().ToString();
    for (const FieldForm& startForm : {kText, kDay}) {
        for (const bool placed : {false, true}) {
            SCOPED_TRACE(std::string(startForm.label) + (placed ? ", placed by a dependency" : ""));
            document = NewDocument();
            manager = document->GetSyncManager();
            AttachPair(startForm, kDay);
            ZLEvent* event = Event("Meeting", At("5 March 1850 10:00"), ZLDatePrecisionHour);
            document->SetEventsEndFromText(event->GetId().ToString(), "5 March 1850 13:00", axisId);
            if (placed) {
                ZLEvent* before = Event("Breakfast", At("5 March 1850 8:00"), ZLDatePrecisionHour);
                document->SetEventsEndFromText(before->GetId().ToString(), "5 March 1850 9:00", axisId);
                document->AddPredecessor(event->GetId().ToString(), before->GetId().ToString(), "1 hour", false,
                                         axisId);
            }
            ASSERT_EQ(StartOf(event), At("5 March 1850 10:00"));
            ASSERT_EQ(StartPosition(event)->GetPrecision(), ZLDatePrecisionHour);
            FakeSyncItem* item = SyncedItem(event);
            const std::string startShown = item->GetPropertyValue(Start().field);
            item->SetProperty(End().field, "1850-03-07");
            Recompute();
            EXPECT_EQ(DateRow(item).status, kItemChanged) << DateRow(item).reason;
            SyncTwice();
            EXPECT_EQ(StartOf(event), At("5 March 1850 10:00"));
            EXPECT_EQ(StartPosition(event)->GetPrecision(), ZLDatePrecisionHour);
            EXPECT_EQ(EndOf(event), At("7 March 1850 13:00"));
            EXPECT_EQ(item->GetPropertyValue(Start().field), startShown);
            EXPECT_EQ(DateRow(item).status, 7);
        }
    }
}

// A start the user wrote in a form of their own, which the sync took as the event's date, stays
// as written when the timeline moves the event's end: only the end field takes the move.
TEST_F(SyncDatePairTest, AnEndMovedInTheTimelineLeavesTheStartAsTheUserWroteIt)
{
    const std::string axisId = Axis()->GetId().ToString();
    AttachPair(kText, kText);
    ZLEvent* event = Dated("5 January 1850", "3 March 1850");
    FakeSyncItem* item = SyncedItem(event);
    item->SetProperty(Start().field, "January 5, 1850");
    SyncTwice();
    ASSERT_EQ(StartOf(event), At("5 January 1850"));
    document->SetEventsEndFromText(event->GetId().ToString(), "8 March 1850", axisId);
    SyncTwice();
    EXPECT_EQ(item->GetPropertyValue(Start().field), "January 5, 1850");
    EXPECT_EQ(item->GetPropertyValue(End().field), FieldText(event, End()));
    EXPECT_EQ(StartOf(event), At("5 January 1850"));
    EXPECT_EQ(EndOf(event), At("9 March 1850"));
}

// An end before the start is a conflict as soon as the period its field shows begins before the
// start's period of that size: the day a date field shows, the month a text names. The same day
// (or month) is taken; one and two apart are not, the start moved past the end as the end moved
// before the start, in every form of the two fields. A conflict writes nothing on either side.
TEST_F(SyncDatePairTest, AnEndIsNeverBeforeTheStartAtThePrecisionItsFieldShows)
{
    // Texts of the N-th day of March 1850 (or the N-th month of 1850) in each form of field.
    const auto day = [](const FieldForm& form, int n) {
        const std::string number = std::to_string(n);
        if (form.type == kTextField)
            return number + " March 1850";
        return "1850-03-0" + number + (form.showsTime ? " 00:00:00" : "");
    };
    const auto month = [](const FieldForm&, int n) {
        static const char* const names[] = {"", "January", "February", "March", "April", "May", "June"};
        return std::string(names[n]) + " 1850";
    };
    struct Pair {
        FieldForm start, end;
        std::function<std::string(const FieldForm&, int)> text;
        // The event's first and last period, and the last one the end's field names it by.
        int first, last, lastShown;
    };
    const Pair pairs[] = {
        {kText, kDay, day, 5, 7, 7},
        {kDay, kDay, day, 5, 7, 7},
        {kText, kText, day, 5, 7, 7},
        // A field with the time shows the end's moment: the start of the day after.
        {kDayAndTime, kDayAndTime, day, 5, 7, 8},
        {kText, kText, month, 3, 4, 4},
    };
    for (const Pair& pair : pairs) {
        SCOPED_TRACE(std::string(pair.start.label) + " and " + pair.end.label + " " + pair.text(kText, pair.first));
        AttachPair(pair.start, pair.end);
        struct Move {
            bool start;
            int to;
            bool taken;
        };
        const Move moves[] = {
            {true, pair.lastShown, true},      {true, pair.lastShown + 1, false}, {true, pair.lastShown + 2, false},
            {false, pair.first, true},         {false, pair.first - 1, false},    {false, pair.first - 2, false},
        };
        for (const Move& move : moves) {
            const Side side = move.start ? Start() : End();
            const FieldForm& form = move.start ? pair.start : pair.end;
            const std::string typed = pair.text(form, move.to);
            SCOPED_TRACE(std::string(side.field) + " \"" + typed + "\"");
            ZLEvent* event = Dated(pair.text(kText, pair.first), pair.text(kText, pair.last).c_str());
            FakeSyncItem* item = SyncedItem(event);
            const std::int64_t startBefore = StartOf(event), endBefore = EndOf(event);
            const std::string other = item->GetPropertyValue(move.start ? End().field : Start().field);
            const std::string lastBefore = LinkOf(item->GetId())->GetSyncValue(side.field);
            item->SetProperty(side.field, typed);
            Recompute();
            if (move.taken) {
                EXPECT_EQ(DateRow(item).status, kItemChanged) << DateRow(item).reason;
                SyncTwice();
                EXPECT_EQ(LinkOf(item->GetId())->GetSyncValue(side.field), typed);
                EXPECT_EQ(move.start ? StartOf(event) : EndOf(event),
                          move.start ? At(typed) : Axis()->ParseWholePositionEnd(typed)->GetValue());
            } else {
                EXPECT_EQ(DateRow(item).status, kConflict);
                EXPECT_NE(DateRow(item).reason.find("is before the start"), std::string::npos) << DateRow(item).reason;
                SyncTwice();
                EXPECT_EQ(StartOf(event), startBefore);
                EXPECT_EQ(EndOf(event), endBefore);
                EXPECT_EQ(LinkOf(item->GetId())->GetSyncValue(side.field), lastBefore);
                EXPECT_EQ(DateRow(item).status, kConflict);
            }
            EXPECT_EQ(item->GetPropertyValue(side.field), typed);
            EXPECT_EQ(item->GetPropertyValue(move.start ? End().field : Start().field), other);
            const std::string itemId = item->GetId();
            data->RemoveLinkByItemId(itemId);
            project->DeleteItem(itemId);
        }
    }
}

// An end typed as a day ends the event with that day, though a moment's end field shows the
// same text. Where the timeline made the event a moment on the day the project's user moved it
// to, the two sides hold other dates: a conflict that says why, and nothing is written. The
// same move of an event that keeps its length is settled there. A second sync writes nothing.
TEST_F(SyncDatePairTest, AnEndTypedAsADayIsNoMomentTheTimelineMadeOfTheEvent)
{
    const std::string axisId = Axis()->GetId().ToString();
    struct Case {
        const char* label;
        bool moment;  // the timeline made the event a moment before it moved it
        const char* reason;  // null: settled
    };
    const Case cases[] = {
        {"moved a day on both sides", false, nullptr},
        {"made a moment in the timeline and moved there", true,
         "\"11 March 1850\" ends the event after its start, but in the timeline it is a moment at Mon 11 Mar 1850"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        AttachPair(kText, kText);
        ZLEvent* event = Dated("10 March 1850", "10 March 1850");
        FakeSyncItem* item = SyncedItem(event);
        ASSERT_EQ(item->GetPropertyValue(End().field), "Sun 10 Mar 1850");
        if (c.moment)
            document->SetEventsDurationFromText(event->GetId().ToString(), "0 days", axisId);
        document->SetEventsStartFromText(event->GetId().ToString(), "11 March 1850", axisId);
        const std::int64_t start = StartOf(event), end = EndOf(event);
        ASSERT_EQ(start, At("11 March 1850"));
        ASSERT_EQ(end, c.moment ? start : EndAt("11 March 1850"));
        item->SetProperty(Start().field, "11 March 1850");
        item->SetProperty(End().field, "11 March 1850");
        Recompute();
        EXPECT_EQ(DateRow(item).status, c.reason ? kConflict : 7) << DateRow(item).reason;
        EXPECT_EQ(DateRow(item).reason, c.reason ? c.reason : "");
        SyncTwice();
        EXPECT_EQ(StartOf(event), start);
        EXPECT_EQ(EndOf(event), end);
        for (const Side& side : {Start(), End()}) {
            EXPECT_EQ(item->GetPropertyValue(side.field), "11 March 1850");
            if (c.reason)
                EXPECT_EQ(LinkOf(item->GetId())->GetSyncValue(side.field), "Sun 10 Mar 1850");
        }
        EXPECT_EQ(DateRow(item).status, c.reason ? kConflict : 7) << DateRow(item).reason;
        const std::string itemId = item->GetId();
        data->RemoveLinkByItemId(itemId);
        project->DeleteItem(itemId);
    }
}

// A range the user types in text fields keeps its length before the era as after it: 28 to 31
// March is four days in 44 BC as in 1850, and moved 31 days in the timeline the item reads 28
// April to 1 May in both. A range ending on the 31st of a month and one crossing into the era
// keep theirs too. A second sync writes nothing.
TEST_F(SyncDatePairTest, ARangeBeforeTheEraKeepsItsLengthWhenItMoves)
{
    AttachPair(kText, kText);
    struct Case {
        const char* start;
        const char* end;
        const char* span;  // as the event stores it
        const char* movedStart;
        const char* movedEnd;
    };
    const Case cases[] = {
        {"28 March 44 BC", "31 March 44 BC", R"({"days":4})", "28 April 44 BC", "1 May 44 BC"},
        {"28 March 1850", "31 March 1850", R"({"days":4})", "28 April 1850", "1 May 1850"},
        {"1 March 44 BC", "31 March 44 BC", R"({"months":1})", "1 April 44 BC", "30 April 44 BC"},
        {"2 January 44 BC", "31 January 44 BC", R"({"days":2,"weeks":4})", "2 February 44 BC", "3 March 44 BC"},
        {"15 December 1 BC", "31 December 1 BC", R"({"days":3,"weeks":2})", "15 January 1 AD", "31 January 1 AD"},
        // From the 29th of February: the start and the span give the end the item shows.
        {"29 February 2024", "27 November 2025", R"({"days":2,"months":8,"weeks":4,"years":1})", "31 March 2024",
         "30 December 2025"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " to " + c.end);
        ZLEvent* event = Dated("5 March 1850");
        FakeSyncItem* item = SyncedItem(event);
        item->SetProperty(Start().field, c.start);
        item->SetProperty(End().field, c.end);
        Recompute();
        ASSERT_EQ(DateRow(item).status, kItemChanged) << DateRow(item).reason;
        SyncTwice();
        EXPECT_EQ(StartOf(event), At(c.start));
        EXPECT_EQ(EndOf(event), EndAt(c.end));
        Json::StreamWriterBuilder compact;
        compact["indentation"] = "";
        EXPECT_EQ(Json::writeString(compact, event->GetRangeValue(Axis()->GetId())->GetSpan()->ToJson()), c.span);

        document->MoveEventsByTimeSpan(event->GetId().ToString(), ZLTimeSpan(0, 0, 0, 31, 0, 0, 0));
        Recompute();
        EXPECT_EQ(DateRow(item).status, 3);
        SyncTwice();
        EXPECT_EQ(StartOf(event), At(c.movedStart));
        EXPECT_EQ(EndOf(event), EndAt(c.movedEnd));
        EXPECT_EQ(Axis()->ParseWholePosition(item->GetPropertyValue(Start().field))->GetValue(), At(c.movedStart))
            << item->GetPropertyValue(Start().field);
        EXPECT_EQ(Axis()->ParseWholePositionEnd(item->GetPropertyValue(End().field))->GetValue(), EndAt(c.movedEnd))
            << item->GetPropertyValue(End().field);
        EXPECT_EQ(DateRow(item).status, 7);
    }
}

// Texts the sync wrote before its reading refused a year of one or two digits without its era
// ("Thu 5 May 5", "44") are its own: equal to what the link records, the item did not change,
// and nothing is written; the event's later move reaches the item, with the era.
TEST_F(SyncDatePairTest, TheSyncsOwnEarlierTextsAreUnchangedAndTakeTheEventsMoves)
{
    AttachPair(kText, kText);
    struct Case {
        const char* written;
        const char* date;
        const char* moved;
        const char* after;
    };
    for (const Case& c : {Case{"Thu 5 May 5", "5 May 5 AD", "6 May 5 AD", "Fri 6 May 5 AD"},
                          Case{"44", "44 AD", "45 AD", "45 AD"}}) {
        SCOPED_TRACE(c.written);
        ZLEvent* event = Dated(c.date);
        FakeSyncItem* item = SyncedItem(event);
        item->SetProperty(Start().field, c.written);
        LinkOf(item->GetId())->SetSyncValue(Start().field, c.written);
        Recompute();
        EXPECT_EQ(DateRow(item).status, 7) << DateRow(item).reason;
        SyncTwice();
        EXPECT_EQ(item->GetPropertyValue(Start().field), c.written);
        EXPECT_EQ(StartOf(event), At(c.date));

        document->SetEventsStartFromText(event->GetId().ToString(), c.moved, Axis()->GetId().ToString());
        Recompute();
        EXPECT_EQ(DateRow(item).status, 3);
        SyncTwice();
        EXPECT_EQ(item->GetPropertyValue(Start().field), c.after);
        EXPECT_EQ(LinkOf(item->GetId())->GetSyncValue(Start().field), c.after);
        EXPECT_EQ(DateRow(item).status, 7);
    }
}

}

namespace {

// The date rows of one sync are judged together. Dates typed into the project that move other
// linked events with their own (children with their parent, successors through their
// dependencies, a parent's span from its children) are taken when every such event's item still
// holds the date last synced, which then takes the event's new one in the same sync and is
// named, or already gives where it will stand. Where the user gave such an item another date,
// every row of the set is a conflict that names those items, and nothing of it is written. A
// second sync writes nothing either way.
TEST_F(SyncDatePairTest, LinkedEventsMoveTogetherAndItemsLeftAsTheyWereAreBroughtLevel)
{
    const std::string axisId = Axis()->GetId().ToString();
    struct Edit {
        const char* title;  // whose item the user edits
        const char* start;  // null: left as it was
        const char* end;
    };
    struct Level {
        const char* title;
        const char* now;
        const char* movedWith;
    };
    struct Case {
        const char* label;
        bool endMapped;
        std::vector<Edit> edits;
        // The rows left in conflict, by title, with their reasons; none: every edit is taken.
        std::map<std::string, std::string> conflicts;
        // The items brought level, in the order the sync names them.
        std::vector<Level> level;
        // Events the user moved in the timeline since the last sync, by title, to the date given.
        std::map<std::string, std::string> timeline = {};
        // Items whose start the user emptied before the last sync.
        std::vector<std::string> emptied = {};
    };
    const Case cases[] = {
        {"a parent's start", false, {{"Part", "10 March 1850", nullptr}}, {},
         {{"Scene 1", "Sun 10 Mar 1850", "Part"}, {"Scene 2", "Mon 11 Mar 1850", "Part"}}},
        {"a parent's start and end", true, {{"Part", "10 March 1850", "11 March 1850"}}, {},
         {{"Scene 1", "Sun 10 Mar 1850 - Sun 10 Mar 1850 24:00:00", "Part"},
          {"Scene 2", "Mon 11 Mar 1850 - Mon 11 Mar 1850 24:00:00", "Part"}}},
        {"a parent's end", true, {{"Part", nullptr, "12 March 1850"}},
         {{"Part", "\"12 March 1850\": its children end the event on Wed 06 Mar 1850"}}, {}},
        {"a child that ends its parent", true, {{"Scene 2", "8 March 1850", "8 March 1850"}}, {},
         {{"Part", "Tue 5 Mar 1850 - Fri 08 Mar 1850", "Scene 2"}}},
        {"a predecessor's start", false, {{"Treaty", "3 March 1850", nullptr}}, {},
         {{"War", "Mon 4 Mar 1850", "Treaty"}}},
        {"the parent of a pinned child", false, {{"Book", "14 March 1850", nullptr}},
         {{"Book", "\"14 March 1850\": its children and dependencies would place the event at Sun 10 Mar 1850"}}, {}},
        {"a child that leaves its parent's start", false, {{"Scene 2", "5 March 1850", nullptr}}, {}, {}},
        {"an event alone", false, {{"Letter", "20 March 1850", nullptr}}, {}, {}},
        {"a chapter and its scenes moved together", true,
         {{"Part", "10 March 1850", "11 March 1850"},
          {"Scene 1", "10 March 1850", "10 March 1850"},
          {"Scene 2", "11 March 1850", "11 March 1850"}},
         {}, {}},
        {"a chapter and one scene moved together, the other brought level", false,
         {{"Scene 1", "10 March 1850", nullptr}, {"Part", "10 March 1850", nullptr}}, {},
         {{"Scene 2", "Mon 11 Mar 1850", "Part"}}},
        {"a chain moved together", false,
         {{"Pred", "2 March 1850", nullptr}, {"Succ", "12 March 1850", nullptr}, {"Succ2", "22 March 1850", nullptr}},
         {}, {}},
        {"a chapter with its scenes and a chain, in one sync", false,
         {{"Part", "10 March 1850", nullptr},
          {"Scene 1", "10 March 1850", nullptr},
          {"Scene 2", "11 March 1850", nullptr},
          {"Pred", "2 March 1850", nullptr},
          {"Succ", "12 March 1850", nullptr},
          {"Succ2", "22 March 1850", nullptr}},
         {}, {}},
        {"a chain's head alone", false, {{"Pred", "2 March 1850", nullptr}}, {},
         {{"Succ", "Tue 12 Mar 1850", "Pred"}, {"Succ2", "Fri 22 Mar 1850", "Pred"}}},
        {"a link of a chain alone", false, {{"Succ", "12 March 1850", nullptr}},
         {{"Succ", "\"12 March 1850\": its dependency on \"Pred\" places the event at Mon 11 Mar 1850"}}, {}},
        {"a parent moved while its child's item holds a text of the user's", false,
         {{"Part", "10 March 1850", nullptr}, {"Scene 1", "someday", nullptr}},
         {{"Part", "\"10 March 1850\" would move \"Scene 1\" too, whose item the user gave another date"},
          {"Scene 1", "\"someday\" is no date"}},
         {}},
        {"a parent moved while its child's item gives another date", false,
         {{"Part", "10 March 1850", nullptr}, {"Scene 1", "6 March 1850", nullptr}},
         {{"Part", "\"10 March 1850\": with \"Scene 1\" where its item puts it, the event would start at Wed 6 Mar 1850"},
          {"Scene 1", "\"6 March 1850\" would move \"Part\" too, whose item the user gave another date"}},
         {}},
        {"a parent moved while the timeline moved its child", false, {{"Part", "10 March 1850", nullptr}},
         {{"Part", "\"10 March 1850\" would move \"Scene 2\" too, which was moved in the timeline since the last sync"},
          {"Scene 2",
           "moved in the timeline since the last sync, and the project's date of \"Part\" would move it again"}},
         {},
         {{"Scene 2", "7 March 1850"}}},
        {"a chapter and its scenes moved, one scene to where the timeline moved it too", false,
         {{"Part", "6 March 1850", nullptr}, {"Scene 1", "6 March 1850", nullptr}, {"Scene 2", "7 March 1850", nullptr}},
         {{"Part", "\"6 March 1850\" would move \"Scene 2\" too, which was moved in the timeline since the last sync"},
          {"Scene 1", "\"6 March 1850\", moved with \"Part\", would move \"Scene 2\" too, which was moved in the "
                      "timeline since the last sync"},
          {"Scene 2", "given this date on both sides since the last sync, and the project's date of \"Part\" would "
                      "move it again"}},
         {},
         {{"Scene 2", "7 March 1850"}}},
        {"a chain's head moved while the timeline moved its end", false, {{"Pred", "2 March 1850", nullptr}},
         {{"Pred", "\"2 March 1850\" would move \"Succ2\" too, which was moved in the timeline since the last sync"},
          {"Succ2", "moved in the timeline since the last sync, and the project's date of \"Pred\" would move it again"}},
         {},
         {{"Succ2", "25 March 1850"}}},
        {"a parent moved while its child's emptied item is given its date again", false,
         {{"Part", "10 March 1850", nullptr}, {"Scene 1", "5 March 1850", nullptr}},
         {{"Part", "\"10 March 1850\" would move \"Scene 1\" too, whose item the user gave another date"},
          {"Scene 1", "given its date again in the project since the last sync, and the project's date of \"Part\" "
                      "would move it again"}},
         {},
         {},
         {"Scene 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        document = NewDocument();
        manager = document->GetSyncManager();
        if (c.endMapped) {
            AttachPair(kText, kText);
        } else {
            Attach({{Start().field, Start().key}});
        }
        std::map<std::string, ZLEvent*> events;
        for (const auto& [title, date] : std::map<std::string, std::string>{
                 {"Part", "5 March 1850"}, {"Scene 1", "5 March 1850"}, {"Scene 2", "6 March 1850"},
                 {"Treaty", "1 March 1850"}, {"War", "2 March 1850"}, {"Prologue", "10 March 1850"},
                 {"Book", "10 March 1850"}, {"Chapter A", "10 March 1850"}, {"Chapter B", "11 March 1850"},
                 {"Letter", "15 March 1850"}, {"Pred", "1 March 1850"}, {"Succ", "11 March 1850"},
                 {"Succ2", "21 March 1850"}}) {
            events[title] = Event(title, At(date));
        }
        const auto id = [&](const char* title) { return events.at(title)->GetId().ToString(); };
        {
            auto group = document->OpenEventGroup();
            document->SetEventsParent(id("Scene 1") + "," + id("Scene 2"), id("Part"), false);
            document->SetEventsParent(id("Chapter A") + "," + id("Chapter B"), id("Book"), false);
            document->AddPredecessor(id("War"), id("Treaty"), "0 days", false, axisId);
            document->AddPredecessor(id("Chapter A"), id("Prologue"), "0 days", true, axisId);
            document->AddPredecessor(id("Succ"), id("Pred"), "10 days", true, axisId);
            document->AddPredecessor(id("Succ2"), id("Succ"), "10 days", true, axisId);
        }
        std::map<std::string, FakeSyncItem*> items;
        std::map<std::string, std::string> titleOfItem;
        for (const auto& [title, event] : events) {
            items[title] = SyncedItem(event);
            titleOfItem[items[title]->GetId()] = title;
        }
        const auto datesOf = [&] {
            std::map<std::string, std::pair<std::int64_t, std::int64_t>> dates;
            for (const auto& [title, event] : events)
                dates[title] = {StartOf(event), EndOf(event)};
            return dates;
        };
        if (!c.emptied.empty()) {
            for (const std::string& title : c.emptied)
                items.at(title)->SetProperty(Start().field, "");
            Recompute();
            document->SyncUpdateAll();
            manager->TakeWriteRecordJson();
        }
        {
            auto group = document->OpenEventGroup();
            for (const auto& [title, date] : c.timeline)
                document->SetEventsStartFromText(id(title.c_str()), date, axisId);
        }
        const auto before = datesOf();
        for (const Edit& edit : c.edits) {
            if (edit.start)
                items.at(edit.title)->SetProperty(Start().field, edit.start);
            if (edit.end)
                items.at(edit.title)->SetProperty(End().field, edit.end);
        }
        std::map<std::string, std::map<std::string, std::string>> texts;
        for (const auto& [title, item] : items)
            texts[title] = item->GetProperties();
        Recompute();
        for (const Edit& edit : c.edits) {
            const auto conflict = c.conflicts.find(edit.title);
            EXPECT_EQ(DateRow(items.at(edit.title)).status, conflict != c.conflicts.end() ? kConflict : kItemChanged)
                << edit.title;
            EXPECT_EQ(DateRow(items.at(edit.title)).reason, conflict != c.conflicts.end() ? conflict->second : "")
                << edit.title;
        }

        document->SyncUpdateAll();
        const Json::Value written = manager->TakeWriteRecordJson();
        document->SyncUpdateAll();
        const Json::Value again = manager->TakeWriteRecordJson();
        EXPECT_EQ(again["toTimeline"].asInt(), 0);
        EXPECT_EQ(again["toProject"].asInt(), 0);
        EXPECT_EQ(again["level"].size(), 0u);
        std::vector<std::string> level, expectedLevel;
        for (const Json::Value& entry : written["level"]) {
            std::string movers;
            for (const Json::Value& by : entry["movedWith"])
                movers += (movers.empty() ? "" : ", ") + titleOfItem[by["itemId"].asString()];
            level.push_back(titleOfItem[entry["itemId"].asString()] + ": now " + entry["now"].asString() +
                            ", moved with " + movers);
        }
        for (const Level& entry : c.level)
            expectedLevel.push_back(std::string(entry.title) + ": now " + entry.now + ", moved with " + entry.movedWith);
        EXPECT_EQ(level, expectedLevel);

        const auto after = datesOf();
        for (const auto& [title, item] : items) {
            SCOPED_TRACE(title);
            const auto conflict = c.conflicts.find(title);
            if (conflict != c.conflicts.end()) {
                EXPECT_EQ(DateRow(item).status, kConflict);
                EXPECT_EQ(DateRow(item).reason, conflict->second);
            } else {
                EXPECT_EQ(DateRow(item).status, 7) << DateRow(item).reason;
            }
            if (!c.conflicts.empty()) {
                // Nothing of a set in conflict is written, neither way.
                EXPECT_EQ(after.at(title), before.at(title));
                EXPECT_EQ(item->GetProperties(), texts.at(title));
                continue;
            }
            // Every item shows where its event stands, an edited one in the user's own words.
            for (const Side& side : c.endMapped ? std::vector<Side>{Start(), End()} : std::vector<Side>{Start()}) {
                bool itemRead = false, eventRead = false;
                const std::string shown = FieldText(events.at(title), side);
                const std::string held = item->GetPropertyValue(side.field);
                EXPECT_TRUE(side.field == Start().field ? manager->SameStartDate(held, shown, itemRead, eventRead)
                                                        : manager->SameEndDate(held, shown, itemRead, eventRead))
                    << held << " / " << shown;
            }
        }
        for (const Edit& edit : c.edits) {
            if (c.conflicts.empty() && edit.start) {
                EXPECT_EQ(items.at(edit.title)->GetPropertyValue(Start().field), edit.start);
                EXPECT_EQ(StartOf(events.at(edit.title)), At(edit.start));
            }
        }
    }
}

// A day typed for an event dated to the month is the user's change even on the month's 1st: a
// predecessor moved in the project, which would move that event along, leaves both rows in
// conflict, and nothing is written, whatever day was typed; the event moved to another month in
// the timeline meanwhile is a conflict too. A second sync writes nothing.
TEST_F(SyncDatePairTest, TheFirstTypedForAMonthHoldsAgainstAMoveAlong)
{
    const std::string axisId = Axis()->GetId().ToString();
    for (const char* typed : {"1 June 1850", "2 June 1850"}) {
        SCOPED_TRACE(typed);
        document = NewDocument();
        manager = document->GetSyncManager();
        Attach({{Start().field, Start().key}});
        ZLEvent* pred = Event("Pred", At("March 1850"), ZLDatePrecisionMonth);
        ZLEvent* succ = Event("Succ", At("May 1850"), ZLDatePrecisionMonth);
        document->AddPredecessor(succ->GetId().ToString(), pred->GetId().ToString(), "3 months", true, axisId);
        ASSERT_EQ(StartOf(succ), At("June 1850"));
        ASSERT_EQ(StartPosition(succ)->GetPrecision(), ZLDatePrecisionMonth);
        FakeSyncItem* predItem = SyncedItem(pred);
        FakeSyncItem* succItem = SyncedItem(succ);
        const std::int64_t succStart = StartOf(succ);
        predItem->SetProperty(Start().field, "April 1850");
        succItem->SetProperty(Start().field, typed);
        Recompute();
        EXPECT_EQ(DateRow(predItem).status, kConflict);
        EXPECT_EQ(DateRow(succItem).status, kConflict) << DateRow(succItem).reason;
        EXPECT_NE(DateRow(predItem).reason, "");
        SyncTwice();
        EXPECT_EQ(succItem->GetPropertyValue(Start().field), typed);
        EXPECT_EQ(predItem->GetPropertyValue(Start().field), "April 1850");
        EXPECT_EQ(StartOf(pred), At("March 1850"));
        EXPECT_EQ(StartOf(succ), succStart);
        EXPECT_EQ(DateRow(succItem).status, kConflict);
    }

    // The same day typed while the timeline moved the event to another month: both sides
    // changed, and the typed text stays.
    document = NewDocument();
    manager = document->GetSyncManager();
    Attach({{Start().field, Start().key}});
    ZLEvent* event = Event("Letter", At("March 1850"), ZLDatePrecisionMonth);
    FakeSyncItem* item = SyncedItem(event);
    item->SetProperty(Start().field, "1 March 1850");
    document->SetEventsStartFromText(event->GetId().ToString(), "April 1850", axisId);
    Recompute();
    EXPECT_EQ(DateRow(item).status, kConflict);
    SyncTwice();
    EXPECT_EQ(item->GetPropertyValue(Start().field), "1 March 1850");
    EXPECT_EQ(StartOf(event), At("April 1850"));
}

// A successor moved along by its predecessor keeps its own precision, length and time of day. A
// day event starts on the day that holds the predecessor's point: it gains neither the time of a
// predecessor's end nor the year of a range of years typed for it. One with a time keeps it on
// the day a predecessor's day names. One dated to the day lasts as many days after a move across
// months. A month event stays one where its new place begins a month; one that its predecessor's
// day would place inside a month is not moved, and the predecessor's date is a conflict that says
// why. A second sync writes nothing.
TEST_F(SyncDatePairTest, ASuccessorMovedAlongKeepsItsPrecision)
{
    const std::string axisId = Axis()->GetId().ToString();
    struct Case {
        const char* label;
        const char* pred;
        const char* succ;
        int precision;
        const char* lag;  // from the predecessor's end
        const char* startTyped;
        const char* endTyped;
        const char* succAfter;
        const char* succEndAfter;
        const char* reason = nullptr;  // the predecessor's conflict; null: all is taken
        const char* succEnd = nullptr;  // the successor's last day; null: its start's
    };
    const Case cases[] = {
        {"a month", "January 1850", "April 1850", ZLDatePrecisionMonth, "2 months", "1 February 1850",
         "February 1850", "May 1850", "June 1850"},
        {"a year", "1850", "1853", ZLDatePrecisionYear, "2 years", "1 January 1851", "1851", "1854", "1855"},
        {"a month, its predecessor ending a day into its month", "January 1850", "April 1850", ZLDatePrecisionMonth,
         "2 months", "January 1850", "1 January 1850", "April 1850", "May 1850",
         "\"January 1850\" would date \"Scene\" to Sat 2 Mar 1850, though it is dated to the month"},
        {"a day, its predecessor ending at a time", "5 March 1850", "6 March 1850", ZLDatePrecisionDay, "0 days",
         "5 March 1850 19:15", "7 March 1850 19:15", "7 March 1850", "8 March 1850"},
        {"a day, its predecessor given years", "5 March 1850", "6 March 1850", ZLDatePrecisionDay, "0 days", "1850",
         "1851", "1 January 1852", "2 January 1852"},
        {"a minute, its predecessor ending on a day", "5 March 1850", "6 March 1850 8:30", ZLDatePrecisionMinute,
         "0 days", "5 March 1850", "6 March 1850", "7 March 1850 8:30", "7 March 1850 20:00", nullptr,
         "6 March 1850 20:00"},
        {"a day lasting into the next month, moved into a longer month", "23 February 1850", "24 February 1850",
         ZLDatePrecisionDay, "0 days", "2 March 1850", "2 March 1850", "3 March 1850", "4 April 1850", nullptr,
         "27 March 1850"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        document = NewDocument();
        manager = document->GetSyncManager();
        AttachPair(kText, kText);
        ZLEvent* pred = Dated(c.pred, c.pred);
        ZLEvent* succ = Dated(c.succ, c.succEnd ? c.succEnd : c.succ);
        document->AddPredecessor(succ->GetId().ToString(), pred->GetId().ToString(), c.lag, false, axisId);
        ASSERT_EQ(StartOf(succ), At(c.succ));
        FakeSyncItem* predItem = SyncedItem(pred);
        FakeSyncItem* succItem = SyncedItem(succ);
        predItem->SetProperty(Start().field, c.startTyped);
        predItem->SetProperty(End().field, c.endTyped);
        Recompute();
        SyncTwice();
        EXPECT_EQ(StartOf(succ), At(c.succAfter));
        EXPECT_EQ(EndOf(succ), At(c.succEndAfter));
        EXPECT_EQ(StartPosition(succ)->GetPrecision(), c.precision);
        EXPECT_EQ(succ->GetRangeValue(Axis()->GetId())->GetEndPosition()->GetPrecision(), c.precision);
        EXPECT_EQ(predItem->GetPropertyValue(Start().field), c.startTyped);
        EXPECT_EQ(predItem->GetPropertyValue(End().field), c.endTyped);
        EXPECT_EQ(DateRow(succItem).status, 7) << DateRow(succItem).reason;
        if (c.reason) {
            EXPECT_EQ(DateRow(predItem).status, kConflict);
            EXPECT_EQ(DateRow(predItem).reason, c.reason);
        }
    }
}

// A chapter's date typed in the project moves its scenes by the same amount as the chapter, as
// the user typed it: whole days for a day (a time of day the chapter's start carried from its
// first scene is no part of the move), never a calendar span, so that a chapter moved four weeks
// across February keeps its length. Each scene keeps its own precision, time of day and length,
// though it lasts into another month. A second sync writes nothing.
TEST_F(SyncDatePairTest, AnEventMovedAlongKeepsItsOwnTimePrecisionAndDistance)
{
    struct Scene {
        const char* start;
        int precision;
        const char* after;
        const char* lastDay = nullptr;  // null: the scene is a moment
        const char* endAfter = nullptr;  // where it ends after the move, exclusive
    };
    struct Case {
        const char* label;
        const char* typed;
        Scene first, second;
        const char* typedEnd = nullptr;  // null: no end field mapped
        const char* reason = nullptr;    // the chapter's conflict; null: all is taken
        const FieldForm* form = nullptr; // of both fields, with an end mapped; null: text
    };
    const Case cases[] = {
        {"a day typed over a start with its first scene's time", "12 March 1850",
         {"10 March 1850 21:45", ZLDatePrecisionMinute, "12 March 1850 21:45"},
         {"13 March 1850", ZLDatePrecisionDay, "15 March 1850"}},
        {"four weeks across a short month", "28 March 1850",
         {"28 February 1850", ZLDatePrecisionDay, "28 March 1850"},
         {"5 March 1850", ZLDatePrecisionDay, "2 April 1850"}},
        {"four weeks across a short month, a scene lasting into the next month", "28 March 1850",
         {"28 February 1850", ZLDatePrecisionDay, "28 March 1850", "30 March 1850", "28 April 1850"},
         {"5 March 1850", ZLDatePrecisionDay, "2 April 1850"}},
        {"four weeks across a short month, the end typed too", "28 March 1850",
         {"28 February 1850", ZLDatePrecisionDay, "28 March 1850"},
         {"5 March 1850", ZLDatePrecisionDay, "2 April 1850"}, "1850-04-02"},
        {"a year scene, moved by the days of a year onto the 1st of January", "10 March 1849",
         {"10 March 1850", ZLDatePrecisionDay, "10 March 1849"},
         {"1851", ZLDatePrecisionYear, "1850"}},
        {"a day for a chapter whose first scene, a year, would stay one", "1 January 1849",
         {"1850", ZLDatePrecisionYear, "1850"},
         {"13 March 1850", ZLDatePrecisionDay, "13 March 1850"}, nullptr,
         "\"1 January 1849\": its children and dependencies would date the event to the year, 1849"},
        // A date field writes each time with its seconds: a chapter given one stands at that
        // moment, though its first scene dates it to the hour.
        {"a date field's time for a chapter whose first scene is dated to the hour", "1850-03-12 14:00:00",
         {"10 March 1850 14:00", ZLDatePrecisionHour, "12 March 1850 14:00"},
         {"13 March 1850", ZLDatePrecisionDay, "15 March 1850"}, "1850-03-16 00:00:00", nullptr, &kDayAndTime},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        document = NewDocument();
        manager = document->GetSyncManager();
        if (c.form)
            AttachPair(*c.form, *c.form);
        else if (c.typedEnd)
            AttachPair(kText, kDay);
        else
            Attach({{Start().field, Start().key}});
        ZLEvent* chapter = Event("Chapter", At(c.first.start), c.first.precision);
        ZLEvent* first = Event("First", At(c.first.start), c.first.precision);
        ZLEvent* second = Event("Second", At(c.second.start), c.second.precision);
        if (c.first.lastDay)
            document->SetEventsEndFromText(first->GetId().ToString(), c.first.lastDay, Axis()->GetId().ToString());
        {
            auto group = document->OpenEventGroup();
            document->SetEventsParent(first->GetId().ToString() + "," + second->GetId().ToString(),
                                      chapter->GetId().ToString(), false);
        }
        ASSERT_EQ(StartOf(chapter), At(c.first.start));
        FakeSyncItem* chapterItem = SyncedItem(chapter);
        FakeSyncItem* firstItem = SyncedItem(first);
        FakeSyncItem* secondItem = SyncedItem(second);
        chapterItem->SetProperty(Start().field, c.typed);
        if (c.typedEnd)
            chapterItem->SetProperty(End().field, c.typedEnd);
        Recompute();
        if (c.reason) {
            EXPECT_EQ(DateRow(chapterItem).status, kConflict);
            EXPECT_EQ(DateRow(chapterItem).reason, c.reason);
        } else {
            EXPECT_EQ(DateRow(chapterItem).status, kItemChanged) << DateRow(chapterItem).reason;
        }
        SyncTwice();
        EXPECT_EQ(StartOf(first), At(c.first.after));
        EXPECT_EQ(StartPosition(first)->GetPrecision(), c.first.precision);
        if (c.first.endAfter)
            EXPECT_EQ(EndOf(first), At(c.first.endAfter));
        EXPECT_EQ(StartOf(second), At(c.second.after));
        EXPECT_EQ(StartPosition(second)->GetPrecision(), c.second.precision);
        EXPECT_EQ(chapterItem->GetPropertyValue(Start().field), c.typed);
        for (FakeSyncItem* item : {firstItem, secondItem})
            EXPECT_EQ(DateRow(item).status, 7) << item->GetId() << ": " << DateRow(item).reason;
        EXPECT_EQ(DateRow(chapterItem).status, c.reason ? kConflict : 7) << DateRow(chapterItem).reason;
    }
}

// A start the user empties in the project stays empty, also while another linked date moved in
// the same sync carries the event along (its successor, or its chapter): the event keeps its
// length, and its item's end, left as it was, takes the event's new end. A second sync writes
// nothing.
TEST_F(SyncDatePairTest, AStartEmptiedWhileALinkedDateMovesTheEventLeavesItAndKeepsItsLength)
{
    const std::string axisId = Axis()->GetId().ToString();
    for (const bool chapter : {false, true}) {
        SCOPED_TRACE(chapter ? "a scene under its chapter" : "a successor");
        document = NewDocument();
        manager = document->GetSyncManager();
        AttachPair(kText, kDay);
        ZLEvent* mover = Event(chapter ? "Chapter" : "A", At("6 March 1850"));
        ZLEvent* moved = Dated("8 March 1850", "9 March 1850");
        {
            auto group = document->OpenEventGroup();
            if (chapter)
                document->SetEventsParent(moved->GetId().ToString(), mover->GetId().ToString(), false);
            else
                document->AddPredecessor(moved->GetId().ToString(), mover->GetId().ToString(), "2 days", true,
                                         axisId);
        }
        ASSERT_EQ(StartOf(moved), At("8 March 1850"));
        const std::int64_t length = EndOf(moved) - StartOf(moved);
        ASSERT_EQ(length, At("10 March 1850") - At("8 March 1850"));
        const std::int64_t moverStart = StartOf(mover);
        FakeSyncItem* moverItem = SyncedItem(mover);
        FakeSyncItem* movedItem = SyncedItem(moved);
        // The mover's own end typed with it: a chapter ends where its scene will.
        moverItem->SetProperty(Start().field, chapter ? "10 March 1850" : "8 March 1850");
        moverItem->SetProperty(End().field, chapter ? "1850-03-11" : "1850-03-08");
        movedItem->SetProperty(Start().field, "");
        Recompute();
        SyncTwice();
        EXPECT_EQ(StartOf(mover), moverStart + 2 * (At("2 March 1850") - At("1 March 1850")));
        EXPECT_EQ(StartOf(moved), At("10 March 1850"));
        EXPECT_EQ(EndOf(moved) - StartOf(moved), length);
        EXPECT_EQ(movedItem->GetPropertyValue(Start().field), "");
        EXPECT_EQ(movedItem->GetPropertyValue(End().field), FieldText(moved, End()));
        EXPECT_EQ(DateRow(movedItem).status, 7) << DateRow(movedItem).reason;
        EXPECT_EQ(DateRow(moverItem).status, 7) << DateRow(moverItem).reason;
    }
}

// A day typed into a date field that shows no time, after the user emptied it in an earlier
// sync, keeps the event's time of day and precision, as any other day typed there does. A
// second sync writes nothing.
TEST_F(SyncDatePairTest, ADayTypedIntoAnEmptiedDateFieldKeepsTheTimeItDoesNotShow)
{
    Attach({{Start().field, Start().key}});
    project->DeclareField(Start().field, Start().field, kDateField, false);
    ZLEvent* event = Event("Scene", At("5 March 1850 20:00"), ZLDatePrecisionMinute);
    FakeSyncItem* item = SyncedItem(event);
    item->SetProperty(Start().field, "");
    Recompute();
    SyncTwice();
    ASSERT_EQ(StartOf(event), At("5 March 1850 20:00"));
    item->SetProperty(Start().field, "1850-03-07");
    Recompute();
    EXPECT_EQ(DateRow(item).status, kItemChanged) << DateRow(item).reason;
    SyncTwice();
    EXPECT_EQ(StartOf(event), At("7 March 1850 20:00"));
    EXPECT_EQ(StartPosition(event)->GetPrecision(), ZLDatePrecisionMinute);
    EXPECT_EQ(item->GetPropertyValue(Start().field), "1850-03-07");
    EXPECT_EQ(DateRow(item).status, 7) << DateRow(item).reason;
}

// The project's side chosen for a row in conflict, which would move again an event the
// timeline moved since the last sync, is refused: both sides stay as they were. That event's
// own move is not held for it (the chosen row is a conflict again after the sync, and nothing
// would release the hold), so it reaches its item as any move of the timeline's. A second
// sync writes nothing.
TEST_F(SyncDatePairTest, AChosenSideThatWouldMoveAnEventTheTimelineMovedLetsThatMoveReachItsItem)
{
    const std::string axisId = Axis()->GetId().ToString();
    Attach({{Start().field, Start().key}});
    ZLEvent* pred = Event("Pred", At("1 March 1850"));
    ZLEvent* succ = Event("Succ", At("11 March 1850"));
    document->AddPredecessor(succ->GetId().ToString(), pred->GetId().ToString(), "10 days", true, axisId);
    FakeSyncItem* predItem = SyncedItem(pred);
    FakeSyncItem* succItem = SyncedItem(succ);
    const std::string succBefore = succItem->GetPropertyValue(Start().field);

    // Both sides move Pred; the timeline's move takes Succ along.
    document->SetEventsStartFromText(pred->GetId().ToString(), "3 March 1850", axisId);
    ASSERT_EQ(StartOf(succ), At("13 March 1850"));
    predItem->SetProperty(Start().field, "2 March 1850");
    Recompute();
    ASSERT_EQ(DateRow(predItem).status, kConflict);
    ASSERT_EQ(DateRow(succItem).status, 3);

    document->ChooseResolution(predItem->GetId(), axisId, "keepItem");
    document->SyncUpdateAll();
    const Json::Value written = manager->TakeWriteRecordJson();
    EXPECT_EQ(StartOf(pred), At("3 March 1850"));
    EXPECT_EQ(predItem->GetPropertyValue(Start().field), "2 March 1850");
    EXPECT_EQ(written["toTimeline"].asInt(), 0);
    EXPECT_EQ(written["toProject"].asInt(), 1);
    EXPECT_EQ(StartOf(succ), At("13 March 1850"));
    EXPECT_NE(succItem->GetPropertyValue(Start().field), succBefore);
    bool itemRead = false, eventRead = false;
    EXPECT_TRUE(manager->SameStartDate(succItem->GetPropertyValue(Start().field), "13 March 1850", itemRead, eventRead))
        << succItem->GetPropertyValue(Start().field);
    EXPECT_EQ(DateRow(succItem).status, 7) << DateRow(succItem).reason;
    EXPECT_EQ(DateRow(predItem).status, kConflict);

    document->SyncUpdateAll();
    const Json::Value again = manager->TakeWriteRecordJson();
    EXPECT_EQ(again["toTimeline"].asInt(), 0);
    EXPECT_EQ(again["toProject"].asInt(), 0);
}

// A side chosen for one row of a group in conflict, where a row left in conflict (or a date
// typed since) would move its event again once it is settled: the choice holds nothing, so it
// is not written, and both rows stay conflicts that say why. The next sync finds all as it was
// and writes nothing; the side the user chose is never moved by the sync after.
TEST_F(SyncDatePairTest, ASideChosenThatAnotherRowsDateWouldMoveAgainIsNotWrittenAndStaysAConflict)
{
    const std::string axisId = Axis()->GetId().ToString();
    struct Case {
        const char* label;
        const char* side;
        // Item texts typed: title -> date.
        std::map<std::string, std::string> typed;
        // Events moved in the timeline since the last sync: title -> date.
        std::map<std::string, std::string> moved;
        const char* chosen;
        // The rows in conflict after the run, by title.
        std::vector<std::string> conflicts;
    };
    const Case cases[] = {
        {"the project's side of a scene whose chapter was moved too", "keepItem",
         {{"Part", "12 March 1850"}, {"Scene 2", "8 March 1850"}}, {}, "Scene 2", {"Part", "Scene 2"}},
        {"the timeline's side of a scene whose chapter was moved too", "keepEvent",
         {{"Part", "12 March 1850"}, {"Scene 2", "8 March 1850"}}, {}, "Scene 2", {"Part", "Scene 2"}},
        {"the timeline's side of a successor whose predecessor was moved since", "keepEvent",
         {{"Pred", "4 March 1850"}, {"Succ", "13 March 1850"}}, {{"Succ", "14 March 1850"}}, "Succ", {"Pred", "Succ"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        document = NewDocument();
        manager = document->GetSyncManager();
        Attach({{Start().field, Start().key}});
        std::map<std::string, ZLEvent*> events;
        for (const auto& [title, date] : std::map<std::string, std::string>{{"Part", "5 March 1850"},
                                                                            {"Scene 1", "5 March 1850"},
                                                                            {"Scene 2", "6 March 1850"},
                                                                            {"Pred", "1 March 1850"},
                                                                            {"Succ", "11 March 1850"}})
            events[title] = Event(title, At(date));
        const auto id = [&](const std::string& title) { return events.at(title)->GetId().ToString(); };
        {
            auto group = document->OpenEventGroup();
            document->SetEventsParent(id("Scene 1") + "," + id("Scene 2"), id("Part"), false);
            document->AddPredecessor(id("Succ"), id("Pred"), "10 days", false, axisId);
        }
        std::map<std::string, FakeSyncItem*> items;
        for (const auto& [title, event] : events)
            items[title] = SyncedItem(event);
        {
            auto group = document->OpenEventGroup();
            for (const auto& [title, date] : c.moved)
                document->SetEventsStartFromText(id(title), date, axisId);
        }
        for (const auto& [title, date] : c.typed)
            items.at(title)->SetProperty(Start().field, date);
        Recompute();
        for (const auto& [title, date] : c.typed)
            ASSERT_EQ(DateRow(items.at(title)).status, kConflict) << title;
        std::map<std::string, std::pair<std::int64_t, std::string>> before;
        for (const auto& [title, event] : events)
            before[title] = {StartOf(event), items.at(title)->GetPropertyValue(Start().field)};

        document->ChooseResolution(items.at(c.chosen)->GetId(), axisId, c.side);
        document->SyncUpdateAll();
        const Json::Value written = manager->TakeWriteRecordJson();
        EXPECT_EQ(written["toTimeline"].asInt(), 0);
        EXPECT_EQ(written["toProject"].asInt(), 0);
        for (const auto& [title, item] : items) {
            SCOPED_TRACE(title);
            const bool conflict = std::count(c.conflicts.begin(), c.conflicts.end(), title) > 0;
            EXPECT_EQ(DateRow(item).status, conflict ? kConflict : 7);
            EXPECT_EQ(DateRow(item).reason.empty(), !conflict) << DateRow(item).reason;
            EXPECT_EQ(std::pair(StartOf(events.at(title)), item->GetPropertyValue(Start().field)), before.at(title));
        }
        document->SyncUpdateAll();
        const Json::Value again = manager->TakeWriteRecordJson();
        EXPECT_EQ(again["toTimeline"].asInt(), 0);
        EXPECT_EQ(again["toProject"].asInt(), 0);
        for (const auto& [title, event] : events)
            EXPECT_EQ(StartOf(event), before.at(title).first) << title;
    }
}

// A side chosen for one row of a group in conflict may release another row held in conflict
// for it (a move of the timeline's that the chosen row's typed date would have moved again), or
// leave a side of its own row that the chosen one does not give (an end left as it was beside
// a start the user emptied). The same run judges those rows again and writes each its own way,
// naming a released row in the record; nothing is left in conflict, and a second sync writes
// nothing, not even into a link.
TEST_F(SyncDatePairTest, RowsAChosenSideReleasesAreWrittenInTheSameRun)
{
    const std::string axisId = Axis()->GetId().ToString();
    struct Case {
        const char* label;
        const char* side;
        // Item texts typed: title -> date ("" empties the field; an end's title ends in "/").
        std::map<std::string, std::string> typed;
        // Events moved in the timeline since the last sync: title -> date (an end's as above).
        std::map<std::string, std::string> moved;
        const char* chosen;
        // The titles the record names as released.
        std::vector<std::string> released;
    };
    const Case cases[] = {
        {"the timeline's side of a scene whose date held its chapter's move in the timeline", "keepEvent",
         {{"Scene 2", "12 March 1850"}, {"Scene 2/", "12 March 1850"}}, {{"Part/", "10 March 1850"}}, "Scene 2",
         {"Part"}},
        {"the project's side of a chapter whose start the user emptied, its end not given", "keepItem",
         {{"Part", ""}}, {{"Part", "7 March 1850"}}, "Part", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        document = NewDocument();
        manager = document->GetSyncManager();
        Attach({{Start().field, Start().key}, {End().field, End().key}});
        std::map<std::string, ZLEvent*> events;
        for (const auto& [title, date] : std::map<std::string, std::string>{{"Part", "5 March 1850"},
                                                                            {"Scene 1", "5 March 1850"},
                                                                            {"Scene 2", "6 March 1850"}})
            events[title] = Event(title, At(date));
        const auto id = [&](const std::string& title) { return events.at(title)->GetId().ToString(); };
        {
            auto group = document->OpenEventGroup();
            document->SetEventsParent(id("Scene 1") + "," + id("Scene 2"), id("Part"), false);
            document->SetEventsEndFromText(id("Part"), "6 March 1850", axisId);
        }
        std::map<std::string, FakeSyncItem*> items;
        for (const auto& [title, event] : events)
            items[title] = SyncedItem(event);
        {
            auto group = document->OpenEventGroup();
            for (const auto& [title, date] : c.moved) {
                if (title.back() == '/')
                    document->SetEventsEndFromText(id(title.substr(0, title.size() - 1)), date, axisId);
                else
                    document->SetEventsStartFromText(id(title), date, axisId);
            }
        }
        for (const auto& [title, date] : c.typed) {
            const bool end = title.back() == '/';
            items.at(end ? title.substr(0, title.size() - 1) : title)->SetProperty(end ? End().field : Start().field,
                                                                                   date);
        }
        Recompute();
        ASSERT_EQ(DateRow(items.at(c.chosen)).status, kConflict);
        for (const std::string& title : c.released)
            ASSERT_EQ(DateRow(items.at(title)).status, kConflict) << title;

        document->ChooseResolution(items.at(c.chosen)->GetId(), axisId, c.side);
        document->SyncUpdateAll();
        const Json::Value written = manager->TakeWriteRecordJson();
        std::vector<std::string> released;
        for (const Json::Value& entry : written["released"]) {
            for (const auto& [title, item] : items) {
                if (entry["itemId"].asString() == item->GetId())
                    released.push_back(title);
            }
        }
        EXPECT_EQ(released, c.released);
        for (const auto& [title, item] : items) {
            SCOPED_TRACE(title);
            EXPECT_EQ(DateRow(item).status, 7) << DateRow(item).reason;
            // A start the user emptied stays empty.
            const std::string text = item->GetPropertyValue(Start().field);
            if (!text.empty())
                EXPECT_EQ(Axis()->ParsePosition(text)->GetValue(), StartOf(events.at(title))) << text;
        }
        // What each link records, and the fields it marks as left empty.
        const auto recorded = [this](FakeSyncItem* item) {
            return std::pair(LinkOf(item->GetId())->GetSyncValues(), LinkOf(item->GetId())->GetItemLeftEmpty());
        };
        std::map<std::string, decltype(recorded(nullptr))> links;
        for (const auto& [title, item] : items)
            links.emplace(title, recorded(item));

        document->SyncUpdateAll();
        const Json::Value again = manager->TakeWriteRecordJson();
        EXPECT_EQ(again["toTimeline"].asInt(), 0);
        EXPECT_EQ(again["toProject"].asInt(), 0);
        for (const auto& [title, item] : items) {
            EXPECT_EQ(recorded(item), links.at(title)) << title;
            EXPECT_EQ(DateRow(item).status, 7) << title;
        }
    }
}

// A scene whose item the user dated where its chapter's move in the project takes its event,
// while its title is in conflict: the sync moves the event to the item's date, and the link
// records that date within the sync's own undo step. Undone, the link is as it was: the date
// the user typed stays theirs, and the next sync takes it again rather than writing the event's
// old date over it. A second sync writes nothing.
TEST_F(SyncDatePairTest, AnUndoneSyncGivesBackTheDatesItsLinksRecordedOfEventsItMovedToTheirItems)
{
    const std::string axisId = Axis()->GetId().ToString();
    Attach({{Start().field, Start().key}, {"Title", "title"}});
    ZLEvent* part = Event("Part", At("5 March 1850"));
    ZLEvent* scene = Event("Scene", At("5 March 1850"));
    {
        auto group = document->OpenEventGroup();
        document->SetEventsParent(scene->GetId().ToString(), part->GetId().ToString(), false);
    }
    FakeSyncItem* partItem = SyncedItem(part);
    FakeSyncItem* sceneItem = SyncedItem(scene);
    for (const auto& [item, title] : {std::pair{partItem, "Part"}, std::pair{sceneItem, "Scene"}}) {
        LinkOf(item->GetId())->SetSyncValue("Title", title);
        item->SetProperty("Title", title);
    }
    partItem->SetProperty(Start().field, "10 March 1850");
    sceneItem->SetProperty(Start().field, "10 March 1850");
    // Both sides renamed the scene: its item syncs none of its fields.
    sceneItem->SetProperty("Title", "Scene in the project");
    {
        auto group = document->OpenEventGroup();
        document->SetEventsTitle(scene->GetId().ToString(), "Scene in the timeline");
    }
    Recompute();
    ASSERT_EQ(sceneItem->GetStatus().status, kConflict);
    const std::string sceneLinked = LinkOf(sceneItem->GetId())->GetSyncValue(Start().field);
    const std::string partLinked = LinkOf(partItem->GetId())->GetSyncValue(Start().field);

    document->SyncUpdateAll();
    manager->TakeWriteRecordJson();
    ASSERT_EQ(StartOf(scene), At("10 March 1850"));
    ASSERT_EQ(StartOf(part), At("10 March 1850"));
    document->Undo();
    EXPECT_EQ(StartOf(scene), At("5 March 1850"));
    EXPECT_EQ(StartOf(part), At("5 March 1850"));
    EXPECT_EQ(LinkOf(sceneItem->GetId())->GetSyncValue(Start().field), sceneLinked);
    EXPECT_EQ(LinkOf(partItem->GetId())->GetSyncValue(Start().field), partLinked);

    // The next sync takes both typed dates again; the scene's item keeps its text.
    document->SyncUpdateAll();
    manager->TakeWriteRecordJson();
    EXPECT_EQ(sceneItem->GetPropertyValue(Start().field), "10 March 1850");
    EXPECT_EQ(StartOf(scene), At("10 March 1850"));
    EXPECT_EQ(StartOf(part), At("10 March 1850"));
    document->SyncUpdateAll();
    const Json::Value again = manager->TakeWriteRecordJson();
    EXPECT_EQ(again["toTimeline"].asInt(), 0);
    EXPECT_EQ(again["toProject"].asInt(), 0);
    EXPECT_EQ(sceneItem->GetPropertyValue(Start().field), "10 March 1850");
}

// The novelist's case: a chapter whose date field was left empty, filled by the sync once its
// scene was nested under it in the timeline; the scene then moved in the project takes the
// chapter along, whose item is brought level and named, in one sync that undo takes back whole.
TEST_F(SyncDatePairTest, AScenesMoveUnderAChapterTheSyncFilledTakesTheChapterAlong)
{
    Attach({{Start().field, Start().key}});
    ZLEvent* chapter = Event("Chapter", At("1 January 1850"));
    ZLEvent* scene = Event("Scene", At("5 March 1850"));
    FakeSyncItem* chapterItem = Linked("chapter", chapter, {{Start().field, FieldText(chapter, Start())}});
    LinkOf("chapter")->SetItemLeftEmpty(Start().field, true);
    FakeSyncItem* sceneItem = Linked("scene", scene, {{Start().field, "5 March 1850"}});
    sceneItem->SetProperty(Start().field, "5 March 1850");
    {
        auto group = document->OpenEventGroup();
        document->SetEventsParent(scene->GetId().ToString(), chapter->GetId().ToString(), false);
    }
    ASSERT_EQ(StartOf(chapter), At("5 March 1850"));
    Recompute();
    SyncTwice();
    ASSERT_EQ(chapterItem->GetPropertyValue(Start().field), "Tue 5 Mar 1850");

    sceneItem->SetProperty(Start().field, "10 March 1850");
    Recompute();
    EXPECT_EQ(DateRow(sceneItem).status, kItemChanged) << DateRow(sceneItem).reason;
    const int undoBefore = UndoCount();
    document->SyncUpdateAll();
    const Json::Value written = manager->TakeWriteRecordJson();
    EXPECT_EQ(StartOf(scene), At("10 March 1850"));
    EXPECT_EQ(StartOf(chapter), At("10 March 1850"));
    EXPECT_EQ(chapterItem->GetPropertyValue(Start().field), "Sun 10 Mar 1850");
    EXPECT_EQ(sceneItem->GetPropertyValue(Start().field), "10 March 1850");
    EXPECT_EQ(written["toTimeline"].asInt(), 1);
    EXPECT_EQ(written["toProject"].asInt(), 1);
    ASSERT_EQ(written["level"].size(), 1u);
    EXPECT_EQ(written["level"][0]["itemId"].asString(), "chapter");
    EXPECT_EQ(written["level"][0]["now"].asString(), "Sun 10 Mar 1850");
    ASSERT_EQ(written["level"][0]["movedWith"].size(), 1u);
    EXPECT_EQ(written["level"][0]["movedWith"][0]["itemId"].asString(), "scene");
    EXPECT_EQ(DateRow(chapterItem).status, 7);
    EXPECT_EQ(DateRow(sceneItem).status, 7);

    // One undo step takes back both events and both items; redone, a second sync writes nothing.
    ASSERT_EQ(UndoCount(), undoBefore + 1);
    document->Undo();
    EXPECT_EQ(StartOf(scene), At("5 March 1850"));
    EXPECT_EQ(StartOf(chapter), At("5 March 1850"));
    EXPECT_EQ(chapterItem->GetPropertyValue(Start().field), "Tue 5 Mar 1850");
    EXPECT_EQ(LinkOf("chapter")->GetSyncValue(Start().field), "Tue 5 Mar 1850");
    EXPECT_EQ(LinkOf("scene")->GetSyncValue(Start().field), "5 March 1850");
    document->Redo();
    EXPECT_EQ(StartOf(chapter), At("10 March 1850"));
    EXPECT_EQ(chapterItem->GetPropertyValue(Start().field), "Sun 10 Mar 1850");
    document->SyncUpdateAll();
    const Json::Value again = manager->TakeWriteRecordJson();
    EXPECT_EQ(again["toTimeline"].asInt(), 0);
    EXPECT_EQ(again["toProject"].asInt(), 0);
    EXPECT_EQ(DateRow(chapterItem).status, 7);
    EXPECT_EQ(DateRow(sceneItem).status, 7);
}

// A chapter given the day its scenes move it to is settled there in the same sync, also where
// its end, left as it was, was read against the new start as before it: its link records its
// dates, and a second sync writes nothing, not even there. A chapter dated to the day, given
// both its dates, takes the times of the scene that now starts and ends it, on the days typed.
// Its other fields, which waited while its dates were in conflict, are synced in the same run.
TEST_F(SyncDatePairTest, AChapterGivenTheDayItsScenesMoveItToIsSettledAtOnce)
{
    struct Case {
        const char* start;       // the chapter's dates (a null end: a moment)
        const char* end;
        const char* typed;       // the chapter's end typed with its start; null: left as it was
        const char* firstEnd;    // the first scene's end (null: a moment), and as typed
        const char* firstTyped;
        const char* notes = nullptr;  // the chapter's notes written in the timeline meanwhile
    };
    const Case cases[] = {
        {"10 March 1850 21:45", nullptr, nullptr, nullptr, "1850-04-10"},
        {"10 March 1850", "14 March 1850", "1850-04-14", "11 March 1850 21:45", "1850-04-14"},
        {"10 March 1850", "14 March 1850", "1850-04-14", "11 March 1850 21:45", "1850-04-14", "Noted meanwhile"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        SCOPED_TRACE(c.notes ? c.notes : "");
        document = NewDocument();
        manager = document->GetSyncManager();
        Attach({{Start().field, Start().key}, {End().field, End().key}, {"Notes", kNotesId}});
        project->DeclareField(Start().field, Start().field, kDay.type, kDay.showsTime);
        project->DeclareField(End().field, End().field, kDay.type, kDay.showsTime);
        ZLEvent* chapter = Dated(c.start, c.end);
        ZLEvent* first = Dated("10 March 1850 21:45", c.firstEnd);
        ZLEvent* second = Dated("13 March 1850", "14 March 1850");
        {
            auto group = document->OpenEventGroup();
            for (ZLEvent* scene : {first, second})
                document->SetEventsParent(scene->GetId().ToString(), chapter->GetId().ToString(), false);
        }
        FakeSyncItem* chapterItem = SyncedItem(chapter);
        FakeSyncItem* firstItem = SyncedItem(first);
        FakeSyncItem* secondItem = SyncedItem(second);
        chapterItem->SetProperty(Start().field, "1850-04-09");
        if (c.typed)
            chapterItem->SetProperty(End().field, c.typed);
        firstItem->SetProperty(Start().field, "1850-04-09");
        firstItem->SetProperty(End().field, c.firstTyped);
        secondItem->SetProperty(Start().field, "1850-04-12");
        secondItem->SetProperty(End().field, "1850-04-13");
        if (c.notes)
            document->SetEventsValueFromText(chapter->GetId().ToString(), c.notes, kNotesId);
        Recompute();
        ASSERT_EQ(DateRow(chapterItem).status, kConflict);
        document->SyncUpdateAll();
        EXPECT_EQ(chapterItem->GetPropertyValue("Notes"), c.notes ? c.notes : "");
        EXPECT_EQ(StartOf(chapter), At("9 April 1850 21:45"));
        EXPECT_EQ(chapterItem->GetPropertyValue(Start().field), "1850-04-09");
        EXPECT_EQ(chapterItem->GetPropertyValue(End().field), c.typed ? c.typed : "1850-04-13");
        for (const Side& side : {Start(), End()})
            EXPECT_EQ(LinkOf(chapterItem->GetId())->GetSyncValue(side.field), chapterItem->GetPropertyValue(side.field));
        EXPECT_EQ(DateRow(chapterItem).status, 7) << DateRow(chapterItem).reason;
        const std::map<std::string, std::string> recorded = LinkOf(chapterItem->GetId())->GetSyncValues();
        manager->TakeWriteRecordJson();
        document->SyncUpdateAll();
        const Json::Value again = manager->TakeWriteRecordJson();
        EXPECT_EQ(again["toTimeline"].asInt(), 0);
        EXPECT_EQ(again["toProject"].asInt(), 0);
        EXPECT_EQ(LinkOf(chapterItem->GetId())->GetSyncValues(), recorded);
    }
}

// A day typed over a chapter's start, which its first scene gives a time, keeps that time. Where
// the timeline moved the chapter to that day since the last sync, at that time, both sides gave
// the same date: the row is settled there at once, and the link records the time. A later day
// typed over it is the user's change, taken from there. An event whose time is its own is dated
// to the day typed, so a time the timeline gave it is another date: a conflict, as is another
// time of that day. A second sync writes nothing.
TEST_F(SyncDatePairTest, ADayTypedOverATimeTheTimelineGaveToo)
{
    struct Case {
        const char* label;
        bool chapter;          // the event is a chapter whose first scene gives its time
        const char* timeline;  // where the timeline's user put the event's start
        const char* typed;     // the day typed in the project
        bool settled;          // else a conflict
        const char* later;     // a day typed after the sync; null: none
    };
    const Case cases[] = {
        {"a chapter given the day on both sides", true, "9 March 1850", "9 March 1850", true, "10 March 1850"},
        {"an event moved a day, the day typed", false, "9 March 1850 21:45", "9 March 1850", false, nullptr},
        {"an event moved to another time of that day", false, "9 March 1850 20:00", "9 March 1850", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        document = NewDocument();
        manager = document->GetSyncManager();
        Attach({{Start().field, Start().key}});
        ZLEvent* event = Event("Chapter", At("10 March 1850 21:45"), ZLDatePrecisionMinute);
        ZLEvent* scene = nullptr;
        if (c.chapter) {
            scene = Event("Scene", At("10 March 1850 21:45"), ZLDatePrecisionMinute);
            ZLEvent* second = Event("Second", At("13 March 1850"), ZLDatePrecisionDay);
            auto group = document->OpenEventGroup();
            document->SetEventsParent(scene->GetId().ToString() + "," + second->GetId().ToString(),
                                      event->GetId().ToString(), false);
        }
        FakeSyncItem* item = SyncedItem(event);
        if (scene)
            SyncedItem(scene);
        ASSERT_EQ(item->GetPropertyValue(Start().field), "Sun 10 Mar 1850 21:45");
        document->SetEventsStartFromText(event->GetId().ToString(), c.timeline, Axis()->GetId().ToString());
        item->SetProperty(Start().field, c.typed);
        const std::int64_t moved = StartOf(event);
        Recompute();
        EXPECT_EQ(DateRow(item).status, c.settled ? 7 : kConflict) << DateRow(item).reason;
        SyncTwice();
        EXPECT_EQ(item->GetPropertyValue(Start().field), c.typed);
        EXPECT_EQ(StartOf(event), moved);
        EXPECT_EQ(DateRow(item).status, c.settled ? 7 : kConflict) << DateRow(item).reason;
        EXPECT_EQ(LinkOf(item->GetId())->GetSyncValue(Start().field),
                  c.settled ? FieldText(event, Start()) : "Sun 10 Mar 1850 21:45");
        if (!c.later)
            continue;
        item->SetProperty(Start().field, c.later);
        Recompute();
        EXPECT_EQ(DateRow(item).status, kItemChanged) << DateRow(item).reason;
        SyncTwice();
        EXPECT_EQ(item->GetPropertyValue(Start().field), c.later);
        EXPECT_EQ(StartOf(event), At(std::string(c.later) + " 21:45"));
        EXPECT_EQ(StartPosition(event)->GetPrecision(), ZLDatePrecisionMinute);
        if (scene)
            EXPECT_EQ(StartOf(scene), At(std::string(c.later) + " 21:45"));
        EXPECT_EQ(DateRow(item).status, 7) << DateRow(item).reason;
    }
}

// A range typed for a chapter is a date the user gave, though it starts where the chapter did,
// or where its scene's new date takes it: a scene given a date in the same sync does not bring
// the chapter's item level over it, nor settle the range while the chapter does not end where
// it says. The chapter's row stays named with the range in its item, and a second sync writes
// nothing.
TEST_F(SyncDatePairTest, ARangeTypedForAChapterStaysWhenItsSceneMoves)
{
    struct Case {
        const char* label;
        const char* scene;       // the scene's date, and the chapter's, at the precision it names
        const char* range;       // typed for the chapter
        const char* sceneTyped;  // typed for the scene
        const char* chapterAfter;
    };
    const Case cases[] = {
        {"a scene in the range's first year given its first day", "1850", "Between 1850 and 1853", "1 Jan 1850",
         "1850"},
        {"a scene moved to the range's first year", "10 March 1850", "Between 1850 and 1851", "1850", "1850"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        document = NewDocument();
        manager = document->GetSyncManager();
        Attach({{Start().field, Start().key}});
        ZLEvent* chapter = Dated(c.scene);
        ZLEvent* scene = Dated(c.scene);
        {
            auto group = document->OpenEventGroup();
            document->SetEventsParent(scene->GetId().ToString(), chapter->GetId().ToString(), false);
        }
        const std::string chapterWas = FieldText(chapter, Start());
        FakeSyncItem* chapterItem = Linked("chapter", chapter, {{Start().field, chapterWas}});
        FakeSyncItem* sceneItem = Linked("scene", scene, {{Start().field, FieldText(scene, Start())}});
        chapterItem->SetProperty(Start().field, chapterWas);
        sceneItem->SetProperty(Start().field, FieldText(scene, Start()));

        chapterItem->SetProperty(Start().field, c.range);
        sceneItem->SetProperty(Start().field, c.sceneTyped);
        Recompute();
        SyncTwice();
        EXPECT_EQ(chapterItem->GetPropertyValue(Start().field), c.range);
        EXPECT_EQ(DateRow(chapterItem).status, kConflict) << DateRow(chapterItem).reason;
        EXPECT_EQ(LinkOf("chapter")->GetSyncValue(Start().field), chapterWas);
        EXPECT_EQ(StartOf(chapter), At(c.chapterAfter));
    }
}

}
