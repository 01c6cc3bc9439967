/*
 * Translates the numeric sync statuses and resolutions into the page's keys, display texts and CSS
 * classes, and a resolution key back into its number. Both tables are indexed by the number
 * itself, so the range is checked before each lookup and the order of the rows must match the
 * values listed in the header.
 */
#include "Sync/ZLSyncStatus.h"

#include <array>

#include "Library/FMStringUtilities.h"

namespace {

struct StatusTexts {
    const char* key;
    const char* displayText;
    const char* cssClass;
};

// A row's position is its status: 6 reads the "conflict" row, 7 the "unchanged" one. Moving a row
// changes what existing numbers mean. 11 is past the last row, 10, and so gets kUnknownStatus.
constexpr std::array<StatusTexts, 11> kStatusTexts{{
    {"loading", "Loading", "syncStatusLoading"},
    {"new", "Unlinked", "syncStatusNewItem"},
    {"newEvent", "Unlinked", "syncStatusNewEvent"},
    {"changedEvent", "Modified", "syncStatusChangedEvent"},
    {"changedItem", "Modified", "syncStatusChangedItem"},
    {"changedBoth", "Modified", "syncStatusChangedBoth"},
    {"conflict", "Conflicts detected", "syncStatusConflict"},
    {"unchanged", "Up to date", "syncStatusUnchanged"},
    {"ignored", "Ignored", "syncStatusIgnored"},
    {"itemDeleted", "Document deleted", "syncStatusItemDeleted"},
    {"eventDeleted", "Event deleted", "syncStatusEventDeleted"},
}};

constexpr StatusTexts kUnknownStatus{"unknown", "Unknown", "syncStatusUnknown"};

const StatusTexts& TextsOf(ZLSyncStatus status)
{
    if (status < 0 || status >= static_cast<int>(kStatusTexts.size()))
        return kUnknownStatus;
    return kStatusTexts[static_cast<size_t>(status)];
}

constexpr std::array<const char*, 5> kResolutionKeys{"unchanged", "merged", "keepItem", "keepEvent", "conflict"};

}

std::string SyncStatusToKey(ZLSyncStatus status) { return TextsOf(status).key; }
std::string SyncStatusToDisplayText(ZLSyncStatus status) { return TextsOf(status).displayText; }
std::string SyncStatusToCssClass(ZLSyncStatus status) { return TextsOf(status).cssClass; }

std::string SyncResolutionToKey(ZLSyncResolution resolution)
{
    if (resolution < 1 || resolution >= static_cast<int>(kResolutionKeys.size()))
        return kResolutionKeys[0];
    return kResolutionKeys[static_cast<size_t>(resolution)];
}

ZLSyncResolution SyncResolutionFromKey(const std::string& key)
{
    // The position found is the number returned, so "KEEPITEM" gives 2.
    for (size_t i = 0; i < kResolutionKeys.size(); ++i) {
        if (FMLibrary::EqualsIgnoreCase(key, kResolutionKeys[i]))
            return static_cast<ZLSyncResolution>(i);
    }
    return 0;
}
