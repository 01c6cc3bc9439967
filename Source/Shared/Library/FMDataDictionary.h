#pragma once

#include <map>
#include <string>

#include "Library/FMData.h"
#include "Library/FMObservable.h"

namespace FMLibrary {

class FMXmlElement;

// Every notice of a data dictionary carries this one key.
enum FMDataDictionaryKeys : int {
    FMDataDictionaryKeyValues = 0,
};

// An observable dictionary from text keys to typed values, with a second map of
// defaults that live only while the program runs. Keeps user-interface state and
// synchronised values; has an XML and a JSON form. Copying copies values and
// defaults, never the observers.
class FMDataDictionary : public FMObservable<FMDataDictionary, FMDataDictionaryKeys> {
public:
    using Values = std::map<std::string, FMData>;

    FMDataDictionary();
    explicit FMDataDictionary(const FMXmlElement& element);
    FMDataDictionary(const FMDataDictionary& other);
    FMDataDictionary& operator=(const FMDataDictionary& other);
    ~FMDataDictionary() override;

    // A copy of the stored value; a value without HasValue when the key is absent (the
    // defaults are not consulted).
    FMData GetValue(const std::string& key) const;
    bool HasValue(const std::string& key) const;
    // Value first, then key. Notifies even when nothing changed.
    void SetValue(const FMData& value, const std::string& key);
    // One SetValue, with its notice, per entry of the other dictionary.
    void SetValues(const FMDataDictionary& other);

    // Stores the default; sets the value too (with a notice) when none is stored.
    void SetDefault(const FMData& value, const std::string& key);
    bool HasDefault(const std::string& key) const;
    // With a default: the value becomes it, silently. Without: the value is removed
    // and observers are told.
    void ResetToDefault(const std::string& key);
    // The values become a copy of the defaults; one notice.
    void ResetAllToDefaults();

    const Values& GetValues() const { return m_values; }
    const Values& GetDefaults() const { return m_defaults; }

    // Reading never notifies and keeps the keys that the source does not mention.
    void FromXml(const FMXmlElement& element);
    // Replaces the element's children and attributes by one "DictionaryItem" per value.
    void ToXml(FMXmlElement& element) const;
    void FromJson(const Json::Value& json);
    Json::Value ToJson() const;

    // The dictionary as an XML file with the root "Dictionary". Reading leaves the
    // dictionary unchanged when the file cannot be loaded; both answer success only.
    bool ReadFile(const std::string& path);
    bool WriteFile(const std::string& path) const;

    // Readers of the typed value's JSON and XML markup forms. They never fail: markup
    // that lacks an expected piece is skipped.
    static FMData DataFromJson(const Json::Value& json);
    static FMData ArrayFromJson(const Json::Value& json);
    static FMData MapFromJson(const Json::Value& json);
    static FMData ArrayFromXml(const FMXmlElement& element);
    static FMData MapFromXml(const FMXmlElement& element);

private:
    Values m_values;
    Values m_defaults;
};

}
