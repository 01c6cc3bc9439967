/*
 * Feeds small tables of text to ImportCsvRows and checks the events that come out. The header
 * decides which cells supply the title, colour, tags, links and range value, and the rows below it
 * become events. CsvTimeline adds colours to the shared fixture, finds an event by title and
 * passes a table whose first row doubles as the header; tests that need a separate header or the
 * default template call ImportCsvRows directly. Cells that are empty, unreadable, surplus or
 * absent do not stop a row: its event is still made, without the affected value or with the
 * default.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Shared/Model/EventFixture.h"

using FMLibrary::Guid;
using ZellTest::EventTimeline;

namespace {

using Table = std::vector<std::vector<std::string>>;

// The fixture's first range property is the integer axis "Pages". Two colours share the name
// "Red"; "Blue" has the lowest Guid and is the default.
struct CsvTimeline : EventTimeline {
    static inline const Guid kBlue{"C0000000-0000-4000-8000-000000000001"};
    static inline const Guid kRed{"C0000000-0000-4000-8000-000000000002"};
    static inline const Guid kLaterRed{"C0000000-0000-4000-8000-000000000003"};

    CsvTimeline()
    {
        // The colours go in from the highest Guid to the lowest, so a lookup by Guid order gives a
        // different answer from one by order of adding: the last "Red" added is kRed, the last by
        // Guid is kLaterRed.
        ZLTemplate* metaTemplate = timeline->GetMetaTemplate();
        metaTemplate->AddColor(ZLNamedColor_Auto::Create(0, kLaterRed, "Red", "red"));
        metaTemplate->AddColor(ZLNamedColor_Auto::Create(1, kRed, "Red", "peach"));
        metaTemplate->AddColor(ZLNamedColor_Auto::Create(2, kBlue, "Blue", "denim"));
    }

    // The imported events by title.
    ZLEvent* Imported(const std::string& title) const
    {
        // The first match is returned, so titles within one test table must differ. Without a
        // match the result is null, and a test that dereferences it directly relies on the row
        // having been imported.
        for (const auto& [id, event] : timeline->GetEvents()) {
            if (event->GetTitle() == title)
                return event;
        }
        return nullptr;
    }

    // The table's first row is also its header.
    void Import(const Table& table) { timeline->ImportCsvRows(table, table.front()); }
};

}  // namespace

TEST(TimelineCsv, TablesWithoutRowsBelowTheHeaderImportNothing)
{
    CsvTimeline t;
    // The empty table goes straight to ImportCsvRows, because Import takes its header from
    // front(), which is undefined on an empty vector.
    t.timeline->ImportCsvRows({}, {"Title"});
    t.Import({{"Title", "Color"}});
    EXPECT_TRUE(t.timeline->GetEvents().empty());
}

TEST(TimelineCsv, ARowBecomesAnEventWithTheDefaultsAndTheRecognisedColumns)
{
    CsvTimeline t;
    // Running the import as one step lets the single Undo at the end take the event back.
    t.Step([&] {
        t.Import({{"ID", "Title", "Color", "Tags", "Links", "Notes"},
                  {"7", "Battle", "Red", "war,history", "https://example.com/a.png,/tmp/b.txt", "ignored"}});
    });
    ZLEvent* event = t.Imported("Battle");
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(t.timeline->GetEvents().size(), 1u);
    EXPECT_EQ(event->GetColor()->GetId(), CsvTimeline::kLaterRed);  // the last of the two in Guid order
    EXPECT_EQ(event->GetTags(), (std::vector<std::string>{"war", "history"}));
    ASSERT_EQ(event->GetExternalLinks().size(), 2u);
    EXPECT_EQ(event->GetExternalLink(0)->GetAbsolutePath(), "https://example.com/a.png");
    EXPECT_EQ(event->GetExternalLink(1)->GetAbsolutePath(), "file:///tmp/b.txt");
    EXPECT_EQ(event->GetExternalLink(1)->GetTitle(), "");
    EXPECT_EQ(event->GetDisplayId(), "");
    EXPECT_EQ(event->GetPriority(), 500);
    EXPECT_FALSE(event->IsLockedInPlace());
    EXPECT_EQ(event->GetParent(), nullptr);
    EXPECT_TRUE(event->GetRangeValues().empty());
    // The timeline's tag list is rebuilt only when the timeline is read again.
    EXPECT_TRUE(t.timeline->GetTags().empty());

    t.manager.Undo();
    EXPECT_TRUE(t.timeline->GetEvents().empty());
}

TEST(TimelineCsv, DurationWinsOverEndAndAStartAloneGivesNoRangeValue)
{
    CsvTimeline t;
    // The start header carries an axis name in front and a remark behind, and the other two have
    // neither, yet all three are recognised. "Spanned" ends at 10 + 5 = 15 and its end cell of 50
    // is passed over; "Ended" has an empty duration, so its end cell of 30 counts. "Nothing" has
    // both an end and a duration, but without a start they give no value.
    t.Import({{"Title", "Pages Range - Start (first)", "Range - End", "Range - Duration"},
              {"Spanned", "10", "50", "5"},
              {"Ended", "10", "30", ""},
              {"Started", "10"},
              {"Nothing", "", "30", "5"}});
    ZLEvent* spanned = t.Imported("Spanned");
    ZLEvent* ended = t.Imported("Ended");
    ASSERT_TRUE(spanned && ended);
    EXPECT_EQ(EventTimeline::Start(spanned), 10);
    EXPECT_EQ(EventTimeline::End(spanned), 15);
    EXPECT_EQ(EventTimeline::Start(ended), 10);
    EXPECT_EQ(EventTimeline::End(ended), 30);
    EXPECT_TRUE(t.Imported("Started")->GetRangeValues().empty());
    // The range columns fill the first range property alone, so the date axis has no value.
    EXPECT_EQ(t.Imported("Spanned")->GetRangeValue(EventTimeline::kDateId), nullptr);
    EXPECT_TRUE(t.Imported("Nothing")->GetRangeValues().empty());
}

TEST(TimelineCsv, ColumnsThatDoNotReadAreSkippedAndALaterColumnReplacesAnEarlierOne)
{
    CsvTimeline t;
    // Both duration columns are read from left to right. For "Kept" the second is unreadable and
    // leaves the first in force, 4 + 3 = 7; for "Replaced" the second is valid and wins, 4 + 6 =
    // 10.
    t.Import({{"Title", "Range - Start", "Range - Duration", "Range - Duration", "Color"},
              {"Kept", "4", "3", "not a span", "Green"},
              {"Replaced", "4", "3", "6", "Blue"}});
    EXPECT_EQ(EventTimeline::End(t.Imported("Kept")), 7);
    EXPECT_EQ(t.Imported("Kept")->GetColor()->GetId(), CsvTimeline::kBlue);  // unknown name: the default
    EXPECT_EQ(EventTimeline::End(t.Imported("Replaced")), 10);
}

TEST(TimelineCsv, TagAndLinkCellsSplitAtEveryCommaAndKeepTheirBlanks)
{
    // The expected tags also give the expected number of links, since both columns get the same
    // cell. An empty piece counts when a comma follows it, but nothing is added after a final
    // comma: "a," gives one piece, "," gives one empty piece and an empty cell gives none.
    struct Case {
        std::string cell;
        std::vector<std::string> tags;
    };
    const std::vector<Case> cases = {
        {"a,,b", {"a", "", "b"}}, {"a,", {"a"}},  {"a, b", {"a", " b"}},
        {"", {}},                 {",", {""}},    {"solo", {"solo"}},
    };
    for (const Case& c : cases) {
        // A fresh timeline for each case means that begin() below is the event just imported.
        CsvTimeline t;
        t.Import({{"Tags", "Links"}, {c.cell, c.cell}});
        ASSERT_EQ(t.timeline->GetEvents().size(), 1u);
        const ZLEvent* event = t.timeline->GetEvents().begin()->second;
        EXPECT_EQ(event->GetTags(), c.tags) << c.cell;
        EXPECT_EQ(event->GetExternalLinks().size(), c.tags.size()) << c.cell;
    }
}

TEST(TimelineCsv, RowsShorterOrLongerThanTheHeaderReadOnlyTheCellsBoth)
{
    CsvTimeline t;
    // The first row is skipped whatever it holds, since the header comes as the second argument.
    // The empty row still makes an event, with an empty title, and "Long" uses its first three
    // cells, 5 + 2 = 7, and drops the rest.
    t.timeline->ImportCsvRows({{"ignored header row"}, {}, {"Short"}, {"Long", "5", "2", "extra", "cells"}},
                              {"Title", "Range - Start", "Range - Duration"});
    ASSERT_EQ(t.timeline->GetEvents().size(), 3u);
    EXPECT_NE(t.Imported(""), nullptr);
    EXPECT_TRUE(t.Imported("Short")->GetRangeValues().empty());
    EXPECT_EQ(EventTimeline::End(t.Imported("Long")), 7);
}

TEST(TimelineCsv, AStartThatIsNoDateLeavesTheRowWithoutRangeValue)
{
    FMLibrary::FMUndoManager manager;
    // The default template replaces the fixture here because its first range property reads dates,
    // where the fixture's reads integers.
    ZLTimeline timeline;
    timeline.SetMetaTemplate(ZLTemplate::CreateDefault());
    timeline.ImportCsvRows({{"Title", "Date Range - Start", "Date Range - End"},
                            {"Dated", "1 May 1066", "3 May 1066"},
                            {"Undated", "no such day", "3 May 1066"}},
                           {"Title", "Date Range - Start", "Date Range - End"});
    ASSERT_EQ(timeline.GetEvents().size(), 2u);
    // "Undated" has a readable end, but that does not make up for the start, so the event exists
    // without a range value.
    for (const auto& [id, event] : timeline.GetEvents())
        EXPECT_EQ(event->GetRangeValues().size(), event->GetTitle() == "Dated" ? 1u : 0u) << event->GetTitle();
}
