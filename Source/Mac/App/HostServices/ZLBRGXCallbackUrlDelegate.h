#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Sync/ZLXCallbackUrlDelegate.h"

// Opens callback-URL requests in the other application through the desktop's opener, one
// request at a time; answers come back under "zell://x-callback-url/".
class ZLBRGXCallbackUrlDelegate : public ZLXCallbackUrlDelegate {
public:
    // Starts a program with its arguments, never through a shell.
    using Launcher = std::function<bool(const std::vector<std::string>&)>;

    ZLBRGXCallbackUrlDelegate();
    // For tests: the launcher in place of starting programs.
    explicit ZLBRGXCallbackUrlDelegate(Launcher launcher);

    // Runs "xdg-open" with the URL as its one argument, only for a text that begins with a
    // scheme (so it can never read as an option or a file name); the outcome is not reported.
    void OpenUrl(const std::string& url) override;

    // A letter, then letters, digits, "+", "-" or ".", then ":".
    static bool HasScheme(const std::string& text);

private:
    Launcher m_launcher;
};
