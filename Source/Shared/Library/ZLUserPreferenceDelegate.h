#pragma once

#include <string>

#include "Library/FMObservable.h"

namespace FMLibrary {
class FMData;
}

// The user's lasting preferences ("PreferredDateOrder", "BackupDirectory",
// "OnboardingStepsComplete" ...). Observers register per preference name. One instance lives
// for the whole process, installed with ZLInstallHostServices.
class ZLUserPreferenceDelegate : public FMLibrary::FMObservable<ZLUserPreferenceDelegate, std::string> {
public:
    virtual ~ZLUserPreferenceDelegate() = default;

    // The stored text as a string-typed value; a value without content when the name is not set.
    virtual FMLibrary::FMData GetValue(const std::string& name) = 0;
    // Stores the value's text under the name, then notifies the observers of that name.
    virtual void SetValue(const std::string& name, const FMLibrary::FMData& value) = 0;
};

// The process's preference service.
extern ZLUserPreferenceDelegate* gUserPreferenceDelegate;
