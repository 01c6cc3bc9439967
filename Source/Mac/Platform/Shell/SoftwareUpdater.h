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

private:
    bool m_automaticallyChecks = false;
};
