/*
 * Starts the application on the headless platform and hands tests the parts they script or
 * inspect. The constructor sets the folders, installs the host services, then creates the
 * application delegate and launches; windows open through that delegate's document controller. The
 * platform accessors return references into the platform object, which are good only as long as
 * this object lives. Work posted to the main loop is run by pump().
 */
#include "App/Headless/TestApp.h"

#include <filesystem>
#include <iostream>
#include <utility>

#include "App/Application/ZLMACApplicationDelegate.h"
#include "App/Document/ZLMACDocument.h"
#include "App/Document/ZLMACDocumentController.h"
#include "App/HostServices/InstallHostServices.h"
#include "App/Tips/ZLMACOnboardingController.h"
#include "Library/ZLHttpManagerMemory.h"
#include "Platform/Headless/FakeClock.h"
#include "Platform/Headless/FakePage.h"
#include "Platform/Headless/HeadlessPlatform.h"
#include "Platform/Headless/ScriptedAlerts.h"
#include "Platform/Headless/ScriptedPanels.h"
#include "Platform/MainLoop.h"
#include "Platform/PlatformError.h"
#include "Platform/PlatformServices.h"
#include "Platform/Shell/PlatformApplication.h"

TestApp::TestApp(std::string resourcesFolder, std::string homeFolder)
    : m_homeFolder(std::move(homeFolder))
    , m_platform(std::make_unique<HeadlessPlatform>(FakeClock::RealNow()))
    , m_failureHandler([](const std::string& message) { std::cerr << "TestApp: " << message << '\n'; })
{
    PlatformServices& platform = m_platform->services();
    platform.resourcesFolder = std::move(resourcesFolder);
    // The folders are built from m_homeFolder and must be set before InstallHostServices, which
    // makes the file-system service from this platform.
    platform.appSupportFolder = appSupportFolder();
    platform.cacheFolder = cacheFolder();
    platform.crashLogFolder = crashLogFolder();
    std::error_code ignored;
    // A home folder that exists already is no error, and a failure to make it does not stop the
    // start.
    std::filesystem::create_directories(m_homeFolder, ignored);
    // The member already holds the default handler; this call connects the alerts and panels to it
    // before the launch.
    setFailureHandler(m_failureHandler);
    InstallHostServices(platform);
    m_delegate = std::make_unique<ZLMACApplicationDelegate>(platform);
    // Tests open their windows themselves: no untitled window at launch.
    platform.application->finishLaunchingWithFiles({}, false);
}

TestApp::~TestApp()
{
    // Windows go first, while the host services they save through are still installed.
    m_delegate.reset();
    // Goes after the delegate, which was built on this platform's services. Both are dropped in
    // the body, while m_failureHandler still exists: as the member declared last, it would
    // otherwise be destroyed first.
    m_platform.reset();
}

std::string TestApp::appSupportFolder() const
{
    return m_homeFolder + "/.local/share/zelltimeline";
}

std::string TestApp::cacheFolder() const
{
    return m_homeFolder + "/.cache/zelltimeline";
}

void TestApp::setFailureHandler(FailureHandler handler)
{
    m_failureHandler = std::move(handler);
    // Reads the member at each call, so an empty handler silences the messages. It keeps a pointer
    // to this object, which must outlive the alerts and panels that hold it.
    auto forward = [this](const std::string& message) {
        if (m_failureHandler)
            m_failureHandler(message);
    };
    m_platform->alerts().setFailureHandler(forward);
    m_platform->panels().setFailureHandler(forward);
}

std::string TestApp::crashLogFolder() const
{
    return m_homeFolder + "/.local/state/zelltimeline/DiagnosticReports";
}

ZLHttpManagerMemory& TestApp::http()
{
    return m_platform->http();
}

PreviewPanel& TestApp::previewPanel()
{
    return m_platform->previewPanel();
}

FakePage& TestApp::tipsPage()
{
    ZLMACOnboardingController* tips = m_delegate->onboardingController();
    return dynamic_cast<FakePage&>(*tips->webView());
}

std::shared_ptr<ZLMACDocument> TestApp::newWindow()
{
    return std::dynamic_pointer_cast<ZLMACDocument>(controller().openUntitledDocumentAndDisplay_error(true, nullptr));
}

std::shared_ptr<ZLMACDocument> TestApp::openWindow(const std::string& path)
{
    // The handler writes this local by reference, so it has to run before the open call returns.
    std::shared_ptr<ZLMACDocument> opened;
    controller().openDocumentWithContentsOfURL_display_completionHandler(
        path, true, [&](std::shared_ptr<PlatformDocument> document, bool, const PlatformError* error) {
            if (error)
                alerts().presentError(*error);
            opened = std::dynamic_pointer_cast<ZLMACDocument>(document);
        });
    return opened;
}

FakePage& TestApp::page(const ZLMACDocument& window)
{
    // A reference cast: a web view of another kind throws std::bad_cast, where the pointer cast in
    // exportPage() gives null.
    return dynamic_cast<FakePage&>(*window.webView());
}

FakePage* TestApp::exportPage(const ZLMACDocument& window)
{
    return dynamic_cast<FakePage*>(window.exportWebView());
}

void TestApp::makePageReady(const ZLMACDocument& window)
{
    FakePage& fake = page(window);
    fake.fireCleared();
    fake.fireLoaded();
    fake.callReady();
}

void TestApp::pump()
{
    // Completions posted to the main loop, such as those of downloads, run here on the calling
    // thread.
    m_platform->mainLoop().runUntilIdle();
}

bool TestApp::quit()
{
    return application().terminate(nullptr);
}

ScriptedAlerts& TestApp::alerts()
{
    return m_platform->alerts();
}

ScriptedPanels& TestApp::panels()
{
    return m_platform->panels();
}

FakeClock& TestApp::clock()
{
    return m_platform->clock();
}

RecordingSystemLog& TestApp::log()
{
    return m_platform->log();
}

RecordingWorkspace& TestApp::workspace()
{
    return m_platform->workspace();
}

MemoryUserDefaults& TestApp::defaults()
{
    return m_platform->defaults();
}

NotificationCenter& TestApp::notifications()
{
    return m_platform->notifications();
}

PlatformApplication& TestApp::application()
{
    return m_platform->application();
}

PlatformServices& TestApp::services()
{
    return m_platform->services();
}

ZLMACDocumentController& TestApp::controller()
{
    return m_delegate->documentController();
}
