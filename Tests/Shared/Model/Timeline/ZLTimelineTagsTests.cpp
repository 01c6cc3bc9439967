// Tags on events with the timeline's tag list kept in step: events compare ignoring case, the
// list keeps its own spelling and loses an entry only by its exact text.

#include <gtest/gtest.h>

#include "Shared/Model/EventFixture.h"

using FMLibrary::Guid;
using ZellTest::EventTimeline;
using Tags = std::vector<std::string>;

namespace {

struct TagOperations : ::testing::Test {
    EventTimeline t;
    ZLTimeline& timeline = *t.timeline;
    ZLEvent* a = t.AddEvent("A", 0, 1);
    ZLEvent* b = t.AddEvent("B", 0, 1);
};

}

TEST_F(TagOperations, NewUsesTakeTheListsSpelling)
{
    timeline.AddTagToEvent(a->GetId(), "Work");
    EXPECT_EQ(timeline.GetTags(), Tags{"Work"});

    timeline.AddTagToEvent(b->GetId(), "work");
    EXPECT_EQ(b->GetTags(), Tags{"Work"});
    EXPECT_EQ(timeline.GetTags(), Tags{"Work"});
    // Adding it again changes nothing.
    timeline.AddTagToEvent(b->GetId(), "WORK");
    EXPECT_EQ(b->GetTags(), Tags{"Work"});

    EXPECT_EQ(timeline.FindTag("WORK"), "Work");
    EXPECT_EQ(timeline.FindTag("Home"), "Home");

    // An event that names nothing changes nothing, not even the list.
    timeline.AddTagToEvent(Guid::NewGuid(), "Home");
    EXPECT_EQ(timeline.GetTags(), Tags{"Work"});
}

TEST_F(TagOperations, TheLastUseRemovesTheListEntryOnlyByItsExactText)
{
    timeline.AddTagToEvent(a->GetId(), "Work");
    timeline.AddTagToEvent(b->GetId(), "Work");
    timeline.AddTagToEvent(a->GetId(), "Home");

    timeline.RemoveTagFromEvent(a->GetId(), "work");
    EXPECT_EQ(a->GetTags(), Tags{"Home"});
    EXPECT_EQ(timeline.GetTags(), (Tags{"Work", "Home"}));

    timeline.RemoveTagFromEvent(b->GetId(), "work");
    EXPECT_TRUE(b->GetTags().empty());
    EXPECT_EQ(timeline.GetTags(), (Tags{"Work", "Home"}));

    timeline.RemoveTagFromEvent(a->GetId(), "Home");
    EXPECT_EQ(timeline.GetTags(), Tags{"Work"});
}

TEST_F(TagOperations, SettingTheTagsReplacesThemAndUndoGivesTheOldOnesBack)
{
    timeline.AddTagToEvent(a->GetId(), "Work");
    timeline.AddTagToEvent(a->GetId(), "Home");
    timeline.AddTagToEvent(b->GetId(), "Home");
    const Tags before = timeline.GetTags();

    t.Step([&] { timeline.SetEventTags(a->GetId(), {"Garden", "home"}); });
    EXPECT_EQ(a->GetTags(), (Tags{"Garden", "Home"}));
    EXPECT_EQ(timeline.GetTags(), (Tags{"Home", "Garden"}));

    t.manager.Undo();
    EXPECT_EQ(a->GetTags(), (Tags{"Work", "Home"}));
    EXPECT_EQ(timeline.GetTags(), before);
    t.manager.Redo();
    EXPECT_EQ(a->GetTags(), (Tags{"Garden", "Home"}));

    // The event's own list may be handed in.
    timeline.SetEventTags(a->GetId(), a->GetTags());
    EXPECT_EQ(a->GetTags(), (Tags{"Garden", "Home"}));

    timeline.SetEventTags(a->GetId(), {});
    EXPECT_TRUE(a->GetTags().empty());
    EXPECT_EQ(timeline.GetTags(), Tags{"Home"});
}

TEST_F(TagOperations, RemovingAndRenamingAcrossAllEvents)
{
    timeline.AddTagToEvent(a->GetId(), "A");
    timeline.AddTagToEvent(b->GetId(), "A");
    timeline.AddTagToEvent(b->GetId(), "b");

    // Events tagged "a" in any case become "B"; "b" is listed already, so nothing is appended,
    // and an event that has both keeps one.
    t.Step([&] { timeline.RenameTag("B", "a"); });
    EXPECT_EQ(a->GetTags(), Tags{"B"});
    EXPECT_EQ(b->GetTags(), Tags{"b"});
    EXPECT_EQ(timeline.GetTags(), (Tags{"A", "b"}));

    t.manager.Undo();
    timeline.RenameTag("C", "A");
    EXPECT_EQ(a->GetTags(), Tags{"C"});
    EXPECT_EQ(b->GetTags(), (Tags{"b", "C"}));
    EXPECT_EQ(timeline.GetTags(), (Tags{"b", "C"}));

    timeline.RemoveTagFromAllEvents("c");
    EXPECT_TRUE(a->GetTags().empty());
    EXPECT_EQ(b->GetTags(), Tags{"b"});
    // Only the exact text leaves the list.
    EXPECT_EQ(timeline.GetTags(), (Tags{"b", "C"}));
    timeline.RemoveTagFromAllEvents("b");
    EXPECT_EQ(timeline.GetTags(), Tags{"C"});
}
