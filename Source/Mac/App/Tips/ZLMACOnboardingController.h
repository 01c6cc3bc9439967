#pragma once

#include <memory>
#include <string>

class WebView;
class Window;
struct PlatformServices;

// The tips window: one illustrated sequence of tips at a time, shown by the walkthrough page
// of the resources ("walkthrough-dist/Teardown.html"), told the sequence's folder and its
// number of pictures in its address. The delegate makes one on first use and reuses it for
// every sequence. Main thread only.
class ZLMACOnboardingController {
public:
    // The window resource "ZLOnboardingWindow"; not loaded, no sequence, title "Tips".
    explicit ZLMACOnboardingController(PlatformServices& services);
    ~ZLMACOnboardingController();
    ZLMACOnboardingController(const ZLMACOnboardingController&) = delete;
    ZLMACOnboardingController& operator=(const ZLMACOnboardingController&) = delete;

    std::string windowNibName() const { return "ZLOnboardingWindow"; }
    // Loads the window (and its page view) the first time.
    Window& window();
    bool isWindowLoaded() const { return m_windowLoaded; }
    void showWindow(void* sender);
    void windowDidLoad();

    // Stores both; a loaded window shows the sequence at once.
    void showOnboardingSequence_windowTitle(const std::string& sequenceName, const std::string& windowTitle);
    // Loads the viewer page for the sequence; nothing before the window is loaded or without one.
    void loadSequence();

    WebView* webView() const { return m_webView.get(); }
    const std::string& sequenceName() const { return m_sequenceName; }
    const std::string& windowTitle() const { return m_windowTitle; }

private:
    PlatformServices& m_services;
    std::unique_ptr<Window> m_window;
    std::unique_ptr<WebView> m_webView;
    std::string m_sequenceName;
    std::string m_windowTitle = "Tips";
    bool m_windowLoaded = false;
};
