// Writing the winning values of a compared link: into the event through the document's own
// operations (each with its usual undo entries), into the outside item through the project
// and into the link as the new last-synced values, both of those undoable in the sync context.
#include "Sync/ZLSyncManager.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <functional>
#include <optional>
#include <set>
#include <tuple>
#include <vector>

#include <json/value.h>

#include "Document/ZLDocument.h"
#include "Library/FMColor.h"
#include "Library/FMStringUtilities.h"
#include "Library/FMUndoManager.h"
#include "Library/Guid.h"
#include "Model/Calendar/ZLDatePrecision.h"
#include "Model/Ranges/ZLRangePosition.h"
#include "Model/Ranges/ZLRangeProperty.h"
#include "Model/Ranges/ZLRangeValue.h"
#include "Model/SyncRecords/ZLSyncData.h"
#include "Model/SyncRecords/ZLSyncLink.h"
#include "Model/Template/ZLEntityType.h"
#include "Model/Template/ZLRole.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/ZLEntity.h"
#include "Model/ZLEvent.h"
#include "Model/ZLNamedColor.h"
#include "Model/ZLProperty.h"
#include "Model/ZLRelationship.h"
#include "Model/ZLTimeline.h"
#include "Sync/ZLSyncDateWritePlan.h"
#include "Sync/ZLSyncItem.h"
#include "Sync/ZLSyncProject.h"

using FMLibrary::Guid;

namespace {

constexpr int kMergedResolution = 1;
constexpr int kKeepItemResolution = 2;
constexpr int kKeepEventResolution = 3;

bool ContainsIgnoringCase(const std::vector<std::string>& lines, const std::string& line)
{
    for (const std::string& other : lines) {
        if (FMLibrary::EqualsIgnoreCase(other, line))
            return true;
    }
    return false;
}

// The lines of one side that the other list lacks.
std::vector<std::string> LinesNotIn(const std::vector<std::string>& lines, const std::vector<std::string>& other)
{
    std::vector<std::string> missing;
    for (const std::string& line : lines) {
        if (!ContainsIgnoringCase(other, line))
            missing.push_back(line);
    }
    return missing;
}

// The side's own list with the names of wanted: its lines as written (a repeated line, an
// empty one) but those naming no wanted name, then each wanted name it lacks, after its own.
// The side's text itself when it names them all and no other. Where the other side put one
// name for one of the list's and renamedAway says the old name is gone (an entity renamed),
// the new name takes the old one's place; a name removed and another added is no rename.
std::string ListKeepingOrder(const std::string& own, const std::string& wanted,
                             const std::function<bool(const std::string&)>& renamedAway = {})
{
    const std::vector<std::string> names = ZLSyncManager::DistinctLines(wanted);
    const std::vector<std::string> ownLines = ZLSyncManager::ListLines(own);
    std::vector<std::string> missing = LinesNotIn(names, ownLines);
    const std::vector<std::string> dropped = LinesNotIn(ZLSyncManager::DistinctLines(own), names);
    if (missing.empty() && dropped.empty())
        return own;
    std::optional<std::string> renamed;
    if (missing.size() == 1 && dropped.size() == 1 && renamedAway && renamedAway(dropped.front())) {
        renamed = missing.front();
        missing.clear();
    }
    static const std::vector<std::string> kLineBreaks = {"\n", "\r", "\xE2\x80\xA8"};
    std::string kept;
    size_t start = 0;
    bool endsLine = true;
    while (start < own.size()) {
        // The line with the break that ends it (none for the last).
        const auto [at, length] = FMLibrary::FindFirstSeparator(std::string_view(own).substr(start), kLineBreaks);
        const std::string line = FMLibrary::TrimString(own.substr(start, at), " \t");
        if (line.empty() || ContainsIgnoringCase(names, line)) {
            kept += own.substr(start, at + length);
            endsLine = length > 0;
        } else if (renamed) {
            kept += *renamed + own.substr(start + at, length);
            endsLine = length > 0;
            renamed.reset();
        }
        start += at + length;
    }
    for (const std::string& name : missing) {
        if (!kept.empty() && !endsLine)
            kept += "\n";
        kept += name;
        endsLine = false;
    }
    return kept;
}

// What a side shows of the wanted value: for a list (names of a role, tags), its own lines in
// its own order with the wanted names (ListKeepingOrder); any other value as it is.
std::string SideTextOf(ZLSyncFieldKind kind, const std::string& own, const std::string& wanted,
                       const std::function<bool(const std::string&)>& renamedAway = {})
{
    return kind == 8 || kind == 10 ? ListKeepingOrder(own, wanted, renamedAway) : wanted;
}

// "Yes" or "No" for a text that reads as one (the spellings a yes/no property and a checkbox
// take), empty for any other text.
std::string YesOrNo(const std::string& text)
{
    for (const char* yes : {"yes", "true", "on", "1"}) {
        if (FMLibrary::EqualsIgnoreCase(text, yes))
            return "Yes";
    }
    for (const char* no : {"no", "false", "off", "0"}) {
        if (FMLibrary::EqualsIgnoreCase(text, no))
            return "No";
    }
    return {};
}

// The number the whole text reads as, without the process locale.
bool ReadsAsNumber(const std::string& text, double& number)
{
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (begin != end && *begin == '+')
        ++begin;
    const auto result = std::from_chars(begin, end, number);
    return result.ec == std::errc() && result.ptr == end && std::isfinite(number);
}

// Each side's lines are all among the other's, ignoring letter case and order.
bool SameLines(const std::string& a, const std::string& b)
{
    const std::vector<std::string> first = ZLSyncManager::ListLines(a);
    const std::vector<std::string> second = ZLSyncManager::ListLines(b);
    for (const auto& [lines, other] : {std::pair{&first, &second}, std::pair{&second, &first}}) {
        for (const std::string& line : *lines) {
            if (!ContainsIgnoringCase(*other, line))
                return false;
        }
    }
    return true;
}

// The event's entities in the role become those of the names (RoleEntityNamed): others leave
// the role, and a name the role's type lacks is made there, also where another type's entity
// has it, as the imports do. An entity the event holds in another role, which relating it
// here would move, stays where it is unless it is among the movable (Guid texts): the role it
// leaves drops it in the same write.
void SetEventRoleNames(ZLDocument& document, ZLTimeline& timeline, ZLEvent* event, ZLRole* role,
                       const std::vector<std::string>& names, const std::set<std::string>& movable)
{
    const std::string eventId = event->GetId().ToString();
    const std::string roleId = role->GetId().ToString();
    ZLEntityType* entityType = role->GetType();
    std::vector<ZLEntity*> wanted;
    for (const std::string& name : names) {
        ZLEntity* entity = ZLSyncManager::RoleEntityNamed(timeline, name, entityType);
        if (!entity && entityType)
            entity = document.AddEntityInType(name, entityType->GetId().ToString());
        if (entity && std::find(wanted.begin(), wanted.end(), entity) == wanted.end())
            wanted.push_back(entity);
    }
    for (ZLRelationship* relationship : event->GetRelationshipsForRole(role)) {
        ZLEntity* entity = relationship->GetEntity();
        if (entity && std::find(wanted.begin(), wanted.end(), entity) == wanted.end())
            document.RemoveRelationshipToEntity(eventId, entity->GetId().ToString());
    }
    for (ZLEntity* entity : wanted) {
        // Relating again would reset the allocation the user gave the relationship.
        ZLRelationship* existing = event->GetRelationship(entity->GetId());
        if (existing && (existing->GetRole() == role || !movable.count(entity->GetId().ToString())))
            continue;
        document.AddRelationshipToEntity(eventId, entity->GetId().ToString(), roleId, 1);
    }
}

}  // namespace

// ---- The three writers ----

ZLEntity* ZLSyncManager::RoleEntityNamed(const ZLTimeline& timeline, const std::string& name,
                                         const ZLEntityType* entityType)
{
    if (!entityType)
        return nullptr;
    if (ZLEntity* exact = timeline.FindEntityByName(name, entityType))
        return exact;
    for (const auto& [id, entity] : timeline.GetEntities()) {
        if (entity->GetEntityType() == entityType && FMLibrary::EqualsIgnoreCase(entity->GetName(), name))
            return entity;
    }
    return nullptr;
}

std::function<bool(const std::string&)> ZLSyncManager::RenamedAwayIn(const std::string& timelineKey,
                                                                   ZLSyncFieldKind kind) const
{
    // Only an entity can be renamed: a role's name that no entity of its type holds any more.
    ZLTemplate* metaTemplate = timeline && kind == 8 ? timeline->GetMetaTemplate() : nullptr;
    const Guid guid(timelineKey);
    const ZLRole* role = metaTemplate && !guid.IsNull() ? metaTemplate->FindRoleById(guid) : nullptr;
    const ZLEntityType* entityType = role ? role->GetType() : nullptr;
    if (!entityType)
        return {};
    return [this, entityType](const std::string& name) { return !RoleEntityNamed(*timeline, name, entityType); };
}

void ZLSyncManager::SetEventValue(ZLEvent* event, const std::string& timelineKey, const std::string& value)
{
    ZLTemplate* metaTemplate = timeline ? timeline->GetMetaTemplate() : nullptr;
    if (!document || !event || !metaTemplate)
        return;
    const std::string eventId = event->GetId().ToString();
    const std::vector<std::string> parts = FMLibrary::SplitString(timelineKey, "_");
    const Guid guid(timelineKey);
    ZLProperty* property = guid.IsNull() ? nullptr : metaTemplate->GetProperty(guid);
    ZLRole* role = guid.IsNull() ? nullptr : metaTemplate->FindRoleById(guid);
    ZLRangeProperty* rangeProperty = parts.size() >= 2 ? metaTemplate->GetRangeProperty(Guid(parts[1])) : nullptr;

    if (timelineKey == "title") {
        document->SetEventsTitle(eventId, value);
    } else if (timelineKey == "color") {
        // An empty name is no colour: the template would gain a nameless one.
        if (value.empty())
            return;
        if (!metaTemplate->FindColorByName(value)) {
            const FMLibrary::FMColor labelColor = project ? project->GetLabelColorForName(value) : FMLibrary::FMColor();
            timeline->AddNamedColor(value, FMLibrary::NearestColorName(labelColor));
        }
        document->SetEventsColor(eventId, value);
    } else if (timelineKey == "tags") {
        document->SetEventsTags(eventId, ZLSyncManager::ListLines(value));
    } else if (role) {
        SetEventRoleNames(*document, *timeline, event, role, ZLSyncManager::ListLines(value), movableEntities);
    } else if (property) {
        document->SetEventsValueFromText(eventId, value, property->GetId().ToString());
    } else if (rangeProperty) {
        if (FMLibrary::EqualsIgnoreCase(parts[0], "End"))
            document->SetEventsEndFromText(eventId, value, rangeProperty->GetId().ToString());
        else
            document->SetEventsStartFromText(eventId, value, rangeProperty->GetId().ToString());
    }
}

void ZLSyncManager::SetItemValue(ZLSyncItem* item, const std::string& fieldKey, const std::string& value)
{
    // The project marks itself changed on every write: a value equal but for surrounding
    // blanks would have the user's project file written again for nothing.
    WriteItemValue(item, fieldKey, value, false);
}

void ZLSyncManager::WriteItemValue(ZLSyncItem* item, const std::string& fieldKey, const std::string& value,
                                   bool exactly)
{
    if (!project || !item)
        return;
    // The inverse puts back the value as stored, blanks and all: an undo gives the item back.
    const auto properties = item->GetProperties();
    const auto stored = properties.find(fieldKey);
    const std::string previous = stored == properties.end() ? std::string() : stored->second;
    RegisterSyncUndo("Sync Value: " + fieldKey, [this, itemId = item->GetId(), fieldKey, previous] {
        RestoreItemValue(itemId, fieldKey, previous);
    });
    if (exactly ? previous == value && (stored != properties.end() || value.empty())
                : item->GetPropertyValue(fieldKey) == FMLibrary::TrimString(value, "\r\n\t "))
        return;
    const std::string before = item->GetPropertyValue(fieldKey);
    project->SetItemProperty(item, fieldKey, value);
    // An undo gives back; only the sync's own writes are counted.
    if (!exactly && item->GetPropertyValue(fieldKey) != before)
        ++writeRecord.toProject;
}

void ZLSyncManager::RestoreItemValue(const std::string& itemId, const std::string& fieldKey, const std::string& value)
{
    if (project) {
        if (ZLSyncItem* item = project->FindItem(itemId)) {
            WriteItemValue(item, fieldKey, value, true);
            project->WriteItemChanges(item);
        }
    }
    statusesDirty = true;
}

void ZLSyncManager::SetLinkValue(ZLSyncLink* link, const std::string& fieldKey, const std::string& value)
{
    if (!link)
        return;
    RegisterLinkValueUndo(*link, fieldKey);
    link->SetSyncValue(fieldKey, value);
}

void ZLSyncManager::RegisterLinkValueUndo(const ZLSyncLink& link, const std::string& fieldKey)
{
    // The inverse puts back the value as stored, blanks and all, or its absence: an undo gives
    // the timeline back byte for byte.
    const auto& values = link.GetSyncValues();
    const auto stored = values.find(fieldKey);
    if (stored == values.end()) {
        RegisterSyncUndo("Link Value: " + fieldKey,
                         [this, itemId = link.GetItemId(), fieldKey] { RemoveLinkValue(itemId, fieldKey); });
        return;
    }
    RegisterSyncUndo("Link Value: " + fieldKey,
                     [this, itemId = link.GetItemId(), fieldKey, previous = stored->second] {
                         RestoreLinkValue(itemId, fieldKey, previous);
                     });
}

void ZLSyncManager::RestoreLinkValue(const std::string& itemId, const std::string& fieldKey, const std::string& value)
{
    if (project && syncData) {
        if (ZLSyncLink* link = syncData->FindLinkByItemId(project->GetCurrentItemId(itemId)))
            SetLinkValue(link, fieldKey, value);
    }
    statusesDirty = true;
}

void ZLSyncManager::RemoveLinkValue(const std::string& itemId, const std::string& fieldKey)
{
    if (project && syncData) {
        if (ZLSyncLink* link = syncData->FindLinkByItemId(project->GetCurrentItemId(itemId))) {
            RegisterLinkValueUndo(*link, fieldKey);
            link->RemoveSyncValue(fieldKey);
        }
    }
    statusesDirty = true;
}

void ZLSyncManager::SetLinkItemLeftEmpty(ZLSyncLink* link, const std::string& fieldKey, bool leftEmpty)
{
    if (!link || link->IsItemLeftEmpty(fieldKey) == leftEmpty)
        return;
    RegisterSyncUndo("Link Value: " + fieldKey, [this, itemId = link->GetItemId(), fieldKey, leftEmpty] {
        RestoreLinkItemLeftEmpty(itemId, fieldKey, !leftEmpty);
    });
    link->SetItemLeftEmpty(fieldKey, leftEmpty);
}

void ZLSyncManager::RestoreLinkItemLeftEmpty(const std::string& itemId, const std::string& fieldKey, bool leftEmpty)
{
    if (project && syncData) {
        if (ZLSyncLink* link = syncData->FindLinkByItemId(project->GetCurrentItemId(itemId)))
            SetLinkItemLeftEmpty(link, fieldKey, leftEmpty);
    }
    statusesDirty = true;
}

bool ZLSyncManager::ItemEmptiedByUser(const ZLSyncLink& link, const std::string& fieldKey)
{
    return !link.IsItemLeftEmpty(fieldKey) && !link.GetSyncValue(fieldKey).empty();
}

void ZLSyncManager::LeaveItemEmpty(ZLSyncLink* link, const std::string& fieldKey, const std::string& eventValue)
{
    UpdateLinkValue(link, fieldKey, eventValue);
    SetLinkItemLeftEmpty(link, fieldKey, !eventValue.empty());
}

void ZLSyncManager::RecordSyncedValue(ZLSyncLink* link, const std::string& fieldKey, const std::string& value)
{
    SetLinkValue(link, fieldKey, value);
    SetLinkItemLeftEmpty(link, fieldKey, false);
}

// ---- One linked pair ----

std::string ZLSyncManager::MergeListValues(const std::string& lastValue, const std::string& eventValue,
                                           const std::string& itemValue, bool itemLeftEmpty)
{
    const std::vector<std::string> last = ZLSyncManager::ListLines(lastValue);
    const std::vector<std::string> eventLines = ZLSyncManager::ListLines(eventValue);
    const std::vector<std::string> itemLines = ZLSyncManager::ListLines(itemValue);
    std::vector<std::string> result = last;
    for (const std::vector<std::string>* added : {&eventLines, &itemLines}) {
        for (const std::string& line : LinesNotIn(*added, last)) {
            if (!ContainsIgnoringCase(result, line))
                result.push_back(line);
        }
    }
    // An item left empty toward the event removed nothing: it held none of the last lines.
    for (const std::vector<std::string>* side : {&eventLines, &itemLines}) {
        if (side == &itemLines && itemLeftEmpty)
            continue;
        for (const std::string& removed : LinesNotIn(last, *side)) {
            std::erase_if(result, [&](const std::string& line) { return FMLibrary::EqualsIgnoreCase(line, removed); });
        }
    }
    return FMLibrary::JoinStrings(result, "\n");
}

std::string ZLSyncManager::EventValueFor(ZLEvent* event, const std::string& fieldKey, const std::string& timelineKey)
{
    return GetEventValueText(event, timelineKey, project->GetFieldType(fieldKey), project->FieldShowsTime(fieldKey), 0);
}

bool ZLSyncManager::ItemTakesValue(ZLSyncItem* item, const std::string& fieldKey, const std::string& value)
{
    // The link's last value may only say what the item holds: a field the item cannot take
    // keeps all three sides as they are, to be synced once the value changes.
    const std::string refusal = project->CheckItemValue(item, fieldKey, value);
    if (refusal.empty())
        return true;
    const std::string field = project->GetFieldDisplayName(fieldKey);
    WriteRecord::Refusal refused{item->GetId(), item->GetTitle(), field.empty() ? fieldKey : field,
                                 project->GetValueRefusal(fieldKey, value)};
    auto& list = writeRecord.refused;
    const auto known = std::find_if(list.begin(), list.end(), [&](const WriteRecord::Refusal& entry) {
        return entry.itemId == refused.itemId && entry.field == refused.field;
    });
    // Every later sync refuses the same value again: the record keeps one entry for it.
    if (known == list.end())
        list.push_back(std::move(refused));
    else
        *known = std::move(refused);
    ReportSyncError(refusal, false);
    return false;
}

Json::Value ZLSyncManager::TakeWriteRecordJson()
{
    // Every entry names its item by id and by title.
    const auto entryFor = [](const std::string& itemId, const std::string& item) {
        Json::Value row(Json::objectValue);
        row["itemId"] = itemId;
        row["item"] = item;
        return row;
    };
    Json::Value json(Json::objectValue);
    json["toTimeline"] = writeRecord.toTimeline;
    json["toProject"] = writeRecord.toProject;
    Json::Value refused(Json::arrayValue);
    for (const WriteRecord::Refusal& entry : writeRecord.refused) {
        Json::Value row = entryFor(entry.itemId, entry.item);
        row["field"] = entry.field;
        row["reason"] = entry.reason;
        refused.append(std::move(row));
    }
    json["refused"] = std::move(refused);
    Json::Value level(Json::arrayValue);
    for (const WriteRecord::Level& entry : writeRecord.level) {
        Json::Value row = entryFor(entry.itemId, entry.item);
        row["now"] = entry.now;
        Json::Value movedWith(Json::arrayValue);
        for (const auto& [itemId, item] : entry.movedWith)
            movedWith.append(entryFor(itemId, item));
        row["movedWith"] = std::move(movedWith);
        level.append(std::move(row));
    }
    json["level"] = std::move(level);
    Json::Value dated(Json::arrayValue);
    for (const WriteRecord::Dated& entry : writeRecord.dated) {
        Json::Value row = entryFor(entry.itemId, entry.item);
        row["side"] = entry.isEnd ? "end" : "start";
        row["now"] = entry.now;
        dated.append(std::move(row));
    }
    json["dated"] = std::move(dated);
    Json::Value released(Json::arrayValue);
    for (const WriteRecord::Released& entry : writeRecord.released) {
        Json::Value row = entryFor(entry.itemId, entry.item);
        row["field"] = entry.field;
        row["side"] = entry.side;
        released.append(std::move(row));
    }
    json["released"] = std::move(released);
    writeRecord = WriteRecord();
    return json;
}

bool ZLSyncManager::IsEventFormOfItemValue(ZLSyncFieldKind kind, const std::string& itemValue,
                                           const std::string& eventValue)
{
    if (itemValue.empty())
        return false;
    double itemNumber = 0, eventNumber = 0;
    switch (kind) {
    case 4:
        return ReadsAsNumber(itemValue, itemNumber) && ReadsAsNumber(eventValue, eventNumber) &&
               itemNumber == eventNumber;
    case 5:
        return !YesOrNo(itemValue).empty() && YesOrNo(itemValue) == eventValue;
    case 8:
    case 10:
        return SameLines(itemValue, eventValue);
    case 1:
    case 9:
    case 11:
        return FMLibrary::EqualsIgnoreCase(itemValue, eventValue);
    default:
        return itemValue == eventValue;
    }
}

bool ZLSyncManager::EventFieldTakesItemValue(ZLSyncFieldKind kind, const std::string& itemValue)
{
    if (kind == 1)
        return !itemValue.empty();
    if (kind == 5)
        return itemValue.empty() || !YesOrNo(itemValue).empty();
    return true;
}

std::optional<std::string> ZLSyncManager::RoleRowWrite(const ZLSyncFieldValues& values,
                                                       ZLSyncResolution resolution) const
{
    if (resolution == kMergedResolution && values.kind == 8)
        return MergeListValues(values.lastValue, values.eventValue, values.itemValue, values.itemLeftEmpty);
    if (resolution != kKeepItemResolution)
        return std::nullopt;
    // An empty item value the user did not empty leaves the event as it is.
    if (values.itemValue.empty() && (values.itemLeftEmpty || values.lastValue.empty()))
        return std::nullopt;
    return values.itemValue;
}

ZLSyncManager::RoleWritePlan ZLSyncManager::PlanPairRoleWrites(ZLEvent* event, ZLSyncItem* item, ZLSyncLink* link)
{
    const std::string startKey = StartKey();
    const std::string endKey = EndKey();
    // The roles' writes are planned together: the event holds an entity in one role only.
    std::map<std::string, std::string> roleWrites;
    const auto& rows = item->GetStatus().fields;
    for (const auto& [field, key] : activeFieldMap) {
        const ZLSyncFieldKind kind = FieldKindWith(key, startKey, endKey);
        if (kind != 8 && kind != 9)
            continue;
        const ZLSyncFieldValues values{kind, field, key, link->GetSyncValue(field), item->GetPropertyValue(field),
                                       EventValueFor(event, field, key), link->IsItemLeftEmpty(field)};
        const auto row = rows.find(key);
        if (const auto written = RoleRowWrite(values, row == rows.end() ? ZLSyncResolution{} : row->second.resolution))
            roleWrites[key] = *written;
    }
    return PlanRoleWrites(event, roleWrites);
}

bool ZLSyncManager::ChosenRoleRefused(ZLEvent* event, ZLSyncItem* item, ZLSyncLink* link)
{
    const auto& rows = item->GetStatus().fields;
    for (const auto& [key, reason] : PlanPairRoleWrites(event, item, link).refused) {
        const auto row = rows.find(key);
        if (row != rows.end() && row->second.status == 5)
            return true;
    }
    return false;
}

ZLSyncManager::RoleWritePlan ZLSyncManager::PlanRoleWrites(ZLEvent* event,
                                                           const std::map<std::string, std::string>& writes) const
{
    RoleWritePlan plan;
    ZLTemplate* metaTemplate = timeline ? timeline->GetMetaTemplate() : nullptr;
    if (!event || !metaTemplate || writes.empty())
        return plan;
    // One role's write: the entities it names, each once, by the Guid text of the entity, or for
    // a name no entity of the role's type has yet, the type's Guid text and the name as first
    // written in any letter case (two roles of one type naming it would make it once and relate
    // it twice).
    struct Named {
        std::string id;
        std::string name;  // as the event will hold it: the entity's, or as first written
        const ZLEntity* entity = nullptr;
    };
    std::vector<std::pair<const ZLEntityType*, std::string>> unmade;
    const auto unmadeSpelling = [&unmade](const ZLEntityType* entityType, const std::string& name) {
        for (const auto& [type, spelling] : unmade) {
            if (type == entityType && FMLibrary::EqualsIgnoreCase(spelling, name))
                return spelling;
        }
        unmade.emplace_back(entityType, name);
        return name;
    };
    struct Claim {
        const ZLRole* role = nullptr;
        std::string key;
        std::vector<Named> names;
        std::set<std::string> entities;
    };
    std::vector<std::pair<Claim, std::string>> written;
    for (const auto& [key, value] : writes) {
        const Guid guid(key);
        const ZLRole* role = guid.IsNull() ? nullptr : metaTemplate->FindRoleById(guid);
        if (role && role->GetType())
            written.emplace_back(Claim{role, key, {}, {}}, value);
    }
    // The template's order of types and of the roles of a type decides which role takes a name
    // first: the Person type's Participant before its Observer. A name it makes has its spelling.
    const auto order = [](const ZLRole* role) {
        const ZLEntityType* type = role->GetType();
        return std::tuple(type ? type->GetSortOrder() : 0, role->GetSortOrder(), role->GetId());
    };
    std::sort(written.begin(), written.end(),
              [&](const auto& a, const auto& b) { return order(a.first.role) < order(b.first.role); });
    std::vector<Claim> claims;
    for (auto& [claim, value] : written) {
        const ZLEntityType* entityType = claim.role->GetType();
        for (const std::string& typed : ZLSyncManager::ListLines(value)) {
            const ZLEntity* entity = ZLSyncManager::RoleEntityNamed(*timeline, typed, entityType);
            std::string name = entity ? entity->GetName() : unmadeSpelling(entityType, typed);
            std::string id = entity ? entity->GetId().ToString() : entityType->GetId().ToString() + "\n" + name;
            if (claim.entities.insert(id).second)
                claim.names.push_back(Named{std::move(id), std::move(name), entity});
        }
        claims.push_back(std::move(claim));
    }
    const auto holder = [&](const ZLEntity* entity) -> const ZLRole* {
        const ZLRelationship* held = entity ? event->GetRelationship(entity->GetId()) : nullptr;
        return held ? held->GetRole() : nullptr;
    };
    const auto writing = [&](const Claim& claim) { return !plan.refused.count(claim.key); };
    // A refused row keeps what its role holds, which may refuse another: until none changes.
    for (bool changed = true; changed;) {
        changed = false;
        for (size_t index = 0; index < claims.size(); ++index) {
            const Claim& claim = claims[index];
            if (!writing(claim))
                continue;
            std::string reason;
            for (const auto& [entityId, name, entity] : claim.names) {
                const ZLRole* held = holder(entity);
                if (held == claim.role)
                    continue;
                const ZLRole* keeper = nullptr;
                if (held) {
                    const auto heldBy = std::find_if(claims.begin(), claims.end(),
                                                     [&](const Claim& other) { return other.role == held; });
                    // The role holding it keeps it unless its own write drops it.
                    if (heldBy == claims.end() || !writing(*heldBy) || heldBy->entities.count(entityId))
                        keeper = held;
                }
                for (size_t before = 0; !keeper && before < index; ++before) {
                    if (writing(claims[before]) && claims[before].entities.count(entityId))
                        keeper = claims[before].role;
                }
                if (keeper)
                    reason += (reason.empty() ? "" : "; ") + name + " is already the event's " + keeper->GetName();
            }
            if (!reason.empty()) {
                plan.refused[claim.key] = std::move(reason);
                changed = true;
            }
        }
    }
    for (const Claim& claim : claims) {
        if (!writing(claim))
            continue;
        for (ZLRelationship* relationship : event->GetRelationshipsForRole(claim.role)) {
            const ZLEntity* entity = relationship->GetEntity();
            if (entity && !claim.entities.count(entity->GetId().ToString()))
                plan.released.insert(entity->GetId().ToString());
        }
    }
    return plan;
}

std::string ZLSyncManager::WriteCountedEventValue(ZLEvent* event, const std::string& fieldKey,
                                                  const std::string& timelineKey, const std::string& value,
                                                  const std::string& eventValue)
{
    SetEventValue(event, timelineKey, value);
    std::string written = EventValueFor(event, fieldKey, timelineKey);
    if (written != eventValue)
        ++writeRecord.toTimeline;
    return written;
}

void ZLSyncManager::UpdateLinkValue(ZLSyncLink* link, const std::string& fieldKey, const std::string& value)
{
    if (link->GetSyncValue(fieldKey) != value)
        SetLinkValue(link, fieldKey, value);
}

bool ZLSyncManager::SameDateOf(const std::string& timelineKey, const std::string& a, const std::string& b,
                               bool& aParsed) const
{
    bool bParsed = false;
    const std::vector<std::string> parts = FMLibrary::SplitString(timelineKey, "_");
    return !parts.empty() && FMLibrary::EqualsIgnoreCase(parts[0], "End") ? SameEndDate(a, b, aParsed, bParsed)
                                                                         : SameStartDate(a, b, aParsed, bParsed);
}

bool ZLSyncManager::DatePairOf(ZLEvent* event, ZLSyncItem* item, ZLSyncLink* link, ZLSyncFieldValues& start,
                               ZLSyncFieldValues& end, bool& hasStart, bool& hasEnd)
{
    const std::string startKey = StartKey();
    const std::string endKey = EndKey();
    hasStart = hasEnd = false;
    for (const auto& [field, key] : activeFieldMap) {
        const bool isStart = FMLibrary::EqualsIgnoreCase(key, startKey);
        if (!isStart && !FMLibrary::EqualsIgnoreCase(key, endKey))
            continue;
        (isStart ? hasStart : hasEnd) = true;
        (isStart ? start : end) =
            ZLSyncFieldValues{FieldKindWith(key, startKey, endKey), field, key, link->GetSyncValue(field),
                              item->GetPropertyValue(field), EventValueFor(event, field, key),
                              link->IsItemLeftEmpty(field), TimeGoesWithLinks(event)};
    }
    return hasStart || hasEnd;
}

void ZLSyncManager::RecordDatesBothSidesGive(ZLSyncLink* link)
{
    ZLEvent* event = timeline->GetEvent(link->GetEventId());
    ZLSyncItem* item = event ? project->FindItem(link->GetItemId()) : nullptr;
    ZLSyncFieldValues start, end;
    bool hasStart = false, hasEnd = false;
    if (!item || !DatePairOf(event, item, link, start, end, hasStart, hasEnd))
        return;
    const std::pair<const ZLSyncFieldValues*, bool> sides[] = {{&start, hasStart}, {&end, hasEnd}};
    bool reads = false;
    for (const auto& [side, mapped] : sides) {
        if (mapped && (side->itemValue.empty() || side->itemLeftEmpty ||
                       !SameDateOf(side->timelineKey, side->itemValue, side->eventValue, reads)))
            return;
    }
    for (const auto& [side, mapped] : sides) {
        if (mapped && !SameDateOf(side->timelineKey, side->eventValue, side->lastValue, reads))
            RecordSyncedValue(link, side->fieldKey, side->eventValue);
    }
}

bool ZLSyncManager::ItemDatesRead(const ZLSyncFieldValues& start, const ZLSyncFieldValues& end, bool hasStart,
                                  bool hasEnd) const
{
    for (const auto& [side, mapped] : {std::pair{&start, hasStart}, std::pair{&end, hasEnd}}) {
        bool reads = true;
        if (mapped && !side->itemValue.empty())
            SameDateOf(side->timelineKey, side->itemValue, std::string(), reads);
        if (!reads)
            return false;
    }
    return true;
}

void ZLSyncManager::WriteItemDatesIntoEvent(ZLEvent* event, ZLSyncLink* link, const ZLSyncFieldValues& start,
                                            const ZLSyncFieldValues& end, bool hasStart, bool hasEnd)
{
    // An item date that does not read is the user's text, and dates the event would not keep, or
    // whose date field cannot hold the event's, are a pair it cannot take: then nothing of the
    // pair is written, and it stays a conflict.
    if (!DateFieldsRefusal(event, start, end, hasStart, hasEnd, kKeepItemResolution, link).empty() ||
        !ItemDatesRead(start, end, hasStart, hasEnd))
        return;
    // A write of its own, with the other linked events it moves brought level.
    DateWritePlan plan;
    DateWrite& write = plan.writes.emplace_back();
    write.link = link;
    write.item = project && link ? project->FindItem(link->GetItemId()) : nullptr;
    if (!ProposeItemDates(event, start, end, hasStart, hasEnd, nullptr, write))
        return;
    JudgeDateWrites(plan);
    if (plan.writes.front().refusal.empty())
        ApplyDateWrites(plan);
}

std::vector<std::pair<const ZLSyncLink*, const ZLEvent*>> ZLSyncManager::ChosenDateRows(
    const std::vector<std::pair<ZLSyncLink*, std::string>>& links) const
{
    std::vector<std::pair<const ZLSyncLink*, const ZLEvent*>> chosen;
    ZLTemplate* metaTemplate = timeline ? timeline->GetMetaTemplate() : nullptr;
    ZLRangeProperty* axis = metaTemplate ? metaTemplate->GetFirstRangeProperty() : nullptr;
    if (!axis || !project)
        return chosen;
    const std::string rowKey = axis->GetId().ToString();
    for (const auto& [link, itemId] : links) {
        const ZLEvent* event = timeline->GetEvent(link->GetEventId());
        const ZLSyncItem* item = event ? project->FindItem(itemId) : nullptr;
        if (!item)
            continue;
        const auto row = item->GetStatus().fields.find(rowKey);
        // A side the user chose is the row the panel marks as changed on both sides.
        if (row != item->GetStatus().fields.end() && row->second.status == 5 &&
            (row->second.resolution == kKeepItemResolution || row->second.resolution == kKeepEventResolution))
            chosen.emplace_back(link, event);
    }
    return chosen;
}

std::set<const ZLSyncLink*> ZLSyncManager::ChoicesTypedDatesWouldMove(
    const std::vector<std::pair<ZLSyncLink*, std::string>>& links)
{
    std::set<const ZLSyncLink*> held;
    if (!project)
        return held;
    const std::vector<std::pair<const ZLSyncLink*, const ZLEvent*>> chosen = ChosenDateRows(links);
    // Without a side chosen, as in most runs, there is nothing to hold.
    if (chosen.empty())
        return held;
    std::vector<DateWrite> typed;
    for (const auto& [link, itemId] : links) {
        ZLEvent* event = timeline->GetEvent(link->GetEventId());
        ZLSyncItem* item = event ? project->FindItem(itemId) : nullptr;
        if (!item)
            continue;
        ZLSyncFieldValues start, end;
        bool hasStart = false, hasEnd = false;
        if (!DatePairOf(event, item, link, start, end, hasStart, hasEnd) ||
            !ItemDatesRead(start, end, hasStart, hasEnd))
            continue;
        const bool typedSince = (hasStart && !start.itemValue.empty() && !ItemDateUnchanged(start, false)) ||
                                (hasEnd && !end.itemValue.empty() && !ItemDateUnchanged(end, true));
        if (!typedSince)
            continue;
        DateWrite write;
        write.link = link;
        ProposeItemDates(event, start, end, hasStart, hasEnd, nullptr, write);
        if (write.alone)
            typed.push_back(std::move(write));
    }
    // A chosen date held stays typed too, and may hold another choice in turn.
    const auto isChosen = [&chosen](const ZLSyncLink* link) {
        return std::any_of(chosen.begin(), chosen.end(), [link](const auto& entry) { return entry.first == link; });
    };
    for (std::size_t before = held.size() + 1; before != held.size();) {
        before = held.size();
        for (const auto& [link, event] : chosen) {
            for (const DateWrite& write : typed) {
                if (write.event != event && (!isChosen(write.link) || held.count(write.link)) &&
                    write.alone->FindMove(event))
                    held.insert(link);
            }
        }
    }
    return held;
}

void ZLSyncManager::GatherRunDateWrites(const std::vector<std::pair<ZLSyncLink*, std::string>>& links,
                                        DateWritePlan& plan)
{
    ZLRangeProperty* axis = timeline && timeline->GetMetaTemplate() ? timeline->GetMetaTemplate()->GetFirstRangeProperty()
                                                                    : nullptr;
    if (!axis || StartKey().empty())
        return;
    const std::string rowKey = axis->GetId().ToString();
    for (const auto& [link, itemId] : links) {
        ZLEvent* event = timeline->GetEvent(link->GetEventId());
        ZLSyncItem* item = event ? project->FindItem(itemId) : nullptr;
        // A pair already left out of the run stays so.
        if (!item || datePairsOfRun.count(link))
            continue;
        const ZLSyncItemStatus& status = item->GetStatus();
        const auto row = status.fields.find(rowKey);
        ZLSyncFieldValues start, end;
        bool hasStart = false, hasEnd = false;
        if (row != status.fields.end() && row->second.status == 7 &&
            DatePairOf(event, item, link, start, end, hasStart, hasEnd) &&
            DatesAgreedSinceSync(start, end, hasStart, hasEnd))
            plan.agreed.push_back(AgreedDates{link, item, event});
        if ((status.status != 3 && status.status != 4 && status.status != 5) || row == status.fields.end() ||
            row->second.resolution != kKeepItemResolution)
            continue;
        if (!DatePairOf(event, item, link, start, end, hasStart, hasEnd))
            continue;
        // Written here or not at all: WriteValues leaves the pair.
        datePairsOfRun.insert(link);
        if (!DateFieldsRefusal(event, start, end, hasStart, hasEnd, kKeepItemResolution, link).empty() ||
            !ItemDatesRead(start, end, hasStart, hasEnd))
            continue;
        DateWrite write;
        write.link = link;
        write.item = item;
        write.chosen = row->second.status == 5;
        if (ProposeItemDates(event, start, end, hasStart, hasEnd, nullptr, write))
            plan.writes.push_back(std::move(write));
    }
}

bool ZLSyncManager::DatesAgreedSinceSync(const ZLSyncFieldValues& start, const ZLSyncFieldValues& end, bool hasStart,
                                         bool hasEnd) const
{
    bool changed = false;
    for (const auto& [side, mapped] : {std::pair{&start, hasStart}, std::pair{&end, hasEnd}}) {
        if (!mapped)
            continue;
        bool unused = false;
        const bool eventMoved = !SameDateOf(side->timelineKey, side->eventValue, side->lastValue, unused);
        // An empty item date gives none: the row is settled by the writers.
        if (side->itemValue.empty())
            continue;
        if (!SameDateOf(side->timelineKey, side->itemValue, side->eventValue, unused) &&
            !(side == &start && DayNamesEventsTime(*side)))
            return false;
        changed = changed || eventMoved || side->itemLeftEmpty;
    }
    return changed;
}

void ZLSyncManager::ApplyDateWrites(const DateWritePlan& plan)
{
    ZLTemplate* metaTemplate = timeline ? timeline->GetMetaTemplate() : nullptr;
    ZLRangeProperty* axis = metaTemplate ? metaTemplate->GetFirstRangeProperty() : nullptr;
    if (!axis || !project)
        return;
    // In the judged order, each start first: it moves the whole event, and the end then lands
    // where the item has it. A side already where the item has it, at the precision the item
    // gives, is left as it is: an end's edit changes the end alone.
    for (const DateWrite& write : plan.writes) {
        if (!write.made)
            continue;
        for (const bool isEnd : {false, true}) {
            const ZLRangePosition* date = isEnd ? write.endDate.get() : write.startDate.get();
            const ZLRangeValue* value = write.event->GetRangeValue(axis->GetId());
            const ZLRangePosition* held = value ? (isEnd ? value->GetEndPosition() : value->GetPosition()) : nullptr;
            // Another precision at the same moment is the user's change only where the item's
            // text changed: an hour's start reads back from its text as a minute's.
            const ZLSyncFieldValues& side = isEnd ? write.end : write.start;
            if (!date || (held && held->GetValue() == date->GetValue() &&
                          (held->GetPrecision() == date->GetPrecision() || ItemDateUnchanged(side, isEnd))))
                continue;
            const int precisionBefore = held ? held->GetPrecision() : ZLDatePrecisionSecond;
            if (isEnd)
                timeline->ResizeEventToTimestamp(write.event->GetId(), date->GetValue(), date->GetPrecision(), axis);
            else
                timeline->MoveEventToTimestamp(write.event->GetId(), date->GetValue(), date->GetPrecision(), axis);
            RecordDatedToTheDay(write.event, write.link, isEnd, precisionBefore);
        }
    }
    // Read again once all are written, as a later write may have moved an earlier one's event.
    for (const DateWrite& write : plan.writes) {
        if (!write.refusal.empty() || !write.link)
            continue;
        for (const auto& [side, mapped, date] : {std::tuple{&write.start, write.hasStart, write.startDate.get()},
                                                 std::tuple{&write.end, write.hasEnd, write.endDate.get()}}) {
            if (!mapped)
                continue;
            const std::string held = EventValueFor(write.event, side->fieldKey, side->timelineKey);
            if (write.made && date && held != side->eventValue)
                ++writeRecord.toTimeline;
            // An empty item date stays empty, an event cannot be without one: the link records
            // the event's date, which the item takes once the event moves.
            if (side->itemValue.empty()) {
                LeaveItemEmpty(write.link, side->fieldKey, held);
                continue;
            }
            // The item keeps its own text of the date; the link claims it only once the event holds it.
            // A day typed over a time keeps the time: the link records the time, of which the
            // item names the day.
            bool reads = false;
            if (side == &write.end && write.made && EndPrecisionFollowedStart(write.event, *side)) {
                // The end follows the start's precision: an end left as it was beside a day
                // typed over a month's start now ends on a day, which its field shows at once.
                // A field that shows it so already is only recorded: nothing of it is written.
                // SetItemValue counts the write, and only where the field changes.
                if (held == side->itemValue) {
                    RecordSyncedValue(write.link, side->fieldKey, held);
                } else if (ItemTakesValue(write.item, side->fieldKey, held)) {
                    SetItemValue(write.item, side->fieldKey, held);
                    RecordSyncedValue(write.link, side->fieldKey, held);
                    project->WriteItemChanges(write.item);
                }
            } else if (SameDateOf(side->timelineKey, side->itemValue, held, reads)) {
                RecordSyncedValue(write.link, side->fieldKey, side->itemValue);
            } else if (side == &write.start && write.made && date &&
                       DayOfSyncedTime(ZLSyncFieldValues{side->kind, side->fieldKey, side->timelineKey, held,
                                                         side->itemValue, held, false, side->dayKeepsTime})) {
                RecordSyncedValue(write.link, side->fieldKey, held);
            }
        }
    }
    // Dates both sides were given since the last sync are settled there, unless a refused set
    // would carry the event off them: then the row waits with it.
    for (const AgreedDates& agreed : plan.agreed) {
        if (std::any_of(plan.held.begin(), plan.held.end(),
                        [&](const HeldMove& move) { return move.link == agreed.link; }))
            continue;
        ZLSyncFieldValues start, end;
        bool hasStart = false, hasEnd = false;
        if (!DatePairOf(agreed.event, agreed.item, agreed.link, start, end, hasStart, hasEnd) ||
            !DatesAgreedSinceSync(start, end, hasStart, hasEnd))
            continue;
        for (const auto& [side, mapped] : {std::pair{&start, hasStart}, std::pair{&end, hasEnd}}) {
            if (mapped && !side->itemValue.empty() &&
                (side->eventValue != side->lastValue || side->itemLeftEmpty))
                RecordSyncedValue(agreed.link, side->fieldKey, side->eventValue);
        }
    }
    // Each item left as it was takes its event's new dates, as a sync of the event's move would.
    for (const LevelMove& move : plan.level) {
        ZLSyncFieldValues start, end;
        bool hasStart = false, hasEnd = false;
        DatePairOf(move.event, move.item, move.link, start, end, hasStart, hasEnd);
        if (!DateFieldsRefusal(move.event, start, end, hasStart, hasEnd, kKeepEventResolution, move.link).empty())
            continue;
        bool written = false;
        for (const auto& [side, mapped] : {std::pair{&start, hasStart}, std::pair{&end, hasEnd}}) {
            bool unused = false;
            // A side whose item gives the date its event is moved to is settled there, in the
            // item's own form.
            if (mapped && !side->itemValue.empty() &&
                SameDateOf(side->timelineKey, side->itemValue, side->eventValue, unused)) {
                if (side->itemValue != side->lastValue)
                    RecordSyncedValue(move.link, side->fieldKey, side->itemValue);
                continue;
            }
            if (!mapped || side->eventValue == side->itemValue || !ItemDateUnchanged(*side, side == &end) ||
                (side->itemValue.empty() && SameDateOf(side->timelineKey, side->eventValue, side->lastValue, unused)) ||
                !ItemTakesValue(move.item, side->fieldKey, side->eventValue))
                continue;
            SetItemValue(move.item, side->fieldKey, side->eventValue);
            RecordSyncedValue(move.link, side->fieldKey, side->eventValue);
            written = true;
        }
        if (!written)
            continue;
        project->WriteItemChanges(move.item);
        // The item's dates as they now read, start and end.
        std::string now;
        for (const auto& [side, mapped] : {std::pair{&start, hasStart}, std::pair{&end, hasEnd}}) {
            if (mapped)
                now += (now.empty() ? "" : " - ") + move.item->GetPropertyValue(side->fieldKey);
        }
        WriteRecord::Level level{move.item->GetId(), move.item->GetTitle(), now, {}};
        for (std::size_t index : move.movedBy) {
            const ZLSyncItem* by = plan.writes[index].item;
            if (by)
                level.movedWith.emplace_back(by->GetId(), by->GetTitle());
        }
        writeRecord.level.push_back(std::move(level));
    }
}

void ZLSyncManager::RecordDatedToTheDay(ZLEvent* event, const ZLSyncLink* link, bool isEnd, int precisionBefore)
{
    ZLRangeProperty* axis = timeline->GetMetaTemplate() ? timeline->GetMetaTemplate()->GetFirstRangeProperty() : nullptr;
    ZLRangeValue* value = axis ? event->GetRangeValue(axis->GetId()) : nullptr;
    const ZLRangePosition* date = value ? (isEnd ? value->GetEndPosition() : value->GetPosition()) : nullptr;
    if (!date || precisionBefore >= ZLDatePrecisionDay || date->GetPrecision() != ZLDatePrecisionDay)
        return;
    const ZLSyncItem* item = project ? project->FindItem(link->GetItemId()) : nullptr;
    writeRecord.dated.push_back(WriteRecord::Dated{
        link->GetItemId(), item ? item->GetTitle() : std::string(), isEnd,
        isEnd ? axis->FormatWholeEndPosition(value) : axis->FormatWholePosition(date)});
}

void ZLSyncManager::WriteItemValueIntoEvent(ZLEvent* event, ZLSyncItem* item, ZLSyncLink* link,
                                            const std::string& fieldKey, const std::string& timelineKey,
                                            ZLSyncFieldKind kind, const std::string& itemValue,
                                            const std::string& eventValue)
{
    if (itemValue.empty()) {
        // Left empty toward the item: the event keeps its value, which the link records.
        if (!ItemEmptiedByUser(*link, fieldKey)) {
            LeaveItemEmpty(link, fieldKey, eventValue);
            return;
        }
        // Emptied by the user: so is the event's field, where it can be; what it cannot be
        // without (a colour) it keeps, and the item is left empty toward it.
        const std::string written = WriteCountedEventValue(event, fieldKey, timelineKey, itemValue, eventValue);
        if (written.empty())
            RecordSyncedValue(link, fieldKey, written);
        else
            LeaveItemEmpty(link, fieldKey, written);
        return;
    }
    if (kind == 8 || kind == 10) {
        // Lists keep each side's order: the event gains the names it lacks after its own, and
        // an item that names what the event then holds stays as the user typed it.
        const std::string wanted = ListKeepingOrder(eventValue, itemValue);
        const std::string written = wanted == eventValue
                                        ? eventValue
                                        : WriteCountedEventValue(event, fieldKey, timelineKey, wanted, eventValue);
        // Names the event would not take (one it holds in another role) leave both as they are.
        if (SameLines(written, itemValue))
            RecordSyncedValue(link, fieldKey, written);
        return;
    }
    const std::string written = WriteCountedEventValue(event, fieldKey, timelineKey, itemValue, eventValue);
    if (written != itemValue) {
        // What the event made of a value it cannot hold ("No" for a name, the old colour for
        // none) would replace the user's value in the item: both stay, and the pair shows as
        // a conflict until the user decides.
        if (!IsEventFormOfItemValue(kind, itemValue, written) || !ItemTakesValue(item, fieldKey, written))
            return;
        SetItemValue(item, fieldKey, written);
    }
    RecordSyncedValue(link, fieldKey, written);
}

void ZLSyncManager::WriteValues(ZLEvent* event, ZLSyncItem* item, ZLSyncLink* link)
{
    if (!event || !item || !link || !project)
        return;
    const std::string startKey = StartKey();
    const std::string endKey = EndKey();
    ZLSyncFieldValues start, end;
    bool hasStart = false, hasEnd = false;
    const RoleWritePlan plan = PlanPairRoleWrites(event, item, link);
    movableEntities = plan.released;

    for (const auto& [field, key] : activeFieldMap) {
        if (plan.refused.count(key))
            continue;
        const std::string itemValue = item->GetPropertyValue(field);
        const std::string eventValue = EventValueFor(event, field, key);
        const bool isStart = !startKey.empty() && FMLibrary::EqualsIgnoreCase(key, startKey);
        if (isStart || (!endKey.empty() && FMLibrary::EqualsIgnoreCase(key, endKey))) {
            ZLSyncFieldValues& side = isStart ? start : end;
            (isStart ? hasStart : hasEnd) = true;
            side.fieldKey = field;
            side.timelineKey = key;
            side.lastValue = link->GetSyncValue(field);
            side.itemValue = itemValue;
            side.eventValue = eventValue;
            side.itemLeftEmpty = link->IsItemLeftEmpty(field);
            continue;
        }
        const ZLSyncResolution resolution = item->GetStatus().fields[key].resolution;
        const ZLSyncFieldKind kind = FieldKindWith(key, startKey, endKey);
        if (resolution == kMergedResolution && (kind == 8 || kind == 10)) {
            // A list left empty toward the item removed nothing, and what it holds now it added;
            // one the user emptied removed all.
            const std::string merged =
                MergeListValues(link->GetSyncValue(field), eventValue, itemValue, link->IsItemLeftEmpty(field));
            // Each side keeps its own order: a side that holds the merged names already is not
            // written, and one that gains names gets them after its own.
            const std::string itemText = ListKeepingOrder(itemValue, merged, RenamedAwayIn(key, kind));
            if (!ItemTakesValue(item, field, itemText))
                continue;
            const std::string eventText = ListKeepingOrder(eventValue, merged);
            const std::string written =
                eventText == eventValue ? eventValue : WriteCountedEventValue(event, field, key, eventText, eventValue);
            // The link and the item take the merged lines only once the event holds them all
            // (as every side is read: trimmed).
            if (!SameLines(written, FMLibrary::TrimString(merged, "\r\n\t ")))
                continue;
            RecordSyncedValue(link, field, written);
            SetItemValue(item, field, itemText);
        } else if (resolution == kKeepItemResolution) {
            WriteItemValueIntoEvent(event, item, link, field, key, kind, itemValue, eventValue);
        } else if (resolution == kKeepEventResolution) {
            // A list the user ordered keeps its order: only the names the event gained or lost change.
            const std::string itemText = SideTextOf(kind, itemValue, eventValue, RenamedAwayIn(key, kind));
            if (!ItemTakesValue(item, field, itemText))
                continue;
            SetItemValue(item, field, itemText);
            RecordSyncedValue(link, field, eventValue);
        }
    }
    movableEntities.clear();

    // A pair the run's date writes take care of is theirs.
    if ((hasStart || hasEnd) && !datePairsOfRun.count(link)) {
        ZLTemplate* metaTemplate = timeline->GetMetaTemplate();
        ZLRangeProperty* axis = metaTemplate ? metaTemplate->GetFirstRangeProperty() : nullptr;
        const ZLSyncResolution resolution =
            axis ? item->GetStatus().fields[axis->GetId().ToString()].resolution : ZLSyncResolution(0);
        // A pair whose date field cannot hold the event's dates is written neither way.
        if (resolution == kKeepItemResolution) {
            WriteItemDatesIntoEvent(event, link, start, end, hasStart, hasEnd);
        } else if (resolution == kKeepEventResolution &&
                   DateFieldsRefusal(event, start, end, hasStart, hasEnd, resolution, link).empty()) {
            for (const auto& [side, mapped] : {std::pair{&start, hasStart}, std::pair{&end, hasEnd}}) {
                if (!mapped)
                    continue;
                bool unused = false;
                // An empty item takes only what the event changed since the last sync.
                const bool eventMoved =
                    !SameDateOf(side->timelineKey, side->eventValue, link->GetSyncValue(side->fieldKey), unused);
                if ((side->itemValue.empty() && !eventMoved) || !ItemTakesValue(item, side->fieldKey, side->eventValue))
                    continue;
                // A text that gives the event's date already, in the user's own form, stays as written.
                if (!side->itemValue.empty() && SameDateOf(side->timelineKey, side->itemValue, side->eventValue, unused)) {
                    RecordSyncedValue(link, side->fieldKey, side->itemValue);
                    continue;
                }
                SetItemValue(item, side->fieldKey, side->eventValue);
                RecordSyncedValue(link, side->fieldKey, side->eventValue);
            }
        }
    }
    project->WriteItemChanges(item);
}

// ---- Taking one side for every field ----

void ZLSyncManager::ChooseProjectValues(const std::string& itemId)
{
    ZLEvent* event = nullptr;
    ZLSyncItem* item = nullptr;
    ZLSyncLink* link = FindLinkedPair(itemId, event, item);
    if (!link)
        return;
    ApplyProjectValues(event, item, link);
    ComputeLinkStatus(link);
    if (document)
        document->SetSyncDataUpdateRequired();
}

void ZLSyncManager::ChooseTimelineValues(const std::string& itemId)
{
    ZLEvent* event = nullptr;
    ZLSyncItem* item = nullptr;
    ZLSyncLink* link = FindLinkedPair(itemId, event, item);
    if (!link)
        return;
    ApplyTimelineValues(event, item, link);
    ComputeLinkStatus(link);
    if (document)
        document->SetSyncDataUpdateRequired();
}

ZLSyncLink* ZLSyncManager::FindLinkedPair(const std::string& itemId, ZLEvent*& event, ZLSyncItem*& item) const
{
    if (!project || !syncData || !timeline)
        return nullptr;
    ZLSyncLink* link = syncData->FindLinkByItemId(project->GetCurrentItemId(itemId));
    if (!link)
        return nullptr;
    item = project->FindItem(link->GetItemId());
    event = timeline->GetEvent(link->GetEventId());
    return item && event ? link : nullptr;
}

void ZLSyncManager::ApplyProjectValues(ZLEvent* event, ZLSyncItem* item, ZLSyncLink* link)
{
    if (!event || !item || !link || !project)
        return;
    const std::string startKey = StartKey();
    const std::string endKey = EndKey();
    ZLSyncFieldValues start, end;
    bool hasStart = false, hasEnd = false;
    // Every role the item names is written into the event: planned together, as in WriteValues.
    std::map<std::string, std::string> roleWrites;
    for (const auto& [field, key] : activeFieldMap) {
        const ZLSyncFieldKind kind = FieldKindWith(key, startKey, endKey);
        if ((kind == 8 || kind == 9) && !item->GetPropertyValue(field).empty())
            roleWrites[key] = item->GetPropertyValue(field);
    }
    const RoleWritePlan plan = PlanRoleWrites(event, roleWrites);
    movableEntities = plan.released;
    for (const auto& [field, key] : activeFieldMap) {
        if (plan.refused.count(key))
            continue;
        const std::string itemValue = item->GetPropertyValue(field);
        const std::string eventValue = EventValueFor(event, field, key);
        const ZLSyncFieldKind kind = FieldKindWith(key, startKey, endKey);
        if (kind == 2 || kind == 3) {
            // The pair goes in one step once every other field is written.
            const bool isStart = FMLibrary::EqualsIgnoreCase(key, startKey);
            (isStart ? hasStart : hasEnd) = true;
            (isStart ? start : end) =
                ZLSyncFieldValues{kind, field, key, link->GetSyncValue(field), itemValue, eventValue};
            (isStart ? start : end).itemLeftEmpty = link->IsItemLeftEmpty(field);
            (isStart ? start : end).dayKeepsTime = TimeGoesWithLinks(event);
        } else if (itemValue.empty()) {
            // An empty item value gives nothing: one the user emptied stays the item's change
            // for the next sync; one left empty toward the item stays so, the link recording
            // the event's value.
            if (!ItemEmptiedByUser(*link, field))
                LeaveItemEmpty(link, field, eventValue);
        } else if (eventValue == itemValue) {
            UpdateLinkValue(link, field, itemValue);
            SetLinkItemLeftEmpty(link, field, false);
        } else {
            WriteItemValueIntoEvent(event, item, link, field, key, kind, itemValue, eventValue);
        }
    }
    movableEntities.clear();
    if (hasStart || hasEnd)
        WriteItemDatesIntoEvent(event, link, start, end, hasStart, hasEnd);
}

void ZLSyncManager::ApplyTimelineValues(ZLEvent* event, ZLSyncItem* item, ZLSyncLink* link)
{
    if (!event || !item || !link || !project)
        return;
    const std::string startKey = StartKey();
    const std::string endKey = EndKey();
    ZLSyncFieldValues start, end;
    bool hasStart = false, hasEnd = false;
    std::vector<ZLSyncFieldValues> values;
    for (const auto& [field, key] : activeFieldMap) {
        values.push_back(ZLSyncFieldValues{FieldKindWith(key, startKey, endKey), field, key, {}, {},
                                           EventValueFor(event, field, key)});
        const bool isStart = !startKey.empty() && FMLibrary::EqualsIgnoreCase(key, startKey);
        if (isStart || (!endKey.empty() && FMLibrary::EqualsIgnoreCase(key, endKey))) {
            (isStart ? start : end) = values.back();
            (isStart ? hasStart : hasEnd) = true;
        }
    }
    // A date pair whose date field cannot hold the event's dates is written neither way.
    const bool datesHeld = DateFieldsRefusal(event, start, end, hasStart, hasEnd, kKeepEventResolution, link).empty();
    for (const ZLSyncFieldValues& value : values) {
        if ((value.kind == 2 || value.kind == 3) && !datesHeld)
            continue;
        // The event's names in the order the user gave the item's.
        const std::string itemText = SideTextOf(value.kind, item->GetPropertyValue(value.fieldKey), value.eventValue,
                                                RenamedAwayIn(value.timelineKey, value.kind));
        if (!ItemTakesValue(item, value.fieldKey, itemText))
            continue;
        SetItemValue(item, value.fieldKey, itemText);
        RecordSyncedValue(link, value.fieldKey, value.eventValue);
    }
    project->WriteItemChanges(item);
}

// ---- Updating links ----

void ZLSyncManager::UpdateSyncItems(const std::vector<std::string>& itemIds)
{
    if (!project || !syncData)
        return;
    std::vector<ZLSyncLink*> links;
    for (const std::string& id : itemIds) {
        if (ZLSyncLink* link = syncData->FindLinkByItemId(project->GetCurrentItemId(id)))
            links.push_back(link);
    }
    UpdateLinks(links);
    statusesDirty = true;
}

void ZLSyncManager::UpdateAllLinks()
{
    if (!project || !syncData)
        return;
    std::map<std::string, std::set<std::string>> released = RowsChoicesMayRelease();
    UpdateLinks(syncData->GetLinks());
    WriteReleasedRows(std::move(released));
    statusesDirty = true;
}

void ZLSyncManager::UpdateLinks(const std::vector<ZLSyncLink*>& links)
{
    if (!project || !syncData || !timeline)
        return;
    // Removing a link destroys it, and a removal by item id may take any link of that item:
    // the ids are copied first, and no link of an item unlinked in this run is touched again.
    std::vector<std::pair<ZLSyncLink*, std::string>> entries;
    entries.reserve(links.size());
    for (ZLSyncLink* link : links)
        entries.emplace_back(link, link->GetItemId());
    // A side chosen for a role that the event cannot take so leaves its item in conflict: none
    // of its fields is written, as without the choice, and the row is named again with why.
    for (const auto& [link, itemId] : entries) {
        ZLSyncItem* item = project->FindItem(itemId);
        ZLEvent* event = item && item->GetStatus().status == 5 ? timeline->GetEvent(link->GetEventId()) : nullptr;
        if (event && ChosenRoleRefused(event, item, link))
            item->GetStatus().status = 6;
    }
    // The date rows that take the item's side are written first, together, in the order the
    // judgement gives them; the items of other events they move are brought level.
    // A side the user chose that a date typed in the project, left in conflict or typed since,
    // would move again is not written: the next sync would undo it. So is one that a chosen date
    // refused in this run would move: it stays typed, and moves it once taken.
    std::set<const ZLSyncLink*> held = ChoicesTypedDatesWouldMove(entries);
    DateWritePlan plan;
    for (;;) {
        datePairsOfRun = held;
        plan = DateWritePlan();
        GatherRunDateWrites(entries, plan);
        JudgeDateWrites(plan);
        const std::size_t before = held.size();
        const auto refusedChosen = [](const DateWrite& write) {
            return write.chosen && !write.made && !write.refusal.empty() && write.alone;
        };
        if (std::none_of(plan.writes.begin(), plan.writes.end(), refusedChosen))
            break;
        const std::vector<std::pair<const ZLSyncLink*, const ZLEvent*>> chosen = ChosenDateRows(entries);
        for (const DateWrite& refused : plan.writes) {
            if (!refusedChosen(refused))
                continue;
            for (const auto& [link, event] : chosen) {
                if (event != refused.event && refused.alone->FindMove(event))
                    held.insert(link);
            }
        }
        if (held.size() == before)
            break;
    }
    for (const LevelMove& move : plan.level)
        datePairsOfRun.insert(move.link);
    // A move of the timeline's that a refused set would undo waits with it.
    for (const HeldMove& move : plan.held)
        datePairsOfRun.insert(move.link);
    const ZLRangeProperty* axis =
        timeline->GetMetaTemplate() ? timeline->GetMetaTemplate()->GetFirstRangeProperty() : nullptr;
    const std::string dateKey = axis ? axis->GetId().ToString() : std::string();
    // A date row in conflict whose event is where the link recorded it holds only the item's
    // dates, which the run's other writes may bring its event to (a chapter by its scenes).
    std::set<const ZLSyncLink*> eventAsRecorded;
    for (const auto& [link, itemId] : entries) {
        ZLSyncItem* item = project->FindItem(itemId);
        ZLEvent* event = item ? timeline->GetEvent(link->GetEventId()) : nullptr;
        if (!event || item->GetStatus().status != 6)
            continue;
        const auto dateRow = item->GetStatus().fields.find(dateKey);
        if (dateRow == item->GetStatus().fields.end() || dateRow->second.status != 6)
            continue;
        ZLSyncFieldValues start, end;
        bool hasStart = false, hasEnd = false, reads = false;
        if (DatePairOf(event, item, link, start, end, hasStart, hasEnd) &&
            (!hasStart || SameDateOf(start.timelineKey, start.eventValue, start.lastValue, reads)) &&
            (!hasEnd || SameDateOf(end.timelineKey, end.eventValue, end.lastValue, reads)))
            eventAsRecorded.insert(link);
    }
    ApplyDateWrites(plan);
    std::set<std::string> unlinked;
    for (const auto& [link, itemId] : entries) {
        if (unlinked.count(itemId))
            continue;
        const Guid eventId = link->GetEventId();
        ZLEvent* event = timeline->GetEvent(eventId);
        if (!event) {
            unlinked.insert(itemId);
            DropLinkOfDeletedEvent(itemId, eventId);
            continue;
        }
        // A link whose item is gone stays, listed with the deleted items until the user unlinks it.
        ZLSyncItem* item = project->FindItem(itemId);
        if (!item)
            continue;
        const ZLSyncStatus status = item->GetStatus().status;
        if (status == 3 || status == 4 || status == 5) {
            WriteValues(event, item, link);
        } else if (status == 10) {
            unlinked.insert(itemId);
            RemoveLinkForItem(item->GetId());
        }
    }
    // An event the run moved where its item already was (an item in conflict, which syncs none
    // of its fields; every other one the run moves records what it writes) is settled within
    // the run, so that its undo takes the link back too.
    // A date row itself in conflict stays as the link recorded it: both sides giving one date
    // there is the user's edit that a move of the run's would undo, not the run's own work,
    // unless its event was where the link recorded it and the run brought it to its item's dates.
    for (const auto& [link, itemId] : entries) {
        const ZLSyncItem* item = unlinked.count(itemId) ? nullptr : project->FindItem(itemId);
        if (!item || item->GetStatus().status != 6)
            continue;
        const auto& fields = item->GetStatus().fields;
        const auto dateRow = fields.find(dateKey);
        if (dateRow == fields.end() || dateRow->second.status != 6 ||
            (eventAsRecorded.count(link) && DateRowAgrees(link)))
            RecordDatesBothSidesGive(link);
    }
    datePairsOfRun.clear();
    // Both callers have every status recomputed when the event group ends, which covers the
    // links written here: computing them one by one as well would do the work twice.
    if (document)
        document->SetSyncDataUpdateRequired();
}

void ZLSyncManager::DropLinkOfDeletedEvent(const std::string& itemId, const Guid& eventId)
{
    ZLSyncLink* link = syncData ? syncData->FindLinkByItemId(CurrentItemId(itemId)) : nullptr;
    if (!link || link->GetEventId() != eventId || (timeline && timeline->GetEvent(eventId)))
        return;
    // Re-linking cannot undo this: it makes links only to events that exist, and afresh. The
    // undo puts back this link as it was, last-synced values and all.
    const std::string id = link->GetItemId();
    RunSyncAction("Unlink Sync Item", &ZLSyncManager::RestoreLinkOfDeletedEvent,
                  std::tuple(id, eventId, link->GetSyncValues(), link->GetItemLeftEmpty()), [&] {
                      syncData->RemoveLinkByItemId(id);
                      if (ZLSyncItem* item = project->FindItem(id))
                          SetUnlinkedStatus(item);
                      if (document)
                          document->SetViewUpdateRequired();
                  });
}

void ZLSyncManager::RestoreLinkOfDeletedEvent(const std::string& itemId, const Guid& eventId,
                                              const std::map<std::string, std::string>& syncValues,
                                              const std::set<std::string>& itemLeftEmpty)
{
    const std::string id = CurrentItemId(itemId);
    RunSyncAction("Unlink Sync Item", &ZLSyncManager::DropLinkOfDeletedEvent, std::tuple(id, eventId), [&] {
        if (syncData->FindLinkByItemId(id))
            return;
        syncData->AddLink(id, eventId);
        ZLSyncLink* link = syncData->FindLinkByItemId(id);
        for (const auto& [key, value] : syncValues)
            link->SetSyncValue(key, value);
        for (const std::string& key : itemLeftEmpty)
            link->SetItemLeftEmpty(key, true);
        statusesDirty = true;
        if (document)
            document->SetViewUpdateRequired();
    });
}
