#pragma once

#include <map>
#include <string>

// How an outside item or a link stands against its event: 0 loading, 1 unlinked item,
// 2 unlinked event, 3 changed in the timeline, 4 changed in the item, 5 changed on both sides
// alike enough to merge, 6 conflict, 7 up to date, 8 ignored, 9 item deleted, 10 event
// deleted; 11 (and any other value) not computed yet.
using ZLSyncStatus = int;
// The resolution of one field: 0 unchanged, 1 merged, 2 keep the item's value, 3 keep the
// event's value, 4 conflict.
using ZLSyncResolution = int;
// The kind of a timeline field that can be mapped: 0 title, 1 colour, 2 start or end of a
// range on a Gregorian absolute calendar, 3 of any other range, 4 number, 5 boolean,
// 6 multi-line text, 7 single-line text, 8 role of several entities, 9 role of one entity,
// 10 tags, 11 list.
using ZLSyncFieldKind = int;

// One comparison row of an item's status; moved, never shared.
struct ZLSyncFieldStatus {
    std::string displayName;
    ZLSyncStatus status = 7;
    ZLSyncResolution resolution = 0;
    // Both sides may carry the change markers.
    std::string itemVal;
    std::string eventVal;
    bool singleLine = true;
    // Why a row in conflict writes nothing either way, in the user's words (a date text that
    // names no year, a name the event holds in another role); empty for two sides that both
    // changed.
    std::string reason;
};

// The comparison result every outside item carries, rewritten whenever statuses are recomputed.
struct ZLSyncItemStatus {
    ZLSyncStatus status = 11;
    std::string itemId;
    // The item's full title path.
    std::string itemName;
    // The linked event's display id, ". " and its title; empty while unlinked.
    std::string eventName;
    std::string eventDisplayId;
    // One row per mapped timeline field key.
    std::map<std::string, ZLSyncFieldStatus> fields;
};

// The page's texts of a status; every value outside 0-10 is "unknown".
std::string SyncStatusToKey(ZLSyncStatus status);
std::string SyncStatusToDisplayText(ZLSyncStatus status);
std::string SyncStatusToCssClass(ZLSyncStatus status);
// "unchanged" for every value outside 1-4.
std::string SyncResolutionToKey(ZLSyncResolution resolution);
// Compares ignoring letter case; 0 for a key that is none of the five.
ZLSyncResolution SyncResolutionFromKey(const std::string& key);

// The three texts one mapped field is compared by: the value at the last sync, the item's and
// the event's, each trimmed.
struct ZLSyncFieldValues {
    ZLSyncFieldKind kind = 7;
    // The project's field key.
    std::string fieldKey;
    std::string timelineKey;
    std::string lastValue;
    std::string itemValue;
    std::string eventValue;
    // The link marks the item's value as left empty toward it (ZLSyncLink::IsItemLeftEmpty):
    // an empty item value is then no change of the user's.
    bool itemLeftEmpty = false;
    // The event's time of day goes with the events it is linked to (ZLSyncManager::TimeGoesWithLinks):
    // a day typed over its start then moves it by whole days and keeps the time.
    bool dayKeepsTime = true;
};
