/*
 * Builds a project's sync settings from JSON, from XML or from fixed version-1 defaults, and
 * writes them back in either format. The two readers start with an empty mapping, an empty date
 * format and the ignore flag off, then overwrite whatever the file supplies, so a partial file
 * still gives settings. The XML reader alone turns older integer ids into Guid text, which is why
 * it takes the timeline. Only the JSON pair carries members it does not know from reading to
 * writing.
 */
#include "Model/SyncRecords/ZLSyncSettings.h"

#include <json/value.h>

#include <algorithm>
#include <string_view>
#include <utility>

#include "Library/FMStringUtilities.h"
#include "Library/FMXmlElement.h"
#include "Library/Guid.h"
#include "Model/ZLJsonMembers.h"
#include "Model/ZLTimeline.h"

using FMLibrary::FMXmlElement;
using FMLibrary::Guid;

namespace {

// The members ZLSyncSettings::ToJson writes; a file's others are kept.
constexpr std::string_view kWrittenKeys[] = {"autoIgnoreNonText", "dateFormat", "mappedProperties"};
// A member added to ToJson must be listed here too, at its sorted place, or a read would keep it
// as an unknown one.
static_assert(std::ranges::is_sorted(kWrittenKeys), "in byte order, as the JSON library keeps members");

// Older files name template items by integer ids: "Start_12", "End_12" or "12". A text whose
// number does not read, or names no template item, stays as it is ("title", "color").
std::string ConvertLegacyName(const std::string& zellName, const ZLTimeline* timeline)
{
    // Stays empty for a bare id, so the number is then read from the first character.
    std::string_view prefix;
    if (FMLibrary::StartsWithIgnoreCase(zellName, "Start_"))
        prefix = "Start_";
    else if (FMLibrary::StartsWithIgnoreCase(zellName, "End_"))
        prefix = "End_";
    int legacyId = 0;
    if (timeline == nullptr ||
        FMLibrary::ReadLeadingInt(std::string_view(zellName).substr(prefix.size()), legacyId) !=
            FMLibrary::IntReadResult::Ok)
        return zellName;
    // An unknown id comes back as the null Guid; the old text is kept then, so the mapping still
    // shows which item was meant.
    const Guid guid = timeline->GetTemplateGuidForLegacyId(legacyId);
    if (guid.IsNull())
        return zellName;
    // The prefix is written in its fixed case whatever the file used: "end_12" becomes "End_" and
    // the Guid text of item 12.
    return std::string(prefix) + guid.ToString();
}

}  // namespace

ZLSyncSettings::ZLSyncSettings(MappingTable mappedProperties, std::string dateFormat, bool autoIgnoreNonText)
    : mappedProperties(std::move(mappedProperties)), dateFormat(std::move(dateFormat)),
      autoIgnoreNonText(autoIgnoreNonText)
{
}

ZLSyncSettings::~ZLSyncSettings() = default;

std::unique_ptr<ZLSyncSettings> ZLSyncSettings::Create(const MappingTable& mappedProperties,
                                                       const std::string& dateFormat, bool autoIgnoreNonText)
{
    return std::unique_ptr<ZLSyncSettings>(new ZLSyncSettings(mappedProperties, dateFormat, autoIgnoreNonText));
}

std::unique_ptr<ZLSyncSettings> ZLSyncSettings::Copy(const ZLSyncSettings& settings)
{
    return Create(settings.mappedProperties, settings.dateFormat, settings.autoIgnoreNonText);
}

std::unique_ptr<ZLSyncSettings> ZLSyncSettings::FromJson(const Json::Value& json)
{
    auto settings = Create({}, std::string(), false);
    settings->KeepUnknownMembers(json, kWrittenKeys);
    ZLJsonMembers::ReadString(json, "dateFormat", settings->dateFormat);
    ZLJsonMembers::ReadBool(json, "autoIgnoreNonText", settings->autoIgnoreNonText);
    if (const Json::Value* mapped = ZLJsonMembers::Find(json, "mappedProperties"); mapped && mapped->isObject()) {
        for (auto it = mapped->begin(); it != mapped->end(); ++it) {
            // Entries whose value is not a string are skipped and, as "mappedProperties" counts as
            // a written member, are gone after the next save.
            if (it->isString())
                settings->mappedProperties[it.name()] = it->asString();
        }
    }
    return settings;
}

std::unique_ptr<ZLSyncSettings> ZLSyncSettings::FromXml(const FMXmlElement& element, ZLTimeline* timeline)
{
    auto settings = Create({}, std::string(), false);
    if (const FMXmlElement* format = element.GetChild("DateFormat"))
        settings->dateFormat = format->GetValue();
    if (const FMXmlElement* flag = element.GetChild("AutoIgnoreNonText")) {
        int number = 0;
        // Text without a readable number counts as 0, so "true" leaves the flag off; "1" and "2"
        // both switch it on.
        if (FMLibrary::ReadLeadingInt(flag->GetValue(), number) != FMLibrary::IntReadResult::Ok)
            number = 0;
        settings->autoIgnoreNonText = number != 0;
    }
    const FMXmlElement* mapped = element.GetChild("MappedProperties");
    if (mapped == nullptr)
        return settings;
    for (const FMXmlElement* property : mapped->GetChildren("Property")) {
        const FMXmlElement* syncName = property->GetChild("SyncName");
        if (syncName == nullptr)
            continue;
        // "ZellGuid" wins when both are present and is taken as it stands; only "ZellName" goes
        // through the id conversion. A property with neither is skipped, and a repeated sync name
        // keeps its last value.
        if (const FMXmlElement* guid = property->GetChild("ZellGuid"))
            settings->mappedProperties[syncName->GetValue()] = guid->GetValue();
        else if (const FMXmlElement* legacy = property->GetChild("ZellName"))
            settings->mappedProperties[syncName->GetValue()] = ConvertLegacyName(legacy->GetValue(), timeline);
    }
    return settings;
}

std::unique_ptr<ZLSyncSettings> ZLSyncSettings::CreateVersion1Defaults(const std::string& dateFormat)
{
    // The field names version-1 sync data keeps its last-synced values under, mapped to the
    // items of the built-in version-1 template.
    static const MappingTable kVersion1Table{
        {"zelldate", "Start_B327CAD3-1CE1-475E-8F7A-C709D294EF2E"},
        {"zellenddate", "End_B327CAD3-1CE1-475E-8F7A-C709D294EF2E"},
        {"zelllabel", "color"},
        {"zellarc", "EF87D9B5-F0B8-49D1-8E06-0241822F6E64"},
        {"zellrelationships", "CD053561-6E09-4A43-9D2C-A138F5719C9E"},
        {"zellnotes", "47672450-D415-4E2A-B6B2-769C7F216A90"},
        {"zellevent", "title"},
    };
    return Create(kVersion1Table, dateFormat, false);
}

std::unique_ptr<FMXmlElement> ZLSyncSettings::ToXml() const
{
    auto element = FMXmlElement::Create("Settings");
    element->AddChild("DateFormat", dateFormat);
    // FromXml reads this as a number, so a word such as "true" would come back as off.
    element->AddChild("AutoIgnoreNonText", autoIgnoreNonText ? "1" : "0");
    FMXmlElement* mapped = element->AddChild("MappedProperties");
    for (const auto& [syncName, timelineKey] : mappedProperties) {
        FMXmlElement* property = mapped->AddChild("Property");
        property->AddChild("SyncName", syncName);
        // Every key goes here, also "title" or "color", so a later read takes it unchanged without
        // converting ids.
        property->AddChild("ZellGuid", timelineKey);
    }
    return element;
}

Json::Value ZLSyncSettings::ToJson(const std::string&)
{
    using ZLJsonMembers::Member;
    Json::Value json(Json::objectValue);
    Member(json, "dateFormat") = dateFormat;
    Member(json, "autoIgnoreNonText") = autoIgnoreNonText;
    // Assigned before the loop so that an empty mapping is written as an empty object, not null.
    // The reference points into json, and the loop fills it in place.
    Json::Value& mapped = Member(json, "mappedProperties") = Json::Value(Json::objectValue);
    for (const auto& [syncName, timelineKey] : mappedProperties)
        mapped[syncName] = timelineKey;
    AddKeptMembers(json);
    return json;
}

std::string ZLSyncSettings::GetMappedKey(const std::string& syncName) const
{
    auto found = mappedProperties.find(syncName);
    return found == mappedProperties.end() ? std::string() : found->second;
}

std::string ZLSyncSettings::GetSyncNameForKey(const std::string& timelineKey) const
{
    for (const auto& [syncName, mappedKey] : mappedProperties) {
        // Compared byte by byte: Guid text in another letter case does not match.
        if (mappedKey == timelineKey)
            return syncName;
    }
    return std::string();
}
