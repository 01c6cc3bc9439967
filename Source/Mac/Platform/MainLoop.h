#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <utility>

#include "Platform/Clock.h"

// The shell's one event loop. Work reaches it as tasks: posted from any thread, or delayed
// on the injected clock. Tasks run only on the thread that runs the loop (runUntil or
// runPending), one at a time, outside the loop's lock, so a task may post more work.
class MainLoop {
public:
    using Task = std::function<void()>;
    using TimerId = std::uint64_t;

    explicit MainLoop(Clock& clock);
    ~MainLoop();
    MainLoop(const MainLoop&) = delete;
    MainLoop& operator=(const MainLoop&) = delete;

    Clock& clock() const { return m_clock; }

    // Any thread. Tasks posted run in the order they were posted.
    void post(Task task);
    // Any thread. The task becomes due once the clock has moved on by the delay (a delay of
    // zero or less: at the next pass); tasks due at one time run in the order posted.
    TimerId postAfter(Clock::Duration delay, Task task);
    // Forgets a delayed task that has not run; an unknown or finished id does nothing.
    void cancel(TimerId timer);

    // One pass: runs the tasks posted before it began, then the delayed tasks due by then.
    // Answers how many ran.
    std::size_t runPending();
    // Passes until one runs nothing. A task that always posts another keeps it going.
    std::size_t runUntilIdle();
    // Runs passes until the predicate holds, waiting between them for posts from other
    // threads (and for delayed tasks when the clock moves by itself). The predicate is asked
    // first, before anything runs. False when maxSeconds of real time went by first: the
    // bound keeps a waiting test or program from hanging on work that never comes.
    bool runUntil(const std::function<bool()>& predicate, double maxSeconds);

    // Whether posted or delayed tasks are waiting (due or not).
    bool hasPendingTasks() const;

private:
    using TimerKey = std::pair<Clock::TimePoint, TimerId>;

    Clock& m_clock;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Task> m_posted;
    std::map<TimerKey, Task> m_timers;
    TimerId m_nextTimer = 1;
    // Counts posts and new timers, so a waiting loop sees that something arrived.
    std::uint64_t m_arrivals = 0;
};
