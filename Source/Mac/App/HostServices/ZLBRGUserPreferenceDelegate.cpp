/*
 * Keeps the core's preferences in the user defaults as text, so the type given to a write is not
 * what a later read returns.
 */
#include "App/HostServices/ZLBRGUserPreferenceDelegate.h"

#include "Library/FMData.h"
#include "Platform/UserDefaults.h"

ZLBRGUserPreferenceDelegate::ZLBRGUserPreferenceDelegate(UserDefaults& defaults)
    : m_defaults(defaults)
{
}

FMLibrary::FMData ZLBRGUserPreferenceDelegate::GetValue(const std::string& name)
{
    if (!m_defaults.objectForKey(name))
        return FMLibrary::FMData();
    return FMLibrary::FMData(m_defaults.stringForKey(name).value_or(std::string()));
}

void ZLBRGUserPreferenceDelegate::SetValue(const std::string& name, const FMLibrary::FMData& value)
{
    // Stored before the observers hear of it, so one that reads the value back gets the new one.
    m_defaults.setObject_forKey(value.GetString(), name);
    NotifyObservers(name);
}
