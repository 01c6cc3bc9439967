/*
 * Builds the services of the command-line program in dependency order, since several take
 * references to earlier ones. The clock drives the main loop, which the pages and the HTTP manager
 * share, while the alerts object supplies the log's output and answers the panels' questions. The
 * caller owns the whole structure.
 */
#include "Platform/Linux/LinuxPlatform.h"

#include "Platform/Headless/MemoryPasteboard.h"
#include "Platform/Linux/CliAlerts.h"
#include "Platform/Linux/CliPage.h"
#include "Platform/Linux/CliPanels.h"
#include "Platform/Linux/JsonFileUserDefaults.h"
#include "Platform/Linux/LinuxLocale.h"
#include "Platform/Linux/LinuxWorkspace.h"
#include "Platform/Linux/SteadyClock.h"
#include "Platform/MainLoop.h"
#include "Platform/Network/CurlHttpManager.h"
#include "Platform/NotificationCenter.h"
#include "Platform/PlatformServices.h"
#include "Platform/Shell/PlatformApplication.h"
#include "Platform/Shell/PreviewPanel.h"

std::unique_ptr<PlatformServices> MakeLinuxPlatformServices(const std::string& executableName,
                                                             const std::string& resourcesFolder, bool answerYes,
                                                             std::ostream& messages)
{
    auto services = std::make_unique<PlatformServices>();
    services->executableName = executableName;
    services->resourcesFolder = resourcesFolder;
    services->clock = std::make_unique<SteadyClock>();
    services->mainLoop = std::make_unique<MainLoop>(*services->clock);
    auto alerts = std::make_unique<CliAlerts>(executableName, answerYes, messages);
    services->systemLog = std::make_unique<CliLog>(alerts->messages());
    // The settings read their file while being constructed and may report a problem at once, so
    // the log has to exist by now.
    services->userDefaults = std::make_unique<JsonFileUserDefaults>(JsonFileUserDefaults::DefaultPath(executableName),
                                                                    services->systemLog.get());
    services->pasteboard = std::make_unique<MemoryPasteboard>();
    services->notificationCenter = std::make_unique<NotificationCenter>();
    services->locale = std::make_unique<LinuxLocale>();
    services->application = std::make_unique<PlatformApplication>(*services);
    services->panels = std::make_unique<CliPanels>(*alerts);
    // Moving the pointer hands over ownership but leaves the object where it is, so the reference
    // the panels hold stays valid.
    services->alerts = std::move(alerts);
    services->workspace = std::make_unique<LinuxWorkspace>();
    MainLoop& mainLoop = *services->mainLoop;
    // Captures the loop itself, not the local pointer to the services, so the factory still works
    // after this function returns, for as long as the loop lives.
    services->makeWebView = [&mainLoop] { return std::make_unique<CliPage>(mainLoop); };
    services->previewPanel = std::make_unique<PreviewPanel>();
    services->httpManager = std::make_unique<CurlHttpManager>(mainLoop);
    return services;
}
