#pragma once

// The calendar's display settings. Files store them as integers and may hold values outside
// the named ones, so every value of the underlying int is a valid state.

// How dates are counted and shown: absolute dates, or weeks, days or hours from the zero date.
enum class ZLCalendarType : int {
    Absolute = 0,
    FloatingWeek = 1,
    FloatingDay = 2,
    ZeroHour = 3,
};

enum class ZLDateFormat : int {
    Short = 0,
    Medium = 1,
    Long = 2,
};

enum class ZLTimeFormat : int {
    TwentyFourHour = 0,
    TwelveHour = 1,
};
