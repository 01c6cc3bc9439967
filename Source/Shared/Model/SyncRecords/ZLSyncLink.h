#pragma once

#include <json/forwards.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "Library/Guid.h"
#include "Model/ZLSaveableJsonModel.h"

struct ErrorReport;
class ZLTimeline;
namespace FMLibrary {
class FMXmlElement;
}

// Records that one timeline event and one item of an outside project are linked, with what
// the item and its synced fields looked like at the last sync. The last-seen fields let the
// inspector show an event's links while no project is open.
class ZLSyncLink : public ZLSaveableJsonModel {
public:
    ~ZLSyncLink() override;

    static std::unique_ptr<ZLSyncLink> Create(const std::string& itemId, const FMLibrary::Guid& eventId);

    // Null without "itemId" (code 3, "Sync link missing itemId") or "eventId" (code 3, "Sync
    // link missing eventId"); members of the wrong type count as missing.
    static std::unique_ptr<ZLSyncLink> FromJson(const Json::Value& json, ZLTimeline* timeline, ErrorReport& error);
    // The element "Link". Null without "SyncItemId" (code 1) or without both "EventGuid" and
    // the older "EventId" (code 1); an older id the timeline does not know gives the null Guid.
    static std::unique_ptr<ZLSyncLink> FromXml(const FMLibrary::FMXmlElement& element, ZLTimeline* timeline,
                                               ErrorReport& error);
    // A version-1 "NarrativeElement": its "Event" number and the last-synced values of its
    // "ExportDictionary". Null, without a report, when the dictionary, its "SCRIV_DOC_ID" or
    // the "Event" is missing.
    static std::unique_ptr<ZLSyncLink> FromVersion1Xml(const FMLibrary::FMXmlElement& element, ZLTimeline* timeline);

    // Every child always, in the file's order.
    std::unique_ptr<FMLibrary::FMXmlElement> ToXml() const;
    Json::Value ToJson(const std::string& documentPath = std::string()) override;

    const std::string& GetItemId() const { return itemId; }
    void SetItemId(const std::string& id) { itemId = id; }
    FMLibrary::Guid GetEventId() const { return eventId; }

    // What the item looked like at the last sync, by project field key.
    const std::map<std::string, std::string>& GetSyncValues() const { return syncValues; }
    // The stored value without leading and trailing line breaks, tabs and blanks; empty when
    // the key is absent.
    std::string GetSyncValue(const std::string& key) const;
    void SetSyncValue(const std::string& key, const std::string& value) { syncValues[key] = value; }
    void RemoveSyncValue(const std::string& key) { syncValues.erase(key); }

    // The fields whose item value was left empty toward the item while the link records the
    // event's value ("itemLeftEmpty"), by project field key: only there is an empty item value
    // no change of the user's. Elsewhere an item value emptied since the last sync is one.
    const std::set<std::string>& GetItemLeftEmpty() const { return itemLeftEmpty; }
    bool IsItemLeftEmpty(const std::string& key) const { return itemLeftEmpty.count(key) != 0; }
    void SetItemLeftEmpty(const std::string& key, bool leftEmpty);

    // The rows of the item's status in conflict that were shown to the user (the window's item
    // status, a run's conflict lines) with what each showed ("conflictsShown"), by status row
    // key: a side taken for every conflict of an item settles only those still showing it.
    const std::map<std::string, std::string>& GetConflictsShown() const { return conflictsShown; }
    void SetConflictsShown(std::map<std::string, std::string> shown) { conflictsShown = std::move(shown); }

    const std::string& GetLastItemName() const { return lastItemName; }
    void SetLastItemName(const std::string& text) { lastItemName = text; }
    const std::string& GetLastItemFullPath() const { return lastItemFullPath; }
    void SetLastItemFullPath(const std::string& text) { lastItemFullPath = text; }
    const std::string& GetLastItemQuicklookPath() const { return lastItemQuicklookPath; }
    void SetLastItemQuicklookPath(const std::string& text) { lastItemQuicklookPath = text; }
    const std::string& GetLastItemOpenPath() const { return lastItemOpenPath; }
    void SetLastItemOpenPath(const std::string& text) { lastItemOpenPath = text; }

private:
    ZLSyncLink(std::string itemId, const FMLibrary::Guid& eventId);

    std::string itemId;
    FMLibrary::Guid eventId;
    std::map<std::string, std::string> syncValues;
    std::set<std::string> itemLeftEmpty;
    std::map<std::string, std::string> conflictsShown;
    std::string lastItemName;
    std::string lastItemFullPath;
    std::string lastItemQuicklookPath;
    std::string lastItemOpenPath;
};
