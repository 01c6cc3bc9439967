#pragma once

// Looks for newer versions of the program. The program comes from the system's packages,
// which update it, so the updater of this platform finds nothing: it only keeps the user's
// choice whether to check.
class SoftwareUpdater {
public:
    virtual ~SoftwareUpdater() = default;

    virtual void startUpdater() {}
    virtual void checkForUpdates(void* sender) { (void)sender; }
    bool automaticallyChecksForUpdates() const { return m_automaticallyChecks; }
    void setAutomaticallyChecksForUpdates(bool value) { m_automaticallyChecks = value; }
    bool automaticallyDownloadsUpdates() const { return m_automaticallyDownloads; }
    void setAutomaticallyDownloadsUpdates(bool value) { m_automaticallyDownloads = value; }
    // A quiet check; nothing to find here, so it only counts.
    virtual void checkForUpdatesInBackground() { ++m_backgroundChecks; }
    int backgroundCheckCount() const { return m_backgroundChecks; }

private:
    bool m_automaticallyChecks = false;
    bool m_automaticallyDownloads = false;
    int m_backgroundChecks = 0;
};
