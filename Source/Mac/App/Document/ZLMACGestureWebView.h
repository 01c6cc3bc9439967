#pragma once

#include "Platform/Shell/Geometry.h"
#include "Platform/Web/WebEvents.h"

class WebView;

// The window's web view as the trackpad sees it: it hands pinches, gesture starts and, on
// older toolkits, scrolling to the page's script, and refuses files dragged in from other
// applications. It wraps the platform's view, which shows the page and takes every event
// this class passes on. Each event method answers whether the event went on to the platform
// view. Gesture statements skip the page's readiness gates: the flag keeps them away from a
// page that is not set up. Main thread only.
class ZLMACGestureWebView {
public:
    // The toolkit version this platform reports: newer than any that needs the scrolling
    // workaround.
    static constexpr double kPlatformToolkitVersion = 2487.0;
    // The last toolkit version, rounded down, whose scrolling the page replaces.
    static constexpr int kLastScrollWorkaroundVersion = 1265;

    // The frame is the view's place in the window's coordinates.
    ZLMACGestureWebView(WebView& platformView, PlatformRect frame,
                        double toolkitVersion = kPlatformToolkitVersion);
    ZLMACGestureWebView(const ZLMACGestureWebView&) = delete;
    ZLMACGestureWebView& operator=(const ZLMACGestureWebView&) = delete;

    WebView& platformView() const { return m_view; }
    const PlatformRect& frame() const { return m_frame; }
    void setFrame(PlatformRect frame) { m_frame = frame; }
    // The view counts y downwards from its top.
    bool isFlipped() const { return true; }

    bool sendJavascriptGestures() const { return m_sendJavascriptGestures; }
    void setSendJavascriptGestures(bool value) { m_sendJavascriptGestures = value; }

    bool beginGestureWithEvent(const GestureEvent& event);
    bool scrollWheel(const ScrollWheelEvent& event);
    // Never passed on: the page zooms, or nothing does.
    bool magnifyWithEvent(const MagnifyEvent& event);
    // Swipes are dropped.
    bool swipeWithEvent(const GestureEvent& event);
    // Only drags that began inside this application are dropped on the page.
    bool performDragOperation(const DraggingInfo& info);
    bool mouseDown(const GestureEvent& event);
    bool drawRect(const PlatformRect& dirtyRect);

    // A window location in the view's own flipped coordinates.
    PlatformPoint convertPointFromWindow(PlatformPoint location) const;
    // The pinch's zoom factor: magnification + 1, below 0 taken as 0.9, above 2 as 1.1.
    static double MagnificationFactor(double magnification);

private:
    WebView& m_view;
    PlatformRect m_frame;
    double m_toolkitVersion;
    double m_offsetX = 0;
    double m_offsetY = 0;
    bool m_sendJavascriptGestures = false;
};
