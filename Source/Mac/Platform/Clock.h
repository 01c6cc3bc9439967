#pragma once

#include <chrono>

// The time every delay and every stored date of the shell reads, so that tests move it by
// hand instead of sleeping. Times count from 1970-01-01 00:00 UTC.
class Clock {
public:
    using Duration = std::chrono::nanoseconds;
    using TimePoint = std::chrono::time_point<std::chrono::system_clock, Duration>;

    virtual ~Clock() = default;

    // Never goes backwards.
    virtual TimePoint now() const = 0;
    // True when the time moves on its own; a main loop waiting for a delayed task only waits
    // for such a clock (a fake clock moves when a test says so).
    virtual bool advancesByItself() const = 0;

    double secondsSince1970() const;
    double millisecondsSince1970() const;
};
