#pragma once

#include "Platform/Shell/Geometry.h"

// The pointer and trackpad events a web view receives. Locations are in the window's
// coordinates (origin at the lower left).

struct ScrollWheelEvent {
    double scrollingDeltaX = 0;
    double scrollingDeltaY = 0;
    PlatformPoint locationInWindow;
};

// A pinch: magnification is the change of scale the fingers made, 0 for none.
struct MagnifyEvent {
    double magnification = 0;
    PlatformPoint locationInWindow;
};

// The start of a trackpad gesture, a swipe, a click.
struct GestureEvent {
    PlatformPoint locationInWindow;
};

// A drag over the view: whether it began inside this application (a source it knows).
struct DraggingInfo {
    bool hasDraggingSource = false;
};
