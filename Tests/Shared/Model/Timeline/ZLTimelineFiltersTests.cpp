/*
 * Checks how a timeline keeps bookmarks and filters, and how changes to them are undone. Each test
 * builds its own EventTimeline, changes it through calls that name a bookmark by Guid or a saved
 * filter by name, and reads the outcome back from the timeline. Changes wrapped in t.Step become
 * one undo step, which t.manager takes back or repeats. The filter tests turn on the difference
 * between the single current filter and the saved ones: saving stores its conditions under a name,
 * and loading brings them back without changing its own name.
 */
#include <gtest/gtest.h>

#include <json/value.h>

#include <string>

#include "Shared/Model/EventFixture.h"
#include "Model/Filter/ZLFilterItem.h"

using FMLibrary::Guid;
using ZellTest::EventTimeline;

namespace {

// Gives null unless there is exactly one bookmark, so a missing one and a surplus one both fail
// the caller's assertion.
ZLBookmark* OnlyBookmark(const EventTimeline& t)
{
    return t.timeline->GetBookmarks().size() == 1 ? t.timeline->GetBookmarks().begin()->second : nullptr;
}

}  // namespace

TEST(TimelineBookmarks, BookmarksAreMadeRenamedAndDeletedAsUndoSteps)
{
    EventTimeline t;
    t.Step([&] { t.timeline->CreateBookmark("Start", -42, 2.5); });
    ZLBookmark* bookmark = OnlyBookmark(t);
    ASSERT_NE(bookmark, nullptr);
    EXPECT_EQ(bookmark->GetName(), "Start");
    EXPECT_EQ(bookmark->GetTimestamp(), -42);
    EXPECT_DOUBLE_EQ(bookmark->GetUnitScale(), 2.5);
    const Json::Value made = bookmark->ToJson();

    t.Step([&] { t.timeline->RenameBookmark(bookmark->GetId(), "Begin"); });
    EXPECT_EQ(bookmark->GetName(), "Begin");
    t.Step([&] { t.timeline->DeleteBookmark(bookmark->GetId()); });
    EXPECT_TRUE(t.timeline->GetBookmarks().empty());

    // Undo brings the bookmark back, Redo deletes it again, and the next two Undo calls take back
    // the deletion and the renaming. The result must be the same object, with the contents
    // recorded before the renaming.
    t.manager.Undo();
    t.manager.Redo();
    t.manager.Undo();
    t.manager.Undo();
    ASSERT_EQ(OnlyBookmark(t), bookmark);
    EXPECT_EQ(bookmark->ToJson(), made);
}

TEST(TimelineBookmarks, DuplicatesAreKeptAndUnknownGuidsChangeNothing)
{
    EventTimeline t;
    t.timeline->CreateBookmark("Same", 1, 1.0);
    t.timeline->CreateBookmark("Same", 1, 1.0);
    EXPECT_EQ(t.timeline->GetBookmarks().size(), 2u);
    const int before = t.manager.GetUndoCount();
    // Neither call finds its bookmark, and a step in which nothing changes adds nothing to the
    // undo history.
    t.Step([&] {
        t.timeline->RenameBookmark(Guid::NewGuid(), "Other");
        t.timeline->DeleteBookmark(Guid::NewGuid());
    });
    EXPECT_EQ(t.manager.GetUndoCount(), before);
    EXPECT_EQ(t.timeline->GetBookmarks().size(), 2u);
}

TEST(TimelineFilters, ANotInTheLogicNegatesTheItemAndLeavesOnlyItsUpperCaseWord)
{
    EventTimeline t;
    // The first item needs no filter to exist beforehand; adding it provides the current filter.
    t.timeline->AddFilterItem("", "Tag", "a");
    ASSERT_NE(t.timeline->GetCurrentFilter(), nullptr);
    EXPECT_EQ(t.timeline->GetCurrentFilter()->GetName(), "Current Filter");
    t.timeline->AddFilterItem("AND NOT", "Tag", "b");
    t.timeline->AddFilterItem("and not", "Tag", "c");
    // A copy of the items, so the ids in it stay usable after the removal below.
    const std::vector<ZLFilterItem> items = t.timeline->GetCurrentFilter()->GetItems();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[1].negate, "NOT");
    // Cutting NOT out of "AND NOT" leaves the blank before it, hence "AND ". The lower-case form
    // negates the item too, but its text stays whole.
    EXPECT_EQ(items[1].logic, "AND ");
    EXPECT_EQ(items[2].negate, "NOT");
    EXPECT_EQ(items[2].logic, "and not");
    t.timeline->RemoveFilterItem(items[0].id);
    EXPECT_EQ(t.timeline->GetCurrentFilter()->GetItems().size(), 2u);
}

TEST(TimelineFilters, SavedFiltersAreStoredLoadedAndListedInByteOrder)
{
    EventTimeline t;
    // Without a current filter there is nothing to save, and no empty entry appears under the
    // name.
    t.timeline->SaveCurrentFilter("none yet");
    EXPECT_TRUE(t.timeline->GetSavedFilterNames().empty());
    t.timeline->SetCurrentFilterConditions("Tag: a");
    t.timeline->SaveCurrentFilter("b");
    t.timeline->SaveCurrentFilter("B");
    t.timeline->SetCurrentFilterConditions("Tag: c");
    // Saving under a name already in use replaces that filter, so two names remain. "B" and "b"
    // count as different names, and the capital comes first in byte order.
    t.timeline->SaveCurrentFilter("b");
    EXPECT_EQ(t.timeline->GetSavedFilterNames(), (std::vector<std::string>{"B", "b"}));
    t.timeline->LoadSavedFilter("B");
    EXPECT_EQ(t.timeline->GetCurrentFilter()->GetName(), "Current Filter");
    EXPECT_EQ(t.timeline->GetCurrentFilter()->GetDescription(t.timeline.get()),
              t.timeline->GetSavedFilter("B")->GetDescription(t.timeline.get()));
    EXPECT_EQ(t.timeline->GetSavedFilter("B")->GetName(), "B");
    t.Step([&] { t.timeline->DeleteSavedFilter("b"); });
    EXPECT_EQ(t.timeline->GetSavedFilterNames(), (std::vector<std::string>{"B"}));
    t.manager.Undo();
    EXPECT_EQ(t.timeline->GetSavedFilterNames().size(), 2u);
}
