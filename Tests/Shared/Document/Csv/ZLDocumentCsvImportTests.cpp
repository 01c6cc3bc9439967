/*
 * Runs the two-step import of separated text as the page does and checks the timeline it leaves.
 * The first step reads the file, remembers its path and separator, and answers with the column
 * names and the template. The second reads the remembered file again and applies a mapping from
 * column names to options, so it depends on a first step that succeeded, and the file can change
 * in between. Tests compare events, entities, colours and the import's report, which names rows by
 * number. Several also save or export a timeline and read it back.
 */
#include "CsvFixture.h"

#include <json/value.h>

#include <algorithm>
#include <array>
#include <set>

#include "Document/Csv/ZLCsvReader.h"
#include "Document/ZLDocumentJson.h"
#include "Library/FMData.h"
#include "Library/FMFileLimits.h"
#include "Library/ZLDateFormatDelegate.h"
#include "Library/ZLUserPreferenceDelegate.h"
#include "Model/Calendar/ZLTimeSpan.h"
#include "Model/ZLEntity.h"

namespace {

using FMLibrary::Guid;
using ZellTest::CsvTest;
using ZellTest::RecordingDocument;

using Mapping = std::vector<std::pair<std::string, std::string>>;

// Adds to the shared fixture what an import needs: the mapping as JSON text, a call that runs both
// steps, readers that turn an event's positions into text, and a date preference that ends with
// its scope.
class CsvImportTest : public CsvTest {
protected:
    // Builds the array that the second step reads, one object with a header and an option for each
    // pair, in the given order. It takes a list of pairs and not a map, because some tests name
    // the same header twice with different options. An empty mapping gives an empty array, which
    // maps neither a title nor a start, so the second step then adds no event.
    static std::string MappingText(const Mapping& mapping)
    {
        Json::Value array(Json::arrayValue);
        for (const auto& [header, option] : mapping) {
            Json::Value entry(Json::objectValue);
            entry["header"] = header;
            entry["option"] = option;
            array.append(entry);
        }
        return StyledJsonText(array);
    }

    // The file written, both steps run as the page runs them; the first step's answer decoded.
    Json::Value Import(RecordingDocument& document, const std::string& text, const Mapping& mapping,
                       bool header = true, bool commaSplit = false, bool pipeSplit = true, bool comma = true)
    {
        // Each call writes to the same name, so the file of an earlier call in the same test is
        // replaced. The message about too many rows quotes this name, so a change here changes the
        // texts expected there.
        const std::string path = WriteFile("import.csv", text);
        const std::string answer = document.ImportCsvFirstModal(path, comma, header);
        Json::Value json;
        // The answer is JSON in Base64. A failure is recorded without leaving the function,
        // because ASSERT cannot be used in one that returns a value, and the second step still
        // runs.
        EXPECT_TRUE(ParseJsonText(FMLibrary::Base64Decode(answer), json)) << "first step: " << answer;
        // With the default flags bars part a cell of several values and commas do not, which suits
        // an exported file: its links are joined with bars and its names may hold commas.
        document.ImportCsvSecondModal(MappingText(mapping), commaSplit, pipeSplit);
        return json;
    }

    // The answer is an array of two, the column names first and the template second. This reads
    // the first, in column order.
    static std::vector<std::string> Names(const Json::Value& answer)
    {
        std::vector<std::string> names;
        for (const Json::Value& name : answer[0]) {
            names.push_back(name.asString());
        }
        return names;
    }

    static std::string DateOf(const ZLDocument& document, const ZLRangePosition* position)
    {
        return Axis(document)->FormatPositionWithPattern(position, "%Y-%m-%d %H:%M:%S");
    }

    // The event's start and end as "%Y-%m-%d %H:%M:%S %t".
    static std::string RangeOf(const ZLDocument& document, const ZLEvent* event)
    {
        // A position prints as 22 characters while its year has four digits, such as "2024-03-05
        // 00:00:00 AD", and the joint between the two takes three more. Callers rely on that:
        // substr(0, 10) is the start day, substr(0, 22) the whole start and substr(25, 22) the
        // whole end. A year of five digits, such as 12000 BC, moves what follows it by one.
        const ZLRangeValue* value = event->GetRangeValue(Axis(document)->GetId());
        const std::string pattern = "%Y-%m-%d %H:%M:%S %t";
        return Axis(document)->FormatPositionWithPattern(value->GetPosition(), pattern) + " - " +
               Axis(document)->FormatPositionWithPattern(value->GetEndPosition(), pattern);
    }

    // The user's preferred order of a date's numbers for as long as it lives.
    class DatePreference {
    public:
        // Writes to the preference store behind the global delegate, so the object must be alive
        // during the import whose reading it should change.
        explicit DatePreference(int order)
        {
            gUserPreferenceDelegate->SetValue("PreferredDateOrder", FMLibrary::FMData(order));
        }
        // Puts back 0, the value the tests use for no chosen order, and not the value found at
        // construction. Two of these must therefore not overlap: the inner one would also end the
        // outer one's preference.
        ~DatePreference() { gUserPreferenceDelegate->SetValue("PreferredDateOrder", FMLibrary::FMData(0)); }
        // A copy would reset the preference when it died, while the first object was still meant
        // to hold it.
        DatePreference(const DatePreference&) = delete;
        DatePreference& operator=(const DatePreference&) = delete;
    };
};

TEST_F(CsvImportTest, TheFirstStepNamesTheColumnsAndShowsTheTemplate)
{
    auto document = CsvDocument();
    // The second header cell is empty, so its column is named after its letter, B, as the columns
    // of a headerless file are. With no mapping the second step adds nothing, which leaves this
    // test to the first step alone.
    Json::Value answer = Import(*document, "Title,,When\nx,y,z\n", {});
    EXPECT_EQ(Names(answer), (std::vector<std::string>{"Title", "Column B", "When"}));
    Json::Value display;
    ASSERT_TRUE(ParseJsonText(FMLibrary::Base64Decode(document->TemplateJsonForDisplay()), display));
    EXPECT_EQ(answer[1], display);
    EXPECT_EQ(answer.size(), 2u);
    EXPECT_EQ(document->CsvImportPath, PathFor("import.csv"));

    // 28 columns carry the letters past Z: counted from 0, column 25 is Z, 26 is AA and 27 is AB.
    std::string wide;
    for (int i = 0; i < 28; ++i) {
        wide += std::string(i ? "\t" : "") + "c" + std::to_string(i);
    }
    // The last argument asks for tabs; read with commas, the whole line would be one column. With
    // no header the cells c0 to c27 are data, and each name comes from its letter.
    answer = Import(*document, wide + "\n", {}, false, false, false, false);
    const std::vector<std::string> names = Names(answer);
    ASSERT_EQ(names.size(), 28u);
    EXPECT_EQ(names.front(), "Column A");
    EXPECT_EQ(std::vector<std::string>(names.end() - 3, names.end()),
              (std::vector<std::string>{"Column Z", "Column AA", "Column AB"}));
    EXPECT_EQ(document->CsvDelimiter, '\t');
    EXPECT_FALSE(document->CsvHasHeader);

    // A file that does not read answers nothing and changes nothing remembered.
    EXPECT_EQ(document->ImportCsvFirstModal(WriteFile("bad.csv", "\"x\" y"), true, true), "");
    EXPECT_EQ(document->ImportCsvFirstModal(PathFor("missing.csv"), true, true), "");
    // Both calls asked for commas, while the import before them used tabs. A separator that is
    // still a tab shows that the path and the separator are taken over after a file has read and
    // not before.
    EXPECT_EQ(document->CsvImportPath, PathFor("import.csv"));
    EXPECT_EQ(document->CsvDelimiter, '\t');
}

TEST_F(CsvImportTest, RowsBecomeEventsWithEverythingInOneUndoStep)
{
    auto document = CsvDocument();
    {
        // The place Rome exists before the import. One row below names Rome under Place and
        // another under Participant, so the import has to tell a person of that name from this
        // place.
        auto group = document->OpenEventGroup();
        document->GetTimeline()->CreateEntity("Rome", TypeNamed(*document, "Place")->GetId());
    }
    // Taken after the entity is made, since the single Undo at the end has to lead back to this
    // point and no further.
    const std::string before = SavedJson(*document);
    const int undoBefore = UndoCount(*document);
    const size_t colorsBefore = document->GetMetaTemplate()->GetColors().size();
    testing::internal::CaptureStdout();
    // Two of the five rows become events: "No start" has an empty start, "Bad start" has one that
    // is no date, and the last row has no title. Blanks around Launch and its date are cut off.
    // The quoted label cell holds both a comma and a bar, and the second link holds %7C in place
    // of a bar, which shows that a cell is parted before the escape is undone.
    Import(*document,
           "Name,When,Length,Kind,Labels,Files,Price,Who,Where,Colour\n"
           "  Launch  , 2016-03-04 10:30:00 ,2 days,Draft,\"a, b|c\",/x/one.txt|http://y.org/a%7Cb,12,Ann|Bob,"
           "Rome,Teal\n"
           "Landing,2016-03-10,,Final,,,,Rome,,Teal\n"
           "No start,,,,,,,,,Plum\n"
           "Bad start,someday,,,,,,,,\n"
           ",2016-03-11,,,,,,,,\n",
           {{"Name", "Title"},
            {"When", "Start"},
            {"Length", "Duration"},
            {"Kind", "Stage"},
            {"Labels", "Tags"},
            {"Files", "Links"},
            {"Price", "Cost"},
            {"Who", "Participant"},
            {"Where", "Place"},
            {"Colour", "Color"}});
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(output, "") << "a person may have a place's name";

    ASSERT_EQ(document->GetTimeline()->GetEvents().size(), 2u);
    const ZLEvent* launch = EventTitled(*document, "Launch");
    const ZLEvent* landing = EventTitled(*document, "Landing");
    ASSERT_TRUE(launch && landing);
    EXPECT_EQ(DateOf(*document, launch->GetRangeValue(Axis(*document)->GetId())->GetPosition()), "2016-03-04 10:30:00");
    // Positions on the date axis count seconds, so a length is the plain difference between start
    // and end.
    EXPECT_EQ(End(*document, launch) - Start(*document, launch), 2 * kDay);
    EXPECT_EQ(End(*document, landing), Start(*document, landing)) << "an empty duration is no length";
    EXPECT_EQ(launch->GetTags(), (std::vector<std::string>{"a", "b", "c"})) << "commas part tags whatever the flags";
    EXPECT_EQ(LinkPaths(launch), (std::vector<std::string>{"file:///x/one.txt", "http://y.org/a|b"}));
    EXPECT_EQ(ValueText(launch, "Stage"), "Draft");
    EXPECT_EQ(ValueText(launch, "Cost"), "12");
    EXPECT_EQ(ValueText(landing, "Cost"), "(none)") << "an empty cell sets nothing";
    std::vector<std::string> people = EntityNames(launch, RoleNamed(*document, "Participant"));
    std::sort(people.begin(), people.end());
    EXPECT_EQ(people, (std::vector<std::string>{"Ann", "Bob"}));
    EXPECT_EQ(EntityNames(launch, RoleNamed(*document, "Place")), std::vector<std::string>{"Rome"});
    const std::vector<ZLRelationship*> landingPeople =
        landing->GetRelationshipsForRole(RoleNamed(*document, "Participant"));
    // A participant named Rome must be a new entity of the type Person; a lookup by name alone
    // would have found the place made above.
    ASSERT_EQ(landingPeople.size(), 1u) << "the person Rome, beside the place";
    EXPECT_EQ(landingPeople.front()->GetEntity()->GetEntityType(), TypeNamed(*document, "Person"));

    // One new colour for both rows, and one for the row that made no event.
    ASSERT_NE(document->GetMetaTemplate()->FindColorByName("Teal"), nullptr);
    EXPECT_NE(document->GetMetaTemplate()->FindColorByName("Plum"), nullptr);
    EXPECT_EQ(document->GetMetaTemplate()->GetColors().size(), colorsBefore + 2);
    EXPECT_EQ(launch->GetColor(), document->GetMetaTemplate()->FindColorByName("Teal"));

    // The import leaves its new events selected. Ids are random, so both lists are sorted before
    // they are compared.
    std::vector<Guid> selected = document->GetViewManager()->GetSelectedEventIds();
    std::sort(selected.begin(), selected.end());
    std::vector<Guid> created = {launch->GetId(), landing->GetId()};
    std::sort(created.begin(), created.end());
    EXPECT_EQ(selected, created);

    // Entities, colours, tags, links and events go into one step, so one Undo must bring the saved
    // text back in full. A change made outside that step would show as a difference here.
    EXPECT_EQ(UndoCount(*document), undoBefore + 1);
    document->Undo();
    EXPECT_EQ(SavedJson(*document), before) << "the saved timeline.json, whole";
}

// A Color cell gives the colour it says: the template's colour of that name in any letter case,
// a "#rrggbb" value or a colour name of web pages as the palette colour nearest to it. Only a
// name that says no colour gets one of the import's choosing, and the report names it.
TEST_F(CsvImportTest, AColorCellGivesTheColourItSaysOrIsNamedWithTheColourItWasGiven)
{
    // The cell is also the title of its event, so each case finds its own row. The colour's name
    // and its palette colour are checked apart: the name is the template's where one matches, and
    // the cell's text otherwise.
    struct Case {
        const char* cell;
        // The event's colour and that colour's palette name.
        const char* color;
        const char* palette;
    };
    // "red" and "BLUE" find the template's Red and Blue whatever the case of their letters, and
    // the event gets the template's spelling. "#2196F3" matches no name there, so the event's
    // colour is named after the cell's text and takes blue500, the nearest palette colour.
    const Case cases[] = {
        {"Red", "Red", "red"},
        {"red", "Red", "red"},
        {"BLUE", "Blue", "midBlue"},
        {"#2196F3", "#2196F3", "blue500"},
        {"navy", "navy", "indigo900"},
        {"darkgray", "darkgray", "grey500"},
        {"Light Blue", "Light Blue", "lightBlue"},
    };
    std::string text = "Name,When,Colour\n";
    for (const Case& c : cases) {
        text += std::string(c.cell) + ",2024-01-02," + c.cell + "\n";
    }
    text += "Mood,2024-01-02,Aubergine\nMore,2024-01-03,Aubergine\n";
    // The seed feeds the choice made for names that say no colour. Two seeds show that the seven
    // readable cells give the same colours whichever is used, while the colour of Aubergine may
    // differ and is therefore read from the event instead of being written here.
    for (const std::uint64_t seed : {1u, 2u}) {
        auto document = CsvDocument();
        document->CsvImportSeed = [seed] { return seed; };
        Import(*document, text, {{"Name", "Title"}, {"When", "Start"}, {"Colour", "Color"}});
        for (const Case& c : cases) {
            SCOPED_TRACE(c.cell);
            const ZLEvent* event = EventTitled(*document, c.cell);
            ASSERT_TRUE(event && event->GetColor());
            EXPECT_EQ(event->GetColor()->GetName(), c.color);
            EXPECT_EQ(event->GetColor()->GetColor(), c.palette);
        }
        const ZLNamedColor* mood = EventTitled(*document, "Mood")->GetColor();
        ASSERT_NE(mood, nullptr);
        EXPECT_EQ(EventTitled(*document, "More")->GetColor(), mood);
        // The header is row 1 and the seven cases are rows 2 to 8, so Aubergine first stands in
        // row 9. Row 10 names it again, gets the same colour and adds no second line to the
        // report.
        EXPECT_EQ(document->GetCsvImportReport().Details(),
                  std::vector<std::string>{"row 9, Color: 'Aubergine' is no colour of the template, no \"#rrggbb\" "
                                           "and no colour name: it was added as \"" +
                                           mood->GetColor() + "\", a colour of its own choosing"});
    }
}

// A Links cell gives the address it holds: a web address written without its scheme is that
// web page, and an address of a scheme without "//" stays that address, through every file
// form; a path is a file.
TEST_F(CsvImportTest, ALinkCellKeepsTheAddressItGives)
{
    // These are joined with bars into one quoted cell, and the import runs with its default flags,
    // so the bars part them again and the links come back in this order.
    const std::vector<std::string> cells = {"www.example.com/shop", "mailto:ann@example.com", "tel:+441234567",
                                            "/x/one.txt", "C:\\notes.txt"};
    const std::vector<std::string> expected = {"http://www.example.com/shop", "mailto:ann@example.com",
                                               "tel:+441234567", "file:///x/one.txt", "file://C:\\notes.txt"};
    auto document = CsvDocument();
    Import(*document, "Name,When,Files\nA,2024-01-02,\"" + FMLibrary::JoinStrings(cells, "|") + "\"\n",
           {{"Name", "Title"}, {"When", "Start"}, {"Files", "Links"}});
    ASSERT_NE(EventTitled(*document, "A"), nullptr);
    EXPECT_EQ(LinkPaths(EventTitled(*document, "A")), expected);
    // Writing and reopening shows that an address without slashes, such as "tel:+441234567", is
    // not turned into a file path when a timeline is stored or loaded.
    for (const char* name : {"links.zellzip", "links.zellxml"}) {
        SCOPED_TRACE(name);
        ErrorReport error;
        ASSERT_EQ(document->WriteTimelineFile(PathFor(name), error), 0) << error.message;
        auto reopened = Open(PathFor(name), false, error);
        ASSERT_NE(reopened, nullptr) << error.message;
        EXPECT_EQ(LinkPaths(EventTitled(*reopened, "A")), expected);
    }
}

// The test looks at events, colours and undo steps, since a refused import must leave the document
// as it was and must not add an empty step to the undo list either.
TEST_F(CsvImportTest, NothingIsImportedWithoutTitleAndStartOrFromInputThatDoesNotRead)
{
    auto document = CsvDocument();
    const std::string text = "Name,When,Colour\nA,2016-03-04,Plum\n";
    struct Case {
        const char* name;
        std::string mapping;
    };
    // Each mapping lacks a usable title or start for a reason of its own. The last one is a
    // well-formed array whose members are of the wrong kind: a number, a null, an object with a
    // number for its header, and one without an option. Reading them must not throw or take a
    // number for a text.
    const std::vector<Case> cases = {
        {"no start", MappingText({{"Name", "Title"}, {"Colour", "Color"}})},
        {"no title", MappingText({{"When", "Start"}, {"Colour", "Color"}})},
        {"no JSON", "[{\"header\":"},
        {"an object", "{\"header\": \"Name\", \"option\": \"Title\"}"},
        {"members of other types", "[1, null, {\"header\": 3, \"option\": [\"Title\"]}, {\"header\": \"When\"}]"},
    };
    const std::string path = WriteFile("import.csv", text);
    // One first step serves the cases and the removed file after them; the second steps work from
    // the path it remembered.
    ASSERT_NE(document->ImportCsvFirstModal(path, true, true), "");
    const int undoBefore = UndoCount(*document);
    for (const Case& c : cases) {
        document->ImportCsvSecondModal(c.mapping, true, true);
        EXPECT_TRUE(document->GetTimeline()->GetEvents().empty()) << c.name;
        // The file names a colour that the template lacks. Plum would turn up here if the import
        // began its changes before it had judged the mapping.
        EXPECT_EQ(document->GetMetaTemplate()->FindColorByName("Plum"), nullptr) << c.name;
        EXPECT_EQ(UndoCount(*document), undoBefore) << c.name;
    }
    // A file gone between the steps.
    gFileSystemDelegate->RemoveFile(path);
    // The mapping is complete here, so the missing file alone keeps the row from being added. The
    // second step opens the file again and does not work from what the first one read.
    document->ImportCsvSecondModal(MappingText({{"Name", "Title"}, {"When", "Start"}}), true, true);
    EXPECT_TRUE(document->GetTimeline()->GetEvents().empty());
    EXPECT_EQ(UndoCount(*document), undoBefore);
}

TEST_F(CsvImportTest, HeaderlessColumnsAreFoundByTheirLetters)
{
    std::string row;
    for (int i = 0; i < 28; ++i) {
        // Counted from 0, cell 26 stands in column AA and holds the title, and cell 27 in column
        // AB holds the start. The others hold their own number, so a title taken from a wrong
        // column would show which one it was.
        row += std::string(i ? "," : "") + (i == 26 ? "Title AA" : i == 27 ? "2016-03-04" : "c" + std::to_string(i));
    }
    // A null title means that the mapping must lead to no event.
    struct Case {
        const char* name;
        Mapping mapping;
        const char* title;
    };
    // The letters count in base 26 without a zero: AA is 1 * 26 + 1 = 27, the 27th column, whose
    // index is 26. A name that gives no such number, or one past the row, finds no column. That
    // covers lower case, a name without letters, and the long runs of letters, whose value must
    // not wrap round to a column that exists. AC would be the 29th column of a row of 28.
    const std::vector<Case> cases = {
        {"letters", {{"Column AA", "Title"}, {"Column AB", "Start"}}, "Title AA"},
        {"lower case", {{"Column aa", "Title"}, {"Column AB", "Start"}}, nullptr},
        {"eight letters", {{"Column AAAAAAAA", "Title"}, {"Column AB", "Start"}}, nullptr},
        {"huge", {{"Column ZZZZZZZZZZZZZZZZZZZZ", "Title"}, {"Column AB", "Start"}}, nullptr},
        {"no letters", {{"Column ", "Title"}, {"Column AB", "Start"}}, nullptr},
        // Two options for one column: the one that sorts first.
        {"sorted first", {{"Column AA", "Title"}, {"Column AA", "Tags"}, {"Column AB", "Start"}}, nullptr},
        {"sorted first the other way", {{"Column AA", "Tags"}, {"Column AA", "Title"}, {"Column AB", "Start"}},
         nullptr},
        {"beyond the row", {{"Column AC", "Title"}, {"Column AB", "Start"}}, nullptr},
    };
    for (const Case& c : cases) {
        auto document = CsvDocument();
        Import(*document, row + "\n", c.mapping, false);
        const auto& events = document->GetTimeline()->GetEvents();
        if (!c.title) {
            EXPECT_TRUE(events.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(events.size(), 1u) << c.name;
        EXPECT_EQ(events.begin()->second->GetTitle(), c.title) << c.name;
    }
}

TEST_F(CsvImportTest, TwoColumnsWithOneHeaderTakeTheSameOption)
{
    auto document = CsvDocument();
    // Options go by the header's text, so the three columns headed T share one option. The entry
    // for "Other" names a column that the file lacks and fills nothing.
    Import(*document, "T,When,T,T\nx,2016-03-04,y,z\n",
           {{"T", "Tags"}, {"T", "Title"}, {"When", "Start"}, {"Other", "Cost"}});
    // "Tags" sorts before "Title": every "T" column holds tags, and no title is mapped.
    EXPECT_TRUE(document->GetTimeline()->GetEvents().empty());

    // The same document is used again, which works because the first import added no event. Two
    // columns headed Cost both fill the property: 5 is set first and 7 over it, so the last column
    // stands.
    Import(*document, "Cost,When,Cost,Name\n5,2016-03-04,7,x\n",
           {{"Cost", "Cost"}, {"When", "Start"}, {"Name", "Title"}});
    ASSERT_EQ(document->GetTimeline()->GetEvents().size(), 1u);
    EXPECT_EQ(ValueText(document->GetTimeline()->GetEvents().begin()->second, "Cost"), "7")
        << "property columns are set in column order";
}

TEST_F(CsvImportTest, SplitFlagsDecideWhereMultiValueCellsPart)
{
    struct Case {
        const char* name;
        bool commaSplit;
        bool pipeSplit;
        std::vector<std::string> people;
        std::vector<std::string> links;
    };
    const std::vector<Case> cases = {
        {"neither", false, false, {"Ann, Bob| Cy"}, {"file:///a, /b| /c"}},
        {"pipe", false, true, {"Ann, Bob", "Cy"}, {"file:///a, /b", "file:///c"}},
        {"both", true, true, {"Ann", "Bob", "Cy"}, {"file:///a", "file:///b", "file:///c"}},
    };
    for (const Case& c : cases) {
        auto document = CsvDocument();
        Import(*document, "Name,When,Who,Files,Labels\nE,2016-03-04,\"Ann, Bob| Cy\",\"/a, /b| /c\",\"x, y\"\n",
               {{"Name", "Title"}, {"When", "Start"}, {"Who", "Participant"}, {"Files", "Links"}, {"Labels", "Tags"}},
               true, c.commaSplit, c.pipeSplit);
        const ZLEvent* event = EventTitled(*document, "E");
        ASSERT_NE(event, nullptr) << c.name;
        std::vector<std::string> people = EntityNames(event, RoleNamed(*document, "Participant"));
        std::sort(people.begin(), people.end());
        EXPECT_EQ(people, c.people) << c.name;
        EXPECT_EQ(LinkPaths(event), c.links) << c.name;
        EXPECT_EQ(event->GetTags(), (std::vector<std::string>{"x", "y"})) << c.name;
    }

    // A piece of blanks alone: an entity with the empty name (once), a link with an empty path,
    // and no tag.
    auto document = CsvDocument();
    // Commas part cells here and bars do not. The cell ", ," gives three pieces that are empty
    // once trimmed; they make one participant and one link, not three of each. Event F names the
    // same empty person and relates the entity that E already uses, so the timeline holds one
    // entity.
    Import(*document, "Name,When,Who,Files,Labels\nE,2016-03-04,\", ,\",\", ,\",\", ,\"\nF,2016-03-05,\", ,\",,\n",
           {{"Name", "Title"}, {"When", "Start"}, {"Who", "Participant"}, {"Files", "Links"}, {"Labels", "Tags"}},
           true, true, false);
    const ZLEvent* event = EventTitled(*document, "E");
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(EntityNames(event, RoleNamed(*document, "Participant")), std::vector<std::string>{""});
    EXPECT_EQ(EntityNames(EventTitled(*document, "F"), RoleNamed(*document, "Participant")),
              std::vector<std::string>{""});
    EXPECT_EQ(document->GetTimeline()->GetEntities().size(), 1u);
    EXPECT_EQ(event->GetExternalLinks().size(), 1u);
    EXPECT_TRUE(event->GetTags().empty());
}

TEST_F(CsvImportTest, SpansComeFromTheDurationElseTheEnd)
{
    struct Case {
        const char* name;
        Mapping extra;
        std::int64_t length;
    };
    // With both columns mapped the hour counts, 3600 seconds, and the end two days later is
    // ignored. "2016-03-06 00:00:00" gives a time, so it is a moment and adds no further day: from
    // the 4th to the 6th is a length of 2 days.
    const std::vector<Case> cases = {
        {"duration wins over end", {{"Length", "Duration"}, {"Until", "End"}}, 3600},
        {"end", {{"Until", "End"}}, 2 * kDay},
        {"neither", {}, 0},
    };
    for (const Case& c : cases) {
        auto document = CsvDocument();
        Mapping mapping = {{"Name", "Title"}, {"When", "Start"}};
        mapping.insert(mapping.end(), c.extra.begin(), c.extra.end());
        // The second row has a duration that is no length and an end before its start. Under each
        // of the mappings it becomes a moment, and the row is still imported.
        Import(*document,
               "Name,When,Length,Until\nA,2016-03-04 00:00:00,1 hour,2016-03-06 00:00:00\n"
               "Early end,2016-03-04 00:00:00,soon,2016-03-01 00:00:00\n",
               mapping);
        const ZLEvent* a = EventTitled(*document, "A");
        const ZLEvent* early = EventTitled(*document, "Early end");
        ASSERT_TRUE(a && early) << c.name;
        EXPECT_EQ(End(*document, a) - Start(*document, a), c.length) << c.name;
        EXPECT_EQ(End(*document, early), Start(*document, early)) << c.name << ": what does not read is no length";
    }
}

// A Duration cell gives the event exactly the length it writes, or it is named and the event
// gets no length from it: no part of it is dropped, no unit guessed.
TEST_F(CsvImportTest, ADurationCellIsReadWholeOrNamed)
{
    // A null reason means that the cell reads and that the report says nothing of it. Each case
    // with a reason expects the empty span.
    struct Case {
        const char* cell;
        ZLTimeSpan span;
        const char* reason;
    };
    // The constructor takes years, months, weeks and days first; this fills in the three parts
    // after them, which many of the cases need.
    const auto hours = [](std::int64_t h, std::int64_t m = 0, std::int64_t s = 0) {
        return ZLTimeSpan(0, 0, 0, 0, h, m, s);
    };
    // The letter m depends on what stands beside it. After years it means months, so "1y 6m" is 1
    // year and 6 months; alone it means minutes, so "15m" is a quarter of an hour; between years
    // and seconds it could be either and is named. A fraction is carried into smaller units where
    // the unit has a fixed length, so 1.5 hours is 1 hour 30 minutes and 0.5 days is 12 hours,
    // while half a month cannot be carried.
    const Case cases[] = {
        // Read as before.
        {"3 days", ZLTimeSpan(0, 0, 0, 3, 0, 0, 0), nullptr},
        {"90 minutes", hours(0, 90), nullptr},
        {"2 hours, 30 minutes", hours(2, 30), nullptr},
        {"3d", ZLTimeSpan(0, 0, 0, 3, 0, 0, 0), nullptr},
        {"36h", hours(36), nullptr},
        {"1 year 6 months", ZLTimeSpan(1, 6, 0, 0, 0, 0, 0), nullptr},
        {"1y 6m", ZLTimeSpan(1, 6, 0, 0, 0, 0, 0), nullptr},
        {"1 year, 2 months, 3 weeks, 4 days, 5 hours, 6 minutes, 7 seconds", ZLTimeSpan(1, 2, 3, 4, 5, 6, 7),
         nullptr},
        {"0 seconds", ZLTimeSpan(), nullptr},
        // Read whole, where only a part of them was read.
        {"1.5 hours", hours(1, 30), nullptr},
        {"0.5 days", hours(12), nullptr},
        {"2h30m", hours(2, 30), nullptr},
        {"1:30", hours(1, 30), nullptr},
        {"1:30:15", hours(1, 30, 15), nullptr},
        // An "m" that is the only unit is minutes, as a file of meetings writes them.
        {"15m", hours(0, 15), nullptr},
        {"30 m", hours(0, 30), nullptr},
        {"90m", hours(0, 90), nullptr},
        {"5mo", ZLTimeSpan(0, 5, 0, 0, 0, 0, 0), nullptr},
        {"5 month", ZLTimeSpan(0, 5, 0, 0, 0, 0, 0), nullptr},
        // Named, and no length.
        {"90", ZLTimeSpan(), "gives no unit for \"90\" (\"90 minutes\", \"90 seconds\")"},
        {"3 days ago", ZLTimeSpan(), "is not all a length: \"ago\" does not read"},
        {"1 day 2 days", ZLTimeSpan(), "gives the days twice"},
        {"1y 6m 30s", ZLTimeSpan(), "has \"6m\", which may be months or minutes: write \"mo\" or \"min\""},
        {"1.5 months", ZLTimeSpan(), "leaves a fraction of a month in \"1.5 months\": a month has no fixed length"},
        {"1.5 seconds", ZLTimeSpan(), "leaves a fraction of a second in \"1.5 seconds\""},
        {"99999999999999999999 days", ZLTimeSpan(), "is too long a length: \"99999999999999999999 days\""},
        {"soon", ZLTimeSpan(), "is no length: write it as \"3 days\", \"1.5 hours\" or \"1:30\""},
        // A negative length would end the event before it starts.
        {"-2 days", ZLTimeSpan(), "is a negative length: the event would end before it starts"},
        {"-1:30", ZLTimeSpan(), "is a negative length: the event would end before it starts"},
        {"-0 days", ZLTimeSpan(), nullptr},
    };
    std::string text = "Name,When,Length\n";
    std::vector<std::string> named;
    for (std::size_t index = 0; index < std::size(cases); ++index) {
        const Case& c = cases[index];
        // Cells such as "2 hours, 30 minutes" hold commas, so they are written in quotes; a case
        // whose text held a quote would need it doubled. Index 0 stands in row 2, below the
        // header, hence index + 2 in the report.
        text += "Row " + std::to_string(index) + ",2016-03-04,\"" + c.cell + "\"\n";
        if (c.reason) {
            named.push_back("row " + std::to_string(index + 2) + ", Duration: '" + c.cell + "' " + c.reason);
        }
    }
    auto document = CsvDocument();
    Import(*document, text, {{"Name", "Title"}, {"When", "Start"}, {"Length", "Duration"}});
    for (std::size_t index = 0; index < std::size(cases); ++index) {
        const ZLEvent* event = EventTitled(*document, "Row " + std::to_string(index));
        ASSERT_NE(event, nullptr) << cases[index].cell;
        const ZLRangeValue* value = event->GetRangeValue(Axis(*document)->GetId());
        // The stored span is compared by its parts and not by the distance to the end, because a
        // month or a year covers a different number of days from one start to another.
        EXPECT_EQ(ZLDateRangeProperty::TimeSpanOf(value->GetSpan()), cases[index].span)
            << cases[index].cell << " gave " << ZLDateRangeProperty::TimeSpanOf(value->GetSpan()).ToLongString();
    }
    // Compared as a whole list in row order, so a cell that reads but still draws a line in the
    // report fails here too.
    EXPECT_EQ(document->GetCsvImportReport().Details(), named);

    // An axis of plain numbers has one unit: a length is a whole number of it.
    auto pages = CsvDocument(Axes::Pages);
    // A ends at 10 + 5 = 15. B, C and D have a unit, a fraction and a minus, none of which this
    // axis accepts, so they end where they start, at 10, and each gives one line in the report.
    Import(*pages, "Name,From,Length\nA,10,5\nB,10,5 pages\nC,10,2.5\nD,10,-5\n",
           {{"Name", "Title"}, {"From", "Start"}, {"Length", "Duration"}});
    EXPECT_EQ(End(*pages, EventTitled(*pages, "A")), 15);
    EXPECT_EQ(End(*pages, EventTitled(*pages, "B")), 10);
    EXPECT_EQ(End(*pages, EventTitled(*pages, "C")), 10);
    EXPECT_EQ(End(*pages, EventTitled(*pages, "D")), 10);
    EXPECT_EQ(pages->GetCsvImportReport().Details(),
              (std::vector<std::string>{"row 3, Duration: '5 pages' is no whole number",
                                        "row 4, Duration: '2.5' is no whole number",
                                        "row 5, Duration: '-5' is a negative length: the event would end before it "
                                        "starts"}));
}

// An End cell ends the event where the period it names ends, or it is named with the reason
// and the event is a moment: an end whose period lies before the start's, at any precision,
// is before the start.
TEST_F(CsvImportTest, AnEndCellEndsTheEventOrIsNamedWithWhy)
{
    struct Case {
        const char* start;
        const char* end;
        // The event's range, or the reason the end is named (the event then being a moment).
        const char* range;
        const char* reason;
    };
    // Shared by the cases because the report gives one reason for an early end, whether it is
    // written as a year, a month, a day or a time.
    const char* const before = "is before the start";
    // The reason for words that say the event still runs. "soon" is not among them and gets the
    // shorter "is no date".
    const char* const open = "is no date: the timeline keeps no open end, so the event is a moment; write the day "
                             "it ends";
    // An end that names a period closes at the first moment after it: "1066" ends at 1067-01-01
    // and "2024-03-05" at midnight of the 6th. An end with a time is that very moment, so
    // "2024-03-05 00:00" gives a length of 0 from a start on the same day. Years BC count down, so
    // 56 BC lies before 55 BC and is refused as an end.
    const Case cases[] = {
        {"1066", "1066", "1066-01-01 00:00:00 AD - 1067-01-01 00:00:00 AD", nullptr},
        {"1066", "1067", "1066-01-01 00:00:00 AD - 1068-01-01 00:00:00 AD", nullptr},
        {"2024-03-05", "2024-03-05", "2024-03-05 00:00:00 AD - 2024-03-06 00:00:00 AD", nullptr},
        {"2024-03-05 10:00", "2024-03-05", "2024-03-05 10:00:00 AD - 2024-03-06 00:00:00 AD", nullptr},
        {"2024-03-05", "2024-03-05 00:00", "2024-03-05 00:00:00 AD - 2024-03-05 00:00:00 AD", nullptr},
        {"2024-03-05 10:00", "2024-03-05 10:00", "2024-03-05 10:00:00 AD - 2024-03-05 10:00:00 AD", nullptr},
        // From the 29th of February, across leap years and month ends.
        {"29 February 2024", "27 November 2025", "2024-02-29 00:00:00 AD - 2025-11-28 00:00:00 AD", nullptr},
        {"2024-01-31", "2025-02-28", "2024-01-31 00:00:00 AD - 2025-03-01 00:00:00 AD", nullptr},
        // The end's period lies before the start's, whatever its precision.
        {"1066", "1065", nullptr, before},
        {"2024-03-05", "2024-03-04", nullptr, before},
        {"2024-03-05", "2024-03-03", nullptr, before},
        {"March 2024", "February 2024", nullptr, before},
        {"2024", "2023-12-31", nullptr, before},
        {"2024-03-05 00:00", "2024-03-04", nullptr, before},
        {"55 BC", "56 BC", nullptr, before},
        {"2024-03-05 10:00", "2024-03-05 09:59", nullptr, before},
        // Words for an end not yet come, and other texts that are no date, say why.
        {"2024-03-05", "ongoing", nullptr, open},
        {"2024-03-05", "Present", nullptr, open},
        {"2024-03-05", "soon", nullptr, "is no date"},
    };
    std::string text = "Name,When,Until\n";
    std::vector<std::string> named;
    for (std::size_t index = 0; index < std::size(cases); ++index) {
        const Case& c = cases[index];
        text += "Row " + std::to_string(index) + "," + c.start + "," + c.end + "\n";
        if (c.reason) {
            named.push_back("row " + std::to_string(index + 2) + ", End: '" + c.end + "' " + c.reason);
        }
    }
    auto document = CsvDocument();
    Import(*document, text, {{"Name", "Title"}, {"When", "Start"}, {"Until", "End"}});
    // An end that does not read costs the event its length and not its place, so each row is
    // imported.
    EXPECT_EQ(document->GetCsvImportReport().Summary(),
              std::to_string(std::size(cases)) + " of " + std::to_string(std::size(cases)) + " rows imported");
    for (std::size_t index = 0; index < std::size(cases); ++index) {
        const Case& c = cases[index];
        SCOPED_TRACE(std::string(c.start) + " to " + c.end);
        const ZLEvent* event = EventTitled(*document, "Row " + std::to_string(index));
        ASSERT_NE(event, nullptr);
        if (c.range) {
            EXPECT_EQ(RangeOf(*document, event), c.range);
        } else {
            EXPECT_EQ(End(*document, event), Start(*document, event));
        }
    }
    EXPECT_EQ(document->GetCsvImportReport().Details(), named);

    // On an axis of numbers an end is a point: the start itself is no end before it.
    auto pages = CsvDocument(Axes::Pages);
    // A number names a point and no period, so 10 as the end of an event that starts at 10 gives a
    // length of 0 and draws no line in the report, while 9 is named and also leaves a moment.
    Import(*pages, "Name,From,To\nA,10,10\nB,10,9\n", {{"Name", "Title"}, {"From", "Start"}, {"To", "End"}});
    EXPECT_EQ(End(*pages, EventTitled(*pages, "A")), 10);
    EXPECT_EQ(End(*pages, EventTitled(*pages, "B")), 10);
    EXPECT_EQ(pages->GetCsvImportReport().Details(), std::vector<std::string>{"row 3, End: '9' is before the start"});
}

// A yes/no cell says yes as a spreadsheet's tick column says it, or no, or it is named and
// the value stays unset; it is never taken for no.
TEST_F(CsvImportTest, AYesNoCellSaysYesOrNoOrIsNamed)
{
    // Letters match in either case, and the cell is matched as a whole: "Done" is yes, but "not
    // done" and "yes!" hold a known word with something more and are named.
    const std::vector<std::string> yes = {"yes", "TRUE", "On", "1", "y", "Y", "x", "X", "\u2713", "\u2714",
                                          "done", "Done", "checked", "CHECKED"};
    const std::vector<std::string> no = {"no", "No", "n", "N", "false", "OFF", "0"};
    const std::vector<std::string> neither = {"maybe", "yes!", "2", "\u2717", "not done"};
    struct Row {
        std::string cell;
        const char* shown;
    };
    // Each row holds the cell and the text that the event's value must show; "(none)" stands for a
    // value that was not set.
    std::vector<Row> rows;
    for (const std::string& cell : yes) {
        rows.push_back({cell, "Yes"});
    }
    for (const std::string& cell : no) {
        rows.push_back({cell, "No"});
    }
    for (const std::string& cell : neither) {
        rows.push_back({cell, "(none)"});
    }
    // An empty cell leaves the value unset as an unreadable one does, but it is no mistake, so the
    // condition in the loop below keeps it out of the expected report.
    rows.push_back({"", "(none)"});
    // The column is headed Complete and fills the property Done. The report names the property and
    // not the column, which is why the expected lines say Done.
    std::string text = "Name,When,Complete\n";
    std::vector<std::string> named;
    for (std::size_t index = 0; index < rows.size(); ++index) {
        text += "Row " + std::to_string(index) + ",2016-03-04," + rows[index].cell + "\n";
        if (std::string(rows[index].shown) == "(none)" && !rows[index].cell.empty()) {
            named.push_back("row " + std::to_string(index + 2) + ", Done: '" + rows[index].cell +
                            "' is neither yes nor no");
        }
    }
    auto document = CsvDocument();
    Import(*document, text, {{"Name", "Title"}, {"When", "Start"}, {"Complete", "Done"}});
    for (std::size_t index = 0; index < rows.size(); ++index) {
        const ZLEvent* event = EventTitled(*document, "Row " + std::to_string(index));
        ASSERT_NE(event, nullptr) << rows[index].cell;
        EXPECT_EQ(ValueText(event, "Done"), rows[index].shown) << rows[index].cell;
    }
    EXPECT_EQ(document->GetCsvImportReport().Details(), named);
}

TEST_F(CsvImportTest, ParentsResolveAfterAllRowsByTitleOrUniqueId)
{
    auto document = CsvDocument(Axes::Pages);
    ASSERT_EQ(Axis(*document)->GetTypeName(), "integer");
    // Both children of Whole stand above it, so a parent can be looked up only after the rows have
    // been read. "p" finds it by unique id and "Whole" by title, while "nobody" finds nothing and
    // leaves its row at the top level.
    Import(*document,
           "Id,Name,From,To,Up\n"
           "c1,Child one,10,20,p\n"
           "c2,Child two,20,30,Whole\n"
           "p,Whole,10,30,\n"
           "w,Wide,0,100,\n"
           "c3,Inside,40,50,w\n"
           "c4,Lost,40,50,nobody\n",
           {{"Id", "Unique ID"}, {"Name", "Title"}, {"From", "Start"}, {"To", "End"}, {"Up", "Parent"}});
    const ZLEvent* whole = EventTitled(*document, "Whole");
    const ZLEvent* wide = EventTitled(*document, "Wide");
    ASSERT_TRUE(whole && wide);
    EXPECT_EQ(EventTitled(*document, "Child one")->GetParent(), whole);
    EXPECT_EQ(EventTitled(*document, "Child two")->GetParent(), whole);
    EXPECT_EQ(EventTitled(*document, "Lost")->GetParent(), nullptr);
    EXPECT_EQ(whole->GetChildren().size(), 2u) << "a parent its children span gets no placeholders";
    EXPECT_EQ(Start(*document, wide), 0);
    EXPECT_EQ(End(*document, wide), 100) << "a wider parent keeps its range";
    EXPECT_NE(EventTitled(*document, "Start of Wide"), nullptr);
    EXPECT_NE(EventTitled(*document, "End of Wide"), nullptr);
    // Six rows give six events. Inside covers 40 to 50 of a parent that runs from 0 to 100, so two
    // placeholders hold the parent's start and end: 6 + 2 = 8. Whole needs none, as its children
    // run from 10 to 20 and from 20 to 30.
    EXPECT_EQ(document->GetTimeline()->GetEvents().size(), 8u);
}

// Everything a round trip must bring back, with parents by title.
std::multiset<std::string> Described(const ZLDocument& document)
{
    // Each event becomes one line of text without its id, because an imported event has a new one.
    // A multiset compares two timelines in whatever order they hold their events, and it still
    // counts events that look alike.
    std::multiset<std::string> described;
    const ZLTemplate& metaTemplate = *document.GetMetaTemplate();
    for (const auto& [id, event] : document.GetTimeline()->GetEvents()) {
        std::string text = event->GetTitle() + "|" + (event->GetColor() ? event->GetColor()->GetName() : "") + "|";
        for (const auto& [rangeId, value] : event->GetRangeValues()) {
            // Positions are taken as raw numbers, so a difference of a single second shows, which
            // a formatted day would hide.
            text += std::to_string(value->GetPosition()->GetValue()) + "-" +
                    std::to_string(value->GetEndPosition()->GetValue()) + "|";
        }
        text += (event->GetParent() ? event->GetParent()->GetTitle() : "(top)") + "|";
        // Tags and related names are sorted, since their order does not count here. Links are left
        // as they come, so a change in their order is a difference.
        std::vector<std::string> tags = event->GetTags();
        std::sort(tags.begin(), tags.end());
        text += FMLibrary::JoinStrings(tags, ",") + "|";
        for (const ZLExternalLink* link : event->GetExternalLinks()) {
            text += link->GetAbsolutePath() + ",";
        }
        // Values and names are listed without the property or role they belong to. Two texts
        // therefore match only when both templates list those in the same order, which the
        // comparison below relies on.
        for (const auto& [propertyId, property] : metaTemplate.GetProperties()) {
            const ZLValue* value = event->GetValue(propertyId);
            text += "|" + (value ? value->GetDisplayText().GetString() : "-");
        }
        for (const auto& [typeId, type] : metaTemplate.GetTypes()) {
            for (const auto& [roleId, role] : type->GetRoles()) {
                std::vector<std::string> names;
                for (const ZLRelationship* relationship : event->GetRelationshipsForRole(role)) {
                    names.push_back(relationship->GetEntity()->GetName());
                }
                std::sort(names.begin(), names.end());
                text += "|" + FMLibrary::JoinStrings(names, ",");
            }
        }
        described.insert(text);
    }
    return described;
}

TEST_F(CsvImportTest, AnExportedTimelineComesBackWhole)
{
    for (Axes axes : {Axes::Date, Axes::Pages}) {
        auto original = CsvDocument(axes);
        const bool dates = axes == Axes::Date;
        // The texts are chosen for what the format could lose: quotes in a title, commas in a name
        // and in a stage, a bar in a path and a decimal number. On the date axis the child starts
        // in 2016 BC, far from its parent in 2016 AD, so the parent's range cannot be worked out
        // from its child.
        ZLEvent* trip = original->AddEvent("Trip \"abroad\"", "Blue", "", false, dates ? "2016-03-01" : "100",
                                           dates ? "10 days" : "50", "{}");
        ZLEvent* leg = original->AddEvent("Leg", "", Id(trip), true, dates ? "2016-03-02 10:30:00 BC" : "-20",
                                          dates ? "3 days, 4 hours" : "7", "{}");
        original->AddEvent("Alone", "Red", "", false, dates ? "2016-04-01" : "5", "0", "{}");
        original->AddTags(Id(leg), "one, two");
        original->AddExternalLink(Id(leg), "/files/a|b.txt", "file");
        original->AddExternalLink(Id(leg), "http://example.org/x", "site");
        original->SetEventsValueFromText(Id(leg), "12.5", PropertyNamed(*original, "Cost")->GetId().ToString());
        original->SetEventsValueFromText(Id(trip), "Yes", PropertyNamed(*original, "Done")->GetId().ToString());
        original->SetEventsValueFromText(Id(leg), "Draft, final",
                                         PropertyNamed(*original, "Stage")->GetId().ToString());
        const std::string participant = RoleNamed(*original, "Participant")->GetId().ToString();
        original->AddRelationshipToNewEntity(Id(leg), "Ann", participant, 1.0);
        original->AddRelationshipToNewEntity(Id(leg), "Bob, Jr.", participant, 1.0);
        original->AddRelationshipToNewEntity(Id(trip), "Rome", RoleNamed(*original, "Place")->GetId().ToString(), 1.0);
        const std::multiset<std::string> expected = Described(*original);
        ASSERT_EQ(expected.size(), 5u) << "the parent keeps its range through two placeholders";

        // One mapping serves both axes, since a single range property gets the same three headings
        // whether it counts dates or pages. Duration and End Date are both mapped, and the
        // duration decides where both read.
        const Mapping mapping = {{"EventID", "Unique ID"}, {"Title", "Title"},     {"Start Date", "Start"},
                                 {"Duration", "Duration"}, {"End Date", "End"},    {"Parent", "Parent"},
                                 {"Color", "Color"},       {"Tags", "Tags"},       {"Links", "Links"},
                                 {"Cost", "Cost"},         {"Done", "Done"},       {"Stage", "Stage"},
                                 {"Participant", "Participant"}, {"Observer", "Observer"}, {"Place", "Place"}};
        std::string text;
        // The second round exports the copy made by the first. A loss that shows only in a
        // document that was itself imported would turn up there.
        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(original->ExportCsv(PathFor("round.csv"), 1, true, true));
            text = ReadFile(PathFor("round.csv"));
            auto copy = CsvDocument(axes);
            // Commas must not part cells here, or "Bob, Jr." would come back as two people. Bars
            // do part them, and the bar inside the path comes through because the export writes it
            // as %7C.
            Import(*copy, text, mapping, true, false, true);
            EXPECT_EQ(Described(*copy), expected) << "round " << round << "\n" << text;
            // The copy takes the place of the document it was made from, which is freed here. The
            // pointers trip and leg die with it, so they must not be used from this point on.
            original = std::move(copy);
        }
    }
}

TEST_F(CsvImportTest, TheReportNamesTheRowsLeftOutTheCellsNotReadAndTheMappingThatFillsNothing)
{
    auto document = CsvDocument();
    {
        // Ann is made as a person, while the file names her under Place. The expected report has
        // no line about that, because a role looks among the entities of its own type and makes a
        // place called Ann.
        auto group = document->OpenEventGroup();
        document->GetTimeline()->CreateEntity("Ann", TypeNamed(*document, "Person")->GetId());
    }
    testing::internal::CaptureStdout();
    // Rows 2, 6 and 7 are imported. Row 3 has no date for its start, row 4 has no title, and row 5
    // has a start of blanks, which counts as empty. Three mapping entries fill nothing and are
    // named: a header the file lacks, an option that does not exist, and an empty header. The last
    // entry has an empty option and gives no line, although the file has no column "Other".
    Import(*document,
           "Name,When,Until,Where,Boss\n"
           "Launch,2016-03-04,ongoing,,\n"
           "Trip,ongoing,,,\n"
           ",2016-03-05,,,\n"
           "Stay,   ,,,\n"
           "Late,2016-03-10,2016-03-01,,\n"
           "Meet,2016-03-07,,Ann,Nobody\n",
           {{"Name", "Title"},
            {"When", "Start"},
            {"Until", "End"},
            {"Where", "Place"},
            {"Boss", "Parent"},
            {"Kosten", "Cost"},
            {"Link", "Link"},
            {"", "Tags"},
            {"Other", ""}});
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(document->GetTimeline()->GetEvents().size(), 3u) << "rows whose start reads are imported";
    const ZLCsvImportReport& report = document->GetCsvImportReport();
    EXPECT_EQ(report.error.code, 0);
    EXPECT_EQ(report.Summary(), "3 of 6 rows imported");
    // The order is fixed: first the mapping, then the rows that were left out, then single cells.
    // That is why rows 3, 4 and 5 come before row 2.
    EXPECT_EQ(report.Details(), (std::vector<std::string>{
                                    "the file has no column \"Kosten\"",
                                    "the mapping option \"Link\" is no field, property or role",
                                    "the mapping names no column for \"Tags\"",
                                    "row 3: the start \"ongoing\" could not be read: "
                                        "it is no date in a form the import reads, such as \"5 March 1850\" or \"1850-03-05\"",
                                    "row 4: the title is empty",
                                    "row 5: the start is empty",
                                    "row 2, End: 'ongoing' is no date: the timeline keeps no open end, so the "
                                    "event is a moment; write the day it ends",
                                    "row 6, End: '2016-03-01' is before the start",
                                    "row 7, Parent: 'Nobody' names no event of the file",
                                }));

    // Without a header the first row is row 1 and data; a mapping without a title says so.
    Import(*document, "2016-03-04,x\nsoon,y\n", {{"Column A", "Start"}, {"Column B", "Title"}}, false);
    EXPECT_EQ(document->GetCsvImportReport().Summary(), "1 of 2 rows imported");
    EXPECT_EQ(document->GetCsvImportReport().Details(),
              std::vector<std::string>{"row 2: the start \"soon\" could not be read: "
                  "it is no date in a form the import reads, such as \"5 March 1850\" or \"1850-03-05\""});
    Import(*document, "When\n2016-03-04\n", {{"When", "Start"}});
    // The summary says "row" when the file holds one data row and "rows" for other counts, 0 among
    // them.
    EXPECT_EQ(document->GetCsvImportReport().Summary(), "0 of 1 row imported");
    EXPECT_EQ(document->GetCsvImportReport().Details(), std::vector<std::string>{"no column is mapped to \"Title\""});

    // A file saved with semicolons, as spreadsheets set to German or French save it.
    Import(*document, "Titel;Beginn\nA;04.03.2016\n", {{"Titel", "Title"}, {"Beginn", "Start"}});
    // Read with commas, the header is a single cell "Titel;Beginn", so neither mapped column is
    // found. The missing columns are listed in alphabetical order and not in that of the mapping,
    // which names Titel first.
    EXPECT_EQ(document->GetCsvImportReport().Details(),
              (std::vector<std::string>{"the file's cells are separated by semicolons (\"Titel;Beginn\"), which the "
                                        "import does not read: it reads cells separated by commas, or by tabs when "
                                        "tabs are chosen (--tab); save the file with one of those as its separator",
                                        "the file has no column \"Beginn\"", "the file has no column \"Titel\""}));
}

TEST_F(CsvImportTest, TheReportNamesEveryRowLeftOutAndEveryCellNotRead)
{
    auto document = CsvDocument();
    std::string text = "Name,When,Until\n";
    // These 22 rows have an empty start and are left out. The 21 rows after them have an end that
    // is no date and come in as moments, so 21 of 43 are imported.
    for (int i = 0; i < 22; ++i) {
        text += "Gap " + std::to_string(i) + ",,\n";
    }
    for (int i = 0; i < 21; ++i) {
        text += "Run " + std::to_string(i) + ",2016-03-04,never\n";
    }
    Import(*document, text, {{"Name", "Title"}, {"When", "Start"}, {"Until", "End"}});
    const ZLCsvImportReport& report = document->GetCsvImportReport();
    EXPECT_EQ(report.Summary(), "21 of 43 rows imported");
    const std::vector<std::string> details = report.Details();
    ASSERT_EQ(details.size(), 43u);
    // Left-out rows are listed before cells, and here they also stand first in the file, so entry
    // i speaks of row i + 2 in both loops: entries 0 to 21 are rows 2 to 23, and entries 22 to 42
    // are rows 24 to 44. The list must be complete and not cut after some number of entries.
    for (std::size_t i = 0; i < 22; ++i) {
        EXPECT_EQ(details[i], "row " + std::to_string(i + 2) + ": the start is empty");
    }
    for (std::size_t i = 22; i < 43; ++i) {
        EXPECT_EQ(details[i], "row " + std::to_string(i + 2) + ", End: 'never' is no date");
    }
}

// The report names rows by the numbers a spreadsheet shows beside them: blank lines are rows
// there, and a cell's line ends in quotes are not.
TEST_F(CsvImportTest, TheReportNumbersRowsAsASpreadsheetShowsThem)
{
    auto document = CsvDocument();
    const Mapping mapping = {{"Name", "Title"}, {"When", "Start"}};
    struct Case {
        const char* name;
        std::string text;
        std::string detail;
    };
    const Case cases[] = {
        {"blank lines", "Name,When\n\nA,2016-03-04\n\n\nB,someday\n", "row 6: the start \"someday\" could not be read: "
            "it is no date in a form the import reads, such as \"5 March 1850\" or \"1850-03-05\""},
        {"CR LF", "Name,When\r\n\r\nB,someday\r\n", "row 3: the start \"someday\" could not be read: "
            "it is no date in a form the import reads, such as \"5 March 1850\" or \"1850-03-05\""},
        {"a cell of two lines", "Name,When\n\"A\nand more\",2016-03-04\nB,someday\n",
         "row 3: the start \"someday\" could not be read: "
             "it is no date in a form the import reads, such as \"5 March 1850\" or \"1850-03-05\""},
    };
    for (const Case& c : cases) {
        // One document serves the three cases. Events pile up in it, but each import starts a new
        // report, so the one expected line belongs to the current text.
        Import(*document, c.text, mapping);
        EXPECT_EQ(document->GetCsvImportReport().Details(), std::vector<std::string>{c.detail}) << c.name;
    }
}

// A cell holding a comma without its quotes moves the row's other cells into columns that are
// not theirs: such a row is named and left out, never imported at dates it does not give. An
// empty cell after the last column, as spreadsheets write it, imports as ever.
TEST_F(CsvImportTest, ARowWithTextPastTheHeadersColumnsIsNamedAndLeftOut)
{
    struct Case {
        const char* name;
        std::string rows;
        std::vector<std::string> titles;
        std::vector<std::string> details;
    };
    // The unquoted comma in "Budget 1,500" makes five cells of four. The start column would then
    // hold 500, which reads as a year, and the end column 2024-01-02, so the event would span some
    // fifteen centuries. The text in the fifth cell, column E, gives the shift away. In the second
    // case the cell past the last column is empty or holds a blank, so nothing has moved and both
    // rows come in.
    const Case cases[] = {
        {"a comma in a note without quotes",
         "Launch,Budget 1,500,2024-01-02,2024-01-05\nReview,Fine,2024-02-01,2024-02-02\n",
         {"Review 2024-02-01"},
         {"row 2: it has text past the header's 4 columns (\"2024-01-05\" in column E): a cell holding the "
          "separator may lack its quotes"}},
        {"a trailing empty cell", "Launch,Budget,2024-01-02,2024-01-05,\nReview,Fine,2024-02-01,2024-02-02, ,\n",
         {"Launch 2024-01-02", "Review 2024-02-01"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto document = CsvDocument();
        Import(*document, "Title,Notes,Start,End\n" + c.rows,
               {{"Title", "Title"}, {"Notes", "Stage"}, {"Start", "Start"}, {"End", "End"}});
        std::vector<std::string> titles;
        for (const auto& [id, event] : document->GetTimeline()->GetEvents()) {
            // The title with the day of the start is enough to see a row that came in at a date it
            // does not give.
            titles.push_back(event->GetTitle() + " " + RangeOf(*document, event).substr(0, 10));
        }
        std::sort(titles.begin(), titles.end());
        EXPECT_EQ(titles, c.titles);
        EXPECT_EQ(document->GetCsvImportReport().Details(), c.details);
    }
}

// A text longer than the timeline may store as one would leave a timeline that cannot be
// saved: the cell is left out, named by the row and column a spreadsheet shows, and the rest
// of its row is imported.
TEST_F(CsvImportTest, ACellTooLongToStoreIsLeftOutNamedByRowAndColumn)
{
    auto document = CsvDocument();
    // The texts are sized from the default limit, so they follow a change of it. The sizes in the
    // expected report are written out for 16 MiB and would not.
    const std::size_t bound = FMLibrary::FMTextLimits().maxTextBytes;
    // Past the bound as it is; and past it only as stored, where "\u00e9" stands for each letter.
    const std::string tooLong(bound + 1, 'x');
    std::string tooLongStored;
    // Each letter takes 2 bytes in the file and 6 as stored. With a limit of 16777216 bytes, the
    // division plus 1 gives 2796203 letters: 5592406 bytes in the file, well below the limit, but
    // 16777218 as stored, 2 above it.
    for (std::size_t i = 0; i < bound / 6 + 1; ++i) {
        tooLongStored += "\xC3\xA9";
    }
    Import(*document,
           "Name,When,Tags\n"
           "A,2016-03-04,a tag\n"
           "\n"
           "B,2016-03-05," + tooLong + "\n" +
           tooLongStored + ",2016-03-06,\n",
           {{"Name", "Title"}, {"When", "Start"}, {"Tags", "Tags"}});
    const ZLCsvImportReport& report = document->GetCsvImportReport();
    EXPECT_EQ(report.Summary(), "2 of 3 rows imported");
    // Sizes are rounded up to a tenth, so 1 byte over 16 MiB reads as 16.1 and 5.33 MiB as 5.4. A
    // title is required, so row 5 is left out and has one line for the row and one for the cell,
    // while row 4 loses just its tag. Row 3 is the blank line.
    EXPECT_EQ(report.Details(),
              (std::vector<std::string>{
                  "row 5: the title is too long",
                  "row 4, column C (Tags): the cell holds a text of 16.1 MiB, which the timeline stores in more "
                  "than the 16 MiB one text may take",
                  "row 5, column A (Title): the cell holds a text of 5.4 MiB, which the timeline stores in more "
                  "than the 16 MiB one text may take",
              }));
    const ZLEvent* b = EventTitled(*document, "B");
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->GetTags().empty());
    ASSERT_NE(EventTitled(*document, "A"), nullptr);
    EXPECT_EQ(EventTitled(*document, "A")->GetTags().size(), 1u);
    ErrorReport error;
    // The write would fail if either of the long texts had reached the timeline.
    EXPECT_EQ(document->WriteTimelineFile(PathFor("imported.zellzip"), error), 0) << error.message;
}

TEST_F(CsvImportTest, SpreadsheetFilesWithAByteOrderMarkAndYearMonthDatesImport)
{
    auto document = CsvDocument();
    // The file begins with the three bytes of a UTF-8 byte order mark. They must be dropped before
    // the header is read, or the first column would not be called Name and no title would be
    // mapped. Lines end in CR LF, and the CR must not stay in the last cell, where it would follow
    // "1068-10".
    Import(*document, "\xEF\xBB\xBFName,When,Until\r\nConquest,1068-09,1068-10\r\nSiege,circa 1367-04,\r\n",
           {{"Name", "Title"}, {"When", "Start"}, {"Until", "End"}});
    const ZLCsvImportReport& report = document->GetCsvImportReport();
    EXPECT_EQ(report.Summary(), "2 of 2 rows imported");
    EXPECT_TRUE(report.Details().empty());
    const ZLEvent* conquest = EventTitled(*document, "Conquest");
    const ZLEvent* siege = EventTitled(*document, "Siege");
    ASSERT_TRUE(conquest && siege);
    EXPECT_EQ(DateOf(*document, conquest->GetRangeValue(Axis(*document)->GetId())->GetPosition()),
              "1068-09-01 00:00:00");
    // The end names the month of October, so the event runs to the first moment of November.
    EXPECT_EQ(DateOf(*document, conquest->GetRangeValue(Axis(*document)->GetId())->GetEndPosition()),
              "1068-11-01 00:00:00");
    // "circa" is passed over without a line in the report, and a month without a day starts on its
    // 1st.
    EXPECT_EQ(DateOf(*document, siege->GetRangeValue(Axis(*document)->GetId())->GetPosition()),
              "1367-04-01 00:00:00");
}

TEST_F(CsvImportTest, AQuoteLeftOpenIsTheFirstStepsErrorAndImportsNothing)
{
    auto document = CsvDocument();
    // One good import comes first, so that the single event it leaves is the count which the
    // refused files must not change.
    Import(*document, "Name,When\nA,2016-03-04\n", {{"Name", "Title"}, {"When", "Start"}});
    ASSERT_EQ(document->GetTimeline()->GetEvents().size(), 1u);
    // Left open in the first row or further down: the first step keeps one row but reads on
    // to the end, so the file is refused where the user chose it.
    for (const auto& [text, line] : {std::pair{"Name,\"When\nB,2016-03-05\nD,2016-03-07\n", 1},
                                     std::pair{"Name,When\nB,2016-03-05\n\"C,2016-03-06\nD,2016-03-07\n", 3}}) {
        // An open quote takes in the rest of the file, line ends included, so the message gives
        // the line on which the cell began and not the one where the text ran out. In the first
        // text that is the header's own line.
        EXPECT_EQ(document->ImportCsvFirstModal(WriteFile("open.csv", text), true, true), "");
        EXPECT_EQ(document->GetCsvImportReport().error.code, 6);
        EXPECT_EQ(document->GetCsvImportReport().error.message,
                  "Missing closing quote of the field that begins on line " + std::to_string(line));
    }

    // Changed between the steps: the second step reads nothing either, and says why.
    document->ImportCsvFirstModal(WriteFile("import.csv", "Name,When\nB,2016-03-05\n"), true, true);
    // The first step accepted the file; the second reads it anew and meets the open quote. The
    // good row for B stands before the break, yet it is not imported either, and the report counts
    // 0 of 0 rows.
    WriteFile("import.csv", "Name,When\nB,2016-03-05\n\"C,2016-03-06\n");
    document->ImportCsvSecondModal(MappingText({{"Name", "Title"}, {"When", "Start"}}), false, false);
    EXPECT_EQ(document->GetTimeline()->GetEvents().size(), 1u);
    EXPECT_EQ(document->GetCsvImportReport().Summary(), "0 of 0 rows imported");
    EXPECT_EQ(document->GetCsvImportReport().Details(),
              std::vector<std::string>{"Missing closing quote of the field that begins on line 3"});
}

// A field can stay unread because another entry took its column. The number of events alone would
// not tell that from a faulty row, so each case also fixes the text that explains it.
TEST_F(CsvImportTest, AMappingThatLeavesAFieldUnreadSaysWhy)
{
    auto document = CsvDocument();
    const std::string text = "Name,When\nA,2016-03-04\n";
    struct Case {
        const char* name;
        std::string mapping;
        std::size_t imported;
        std::vector<std::string> details;
        bool header = true;
    };
    // When one column has several options, the one that sorts first is taken. Parent and Color
    // come before Title, which leaves the row without a title, and nothing is imported. Title
    // comes before Unique ID, so there the row still comes in. An option that is not a text counts
    // as an empty one, which sorts before Start, so the start goes unread.
    const Case cases[] = {
        {"a title column that is also the parent",
         MappingText({{"Name", "Title"}, {"Name", "Parent"}, {"When", "Start"}}),
         0,
         {"the column \"Name\" is read as \"Parent\", not as \"Title\""}},
        {"a title column that is also the unique id",
         MappingText({{"Name", "Title"}, {"Name", "Unique ID"}, {"When", "Start"}}),
         1,
         {"the column \"Name\" is read as \"Title\", not as \"Unique ID\""}},
        {"an option that is not a text",
         R"([{"header": "Name", "option": "Title"}, {"header": "When", "option": 5},
             {"header": "When", "option": "Start"}])",
         0,
         {"the mapping's entry 2 has an \"option\" that is not a text",
          "the column \"When\" is read as nothing (an entry names it without an option), not as \"Start\""}},
        {"a header that is not a text",
         R"([{"header": ["Name"], "option": "Title"}, {"header": "When", "option": "Start"}])",
         0,
         {"the mapping's entry 1 has a \"header\" that is not a text", "the mapping names no column for \"Title\""}},
        {"headerless: one column letter for two options",
         MappingText({{"Column A", "Title"}, {"Column A", "Color"}, {"Column B", "Start"}}),
         0,
         {"the column \"Column A\" is read as \"Color\", not as \"Title\""},
         false},
    };
    for (const Case& c : cases) {
        const std::string path = WriteFile("import.csv", text);
        ASSERT_NE(document->ImportCsvFirstModal(path, true, c.header), "");
        // The document is shared and keeps the events of earlier cases, so what counts is the
        // number that this second step adds.
        const std::size_t before = document->GetTimeline()->GetEvents().size();
        document->ImportCsvSecondModal(c.mapping, false, false);
        EXPECT_EQ(document->GetTimeline()->GetEvents().size() - before, c.imported) << c.name;
        EXPECT_EQ(document->GetCsvImportReport().Details(), c.details) << c.name;
    }
}

}

namespace {

// A file of more data rows than one import takes is refused before anything changes, its
// report naming the limit with its digits grouped; a file of as many rows as the limit
// imports. Rows of empty cells are no data rows.
TEST_F(CsvImportTest, AFileOfMoreRowsThanTheLimitIsRefusedBeforeAnythingChanges)
{
    auto document = CsvDocument();
    Import(*document, "Name,When\nA,2016-03-04\n", {{"Name", "Title"}, {"When", "Start"}});
    ASSERT_EQ(document->GetTimeline()->GetEvents().size(), 1u);
    // The first import left its event selected. A refused import must not touch even the
    // selection.
    const std::vector<Guid> selected = document->GetViewManager()->GetSelectedEventIds();
    const int undoBefore = UndoCount(*document);
    struct Case {
        std::size_t limit;
        int rows;
        const char* message;
    };
    // The first file is one row over its limit and the second well over. The message gives the
    // limit and says "more than", not how many rows there are, because the import stops reading
    // before it could know.
    const Case cases[] = {
        {3, 4, "The file \"import.csv\" has more than 3 rows; at most 3 can be imported at once"},
        {999, 1234, "The file \"import.csv\" has more than 999 rows; at most 999 can be imported at once"},
    };
    for (const Case& c : cases) {
        document->CsvImportRowLimit = c.limit;
        // Each row names a colour the template lacks: even that is not added.
        std::string text = "Name,When,Colour\n";
        for (int i = 0; i < c.rows; ++i) {
            text += "Row " + std::to_string(i) + ",2016-03-04,Plum\n";
        }
        // The first step still succeeds, as Import expects of it; the limit is applied in the
        // second.
        Import(*document, text, {{"Name", "Title"}, {"When", "Start"}, {"Colour", "Color"}});
        EXPECT_EQ(document->GetTimeline()->GetEvents().size(), 1u) << c.rows;
        EXPECT_EQ(document->GetMetaTemplate()->FindColorByName("Plum"), nullptr) << c.rows;
        EXPECT_EQ(UndoCount(*document), undoBefore) << c.rows;
        EXPECT_EQ(document->GetViewManager()->GetSelectedEventIds(), selected) << c.rows;
        EXPECT_EQ(document->GetCsvImportReport().error.code, ZLCsvImportReport::kTooManyRows);
        EXPECT_EQ(document->GetCsvImportReport().error.message, c.message);
        EXPECT_EQ(document->GetCsvImportReport().importedCount, 0u);
    }

    // Rows of empty cells, at the end as spreadsheets leave them or between the data, are no
    // rows to import; the rows after them keep their numbers.
    document->CsvImportRowLimit = 3;
    // B, C and D are the data rows, exactly the limit of 3, and the thousand lines after them do
    // not count. The two empty rows between B and C still take the numbers 3 and 4, so D stands in
    // row 6. Two rows come in, and with the event from the start of the test the timeline holds
    // three.
    std::string text = "Name,When\nB,2016-03-04\n,\n,,\nC,2016-03-05\nD,someday\n";
    for (int i = 0; i < 1000; ++i) {
        text += ",,\n";
    }
    Import(*document, text, {{"Name", "Title"}, {"When", "Start"}});
    EXPECT_EQ(document->GetTimeline()->GetEvents().size(), 3u);
    EXPECT_EQ(document->GetCsvImportReport().error.code, 0);
    EXPECT_EQ(document->GetCsvImportReport().Summary(), "2 of 3 rows imported");
    EXPECT_EQ(document->GetCsvImportReport().Details(),
              std::vector<std::string>{"row 6: the start \"someday\" could not be read: "
                  "it is no date in a form the import reads, such as \"5 March 1850\" or \"1850-03-05\""});
    // Without a header the first row is data, and counts.
    Import(*document, "E,2016-03-04\nF,2016-03-05\nG,2016-03-06\nH,2016-03-07\n,\n",
           {{"Column A", "Title"}, {"Column B", "Start"}}, false);
    // E to H are four rows of data when the file has no header, one more than the limit. In the
    // next file the empty first row is passed over and three rows are left, which just fit.
    EXPECT_EQ(document->GetCsvImportReport().error.code, ZLCsvImportReport::kTooManyRows);
    Import(*document, ",\nE,2016-03-04\nF,2016-03-05\nG,2016-03-06\n", {{"Column A", "Title"}, {"Column B", "Start"}},
           false);
    EXPECT_EQ(document->GetCsvImportReport().Summary(), "3 of 3 rows imported");
}

// However long the file, the second step holds one row past the limit and the first step
// only the row it shows.
TEST_F(CsvImportTest, EachStepReadsNoMoreRowsThanItNeeds)
{
    auto document = CsvDocument();
    std::string text = "Name,When\n";
    for (int i = 0; i < 20000; ++i) {
        text += "Row " + std::to_string(i) + ",2016-03-04\n";
    }
    const std::string path = WriteFile("long.csv", text);
    std::vector<std::size_t> held;
    std::vector<std::size_t> reached;
    // Called with the table when a step has read its rows. The number of rows shows how much the
    // step holds, and the last row number how far into the file those rows reach; both are kept so
    // that neither skipped nor dropped rows go unseen.
    document->CsvRowsRead = [&](const ZLCsvTable& table) {
        held.push_back(table.rows.size());
        reached.push_back(table.numbers.empty() ? 0 : table.numbers.back());
    };
    // With a limit of 5 the second step stops after 1 + 5 + 1 = 7 of the file's 20001 rows. The
    // one row past the limit is what proves that there are too many.
    document->CsvImportRowLimit = 5;
    ASSERT_NE(document->ImportCsvFirstModal(path, true, true), "");
    document->ImportCsvSecondModal(MappingText({{"Name", "Title"}, {"When", "Start"}}), false, false);
    EXPECT_EQ(document->GetCsvImportReport().error.code, ZLCsvImportReport::kTooManyRows);
    // The header row, then at most the limit and one.
    EXPECT_EQ(held, (std::vector<std::size_t>{1, 1 + 5 + 1}));
    EXPECT_EQ(reached, (std::vector<std::size_t>{1, 1 + 5 + 1}));
    EXPECT_TRUE(document->GetTimeline()->GetEvents().empty());
}

}

namespace {

// The export writes every date at one of four forms; read back under a day-first and under a
// month-first preference, each comes back to the same moment. The dates of a column read in
// one order, the one a day over 12 shows, so "07/02/1992" is not read month first beside
// "23/08/1305" day first. A column whose days are all 12 or less takes the order the other
// date column shows.
// The program's own export at every date form, imported back under a day-first, a month-first
// and a year-first preference, mapped as a user maps its columns: with "End Date", or with
// "Duration" and "End Date" left out. Every date comes back, for a timeline with days over 12,
// one whose starts are all on days of 12 or less, and one dated only to months, whose dates
// are all on the 1st: the order is the one the ends show, or the one in which each row's start
// and duration give its end.
TEST_F(CsvImportTest, AnExportAtEveryDateFormComesBackUnderEveryDatePreference)
{
    // Each event is a title, a start and a span. The document works out the end, so the exported
    // end dates do not come from this table.
    struct Timeline {
        const char* name;
        std::vector<std::array<const char*, 3>> events;
    };
    // The timelines differ in what gives the order away. In the first, days such as 23 and 20
    // cannot be months. In the second the starts fall on days 1 and 3, but 1 March plus 5 months
    // and 18 days ends on 19 August. In the third each start and end is the 1st of a month, so the
    // sum has to tell: 1 March plus 1 month is 1 April, whereas the same cells read day first give
    // 3 January, and a month later is not 4 January.
    const Timeline timelines[] = {
        {"days over 12",
         {{"Coronation", "1305-08-23 10:30:00", "3 days"},
          {"Treaty", "1992-02-07", "3 days"},
          {"Landing", "1969-07-20 20:17:00", "3 days"},
          {"Founding", "1066-12-10", "3 days"},
          {"Census", "2024-03-04", "3 days"},
          {"Flood", "0500-06-11 BC", "3 days"},
          {"Comet", "0005-01-02", "3 days"},
          {"Augustan census", "0008-04-26", "3 days"},
          {"Siege", "1453-04-02", "3 days"},
          {"Leap year", "2024-02-29", "1 year, 8 months, 29 days"},
          // Days of 12 or less at the start, whose ends show the order.
          {"Fair", "1850-03-01", "20 days"}}},
        {"days of 12 or less",
         {{"Kick-off", "2024-03-01", "5 months, 18 days"},
          {"Build", "2024-06-03", "2 months"},
          {"Launch", "2024-10-01", "1 day"}}},
        {"months only",
         {{"Survey", "March 1850", "1 month"},
          {"Harvest", "September 1850", "2 months"},
          {"Winter", "December 1850", "3 months"},
          {"Thaw", "March 1851", "0"}}},
    };
    // The mappings differ in their third entry, which is why the trace below prints
    // mapping[2].first. Under the second, End Date is in the file but not mapped, and its dates
    // still help to tell the order.
    const Mapping mappings[] = {
        {{"Title", "Title"}, {"Start Date", "Start"}, {"End Date", "End"}},
        {{"Title", "Title"}, {"Start Date", "Start"}, {"Duration", "Duration"}},
    };
    for (const Timeline& timeline : timelines) {
        auto original = CsvDocument();
        for (const auto& [title, start, span] : timeline.events) {
            original->AddEvent(title, "", "", false, start, span, "{}");
        }
        std::multiset<std::string> expected;
        for (const auto& [id, event] : original->GetTimeline()->GetEvents()) {
            // Start and end are both written down to the second and with their era, so an event
            // that came back with day and month exchanged, or a day longer, would differ.
            expected.insert(event->GetTitle() + ": " + RangeOf(*original, event));
        }
        ASSERT_EQ(expected.size(), timeline.events.size());
        for (const Mapping& mapping : mappings) {
            for (const int preference : {ZLDateFormatDelegate::DayMonthYear, ZLDateFormatDelegate::MonthDayYear,
                                         ZLDateFormatDelegate::YearMonthDay}) {
                // 3 timelines, 2 mappings, 3 preferences, 4 forms and 2 clocks make 144 round
                // trips. The same document is exported each time, which works because an export
                // changes nothing in it.
                for (int form = 0; form < 4; ++form) {
                    for (const bool twentyFourHour : {true, false}) {
                        SCOPED_TRACE(std::string(timeline.name) + ", " + mapping[2].first + ", preference " +
                                     std::to_string(preference) + ", --date " + std::to_string(form) +
                                     (twentyFourHour ? "" : " --12h"));
                        ASSERT_TRUE(original->ExportCsv(PathFor("round.csv"), form, twentyFourHour, true));
                        // Made after the export and ended with the loop's body, so the preference
                        // covers the import and its check, and the next export runs with none set.
                        const DatePreference order(preference);
                        auto copy = CsvDocument();
                        // An exported end carries a time, so it is read as a moment. Taken as a
                        // whole day it would close each event a day late under the first mapping.
                        Import(*copy, ReadFile(PathFor("round.csv")), mapping);
                        std::multiset<std::string> described;
                        for (const auto& [id, event] : copy->GetTimeline()->GetEvents()) {
                            described.insert(event->GetTitle() + ": " + RangeOf(*copy, event));
                        }
                        EXPECT_EQ(described, expected);
                        const std::size_t count = timeline.events.size();
                        EXPECT_EQ(copy->GetCsvImportReport().Summary(),
                                  std::to_string(count) + " of " + std::to_string(count) + " rows imported");
                    }
                }
            }
        }
    }
}

// What the report says of a column's order: which one was taken where its dates read both
// ways, and, where its cells show both, the rows that do not read in the preferred order,
// which are left out rather than read another way.
TEST_F(CsvImportTest, TheReportSaysWhichOrderAColumnsDatesWereReadIn)
{
    // preference is the user's setting, 0 for none. titles are the events that came in, each with
    // the day it starts on, which shows the order that was used, and details is the whole report.
    // The last three members have defaults that suit a plain file with a start and an end.
    struct Case {
        const char* name;
        int preference;
        std::string rows;
        std::vector<std::string> titles;
        std::vector<std::string> details;
        std::string columns = "Name,When,Until\n";
        Mapping mapping = {{"Name", "Title"}, {"When", "Start"}, {"Until", "End"}};
        // The order given for the import, as import-csv's --day-first gives it; 0 for none.
        int given = 0;
    };
    // This and the mapping below repeat the defaults of Case. Members are filled in order, so a
    // case that sets the last one, given, has to write out the two before it.
    const std::string columns = "Name,When,Until\n";
    const Mapping mapping = {{"Name", "Title"}, {"When", "Start"}, {"Until", "End"}};
    // With no order chosen, a date that reads both ways is not settled by a guess. It costs its
    // row even when it stands in the end column, as row 4 of that case shows, whereas an end that
    // is no date at all leaves the event in place as a moment.
    const std::string untold = " that read both ways are left out with their rows, as ";
    const std::string giveIt = " and no date order is chosen: give the order with --day-first or --month-first, or "
                               "choose the preferred date order";
    const std::string bothWays =
        "reads both day first and month first, and the file does not show which: give --day-first or --month-first";
    // Leaves Until unmapped. The import still looks at the dates of that column to find the order,
    // and checks whether a start and its Length add up to them.
    const Mapping withDuration = {{"Name", "Title"}, {"When", "Start"}, {"Length", "Duration"}};
    // 23/08/1305 reads one way and settles its column, so 01/02/2020 beside it is 1 February.
    // Another date column can settle it too, or the spans: 03/01/1850 plus 1 month gives
    // 04/01/1850 month first, from 1 March to 1 April, but not day first. So can a range that must
    // run forward: 08/04/2024 to 07/06/2024 is 8 April to 7 June, but 4 August to 6 July the other
    // way. Where the dates show nothing, or both orders, the preference decides.
    const Case cases[] = {
        {"shown by its own cells",
         ZLDateFormatDelegate::MonthDayYear,
         "A,01/02/2020,\nB,23/08/1305,\n",
         {"A 2020-02-01", "B 1305-08-23"},
         {"the dates of the column \"When\" that read both ways are read day first, as row 3 shows "
          "(\"23/08/1305\")"}},
        {"shown by the other date column",
         ZLDateFormatDelegate::DayMonthYear,
         "A,01/02/2020,01/13/2020\n",
         {"A 2020-01-02"},
         {"the dates of the column \"When\" that read both ways are read month first, as row 2 of the column "
          "\"Until\" shows (\"01/13/2020\")"}},
        {"shown by none",
         ZLDateFormatDelegate::MonthDayYear,
         "A,01/02/2020,\nB,2020-03-04,\n",
         {"A 2020-01-02", "B 2020-03-04"},
         {"the dates of the column \"When\" that read both ways are read month first, the preferred order: no "
          "date of the file shows its order"}},
        {"one way everywhere: nothing to say",
         ZLDateFormatDelegate::MonthDayYear,
         "A,13/02/2020,\nB,05/05/2020,\n",
         {"A 2020-02-13", "B 2020-05-05"},
         {}},
        {"both ways shown",
         ZLDateFormatDelegate::DayMonthYear,
         "A,23/08/1305,\nB,02/03/2020,\nC,12/25/1999,\nD,12/26/1999,12/31/1999\n",
         {"A 1305-08-23", "B 2020-03-02"},
         {"the column \"When\" holds dates day first (row 2: \"23/08/1305\") and month first (row 4: "
          "\"12/25/1999\"): it is read day first, the preferred order",
          "row 4: the start \"12/25/1999\" reads month first, not day first as its column is read",
          "row 5: the start \"12/26/1999\" reads month first, not day first as its column is read"}},
        {"shown by a date column the mapping leaves out",
         ZLDateFormatDelegate::MonthDayYear,
         "A,01/03/2024,5 months,01/08/2024\nB,03/06/2024,2 months,19/08/2024\n",
         {"A 2024-03-01", "B 2024-06-03"},
         {"the dates of the column \"When\" that read both ways are read day first, as row 3 of the column "
          "\"Until\" shows (\"19/08/2024\")"},
         "Name,When,Length,Until\n",
         withDuration},
        {"given by the spans",
         ZLDateFormatDelegate::DayMonthYear,
         "A,03/01/1850,1 month,04/01/1850\nB,09/01/1850,2 months,11/01/1850\n",
         {"A 1850-03-01", "B 1850-09-01"},
         {"the dates of the column \"When\" that read both ways are read month first, the one order in which "
          "each row's start and \"Length\" give its \"Until\""},
         "Name,When,Length,Until\n",
         withDuration},
        {"given by the spans the mapping leaves out",
         ZLDateFormatDelegate::DayMonthYear,
         "A,03/01/1850,1 month,04/01/1850\n",
         {"A 1850-03-01"},
         {"the dates of the column \"When\" that read both ways are read month first, the one order in which "
          "each row's start and \"Length\" give its \"Until\"",
          "the dates of the column \"Until\" that read both ways are read month first, the one order in which "
          "each row's start and \"Length\" give its \"Until\""},
         "Name,When,Length,Until\n",
         {{"Name", "Title"}, {"When", "Start"}, {"Until", "End"}}},
        {"shown by none, and no order chosen",
         0,
         "A,01/02/2020,\nB,2020-03-04,\nC,2020-03-04,05/06/2020\n",
         {"B 2020-03-04"},
         {"the dates of the column \"When\"" + untold + "no date of the file shows its order" + giveIt,
          "the dates of the column \"Until\"" + untold + "no date of the file shows its order" + giveIt,
          "row 2: the start \"01/02/2020\" " + bothWays, "row 4: the end \"05/06/2020\" " + bothWays}},
        {"refused in either order, and no order chosen: named for what it holds",
         0,
         "A,2020-03-04,05/06/2020 or so\nB,01/02/2020 or so,\nC,2020-03-04,02/03/2021 - 01/02/2021\n"
         "D,2020-03-04,May 2021 or so\n",
         {"A 2020-03-04", "C 2020-03-04", "D 2020-03-04"},
         {"row 3: the start \"01/02/2020 or so\" is not all a date: \"or so\" is left unread",
          "row 2, End: '05/06/2020 or so' is not all a date: \"or so\" is left unread",
          "row 4, End: '02/03/2021 - 01/02/2021' is a range that ends before it starts",
          "row 5, End: 'May 2021 or so' is not all a date: \"or so\" is left unread"}},
        {"a range shows the order of its date that reads one way only, and no order chosen",
         0,
         "A,1850-01-01,12/10/1850 - 02/28/1851\n"
         "B,1401-01-01,\"bc 12/10/5671303, 23:11:11 – A.D. 02/28/1401, 1:15:15\"\n",
         {"A 1850-01-01", "B 1401-01-01"},
         {}},
        {"a range that runs forward in one order only shows that order",
         0,
         "A,1850-01-01,Between 08/04/2024 and 07/06/2024\n",
         {"A 1850-01-01"},
         {}},
        {"the columns left out show both orders, and no order chosen",
         0,
         "A,01/02/2020,13/01/2020,01/13/2020\n",
         {},
         {"the dates of the column \"When\"" + untold + "the file's other dates show both orders" + giveIt,
          "row 2: the start \"01/02/2020\" " + bothWays},
         "Name,When,Seen,Told\n",
         {{"Name", "Title"}, {"When", "Start"}}},
        {"given for the import, over the preference and the file",
         ZLDateFormatDelegate::MonthDayYear,
         "A,01/02/2020,\nB,12/25/1999,\n",
         {"A 2020-02-01"},
         {"the dates of the column \"When\" that read both ways are read day first, as --day-first gives",
          "row 3: the start \"12/25/1999\" reads month first, not day first as its column is read"},
         columns,
         mapping,
         ZLDateFormatDelegate::DayMonthYear},
        {"the columns left out show both orders",
         ZLDateFormatDelegate::MonthDayYear,
         "A,01/02/2020,13/01/2020,01/13/2020\n",
         {"A 2020-01-02"},
         {"the dates of the column \"When\" that read both ways are read month first, the preferred order: the "
          "file's other dates show both orders"},
         "Name,When,Seen,Told\n",
         {{"Name", "Title"}, {"When", "Start"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The preference has to be set before the import and is put back at the end of each case,
        // so it does not leak into the next.
        const DatePreference order(c.preference);
        auto document = CsvDocument();
        // An order given for the import outranks both the preference and what the file shows. In
        // that case 01/02/2020 is 1 February although month first is preferred, and 12/25/1999 is
        // refused although it can be read.
        document->SetCsvDayMonthOrder(c.given);
        Import(*document, c.columns + c.rows, c.mapping);
        std::vector<std::string> titles;
        for (const auto& [id, event] : document->GetTimeline()->GetEvents()) {
            titles.push_back(event->GetTitle() + " " + RangeOf(*document, event).substr(0, 10));
        }
        std::sort(titles.begin(), titles.end());
        EXPECT_EQ(titles, c.titles);
        EXPECT_EQ(document->GetCsvImportReport().Details(), c.details);
    }
}

// A spreadsheet writes a year with two digits beside a day and a month, or a day with no
// separators; the import does not take them for the first century or the year 18,500,301, and
// names each row as it names the cells it cannot read, saying how to write the year without
// guessing its century. A year written alone is a year, as history files write them; years of
// three or four digits, years with their era and signed years read as ever.
TEST_F(CsvImportTest, ShortYearsBesideADayAndAMonthAndCompactNumbersAreNamedInTheReport)
{
    // Month first is preferred, and "12/25/99" shows the same, as 25 is no month. The order is
    // thus settled, and it is the year that keeps these rows out.
    const DatePreference order(ZLDateFormatDelegate::MonthDayYear);
    auto document = CsvDocument();
    Import(*document,
           "Name,When,Until\n"
           "A,12/25/99,\n"
           "B,3/5/21,\n"
           "C,5-Mar-21,\n"
           "D,18500301,\n"
           "E,May 5,\n"
           "F,7,\n"
           "G,12000 BC,\n"
           "H,25000 AD,\n"
           "I,999,\n"
           "J,1/2/1850,1/2/99\n"
           "K,123456,\n"
           "L,25.12.21,\n",
           {{"Name", "Title"}, {"When", "Start"}, {"Until", "End"}});
    const ZLCsvImportReport& report = document->GetCsvImportReport();
    EXPECT_EQ(report.Summary(), "5 of 12 rows imported");
    // "1/2/99" is refused whichever way it reads: the column "Until" has no order to tell.
    EXPECT_EQ(report.Details(),
              (std::vector<std::string>{
                  "the dates of the column \"When\" that read both ways are read month first, as row 2 shows "
                  "(\"12/25/99\")",
                  "row 2: the start \"12/25/99\" has a year of two digits: write the year in full",
                  "row 3: the start \"3/5/21\" has a year of two digits: write the year in full",
                  "row 4: the start \"5-Mar-21\" has a year of two digits: write the year in full",
                  "row 5: the start \"18500301\" has a year of 8 digits: write it as a date (1850-03-01) or with its "
                  "era",
                  "row 6: the start \"May 5\" names no year: add its year",
                  "row 12: the start \"123456\" has a year of 6 digits: write it with its era",
                  "row 13: the start \"25.12.21\" has a year of two digits: write the year in full",
                  "row 11, End: '1/2/99' has a year of two digits: write the year in full",
              }));
    const ZLEvent* far = EventTitled(*document, "G");
    ASSERT_NE(far, nullptr);
    // A year of five digits makes the text one character longer, so 14 characters are taken to
    // reach the hour.
    EXPECT_EQ(RangeOf(*document, far).substr(0, 14), "12000-01-01 00");
    ASSERT_NE(EventTitled(*document, "H"), nullptr);
    ASSERT_NE(EventTitled(*document, "I"), nullptr);
    const ZLEvent* seven = EventTitled(*document, "F");
    ASSERT_NE(seven, nullptr);
    // A start that names a year stands for its first moment. With an empty end cell the event does
    // not cover the year but is a moment on 1 January.
    EXPECT_EQ(RangeOf(*document, seven), "0007-01-01 00:00:00 AD - 0007-01-01 00:00:00 AD");
    const ZLEvent* j = EventTitled(*document, "J");
    ASSERT_NE(j, nullptr);
    EXPECT_EQ(Start(*document, j), End(*document, j)) << "an end that does not read is no length";
}

// The rows of a history file as history sites write them: years alone, approximate, between
// two years, with their era or a minus, and days and ranges of days. Every row comes in at its
// years, under either date preference; an end written as a range gives the range's end.
TEST_F(CsvImportTest, AHistoryFileImportsEveryRowAtItsYears)
{
    // range holds the start and the end as RangeOf writes them; a moment has two equal halves.
    struct Row {
        const char* title;
        const char* start;
        const char* end;
        const char* range;
    };
    // A range in the start cell gives its first date and one in the end cell its last, so "Between
    // 47 and 50" in both runs from year 47 to the start of year 51. Years BC count down, so "-54"
    // as an end closes at the start of 53 BC. Smithfield has a range as its start and an empty
    // cell in the mapped end column, and becomes a moment on the first day of the range.
    const Row rows[] = {
        {"Roman conquest of Britain", "43", "", "0043-01-01 00:00:00 AD - 0043-01-01 00:00:00 AD"},
        {"Boudica defeated", "61", "", "0061-01-01 00:00:00 AD - 0061-01-01 00:00:00 AD"},
        {"Vesuvius", "c. 79", "", "0079-01-01 00:00:00 AD - 0079-01-01 00:00:00 AD"},
        {"Londinium founded", "Between 47 and 50", "Between 47 and 50",
         "0047-01-01 00:00:00 AD - 0051-01-01 00:00:00 AD"},
        {"Caesar lands", "55 BC", "", "0055-01-01 00:00:00 BC - 0055-01-01 00:00:00 BC"},
        {"Caesar lands again", "-55", "-54", "0055-01-01 00:00:00 BC - 0053-01-01 00:00:00 BC"},
        {"Treaty of Wedmore", "c. 886", "", "0886-01-01 00:00:00 AD - 0886-01-01 00:00:00 AD"},
        {"Alfred dies", "26 oct 899", "", "0899-10-26 00:00:00 AD - 0899-10-26 00:00:00 AD"},
        {"Peasants' Revolt", "13 jun 1381", "Between 25 jun 1381 and 26 jun 1381",
         "1381-06-13 00:00:00 AD - 1381-06-27 00:00:00 AD"},
        {"Smithfield", "Between 25 jun 1381 and 26 jun 1381", "",
         "1381-06-25 00:00:00 AD - 1381-06-25 00:00:00 AD"},
        {"Ides of March", "-0043-03-15", "", "0043-03-15 00:00:00 BC - 0043-03-15 00:00:00 BC"},
        {"Caesar returns", "c. -54", "", "0054-01-01 00:00:00 BC - 0054-01-01 00:00:00 BC"},
    };
    std::string text = "Event,Year,Until\n";
    std::vector<std::string> expected;
    for (const Row& row : rows) {
        text += std::string(row.title) + "," + row.start + "," + row.end + "\n";
        expected.push_back(std::string(row.title) + ": " + row.range);
    }
    std::sort(expected.begin(), expected.end());
    // Days are written with the month's name or with the year first, so they read one way, and
    // neither preference may change a row or add a line to the report.
    for (const int preference : {ZLDateFormatDelegate::DayMonthYear, ZLDateFormatDelegate::MonthDayYear}) {
        SCOPED_TRACE(preference);
        const DatePreference order(preference);
        auto document = CsvDocument();
        Import(*document, text, {{"Event", "Title"}, {"Year", "Start"}, {"Until", "End"}});
        EXPECT_EQ(document->GetCsvImportReport().Summary(), "12 of 12 rows imported");
        EXPECT_TRUE(document->GetCsvImportReport().Details().empty());
        std::vector<std::string> described;
        for (const auto& [id, event] : document->GetTimeline()->GetEvents()) {
            described.push_back(event->GetTitle() + ": " + RangeOf(*document, event));
        }
        std::sort(described.begin(), described.end());
        EXPECT_EQ(described, expected);
    }
}

// One start cell with what must come of it. start and reason exclude each other: a case with a
// start expects an event and no line in the report, and one with a reason expects the line and no
// event.
struct CellCase {
    const char* cell;
    // The event's start, or the reason its row is named.
    const char* start;
    const char* reason;
    // The event's end, where the cell writes a range of its own.
    const char* end = nullptr;
};

// A start cell gives the event exactly what it says, or its row is named with a true reason:
// never a coarser precision, another date or the other era. The forms spreadsheets, databases
// and history sites write read whole; what leaves a part unread is named with that part.
TEST_F(CsvImportTest, AStartCellIsReadWholeOrNamedWithWhatItLeavesUnread)
{
    // Times are kept as written: a zone or an offset is passed over and shifts nothing, so
    // 13:45:00+02:00 stays 13:45. A month alone starts on its 1st and a year on 1 January. A range
    // in the cell sets the end too; its last day counts in full, so "5-6 May 2024" ends at
    // 2024-05-07, and 24:00 is midnight of the next day. Where just a part reads, the report
    // quotes the rest and the part that did read is not used.
    const CellCase cases[] = {
        {"2024-01-02T13:45:00", "2024-01-02 13:45:00 AD", nullptr},
        {"2024-01-02T13:45", "2024-01-02 13:45:00 AD", nullptr},
        {"2024-01-02T13:45:00.5Z", "2024-01-02 13:45:00 AD", nullptr},
        {"2024-01-02T13:45:00+02:00", "2024-01-02 13:45:00 AD", nullptr},
        {"March 5th, 1850", "1850-03-05 00:00:00 AD", nullptr},
        {"1st May 1850", "1850-05-01 00:00:00 AD", nullptr},
        {"May 1st 1850", "1850-05-01 00:00:00 AD", nullptr},
        {"2024-01-02 1:45 p.m.", "2024-01-02 13:45:00 AD", nullptr},
        {"1850/03", "1850-03-01 00:00:00 AD", nullptr},
        {"1850-3", "1850-03-01 00:00:00 AD", nullptr},
        {"03/1850", "1850-03-01 00:00:00 AD", nullptr},
        {"12/1850", "1850-12-01 00:00:00 AD", nullptr},
        {"500 BCE", "0500-01-01 00:00:00 BC", nullptr},
        {"-500", "0500-01-01 00:00:00 BC", nullptr},
        {"-1850-03-15", "1850-03-15 00:00:00 BC", nullptr},
        {"15 March 1944 BC 12:30", "1944-03-15 12:30:00 BC", nullptr},
        {"44 BCE", "0044-01-01 00:00:00 BC", nullptr},
        {"44 B.C.", "0044-01-01 00:00:00 BC", nullptr},
        {"AD 44", "0044-01-01 00:00:00 AD", nullptr},
        {"44 CE", "0044-01-01 00:00:00 AD", nullptr},
        {"ca. 1850", "1850-01-01 00:00:00 AD", nullptr},
        {"1850?", "1850-01-01 00:00:00 AD", nullptr},
        {"Q1 2024", nullptr, "is not all a date: \"Q1\" is left unread"},
        {"Spring 1850", nullptr, "is not all a date: \"Spring\" is left unread"},
        // Pieces the date stands between are quoted apart, never joined into words the cell lacks.
        {"Spring 1850 and later", nullptr, "is not all a date: \"Spring \u2026 and later\" is left unread"},
        {"5 March 1850 morning - evening 10:00", nullptr, "is not all a date: \"morning - evening\" is left unread"},
        {"1850-03-05/1850-03-07", nullptr, "is not all a date: \"/1850-03-07\" is left unread"},
        {"5 Sept 2021", "2021-09-05 00:00:00 AD", nullptr},
        {"5 Mar. 1850", "1850-03-05 00:00:00 AD", nullptr},
        {"15 March 44 BC, 12:30", "0044-03-15 12:30:00 BC", nullptr},
        {"c. -55", "0055-01-01 00:00:00 BC", nullptr},
        {"c. -1 March 1850", nullptr, "is not all a date: \"-\" is left unread"},
        {"-1 March 1850", nullptr, "is not all a date: \"-\" is left unread"},
        {"today", nullptr, "names the day it is read, not a date"},
        {"March 5th", nullptr, "names no year: add its year"},
        {"Between 1850 and 1840", nullptr, "is a range that ends before it starts"},
        {"5th of March 1850", "1850-03-05 00:00:00 AD", nullptr},
        {"2nd of January 2024", "2024-01-02 00:00:00 AD", nullptr},
        {"2. Jan. 2024", "2024-01-02 00:00:00 AD", nullptr},
        {"Jan-24", nullptr, "has a year of two digits: write the year in full"},
        {"Jan.-24", nullptr, "has a year of two digits: write the year in full"},
        {"November 38", nullptr, "has a year of two digits: write the year in full"},
        {"924 after 17 jul 924", nullptr, "is not all a date: \"after 17 jul 924\" is left unread"},
        {"924 after 5th-6th jul 924", nullptr, "is not all a date: \"after 5th-6th jul 924\" is left unread"},
        {"1,5 million BC", nullptr,
         "has a comma in the number \"1,5\": write a decimal point (\"1.5\") or the year in digits"},
        {"2,5 billion BC", nullptr,
         "has a comma in the number \"2,5\": write a decimal point (\"2.5\") or the year in digits"},
        {"1850 12:30", nullptr, "gives a time but no day: write the day, or leave the time out"},
        {"March 1850 10:00", nullptr, "gives a time but no day: write the day, or leave the time out"},
        {"44 BC 12:30", nullptr, "gives a time but no day: write the day, or leave the time out"},
        {"1688/9", nullptr, "may be a dual-dated year (\"1688/9\"): write one year, or a month as \"1688/09\""},
        // A time range whose second time is none, in a cell that is no date: no side of the
        // range is quoted as if the cell held it.
        {"4645 june 26 5:31-93:00 or so", nullptr,
         "could not be read: it is no date in a form the import reads, such as \"5 March 1850\" or \"1850-03-05\""},
        // A time past the day's end is as unread as the words after it.
        {"2024-01-02 09:00-99:00 or so", nullptr, "is not all a date: \"99:00 or so\" is left unread"},
        {"2024-01-02 09:00-24:30 or so", nullptr, "is not all a date: \"24:30 or so\" is left unread"},
        {"2024-01-02 24:30 or so", nullptr, "is not all a date: \"24:30 or so\" is left unread"},
        // A range the cell writes is the event's.
        {"2024-01-02 09:00-17:00", "2024-01-02 09:00:00 AD", nullptr, "2024-01-02 17:00:00 AD"},
        {"5th-6th May 2024", "2024-05-05 00:00:00 AD", nullptr, "2024-05-07 00:00:00 AD"},
        {"5-6 May 2024", "2024-05-05 00:00:00 AD", nullptr, "2024-05-07 00:00:00 AD"},
        {"May 5-6, 2024", "2024-05-05 00:00:00 AD", nullptr, "2024-05-07 00:00:00 AD"},
        {"1 May 2024 - 3 May 2024", "2024-05-01 00:00:00 AD", nullptr, "2024-05-04 00:00:00 AD"},
        {"2024-01-02 09:00-08:00", nullptr, "is a range that ends before it starts"},
        {"2024-01-02 09:00-99:00", nullptr, "is not all a date: \"99:00\" is left unread"},
        {"2024-01-02 09:00-24:03", nullptr, "is not all a date: \"24:03\" is left unread"},
        {"2024-01-02 09:00-24:00", "2024-01-02 09:00:00 AD", nullptr, "2024-01-03 00:00:00 AD"},
        // Zones, as mail, web servers and logs write them, are left aside.
        {"2024-01-02 13:45:00 UTC", "2024-01-02 13:45:00 AD", nullptr, "2024-01-02 13:45:00 AD"},
        {"Tue, 02 Jan 2024 13:45:00 GMT", "2024-01-02 13:45:00 AD", nullptr},
        {"2024-01-02 13:45:00 +0000", "2024-01-02 13:45:00 AD", nullptr},
        {"January 2, 2024 at 1:45 PM", "2024-01-02 13:45:00 AD", nullptr},
        // No-break spaces and the minus sign.
        {"55\u00a0BC", "0055-01-01 00:00:00 BC", nullptr},
        {"14\u00a0October\u00a01066", "1066-10-14 00:00:00 AD", nullptr},
        {"2024-01-02 1:45\u202fPM", "2024-01-02 13:45:00 AD", nullptr},
        {"\u221255", "0055-01-01 00:00:00 BC", nullptr},
    };
    std::string text = "Name,When\n";
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // The title carries the row's number, index + 2 below the header, which is also what the
        // report prints. The cell stands in quotes because some of the texts hold commas.
        text += "Row " + std::to_string(i + 2) + ",\"" + cases[i].cell + "\"\n";
    }
    auto document = CsvDocument();
    // No end column is mapped, so a range written in the start cell can set the event's end. In
    // the history rows above, the end column was mapped and an empty cell there made a moment of
    // such a row.
    Import(*document, text, {{"Name", "Title"}, {"When", "Start"}});
    std::vector<std::string> reasons;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const CellCase& c = cases[i];
        SCOPED_TRACE(c.cell);
        const ZLEvent* event = EventTitled(*document, "Row " + std::to_string(i + 2));
        if (c.start) {
            ASSERT_NE(event, nullptr);
            EXPECT_EQ(RangeOf(*document, event).substr(0, 22), c.start);
            // A case without an end leaves the event's length unchecked; a null here does not
            // claim that the event is a moment.
            if (c.end) {
                EXPECT_EQ(RangeOf(*document, event).substr(25, 22), c.end);
            }
        } else {
            EXPECT_EQ(event, nullptr);
            reasons.push_back("row " + std::to_string(i + 2) + ": the start \"" + c.cell + "\" " + c.reason);
        }
    }
    // The list is compared whole, so a row that came in and was complained about as well would
    // fail here.
    EXPECT_EQ(document->GetCsvImportReport().Details(), reasons);

    // On an axis of numbers a cell is all one number or is named, never taken for 0 or for
    // the number it begins with.
    auto pages = CsvDocument(Axes::Pages);
    // "12 pages" begins with a number and "Chapter 12" ends with one, yet both are quoted in full
    // as unread. A alone is imported.
    Import(*pages, "Name,From\nA,12\nB,Chapter 12\nC,ongoing\nD,12 pages\n", {{"Name", "Title"}, {"From", "Start"}});
    EXPECT_EQ(pages->GetCsvImportReport().Details(),
              (std::vector<std::string>{"row 3: the start \"Chapter 12\" is not all a number: \"Chapter 12\" is left "
                                        "unread",
                                        "row 4: the start \"ongoing\" could not be read: "
                                            "it is no date in a form the import reads, such as \"5 March 1850\" or \"1850-03-05\"",
                                        "row 5: the start \"12 pages\" is not all a number: \"12 pages\" is left "
                                        "unread"}));
    EXPECT_EQ(pages->GetTimeline()->GetEvents().size(), 1u);
}

// A person and a place of one name: each role relates the entity of its own type, made there
// when the type has none, whichever other type holds the name; and the timeline keeps both
// through every file form.
TEST_F(CsvImportTest, ARolesNamesAreLookedUpWithinItsEntityType)
{
    auto document = CsvDocument();
    {
        auto group = document->OpenEventGroup();
        // Rome exists as a place beforehand. Observer relates persons and Place relates places, so
        // the row "Show" needs a second Rome for its Who cell, while its Where cell takes this
        // one.
        document->GetTimeline()->CreateEntity("Rome", TypeNamed(*document, "Place")->GetId());
    }
    testing::internal::CaptureStdout();
    Import(*document,
           "Name,When,Who,Where\n"
           "Visit,2016-03-04,Victoria,\n"
           "Stay,2016-03-05,,Victoria\n"
           "Show,2016-03-06,Rome,Rome\n",
           {{"Name", "Title"}, {"When", "Start"}, {"Who", "Observer"}, {"Where", "Place"}});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(document->GetCsvImportReport().Details().empty());
    const ZLRole* observer = RoleNamed(*document, "Observer");
    const ZLRole* place = RoleNamed(*document, "Place");
    // Gives the name and type of the one entity related through the role, or the count when there
    // is not exactly one, so that a missing or doubled relation can be read in the failure
    // message.
    const auto typeOf = [&](const ZLEvent* event, const ZLRole* role) {
        const std::vector<ZLRelationship*> related = event->GetRelationshipsForRole(role);
        return related.size() == 1 ? related.front()->GetEntity()->GetName() + " " +
                                         related.front()->GetEntity()->GetEntityType()->GetName()
                                   : std::to_string(related.size()) + " entities";
    };
    EXPECT_EQ(typeOf(EventTitled(*document, "Visit"), observer), "Victoria Person");
    EXPECT_EQ(typeOf(EventTitled(*document, "Stay"), place), "Victoria Place");
    EXPECT_EQ(typeOf(EventTitled(*document, "Show"), observer), "Rome Person");
    EXPECT_EQ(typeOf(EventTitled(*document, "Show"), place), "Rome Place");
    // Victoria as a person and as a place, Rome as the place made above and as a new person: four.
    // A fifth would mean that the Rome already there was not used.
    EXPECT_EQ(document->GetTimeline()->GetEntities().size(), 4u);

    // A file form that found entities by name alone would join the two of one name on loading, so
    // each form is written, opened again and asked for the types.
    for (const char* name : {"kept.zellzip", "kept.zell2", "kept.zellxml"}) {
        SCOPED_TRACE(name);
        ErrorReport error;
        ASSERT_EQ(document->WriteTimelineFile(PathFor(name), error), 0) << error.message;
        auto reopened = Open(PathFor(name), false, error);
        ASSERT_NE(reopened, nullptr) << error.message;
        EXPECT_EQ(typeOf(EventTitled(*reopened, "Visit"), RoleNamed(*reopened, "Observer")), "Victoria Person");
        EXPECT_EQ(typeOf(EventTitled(*reopened, "Stay"), RoleNamed(*reopened, "Place")), "Victoria Place");
        EXPECT_EQ(typeOf(EventTitled(*reopened, "Show"), RoleNamed(*reopened, "Observer")), "Rome Person");
        EXPECT_EQ(typeOf(EventTitled(*reopened, "Show"), RoleNamed(*reopened, "Place")), "Rome Place");
    }
}

// The export writes each parent as its id ("2"), and a title may be a number too: a Parent
// cell names the row whose unique id it is before any row of that title, wherever the rows
// stand, so one file always imports the same way.
TEST_F(CsvImportTest, AParentCellNamesTheRowOfThatUniqueIdBeforeAnyRowOfThatTitle)
{
    // The chapter is titled 2 and has the id 3, while the part has the id 2. The scene's Parent
    // cell says 2 and must mean the part. The ranges agree: the scene runs from 20 to 30, inside
    // the part's 10 to 50 and outside the chapter's 60 to 90.
    const std::string book = "1,Book,1,100,\n";
    const std::string part = "2,Part,10,50,1\n";
    const std::string chapter = "3,2,60,90,1\n";
    const std::string scene = "2.1,Scene,20,30,2\n";
    // The orders put the part before the chapter, then after it, then the child above both. A
    // lookup that took the first or the last match, id or title alike, would fail in at least one
    // of them.
    for (const std::string& rows : {book + part + chapter + scene, book + chapter + part + scene,
                                    scene + chapter + part + book}) {
        SCOPED_TRACE(rows);
        auto document = CsvDocument(Axes::Pages);
        Import(*document, "Id,Name,From,To,Up\n" + rows,
               {{"Id", "Unique ID"}, {"Name", "Title"}, {"From", "Start"}, {"To", "End"}, {"Up", "Parent"}});
        const ZLEvent* parent = EventTitled(*document, "Scene")->GetParent();
        ASSERT_NE(parent, nullptr);
        EXPECT_EQ(parent->GetTitle(), "Part");
        EXPECT_EQ(EventTitled(*document, "2")->GetParent(), EventTitled(*document, "Book"));
    }
}

// A Parent cell places its child only under the one row it names: a title that several rows
// share names none of them, and a row naming itself or closing a loop of parents is named. Such
// a child stays at the top level, and no event is stretched over a child it did not ask for.
TEST_F(CsvImportTest, AParentCellThatNamesNoOneOtherRowIsNamedAndItsChildStaysAtTheTop)
{
    struct Case {
        const char* name;
        std::string rows;
        // Each event's title, first day, day after its end and parent's title, sorted.
        std::vector<std::string> events;
        std::vector<std::string> details;
    };
    const std::string all = "2024-01-01,2024-01-31";
    // Seven rows of one title, rows 2 to 8, are more than the report lists: it names five of them
    // and adds "and 2 more".
    std::string sevenActs;
    for (int i = 0; i < 7; ++i) {
        sevenActs += ",Act," + all + ",\n";
    }
    // A unique id is looked up before a title, so a shared title is no obstacle once one row has
    // it as its id. Parents are set in row order, which decides who gives way in a loop: when Act
    // 1 and Act 2 name each other, row 2 gets its parent, and row 3 would close the loop, so it
    // stays at the top and the report spells out the way round, rows 3, 2 and 3. A title whose row
    // was left out is named with that row.
    const Case cases[] = {
        {"a title two rows share",
         ",Act 1,2024-01-01,2024-01-31,\n,Act 1,2025-01-01,2025-01-31,\n,Scene,2024-01-15,,Act 1\n",
         {"Act 1 2024-01-01 2024-02-01 (top)", "Act 1 2025-01-01 2025-02-01 (top)",
          "Scene 2024-01-15 2024-01-15 (top)"},
         {"row 4, Parent: 'Act 1' is the title of rows 2 and 3: give the parent a unique id and name that"}},
        {"a shared title that is also a unique id",
         "a,Act 1,2024-01-01,2024-01-31,\nAct 1,Act 1,2025-01-01,2025-01-31,\n,Scene,2025-01-01,2025-01-31,Act 1\n",
         {"Act 1 2024-01-01 2024-02-01 (top)", "Act 1 2025-01-01 2025-02-01 (top)",
          "Scene 2025-01-01 2025-02-01 Act 1"},
         {}},
        {"its own row", ",Act 1," + all + ",Act 1\n",
         {"Act 1 2024-01-01 2024-02-01 (top)"},
         {"row 2, Parent: 'Act 1' names its own row"}},
        {"two rows naming each other", ",Act 1," + all + ",Act 2\n,Act 2," + all + ",Act 1\n",
         {"Act 1 2024-01-01 2024-02-01 Act 2", "Act 2 2024-01-01 2024-02-01 (top)"},
         {"row 3, Parent: 'Act 1' makes a loop of parents (rows 3, 2 and 3)"}},
        {"a loop of three", ",A," + all + ",C\n,B," + all + ",A\n,C," + all + ",B\n",
         {"A 2024-01-01 2024-02-01 C", "B 2024-01-01 2024-02-01 A", "C 2024-01-01 2024-02-01 (top)"},
         {"row 4, Parent: 'B' makes a loop of parents (rows 4, 3, 2 and 4)"}},
        {"a title seven rows share", sevenActs + ",Scene,2024-01-15,,Act\n",
         {"Act 2024-01-01 2024-02-01 (top)", "Act 2024-01-01 2024-02-01 (top)", "Act 2024-01-01 2024-02-01 (top)",
          "Act 2024-01-01 2024-02-01 (top)", "Act 2024-01-01 2024-02-01 (top)", "Act 2024-01-01 2024-02-01 (top)",
          "Act 2024-01-01 2024-02-01 (top)", "Scene 2024-01-15 2024-01-15 (top)"},
         {"row 9, Parent: 'Act' is the title of rows 2, 3, 4, 5, 6 and 2 more: give the parent a unique id and name "
          "that"}},
        {"a title whose only row was left out", ",Act 1,someday,,\n,Scene,2024-01-15,,Act 1\n",
         {"Scene 2024-01-15 2024-01-15 (top)"},
         {"row 2: the start \"someday\" could not be read: "
             "it is no date in a form the import reads, such as \"5 March 1850\" or \"1850-03-05\"",
          "row 3, Parent: 'Act 1' names row 2, which was left out"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto document = CsvDocument();
        Import(*document, "Id,Name,From,To,Up\n" + c.rows,
               {{"Id", "Unique ID"}, {"Name", "Title"}, {"From", "Start"}, {"To", "End"}, {"Up", "Parent"}});
        std::vector<std::string> events;
        for (const auto& [id, event] : document->GetTimeline()->GetEvents()) {
            // The end is the first moment after the last day, so an end cell of 2024-01-31 shows
            // as 2024-02-01. Offset 25 skips the 22 characters of the start and the 3 of the
            // joint.
            const std::string range = RangeOf(*document, event);
            events.push_back(event->GetTitle() + " " + range.substr(0, 10) + " " + range.substr(25, 10) + " " +
                             (event->GetParent() ? event->GetParent()->GetTitle() : "(top)"));
        }
        std::sort(events.begin(), events.end());
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(document->GetCsvImportReport().Details(), c.details);
    }
}

// An untitled event's row is left out of the import, and its child's Parent cell names that
// row by its unique id: the child comes in at the top level and its cell is named, instead of
// going under an event whose title is that id and stretching it over the child's dates.
TEST_F(CsvImportTest, AParentCellNamingARowLeftOutIsNamedAndNeverTakenForATitle)
{
    auto original = CsvDocument();
    // An event without a title can be added and is exported as a row, but the import leaves that
    // row out. The third event is titled 1, which is also the display id of the untitled one, so
    // the Parent cell of Kid could be taken for either.
    ZLEvent* untitled = original->AddEvent("", "", "", false, "2016-03-01", "1 day", "{}");
    ASSERT_NE(untitled, nullptr);
    original->AddEvent("Kid", "", Id(untitled), false, "2016-03-01", "1 day", "{}");
    original->AddEvent("1", "", "", false, "2017-06-01", "1 day", "{}");
    ASSERT_EQ(untitled->GetDisplayId(), "1");
    ASSERT_TRUE(original->ExportCsv(PathFor("kid.csv"), 1, true, true));
    const std::string text = ReadFile(PathFor("kid.csv"));
    // Rows come in the order of the events' ids: find them.
    const std::vector<std::string> lines = FMLibrary::SplitString(text, "\n");
    const auto rowOf = [&](const std::string& start) {
        for (std::size_t index = 0; index < lines.size(); ++index) {
            if (lines[index].starts_with(start)) {
                return std::to_string(index + 1);
            }
        }
        return std::string("none");
    };
    const std::string untitledRow = rowOf("\"1\",\"\",");
    const std::string kidRow = rowOf("\"1.1\",\"Kid\",");

    auto copy = CsvDocument();
    // End Date is not mapped, so the length of each event comes from Duration alone.
    Import(*copy, text,
           {{"EventID", "Unique ID"}, {"Title", "Title"}, {"Start Date", "Start"}, {"Duration", "Duration"},
            {"Parent", "Parent"}});
    const ZLEvent* kid = EventTitled(*copy, "Kid");
    const ZLEvent* one = EventTitled(*copy, "1");
    ASSERT_TRUE(kid && one) << text;
    EXPECT_EQ(kid->GetParent(), nullptr);
    EXPECT_TRUE(one->GetChildren().empty());
    // Had Kid gone under this event, it would have had to reach back from June 2017 to March 2016
    // to cover its child.
    EXPECT_EQ(End(*copy, one) - Start(*copy, one), kDay) << "the event titled \"1\" keeps its own day";
    // Kid and the event titled 1. The untitled event did not come in, and no placeholder was made
    // for a parent.
    EXPECT_EQ(copy->GetTimeline()->GetEvents().size(), 2u);
    EXPECT_EQ(copy->GetCsvImportReport().Details(),
              (std::vector<std::string>{"row " + untitledRow + ": the title is empty",
                                        "row " + kidRow + ", Parent: '1' names row " + untitledRow +
                                            ", which was left out"}))
        << text;
}

}
