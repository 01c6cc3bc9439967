#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Shell/Menu.h"
#include "Platform/Shell/Responder.h"

class PlatformDocumentController;
class Window;
struct PlatformServices;

// What the application asks of its delegate while it starts and ends.
class ApplicationDelegate : public Responder {
public:
    enum class TerminateReply { TerminateCancel = 0, TerminateNow = 1 };

    virtual void applicationWillFinishLaunching(void* notification);
    virtual void applicationDidFinishLaunching(void* notification);
    // Whether a launch without files (and a reopen without windows) opens an untitled document.
    virtual bool applicationShouldOpenUntitledFile(void* sender);
    virtual TerminateReply applicationShouldTerminate(void* sender);
};

// The running application: its main menu, its windows with the key and main one, the way
// actions find their target, and the steps of starting and ending. The delegate and the
// document controller are owned elsewhere and outlive the run. Main thread only.
class PlatformApplication : public Responder {
public:
    // Posted to the notification center once quitting is decided, before the documents close.
    static constexpr const char* WillTerminateNotification = "NSApplicationWillTerminateNotification";
    using URLEventHandler = std::function<void(const std::string& url)>;

    explicit PlatformApplication(PlatformServices& services);
    ~PlatformApplication() override;
    PlatformApplication(const PlatformApplication&) = delete;
    PlatformApplication& operator=(const PlatformApplication&) = delete;

    ApplicationDelegate* delegate() const { return m_delegate; }
    void setDelegate(ApplicationDelegate* delegate) { m_delegate = delegate; }
    // The shared document controller: the one the delegate made first.
    PlatformDocumentController* documentController() const { return m_documentController; }
    void setDocumentController(PlatformDocumentController* controller);
    Menu& mainMenu() { return *m_mainMenu; }

    // ---- Starting and ending ----
    // The delegate's will-finish step, the files opened through the document controller (an
    // error is presented), an untitled document when there were none, the caller allows one
    // and the delegate wants one, then the delegate's did-finish step.
    void finishLaunchingWithFiles(const std::vector<std::string>& paths, bool mayOpenUntitled = true);
    bool isRunning() const { return m_running; }
    // Asks the delegate; when it agrees, saves the edited documents that have a file (a
    // failure cancels), tells everyone that the application ends and closes every document.
    // True when the application ended.
    bool terminate(void* sender);
    bool isTerminated() const { return m_terminated; }
    // Callback addresses from other programs arrive here.
    void setGetURLEventHandler(URLEventHandler handler) { m_urlHandler = std::move(handler); }
    void handleGetURLEvent(const std::string& url);

    // ---- Windows ----
    Window* keyWindow() const { return m_keyWindow; }
    Window* mainWindow() const { return m_mainWindow; }
    void makeKeyWindow(Window* window);
    // A window that hides or goes is no longer key or main.
    void windowWillGo(Window* window);

    // ---- Actions ----
    // The key window's first responder and its chain, the main window's, then the delegate and
    // the document controller: the first that responds; the target itself when given and
    // able. Null when nobody responds.
    Responder* targetForAction_to_from(const std::string& action, Responder* target, void* sender) const;
    bool sendAction_to_from(const std::string& action, Responder* target, void* sender);

private:
    PlatformServices& m_services;
    ApplicationDelegate* m_delegate = nullptr;
    PlatformDocumentController* m_documentController = nullptr;
    std::unique_ptr<Menu> m_mainMenu;
    Window* m_keyWindow = nullptr;
    Window* m_mainWindow = nullptr;
    URLEventHandler m_urlHandler;
    bool m_running = false;
    bool m_terminated = false;
};
