#pragma once

#include "Platform/UserDefaults.h"

// Settings kept in memory for the life of the object.
class MemoryUserDefaults : public UserDefaults {
public:
    void registerDefaults(const DefaultsDictionary& defaults) override;
    std::optional<DefaultsValue> objectForKey(const std::string& key) const override;
    void setObject_forKey(const DefaultsValue& value, const std::string& key) override;
    void removeObjectForKey(const std::string& key) override;

    // The stored values, without the registered ones.
    const DefaultsDictionary& storedValues() const { return m_stored; }

protected:
    // Replaces every stored value at once (a file read back).
    void replaceStoredValues(DefaultsDictionary values) { m_stored = std::move(values); }

private:
    DefaultsDictionary m_registered;
    DefaultsDictionary m_stored;
};
