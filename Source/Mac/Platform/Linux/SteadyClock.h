#pragma once

#include "Platform/Clock.h"

// The real time, read as the wall clock at creation plus the monotonic time since: it never
// jumps when the system's clock is set, so delays stay delays.
class SteadyClock : public Clock {
public:
    SteadyClock();

    TimePoint now() const override;
    bool advancesByItself() const override { return true; }

private:
    TimePoint m_startWall;
    std::chrono::steady_clock::time_point m_startSteady;
};
