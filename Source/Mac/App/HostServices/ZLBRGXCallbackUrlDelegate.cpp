/*
 * Sends callback URLs out by starting the desktop's opener, and sees to it that requests without
 * an answer come to an end. OpenUrl checks the text, arms the expiry timer and then either
 * launches the opener or, when no desktop entry handles the scheme, posts an error that comes in
 * through ReceiveResponse. Work posted to the loop finds the client through a weak pointer and
 * does nothing once the client is destroyed.
 */
#include "App/HostServices/ZLBRGXCallbackUrlDelegate.h"

#include <chrono>
#include <utility>

#include "Library/FMStringUtilities.h"
#include "Platform/MainLoop.h"
#include "Platform/ProcessLauncher.h"

namespace {

constexpr std::chrono::seconds kExpiryInterval(5);

bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsSchemeCharacter(char c)
{
    return IsLetter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

std::string Trimmed(const std::string& text)
{
    const std::size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos)
        return {};
    return text.substr(begin, text.find_last_not_of(" \t\r\n") - begin + 1);
}

}

ZLBRGXCallbackUrlDelegate::ZLBRGXCallbackUrlDelegate(MainLoop* mainLoop)
    : ZLBRGXCallbackUrlDelegate(LaunchDetachedProcess, mainLoop, QueryDesktopSchemeHandler)
{
}

// m_self wraps this object's address, and posted work gets only weak copies of it. It dies with
// the client, so a later lock fails instead of reaching a destroyed object.
ZLBRGXCallbackUrlDelegate::ZLBRGXCallbackUrlDelegate(Launcher launcher, MainLoop* mainLoop,
                                                     SchemeHandlerQuery schemeHandler)
    : ZLXCallbackUrlDelegate(1, "zell://x-callback-url/")
    , m_launcher(std::move(launcher))
    , m_mainLoop(mainLoop)
    , m_schemeHandler(std::move(schemeHandler))
    , m_self(std::make_shared<ZLBRGXCallbackUrlDelegate*>(this))
{
    // The base class reads the time from the loop's clock, so a clock that a test moves by hand
    // also moves the expiry. The clock is captured by reference and must outlive its use here.
    if (m_mainLoop) {
        Clock& clock = m_mainLoop->clock();
        SetClock([&clock] { return clock.secondsSince1970(); });
    }
}

ZLBRGXCallbackUrlDelegate::~ZLBRGXCallbackUrlDelegate() = default;

bool ZLBRGXCallbackUrlDelegate::HasScheme(const std::string& text)
{
    if (text.empty() || !IsLetter(text.front()))
        return false;
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (text[i] == ':')
            return true;
        if (!IsSchemeCharacter(text[i]))
            return false;
    }
    // The text ended without a colon, as "zell" does, so it has no scheme.
    return false;
}

std::string ZLBRGXCallbackUrlDelegate::QueryDesktopSchemeHandler(const std::string& scheme)
{
    std::string output;
    if (!RunProcessForOutput({"xdg-mime", "query", "default", "x-scheme-handler/" + scheme}, output))
        return {};
    return Trimmed(output);
}

void ZLBRGXCallbackUrlDelegate::OpenUrl(const std::string& url)
{
    // A zero byte would cut the argument short when it is handed to a program, so such a URL is
    // refused.
    if (!HasScheme(url) || url.find('\0') != std::string::npos || !m_launcher)
        return;
    // Armed before the launch, whose result is not used: a request that gets no answer is found by
    // the timer.
    ScheduleExpiry();
    const std::string scheme = url.substr(0, url.find(':'));
    // A handler of nothing but blanks counts as none. Without a query to ask, the URL goes
    // straight to the opener.
    if (m_schemeHandler && Trimmed(m_schemeHandler(scheme)).empty()) {
        AnswerUnhandledScheme(url, scheme);
        return;
    }
    m_launcher({"xdg-open", url});
}

void ZLBRGXCallbackUrlDelegate::AnswerUnhandledScheme(const std::string& url, const std::string& scheme)
{
    if (!m_mainLoop)
        return;
    // The request names where its error goes; only an address under our own prefix is
    // answered, so the request's text can never send us anywhere else.
    const auto query = FMLibrary::ParseUrlQuery(url);
    const auto errorUrl = query.find("x-error");
    if (errorUrl == query.end() || errorUrl->second.compare(0, callbackUrlPrefix.size(), callbackUrlPrefix) != 0
        || errorUrl->second.find('?') != std::string::npos)
        return;
    const std::string answer = errorUrl->second + "?errorCode=-1&errorMessage="
        + FMLibrary::PercentEncode("No application handles " + scheme);
    // Never inside OpenUrl: the sender is still in the middle of sending.
    std::weak_ptr<ZLBRGXCallbackUrlDelegate*> self = m_self;
    m_mainLoop->post([self, answer] {
        if (const auto alive = self.lock())
            (*alive)->ReceiveResponse(answer);
    });
}

void ZLBRGXCallbackUrlDelegate::ScheduleExpiry()
{
    // One timer serves all open requests, so sending several in a row does not pile up timers.
    if (!m_mainLoop || m_expiryScheduled)
        return;
    m_expiryScheduled = true;
    std::weak_ptr<ZLBRGXCallbackUrlDelegate*> self = m_self;
    m_mainLoop->postAfter(kExpiryInterval, [self] {
        const auto alive = self.lock();
        if (!alive)
            return;
        ZLBRGXCallbackUrlDelegate& client = **alive;
        // Cleared first, or the ScheduleExpiry below would return at once and the timer would stop
        // after one pass.
        client.m_expiryScheduled = false;
        client.ExpireRequests();
        // Only while something waits for an answer: an idle client leaves the loop idle.
        if (client.GetOpenRequestCount() > 0)
            client.ScheduleExpiry();
    });
}
