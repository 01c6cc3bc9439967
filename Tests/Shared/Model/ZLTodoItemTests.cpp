/*
 * Checks the to-do items and suggestions of a timeline: reading and writing them as JSON, and
 * finding, changing, moving and removing them by id. The list tests load their entries through the
 * JSON reader and mostly judge the result by what the timeline writes back, so reader and writer
 * take part in them too. Items and suggestions treat repeated ids and faulty entries differently,
 * which the expected counts and error codes pin down.
 */
#include <gtest/gtest.h>

#include <json/value.h>

#include <string>
#include <vector>

#include "Library/ErrorReport.h"
#include "Library/Guid.h"
#include "Model/ZLTimeline.h"
#include "Model/ZLTodoItem.h"
#include "Support/JsonFixtures.h"

using ZellTest::ParseJson;

namespace {

// The ids of the timeline's to-do items in list order.
std::vector<std::string> TodoIds(const ZLTimeline& timeline)
{
    // The ids are taken from the written JSON, so comparing them checks the order in which the
    // list would be saved.
    std::vector<std::string> ids;
    for (const Json::Value& item : timeline.TodoItemsToJson())
        ids.push_back(item["id"].asString());
    return ids;
}

// A timeline read from the lists of a package.
void ReadLists(ZLTimeline& timeline, const char* json, ErrorReport& error)
{
    timeline.ReadTodoItemsAndSuggestions(ParseJson(json), 2, error);
}

}  // namespace

TEST(ZLTodoItem, JsonReadDefaultsAndKeepsUnknownMembers)
{
    ErrorReport error;
    auto item = ZLTodoItem::FromJson(ParseJson(R"({"id": "a", "due": "Friday"})"), nullptr, 2, error);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetId(), "a");
    EXPECT_EQ(item->GetText(), "");
    EXPECT_FALSE(item->IsComplete());

    item->SetText("Call Ann");
    item->SetComplete(true);
    // Written after both setters have run: the known members must show the new values while "due",
    // which the item does not know, passes through unchanged.
    const Json::Value json = item->ToJson();
    EXPECT_EQ(json["id"].asString(), "a");
    EXPECT_EQ(json["text"].asString(), "Call Ann");
    EXPECT_TRUE(json["complete"].asBool());
    EXPECT_EQ(json["due"].asString(), "Friday");
    // Missing text and a missing complete mark are not errors; they read as empty text and false.
    EXPECT_EQ(error.code, 0);

    const Json::Value made = ZLTodoItem::Create("b", "Write", false)->ToJson();
    // An item made in memory has no unknown members to carry, so just id, text and complete are
    // written.
    EXPECT_EQ(made.size(), 3u);
    EXPECT_FALSE(made["complete"].asBool());

    // No id, an id that is not a string, and an entry that is not an object are all refused alike.
    // The error record is new on each pass, so a code cannot be left over from the pass before.
    for (const char* missing : {R"({"text": "t", "complete": true})", R"({"id": 4})", R"("a")"}) {
        ErrorReport refused;
        EXPECT_EQ(ZLTodoItem::FromJson(ParseJson(missing), nullptr, 2, refused), nullptr) << missing;
        EXPECT_EQ(refused.code, 3);
        EXPECT_EQ(refused.message, "TodoItem missing ID");
    }
}

TEST(ZLTodoItem, TimelineListOperationsFindTheFirstAndRemoveEveryItemOfAnId)
{
    ZLTimeline timeline;
    ZLTodoItem* added = timeline.AddTodoItem("Plot");
    ASSERT_NE(added, nullptr);
    EXPECT_FALSE(FMLibrary::Guid(added->GetId()).IsNull());
    // The new id is a Guid in text form: 32 hexadecimal digits and 4 hyphens.
    EXPECT_EQ(added->GetId().size(), 36u);
    EXPECT_EQ(timeline.FindTodoItem(added->GetId()), added);
    EXPECT_EQ(timeline.FindTodoItem(""), nullptr);

    // A file may hold one id twice: operations on it reach the first, removal both.
    ErrorReport error;
    ReadLists(timeline, R"({"todos": [{"id": "d", "text": "one"}, {"text": "no id"}, {"id": "d", "text": "two"},
        {"id": "e", "complete": true}]})", error);
    // The entry without an id sets the code, but the entries after it are still read.
    EXPECT_EQ(error.code, 3);
    // Reading adds to the list and does not replace it: the item made above stays in front of the
    // three that were read.
    EXPECT_EQ(TodoIds(timeline), (std::vector<std::string>{added->GetId(), "d", "d", "e"}));
    timeline.SetTodoItemText("d", "first");
    timeline.SetTodoItemComplete("d", true);
    timeline.SetTodoItemText("unknown", "ignored");
    timeline.SetTodoItemComplete("unknown", true);
    // Index 0 is the added item, so the two entries with the id "d" are at 1 and 2. Only the one
    // at 1 may have changed, and the unknown id must have changed nothing.
    const Json::Value items = timeline.TodoItemsToJson();
    EXPECT_EQ(items[1]["text"].asString(), "first");
    EXPECT_TRUE(items[1]["complete"].asBool());
    EXPECT_EQ(items[2]["text"].asString(), "two");
    EXPECT_FALSE(items[2]["complete"].asBool());
    EXPECT_TRUE(items[3]["complete"].asBool());

    // The id may be the removed item's own.
    timeline.RemoveTodoItem(timeline.FindTodoItem("d")->GetId());
    timeline.RemoveTodoItem("unknown");
    EXPECT_EQ(TodoIds(timeline), (std::vector<std::string>{added->GetId(), "e"}));
}

// The index counts places in the list without the moved item; the page's index is not trusted:
// one outside the list puts the item at the nearer end.
TEST(ZLTodoItem, MoveTodoItemCountsWithoutTheMovedItemAndClampsTheIndex)
{
    struct Case {
        const char* id;
        int index;
        std::vector<std::string> expected;
    };
    // Take P to 1: without P the list is Q, R, and place 1 lies between them, giving Q, P, R. The
    // last place is therefore 2, so 3 and 1000 both mean the end, and -1 means the front. The
    // unknown id X moves nothing.
    const Case cases[] = {
        {"P", 1, {"Q", "P", "R"}},  {"R", 0, {"R", "P", "Q"}}, {"Q", 1, {"P", "Q", "R"}},
        {"P", 2, {"Q", "R", "P"}},  {"P", 3, {"Q", "R", "P"}}, {"R", -1, {"R", "P", "Q"}},
        {"Q", 1000, {"P", "R", "Q"}}, {"X", 0, {"P", "Q", "R"}},
    };
    for (const Case& c : cases) {
        // Each case needs a new timeline, because moves change the order and reading adds to what
        // is there.
        ZLTimeline timeline;
        ErrorReport error;
        ReadLists(timeline, R"({"todos": [{"id": "P"}, {"id": "Q"}, {"id": "R"}]})", error);
        timeline.MoveTodoItem(c.id, c.index);
        EXPECT_EQ(TodoIds(timeline), c.expected) << c.id << " to " << c.index;
    }
}

TEST(ZLTodoItem, SuggestionsKeepOneEntryPerAddedIdAndEveryEntryOfAFile)
{
    ZLTimeline timeline;
    EXPECT_EQ(timeline.SuggestionsToJson(), Json::Value(Json::arrayValue));
    timeline.AddSuggestion("pm_create_timeline");
    timeline.SetSuggestionComplete("pm_create_timeline", true);
    // Adding an id that is already there changes nothing: the count stays 1 and the complete mark
    // is not reset.
    timeline.AddSuggestion("pm_create_timeline");
    EXPECT_EQ(timeline.GetSuggestionCount(), 1);
    EXPECT_TRUE(timeline.IsSuggestionComplete("pm_create_timeline"));
    EXPECT_FALSE(timeline.HasSuggestion("PM_create_timeline"));
    EXPECT_FALSE(timeline.IsSuggestionComplete("absent"));
    timeline.RemoveSuggestion("absent");
    timeline.SetSuggestionComplete("absent", true);
    EXPECT_EQ(timeline.GetSuggestionCount(), 1);

    ErrorReport error;
    ReadLists(timeline, R"({"suggestions": [{"id": "a", "complete": true}, {"complete": true}, {"id": "a"},
        {"id": "b", "note": "dropped"}, 7]})", error);
    EXPECT_EQ(error.code, 0);
    // One suggestion was there already and the file adds three: both entries for "a" and the one
    // for "b". The entry without an id and the bare 7 are skipped and, unlike a to-do item without
    // an id, set no error code.
    EXPECT_EQ(timeline.GetSuggestionCount(), 4);
    EXPECT_TRUE(timeline.IsSuggestionComplete("a"));

    timeline.SetSuggestionComplete("a", false);
    timeline.SetSuggestionComplete("a", true);
    // One call removes one of the two entries for "a", whereas removing a to-do item takes away
    // every item with the id. The entry that is left must be complete.
    timeline.RemoveSuggestion("a");
    EXPECT_TRUE(timeline.HasSuggestion("a"));
    EXPECT_TRUE(timeline.IsSuggestionComplete("a"));
    EXPECT_EQ(timeline.SuggestionsToJson(), ParseJson(R"([{"id": "pm_create_timeline", "complete": true},
        {"id": "a", "complete": true}, {"id": "b", "complete": false}])"));
}
