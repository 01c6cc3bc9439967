// sync-scrivener on projects whose items hold values the events cannot hold, or none: what the
// user wrote in the project stays as written, and later changes on either side still flow.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "Library/FMStringUtilities.h"
#include "Library/Guid.h"
#include "Mac/App/AppFixture.h"
#include "Mac/App/Program/ZLCliProgramTest.h"
#include "Model/Calendar/ZLTimeSpan.h"
#include "Model/Calendar/ZLDatePrecision.h"
#include "Model/Ranges/ZLRangePosition.h"
#include "Model/Ranges/ZLRangeValue.h"
#include "Model/SyncRecords/ZLSyncData.h"
#include "Model/SyncRecords/ZLSyncLink.h"
#include "Model/SyncRecords/ZLSyncSettings.h"
#include "Model/Template/ZLEntityType.h"
#include "Model/ZLEntity.h"
#include "Model/ZLEvent.h"
#include "Model/ZLNamedColor.h"
#include "Support/ScrivenerFixtures.h"
#include "Sync/ZLSyncManager.h"

namespace {

using ZellTest::ProgramRun;
using ZellTest::ZLCliEndToEndTest;

const char* const kProjectId = "5D1F7E2A-3B4C-4D5E-8F60-718293A4B5C6";
// The built-in template's date axis.
const char* const kStartKey = "Start_B327CAD3-1CE1-475E-8F7A-C709D294EF2E";
const char* const kEndKey = "End_B327CAD3-1CE1-475E-8F7A-C709D294EF2E";

// A novel of one item per title, each with the texts of its own text fields (field id -> text),
// the fields declared as (id, title); an item given no text has no MetaData at all.
std::string NovelText(const std::vector<std::pair<std::string, std::map<std::string, std::string>>>& items,
                      const std::vector<std::pair<std::string, std::string>>& fields)
{
    std::string binder;
    int number = 0;
    for (const auto& [title, texts] : items) {
        char uuid[40];
        std::snprintf(uuid, sizeof uuid, "C0000000-0000-4000-8000-%012d", ++number);
        binder += std::string("<BinderItem UUID=\"") + uuid + "\" Type=\"Text\"><Title>" + title + "</Title>";
        if (!texts.empty()) {
            binder += "<MetaData><CustomMetaData>";
            for (const auto& [fieldId, text] : texts)
                binder += "<MetaDataItem><FieldID>" + fieldId + "</FieldID><Value>" + text + "</Value></MetaDataItem>";
            binder += "</CustomMetaData></MetaData>";
        }
        binder += "</BinderItem>\n";
    }
    std::string declared;
    for (const auto& [fieldId, fieldTitle] : fields) {
        declared += "<MetaDataField ID=\"" + fieldId + "\" Type=\"Text\" Wraps=\"No\"><Title>" + fieldTitle +
                    "</Title></MetaDataField>";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ScrivenerProject Version=\"2.0\">\n<Binder>\n"
           "<BinderItem UUID=\"0D8F8B0C-1A2B-4C3D-8E4F-5A6B7C8D9E0F\" Type=\"DraftFolder\"><Title>Draft</Title>"
           "<Children>\n" +
           binder +
           "</Children></BinderItem>\n"
           "<BinderItem UUID=\"2C3D4E5F-6071-4283-94A5-B6C7D8E9F0A1\" Type=\"TrashFolder\"><Title>Trash</Title>"
           "</BinderItem>\n</Binder>\n"
           "<LabelSettings><Labels><Label ID=\"-1\">No Label</Label></Labels></LabelSettings>\n"
           "<StatusSettings><StatusItems><Status ID=\"-1\">No Status</Status></StatusItems></StatusSettings>\n"
           "<CustomMetaDataSettings>" + declared + "</CustomMetaDataSettings>\n"
           "<UserProjectData><ZellTimeline><UniqueSyncId>" +
           std::string(kProjectId) + "</UniqueSyncId></ZellTimeline></UserProjectData>\n</ScrivenerProject>\n";
}

// The same with one text field (a text field, "Date" unless named).
std::string NovelText(const std::vector<std::pair<std::string, const char*>>& items, const std::string& fieldId = "date",
                      const std::string& fieldTitle = "Date")
{
    std::vector<std::pair<std::string, std::map<std::string, std::string>>> texts;
    for (const auto& [title, text] : items) {
        texts.emplace_back(title, std::map<std::string, std::string>());
        if (text)
            texts.back().second[fieldId] = text;
    }
    return NovelText(texts, {{fieldId, fieldTitle}});
}

// The BinderItem element of the title without the writer's line breaks and indentation;
// "<missing>" when there is none.
std::string ItemElement(std::string project, const std::string& title)
{
    std::erase_if(project, [](char c) { return c == '\n' || c == '\t'; });
    FMLibrary::ReplaceAll(project, "    ", "");
    const std::size_t titled = project.find("<Title>" + title + "</Title>");
    if (titled == std::string::npos)
        return "<missing>";
    const std::size_t start = project.rfind("<BinderItem ", titled);
    return project.substr(start, project.find("</BinderItem>", titled) - start);
}

class ZLCliSyncValuesTest : public ZLCliEndToEndTest {
protected:
    // A timeline without events that maps the project's fields, as the settings dialog leaves it.
    std::string WriteMappedTimeline(const std::string& name, const std::map<std::string, std::string>& mapping)
    {
        auto document = NewDocument();
        document->GetTimeline()->GetSyncData(kProjectId, true)->SetSettings(ZLSyncSettings::Create(mapping, "", false));
        const std::string path = PathFor(name);
        ErrorReport error;
        EXPECT_EQ(document->WriteTimelineFile(path, error), 0) << error.message;
        return path;
    }

    // The start of the event titled so, as a date field of the project reads it.
    static std::string EventStart(const std::string& timeline, const std::string& title)
    {
        return EventValue(timeline, title, kStartKey, 1);
    }

    // What each link of the timeline records of its item: the values last synced, and the
    // fields it marks as left empty.
    static std::map<std::string, std::pair<std::map<std::string, std::string>, std::set<std::string>>> LinkRecords(
        const std::string& timeline)
    {
        ErrorReport error;
        ZellTest::RecordingDocument document(timeline, false, error);
        std::map<std::string, std::pair<std::map<std::string, std::string>, std::set<std::string>>> records;
        if (const ZLSyncData* data = document.GetTimeline()->GetSyncData(kProjectId, false)) {
            for (const ZLSyncLink* link : data->GetLinks())
                records[link->GetItemId()] = {link->GetSyncValues(), link->GetItemLeftEmpty()};
        }
        return records;
    }

    static std::string EventColor(const std::string& timeline, const std::string& title)
    {
        ErrorReport error;
        ZellTest::RecordingDocument document(timeline, false, error);
        for (ZLEvent* event : document.GetTimeline()->GetEventsSortedByStart()) {
            if (event->GetTitle() == title)
                return event->GetColor() ? event->GetColor()->GetName() : "<none>";
        }
        return "<no event>";
    }

    static void Rewrite(const std::string& path, const std::string& from, const std::string& to)
    {
        std::string text = ReadText(path);
        ASSERT_NE(text.find(from), std::string::npos) << from;
        FMLibrary::ReplaceAll(text, from, to);
        std::ofstream(path, std::ios::binary) << text;
    }

    // An event of each title, from its start text to its end text, each at the precision its
    // text names, linked to the novel's item of the same place in the list (as NovelText numbers
    // them) whose fields last synced what they show of the event (a date field as the
    // project's field of that type shows it). Each item's texts come back for NovelText, a date
    // field's as Scrivener stores it.
    struct Dated {
        const char* title;
        const char* start;
        const char* end;
    };
    std::vector<std::pair<std::string, std::map<std::string, std::string>>> WriteDatedTimeline(
        const std::string& name, const std::vector<Dated>& events, bool startIsDateField,
        const std::function<void(ZLDocument&, const std::map<std::string, ZLEvent*>&)>& arrange = {})
    {
        auto document = NewDocument();
        const std::string axisId = std::string(kStartKey).substr(6);
        ZLSyncData* data = document->GetTimeline()->GetSyncData(kProjectId, true);
        data->SetSettings(ZLSyncSettings::Create({{"Title", "title"}, {"start", kStartKey}, {"end", kEndKey}}, "", false));
        std::map<std::string, ZLEvent*> made;
        for (const Dated& dated : events) {
            ZLEvent* event = ZellTest::AddEvent(*document, dated.title, 0);
            document->SetEventsStartFromText(event->GetId().ToString(), dated.start, axisId);
            document->SetEventsEndFromText(event->GetId().ToString(), dated.end, axisId);
            made[dated.title] = document->GetTimeline()->GetEvent(event->GetId());
        }
        if (arrange)
            arrange(*document, made);
        std::vector<std::pair<std::string, std::map<std::string, std::string>>> items;
        int number = 0;
        for (const Dated& dated : events) {
            char itemId[40];
            std::snprintf(itemId, sizeof itemId, "C0000000-0000-4000-8000-%012d", ++number);
            ZLEvent* event = made.at(dated.title);
            data->AddLink(itemId, event->GetId());
            ZLSyncLink* link = data->FindLinkByItemId(itemId);
            link->SetSyncValue("Title", dated.title);
            std::map<std::string, std::string> texts;
            for (const auto& [field, key, isDate] : {std::tuple{"start", kStartKey, startIsDateField},
                                                     std::tuple{"end", kEndKey, true}}) {
                const std::string shown =
                    document->GetSyncManager()->GetEventValueText(event, key, isDate ? 1 : 0, false, 0);
                link->SetSyncValue(field, shown);
                texts[field] = isDate ? shown + " 00:00:00 +0000" : shown;
            }
            items.emplace_back(dated.title, texts);
        }
        ErrorReport error;
        EXPECT_EQ(document->WriteTimelineFile(PathFor(name), error), 0) << error.message;
        return items;
    }

    // The novel of those items, its fields "start" (a date field that shows no time, or a text
    // field) and "end" (a date field that shows no time).
    static std::string DatedNovelText(const std::vector<std::pair<std::string, std::map<std::string, std::string>>>& items,
                                      bool startIsDateField)
    {
        std::string text = NovelText(items, {{"start", "Start"}, {"end", "End"}});
        for (const char* field : {"start", "end"}) {
            if (std::string(field) == "start" && !startIsDateField)
                continue;
            FMLibrary::ReplaceAll(text, std::string("<MetaDataField ID=\"") + field + "\" Type=\"Text\" Wraps=\"No\">",
                                  std::string("<MetaDataField ID=\"") + field +
                                      "\" Type=\"Date\" Absolute=\"Yes\" DateType=\"Short\">");
        }
        return text;
    }

    // The user changes the item's date from one text to another in the project file.
    static void RetypeItemDate(const std::string& scrivx, const std::string& title, const std::string& from,
                               const std::string& to)
    {
        const std::string element = ItemElement(ReadText(scrivx), title);
        std::string edited = element;
        FMLibrary::ReplaceAll(edited, "<Value>" + from + "</Value>", "<Value>" + to + "</Value>");
        std::string text = ReadText(scrivx);
        std::erase_if(text, [](char ch) { return ch == '\n' || ch == '\t'; });
        FMLibrary::ReplaceAll(text, "    ", "");
        FMLibrary::ReplaceAll(text, element, edited);
        std::ofstream(scrivx, std::ios::binary) << text;
    }
};

TEST_F(ZLCliSyncValuesTest, ItemDatesTheEventCannotReadOrNoneStayAsTheUserWroteThem)
{
    struct Case {
        const char* title;
        const char* created;       // the item's date when --create-events makes its event
        const char* createdStart;  // where the event then starts; null where it was made
        bool createdConflict;
        const char* edited;  // what the user then types into the project
        const char* editedStart;
        bool editedConflict;
    };
    const Case cases[] = {
        {"No date", nullptr, nullptr, false, "1851-05-06", "1851-05-06", false},
        {"Empty", "", nullptr, false, "someday", nullptr, true},
        {"Left empty", "", nullptr, false, "", nullptr, false},
        {"TBD", "TBD", nullptr, true, "TBD", nullptr, true},
        // Words around the year: not all of it is a date, so it stays the user's as well.
        {"Spring", "Spring 1850", nullptr, true, "Spring 1850", nullptr, true},
        {"Decade", "1990s", nullptr, true, "1990s", nullptr, true},
        {"Ongoing", "ongoing", nullptr, true, "ongoing", nullptr, true},
        {"Dated", "1850-03-04", "1850-03-04", false, "1850-03-04", "1850-03-04", false},
        {"Cleared", "1850-03-04", "1850-03-04", false, "", "1850-03-04", false},
    };
    std::vector<std::pair<std::string, const char*>> items;
    for (const Case& c : cases)
        items.emplace_back(c.title, c.created);
    const std::string package = ZellTest::WriteScrivenerPackage("Dates", "Novel", NovelText(items));
    const std::string scrivx = package + "/Novel.scrivx";
    const std::string timeline =
        WriteMappedTimeline("Dates.zellzip", {{"Title", "title"}, {"Label", "color"}, {"date", kStartKey}});
    std::map<std::string, std::string> written;
    for (const Case& c : cases)
        written[c.title] = ItemElement(ReadText(scrivx), c.title);

    const ProgramRun created = Program({"sync-scrivener", timeline, package, "--create-events"});
    EXPECT_EQ(created.status, 0) << created.err;
    EXPECT_NE(created.err.find("(9 events created); 2 values written to the timeline, 0 to the project\n"),
              std::string::npos)
        << created.err;
    const std::string placed = EventStart(timeline, "TBD");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(ItemElement(ReadText(scrivx), c.title), written[c.title]);
        EXPECT_EQ(created.err.find(std::string("Conflict: ") + c.title + "\n  field: Event Start Date: ") !=
                      std::string::npos,
                  c.createdConflict)
            << created.err;
        EXPECT_EQ(EventStart(timeline, c.title), c.createdStart ? c.createdStart : placed);
    }

    // The user types into the project, then syncs twice.
    for (const Case& c : cases) {
        if (!c.created && *c.edited) {
            Rewrite(scrivx, std::string("<Title>") + c.title + "</Title>",
                    std::string("<Title>") + c.title +
                        "</Title><MetaData><CustomMetaData><MetaDataItem><FieldID>date</FieldID><Value>" + c.edited +
                        "</Value></MetaDataItem></CustomMetaData></MetaData>");
        } else if (c.created && std::string(c.created) != c.edited) {
            RetypeItemDate(scrivx, c.title, c.created, c.edited);
        }
    }
    for (const Case& c : cases)
        written[c.title] = ItemElement(ReadText(scrivx), c.title);
    for (int sync = 1; sync <= 2; ++sync) {
        SCOPED_TRACE(sync);
        const ProgramRun run = Program({"sync-scrivener", timeline, package});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.err.find(std::string("9 linked to events; ") +
                               (sync == 1 ? "1 value" : "0 values") + " written to the timeline, 0 to the project\n"),
                  std::string::npos)
            << run.err;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.title);
            EXPECT_EQ(ItemElement(ReadText(scrivx), c.title), written[c.title]);
            EXPECT_EQ(run.err.find(std::string("Conflict: ") + c.title + "\n") != std::string::npos, c.editedConflict)
                << run.err;
            EXPECT_EQ(EventStart(timeline, c.title), c.editedStart ? c.editedStart : placed);
        }
    }
}

// In a text field mapped to the start, a day without its year, a word naming the day of the
// sync and a sign the date does not use name no date of their own: each stays the user's, a
// conflict at every sync that moves nothing, its line saying why. A year named by its era, or
// by a minus before it, moves the event, and so does a year as large as 2147483647 written with
// its era, which the event holds and the sync writes back exactly.
TEST_F(ZLCliSyncValuesTest, ItemTextsThatNameNoDateOfTheirOwnStayAsTheUserWroteThem)
{
    struct Case {
        const char* title;
        const char* edited;
        const char* editedStart; // null: where it was made
        const char* reason;      // the conflict line's, where there is one
    };
    const Case cases[] = {
        {"Day", "May 5", nullptr, "\"May 5\" names no year"},
        {"Holiday", "4 July", nullptr, "\"4 July\" names no year"},
        {"Today", "today", nullptr, "\"today\" names the day of the sync, not a date"},
        {"Sign", "-1 March 1850", nullptr, "\"-1 March 1850\" is not all a date"},
        {"Short year", "25.12.21", nullptr, "\"25.12.21\": a year of one or two digits needs its era"},
        {"Year five", "May 5 AD", "0005-05-01", nullptr},
        {"Far", "2147483647 AD", "2147483647-01-01", nullptr},
        // A minus before the year is its era, as history files write it: 55 BC.
        {"Minus", "-55", "0055-01-01", nullptr},
    };
    const char* const created = "1850-03-04";
    std::vector<std::pair<std::string, const char*>> items;
    for (const Case& c : cases)
        items.emplace_back(c.title, created);
    const std::string package = ZellTest::WriteScrivenerPackage("Days", "Novel", NovelText(items));
    const std::string scrivx = package + "/Novel.scrivx";
    const std::string timeline = WriteMappedTimeline("Days.zellzip", {{"Title", "title"}, {"date", kStartKey}});
    const ProgramRun made = Program({"sync-scrivener", timeline, package, "--create-events"});
    ASSERT_EQ(made.status, 0) << made.err;
    for (const Case& c : cases) {
        ASSERT_EQ(EventStart(timeline, c.title), created) << c.title;
        RetypeItemDate(scrivx, c.title, created, c.edited);
    }
    std::map<std::string, std::string> written;
    for (const Case& c : cases)
        written[c.title] = ItemElement(ReadText(scrivx), c.title);

    for (int sync = 1; sync <= 2; ++sync) {
        SCOPED_TRACE(sync);
        const ProgramRun run = Program({"sync-scrivener", timeline, package});
        EXPECT_EQ(run.status, 0) << run.err;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.title);
            EXPECT_EQ(ItemElement(ReadText(scrivx), c.title), written[c.title]);
            const std::string line = std::string("Conflict: ") + c.title + "\n  field: Event Start Date: ";
            EXPECT_EQ(run.err.find(line + (c.reason ? c.reason : "") + "\n") != std::string::npos, c.reason != nullptr)
                << run.err;
            EXPECT_EQ(EventStart(timeline, c.title), c.editedStart ? c.editedStart : created);
        }
    }
}

// An event that its dependency places (ten years after another) keeps its start where the
// dependency puts it, also when the timeline opens again: a start the user types into the
// project that the event would not keep there is a conflict that says why, at every run, and
// the project keeps the user's text.
TEST_F(ZLCliSyncValuesTest, AStartTheEventsDependencyWouldNotKeepStaysTheUsersAtEveryRun)
{
    const char* const itemId = "C0000000-0000-4000-8000-000000000001";
    const std::string package =
        ZellTest::WriteScrivenerPackage("Placed", "Novel", NovelText({{"War", "1 January 1900"}}));
    const std::string scrivx = package + "/Novel.scrivx";
    const std::string timeline = PathFor("Placed.zellzip");
    std::string placed;
    {
        auto document = NewDocument();
        const std::string axisId = std::string(kStartKey).substr(6);
        const ZLEvent* treaty = ZellTest::AddEvent(*document, "Treaty", 0);
        const ZLEvent* war = ZellTest::AddEvent(*document, "War", 0);
        document->SetEventsStartFromText(treaty->GetId().ToString(), "1 March 1850", axisId);
        document->AddPredecessor(war->GetId().ToString(), treaty->GetId().ToString(), "10 years", false, axisId);
        placed = document->GetSyncManager()->GetEventValueText(document->GetTimeline()->GetEvent(war->GetId()),
                                                               kStartKey, 0, false, 0);
        ZLSyncData* data = document->GetTimeline()->GetSyncData(kProjectId, true);
        data->SetSettings(ZLSyncSettings::Create({{"Title", "title"}, {"date", kStartKey}}, "", false));
        data->AddLink(itemId, war->GetId());
        data->FindLinkByItemId(itemId)->SetSyncValue("Title", "War");
        data->FindLinkByItemId(itemId)->SetSyncValue("date", placed);
        ErrorReport error;
        ASSERT_EQ(document->WriteTimelineFile(timeline, error), 0) << error.message;
    }
    ASSERT_EQ(EventStart(timeline, "War"), "1860-03-02");
    RetypeItemDate(scrivx, "War", "1 January 1900", "1 March 1855");
    const std::string written = ItemElement(ReadText(scrivx), "War");

    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        const ProgramRun synced = Program({"sync-scrivener", timeline, package});
        EXPECT_EQ(synced.status, 0) << synced.err;
        EXPECT_NE(synced.err.find("Conflict: War\n  field: Event Start Date: \"1 March 1855\": its dependency on "
                                  "\"Treaty\" places the event at Fri 2 Mar 1860\n"),
                  std::string::npos)
            << synced.err;
        EXPECT_NE(synced.err.find("0 values written to the timeline, 0 to the project\n"), std::string::npos)
            << synced.err;
        EXPECT_EQ(ItemElement(ReadText(scrivx), "War"), written);
        EXPECT_EQ(EventStart(timeline, "War"), "1860-03-02");
    }

    // The treaty moves a year in the timeline, and the war with it: both sides changed, and the
    // conflict still says why the project's side cannot settle it, on its line and on the one
    // naming it unsettled.
    EditTimeline(timeline, [](ZLDocument& document) {
        for (ZLEvent* event : document.GetTimeline()->GetEventsSortedByStart()) {
            if (event->GetTitle() == "Treaty")
                document.MoveEventsByTimeSpan(event->GetId().ToString(), ZLTimeSpan(1, 0, 0, 0, 0, 0, 0));
        }
    });
    ASSERT_EQ(EventStart(timeline, "War"), "1861-03-02");
    const std::string reason = "\"1 March 1855\": its dependency on \"Treaty\" places the event at Sat 2 Mar 1861";
    const ProgramRun resolved = Program({"sync-scrivener", timeline, package, "--resolve", "project", "--item", "War"});
    EXPECT_EQ(resolved.status, 1) << resolved.err;
    EXPECT_NE(resolved.err.find("Conflict: War\n  field: Event Start Date: " + reason + "\n"), std::string::npos)
        << resolved.err;
    EXPECT_NE(resolved.err.find("zelltimeline: not settled: \"War\", Event Start Date: " + reason + "\n"),
              std::string::npos)
        << resolved.err;
    EXPECT_EQ(resolved.err.find("it is still in conflict"), std::string::npos) << resolved.err;
    EXPECT_EQ(ItemElement(ReadText(scrivx), "War"), written);
    EXPECT_EQ(EventStart(timeline, "War"), "1861-03-02");
    const ProgramRun again = Program({"sync-scrivener", timeline, package});
    EXPECT_NE(again.err.find("0 values written to the timeline, 0 to the project\n"), std::string::npos) << again.err;
    EXPECT_NE(again.err.find("Conflict: War\n  field: Event Start Date: " + reason + "\n"), std::string::npos)
        << again.err;
}

// An item whose end is before its start, made an event of: the event cannot take its dates,
// and the conflict line says why, as does the line naming it unsettled by the project's side.
// The item keeps its texts, and a later run writes nothing.
TEST_F(ZLCliSyncValuesTest, AnItemWhoseEndIsBeforeItsStartIsAConflictThatSaysWhyWhenMadeAnEvent)
{
    const std::string package = ZellTest::WriteScrivenerPackage(
        "Backwards", "Novel",
        NovelText({{"Backwards", {{"start", "10 March 1850"}, {"end", "5 March 1850"}}}},
                  {{"start", "Start"}, {"end", "End"}}));
    const std::string scrivx = package + "/Novel.scrivx";
    const std::string written = ItemElement(ReadText(scrivx), "Backwards");
    const std::string timeline =
        WriteMappedTimeline("Backwards.zellzip", {{"Title", "title"}, {"start", kStartKey}, {"end", kEndKey}});
    const std::string reason = "\"5 March 1850\" is before the start \"10 March 1850\"";
    const ProgramRun created = Program({"sync-scrivener", timeline, package, "--create-events"});
    EXPECT_EQ(created.status, 0) << created.err;
    EXPECT_NE(created.err.find("Conflict: Backwards\n  field: Event Date: " + reason + "\n"), std::string::npos)
        << created.err;
    const ProgramRun resolved = Program({"sync-scrivener", timeline, package, "--resolve", "project"});
    EXPECT_EQ(resolved.status, 1) << resolved.err;
    EXPECT_NE(resolved.err.find("zelltimeline: not settled: \"Backwards\", Event Date: " + reason + "\n"),
              std::string::npos)
        << resolved.err;
    const ProgramRun again = Program({"sync-scrivener", timeline, package});
    EXPECT_NE(again.err.find("0 values written to the timeline, 0 to the project\n"), std::string::npos) << again.err;
    EXPECT_NE(again.err.find("Conflict: Backwards\n  field: Event Date: " + reason + "\n"), std::string::npos)
        << again.err;
    EXPECT_EQ(ItemElement(ReadText(scrivx), "Backwards"), written);
}

// The project's date fields "Start" and "End" have the custom format "MMM d, yyyy h:mm a", the
// usual 12-hour pattern: they show the time of day. The event made of the item runs from 10:30
// to 1 PM; moved a day in the timeline, the project's fields take the new day with those times,
// and a time the user then types into the end moves the event's end to it. Every second run
// writes nothing.
TEST_F(ZLCliSyncValuesTest, ACustomDateFormatWithATwelveHourClockKeepsTheTimeOfDay)
{
    std::string text = NovelText({{"Meeting", {{"start", "1850-03-05 10:30:00 +0000"}, {"end", "1850-03-05 13:00:00 +0000"}}}},
                                 {{"start", "Start"}, {"end", "End"}});
    for (const char* field : {"start", "end"}) {
        FMLibrary::ReplaceAll(text, std::string("<MetaDataField ID=\"") + field + "\" Type=\"Text\" Wraps=\"No\">",
                              std::string("<MetaDataField ID=\"") + field +
                                  "\" Type=\"Date\" Absolute=\"Yes\" DateType=\"Custom\">"
                                  "<DateFormat>MMM d, yyyy h:mm a</DateFormat>");
    }
    const std::string package = ZellTest::WriteScrivenerPackage("Clock", "Novel", text);
    const std::string scrivx = package + "/Novel.scrivx";
    const std::string timeline =
        WriteMappedTimeline("Clock.zellzip", {{"Title", "title"}, {"start", kStartKey}, {"end", kEndKey}});
    const auto runTwice = [&](const char* firstWritten) {
        for (const char* written : {firstWritten, "0 values written to the timeline, 0 to the project\n"}) {
            const ProgramRun run = Program({"sync-scrivener", timeline, package});
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_NE(run.err.find(written), std::string::npos) << run.err;
            EXPECT_EQ(run.err.find("Conflict"), std::string::npos) << run.err;
        }
    };

    const ProgramRun created = Program({"sync-scrivener", timeline, package, "--create-events"});
    ASSERT_EQ(created.status, 0) << created.err;
    EXPECT_EQ(EventValue(timeline, "Meeting", kStartKey), "Tue 5 Mar 1850 10:30:00");
    EXPECT_EQ(EventValue(timeline, "Meeting", kEndKey), "Tue 05 Mar 1850 13:00:00");
    runTwice("0 values written to the timeline, 0 to the project\n");

    EditTimeline(timeline, [](ZLDocument& document) {
        for (ZLEvent* event : document.GetTimeline()->GetEventsSortedByStart())
            document.MoveEventsByTimeSpan(event->GetId().ToString(), ZLTimeSpan(0, 0, 0, 1, 0, 0, 0));
    });
    runTwice("0 values written to the timeline, 2 to the project\n");
    const std::string moved = ItemElement(ReadText(scrivx), "Meeting");
    EXPECT_NE(moved.find("<Value>1850-03-06 10:30:00</Value>"), std::string::npos) << moved;
    EXPECT_NE(moved.find("<Value>1850-03-06 13:00:00</Value>"), std::string::npos) << moved;

    RetypeItemDate(scrivx, "Meeting", "1850-03-06 13:00:00", "1850-03-06 15:30:00 +0000");
    runTwice("1 value written to the timeline, 0 to the project\n");
    EXPECT_EQ(EventValue(timeline, "Meeting", kStartKey), "Wed 6 Mar 1850 10:30:00");
    EXPECT_EQ(EventValue(timeline, "Meeting", kEndKey), "Wed 06 Mar 1850 15:30:00");
}

// The project's date fields "Start" and "End" show no time. Events dated to a month or a year
// show by their first and last days; the user learns a day and types it: the event's side is
// dated to that day, the run says so, and the item keeps the day as typed. A second run writes
// nothing and says nothing of it.
TEST_F(ZLCliSyncValuesTest, ADayTypedForAnEventOfAMonthOrAYearDatesItToTheDay)
{
    const auto items = WriteDatedTimeline("Days.zellzip",
                                          {{"Month", "March 1850", "March 1850"},
                                           {"Month end", "March 1850", "March 1850"},
                                           {"Year", "1850", "1850"},
                                           {"Year end", "1850", "1850"}},
                                          true);
    const std::string timeline = PathFor("Days.zellzip");
    const std::string package = ZellTest::WriteScrivenerPackage("Days", "Novel", DatedNovelText(items, true));
    const std::string scrivx = package + "/Novel.scrivx";
    RetypeItemDate(scrivx, "Month", "1850-03-01 00:00:00 +0000", "1850-03-15 00:00:00 +0000");
    RetypeItemDate(scrivx, "Month end", "1850-03-31 00:00:00 +0000", "1850-03-20 00:00:00 +0000");
    RetypeItemDate(scrivx, "Year", "1850-01-01 00:00:00 +0000", "1850-07-01 00:00:00 +0000");
    RetypeItemDate(scrivx, "Year end", "1850-12-31 00:00:00 +0000", "1850-07-01 00:00:00 +0000");
    const std::string written = ReadText(scrivx);

    const ProgramRun run = Program({"sync-scrivener", timeline, package});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.find("Conflict"), std::string::npos) << run.err;
    for (const char* line : {"Month: the event now has a day, Fri 15 Mar 1850\n",
                             "\nMonth end: the event's end now has a day, Wed 20 Mar 1850\n",
                             "\nYear: the event now has a day, Mon 1 Jul 1850\n",
                             "\nYear end: the event's end now has a day, Mon 01 Jul 1850\n",
                             "4 values written to the timeline, 0 to the project\n"})
        EXPECT_NE(run.err.find(line), std::string::npos) << line << run.err;
    EXPECT_EQ(ReadText(scrivx), written);
    EXPECT_EQ(EventValue(timeline, "Month", kStartKey), "Fri 15 Mar 1850");
    EXPECT_EQ(EventValue(timeline, "Month", kEndKey), "Sun 31 Mar 1850");
    EXPECT_EQ(EventValue(timeline, "Month end", kStartKey), "Mar 1850");
    EXPECT_EQ(EventValue(timeline, "Month end", kEndKey), "Wed 20 Mar 1850");
    EXPECT_EQ(EventValue(timeline, "Year", kStartKey), "Mon 1 Jul 1850");
    EXPECT_EQ(EventValue(timeline, "Year end", kEndKey), "Mon 01 Jul 1850");

    const ProgramRun again = Program({"sync-scrivener", timeline, package});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_NE(again.err.find("0 values written to the timeline, 0 to the project\n"), std::string::npos) << again.err;
    EXPECT_EQ(again.err.find("now has a day"), std::string::npos) << again.err;
    EXPECT_EQ(again.err.find("Conflict"), std::string::npos) << again.err;
    EXPECT_EQ(ReadText(scrivx), written);
}

// "Start" is a text field and "End" a date field that shows no time. A meeting from 10:30 to
// 12:00 moved to 13:00 in the project keeps its hour and a half on the day its end field shows.
// One from 23:30 to 0:30 moved to 23:45 on the end's day would keep the end's time on that day,
// before the start: a conflict at every run whose line names that time. An end's edit under a
// start of hour precision that a dependency places changes the end alone, and a second run
// writes nothing.
TEST_F(ZLCliSyncValuesTest, AnEndFieldThatShowsOnlyItsDayKeepsTheMeetingsLengthAndTheStartItsPrecision)
{
    const auto items = WriteDatedTimeline(
        "Meetings.zellzip",
        {{"Meeting", "5 March 1850 10:30", "5 March 1850 12:00"},
         {"Late", "5 March 1850 23:30", "6 March 1850 0:30"},
         {"Breakfast", "5 March 1850 8:00", "5 March 1850 9:00"},
         {"Placed", "5 March 1850 10:00", "5 March 1850 13:00"}},
        false, [](ZLDocument& document, const std::map<std::string, ZLEvent*>& events) {
            const std::string axisId = std::string(kStartKey).substr(6);
            // Both dated to the hour, the one placing the other.
            for (const char* title : {"Breakfast", "Placed"}) {
                const ZLEvent* event = events.at(title);
                document.MoveEventToTimestamp(event->GetId().ToString(),
                                              event->GetRangeValue(FMLibrary::Guid(axisId))->GetPosition()->GetValue(),
                                              ZLDatePrecisionHour);
            }
            document.AddPredecessor(events.at("Placed")->GetId().ToString(),
                                    events.at("Breakfast")->GetId().ToString(), "1 hour", false, axisId);
        });
    const std::string timeline = PathFor("Meetings.zellzip");
    const std::string package = ZellTest::WriteScrivenerPackage("Meetings", "Novel", DatedNovelText(items, false));
    const std::string scrivx = package + "/Novel.scrivx";
    RetypeItemDate(scrivx, "Meeting", items[0].second.at("start"), "5 March 1850 13:00");
    RetypeItemDate(scrivx, "Late", items[1].second.at("start"), "6 March 1850 23:45");
    RetypeItemDate(scrivx, "Placed", "1850-03-05 00:00:00 +0000", "1850-03-07 00:00:00 +0000");
    const std::string written = ReadText(scrivx);
    const auto placedPrecision = [&] {
        ErrorReport error;
        ZellTest::RecordingDocument document(timeline, false, error);
        for (ZLEvent* event : document.GetTimeline()->GetEventsSortedByStart()) {
            if (event->GetTitle() == "Placed")
                return event->GetRangeValue(FMLibrary::Guid(std::string(kStartKey).substr(6)))->GetPosition()->GetPrecision();
        }
        return 0;
    };
    ASSERT_EQ(placedPrecision(), ZLDatePrecisionHour);
    ASSERT_EQ(EventValue(timeline, "Placed", kStartKey), "Tue 5 Mar 1850 10:00");
    const std::string conflict = "Conflict: Late\n  field: Event Date: \"1850-03-06\" ends the event at Wed 6 Mar 1850 "
                                 "0:30, a time the field does not show, before its start at Wed 6 Mar 1850 23:45\n";
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        const ProgramRun synced = Program({"sync-scrivener", timeline, package});
        EXPECT_EQ(synced.status, 0) << synced.err;
        EXPECT_NE(synced.err.find(conflict), std::string::npos) << synced.err;
        EXPECT_EQ(synced.err.find("Conflict: Meeting"), std::string::npos) << synced.err;
        EXPECT_EQ(synced.err.find("Conflict: Placed"), std::string::npos) << synced.err;
        EXPECT_NE(synced.err.find(run == 1 ? "2 values written to the timeline, 0 to the project\n"
                                           : "0 values written to the timeline, 0 to the project\n"),
                  std::string::npos)
            << synced.err;
        EXPECT_EQ(ReadText(scrivx), written);
        EXPECT_EQ(EventValue(timeline, "Meeting", kStartKey), "Tue 5 Mar 1850 13:00");
        EXPECT_EQ(EventValue(timeline, "Meeting", kEndKey), "Tue 05 Mar 1850 14:30");
        EXPECT_EQ(EventValue(timeline, "Late", kStartKey), "Tue 5 Mar 1850 23:30");
        EXPECT_EQ(EventValue(timeline, "Placed", kStartKey), "Tue 5 Mar 1850 10:00");
        EXPECT_EQ(EventValue(timeline, "Placed", kEndKey), "Thu 07 Mar 1850 13:00");
        EXPECT_EQ(placedPrecision(), ZLDatePrecisionHour);
    }
}

TEST_F(ZLCliSyncValuesTest, AnUnlabelledItemTakesTheColourLaterGivenToItsEvent)
{
    const std::string timeline = WriteTimeline("Plain.zellzip", {"Survey"});
    const std::string package = ZellTest::CopyScrivenerFixture("Novel", "Coloured");
    const std::string scrivx = package + "/Novel.scrivx";
    const ProgramRun created = Program({"sync-scrivener", timeline, package, "--create-events"});
    ASSERT_EQ(created.status, 0) << created.err;
    ASSERT_EQ(ItemElement(ReadText(scrivx), "Scene").find("Label"), std::string::npos);

    {
        ErrorReport error;
        ZellTest::RecordingDocument document(timeline, false, error);
        ASSERT_EQ(error.code, 0) << error.message;
        for (ZLEvent* event : document.GetTimeline()->GetEventsSortedByStart()) {
            if (event->GetTitle() == "Scene")
                document.SetEventsColor(event->GetId().ToString(), "apple");
        }
        ASSERT_EQ(document.WriteTimelineFile(timeline, error), 0) << error.message;
    }
    const ProgramRun run = Program({"sync-scrivener", timeline, package});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("0 values written to the timeline, 1 to the project\n"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("Conflict"), std::string::npos) << run.err;
    // The project had no label of the name: one is made for it.
    const std::string project = ReadText(scrivx);
    EXPECT_NE(project.find(">apple</Label>"), std::string::npos) << project;
    EXPECT_NE(ItemElement(project, "Scene").find("<LabelID>8</LabelID>"), std::string::npos) << project;

    const ProgramRun again = Program({"sync-scrivener", timeline, package});
    EXPECT_NE(again.err.find("0 values written to the timeline, 0 to the project\n"), std::string::npos) << again.err;
}

TEST_F(ZLCliSyncValuesTest, AnUnlabelledItemLabelledAndRenamedInTheProjectSyncsWithoutAConflict)
{
    const std::string timeline = WriteTimeline("Plain.zellzip", {"Survey"});
    const std::string package = ZellTest::CopyScrivenerFixture("Novel", "Labelled");
    const std::string scrivx = package + "/Novel.scrivx";
    const ProgramRun created = Program({"sync-scrivener", timeline, package, "--create-events"});
    ASSERT_EQ(created.status, 0) << created.err;

    // Labelled Green and renamed in Scrivener.
    Rewrite(scrivx, "<Title>Scene</Title>", "<Title>Scene renamed</Title><MetaData><LabelID>6</LabelID></MetaData>");
    const ProgramRun run = Program({"sync-scrivener", timeline, package});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.find("Conflict"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("2 values written to the timeline, 0 to the project\n"), std::string::npos) << run.err;
    EXPECT_EQ(EventColor(timeline, "Scene renamed"), "Green");
}


// "Victoria" is a place in the timeline, related to the event Voyage, and Carol a person; the
// project's text field "Cast" is mapped to the role of persons. Made into events, the item that
// names "Victoria" gets a person of that name, the place keeping Voyage, and the one that names
// "carol" gets Carol, no second person: no conflict, the project as the user typed it, and a
// second run writes nothing.
TEST_F(ZLCliSyncValuesTest, ANameOfAnotherTypeOrInAnotherLetterCaseIsTheRolesOwn)
{
    const char* const participant = "CD053561-6E09-4A43-9D2C-A138F5719C9E";
    const char* const placeRole = "AC7F1F36-1417-4010-BBC8-B2CD81AEC94B";
    const char* const placeType = "3975A244-F199-4179-8361-DCF782167C1D";
    const char* const personType = "6C857017-8B69-43D5-BD6A-B4A9B0A4A2EF";
    const std::string package = ZellTest::WriteScrivenerPackage(
        "Cast", "Novel", NovelText({{"Scene", "Victoria"}, {"Duet", "carol"}}, "cast", "Cast"));
    const std::string scrivx = package + "/Novel.scrivx";
    const std::string timeline = WriteMappedTimeline("Cast.zellzip", {{"Title", "title"}, {"cast", participant}});
    EditTimeline(timeline, [&](ZLDocument& document) {
        document.AddEntityForType("Victoria", placeType, false, "", "", "", false, "");
        document.AddEntityForType("Carol", personType, false, "", "", "", false, "");
        const ZLEvent* voyage = ZellTest::AddEvent(document, "Voyage", 0);
        document.AddRelationshipToEntity(voyage->GetId().ToString(),
                                         document.GetTimeline()->FindEntityByName("Victoria")->GetId().ToString(),
                                         placeRole, 1);
    });
    const std::string scene = ItemElement(ReadText(scrivx), "Scene");
    const std::string duet = ItemElement(ReadText(scrivx), "Duet");

    for (int run = 0; run <= 1; ++run) {
        SCOPED_TRACE(run);
        std::vector<std::string> arguments = {"sync-scrivener", timeline, package};
        if (run == 0)
            arguments.push_back("--create-events");
        const ProgramRun synced = Program(arguments);
        EXPECT_EQ(synced.status, 0) << synced.err;
        EXPECT_EQ(synced.err.find("Conflict"), std::string::npos) << synced.err;
        if (run > 0) {
            EXPECT_NE(synced.err.find("0 values written to the timeline, 0 to the project\n"), std::string::npos)
                << synced.err;
        }
        EXPECT_EQ(ItemElement(ReadText(scrivx), "Scene"), scene);
        EXPECT_EQ(ItemElement(ReadText(scrivx), "Duet"), duet);
        EXPECT_EQ(EventValue(timeline, "Scene", participant), "Victoria");
        EXPECT_EQ(EventValue(timeline, "Duet", participant), "Carol");
        EXPECT_EQ(EventValue(timeline, "Voyage", placeRole), "Victoria");
        ErrorReport error;
        ZellTest::RecordingDocument document(timeline, false, error);
        std::vector<std::string> entities;
        for (const auto& [id, entity] : document.GetTimeline()->GetEntities())
            entities.push_back(entity->GetName() + " " + entity->GetEntityType()->GetName());
        std::sort(entities.begin(), entities.end());
        EXPECT_EQ(entities, (std::vector<std::string>{"Carol Person", "Victoria Person", "Victoria Place"}));
    }
}

// A's title is in conflict, and a run names it. The user then moves P in the project, a date
// that would move P's child C too, which no run has shown in conflict, and takes the timeline's
// side for what was shown: A is settled and named, and P keeps the date the user just typed,
// whatever the sync makes of it. A second run writes nothing.
TEST_F(ZLCliSyncValuesTest, ResolveAfterAFreshEditSettlesWhatWasShownAndKeepsTheEdit)
{
    const std::string package = ZellTest::WriteScrivenerPackage(
        "Fresh", "Novel", NovelText({{"A", "1 March 1850"}, {"P", "5 March 1850"}, {"C", "5 March 1850"}}));
    const std::string scrivx = package + "/Novel.scrivx";
    const std::string timeline = WriteMappedTimeline("Fresh.zellzip", {{"Title", "title"}, {"date", kStartKey}});
    ASSERT_EQ(Program({"sync-scrivener", timeline, package, "--create-events"}).status, 0);
    EditTimeline(timeline, [&](ZLDocument& document) {
        std::map<std::string, std::string> ids;
        for (ZLEvent* event : document.GetTimeline()->GetEventsSortedByStart())
            ids[event->GetTitle()] = event->GetId().ToString();
        document.SetEventsParent(ids["C"], ids["P"], true);
        document.SetEventsTitle(ids["A"], "A (timeline)");
    });
    Rewrite(scrivx, "<Title>A</Title>", "<Title>A (project)</Title>");
    const ProgramRun shown = Program({"sync-scrivener", timeline, package});
    ASSERT_EQ(shown.status, 0) << shown.err;
    ASSERT_NE(shown.err.find("Conflict: A (project)\n  field: Title\n"), std::string::npos) << shown.err;

    const std::string element = ItemElement(ReadText(scrivx), "P");
    const std::size_t value = element.find("<Value>") + 7;
    RetypeItemDate(scrivx, "P", element.substr(value, element.find("</Value>") - value), "9 March 1850");
    const ProgramRun resolved = Program({"sync-scrivener", timeline, package, "--resolve", "timeline"});
    EXPECT_NE(resolved.err.find("zelltimeline: settled: \"A (timeline)\", Title: the timeline's value\n"),
              std::string::npos)
        << resolved.err;
    EXPECT_NE(ItemElement(ReadText(scrivx), "A (timeline)"), "<missing>");
    EXPECT_NE(ItemElement(ReadText(scrivx), "P").find("<Value>9 March 1850</Value>"), std::string::npos)
        << ItemElement(ReadText(scrivx), "P") << resolved.err;

    const std::string project = ReadText(scrivx);
    const ProgramRun again = Program({"sync-scrivener", timeline, package});
    EXPECT_NE(again.err.find("0 values written to the timeline, 0 to the project\n"), std::string::npos) << again.err;
    EXPECT_EQ(ReadText(scrivx), project);
}

// The project's text fields "Participant" and "Observer" are mapped to the Person type's two
// roles, "Location" to the role of places. --create-events makes the events: the one person
// named in both fields of an item is the event's participant, and the item's observer field a
// conflict that says why, written neither way at every run, the link recording only what the
// event holds. Names the user typed in an order of their own, twice or with an empty line
// between, stay in the project as typed, and a later run writes nothing.
TEST_F(ZLCliSyncValuesTest, OnePersonInTwoRolesAndNamesInTheUsersOrderStayAsTyped)
{
    const char* const participant = "CD053561-6E09-4A43-9D2C-A138F5719C9E";
    const char* const observer = "20CDEE90-ADF2-44DF-8CF7-9482B606A797";
    const char* const place = "AC7F1F36-1417-4010-BBC8-B2CD81AEC94B";
    const char* const sceneId = "C0000000-0000-4000-8000-000000000001";
    const std::vector<std::pair<std::string, std::map<std::string, std::string>>> items = {
        {"Scene", {{"participant", "Raefe"}, {"observer", "Raefe"}, {"location", "Cambridge\nLondon"}}},
        {"Ordered", {{"participant", "Mallory\nTrent\nAlice"}, {"observer", "Dave\nDave"}}},
        {"Spaced", {{"participant", "Carol\n\nEve"}}},
        // The participant typed again in lower case as the observer is the same person.
        {"Cased", {{"participant", "Alice"}, {"observer", "alice"}}},
    };
    const std::string package = ZellTest::WriteScrivenerPackage(
        "Roles", "Novel",
        NovelText(items, {{"participant", "Participant"}, {"observer", "Observer"}, {"location", "Location"}}));
    const std::string scrivx = package + "/Novel.scrivx";
    const std::string timeline = WriteMappedTimeline(
        "Roles.zellzip",
        {{"Title", "title"}, {"participant", participant}, {"observer", observer}, {"location", place}});
    std::map<std::string, std::string> written;
    for (const auto& [title, texts] : items)
        written[title] = ItemElement(ReadText(scrivx), title);
    const std::string conflict = "Conflict: Scene\n  field: Observer: Raefe is already the event's Participant\n";
    const std::string cased = "Conflict: Cased\n  field: Observer: Alice is already the event's Participant\n";
    const auto sorted = [](const std::string& text) {
        std::vector<std::string> lines = FMLibrary::SplitLines(text);
        std::sort(lines.begin(), lines.end());
        return lines;
    };

    for (int run = 0; run <= 2; ++run) {
        SCOPED_TRACE(run);
        std::vector<std::string> arguments = {"sync-scrivener", timeline, package};
        if (run == 0)
            arguments.push_back("--create-events");
        const ProgramRun synced = Program(arguments);
        EXPECT_EQ(synced.status, 0) << synced.err;
        EXPECT_NE(synced.err.find(conflict), std::string::npos) << synced.err;
        EXPECT_NE(synced.err.find(cased), std::string::npos) << synced.err;
        EXPECT_EQ(synced.err.find("Conflict: Ordered"), std::string::npos) << synced.err;
        EXPECT_EQ(synced.err.find("Conflict: Spaced"), std::string::npos) << synced.err;
        if (run > 0) {
            EXPECT_NE(synced.err.find("0 values written to the timeline, 0 to the project\n"), std::string::npos)
                << synced.err;
        }
        for (const auto& [title, texts] : items)
            EXPECT_EQ(ItemElement(ReadText(scrivx), title), written[title]) << title;
        EXPECT_EQ(EventValue(timeline, "Scene", participant), "Raefe");
        EXPECT_EQ(EventValue(timeline, "Scene", observer), "");
        EXPECT_EQ(sorted(EventValue(timeline, "Scene", place)), sorted("Cambridge\nLondon"));
        EXPECT_EQ(sorted(EventValue(timeline, "Ordered", participant)), sorted("Alice\nMallory\nTrent"));
        EXPECT_EQ(EventValue(timeline, "Ordered", observer), "Dave");
        EXPECT_EQ(sorted(EventValue(timeline, "Spaced", participant)), sorted("Carol\nEve"));
        EXPECT_EQ(EventValue(timeline, "Cased", participant), "Alice");
        EXPECT_EQ(EventValue(timeline, "Cased", observer), "");
        EXPECT_EQ(LinkValue(timeline, kProjectId, sceneId, "participant"), "Raefe");
        EXPECT_EQ(LinkValue(timeline, kProjectId, sceneId, "observer"), "") << "the link records what the event holds";
    }
}

}

namespace {

// The event titled so in a document.
ZLEvent* EventTitled(ZLDocument& document, const std::string& title)
{
    for (const auto& [id, event] : document.GetTimeline()->GetEvents()) {
        if (event->GetTitle() == title)
            return event;
    }
    return nullptr;
}

}

// A scene nested under a chapter whose date field the user left empty, which the sync then
// filled, moved in the project: the chapter moves along, its item is brought level and named,
// and a second sync writes nothing. The same with --resolve project, which finds nothing in
// conflict.
TEST_F(ZLCliSyncValuesTest, ASceneMovedUnderAChapterTheSyncFilledTakesTheChapterAlong)
{
    for (const bool resolve : {false, true}) {
        SCOPED_TRACE(resolve);
        const std::string name = resolve ? "Resolved" : "Story";
        const std::string package = ZellTest::WriteScrivenerPackage(
            name, "Novel", NovelText({{"Chapter", nullptr}, {"Scene", "5 March 1850"}}));
        const std::string scrivx = package + "/Novel.scrivx";
        const std::string timeline =
            WriteMappedTimeline(name + ".zellzip", {{"Title", "title"}, {"date", kStartKey}});
        const ProgramRun created = Program({"sync-scrivener", timeline, package, "--create-events"});
        ASSERT_EQ(created.status, 0) << created.err;
        EditTimeline(timeline, [](ZLDocument& document) {
            document.SetEventsParent(EventTitled(document, "Scene")->GetId().ToString(),
                                     EventTitled(document, "Chapter")->GetId().ToString(), false);
        });
        const ProgramRun filled = Program({"sync-scrivener", timeline, package});
        ASSERT_EQ(filled.status, 0) << filled.err;
        ASSERT_NE(ItemElement(ReadText(scrivx), "Chapter").find("<Value>Tue 5 Mar 1850</Value>"), std::string::npos)
            << ReadText(scrivx);

        RetypeItemDate(scrivx, "Scene", "5 March 1850", "10 March 1850");
        std::vector<std::string> options = {"sync-scrivener", timeline, package};
        if (resolve)
            options.insert(options.end(), {"--resolve", "project"});
        const ProgramRun moved = Program(options);
        EXPECT_EQ(moved.status, 0) << moved.err;
        EXPECT_EQ(moved.err.find("Conflict:"), std::string::npos) << moved.err;
        EXPECT_NE(moved.err.find("Chapter: now Sun 10 Mar 1850, moved with Scene\n"), std::string::npos) << moved.err;
        EXPECT_NE(moved.err.find(std::string(resolve ? "0 fields in conflict given the project's values; " : "") +
                                 "1 value written to the timeline, 1 to the project\n"),
                  std::string::npos)
            << moved.err;
        EXPECT_EQ(EventStart(timeline, "Scene"), "1850-03-10");
        EXPECT_EQ(EventStart(timeline, "Chapter"), "1850-03-10");
        EXPECT_NE(ItemElement(ReadText(scrivx), "Chapter").find("<Value>Sun 10 Mar 1850</Value>"), std::string::npos);
        EXPECT_NE(ItemElement(ReadText(scrivx), "Scene").find("<Value>10 March 1850</Value>"), std::string::npos);

        const std::string project = ReadText(scrivx);
        const ProgramRun again = Program({"sync-scrivener", timeline, package});
        EXPECT_EQ(again.status, 0) << again.err;
        EXPECT_NE(again.err.find("0 values written to the timeline, 0 to the project\n"), std::string::npos)
            << again.err;
        EXPECT_EQ(again.err.find("moved with"), std::string::npos) << again.err;
        EXPECT_EQ(ReadText(scrivx), project);
    }
}

// Dates moved together in the project (a chapter with its scenes, a chain of dependencies) are
// taken in one sync, each event where its item has it and the items of the events they move
// brought level; a second sync, reading the timeline afresh, writes nothing. Where the item of
// an event they move holds another text of the user's, the rows are a conflict whose line names
// it, --resolve project leaves them unsettled with that reason, and no date moves.
TEST_F(ZLCliSyncValuesTest, DatesMovedTogetherInTheProjectMoveTheirEventsTogether)
{
    struct Case {
        const char* label;
        std::map<std::string, std::string> edits;  // title -> the item's new date text
        std::vector<std::string> options;
        int status;
        std::vector<std::string> said;
        std::map<std::string, std::string> starts;  // title -> where the event starts after
        // Events moved in the timeline since the last sync: title -> the new start.
        std::map<std::string, std::string> timeline = {};
        // Dates typed in the project once the conflicts were shown: title -> the item's new text.
        std::map<std::string, std::string> later = {};
    };
    const Case cases[] = {
        {"a chapter and one of its scenes",
         {{"Part", "10 March 1850"}, {"Scene 1", "10 March 1850"}},
         {},
         0,
         {"Scene 2: now Mon 11 Mar 1850, moved with Part\n", "2 values written to the timeline, 1 to the project\n"},
         {{"Part", "1850-03-10"}, {"Scene 1", "1850-03-10"}, {"Scene 2", "1850-03-11"}}},
        {"a chain",
         {{"Pred", "2 March 1850"}, {"Succ", "12 March 1850"}, {"Succ2", "22 March 1850"}},
         {},
         0,
         {"3 values written to the timeline, 0 to the project\n"},
         {{"Pred", "1850-03-02"}, {"Succ", "1850-03-12"}, {"Succ2", "1850-03-22"}}},
        {"a chapter whose scene holds a text of the user's",
         {{"Part", "10 March 1850"}, {"Scene 1", "someday"}},
         {"--resolve", "project"},
         1,
         {"Conflict: Part\n  field: Event Start Date: \"10 March 1850\" would move \"Scene 1\" too, whose item the "
          "user gave another date\n",
          "zelltimeline: not settled: \"Part\", Event Start Date: \"10 March 1850\" would move \"Scene 1\" too, whose "
          "item the user gave another date\n",
          "zelltimeline: not settled: \"Scene 1\", Event Start Date: \"someday\" is no date\n",
          "0 values written to the timeline, 0 to the project\n"},
         {{"Part", "1850-03-05"}, {"Scene 1", "1850-03-05"}, {"Scene 2", "1850-03-06"}}},
        {"a date moved on both sides",
         {{"Letter", "6 March 1850"}},
         {},
         0,
         {"Conflict: Letter\n  field: Event Start Date\n    the project's \"6 March 1850\", the timeline's \"Sun 17 Mar "
          "1850\"\n"},
         {{"Letter", "1850-03-17"}},
         {{"Letter", "17 March 1850"}}},
        {"a scene given the project's side alone, which its chapter's move would move again",
         {{"Part", "12 March 1850"}, {"Scene 2", "8 March 1850"}},
         {"--resolve", "project", "--item", "Scene 2"},
         1,
         {"zelltimeline: not settled: \"Scene 2\", Event Start Date: \"8 March 1850\"",
          "Conflict: Part\n  field: Event Start Date: \"12 March 1850\"",
          "0 values written to the timeline, 0 to the project\n"},
         {{"Part", "1850-03-05"}, {"Scene 1", "1850-03-05"}, {"Scene 2", "1850-03-06"}}},
        {"a scene given the timeline's side alone, which its chapter's move would move again",
         {{"Part", "12 March 1850"}, {"Scene 2", "8 March 1850"}},
         {"--resolve", "timeline", "--item", "Scene 2"},
         1,
         {"zelltimeline: not settled: \"Scene 2\", Event Start Date: \"8 March 1850\"",
          "Conflict: Part\n  field: Event Start Date: \"12 March 1850\"",
          "0 values written to the timeline, 0 to the project\n"},
         {{"Part", "1850-03-05"}, {"Scene 1", "1850-03-05"}, {"Scene 2", "1850-03-06"}}},
        {"a chapter and a scene in conflict given the project's side, another scene typed meanwhile",
         {{"Part", "12 March 1850"}, {"Scene 2", "8 March 1850"}},
         {"--resolve", "project"},
         1,
         {"zelltimeline: not settled: \"Part\", Event Start Date: \"12 March 1850\"",
          "zelltimeline: not settled: \"Scene 2\", Event Start Date: \"8 March 1850\"",
          "0 values written to the timeline, 0 to the project\n"},
         {{"Part", "1850-03-05"}, {"Scene 1", "1850-03-05"}, {"Scene 2", "1850-03-06"}},
         {},
         {{"Scene 1", "7 March 1850"}}},
        {"a chapter's move and a scene's own date, both sides shown",
         {{"Part", "10 March 1850"}, {"Scene 1", "6 March 1850"}},
         {},
         0,
         {"Conflict: Part\n  field: Event Start Date: \"10 March 1850\": with \"Scene 1\" where its item puts it, the "
          "event would start at Wed 6 Mar 1850\n    the project's \"10 March 1850\", the timeline's \"Tue 5 Mar "
          "1850\"\n"},
         {{"Part", "1850-03-05"}, {"Scene 1", "1850-03-05"}, {"Scene 2", "1850-03-06"}}},
    };
    const std::vector<std::pair<std::string, std::string>> dated = {
        {"Part", "5 March 1850"}, {"Scene 1", "5 March 1850"}, {"Scene 2", "6 March 1850"},
        {"Pred", "1 March 1850"}, {"Succ", "11 March 1850"}, {"Succ2", "21 March 1850"},
        {"Letter", "15 March 1850"}};
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string name = "Together" + std::to_string(index++);
        const std::string timeline = PathFor(name + ".zellzip");
        std::vector<std::pair<std::string, std::map<std::string, std::string>>> items;
        {
            auto document = NewDocument();
            const std::string axisId = std::string(kStartKey).substr(6);
            std::map<std::string, std::string> ids;
            for (const auto& [title, date] : dated) {
                const ZLEvent* event = ZellTest::AddEvent(*document, title, 0);
                document->SetEventsStartFromText(event->GetId().ToString(), date, axisId);
                ids[title] = event->GetId().ToString();
            }
            document->SetEventsParent(ids["Scene 1"] + "," + ids["Scene 2"], ids["Part"], false);
            document->AddPredecessor(ids["Succ"], ids["Pred"], "10 days", true, axisId);
            document->AddPredecessor(ids["Succ2"], ids["Succ"], "10 days", true, axisId);
            ZLSyncData* data = document->GetTimeline()->GetSyncData(kProjectId, true);
            data->SetSettings(ZLSyncSettings::Create({{"Title", "title"}, {"date", kStartKey}}, "", false));
            int number = 0;
            for (const auto& [title, date] : dated) {
                char itemId[40];
                std::snprintf(itemId, sizeof itemId, "C0000000-0000-4000-8000-%012d", ++number);
                ZLEvent* event = document->GetTimeline()->GetEvent(FMLibrary::Guid(ids[title]));
                const std::string text = document->GetSyncManager()->GetEventValueText(event, kStartKey, 0, false, 0);
                data->AddLink(itemId, event->GetId());
                data->FindLinkByItemId(itemId)->SetSyncValue("Title", title);
                data->FindLinkByItemId(itemId)->SetSyncValue("date", text);
                const auto edit = c.edits.find(title);
                items.emplace_back(title, std::map<std::string, std::string>{
                                              {"date", edit == c.edits.end() ? text : edit->second}});
            }
            for (const auto& [title, date] : c.timeline)
                document->SetEventsStartFromText(ids[title], date, axisId);
            ErrorReport error;
            ASSERT_EQ(document->WriteTimelineFile(timeline, error), 0) << error.message;
        }
        const std::string package =
            ZellTest::WriteScrivenerPackage(name, "Novel", NovelText(items, {{"date", "Date"}}));
        const std::string scrivx = package + "/Novel.scrivx";

        std::vector<std::string> arguments = {"sync-scrivener", timeline, package};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        // --resolve settles only what a run has shown: one shows the conflicts first.
        if (!c.options.empty()) {
            const ProgramRun shown = Program({"sync-scrivener", timeline, package});
            EXPECT_EQ(shown.status, 0) << shown.err;
        }
        for (const auto& [typedTitle, text] : c.later) {
            const std::string& title = typedTitle;
            const auto item =
                std::find_if(items.begin(), items.end(), [&title](const auto& entry) { return entry.first == title; });
            ASSERT_NE(item, items.end()) << title;
            RetypeItemDate(scrivx, title, item->second.at("date"), text);
        }
        const ProgramRun run = Program(arguments);
        EXPECT_EQ(run.status, c.status) << run.err;
        for (const std::string& line : c.said)
            EXPECT_NE(run.err.find(line), std::string::npos) << line << run.err;
        for (const auto& [title, start] : c.starts)
            EXPECT_EQ(EventStart(timeline, title), start) << title;
        for (const auto& [title, text] : c.edits)
            EXPECT_NE(ItemElement(ReadText(scrivx), title).find("<Value>" + text + "</Value>"), std::string::npos);

        const std::string project = ReadText(scrivx);
        const ProgramRun again = Program(arguments);
        EXPECT_EQ(again.status, c.status) << again.err;
        EXPECT_NE(again.err.find("0 values written to the timeline, 0 to the project\n"), std::string::npos)
            << again.err;
        EXPECT_EQ(ReadText(scrivx), project);
        for (const auto& [title, start] : c.starts)
            EXPECT_EQ(EventStart(timeline, title), start) << title;
        // Nor does a sync without --resolve after it.
        const ProgramRun plain = Program({"sync-scrivener", timeline, package});
        EXPECT_NE(plain.err.find("0 values written to the timeline, 0 to the project\n"), std::string::npos)
            << plain.err;
        EXPECT_EQ(ReadText(scrivx), project);
        for (const auto& [title, text] : c.later)
            EXPECT_NE(ItemElement(ReadText(scrivx), title).find("<Value>" + text + "</Value>"), std::string::npos);
    }
}

// A chapter's date typed in the project would move a scene that both sides dated alike: both
// are conflicts. --resolve timeline --item for the chapter settles it, and releases the scene,
// which the same run settles at the date both sides give and names; a second sync writes
// nothing, into neither file.
TEST_F(ZLCliSyncValuesTest, ResolveSettlesInTheSameRunTheFieldsItsChoiceReleases)
{
    const std::string timeline = PathFor("Released.zellzip");
    const std::vector<std::pair<std::string, std::string>> dated = {
        {"Part", "5 March 1850"}, {"Scene 1", "5 March 1850"}, {"Scene 2", "6 March 1850"}};
    const std::map<std::string, std::string> edits = {{"Part", "10 March 1850"}, {"Scene 2", "8 March 1850"}};
    std::vector<std::pair<std::string, std::map<std::string, std::string>>> items;
    {
        auto document = NewDocument();
        const std::string axisId = std::string(kStartKey).substr(6);
        std::map<std::string, std::string> ids;
        for (const auto& [title, date] : dated) {
            const ZLEvent* event = ZellTest::AddEvent(*document, title, 0);
            document->SetEventsStartFromText(event->GetId().ToString(), date, axisId);
            ids[title] = event->GetId().ToString();
        }
        document->SetEventsParent(ids["Scene 1"] + "," + ids["Scene 2"], ids["Part"], false);
        ZLSyncData* data = document->GetTimeline()->GetSyncData(kProjectId, true);
        data->SetSettings(ZLSyncSettings::Create({{"Title", "title"}, {"date", kStartKey}}, "", false));
        int number = 0;
        for (const auto& [title, date] : dated) {
            char itemId[40];
            std::snprintf(itemId, sizeof itemId, "C0000000-0000-4000-8000-%012d", ++number);
            ZLEvent* event = document->GetTimeline()->GetEvent(FMLibrary::Guid(ids[title]));
            const std::string text = document->GetSyncManager()->GetEventValueText(event, kStartKey, 0, false, 0);
            data->AddLink(itemId, event->GetId());
            data->FindLinkByItemId(itemId)->SetSyncValue("Title", title);
            data->FindLinkByItemId(itemId)->SetSyncValue("date", text);
            const auto edit = edits.find(title);
            items.emplace_back(title,
                               std::map<std::string, std::string>{{"date", edit == edits.end() ? text : edit->second}});
        }
        // The timeline gives the scene the date its item was given.
        document->SetEventsStartFromText(ids["Scene 2"], "8 March 1850", axisId);
        ErrorReport error;
        ASSERT_EQ(document->WriteTimelineFile(timeline, error), 0) << error.message;
    }
    const std::string package = ZellTest::WriteScrivenerPackage("Released", "Novel", NovelText(items, {{"date", "Date"}}));
    const std::string scrivx = package + "/Novel.scrivx";

    const ProgramRun shown = Program({"sync-scrivener", timeline, package});
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_NE(shown.err.find("Conflict: Part\n"), std::string::npos) << shown.err;
    EXPECT_NE(shown.err.find("Conflict: Scene 2\n"), std::string::npos) << shown.err;

    const ProgramRun resolved = Program({"sync-scrivener", timeline, package, "--resolve", "timeline", "--item", "Part"});
    EXPECT_EQ(resolved.status, 0) << resolved.err;
    EXPECT_NE(resolved.err.find("zelltimeline: settled: \"Part\", Event Start Date: the timeline's value\n"),
              std::string::npos)
        << resolved.err;
    EXPECT_NE(resolved.err.find("zelltimeline: settled with them: \"Scene 2\", Event Start Date: the value both "
                                "sides give\n"),
              std::string::npos)
        << resolved.err;
    EXPECT_EQ(resolved.err.find("Conflict:"), std::string::npos) << resolved.err;
    EXPECT_EQ(EventStart(timeline, "Part"), "1850-03-05");
    EXPECT_EQ(EventStart(timeline, "Scene 2"), "1850-03-08");
    EXPECT_NE(ItemElement(ReadText(scrivx), "Scene 2").find("<Value>8 March 1850</Value>"), std::string::npos);

    const std::string project = ReadText(scrivx);
    const auto links = LinkRecords(timeline);
    const ProgramRun again = Program({"sync-scrivener", timeline, package});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_NE(again.err.find("0 values written to the timeline, 0 to the project\n"), std::string::npos) << again.err;
    EXPECT_EQ(ReadText(scrivx), project);
    EXPECT_EQ(LinkRecords(timeline), links);
}
