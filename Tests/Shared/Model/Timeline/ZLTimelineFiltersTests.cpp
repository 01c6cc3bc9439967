#include <gtest/gtest.h>

#include <json/value.h>

#include <string>

#include "Shared/Model/EventFixture.h"

using FMLibrary::Guid;
using ZellTest::EventTimeline;

namespace {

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
    t.Step([&] {
        t.timeline->RenameBookmark(Guid::NewGuid(), "Other");
        t.timeline->DeleteBookmark(Guid::NewGuid());
    });
    EXPECT_EQ(t.manager.GetUndoCount(), before);
    EXPECT_EQ(t.timeline->GetBookmarks().size(), 2u);
}
