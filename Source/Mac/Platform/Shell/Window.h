#pragma once

#include <functional>
#include <string>

#include "Platform/Shell/Responder.h"

class PlatformApplication;

// What a window asks of the object that manages it.
class WindowDelegate {
public:
    virtual ~WindowDelegate() = default;

    // Asked before a close the user requested; false keeps the window open.
    virtual bool windowShouldClose(void* sender);
    virtual void windowDidBecomeMain(void* notification);
};

// A document's or a tool's window: a title, a first responder, key and main state kept by the
// application. It shows nothing itself; the page inside it is the web view.
class Window : public Responder {
public:
    explicit Window(PlatformApplication* application = nullptr);
    ~Window() override;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    const std::string& title() const { return m_title; }
    void setTitle(const std::string& title) { m_title = title; }

    WindowDelegate* delegate() const { return m_delegate; }
    void setDelegate(WindowDelegate* delegate) { m_delegate = delegate; }

    // Where keyboard commands go first; null means the window itself.
    Responder* firstResponder() const { return m_firstResponder; }
    void makeFirstResponder(Responder* responder) { m_firstResponder = responder; }

    bool isVisible() const { return m_visible; }
    bool isKeyWindow() const;
    bool isMainWindow() const;

    // Shows the window and makes it the key and main window.
    void makeKeyAndOrderFront(void* sender);
    void orderOut(void* sender);
    // The close button: asks the delegate first; when it agrees, the close handler decides
    // (a document saves, then closes its window), else the window closes.
    void performClose(void* sender);
    // Closes without asking: hides the window for good.
    void close();
    bool isClosed() const { return m_closed; }
    void setCloseRequestHandler(std::function<void()> handler) { m_closeRequestHandler = std::move(handler); }

private:
    PlatformApplication* m_application;
    std::string m_title;
    WindowDelegate* m_delegate = nullptr;
    Responder* m_firstResponder = nullptr;
    std::function<void()> m_closeRequestHandler;
    bool m_visible = false;
    bool m_closed = false;
};
