#pragma once

// Points, sizes and rectangles of windows and views, in points. The origin of a window is its
// lower left corner; a flipped view counts y downwards from its top.
struct PlatformPoint {
    double x = 0;
    double y = 0;
    bool operator==(const PlatformPoint&) const = default;
};

struct PlatformSize {
    double width = 0;
    double height = 0;
    bool operator==(const PlatformSize&) const = default;
};

struct PlatformRect {
    PlatformPoint origin;
    PlatformSize size;
    bool operator==(const PlatformRect&) const = default;
};
