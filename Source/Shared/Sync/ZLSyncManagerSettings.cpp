// The settings dialog of the sync: the JSON that fills it from the open project and the
// timeline's template, and applying what the page sends back as one undoable step.
#include "Sync/ZLSyncManager.h"

#include <json/value.h>

#include "Library/Guid.h"
#include "Model/Ranges/ZLRangeProperty.h"
#include "Model/SyncRecords/ZLSyncData.h"
#include "Model/SyncRecords/ZLSyncSettings.h"
#include "Model/Template/ZLEntityType.h"
#include "Model/Template/ZLRole.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/ZLProperty.h"
#include "Model/ZLTimeline.h"
#include "Sync/ZLSyncProject.h"

namespace {

// The field kind of a template property by its property kind (number, decimal, percentage,
// currency, boolean, multi-line text, rich text, single-line text, list); any other kind is text.
ZLSyncFieldKind KindOfPropertyType(int propertyKind)
{
    static constexpr ZLSyncFieldKind kKinds[] = {4, 4, 4, 4, 5, 6, 6, 7, 11};
    // The range test comes before the lookup, so 8 gives 11, while -1 or 9 gives 7 without reading
    // outside the array.
    return propertyKind >= 0 && propertyKind < 9 ? kKinds[propertyKind] : 7;
}

// The kind alone picks the getter. Kind 7 has no case of its own and, like a number not listed
// here, gets the text options.
ZLSyncProject::FieldOptions OptionsForKind(ZLSyncProject& project, ZLSyncFieldKind kind, const std::string& name,
                                           const std::string& displayName)
{
    switch (kind) {
    case 0:
        return project.GetTitleFieldOptions(name, displayName);
    case 1:
        return project.GetColorFieldOptions(name, displayName);
    case 2:
    case 3:
        // Both date kinds share one getter; its flag is true only for kind 2, which
        // BuildSettingsJson gives to an axis that is both Gregorian and absolute.
        return project.GetDateFieldOptions(kind == 2, name, displayName);
    case 4:
        return project.GetNumberFieldOptions(name, displayName);
    case 5:
        return project.GetBooleanFieldOptions(name, displayName);
    case 6:
        return project.GetNotesFieldOptions(name, displayName);
    case 8:
        return project.GetMultiEntityRoleFieldOptions(name, displayName);
    case 9:
        return project.GetEntityRoleFieldOptions(name, displayName);
    case 10:
        return project.GetTagsFieldOptions(name, displayName);
    case 11:
        return project.GetListFieldOptions(name, displayName);
    default:
        return project.GetTextFieldOptions(name, displayName);
    }
}

// The page's settings with only the members of the expected types: whatever reads them never
// meets a type it does not expect.
Json::Value CleanPageSettings(const Json::Value& page)
{
    Json::Value clean(Json::objectValue);
    Json::Value fields(Json::arrayValue);
    // A missing member reads as null here and fails the array test. The lookup itself needs an
    // object, which UpdateSettings checks before it calls.
    const Json::Value& pageFields = page["fields"];
    if (pageFields.isArray()) {
        for (const Json::Value& pageRow : pageFields) {
            // JsonCpp refuses a lookup by name in a string, number or array, so such rows are
            // dropped first.
            if (!pageRow.isObject())
                continue;
            Json::Value row(Json::objectValue);
            for (const char* key : {"name", "displayName", "value"}) {
                if (pageRow[key].isString())
                    row[key] = pageRow[key];
            }
            if (pageRow["type"].isInt())
                row["type"] = pageRow["type"];
            // A wrong type costs only that member: a row with the name "title" and the type "0" as
            // a string goes on with just its name, and a row with nothing usable goes on as an
            // empty object.
            fields.append(row);
        }
    }
    clean["fields"] = fields;
    if (page["autoIgnoreNonText"].isBool())
        clean["autoIgnoreNonText"] = page["autoIgnoreNonText"];
    return clean;
}

}  // namespace

// The result is also the undo state: UpdateSettings hands it back to itself as the argument, so of
// each row only name, displayName, value and type survive the cleaning; options and dateFormat do
// not.
Json::Value ZLSyncManager::BuildSettingsJson() const
{
    Json::Value json(Json::objectValue);
    if (!syncData)
        return json;
    const ZLSyncSettings* settings = syncData->GetSettings();
    Json::Value fields(Json::arrayValue);
    auto addRow = [&](const std::string& displayName, const std::string& name, ZLSyncFieldKind kind) {
        Json::Value row(Json::objectValue);
        row["displayName"] = displayName;
        row["name"] = name;
        row["type"] = kind;
        const std::string mapped = settings ? settings->GetSyncNameForKey(name) : std::string();
        // A mapping to a field the project does not have is left out, so the row shows as
        // unmapped.
        if (!mapped.empty() && project && project->HasField(mapped))
            row["value"] = mapped;
        Json::Value options(Json::arrayValue);
        if (project) {
            for (const auto& [value, optionName] : OptionsForKind(*project, kind, name, displayName)) {
                Json::Value option(Json::objectValue);
                option["value"] = value;
                option["displayName"] = optionName;
                options.append(option);
            }
        }
        row["options"] = options;
        fields.append(row);
    };

    addRow("Title", "title", 0);
    addRow("Color", "color", 1);
    // Without a timeline or template the dialog still gets its three fixed rows: title, color and
    // tags.
    if (ZLTemplate* metaTemplate = timeline ? timeline->GetMetaTemplate() : nullptr) {
        for (const auto& [id, range] : metaTemplate->GetRangeProperties()) {
            const ZLSyncFieldKind kind = range->IsGregorian() && range->IsAbsolute() ? 2 : 3;
            // GetEventValueText splits this key at the underscore, reads the id from the second
            // part and compares the first with "End", so prefix and separator must stay as they
            // are.
            addRow("Start " + range->GetName(), "Start_" + id.ToString(), kind);
            addRow("End " + range->GetName(), "End_" + id.ToString(), kind);
        }
        for (const auto& [id, property] : metaTemplate->GetProperties())
            addRow(property->GetName(), id.ToString(), KindOfPropertyType(property->GetType().kind));
        for (const auto& [typeId, entityType] : metaTemplate->GetTypes()) {
            // The choice decides how the status compares the role: 8 line by line as a list, 9 as
            // one single value.
            for (const auto& [roleId, role] : entityType->GetRoles())
                addRow(role->GetName(), roleId.ToString(), role->AllowsMultipleForEvent() ? 8 : 9);
        }
    }
    addRow("Tags", "tags", 10);

    json["fields"] = fields;
    json["dateFormat"] = 0;
    json["autoIgnoreNonText"] = settings ? settings->GetAutoIgnoreNonText() : false;
    return json;
}

void ZLSyncManager::UpdateSettings(const Json::Value& settingsJson)
{
    if (!project || !syncData || !settingsJson.isObject())
        return;
    // Built before the project sees the new choices, so undo shows exactly what was shown.
    const Json::Value previous = BuildSettingsJson();
    std::unique_ptr<ZLSyncSettings> settings = project->CreateSettingsFromJson(CleanPageSettings(settingsJson));
    // Leaving before the action starts keeps the current settings and records no undo step.
    if (!settings)
        return;
    // The previous JSON is bound as the argument of this same method, so undoing passes through
    // the same checks and cleaning as a change from the page.
    RunSyncAction("Sync Settings", &ZLSyncManager::UpdateSettings, std::tuple(previous), [&] {
        // The settings are moved out of the local pointer, so this body can run only once.
        syncData->SetSettings(std::move(settings));
        RebuildFieldMap();
    });
}
