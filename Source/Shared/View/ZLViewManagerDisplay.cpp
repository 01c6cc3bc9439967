// The display settings: read from the timeline's UI state with defaults, handed to the page
// as JSON, and taken back from the page's JSON.

#include "View/ZLViewManager.h"

#include <json/json.h>

#include <array>

#include "Library/FMData.h"
#include "Library/FMStringUtilities.h"
#include "Model/Template/ZLRole.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/ZLJsonMembers.h"
#include "Model/ZLProperty.h"
#include "Model/ZLTimeline.h"

using FMLibrary::FMData;

namespace {

// Ties one boolean setting to its UI state key, its JSON key and the value used when the state
// holds nothing. Reading, writing, building and parsing all loop over the same table, so a new row
// is enough to carry a new flag through all four. The absent value plays no part in parsing JSON,
// where a missing flag becomes false.
struct FlagField {
    bool ZLDisplaySettings::*field;
    const char* stateKey;
    const char* jsonKey;
    bool absent;
};

// The size must equal the number of rows: a larger one compiles but adds rows with null keys and a
// null member pointer, which the loops would then use.
constexpr std::array<FlagField, 6> kFlags{{
    {&ZLDisplaySettings::showEventId, "DisplayShowEventId", "showEventId", true},
    {&ZLDisplaySettings::showEventDate, "DisplayShowEventDate", "showEventDate", true},
    {&ZLDisplaySettings::showDependencies, "DisplayDependencies", "showDependencies", true},
    {&ZLDisplaySettings::showTodayLine, "DisplayTodayLine", "showTodayLine", false},
    {&ZLDisplaySettings::showDurationInTitle, "DisplayDurationInTitle", "showDurationInTitle", false},
    {&ZLDisplaySettings::permanentExpandEvents, "DisplayPermanentExpand", "permanentExpandEvents", false},
}};

// The same arrangement for text settings; here too the absent value serves only a missing UI state
// value, not a missing JSON member.
struct TextField {
    std::string ZLDisplaySettings::*field;
    const char* stateKey;
    const char* jsonKey;
    const char* absent;
};

constexpr std::array<TextField, 3> kTexts{{
    {&ZLDisplaySettings::skin, "DisplaySkin", "skin", "dark"},
    {&ZLDisplaySettings::scrollingBehaviour, "DisplayScrollingBehaviour", "scrollingBehaviour", "bounce"},
    {&ZLDisplaySettings::layout, "DisplayLayout", "layout", "cascade"},
}};

// Each word serves both as the name to match and as the type given to the entry.
constexpr const char* kBuiltInEntries[] = {"image", "links", "attachments", "tags"};

// The entry a stored name stands for: a property, else a role, else a built-in extra;
// false for a name that resolves to nothing.
bool ResolveEntry(const ZLTemplate* metaTemplate, const std::string& name, ZLMoreInfoColumnOption& entry)
{
    // Clears whatever the caller's entry held. When false is returned the name and show flag are
    // already set, so the caller has to drop the entry, as ReadColumn does.
    entry = ZLMoreInfoColumnOption{};
    entry.name = name;
    entry.show = true;
    // Properties come first, so one named "tags" hides the built-in entry of that name. Without a
    // template only the built-in entries can resolve.
    if (const ZLProperty* property = metaTemplate ? metaTemplate->FindPropertyByName(name) : nullptr) {
        entry.id = property->GetId().ToString();
        entry.type = property->GetType().key;
        return true;
    }
    if (const ZLRole* role = metaTemplate ? metaTemplate->FindRoleByName(name) : nullptr) {
        entry.id = role->GetId().ToString();
        entry.type = "role";
        return true;
    }
    for (const char* builtIn : kBuiltInEntries) {
        if (FMLibrary::EqualsIgnoreCase(name, builtIn)) {
            // The type takes the built-in spelling while the name keeps the stored one: "Tags"
            // gives the name "Tags", the type "tags" and an empty id.
            entry.type = builtIn;
            return true;
        }
    }
    return false;
}

// Keeps the stored order and leaves out names that resolve to nothing. The UI state itself is not
// changed by this.
std::vector<ZLMoreInfoColumnOption> ReadColumn(const ZLTemplate* metaTemplate, const FMData& stored)
{
    std::vector<ZLMoreInfoColumnOption> column;
    for (const FMData& item : stored.GetArray()) {
        ZLMoreInfoColumnOption entry;
        if (ResolveEntry(metaTemplate, item.GetString(), entry)) {
            column.push_back(std::move(entry));
        }
    }
    return column;
}

Json::Value ColumnJson(const std::vector<ZLMoreInfoColumnOption>& column)
{
    Json::Value array(Json::arrayValue);
    for (const ZLMoreInfoColumnOption& entry : column) {
        if (!entry.show) {
            continue;
        }
        Json::Value object(Json::objectValue);
        object["id"] = entry.id;
        object["name"] = entry.name;
        object["type"] = entry.type;
        object["show"] = true;
        array.append(std::move(object));
    }
    return array;
}

// A missing key or a value that is no array gives an empty column rather than an error.
std::vector<ZLMoreInfoColumnOption> ParseColumn(const Json::Value& object, const char* key)
{
    std::vector<ZLMoreInfoColumnOption> column;
    const Json::Value* array = ZLJsonMembers::Find(object, key);
    if (!array || !array->isArray()) {
        return column;
    }
    for (const Json::Value& item : *array) {
        // Something else than an object is no entry.
        if (item.isObject()) {
            column.push_back(ZLMoreInfoColumnOption::FromJson(item));
        }
    }
    return column;
}

// Only the names go into the UI state; ResolveEntry finds the id and type again from the template
// at the next read.
FMData ColumnNames(const std::vector<ZLMoreInfoColumnOption>& column)
{
    FMData::List names;
    for (const ZLMoreInfoColumnOption& entry : column) {
        names.emplace_back(entry.name);
    }
    return FMData(names);
}

}

ZLMoreInfoColumnOption ZLMoreInfoColumnOption::FromJson(const Json::Value& object)
{
    ZLMoreInfoColumnOption entry;
    // An option that does not say whether it is shown counts as hidden, and ColumnJson then omits
    // it.
    entry.show = false;
    // The page names the option "optionId"; the settings text written here names it "id",
    // and undoing a settings change reads that text back.
    if (!ZLJsonMembers::ReadString(object, "optionId", entry.id)) {
        ZLJsonMembers::ReadString(object, "id", entry.id);
    }
    ZLJsonMembers::ReadString(object, "name", entry.name);
    ZLJsonMembers::ReadBool(object, "show", entry.show);
    ZLJsonMembers::ReadString(object, "type", entry.type);
    return entry;
}

void ZLViewManager::ReadDisplaySettings()
{
    // Raised before the timeline test, so HasPendingUpdates reports work even when there is
    // nothing to read from.
    displayTemplateChanged = true;
    if (!timeline) {
        return;
    }
    for (const FlagField& flag : kFlags) {
        const FMData stored = timeline->GetUIStateValue(flag.stateKey);
        // Testing for a value keeps a stored false apart from a setting never stored: showEventId
        // stays false in the first case and becomes true in the second.
        displaySettings.*flag.field = stored.HasValue() ? stored.GetBool() : flag.absent;
    }
    for (const TextField& text : kTexts) {
        const FMData stored = timeline->GetUIStateValue(text.stateKey);
        displaySettings.*text.field = stored.HasValue() ? stored.GetString() : std::string(text.absent);
    }
    // The mobile skins do not exist on this platform; the state keeps what it holds.
    if (FMLibrary::StartsWithIgnoreCase(displaySettings.skin, "ios")) {
        displaySettings.skin = "dark";
    }
    const FMData size = timeline->GetUIStateValue("DisplaySize");
    displaySettings.size = size.HasValue() ? size.GetInt() : 100;

    const ZLTemplate* metaTemplate = timeline->GetMetaTemplate();
    FMData left = timeline->GetUIStateValue("DisplayEventMoreInfoLeftColumn");
    // Only the left column has a second key to fall back on; the right column is read from its own
    // key alone.
    if (!left.HasValue()) {
        left = timeline->GetUIStateValue("DisplayEventMoreInfoOptions");
    }
    displaySettings.moreInfoLeftColumn = ReadColumn(metaTemplate, left);
    displaySettings.moreInfoRightColumn =
        ReadColumn(metaTemplate, timeline->GetUIStateValue("DisplayEventMoreInfoRightColumn"));
}

// Uses the same member names that ParseDisplaySettingsJson reads, so this output can be parsed
// back, except that hidden column entries are not in it.
void ZLViewManager::BuildDisplaySettingsJson(Json::Value& object) const
{
    for (const FlagField& flag : kFlags) {
        object[flag.jsonKey] = displaySettings.*flag.field;
    }
    for (const TextField& text : kTexts) {
        object[text.jsonKey] = displaySettings.*text.field;
    }
    object["size"] = displaySettings.size;
    object["moreInfoLeftColumn"] = ColumnJson(displaySettings.moreInfoLeftColumn);
    object["moreInfoRightColumn"] = ColumnJson(displaySettings.moreInfoRightColumn);
}

std::string ZLViewManager::GetDisplaySettingsJson() const
{
    Json::Value object(Json::objectValue);
    BuildDisplaySettingsJson(object);
    return object.toStyledString();
}

void ZLViewManager::SetDisplaySettings(const std::string& text)
{
    displaySettings.moreInfoLeftColumn.clear();
    displaySettings.moreInfoRightColumn.clear();
    Json::Value parsed;
    if (!ZLParseJsonText(text, parsed) || !parsed.isObject()) {
        return;
    }
    // The members are replaced first and then written out from there, so the UI state gets exactly
    // what is in use. Without a timeline the members change all the same, but nothing is stored.
    ParseDisplaySettingsJson(parsed);
    if (!timeline) {
        return;
    }
    for (const FlagField& flag : kFlags) {
        timeline->SetUIStateValue(flag.stateKey, FMData(displaySettings.*flag.field));
    }
    for (const TextField& textField : kTexts) {
        timeline->SetUIStateValue(textField.stateKey, FMData(displaySettings.*textField.field));
    }
    timeline->SetUIStateValue("DisplaySize", FMData(displaySettings.size));
    // Stored under the key that ReadDisplaySettings asks for first, not under its fallback key.
    timeline->SetUIStateValue("DisplayEventMoreInfoLeftColumn", ColumnNames(displaySettings.moreInfoLeftColumn));
    timeline->SetUIStateValue("DisplayEventMoreInfoRightColumn", ColumnNames(displaySettings.moreInfoRightColumn));
    // Reached only after the settings were parsed and stored; text that is no JSON object leaves
    // the flag as it was.
    displayTemplateChanged = true;
}

// Replaces every setting instead of merging, so the object has to be complete. From an object
// holding only a size of 80 the result is size 80, all flags false, all texts empty and both
// columns empty; neither the earlier values nor the defaults in the tables survive.
void ZLViewManager::ParseDisplaySettingsJson(const Json::Value& object)
{
    for (const FlagField& flag : kFlags) {
        bool value = false;
        ZLJsonMembers::ReadBool(object, flag.jsonKey, value);
        displaySettings.*flag.field = value;
    }
    for (const TextField& text : kTexts) {
        std::string value;
        ZLJsonMembers::ReadString(object, text.jsonKey, value);
        displaySettings.*text.field = value;
    }
    int size = 0;
    ZLJsonMembers::ReadInt(object, "size", size);
    displaySettings.size = size;
    displaySettings.moreInfoLeftColumn = ParseColumn(object, "moreInfoLeftColumn");
    displaySettings.moreInfoRightColumn = ParseColumn(object, "moreInfoRightColumn");
}
