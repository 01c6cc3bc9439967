// An item's text in a field mapped to the linked event's start or end moves the event only when
// all of it is a date. A title or a note with a number in it ("Chapter 12") stays the user's,
// as a conflict on the date row, and the event keeps its date.
#include "Shared/Sync/SyncDocumentFixture.h"

#include "Model/Ranges/ZLIntegerRangeProperty.h"
#include "Model/Ranges/ZLRangePosition.h"
#include "Model/Ranges/ZLRangeProperty.h"
#include "Model/Ranges/ZLRangeValue.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/ZLEvent.h"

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
        item->SetProperty(side.field, text);
        Recompute();
        outcome.statusBefore = item->GetStatus().fields[Axis()->GetId().ToString()].status;
        document->SyncUpdateAll();
        outcome.statusAfter = item->GetStatus().fields[Axis()->GetId().ToString()].status;
        outcome.start = StartOf(event);
        outcome.end = EndOf(event);
        outcome.itemText = item->GetPropertyValue(side.field);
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

TEST_F(SyncDateTextTest, TextsThatAreAllDateStillMoveTheEvent)
{
    struct Case {
        const char* text;
        const char* date; // what the text names, in the calendar's plainest form
    };
    const Case cases[] = {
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
    };
    AttachFields(kTextField);
    for (const Case& c : cases) {
        ExpectMoved(Start(), kTextField, c.text, At("1 January 1900"), At(c.date));
        ExpectMoved(End(), kTextField, c.text, At("1 January 1000 BC"), EndAt(c.date));
    }
}

TEST_F(SyncDateTextTest, EveryFormTheSyncWritesReadsBackAndMovesTheEvent)
{
    // Dates of each precision, and one before the last era, in every text the sync writes of a
    // start and of an end; each typed into another item moves that item's event there.
    const char* const dates[] = {"12 August 1907 14:25:36", "12 August 1907 14:25", "12 August 1907",
                                 "August 1907", "1907", "15 March 44 BC"};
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
                ExpectMoved(Start(), fieldType, start, At("1 January 1600"), At(start));
                ExpectMoved(End(), fieldType, end, At("1 January 1600 BC"), EndAt(end));
            }
        }
    }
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
