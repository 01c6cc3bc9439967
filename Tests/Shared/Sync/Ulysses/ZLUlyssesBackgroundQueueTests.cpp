/*
 * Checks a queue of named tasks that runs the lowest level first and reports finished levels and
 * progress through two handlers. The fixture turns both handlers and the tasks themselves into
 * recorders, so a test queues work, runs it and compares the recorded order and counts. Level 0 is
 * set-up, 3 and 5 count as updates, 4 and 6 as loading, and the two latter groups are counted
 * separately.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "Sync/Ulysses/ZLUlyssesBackgroundQueue.h"

namespace {

class UlyssesQueueTest : public testing::Test {
protected:
    void SetUp() override
    {
        queue.SetLevelFinishedHandler([this](int level) { finished.push_back(level); });
        queue.SetProgressHandler([this](int level, bool flag, int done, int total) {
            progress.emplace_back(level, flag, done, total);
        });
    }

    void Add(int level, const std::string& name)
    {
        // The name is captured by value because the task runs long after this call has returned.
        queue.AddTask(level, name, [this, name] { ran.push_back(name); });
    }

    void RunAll()
    {
        // A running task may queue more, so the queue is asked again before each step.
        while (queue.HasTasks())
            queue.RunNextTask();
    }

    ZLUlyssesBackgroundQueue queue;
    std::vector<std::string> ran;
    std::vector<int> finished;
    std::vector<std::tuple<int, bool, int, int>> progress;
};

TEST_F(UlyssesQueueTest, RunsLowerLevelsFirstAndDropsANameAlreadyQueuedAtItsLevel)
{
    Add(5, "write");
    Add(4, "root");
    Add(4, "root");
    Add(6, "root");
    // Queued last but run first. The task it adds at level 0 goes ahead of "trash", which waits at
    // level 3.
    queue.AddTask(3, "move", [this] {
        ran.push_back("move");
        Add(0, "authorize");
        // Still at the front of its list while it runs: its own name is dropped.
        Add(3, "move");
        Add(3, "trash");
    });
    EXPECT_EQ(queue.GetLoadingTaskCount(), 2);
    EXPECT_EQ(queue.GetUpdateTaskCount(), 2);
    EXPECT_EQ(queue.GetUpdateTasksAdded(), 2);
    EXPECT_EQ(queue.GetLoadingTasksAdded(), 2);

    RunAll();
    EXPECT_EQ(ran, (std::vector<std::string>{"move", "authorize", "trash", "root", "write", "root"}));
    // Level 3 is reported once, after "trash": when "move" returned, its list was not yet empty.
    EXPECT_EQ(finished, (std::vector<int>{0, 3, 4, 5, 6}));
    EXPECT_FALSE(queue.HasTasks());
    EXPECT_EQ(queue.GetSetupTaskCount(), 0);
}

TEST_F(UlyssesQueueTest, CountsRunsPerGroupAndResetsAGroupWhenItDrains)
{
    // Odd numbers give 50 tasks at level 3, even ones 51 at level 5. The lower level runs first,
    // so runs 99 to 101 are all at level 5.
    for (int i = 0; i < 101; ++i)
        Add(i % 2 ? 3 : 5, "update " + std::to_string(i));
    Add(6, "sheet");
    for (int i = 0; i < 101; ++i)
        queue.RunNextTask();
    ASSERT_EQ(progress.size(), 101u);
    EXPECT_EQ(progress[98], std::make_tuple(5, false, 99, 101));
    // The flag is set on run 100, but not on 99 or 101.
    EXPECT_EQ(progress[99], std::make_tuple(5, true, 100, 101));
    EXPECT_TRUE(queue.GetLastTaskWasUpdate());
    // The last update task drained both update levels: both counts are back at 0.
    EXPECT_EQ(queue.GetUpdateTasksDone(), 0);
    EXPECT_EQ(queue.GetUpdateTasksAdded(), 0);
    // The handler still sees 101 of 101; the counts go back to 0 only in the queue. The waiting
    // "sheet" keeps its own group's count at 1.
    EXPECT_EQ(std::get<2>(progress[100]), 101);
    EXPECT_FALSE(std::get<1>(progress[100]));
    EXPECT_EQ(queue.GetLoadingTasksAdded(), 1);

    Add(3, "again");
    queue.RunNextTask();
    EXPECT_EQ(progress.back(), std::make_tuple(3, false, 1, 1));

    // A set-up task changes no counter and calls no progress handler.
    progress.clear();
    finished.clear();
    Add(0, "authorize");
    queue.RunNextTask();
    EXPECT_TRUE(progress.empty());
    EXPECT_EQ(finished, (std::vector<int>{0}));
    EXPECT_FALSE(queue.GetLastTaskWasUpdate());
    EXPECT_EQ(queue.GetLoadingTasksAdded(), 1);

    queue.RunNextTask();
    EXPECT_EQ(queue.GetLoadingTasksAdded(), 0);
    EXPECT_EQ(queue.GetLoadingTasksDone(), 0);
    // Running an empty queue does nothing.
    const auto before = finished.size();
    queue.RunNextTask();
    EXPECT_EQ(finished.size(), before);
}

TEST_F(UlyssesQueueTest, DroppingTheQueueRunsNothing)
{
    int runs = 0;
    {
        ZLUlyssesBackgroundQueue local;
        local.AddTask(4, "x", [&] { ++runs; });
        // Resetting clears the counter and leaves the task queued, so the scope ends with one task
        // waiting.
        local.ResetLoadingCounts();
        EXPECT_EQ(local.GetLoadingTasksAdded(), 0);
        EXPECT_EQ(local.GetLoadingTaskCount(), 1);
    }
    EXPECT_EQ(runs, 0);
}

}
