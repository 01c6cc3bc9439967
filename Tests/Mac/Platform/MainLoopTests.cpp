/*
 * Checks the order and the thread in which MainLoop runs posted and delayed tasks. Tasks made by
 * Record append their names to one list, which shows what ran and when. The fixture's clock moves
 * only when a test advances it, so due times are exact; one last test uses a real clock to show
 * that the loop truly waits.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Headless/FakeClock.h"
#include "Platform/Linux/SteadyClock.h"
#include "Platform/MainLoop.h"

using namespace std::chrono_literals;

namespace {

class MainLoopTest : public testing::Test {
protected:
    // Declared before the loop, which is built on it, so that it also outlives the loop.
    FakeClock clock{FakeClock::RealNow()};
    MainLoop loop{clock};
    std::vector<std::string> ran;

    MainLoop::Task Record(std::string name)
    {
        return [this, name] { ran.push_back(name); };
    }
};

TEST_F(MainLoopTest, PostsFromOtherThreadsRunOnTheThreadRunningTheLoop)
{
    const std::thread::id loopThread = std::this_thread::get_id();
    std::atomic<int> onLoopThread = 0;
    std::vector<std::thread> workers;
    for (int i = 0; i < 4; ++i) {
        workers.emplace_back([&] {
            // A task on a wrong thread adds 0, so only 4 workers times 25 posts, all run on the
            // loop's thread, reach 100.
            for (int j = 0; j < 25; ++j)
                loop.post([&] { onLoopThread += std::this_thread::get_id() == loopThread ? 1 : 0; });
        });
    }
    // The loop waits for the posts; the fake clock does not have to move for them.
    EXPECT_TRUE(loop.runUntil([&] { return onLoopThread == 100; }, 30.0));
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(onLoopThread, 100);
}

TEST_F(MainLoopTest, PostedTasksRunInOrderAndTheirOwnPostsWaitForTheNextPass)
{
    loop.post(Record("a"));
    loop.post([this] {
        ran.push_back("b");
        loop.post(Record("d"));
    });
    loop.post(Record("c"));

    // The pass counts a, b and c; d was posted while b ran and is left for the next call.
    EXPECT_EQ(loop.runPending(), 3u);
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(loop.runUntilIdle(), 1u);
    EXPECT_EQ(ran.back(), "d");
    EXPECT_FALSE(loop.hasPendingTasks());
}

TEST_F(MainLoopTest, DelayedTasksRunOnceTheClockHasMovedOnInDueOrder)
{
    loop.postAfter(500ms, Record("late"));
    loop.postAfter(200ms, Record("early"));
    loop.postAfter(200ms, Record("early too"));
    const MainLoop::TimerId cancelled = loop.postAfter(300ms, Record("cancelled"));
    loop.postAfter(0ms, Record("next pass"));
    loop.postAfter(Clock::Duration::max(), Record("never"));
    // A negative delay counts as none: it runs in the first pass, yet after the zero delay posted
    // before it.
    loop.postAfter(-5s, Record("negative delay"));
    loop.cancel(cancelled);
    loop.cancel(9999);

    loop.runUntilIdle();
    EXPECT_EQ(ran, (std::vector<std::string>{"next pass", "negative delay"}));

    clock.advance(199ms);
    loop.runUntilIdle();
    EXPECT_EQ(ran.size(), 2u);

    clock.advance(1ms);
    loop.runUntilIdle();
    EXPECT_EQ(ran, (std::vector<std::string>{"next pass", "negative delay", "early", "early too"}));

    clock.advance(-10s);  // ignored: the clock never goes back
    // The clock stood at 200ms, so this brings it to 500ms, just when "late" is due.
    clock.advance(300ms);
    loop.runUntilIdle();
    EXPECT_EQ(ran, (std::vector<std::string>{"next pass", "negative delay", "early", "early too", "late"}));
    EXPECT_TRUE(loop.hasPendingTasks()) << "the task that never comes due";
}

TEST_F(MainLoopTest, ATaskCanCancelALaterOneDueInTheSamePass)
{
    // Captured by reference, since the id is known only after the first task is posted.
    MainLoop::TimerId second = 0;
    loop.postAfter(1s, [&] {
        ran.push_back("first");
        loop.cancel(second);
    });
    second = loop.postAfter(1s, Record("second"));
    clock.advance(2s);
    loop.runUntilIdle();
    EXPECT_EQ(ran, (std::vector<std::string>{"first"}));
}

TEST_F(MainLoopTest, RunUntilAsksThePredicateFirstAndGivesUpAfterItsBound)
{
    loop.post(Record("waiting"));
    // The predicate already holds, so the loop returns without running the waiting task.
    EXPECT_TRUE(loop.runUntil([] { return true; }, 0.0));
    EXPECT_TRUE(ran.empty());

    // A delayed task on a clock that stands still never becomes due by waiting.
    loop.postAfter(1s, Record("never"));
    // The fake clock stands still, so the bound has to be measured in real time for this call to
    // end.
    EXPECT_FALSE(loop.runUntil([] { return false; }, 0.05));
    EXPECT_EQ(ran, (std::vector<std::string>{"waiting"}));
}

TEST(MainLoopRealClockTest, WaitsForADelayedTaskOnAClockThatMovesByItself)
{
    SteadyClock clock;
    MainLoop loop(clock);
    bool done = false;
    const Clock::TimePoint start = clock.now();
    // A task that never comes due must not stretch the wait for the nearer one.
    loop.postAfter(Clock::Duration::max(), [] {});
    loop.postAfter(20ms, [&] { done = true; });
    EXPECT_TRUE(loop.runUntil([&] { return done; }, 30.0));
    EXPECT_GE(clock.now() - start, 20ms);
    // 1.6e9 seconds after 1970 falls in 2020, so a count that began at boot would fail here.
    EXPECT_GT(clock.secondsSince1970(), 1.6e9);
}

}
