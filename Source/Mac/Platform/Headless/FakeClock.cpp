/*
 * Keeps the time as one atomic count of ticks since the epoch, so reading and advancing it from
 * different threads needs no lock.
 */
#include "Platform/Headless/FakeClock.h"

FakeClock::FakeClock(TimePoint start)
    : m_ticks(start.time_since_epoch().count())
{
}

Clock::TimePoint FakeClock::RealNow()
{
    return std::chrono::time_point_cast<Duration>(std::chrono::system_clock::now());
}

Clock::TimePoint FakeClock::now() const
{
    return TimePoint(Duration(m_ticks.load()));
}

void FakeClock::advance(Duration step)
{
    if (step.count() > 0)
        m_ticks.fetch_add(step.count());
}
