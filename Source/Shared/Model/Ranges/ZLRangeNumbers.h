#pragma once

// Number guards of the range kinds. Scales and positions arrive as doubles from the page and
// from files; a double becomes an integer only once it is known to be finite and is clamped
// into the 64-bit range, and a scale divides only when it is a finite number above 0.

#include <cmath>
#include <cstdint>
#include <limits>

namespace ZLRangeNumbers {

inline bool IsUsableScale(double scale)
{
    return std::isfinite(scale) && scale > 0.0;
}

// Truncated toward zero; not a number gives 0, anything beyond the range its nearest end.
inline std::int64_t ClampToInt64(double value)
{
    if (std::isnan(value)) {
        return 0;
    }
    // 2^63 is exact in a double; every double below it and at or above -2^63 fits.
    constexpr double kLimit = 9223372036854775808.0;
    if (value >= kLimit) {
        return std::numeric_limits<std::int64_t>::max();
    }
    if (value < -kLimit) {
        return std::numeric_limits<std::int64_t>::min();
    }
    return static_cast<std::int64_t>(value);
}

// The tick steps of 2, 5 and 10 times the powers of ten: major is the first of 2, 5, 10, 20,
// 50, 100 ... that is not smaller than least, minor 1 under a major of 2, a quarter of 20,
// 200 ..., a fifth of 5, 10, 50, 100 .... The series stops at its last member that fits in
// 64 bits (5 x 10^18), which then stands for anything larger.
struct TickSteps {
    std::int64_t major = 2;
    std::int64_t minor = 1;
};

inline TickSteps OneTwoFiveSteps(std::int64_t least)
{
    constexpr std::int64_t kLastPower = 1000000000000000000LL; // 10^18
    std::int64_t power = 1;
    while (true) {
        if (2 * power >= least) {
            return power == 1 ? TickSteps{2, 1} : TickSteps{2 * power, 2 * power / 4};
        }
        if (5 * power >= least || power == kLastPower) {
            return TickSteps{5 * power, power};
        }
        if (10 * power >= least) {
            return TickSteps{10 * power, 2 * power};
        }
        power *= 10;
    }
}

}
