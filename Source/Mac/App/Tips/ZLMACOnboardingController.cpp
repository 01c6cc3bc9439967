/*
 * Builds the address of a local walkthrough page for one picture sequence and shows it in a window
 * made on first use. A sequence can be named before or after the window exists: the name and title
 * are stored, and loadSequence does its work only once both a name and a loaded window are there.
 * The window's first load and each later change of sequence both go through loadSequence, so the
 * page, the picture count and the title are set together.
 */
#include "App/Tips/ZLMACOnboardingController.h"

#include <cstdio>
#include <filesystem>

#include "Platform/PlatformServices.h"
#include "Platform/Shell/Window.h"
#include "Platform/Web/WebView.h"

namespace fs = std::filesystem;

namespace {

// A value as a URL's query holds it: only unreserved characters stay as they are.
std::string QueryValue(const std::string& text)
{
    std::string escaped;
    for (const unsigned char byte : text) {
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9')
                           || byte == '-' || byte == '_' || byte == '.' || byte == '~';
        if (plain) {
            escaped += static_cast<char>(byte);
            continue;
        }
        // Room for the percent sign, two hex digits and the closing null. A space becomes "%20".
        // The byte is unsigned, so 0xC3 prints as "%C3" and is not widened to a negative number
        // with more digits.
        char code[4];
        std::snprintf(code, sizeof(code), "%%%02X", byte);
        escaped += code;
    }
    return escaped;
}

// The pictures directly in the folder; none when it cannot be read.
unsigned long CountPictures(const fs::path& folder)
{
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error)
        return 0;
    unsigned long count = 0;
    // An error while stepping makes the iterator equal to the end, so the loop stops and the
    // pictures counted so far stand.
    for (fs::directory_iterator end; it != end; it.increment(error)) {
        std::error_code typeError;
        // The extension must match in letter case: "1.png" counts, "1.PNG" does not. The file type
        // is asked only for names that pass, and an error there leaves the entry out.
        if (it->path().extension() == ".png" && it->is_regular_file(typeError))
            ++count;
    }
    return count;
}

}

ZLMACOnboardingController::ZLMACOnboardingController(PlatformServices& services)
    : m_services(services)
{
}

ZLMACOnboardingController::~ZLMACOnboardingController() = default;

Window& ZLMACOnboardingController::window()
{
    if (!m_window) {
        m_window = std::make_unique<Window>(m_services.application.get());
        if (m_services.makeWebView)
            m_webView = m_services.makeWebView();
    }
    if (!m_windowLoaded) {
        // Set before the call, so that a window() call from within the loading finds the flag and
        // does not load a second time.
        m_windowLoaded = true;
        windowDidLoad();
    }
    return *m_window;
}

void ZLMACOnboardingController::showWindow(void* sender)
{
    window().makeKeyAndOrderFront(sender);
}

void ZLMACOnboardingController::windowDidLoad()
{
    m_windowLoaded = true;
    loadSequence();
}

void ZLMACOnboardingController::showOnboardingSequence_windowTitle(const std::string& sequenceName,
                                                                   const std::string& windowTitle)
{
    m_sequenceName = sequenceName;
    m_windowTitle = windowTitle;
    loadSequence();
}

void ZLMACOnboardingController::loadSequence()
{
    if (!m_windowLoaded || m_sequenceName.empty() || !m_window)
        return;
    const fs::path folder = fs::path(m_services.resourcesFolder) / "walkthrough-dist";
    // The sequence names a folder inside the walkthrough, never a way out of it.
    const bool plainName = m_sequenceName.find('/') == std::string::npos && m_sequenceName != "."
                           && m_sequenceName != "..";
    // A name that is not plain still loads the page, with a count of 0 and without a look at the
    // disk.
    const unsigned long pages = plainName ? CountPictures(folder / m_sequenceName) : 0;
    // A sequence "First Steps" with 5 pictures ends the address with
    // "?folder=First%20Steps&pages=5".
    const std::string address = FileURLForPath((folder / "Teardown.html").string())
                                + "?folder=" + QueryValue(m_sequenceName) + "&pages=" + std::to_string(pages);
    // There is no web view when the services have no maker for one; the window then still takes
    // the title.
    if (m_webView)
        m_webView->loadRequest(address);
    m_window->setTitle(m_windowTitle);
}
