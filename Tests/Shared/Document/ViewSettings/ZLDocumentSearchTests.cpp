/*
 * Exercises what a document answers to text queries: searching, reading positions, editing filters
 * and exporting. Each test makes its own document through the shared fixture and calls it
 * directly. A search first tries the text as a position on the time axis and otherwise looks for
 * event titles; a hit comes back as Base64 text around JSON, a miss as an empty string. The find
 * calls start from the selected event, so the selection has to be set before them. Filter edits
 * act on the timeline's current filter, and saved filters are loaded into it by name.
 */
#include "Shared/Document/Events/EventOperationsFixture.h"

#include <json/value.h>

#include "Document/ZLDocumentJson.h"
#include "Library/FMData.h"
#include "Model/Filter/ZLFilter.h"
#include "Model/Filter/ZLFilterItem.h"

namespace {

using FMLibrary::Guid;
using ZellTest::EventOperationsTest;

class DocumentSearchTest : public EventOperationsTest {
protected:
    // Undoes the Base64 layer and then parses the JSON inside. A failed parse is recorded with the
    // raw text but does not stop the test, so use this just where a hit is expected and compare a
    // miss with "" directly.
    static Json::Value Answer(const std::string& text)
    {
        Json::Value json;
        EXPECT_TRUE(ParseJsonText(FMLibrary::Base64Decode(text), json)) << text;
        return json;
    }
};

TEST_F(DocumentSearchTest, SearchJumpsToWholeDatesAndElseFindsTitles)
{
    auto document = NewDocument();
    const ZLEvent* harvest = Place(*document, "Harvest", 10 * kDay, kDay);
    const ZLEvent* harvestFair = Place(*document, "Harvest fair", 20 * kDay, kDay);
    // An empty search is answered with an empty string and not with an empty JSON object, so it is
    // compared without decoding.
    EXPECT_EQ(document->PerformSearch(""), "");

    Json::Value jump = Answer(document->PerformSearch("4 March 2016"));
    // A jump selects no event, which the answer shows as the null id together with an empty
    // highlight. A title hit is the reverse: it names an event and gives -1 as the scroll
    // position.
    EXPECT_EQ(jump["selectEventId"], "00000000-0000-0000-0000-000000000000");
    EXPECT_EQ(jump["highlightString"], "");
    EXPECT_EQ(jump["scrollPosition"].asInt64(), Axis(*document)->ParsePosition("4 March 2016")->GetValue());

    Json::Value found = Answer(document->PerformSearch("Harvest"));
    EXPECT_EQ(found["highlightString"], "Harvest");
    EXPECT_EQ(found["scrollPosition"].asInt64(), -1);
    const std::string first = found["selectEventId"].asString();
    // Both titles contain the word, so either event may be the first hit; the test does not depend
    // on which.
    EXPECT_TRUE(first == Id(harvest) || first == Id(harvestFair));

    // The find calls search from the selection. It stays on the first hit through both of them, so
    // with two matching events going forward and going back must both end at the other one.
    document->SelectionChanged(first);
    const std::string next = Answer(document->FindNext("Harvest"))["selectEventId"].asString();
    EXPECT_NE(next, first);
    EXPECT_TRUE(next == Id(harvest) || next == Id(harvestFair));
    EXPECT_EQ(Answer(document->FindPrevious("Harvest"))["selectEventId"].asString(), next);

    for (const std::string& answer : {document->PerformSearch("Sowing"), document->FindNext("Sowing"),
                                      document->FindPrevious("Sowing")}) {
        EXPECT_EQ(answer, "");
    }
}

TEST_F(DocumentSearchTest, OnAnIntegerAxisOnlyAWholeNumberJumps)
{
    auto document = IntegerDocument();
    const ZLEvent* chapter = Place(*document, "Chapter nine", 9, 1);
    // Spaces around the number are ignored and the sign is kept, so " -42 " scrolls to -42.
    EXPECT_EQ(Answer(document->PerformSearch(" -42 "))["scrollPosition"].asInt64(), -42);
    Json::Value found = Answer(document->PerformSearch("Chapter"));
    EXPECT_EQ(found["selectEventId"], Id(chapter));
    // The text starts with a number but is not one as a whole, so it is treated as a title search,
    // which finds nothing.
    EXPECT_EQ(document->PerformSearch("12 pages"), "") << "not a number, and no title has it";

    bool valid = false;
    EXPECT_EQ(document->TimestampForPositionString("17", valid), 17);
    EXPECT_TRUE(valid);
}

TEST_F(DocumentSearchTest, TimestampsComeFromTheFirstRangeProperty)
{
    auto document = NewDocument();
    bool valid = false;
    EXPECT_EQ(document->TimestampForPositionString("1 May 2000", valid),
              Axis(*document)->ParsePosition("1 May 2000")->GetValue());
    EXPECT_TRUE(valid);
    // The flag is still true from the call before, so this also shows that a failed parse resets
    // it. The returned 0 alone would not tell, as 0 is a usable position too.
    EXPECT_EQ(document->TimestampForPositionString("no date at all", valid), 0);
    EXPECT_FALSE(valid);
}

TEST_F(DocumentSearchTest, FiltersAreEditedSavedAndShownAll)
{
    auto document = NewDocument();
    EXPECT_EQ(document->FilterItemCount(), 0u);
    document->AddFilterItem("", "Tag", "war");
    document->AddFilterItem("AND", "Tag", "peace");
    EXPECT_EQ(document->FilterItemCount(), 2u);
    document->SaveCurrentFilter("Both");
    document->SaveCurrentFilter("Also");
    // The names come back in alphabetical order, although "Both" was saved first.
    EXPECT_EQ(document->SavedFilterNames(), (std::vector<std::string>{"Also", "Both"}));
    document->RemoveSavedFilter("Also");
    EXPECT_EQ(document->SavedFilterNames(), std::vector<std::string>{"Both"});

    // Item ids are made when the items are added, so the id is read back from the current filter.
    const std::string itemId =
        document->GetTimeline()->GetCurrentFilter()->GetItems().front().id.ToString();
    document->RemoveFilterItem(itemId);
    EXPECT_EQ(document->FilterItemCount(), 1u);
    // "Both" was saved with two items. Removing one from the current filter left the saved copy
    // alone, so loading it brings the count from 1 back to 2.
    document->LoadSavedFilter("Both");
    EXPECT_EQ(document->FilterItemCount(), 2u);
    document->SetCurrentFilterString("");
    EXPECT_EQ(document->FilterItemCount(), 0u);
    document->LoadSavedFilter("Both");

    document->SetFilterIsActive(true);
    EXPECT_TRUE(document->IsFilterActive());
    // The lanes are changed and the filter is switched on first, so that showing all events has
    // both to reset.
    document->ChangeLanesToType("Person");
    document->ShowAllEvents();
    EXPECT_FALSE(document->IsFilterActive());
    EXPECT_EQ(document->FilterItemCount(), 2u) << "the filter keeps its items";
    EXPECT_EQ(document->EntityLaneId(), "");
}

TEST_F(DocumentSearchTest, ASavedFilterWithoutConditionsLoadsAsNoItemsAndStaysAsItWas)
{
    auto document = NewDocument();
    ZLTimeline* timeline = document->GetTimeline();
    {
        // As a file may hold it: saving through the filter bar never stores an empty filter.
        auto group = document->OpenEventGroup();
        // Both filters are added while the group opened above is alive; it ends with this scope,
        // before the document calls below.
        timeline->AddSavedFilter(ZLFilter::Create("Nothing", "", timeline));
        timeline->AddSavedFilter(ZLFilter::Create("War", "Tag: war", timeline));
    }
    // Gives the current filter one item, so that loading the empty filter has something to clear.
    document->AddFilterItem("", "Tag", "peace");
    document->LoadSavedFilter("Nothing");
    EXPECT_EQ(document->FilterItemCount(), 0u) << timeline->GetCurrentFilter()->GetConditions();
    // Loading takes over the conditions but not the name: the current filter keeps its own.
    EXPECT_EQ(timeline->GetCurrentFilter()->GetName(), "Current Filter");
    EXPECT_EQ(timeline->GetSavedFilter("Nothing")->GetConditions(), "");

    document->LoadSavedFilter("War");
    const std::vector<ZLFilterItem> items = timeline->GetCurrentFilter()->GetItems();
    // Stops the test here if the count is wrong, because the lines below index into the list.
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].scope, "Tag");
    EXPECT_EQ(items[0].value, "war");
}

TEST_F(DocumentSearchTest, ExportQueriesGiveTheWholeViewAndTheWebScript)
{
    auto document = NewDocument();
    Place(*document, "E", 0, kDay);
    const std::string script = document->EntireJsonForWebExport();
    // Searching backwards from index 0 can match at the very start only, so this is a prefix test.
    EXPECT_EQ(script.rfind("function loadTimelineData() {", 0), 0u) << script.substr(0, 80);
    // The test sets neither value; the export leaves both stored in the timeline's view state.
    EXPECT_EQ(document->GetTimeline()->GetUIStateValue("RelationshipViewShowOffsets").GetString(), "1");
    EXPECT_EQ(document->GetTimeline()->GetUIStateValue("RelationshipViewMode").GetString(), "0");

    Json::Value whole;
    // This export is Base64 around JSON, unlike the web export above, which is plain script text.
    ASSERT_TRUE(ParseJsonText(FMLibrary::Base64Decode(document->EntireJsonForExport("light", true, 14.0)), whole));
    EXPECT_TRUE(whole.isObject());
    EXPECT_EQ(document->AttachedFileListForWebExport(), document->GetTimeline()->GetAttachedFilePaths());
}

}
