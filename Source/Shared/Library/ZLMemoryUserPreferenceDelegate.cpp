/*
 * Keeps each preference as text by name: SetValue stores what GetString gives and GetValue builds
 * a new FMData from it.
 */
#include "Library/ZLMemoryUserPreferenceDelegate.h"

#include "Library/FMData.h"

ZLMemoryUserPreferenceDelegate::ZLMemoryUserPreferenceDelegate() = default;

ZLMemoryUserPreferenceDelegate::~ZLMemoryUserPreferenceDelegate() = default;

FMLibrary::FMData ZLMemoryUserPreferenceDelegate::GetValue(const std::string& name)
{
    const auto found = m_values.find(name);
    if (found == m_values.end())
        return FMLibrary::FMData();
    return FMLibrary::FMData(found->second);
}

void ZLMemoryUserPreferenceDelegate::SetValue(const std::string& name, const FMLibrary::FMData& value)
{
    m_values[name] = value.GetString();
    // Comes after the store, so an observer reading the name back gets the new value.
    NotifyObservers(name);
}

void ZLMemoryUserPreferenceDelegate::RemoveValue(const std::string& name)
{
    if (m_values.erase(name) > 0)
        NotifyObservers(name);
}

void ZLMemoryUserPreferenceDelegate::Clear()
{
    m_values.clear();
}
