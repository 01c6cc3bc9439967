/*
 * Looks a key up among the stored values first and the registered ones second. Setting and
 * removing touch only the stored values, so removing a key brings its registered value back into
 * view.
 */
#include "Platform/Headless/MemoryUserDefaults.h"

void MemoryUserDefaults::registerDefaults(const DefaultsDictionary& defaults)
{
    // Adds to earlier registrations; a key registered again takes the newer value.
    for (const auto& [key, value] : defaults)
        m_registered.insert_or_assign(key, value);
}

std::optional<DefaultsValue> MemoryUserDefaults::objectForKey(const std::string& key) const
{
    if (const auto stored = m_stored.find(key); stored != m_stored.end())
        return stored->second;
    if (const auto registered = m_registered.find(key); registered != m_registered.end())
        return registered->second;
    return std::nullopt;
}

void MemoryUserDefaults::setObject_forKey(const DefaultsValue& value, const std::string& key)
{
    m_stored.insert_or_assign(key, value);
}

void MemoryUserDefaults::removeObjectForKey(const std::string& key)
{
    m_stored.erase(key);
}
