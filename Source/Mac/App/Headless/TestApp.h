#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class FakeClock;
class FakePage;
class HeadlessPlatform;
class MemoryUserDefaults;
class NotificationCenter;
class PreviewPanel;
class ZLHttpManagerMemory;
class PlatformApplication;
class RecordingSystemLog;
class RecordingWorkspace;
class ScriptedAlerts;
class ScriptedPanels;
class ZLMACApplicationDelegate;
class ZLMACDocument;
class ZLMACDocumentController;
struct PlatformServices;

// The whole application without a screen, for tests: the headless platform (a fake clock
// starting at the real time, defaults in memory, scripted alerts and panels, fake pages), the
// host services installed over it with the user's folders below the home folder given, and
// the application delegate started. Windows open through the document controller as the
// program's do. Several may be made in turn in one process; each puts back the host services
// it found when it goes. Main thread only.
class TestApp {
public:
    using FailureHandler = std::function<void(const std::string& message)>;

    // Resources: the page, templates and examples. Home: the user's folders go below it
    // (".local/share/zelltimeline", ".cache/zelltimeline").
    TestApp(std::string resourcesFolder, std::string homeFolder);
    ~TestApp();
    TestApp(const TestApp&) = delete;
    TestApp& operator=(const TestApp&) = delete;

    // A new untitled window, which shows the welcome screen.
    std::shared_ptr<ZLMACDocument> newWindow();
    // Opens the file as the application's open command does: an error is presented (see
    // alerts()) and gives null.
    std::shared_ptr<ZLMACDocument> openWindow(const std::string& path);
    FakePage& page(const ZLMACDocument& window);
    // The off-screen page of the window's running image export or last print; null when none.
    FakePage* exportPage(const ZLMACDocument& window);
    // The page's events that make it ready, in the usual order.
    void makePageReady(const ZLMACDocument& window);
    // Runs the main loop until nothing is left to run now.
    void pump();
    // Asks to quit as the Quit command does; true when the application ended.
    bool quit();

    ScriptedAlerts& alerts();
    ScriptedPanels& panels();
    FakeClock& clock();
    RecordingSystemLog& log();
    RecordingWorkspace& workspace();
    MemoryUserDefaults& defaults();
    NotificationCenter& notifications();
    PlatformApplication& application();
    PlatformServices& services();
    ZLMACApplicationDelegate& delegate() { return *m_delegate; }
    ZLMACDocumentController& controller();

    // Web requests, answered from memory; the preview panel; the page of the tips window
    // (which exists once a tips command ran); where crash logs are looked for.
    ZLHttpManagerMemory& http();
    PreviewPanel& previewPanel();
    FakePage& tipsPage();
    std::string crashLogFolder() const;

    const std::string& homeFolder() const { return m_homeFolder; }
    std::string appSupportFolder() const;
    std::string cacheFolder() const;

    // An unanswered alert or panel goes here; the default writes it to standard error.
    void setFailureHandler(FailureHandler handler);

private:
    std::string m_homeFolder;
    std::unique_ptr<HeadlessPlatform> m_platform;
    std::unique_ptr<ZLMACApplicationDelegate> m_delegate;
    FailureHandler m_failureHandler;
};
