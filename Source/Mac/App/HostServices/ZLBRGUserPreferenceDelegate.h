#pragma once

#include "Library/ZLUserPreferenceDelegate.h"

class UserDefaults;

// The core's preferences as text values in the user defaults, with observers per name.
class ZLBRGUserPreferenceDelegate : public ZLUserPreferenceDelegate {
public:
    explicit ZLBRGUserPreferenceDelegate(UserDefaults& defaults);

    // No value when the defaults hold nothing for the name (set or registered); else a
    // "string" value: text as it is, a number or a flag as its text ("100", "1"), anything
    // else (a dictionary, bytes) as empty text.
    FMLibrary::FMData GetValue(const std::string& name) override;
    // Stores the value's text whatever its type, then notifies the name's observers, also
    // when the text did not change.
    void SetValue(const std::string& name, const FMLibrary::FMData& value) override;

private:
    UserDefaults& m_defaults;
};
