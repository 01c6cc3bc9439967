/*
 * Shows, hides and closes a window and tells the application when it should become key or is going
 * away. A requested close passes the delegate, then the close handler, or goes straight to close
 * when no handler is set. Closing is final: makeKeyAndOrderFront does nothing afterwards.
 */
#include "Platform/Shell/Window.h"

#include "Platform/Shell/PlatformApplication.h"

bool WindowDelegate::windowShouldClose(void*)
{
    return true;
}

void WindowDelegate::windowDidBecomeMain(void*) {}

Window::Window(PlatformApplication* application)
    : m_application(application)
{
}

Window::~Window()
{
    // Hiding the window reports this too, so the application can hear of the same window more than
    // once.
    if (m_application)
        m_application->windowWillGo(this);
}

bool Window::isKeyWindow() const
{
    return m_application && m_application->keyWindow() == this;
}

bool Window::isMainWindow() const
{
    return m_application && m_application->mainWindow() == this;
}

void Window::makeKeyAndOrderFront(void*)
{
    if (m_closed)
        return;
    m_visible = true;
    if (m_application)
        m_application->makeKeyWindow(this);
}

void Window::orderOut(void*)
{
    m_visible = false;
    if (m_application)
        m_application->windowWillGo(this);
}

void Window::performClose(void* sender)
{
    if (m_closed || (m_delegate && !m_delegate->windowShouldClose(sender)))
        return;
    if (!m_closeRequestHandler) {
        close();
        return;
    }
    // A copy: the handler may release the window's owner, and with it the window.
    std::function<void()> handler = m_closeRequestHandler;
    // The window may be gone when this returns, so no member is used after it.
    handler();
}

void Window::close()
{
    if (m_closed)
        return;
    m_closed = true;
    // With m_closed already set, a close or show requested during this call does nothing.
    orderOut(nullptr);
}
