/*
 * Turns the clock's current time point into fractional seconds or milliseconds since 1970.
 */
#include "Platform/Clock.h"

double Clock::secondsSince1970() const
{
    return std::chrono::duration<double>(now().time_since_epoch()).count();
}

double Clock::millisecondsSince1970() const
{
    return std::chrono::duration<double, std::milli>(now().time_since_epoch()).count();
}
