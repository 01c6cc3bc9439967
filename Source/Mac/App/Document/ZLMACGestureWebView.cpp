/*
 * Decides for each input event whether the platform view still gets it, and turns pinches, gesture
 * starts and some scrolling into script calls on the page. The flag set through
 * setSendJavascriptGestures gates each of these calls. Pinches and swipes stop here whatever the
 * flag says, while mouse and drawing events pass through.
 */
#include "App/Document/ZLMACGestureWebView.h"

#include <cmath>

#include "App/Document/ZLMACPageText.h"
#include "Platform/Web/WebView.h"

using ZLMACPageText::Fixed;

ZLMACGestureWebView::ZLMACGestureWebView(WebView& platformView, PlatformRect frame, double toolkitVersion)
    : m_view(platformView)
    , m_frame(frame)
    , m_toolkitVersion(toolkitVersion)
{
    (void)m_offsetX;
    (void)m_offsetY;
}

bool ZLMACGestureWebView::beginGestureWithEvent(const GestureEvent&)
{
    if (m_sendJavascriptGestures)
        m_view.evaluateWebScript("window.mainApp.timelineView.nativeGestureStarted();");
    return true;
}

bool ZLMACGestureWebView::scrollWheel(const ScrollWheelEvent& event)
{
    // The version is rounded down first, so 1265.9 still takes the workaround, while the default
    // 2487 leaves scrolling to the platform view.
    if (!m_sendJavascriptGestures || std::floor(m_toolkitVersion) > kLastScrollWorkaroundVersion)
        return true;
    m_view.evaluateWebScript("window.mainApp.mouseWheelWorkaround(" + Fixed(event.scrollingDeltaX * 4) + ","
                             + Fixed(event.scrollingDeltaY * 4) + "," + Fixed(event.locationInWindow.x) + ","
                             + Fixed(event.locationInWindow.y) + ");");
    // The page has been told to scroll, so passing the event on as well would handle it twice.
    return false;
}

double ZLMACGestureWebView::MagnificationFactor(double magnification)
{
    // A magnification of 0.25 gives 1.25; -1.5 gives -0.5 and so 0.9; 1.5 gives 2.5 and so 1.1.
    const double factor = magnification + 1;
    if (factor < 0)
        return 0.9;
    if (factor > 2)
        return 1.1;
    return factor;
}

bool ZLMACGestureWebView::magnifyWithEvent(const MagnifyEvent& event)
{
    if (!m_sendJavascriptGestures)
        return false;
    const PlatformPoint location = convertPointFromWindow(event.locationInWindow);
    m_view.evaluateWebScript("window.mainApp.timelineView.zoomWithMagnification('"
                             + Fixed(MagnificationFactor(event.magnification)) + "','" + Fixed(location.x) + "','"
                             + Fixed(location.y) + "');");
    return false;
}

bool ZLMACGestureWebView::swipeWithEvent(const GestureEvent&)
{
    return false;
}

bool ZLMACGestureWebView::performDragOperation(const DraggingInfo& info)
{
    return info.hasDraggingSource;
}

bool ZLMACGestureWebView::mouseDown(const GestureEvent&)
{
    return true;
}

bool ZLMACGestureWebView::drawRect(const PlatformRect&)
{
    return true;
}

PlatformPoint ZLMACGestureWebView::convertPointFromWindow(PlatformPoint location) const
{
    // Window y grows upwards, so it is taken from the frame's top edge: origin 100, height 500 and
    // location 550 give 50.
    return {location.x - m_frame.origin.x, m_frame.origin.y + m_frame.size.height - location.y};
}
