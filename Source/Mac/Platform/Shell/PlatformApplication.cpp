/*
 * Runs the application's start and end, tracks the key and main window, and finds who answers an
 * action. Launching and quitting call the delegate first and then the document controller, either
 * of which may be absent. An action without a target is looked for along the windows' responder
 * chains, then in the application, the delegate and the document controller. The window pointers
 * are not owned, so windowWillGo must be called before a window is destroyed.
 */
#include "Platform/Shell/PlatformApplication.h"

#include "Platform/Documents/PlatformDocument.h"
#include "Platform/Documents/PlatformDocumentController.h"
#include "Platform/NotificationCenter.h"
#include "Platform/PlatformServices.h"
#include "Platform/Shell/AlertPresenter.h"
#include "Platform/Shell/Window.h"

void ApplicationDelegate::applicationWillFinishLaunching(void*) {}

void ApplicationDelegate::applicationDidFinishLaunching(void*) {}

bool ApplicationDelegate::applicationShouldOpenUntitledFile(void*)
{
    return false;
}

ApplicationDelegate::TerminateReply ApplicationDelegate::applicationShouldTerminate(void*)
{
    return TerminateReply::TerminateNow;
}

PlatformApplication::PlatformApplication(PlatformServices& services)
    : m_services(services)
    , m_mainMenu(std::make_unique<Menu>("Main Menu"))
{
}

PlatformApplication::~PlatformApplication() = default;

void PlatformApplication::setDocumentController(PlatformDocumentController* controller)
{
    m_documentController = controller;
}

void PlatformApplication::finishLaunchingWithFiles(const std::vector<std::string>& paths, bool mayOpenUntitled)
{
    if (m_delegate)
        m_delegate->applicationWillFinishLaunching(this);
    if (m_documentController) {
        for (const std::string& path : paths) {
            // The callback holds this application, so the application must exist until each open
            // has answered. An error in one file is shown and does not keep the later paths from
            // being tried.
            m_documentController->openDocumentWithContentsOfURL_display_completionHandler(
                path, true, [this](std::shared_ptr<PlatformDocument>, bool, const PlatformError* error) {
                    if (error && m_services.alerts)
                        m_services.alerts->presentError(*error);
                });
        }
        // Paths that failed to open still count here, so no untitled document takes their place.
        if (paths.empty() && mayOpenUntitled && m_delegate && m_delegate->applicationShouldOpenUntitledFile(this))
            m_documentController->openUntitledDocumentAndDisplay_error(true, nullptr);
    }
    // Set before the delegate's last step, so isRunning is already true inside it.
    m_running = true;
    if (m_delegate)
        m_delegate->applicationDidFinishLaunching(this);
}

bool PlatformApplication::terminate(void* sender)
{
    // A second call, also one made from within the notice or the closing below, answers true
    // without repeating a step.
    if (m_terminated)
        return true;
    if (m_delegate && m_delegate->applicationShouldTerminate(sender) == ApplicationDelegate::TerminateReply::TerminateCancel)
        return false;
    // Saving comes before anything is marked as ended, so a failed save leaves the application
    // running and a later terminate asks the delegate again.
    if (m_documentController && !m_documentController->saveEditedDocumentsInPlace())
        return false;
    m_terminated = true;
    m_running = false;
    if (m_services.notificationCenter)
        m_services.notificationCenter->post(WillTerminateNotification, this);
    if (m_documentController)
        m_documentController->closeAllDocuments();
    return true;
}

void PlatformApplication::handleGetURLEvent(const std::string& url)
{
    if (m_urlHandler)
        m_urlHandler(url);
}

void PlatformApplication::makeKeyWindow(Window* window)
{
    if (!window)
        return;
    m_keyWindow = window;
    // The window's delegate hears only of a change of main window; making the same window key
    // again is silent.
    if (m_mainWindow == window)
        return;
    m_mainWindow = window;
    if (WindowDelegate* delegate = window->delegate())
        delegate->windowDidBecomeMain(window);
}

void PlatformApplication::windowWillGo(Window* window)
{
    if (m_keyWindow == window)
        m_keyWindow = nullptr;
    if (m_mainWindow == window)
        m_mainWindow = nullptr;
}

Responder* PlatformApplication::targetForAction_to_from(const std::string& action, Responder* target, void*) const
{
    // A given target is never replaced by the search: when it does not respond, the answer is null
    // and the action goes nowhere.
    if (target)
        return target->respondsToSelector(action) ? target : nullptr;
    auto searchChain = [&action](Window* window) -> Responder* {
        if (!window)
            return nullptr;
        for (Responder* responder = window->firstResponder() ? window->firstResponder() : window; responder;
             responder = responder->nextResponder()) {
            if (responder->respondsToSelector(action))
                return responder;
        }
        // A first responder outside the window's own chain still leads back to the window.
        for (Responder* responder = window; responder; responder = responder->nextResponder()) {
            if (responder->respondsToSelector(action))
                return responder;
        }
        return nullptr;
    };
    if (Responder* found = searchChain(m_keyWindow))
        return found;
    // One window that is both key and main is searched once, and the step is also skipped when
    // both are null.
    if (m_mainWindow != m_keyWindow) {
        if (Responder* found = searchChain(m_mainWindow))
            return found;
    }
    if (respondsToSelector(action))
        return const_cast<PlatformApplication*>(this);
    if (m_delegate && m_delegate->respondsToSelector(action))
        return m_delegate;
    if (m_documentController && m_documentController->respondsToSelector(action))
        return m_documentController;
    return nullptr;
}

bool PlatformApplication::sendAction_to_from(const std::string& action, Responder* target, void* sender)
{
    Responder* found = targetForAction_to_from(action, target, sender);
    // False when nobody responds; otherwise the result is what the responder answers for
    // performing the action.
    return found && found->performSelector_withObject(action, sender);
}
