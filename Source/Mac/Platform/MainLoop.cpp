/*
 * Queues work under one mutex and runs it on the thread that calls the run methods. Immediate
 * tasks wait in a deque, delayed ones in a map sorted by due time and then by id; runPending takes
 * them out under the lock and calls them after releasing it. runUntil repeats such passes and
 * sleeps on the condition variable in between.
 */
#include "Platform/MainLoop.h"

#include <algorithm>
#include <cmath>
#include <vector>

MainLoop::MainLoop(Clock& clock)
    : m_clock(clock)
{
}

MainLoop::~MainLoop() = default;

void MainLoop::post(Task task)
{
    if (!task)
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_posted.push_back(std::move(task));
        ++m_arrivals;
    }
    m_wake.notify_all();
}

MainLoop::TimerId MainLoop::postAfter(Clock::Duration delay, Task task)
{
    // A delay beyond the clock's range means never, not a time in the past.
    const Clock::TimePoint now = m_clock.now();
    const Clock::Duration step = std::clamp(delay, Clock::Duration::zero(), Clock::TimePoint::max() - now);
    const Clock::TimePoint due = now + step;
    TimerId id = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        id = m_nextTimer++;
        // An empty task still uses up an id, so the caller gets a number that cancel simply does
        // not find.
        if (task)
            m_timers.emplace(TimerKey(due, id), std::move(task));
        ++m_arrivals;
    }
    m_wake.notify_all();
    return id;
}

void MainLoop::cancel(TimerId timer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The map is sorted by due time first, so an id alone can only be found by walking it.
    for (auto entry = m_timers.begin(); entry != m_timers.end(); ++entry) {
        if (entry->first.second == timer) {
            m_timers.erase(entry);
            return;
        }
    }
}

std::size_t MainLoop::runPending()
{
    std::deque<Task> posted;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Swapping the queue out fixes the extent of this pass: what these tasks post waits for
        // the next one.
        posted.swap(m_posted);
    }
    std::size_t ran = 0;
    for (Task& task : posted) {
        task();
        ++ran;
    }

    // Delayed tasks are taken one at a time, so one task may still cancel a later one.
    const Clock::TimePoint now = m_clock.now();
    // Timers made by the delayed tasks below get ids from lastId upwards and are skipped.
    // Otherwise a zero-delay task that renews itself would hold this pass for ever on a clock that
    // stands still.
    const TimerId lastId = [&] {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_nextTimer;
    }();
    for (;;) {
        Task task;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            auto first = std::find_if(m_timers.begin(), m_timers.end(), [&](const auto& entry) {
                return entry.first.second < lastId;
            });
            if (first == m_timers.end() || first->first.first > now)
                break;
            task = std::move(first->second);
            m_timers.erase(first);
        }
        task();
        ++ran;
    }
    return ran;
}

std::size_t MainLoop::runUntilIdle()
{
    std::size_t total = 0;
    while (std::size_t ran = runPending())
        total += ran;
    return total;
}

bool MainLoop::runUntil(const std::function<bool()>& predicate, double maxSeconds)
{
    using Steady = std::chrono::steady_clock;
    // Over a century counts as waiting for ever; NaN and negative bounds as no wait at all.
    const double bounded = std::isnan(maxSeconds) ? 0.0 : std::clamp(maxSeconds, 0.0, 4.0e9);
    const Steady::time_point deadline =
        Steady::now() + std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double>(bounded));

    for (;;) {
        if (predicate())
            return true;
        // Read before the pass, so a post that lands between the pass and the wait makes the
        // counts differ and ends the wait at once.
        std::uint64_t arrivalsBefore = 0;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            arrivalsBefore = m_arrivals;
        }
        if (runPending() > 0)
            continue;
        // Looked at only after a pass that ran nothing: with a bound of 0, work already due still
        // runs.
        if (Steady::now() >= deadline)
            return false;

        std::unique_lock<std::mutex> lock(m_mutex);
        Steady::time_point wakeAt = deadline;
        // A clock that does not move by itself gives no real time to sleep for; then only an
        // arrival or the deadline ends the wait.
        if (!m_timers.empty() && m_clock.advancesByItself()) {
            const Clock::TimePoint nextDue = m_timers.begin()->first.first;
            const auto untilDue = std::chrono::duration_cast<Steady::duration>(
                std::max(nextDue - m_clock.now(), Clock::Duration::zero()));
            // Compared as spans first: a task due at the end of time must not overflow.
            const Steady::time_point now = Steady::now();
            if (untilDue < deadline - now)
                wakeAt = now + untilDue;
        }
        m_wake.wait_until(lock, wakeAt, [&] { return m_arrivals != arrivalsBefore; });
    }
}

bool MainLoop::hasPendingTasks() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return !m_posted.empty() || !m_timers.empty();
}
