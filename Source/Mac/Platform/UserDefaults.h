#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

struct DefaultsValue;
using DefaultsBytes = std::vector<std::uint8_t>;
using DefaultsList = std::vector<DefaultsValue>;
using DefaultsDictionary = std::map<std::string, DefaultsValue>;

// One stored setting: text, an integer, a double, a float, a flag, bytes, or a dictionary or
// list of further values.
struct DefaultsValue
    : std::variant<std::string, std::int64_t, double, float, bool, DefaultsBytes, DefaultsDictionary, DefaultsList> {
    using variant::variant;
};

// The user's lasting settings. A key answers its stored value, else its registered default.
// Main thread only.
class UserDefaults {
public:
    virtual ~UserDefaults() = default;

    // Adds to the defaults that answer for keys without a stored value (a key registered
    // again takes the new value). Registered values are never stored.
    virtual void registerDefaults(const DefaultsDictionary& defaults) = 0;
    virtual std::optional<DefaultsValue> objectForKey(const std::string& key) const = 0;
    virtual void setObject_forKey(const DefaultsValue& value, const std::string& key) = 0;
    // Forgets the stored value; a registered default answers again.
    virtual void removeObjectForKey(const std::string& key) = 0;

    // The value as text: text as it is, numbers in their shortest decimal form, a flag as
    // "1" or "0"; none for a missing key, bytes, a dictionary or a list.
    std::optional<std::string> stringForKey(const std::string& key) const;
    // A number truncated toward zero, a flag as 1 or 0, text read as a leading integer;
    // 0 otherwise.
    std::int64_t integerForKey(const std::string& key) const;
    // A number or a flag; text read as a number; 0 otherwise.
    double doubleForKey(const std::string& key) const;
    // A flag; a number other than 0; text starting with t, T, y, Y or 1 to 9; false otherwise.
    bool boolForKey(const std::string& key) const;
    std::optional<DefaultsDictionary> dictionaryForKey(const std::string& key) const;
};

// A number's shortest text that reads back to the same value ("100", "1.5", "0.1").
std::string DefaultsNumberText(double value);
