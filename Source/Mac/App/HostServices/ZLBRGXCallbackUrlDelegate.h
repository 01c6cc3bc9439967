#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Sync/ZLXCallbackUrlDelegate.h"

class MainLoop;

// Opens callback-URL requests in the other application through the desktop's opener, one
// request at a time; answers come back under "zell://x-callback-url/". A request to a scheme
// that no application handles is answered at once with an error, posted to the main loop, so
// its owner hears about it rather than waiting for an answer that cannot come. While requests
// are in flight the loop expires unanswered ones every five seconds.
class ZLBRGXCallbackUrlDelegate : public ZLXCallbackUrlDelegate {
public:
    // Starts a program with its arguments, never through a shell.
    using Launcher = std::function<bool(const std::vector<std::string>&)>;
    // The desktop entry that handles a URL scheme; empty when none does.
    using SchemeHandlerQuery = std::function<std::string(const std::string& scheme)>;

    // Without a loop, nothing is answered or expired by itself.
    explicit ZLBRGXCallbackUrlDelegate(MainLoop* mainLoop = nullptr);
    // For tests: the launcher in place of starting programs.
    explicit ZLBRGXCallbackUrlDelegate(Launcher launcher, MainLoop* mainLoop = nullptr,
                                       SchemeHandlerQuery schemeHandler = nullptr);
    ~ZLBRGXCallbackUrlDelegate() override;

    // Runs "xdg-open" with the URL as its one argument, only for a text that begins with a
    // scheme (so it can never read as an option or a file name); the outcome is not reported.
    void OpenUrl(const std::string& url) override;

    // A letter, then letters, digits, "+", "-" or ".", then ":".
    static bool HasScheme(const std::string& text);
    // Asks "xdg-mime query default x-scheme-handler/<scheme>", without a shell.
    static std::string QueryDesktopSchemeHandler(const std::string& scheme);

private:
    void AnswerUnhandledScheme(const std::string& url, const std::string& scheme);
    void ScheduleExpiry();

    Launcher m_launcher;
    MainLoop* m_mainLoop;
    SchemeHandlerQuery m_schemeHandler;
    bool m_expiryScheduled = false;
    // Work posted to the loop holds this weakly: it may run after the client is gone.
    std::shared_ptr<ZLBRGXCallbackUrlDelegate*> m_self;
};
