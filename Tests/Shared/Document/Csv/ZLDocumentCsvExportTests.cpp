/*
 * Checks the comma or tab separated text that a timeline document writes for its events. The tests
 * build a small document, export it to a file in the test's folder and compare the text read back,
 * as whole rows or as runs of cells. Rows are sorted before a comparison because their order
 * follows random ids. The last test makes the write fail and expects the file that was there
 * before to stay as it was.
 */
#include "CsvFixture.h"

#include <algorithm>
#include <cerrno>

#include "Library/FMSafeFile.h"

namespace {

using ZellTest::CsvTest;
using ZellTest::RecordingDocument;

// The header of a document with one date axis: the fixed columns, then the properties Cost, Done
// and Stage, then the roles Participant, Observer and Place. The closing line end belongs to it,
// because FirstLine keeps the line end in what it returns.
const std::string kHeader =
    "\"EventID\",\"Title\",\"Start Date\",\"Duration\",\"End Date\",\"Parent\",\"Color\",\"Tags\",\"Links\","
    "\"Cost\",\"Done\",\"Stage\",\"Participant\",\"Observer\",\"Place\"\n";

class CsvExportTest : public CsvTest {
protected:
    // Writes to one fixed name, so a second call in a test replaces the text of the first. A
    // failed export is recorded with EXPECT, since a function that returns a value cannot use
    // ASSERT.
    std::string Export(ZLDocument& document, int dateForm, bool twentyFourHour, bool comma = true)
    {
        const std::string path = PathFor("export.csv");
        EXPECT_TRUE(document.ExportCsv(path, dateForm, twentyFourHour, comma));
        return ReadFile(path);
    }

    // The lines after the header, sorted: rows follow event Guids, which are random.
    static std::vector<std::string> SortedRows(const std::string& text)
    {
        std::vector<std::string> lines = FMLibrary::SplitString(text, "\n");
        lines.erase(lines.begin());
        std::sort(lines.begin(), lines.end());
        return lines;
    }

    // For text without a line end, find gives npos, npos + 1 wraps to 0 and the result is empty.
    static std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n') + 1); }
};

TEST_F(CsvExportTest, WritesTheFixedColumnsThenPropertiesAndRolesForEveryEvent)
{
    auto document = CsvDocument();
    ZLEvent* trip = document->AddEvent("Trip", "Blue", "", false, "2016-03-04 10:30:00", "1 day", "{}");
    ZLEvent* launch = document->AddEvent("Launch \"X\"\tnow", "", trip->GetId().ToString(), false,
                                         "2016-03-04 10:30:00", "1 day", "{}");
    const std::string id = Id(launch);
    document->AddTags(id, "alpha, beta");
    // A bar in a path must leave as %7C, since a bare bar is what parts two links in one cell.
    document->AddExternalLink(id, "/files/a|b \"c\".txt", "a file");
    document->AddExternalLink(id, "http://example.org", "");
    document->SetEventsValueFromText(id, "12", PropertyNamed(*document, "Cost")->GetId().ToString());
    document->SetEventsValueFromText(id, "yes", PropertyNamed(*document, "Done")->GetId().ToString());
    document->SetEventsValueFromText(id, "Draft", PropertyNamed(*document, "Stage")->GetId().ToString());
    document->AddRelationshipToNewEntity(id, "Ann", RoleNamed(*document, "Participant")->GetId().ToString(), 1.0);
    document->AddRelationshipToNewEntity(id, "Rome", RoleNamed(*document, "Place")->GetId().ToString(), 1.0);

    const int undoBefore = UndoCount(*document);
    // Drops the notices the set-up raised, so that the empty list after the export speaks for the
    // export alone.
    document->TakeNotices();
    const std::string text = Export(*document, 1, true);
    EXPECT_EQ(UndoCount(*document), undoBefore) << "the export only reads";
    EXPECT_TRUE(document->TakeNotices().empty());
    EXPECT_EQ(FirstLine(text), kHeader);
    EXPECT_EQ(SortedRows(text),
              (std::vector<std::string>{
                  "\"1\",\"Trip\",\"2016-03-04 10:30:00\",\"1 day\",\"2016-03-05 10:30:00\",\"\",\"Blue\",\"\",\"\","
                  ",,,\"\",\"\",\"\"",
                  "\"1.1\",\"Launch \"\"X\"\"\\tnow\",\"2016-03-04 10:30:00\",\"1 day\",\"2016-03-05 10:30:00\","
                  "\"1\",\"Red\",\"alpha|beta\",\"file:///files/a%7Cb \"\"c\"\".txt|http://example.org\","
                  "\"12\",\"Yes\",\"Draft\",\"Ann\",\"\",\"Rome\"",
              }));
}

TEST_F(CsvExportTest, DateFormsTimeFormsAndErasShapeTheRangeTexts)
{
    auto document = CsvDocument();
    document->AddEvent("Modern", "", "", false, "2016-03-04 10:30:00", "2 hours", "{}");
    struct Case {
        int dateForm;
        bool twentyFourHour;
        std::string cells;
    };
    // With form 9 the date part is empty and the blank before the time stays. In twelve-hour time
    // AM or PM follows the seconds without a blank, so 10:30 plus 2 hours ends at 12:30:00PM.
    const std::vector<Case> cases = {
        {0, false, "\"04 March 2016 10:30:00AM\",\"2 hours\",\"04 March 2016 12:30:00PM\""},
        {1, true, "\"2016-03-04 10:30:00\",\"2 hours\",\"2016-03-04 12:30:00\""},
        {2, true, "\"04/03/2016 10:30:00\",\"2 hours\",\"04/03/2016 12:30:00\""},
        {3, false, "\"03/04/2016 10:30:00AM\",\"2 hours\",\"03/04/2016 12:30:00PM\""},
        {9, true, "\" 10:30:00\",\"2 hours\",\" 12:30:00\""},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> rows = SortedRows(Export(*document, c.dateForm, c.twentyFourHour));
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_NE(rows[0].find("\"Modern\"," + c.cells + ","), std::string::npos) << c.dateForm << ": " << rows[0];
    }

    auto ancient = CsvDocument();
    ancient->AddEvent("Ancient", "", "", false, "2016-03-04 10:30:00 BC", "1 day", "{}");
    const std::vector<std::string> rows = SortedRows(Export(*ancient, 1, true));
    EXPECT_NE(rows[0].find("\"2016-03-04 10:30:00 BC\",\"1 day\",\"2016-03-05 10:30:00 BC\""), std::string::npos)
        << rows[0];
}

TEST_F(CsvExportTest, EveryRangePropertyGetsItsTripleAndAMissingValueEmptyCells)
{
    auto document = CsvDocument(Axes::DateAndPages);
    // The event lies from 0 to 5 on both axes, which the date axis writes as the first five
    // seconds of year 1 and Pages as plain numbers.
    Place(*document, "Both", 0, 5);
    document->AddEvent("Dated only", "", "", false, "2016-03-04 10:30:00", "1 day", "{}");
    document->ExportCsv(PathFor("tabs.csv"), 1, true, false);
    const std::string text = ReadFile(PathFor("tabs.csv"));
    EXPECT_EQ(FirstLine(text),
              "\"EventID\"\t\"Title\"\t\"Start Date\"\t\"Duration\"\t\"End Date\"\t\"Pages Start Date\"\t"
              "\"Pages Duration\"\t\"Pages End Date\"\t\"Parent\"\t\"Color\"\t\"Tags\"\t\"Links\"\t\"Cost\"\t\"Done\"\t"
              "\"Stage\"\t\"Participant\"\t\"Observer\"\t\"Place\"\n");
    EXPECT_NE(text.find("\"Both\"\t\"0001-01-01 00:00:00\"\t\"5 seconds\"\t\"0001-01-01 00:00:05\"\t\"0\"\t\"5\"\t"
                        "\"5\"\t\"\"\t\"Red\""),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\"2016-03-05 10:30:00\"\t\"\"\t\"\"\t\"\"\t\"\"\t\"Red\""), std::string::npos)
        << "no value on Pages: three empty cells, then an empty parent: " << text;
}

TEST_F(CsvExportTest, NamesInTheHeaderAreEscapedAndAnEmptyTimelineIsTheHeaderAlone)
{
    auto document = CsvDocument();
    {
        auto group = document->OpenEventGroup();
        PropertyNamed(*document, "Cost")->SetName("Cost \"net\"");
        RoleNamed(*document, "Observer")->SetName("Obs\terver");
    }
    // The names are replaced together with their quotes, so whole cells change and nothing else. A
    // quote must come out doubled, and a tab as a backslash and a t.
    std::string expected = kHeader;
    FMLibrary::ReplaceAll(expected, "\"Cost\"", "\"Cost \"\"net\"\"\"");
    FMLibrary::ReplaceAll(expected, "\"Observer\"", "\"Obs\\terver\"");
    EXPECT_EQ(Export(*document, 0, false), expected);
}

TEST_F(CsvExportTest, AFailedWriteAnswersFalseAndKeepsTheEarlierFile)
{
    auto document = CsvDocument();
    document->AddEvent("Kept", "", "", false, "2016-03-04", "1 day", "{}");
    const std::string path = WriteFile("earlier.csv", "earlier contents");
    // Fails the write step as a full disk would and lets the other steps pass. The hook stays set
    // until it is cleared below, so the clearing must come before the next export; EXPECT lets the
    // test reach it even after a failure.
    FMLibrary::SetSafeWriteFaultHook(
        [](FMLibrary::FMSafeWriteStep step) { return step == FMLibrary::FMSafeWriteStep::Write ? ENOSPC : 0; });
    EXPECT_FALSE(document->ExportCsv(path, 1, true, true));
    FMLibrary::SetSafeWriteFaultHook(nullptr);
    EXPECT_EQ(ReadFile(path), "earlier contents");

    EXPECT_FALSE(document->ExportCsv(PathFor("no such folder/out.csv"), 1, true, true));
    EXPECT_FALSE(document->ExportCsv(folder, 1, true, true)) << "a folder is no file";
}

}
