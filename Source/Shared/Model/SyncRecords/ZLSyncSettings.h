#pragma once

#include <json/forwards.h>

#include <map>
#include <memory>
#include <string>

#include "Model/ZLSaveableJsonModel.h"

class ZLTimeline;
namespace FMLibrary {
class FMXmlElement;
}

// The field mapping of one outside project's sync: which project field (its sync name) is
// synced with which timeline field ("title", "color", "tags", a template item's Guid text, or
// "Start_"/"End_" and a range property's Guid text), the date format of the project's date
// fields, and whether items that are not documents are ignored. Owned by the project's sync data.
class ZLSyncSettings : public ZLSaveableJsonModel {
public:
    // Project field key -> timeline field key, in byte order of the project keys.
    using MappingTable = std::map<std::string, std::string>;

    ~ZLSyncSettings() override;

    static std::unique_ptr<ZLSyncSettings> Create(const MappingTable& mappedProperties, const std::string& dateFormat,
                                                  bool autoIgnoreNonText);
    // Leaves out the members a reader kept.
    static std::unique_ptr<ZLSyncSettings> Copy(const ZLSyncSettings& settings);
    // Never fails: a member that is absent or of another type keeps its default.
    static std::unique_ptr<ZLSyncSettings> FromJson(const Json::Value& json);
    // The element "Settings"; the timeline turns older files' integer ids into Guids.
    static std::unique_ptr<ZLSyncSettings> FromXml(const FMLibrary::FMXmlElement& element, ZLTimeline* timeline);
    // The mapping the sync data of a version-1 file implies.
    static std::unique_ptr<ZLSyncSettings> CreateVersion1Defaults(const std::string& dateFormat);

    // "Settings" with "DateFormat", "AutoIgnoreNonText" and "MappedProperties".
    std::unique_ptr<FMLibrary::FMXmlElement> ToXml() const;
    Json::Value ToJson(const std::string& documentPath = std::string()) override;

    const MappingTable& GetMappedProperties() const { return mappedProperties; }
    // Empty when the project field is not mapped.
    std::string GetMappedKey(const std::string& syncName) const;
    // The first project field, in key order, mapped to exactly this timeline field; empty when none.
    std::string GetSyncNameForKey(const std::string& timelineKey) const;
    const std::string& GetDateFormat() const { return dateFormat; }
    bool GetAutoIgnoreNonText() const { return autoIgnoreNonText; }
    void SetAutoIgnoreNonText(bool flag) { autoIgnoreNonText = flag; }

private:
    ZLSyncSettings(MappingTable mappedProperties, std::string dateFormat, bool autoIgnoreNonText);

    MappingTable mappedProperties;
    std::string dateFormat;
    bool autoIgnoreNonText = false;
};
