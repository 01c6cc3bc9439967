/*
 * Reads both clocks at construction; later readings add only the elapsed steady time, cast to
 * Duration, to that wall time.
 */
#include "Platform/Linux/SteadyClock.h"

SteadyClock::SteadyClock()
    : m_startWall(std::chrono::time_point_cast<Duration>(std::chrono::system_clock::now()))
    , m_startSteady(std::chrono::steady_clock::now())
{
}

Clock::TimePoint SteadyClock::now() const
{
    return m_startWall + std::chrono::duration_cast<Duration>(std::chrono::steady_clock::now() - m_startSteady);
}
