// The sync panel's JSON (the project's tree, the warnings about items, the events without a
// living partner, one item's comparison rows) and the small queries of the page and the
// project implementations.
#include "Sync/ZLSyncManager.h"

#include <json/value.h>

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <map>
#include <vector>
#include <utility>

#include "Library/FMStringUtilities.h"
#include "Library/FMTextDiff.h"
#include "Library/Guid.h"
#include "Model/SyncRecords/ZLSyncData.h"
#include "Model/SyncRecords/ZLSyncLink.h"
#include "Model/ZLEvent.h"
#include "Model/ZLTimeline.h"
#include "Sync/ZLSyncItem.h"
#include "Sync/ZLSyncProject.h"

using FMLibrary::Guid;

namespace {

// What a row in conflict shows the user, as a short text that changes whenever either side's
// text does: FNV-1a over both texts, in hexadecimal. Kept in the link, it stands for pages of
// notes in sixteen characters.
std::string ShownText(const ZLSyncFieldStatus& row)
{
    // Unsigned 64-bit arithmetic wraps on overflow, and the hash relies on that. Texts are stored
    // only as this value, so changing the constants, the order or the separator makes values
    // already kept in links stop matching.
    std::uint64_t hash = 14695981039346656037ULL;
    // The separator 0x100 lies just above the largest byte value, 0xFF, so no byte inside a text
    // can stand in for it.
    const auto add = [&hash](const std::string& text) {
        for (const char byte : text) {
            // Where char is signed, a byte from 0x80 up would otherwise widen to a negative number
            // and flip the upper bits too, giving another hash for the same text.
            hash ^= static_cast<unsigned char>(byte);
            hash *= 1099511628211ULL;
        }
        // Where one text ends, so that "ab" and "c" differ from "a" and "bc".
        hash ^= 0x100;
        hash *= 1099511628211ULL;
    };
    // The event's text goes in first, then the item's, so two sides that swap their texts count as
    // a change.
    add(row.eventVal);
    add(row.itemVal);
    // 64 bits make sixteen hexadecimal digits, and the seventeenth char holds the terminator. Zero
    // padding keeps the length fixed even for a small hash.
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, hash);
    return text;
}

// The item's rows in conflict with what each shows, by row key.
std::map<std::string, std::string> ConflictsShownBy(const ZLSyncItem& item)
{
    std::map<std::string, std::string> shown;
    for (const auto& [key, row] : item.GetStatus().fields) {
        // Settled rows stay out, so a recorded map holds nothing but the keys that were in
        // conflict at that moment.
        if (row.status == 6)
            shown.emplace(key, ShownText(row));
    }
    return shown;
}

// The count is passed in rather than taken from the children, because a group may list ignored
// entries that its label must not count. The group id doubles as the node type.
Json::Value GroupNode(const std::string& groupId, const std::string& label, int count, Json::Value children)
{
    Json::Value node(Json::objectValue);
    node["id"] = groupId;
    node["itemId"] = "";
    Json::Value listAttributes(Json::objectValue);
    listAttributes["class"] = "warning";
    listAttributes["title"] = "";
    node["li_attr"] = std::move(listAttributes);
    Json::Value data(Json::objectValue);
    data["status"] = "warning";
    node["data"] = std::move(data);
    node["text"] = label + " (" + std::to_string(count) + ")";
    node["type"] = groupId;
    node["children"] = std::move(children);
    return node;
}

Json::Value FieldRowJson(const ZLSyncFieldStatus& row)
{
    Json::Value json(Json::objectValue);
    json["displayName"] = row.displayName;
    json["status"] = SyncStatusToKey(row.status);
    json["resolution"] = SyncResolutionToKey(row.resolution);
    json["itemVal"] = row.itemVal;
    json["eventVal"] = row.eventVal;
    json["singleLine"] = row.singleLine;
    // Only where there is one: every other row reads as it always has.
    if (!row.reason.empty())
        json["reason"] = row.reason;
    return json;
}

// What one side of a row holds now: the inserted text of a changed value, the text itself of
// one left as it was.
std::string SideNow(const std::string& marked)
{
    // Searching for the closing mark starts behind the opening one. With a three-character mark at
    // offset 5 and the closing mark at 12, from is 8 and the result is the four characters from 8
    // to 11. An insertion without a closing mark runs to the end of the text.
    const std::size_t open = marked.find(FMLibrary::kMarkupInsertOpen);
    if (open == std::string::npos)
        return marked;
    const std::size_t from = open + FMLibrary::kMarkupInsertOpen.size();
    const std::size_t close = marked.find(FMLibrary::kMarkupInsertClose, from);
    return marked.substr(from, close == std::string::npos ? std::string::npos : close - from);
}

}  // namespace

Json::Value ZLSyncManager::BuildTreeJson() const
{
    Json::Value tree(Json::objectValue);
    // With no open project the page still gets the path and a name cut from it, beside empty
    // lists. The warnings and events trees are left out here, and expandedItems is an array rather
    // than the object keyed by tab that an open project gives.
    if (!IsProjectOpen()) {
        tree["binderTree"] = Json::Value(Json::arrayValue);
        tree["linkedEvents"] = Json::Value(Json::arrayValue);
        tree["projectName"] = FMLibrary::GetLastPathComponent(projectPath);
        tree["projectType"] = "";
        tree["projectPath"] = projectPath;
        tree["expandedItems"] = Json::Value(Json::arrayValue);
        return tree;
    }
    tree["binderTree"] = project->GetTreeJson();
    tree["warningsTree"] = BuildWarningsTreeJson();
    tree["eventsTree"] = BuildEventsTreeJson();
    Json::Value linkedEvents(Json::arrayValue);
    Json::Value expanded(Json::objectValue);
    if (syncData) {
        // A link whose event is no longer in the timeline is skipped here; its item turns up among
        // the warnings instead, once its status is 10.
        for (const ZLSyncLink* link : syncData->GetLinks()) {
            if (timeline && timeline->GetEvent(link->GetEventId()))
                linkedEvents.append(link->GetEventId().ToString());
        }
        for (const auto& [tab, ids] : syncData->GetExpandedItemsPerTab()) {
            Json::Value list(Json::arrayValue);
            for (const std::string& id : ids)
                list.append(id);
            // JSON object keys are text, so the ids of tab 2 are found under "2".
            expanded[std::to_string(tab)] = std::move(list);
        }
    }
    tree["linkedEvents"] = std::move(linkedEvents);
    tree["projectName"] = project->GetName();
    tree["projectType"] = project->GetProjectTypeName();
    tree["projectPath"] = project->GetPath();
    tree["expandedItems"] = std::move(expanded);
    return tree;
}

// Sorts items by the status they already hold and compares nothing itself, so the result is as
// fresh as the last status refresh. All three groups are returned even when empty, with a count of
// 0.
Json::Value ZLSyncManager::BuildWarningsTreeJson() const
{
    Json::Value conflicts(Json::arrayValue), deletedEvents(Json::arrayValue), newItems(Json::arrayValue);
    int conflictCount = 0, deletedCount = 0, newCount = 0;
    if (project) {
        for (const auto& [id, item] : project->GetItemsById()) {
            const ZLSyncStatus status = item->GetStatus().status;
            if (status == 6) {
                conflicts.append(ZLSyncItem::ToTreeJson(*item, false));
                ++conflictCount;
            } else if (status == 10) {
                deletedEvents.append(ZLSyncItem::ToTreeJson(*item, false));
                ++deletedCount;
            } else if ((status == 1 || status == 8) && project->IsLinkableItem(id)) {
                // An ignored item stays in sight, but is no longer a warning.
                newItems.append(ZLSyncItem::ToTreeJson(*item, false));
                // Three unlinked items and two ignored ones give five children under "Unlinked
                // documents (3)".
                newCount += status == 1 ? 1 : 0;
            }
        }
    }
    Json::Value groups(Json::arrayValue);
    groups.append(GroupNode("conflicts", "Conflicts", conflictCount, std::move(conflicts)));
    groups.append(GroupNode("deletedEvents", "Linked to deleted events", deletedCount, std::move(deletedEvents)));
    groups.append(GroupNode("newItems", "Unlinked documents", newCount, std::move(newItems)));
    return groups;
}

Json::Value ZLSyncManager::BuildEventsTreeJson() const
{
    Json::Value deletedItems(Json::arrayValue), newEvents(Json::arrayValue);
    int deletedCount = 0, newCount = 0;
    if (project && syncData && timeline) {
        // The links in event order (the first of an event first, as the sync data's own
        // look-up answers), walked beside the events, which are in the same order.
        std::vector<ZLSyncLink*> links = syncData->GetLinks();
        // Sorting works on a copy of the list, so the sync data keeps its own order. The walk
        // below only moves forward and would miss links if they were not in id order.
        std::stable_sort(links.begin(), links.end(), [](const ZLSyncLink* a, const ZLSyncLink* b) {
            return a->GetEventId() < b->GetEventId();
        });
        auto next = links.begin();
        for (const auto& [id, event] : timeline->GetEvents()) {
            // Passes over links to events that are gone, and over further links of an event
            // already handled. With links to A, C and C and events B and C, B skips A and finds no
            // link, then C meets its first link.
            while (next != links.end() && (*next)->GetEventId() < id)
                ++next;
            if (next != links.end() && (*next)->GetEventId() == id) {
                if (!project->FindItem((*next)->GetItemId())) {
                    deletedItems.append(EventNodeJson(event, 9));
                    ++deletedCount;
                }
                // A linked event is never listed as unlinked, even when its item is missing.
                continue;
            }
            const bool ignored = syncData->IsEventIgnored(id);
            newEvents.append(EventNodeJson(event, ignored ? 8 : 2));
            // Ignored events stay in the list with status 8 but do not raise the count in the
            // label.
            newCount += ignored ? 0 : 1;
        }
    }
    Json::Value groups(Json::arrayValue);
    groups.append(GroupNode("deletedItems", "Events linked to deleted items", deletedCount, std::move(deletedItems)));
    groups.append(GroupNode("newEvents", "Unlinked events", newCount, std::move(newEvents)));
    return groups;
}

Json::Value ZLSyncManager::EventNodeJson(const ZLEvent* event, ZLSyncStatus status)
{
    if (!event)
        return Json::Value(Json::objectValue);
    return ZLSyncItem::TreeNodeJson(event->GetId().ToString(), std::string(), status, event->GetTitle(), "event");
}

Json::Value ZLSyncManager::EventNodeJson(const ZLEvent& event, ZLSyncStatus status)
{
    return EventNodeJson(&event, status);
}

// Reports the comparison stored with the item and does not run a new one. An unknown item or a
// closed project gives an empty object.
Json::Value ZLSyncManager::BuildItemStatusJson(const std::string& itemId) const
{
    Json::Value json(Json::objectValue);
    ZLSyncItem* item = IsProjectOpen() ? project->FindItem(itemId) : nullptr;
    if (!item)
        return json;
    const ZLSyncItemStatus& record = item->GetStatus();
    json["itemId"] = record.itemId;
    json["itemName"] = record.itemName;
    json["eventName"] = record.eventName;
    json["eventDisplayId"] = record.eventDisplayId;
    json["status"] = SyncStatusToKey(record.status);
    json["displayStatus"] = SyncStatusToDisplayText(record.status);
    Json::Value fields(Json::objectValue);
    // The date row names each side's dates as they stand, so that a conflict over them can say
    // what it is between.
    const std::string startKey = StartKey();
    // Keeps what follows the first underscore: "a_b" gives "b". Without an underscore, find
    // returns npos, adding 1 wraps it to 0, and the whole key is kept.
    const std::string dateRowKey = startKey.empty() ? std::string() : startKey.substr(startKey.find('_') + 1);
    for (const auto& [key, row] : record.fields) {
        fields[key] = FieldRowJson(row);
        if (!dateRowKey.empty() && key == dateRowKey) {
            // These are added beside itemVal and eventVal, which keep their change marks.
            fields[key]["itemDates"] = SideNow(row.itemVal);
            fields[key]["eventDates"] = SideNow(row.eventVal);
        }
    }
    json["fields"] = std::move(fields);
    return json;
}

void ZLSyncManager::RecordConflictsShown(const std::string& itemId)
{
    ZLSyncLink* link = project && syncData ? syncData->FindLinkByItemId(project->GetCurrentItemId(itemId)) : nullptr;
    if (!link)
        return;
    const ZLSyncItem* item = project->FindItem(link->GetItemId());
    // The new map replaces the old record whole, so conflicts settled since then drop out. A link
    // whose item is gone gets an empty record.
    link->SetConflictsShown(item ? ConflictsShownBy(*item) : std::map<std::string, std::string>());
}

void ZLSyncManager::RecordConflictsShown()
{
    if (!project || !syncData)
        return;
    for (ZLSyncLink* link : syncData->GetLinks()) {
        const ZLSyncItem* item = project->FindItem(link->GetItemId());
        link->SetConflictsShown(item ? ConflictsShownBy(*item) : std::map<std::string, std::string>());
    }
}

// Returns the conflicts that stand exactly as they were last recorded. If a and b were recorded
// and now a is unchanged, b has a new text and c is a new conflict, only a is returned.
std::vector<std::string> ZLSyncManager::ShownConflictKeys(const std::string& itemId) const
{
    std::vector<std::string> keys;
    const ZLSyncLink* link =
        project && syncData ? syncData->FindLinkByItemId(project->GetCurrentItemId(itemId)) : nullptr;
    const ZLSyncItem* item = link ? project->FindItem(link->GetItemId()) : nullptr;
    if (!item)
        return keys;
    // An item was found only through a link, so the link is not null here.
    const std::map<std::string, std::string>& recorded = link->GetConflictsShown();
    for (const auto& [key, shown] : ConflictsShownBy(*item)) {
        const auto found = recorded.find(key);
        if (found != recorded.end() && found->second == shown)
            keys.push_back(key);
    }
    return keys;
}

Json::Value ZLSyncManager::GetProgressJson() const
{
    if (project && syncData)
        return project->GetProgressJson();
    Json::Value progress(Json::objectValue);
    progress["show"] = false;
    progress["label"] = "";
    progress["progress"] = 1.0;
    return progress;
}

bool ZLSyncManager::HasPendingRequests() const
{
    return project && project->HasPendingRequests();
}

bool ZLSyncManager::IncludesSpecialItems(const std::vector<std::string>& itemIds) const
{
    if (!project)
        return false;
    for (const std::string& id : itemIds) {
        if (project->IsSpecialItem(id))
            return true;
    }
    return false;
}

// The result matches the input position by position, and an item without a link keeps a default
// Guid. For three ids of which only the second is linked, only the second entry is filled.
std::vector<Guid> ZLSyncManager::EventIdsForItemIds(const std::vector<std::string>& itemIds) const
{
    std::vector<Guid> eventIds(itemIds.size());
    if (!project || !syncData)
        return eventIds;
    for (size_t i = 0; i < itemIds.size(); ++i) {
        if (const ZLSyncLink* link = syncData->FindLinkByItemId(project->GetCurrentItemId(itemIds[i])))
            eventIds[i] = link->GetEventId();
    }
    return eventIds;
}

// Asks only whether a link is recorded; neither the event nor the item at its ends is looked up.
bool ZLSyncManager::IsItemLinked(const std::string& itemId) const
{
    return project && syncData && syncData->FindLinkByItemId(project->GetCurrentItemId(itemId)) != nullptr;
}

bool ZLSyncManager::IsItemIgnored(const std::string& itemId) const
{
    if (!project)
        return false;
    const std::string id = project->GetCurrentItemId(itemId);
    // Special items count as ignored even without sync data, so this test has to come before the
    // syncData check.
    if (project->IsSpecialItem(id))
        return true;
    if (!syncData)
        return false;
    const ZLSyncItem* item = project->FindItem(id);
    return item ? syncData->IsItemIgnored(*item) : syncData->IsItemIdIgnored(id);
}

// Both halves must change together: look-ups first turn an id into its current one through the
// project, then search the links by it. A link left under the old id would no longer be found.
void ZLSyncManager::RemapItemId(const std::string& oldId, const std::string& newId)
{
    if (project)
        project->RemapItemId(oldId, newId);
    if (syncData)
        syncData->ReplaceItemId(oldId, newId);
}

void ZLSyncManager::SetExpandedItems(const std::string& itemIds, int tab)
{
    if (!project || !syncData)
        return;
    // The ids arrive as one comma-separated text, so "a,b" gives two ids and an id must not
    // contain a comma. BuildTreeJson hands them back under the same tab.
    syncData->SetExpandedItems(tab, FMLibrary::SplitString(itemIds, ","));
}
