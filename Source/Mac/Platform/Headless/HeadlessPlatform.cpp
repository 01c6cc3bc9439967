/*
 * Fills one PlatformServices with parts that work in memory and keeps typed pointers to those a
 * test drives. The program sees the interfaces, while the test reaches the concrete classes behind
 * them. The services own the parts, so a typed pointer holds only as long as its slot is not
 * filled anew. The constructor's order matters where one part is handed another.
 */
#include "Platform/Headless/HeadlessPlatform.h"

#include "Library/ZLHttpManagerMemory.h"
#include "Platform/Headless/FakeClock.h"
#include "Platform/Headless/FakePage.h"
#include "Platform/Headless/FixedLocale.h"
#include "Platform/Headless/MemoryPasteboard.h"
#include "Platform/Headless/MemoryUserDefaults.h"
#include "Platform/Headless/RecordingSystemLog.h"
#include "Platform/Headless/RecordingWorkspace.h"
#include "Platform/Headless/ScriptedAlerts.h"
#include "Platform/Headless/ScriptedPanels.h"
#include "Platform/MainLoop.h"
#include "Platform/NotificationCenter.h"
#include "Platform/PlatformServices.h"
#include "Platform/Shell/PlatformApplication.h"
#include "Platform/Shell/PreviewPanel.h"

namespace {

// Takes the typed pointer before the move, as afterwards the slot knows the object only by its
// interface. Filling a slot again destroys the earlier part and leaves pointers to it dangling.
template <class Concrete, class Interface, class... Arguments>
Concrete* Make(std::unique_ptr<Interface>& slot, Arguments&&... arguments)
{
    auto made = std::make_unique<Concrete>(std::forward<Arguments>(arguments)...);
    Concrete* typed = made.get();
    slot = std::move(made);
    return typed;
}

}

HeadlessPlatform::HeadlessPlatform(Clock::TimePoint start)
    : m_services(std::make_unique<PlatformServices>())
{
    PlatformServices& services = *m_services;
    services.executableName = "zelltimeline";
    m_clock = Make<FakeClock>(services.clock, start);
    // Needs the clock made just above, and so runs on the time the test sets.
    services.mainLoop = std::make_unique<MainLoop>(*m_clock);
    m_defaults = Make<MemoryUserDefaults>(services.userDefaults);
    m_pasteboard = Make<MemoryPasteboard>(services.pasteboard);
    services.notificationCenter = std::make_unique<NotificationCenter>();
    m_log = Make<RecordingSystemLog>(services.systemLog);
    m_locale = Make<FixedLocale>(services.locale, "M/d/yy", "MMMM d, y");
    // Gets the services before the alerts, panels and workspace below are filled in, so its
    // constructor must not count on them.
    services.application = std::make_unique<PlatformApplication>(services);
    m_alerts = Make<ScriptedAlerts>(services.alerts);
    m_panels = Make<ScriptedPanels>(services.panels);
    m_workspace = Make<RecordingWorkspace>(services.workspace);
    // Each call makes a new page that belongs to the caller; that is why no accessor here returns
    // one.
    services.makeWebView = [] { return std::make_unique<FakePage>(); };
    services.previewPanel = std::make_unique<PreviewPanel>();
    m_http = Make<ZLHttpManagerMemory>(services.httpManager);
}

// Defined here because the header only declares PlatformServices; the same holds for the other
// accessors that reach through m_services.
PreviewPanel& HeadlessPlatform::previewPanel()
{
    return *m_services->previewPanel;
}

// Must stand where PlatformServices is a complete type, as the unique_ptr deletes it here.
HeadlessPlatform::~HeadlessPlatform() = default;

MainLoop& HeadlessPlatform::mainLoop()
{
    return *m_services->mainLoop;
}

PlatformApplication& HeadlessPlatform::application()
{
    return *m_services->application;
}

NotificationCenter& HeadlessPlatform::notifications()
{
    return *m_services->notificationCenter;
}
