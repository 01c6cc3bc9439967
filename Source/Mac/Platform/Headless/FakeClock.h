#pragma once

#include <atomic>
#include <cstdint>

#include "Platform/Clock.h"

// A clock that stands still until a test moves it. Readable from any thread.
class FakeClock : public Clock {
public:
    explicit FakeClock(TimePoint start = TimePoint());
    // Starts at the real time of its creation, for stored dates that should look current.
    static TimePoint RealNow();

    TimePoint now() const override;
    bool advancesByItself() const override { return false; }

    // Moves the time forward; a negative step is ignored, as a clock never goes back.
    void advance(Duration step);

private:
    std::atomic<std::int64_t> m_ticks;
};
