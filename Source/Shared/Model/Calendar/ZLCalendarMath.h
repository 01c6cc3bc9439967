#pragma once

// Integer helpers of the calendar's and the range kinds' source files. Dates reach billions of years
// and spans come from user text, so every product and sum on timestamps, years and era
// lengths goes through these: they saturate (or report) instead of overflowing.

#include <cstdint>
#include <limits>

namespace ZLCalendarMath {

using Wide = __int128;

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

inline std::int64_t Saturate(Wide value)
{
    if (value > Wide(kMax)) {
        return kMax;
    }
    if (value < Wide(kMin)) {
        return kMin;
    }
    return static_cast<std::int64_t>(value);
}

inline bool Fits(Wide value)
{
    return value >= Wide(kMin) && value <= Wide(kMax);
}

inline std::int64_t SatAdd(std::int64_t a, std::int64_t b)
{
    return Saturate(Wide(a) + Wide(b));
}

inline std::int64_t SatSub(std::int64_t a, std::int64_t b)
{
    return Saturate(Wide(a) - Wide(b));
}

inline std::int64_t SatMul(std::int64_t a, std::int64_t b)
{
    return Saturate(Wide(a) * Wide(b));
}

// Quotient and remainder rounded toward minus infinity (the remainder is never negative
// for a positive divisor).
inline std::int64_t FloorDiv(std::int64_t a, std::int64_t b)
{
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) {
        --q;
    }
    return q;
}

inline Wide FloorDivWide(Wide a, Wide b)
{
    Wide q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) {
        --q;
    }
    return q;
}

inline std::int64_t FloorMod(std::int64_t a, std::int64_t b)
{
    // From the remainder itself: the floored quotient times b may leave 64 bits.
    const std::int64_t r = a % b;
    return (r != 0 && ((r < 0) != (b < 0))) ? r + b : r;
}

// Division that a calendar without days or weeks cannot break: such a calendar counts 0.
inline std::int64_t TruncDivSafe(std::int64_t value, std::int64_t divisor)
{
    return divisor > 0 ? value / divisor : 0;
}

inline std::int64_t FloorDivSafe(std::int64_t value, std::int64_t divisor)
{
    return divisor > 0 ? FloorDiv(value, divisor) : 0;
}

inline int ClampToInt(std::int64_t value)
{
    if (value > std::numeric_limits<int>::max()) {
        return std::numeric_limits<int>::max();
    }
    if (value < std::numeric_limits<int>::min()) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(value);
}

}
