#pragma once

#include <map>
#include <string>

#include "Library/ZLUserPreferenceDelegate.h"

// Preferences kept in memory for the life of the process: for tests and for hosts that keep
// no preferences of their own.
class ZLMemoryUserPreferenceDelegate : public ZLUserPreferenceDelegate {
public:
    ZLMemoryUserPreferenceDelegate();
    ~ZLMemoryUserPreferenceDelegate() override;

    FMLibrary::FMData GetValue(const std::string& name) override;
    void SetValue(const std::string& name, const FMLibrary::FMData& value) override;

    // Forgets the preference, then notifies the observers of that name.
    void RemoveValue(const std::string& name);
    // Forgets every preference without notices (a fresh start between tests).
    void Clear();

private:
    std::map<std::string, std::string> m_values;
};
