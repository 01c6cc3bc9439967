#pragma once

#include <memory>

#include "Platform/Clock.h"

class FakeClock;
class FixedLocale;
class MainLoop;
class MemoryPasteboard;
class MemoryUserDefaults;
class NotificationCenter;
class PlatformApplication;
class RecordingSystemLog;
class RecordingWorkspace;
class ScriptedAlerts;
class ScriptedPanels;
class PreviewPanel;
class ZLHttpManagerMemory;
struct PlatformServices;

// The platform of a test: a fake clock, a main loop on it, defaults and a pasteboard in
// memory, a log that keeps its lines and the locale "M/d/yy", "MMMM d, y"; alerts and panels
// answered from a script, a desktop that only records, fake pages, a preview panel as data
// and web requests answered from memory. The folders of
// services() are left for the test to set.
class HeadlessPlatform {
public:
    explicit HeadlessPlatform(Clock::TimePoint start = Clock::TimePoint());
    ~HeadlessPlatform();
    HeadlessPlatform(const HeadlessPlatform&) = delete;
    HeadlessPlatform& operator=(const HeadlessPlatform&) = delete;

    PlatformServices& services() { return *m_services; }

    FakeClock& clock() { return *m_clock; }
    MainLoop& mainLoop();
    MemoryUserDefaults& defaults() { return *m_defaults; }
    MemoryPasteboard& pasteboard() { return *m_pasteboard; }
    NotificationCenter& notifications();
    RecordingSystemLog& log() { return *m_log; }
    FixedLocale& locale() { return *m_locale; }
    PlatformApplication& application();
    ScriptedAlerts& alerts() { return *m_alerts; }
    ScriptedPanels& panels() { return *m_panels; }
    RecordingWorkspace& workspace() { return *m_workspace; }
    PreviewPanel& previewPanel();
    ZLHttpManagerMemory& http() { return *m_http; }

private:
    std::unique_ptr<PlatformServices> m_services;
    FakeClock* m_clock;
    MemoryUserDefaults* m_defaults;
    MemoryPasteboard* m_pasteboard;
    RecordingSystemLog* m_log;
    FixedLocale* m_locale;
    ScriptedAlerts* m_alerts;
    ScriptedPanels* m_panels;
    RecordingWorkspace* m_workspace;
    ZLHttpManagerMemory* m_http;
};
