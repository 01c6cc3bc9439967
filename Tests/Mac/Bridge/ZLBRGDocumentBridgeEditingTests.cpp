/*
 * Checks the bridge's editing calls by their effect on the real document behind it: bookmarks,
 * undo, clipboard, find and replace, CSV, to-dos, suggestions, search and export. Each test opens
 * its own bridge, calls it with the plain strings and numbers a window would pass, and then reads
 * the timeline directly or counts the messages the recording window got.
 */
#include "Mac/Bridge/BridgeFixture.h"

#include <filesystem>
#include <fstream>
#include <json/json.h>
#include <limits>
#include <sstream>

#include "Library/FMData.h"
#include "Library/ZLMemoryClipboardDelegate.h"
#include "Model/ZLBookmark.h"

namespace {

class BridgeEditingTest : public ZellTest::BridgeTest {
protected:
    std::vector<std::int64_t> BookmarkTimestamps() const
    {
        std::vector<std::int64_t> timestamps;
        for (const auto& [id, bookmark] : document->GetTimeline()->GetBookmarks())
            timestamps.push_back(bookmark->GetTimestamp());
        // The bookmarks are keyed by id, which says nothing about their time, so sorting is what
        // makes the lists comparable and front() the earliest.
        std::sort(timestamps.begin(), timestamps.end());
        return timestamps;
    }
};

TEST_F(BridgeEditingTest, BookmarkTimestampsAreCutTowardZeroAndOnlyRepresentableOnesAreKept)
{
    OpenBridge();
    bridge->addBookmarkWithName_timestamp_scale("Ahead", 1000.9, 2.5);
    bridge->addBookmarkWithName_timestamp_scale("Behind", -1000.9, 2.5);
    // Cutting toward zero turns -1000.9 into -1000; rounding down would give -1001.
    EXPECT_EQ(BookmarkTimestamps(), (std::vector<std::int64_t>{-1000, 1000}));

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // The fourth value is 2 to the power 63, one more than the largest 64-bit integer, and the
    // last lies below the smallest. Neither they nor NaN or the infinities may reach the integer
    // conversion, which is undefined for values out of range, so the count stays at 2.
    for (double unusable : {nan, infinity, -infinity, 9223372036854775808.0, -1e19}) {
        bridge->addBookmarkWithName_timestamp_scale("Nowhere", unusable, 1.0);
        EXPECT_EQ(document->GetTimeline()->GetBookmarks().size(), 2u) << unusable;
    }
    // The ends of the range itself still convert exactly.
    bridge->addBookmarkWithName_timestamp_scale("First", -9223372036854775808.0, 1.0);
    EXPECT_EQ(BookmarkTimestamps().front(), std::numeric_limits<std::int64_t>::min());

    // The id is looked up by name, since the bookmark was made through a call whose result is not
    // used here. An unknown name would give a default id.
    const FMLibrary::Guid ahead = [&] {
        for (const auto& [id, bookmark] : document->GetTimeline()->GetBookmarks())
            if (bookmark->GetName() == "Ahead")
                return id;
        return FMLibrary::Guid();
    }();
    bridge->renameBookmark_name(ahead.ToString(), "Renamed");
    EXPECT_EQ(document->GetTimeline()->GetBookmark(ahead)->GetName(), "Renamed");
    // Renaming must leave the scale from the first call untouched.
    EXPECT_DOUBLE_EQ(document->GetTimeline()->GetBookmark(ahead)->GetUnitScale(), 2.5);
    bridge->removeBookmark(ahead.ToString());
    EXPECT_EQ(document->GetTimeline()->GetBookmark(ahead), nullptr);

    bridge->sortBookmarksByName();
    bridge->sortBookmarksByDate();
    // The later call decides: sorting by name and then by date leaves the stored flag at "0".
    EXPECT_EQ(document->GetTimeline()->GetUIStateValue("BookmarkSortByName").GetString(), "0");
}

TEST_F(BridgeEditingTest, UndoAndRedoRunOnTheDocumentsStacksWithOneUpdateEach)
{
    OpenBridge();
    EXPECT_FALSE(bridge->canUndo());
    bridge->undo();
    bridge->redo();
    EXPECT_TRUE(window->messages.empty()) << "nothing happens on an empty stack";

    ZLEvent* event = Place("Before", 0);
    bridge->setEvents_title(Id(event), "After");
    // Drops what the title change sent, so the count below covers the undo alone.
    window->TakeMessages();
    ASSERT_TRUE(bridge->canUndo());
    // Placing the event was an undo step of its own, so this takes back only the title and the
    // event pointer stays usable.
    bridge->undo();
    EXPECT_EQ(event->GetTitle(), "Before");
    EXPECT_EQ(CountOf("updateWebKitJsonData"), 1);
    EXPECT_TRUE(bridge->canRedo());
    window->TakeMessages();
    bridge->redo();
    EXPECT_EQ(event->GetTitle(), "After");
    EXPECT_EQ(CountOf("updateWebKitJsonData"), 1);
}

TEST_F(BridgeEditingTest, CopiedEventsPasteIntoAnotherWindowAndDuplicateLeavesTheClipboardAlone)
{
    OpenBridge();
    ZLEvent* event = Place("Copied", 0);
    auto otherWindow = std::make_shared<RecordingWindow>();
    // A second bridge with its own window and document; what the two share in this test is the
    // clipboard.
    auto other = ZLBRGDocumentBridge::initWithDocument_templatePath_error(
        otherWindow, WriteTemplateFile("other.zelltemplate"), nullptr);
    ASSERT_TRUE(other);
    ZLBRGDocument& otherDocument = ZLBRGDocumentBridgeTestAccess::Document(*other);

    EXPECT_FALSE(other->canPaste());
    // Copying works on the selection the bridge was last told about, so the selection has to be
    // reported first.
    bridge->selectionChanged(Id(event));
    bridge->copySelection();
    EXPECT_TRUE(other->canPaste());
    other->paste();
    ASSERT_EQ(otherDocument.GetTimeline()->GetEvents().size(), 1u);
    EXPECT_EQ(otherDocument.GetTimeline()->GetEvents().begin()->second->GetTitle(), "Copied");

    // Replacing the clipboard with a marker text makes any write by the duplicate call visible two
    // lines further on.
    ZellTest::TestClipboard().SetEventData("not events");
    bridge->duplicateSelection();
    EXPECT_EQ(document->GetTimeline()->GetEvents().size(), 2u);
    EXPECT_EQ(ZellTest::TestClipboard().GetEventData(), "not events");
    other->paste();
    EXPECT_EQ(otherDocument.GetTimeline()->GetEvents().size(), 1u) << "text that holds no events pastes nothing";

    bridge->cutSelection();
    // The duplicate had brought the count to two, so the cut removed exactly one event.
    EXPECT_EQ(document->GetTimeline()->GetEvents().size(), 1u);
}

// The flags stand for titles, properties, tags, entity names and bookmarks, in that order. The two
// calls switch on different ones, so a mixed-up order would change the wrong text.
TEST_F(BridgeEditingTest, FindAndReplaceTakesItsFlagsInOrder)
{
    OpenBridge();
    ZLEvent* event = Place("Old title", 0);
    bridge->events_addTags(Id(event), "Old tag");
    ZLEntity* ann = MakeEntity("Old Ann", "Person");

    // Tags and entity names only: the title stays.
    bridge->find_andReplaceWith_includeTitles_properties_tags_entityNames_bookmarks("Old", "New", false, false, true,
                                                                                    true, false);
    EXPECT_EQ(event->GetTitle(), "Old title");
    EXPECT_TRUE(event->HasTag("New tag"));
    EXPECT_EQ(ann->GetName(), "New Ann");
    bridge->find_andReplaceWith_includeTitles_properties_tags_entityNames_bookmarks("Old", "New", true, false, false,
                                                                                    false, false);
    EXPECT_EQ(event->GetTitle(), "New title");
}

TEST_F(BridgeEditingTest, CsvGoesOutAndComesBackInTwoSteps)
{
    OpenBridge();
    Place("Exported", 0);
    const std::string exported = PathFor("out.csv");
    bridge->exportCSV_dateform_timeform_delimiter(exported, 1, true, true);
    ASSERT_TRUE(std::filesystem::exists(exported));

    // In Latin-1 the byte E9 is a letter, but here it is followed by a plain ASCII character,
    // which is not valid UTF-8. The first step answers such a file with an empty string.
    std::ofstream(PathFor("latin1.csv")) << "Title,Start\n\xe9t\xe9,2020-01-01\n";
    EXPECT_EQ(bridge->importCsvFirstModal_withComma_withHeader(PathFor("latin1.csv"), true, true), "");

    std::ofstream(PathFor("in.csv")) << "Name,When\nImported,2020-05-01\n";
    const std::string columns = bridge->importCsvFirstModal_withComma_withHeader(PathFor("in.csv"), true, true);
    ASSERT_FALSE(columns.empty());
    // The answer is Base64 around JSON text that begins with the header row. Searching backwards
    // from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(FMLibrary::Base64Decode(columns).rfind("[[\"Name\",\"When\"]", 0), 0u);
    // This step gets no path, only a mapping from header names to event fields, so it depends on
    // the first step having just read the file.
    bridge->importCsvSecondModal_commaInternalDelimiter_pipeInternalDelimiter(
        "[{\"header\": \"Name\", \"option\": \"Title\"}, {\"header\": \"When\", \"option\": \"Start\"}]", false, false);
    bool imported = false;
    // The exported event is still in the timeline and the map is ordered by id, so the imported
    // one is searched for by title.
    for (const auto& [id, event] : document->GetTimeline()->GetEvents())
        imported = imported || event->GetTitle() == "Imported";
    EXPECT_TRUE(imported);
}

TEST_F(BridgeEditingTest, ToDosAndSuggestionsReachTheTimelinesLists)
{
    OpenBridge();
    bridge->addTodoItem("First");
    bridge->addTodoItem("Second");
    Json::Value todos = document->GetTimeline()->TodoItemsToJson();
    ASSERT_EQ(todos.size(), 2u);
    const std::string first = todos[0]["id"].asString();
    const std::string second = todos[1]["id"].asString();
    bridge->editTodoItemWithId_newText(first, "First, edited");
    bridge->markTodoItemWithId_complete(first, true);
    // Moving the first of two items to index 1 puts it last, which is why the edited text is then
    // expected at position 1.
    bridge->moveTodoItem_toIndex(first, 1);
    // The JSON is a snapshot, so it has to be fetched again to show the edits.
    todos = document->GetTimeline()->TodoItemsToJson();
    ASSERT_EQ(todos.size(), 2u);
    EXPECT_EQ(todos[1]["text"].asString(), "First, edited");
    EXPECT_TRUE(todos[1]["complete"].asBool());
    // Several ids travel in one string, separated by commas without spaces.
    bridge->deleteTodoItemsWithIds(first + "," + second);
    EXPECT_EQ(document->GetTimeline()->TodoItemsToJson().size(), 0u);

    document->AddSuggestion("pm_add_event");
    document->AddSuggestion("pm_add_employee");
    bridge->markSuggestionsWithIds("pm_add_event");
    EXPECT_TRUE(document->GetTimeline()->IsSuggestionComplete("pm_add_event"));
    // An unknown id in the list must not keep the known one from being deleted.
    bridge->deleteSuggestionsWithIds("pm_add_employee,unknown");
    EXPECT_FALSE(document->GetTimeline()->HasSuggestion("pm_add_employee"));
}

TEST_F(BridgeEditingTest, SearchAnswersTheDocumentsHitAndExportListsItsFiles)
{
    OpenBridge();
    ZLEvent* harvest = Place("Harvest", 3 * kDay);
    // Both an empty search and one without a match answer with an empty string, so callers can
    // test for a hit before decoding.
    EXPECT_EQ(bridge->performSearchForString(""), "");
    EXPECT_EQ(bridge->performSearchForString("nothing like it"), "");
    const std::string hit = bridge->performSearchForString("Harvest");
    ASSERT_FALSE(hit.empty());
    Json::Value answer;
    // A hit is Base64 around a JSON object whose selectEventId names the event to select.
    std::istringstream text(FMLibrary::Base64Decode(hit));
    ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), text, &answer, nullptr));
    EXPECT_EQ(answer["selectEventId"].asString(), Id(harvest));
    // With a single match, next and previous both come round to it and give the identical answer,
    // not an empty one.
    EXPECT_EQ(bridge->findNextForString("Harvest"), hit) << "the only hit again";
    EXPECT_EQ(bridge->findPreviousForString("Harvest"), hit);

    // No file was attached to the event, so the list is empty while both exports still produce
    // text.
    EXPECT_TRUE(bridge->attachedFileListForWebExport().empty());
    EXPECT_FALSE(bridge->entireJsonStringForExportUsingSkin_andTextSize_omitCollapsedLanes("", 12.0, false).empty());
    EXPECT_FALSE(bridge->entireJsonStringForWebExport().empty());
}

}
