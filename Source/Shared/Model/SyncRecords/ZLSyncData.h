#pragma once

#include <json/forwards.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Library/Guid.h"

#include "Model/ZLSaveableJsonModel.h"

struct ErrorReport;
class ZLSyncItem;
class ZLSyncLink;
class ZLSyncSettings;
class ZLTimeline;
namespace FMLibrary {
class FMXmlElement;
}

// What a timeline remembers about one outside project it was synced with, kept by the
// timeline under the project's unique id: the last project path, the links between events
// and items, what the user excluded from sync, the field mapping, and which items were
// expanded in each tab of the sync panel. It outlives the open project, so the inspector
// shows an event's links while no project is open.
class ZLSyncData : public ZLSaveableJsonModel {
public:
    ~ZLSyncData() override;

    // A new, empty record of the project with this unique id, without settings.
    static std::unique_ptr<ZLSyncData> Create(const std::string& uniqueId);

    // Null without "uniqueId" (code 3, "Sync Data missing uniqueId"). Both readers leave out a
    // link that does not read, with a line in the error's details, and read on. Members of
    // another type than their own read as absent.
    static std::unique_ptr<ZLSyncData> FromJson(const Json::Value& json, ZLTimeline* timeline, ErrorReport& error);
    // Accepts the element by any name; null without a "Name" child (code 1, "ZLSyncData
    // missing Name element"). An empty name is the Ulysses project's, "ulysses".
    static std::unique_ptr<ZLSyncData> FromXml(const FMLibrary::FMXmlElement& element, ZLTimeline* timeline,
                                               ErrorReport& error);
    // A version-1 "Narrative": its "Name" attribute, the date format of its "ExportDictionary"
    // with the version-1 mapping, and the links of its "NarrativeElements". Null, without a
    // report, when any of these is missing or no link reads.
    static std::unique_ptr<ZLSyncData> FromVersion1Xml(const FMLibrary::FMXmlElement& element, ZLTimeline* timeline);

    // The element "SyncData" (the timeline places it as "Project"): "Name", "LastProjectPath",
    // the ignore lists, "EventItemLinks", "Settings" (only with settings),
    // "ExpandedItemsPerTab", then the children an XML reader did not know, in their order.
    std::unique_ptr<FMLibrary::FMXmlElement> ToXml(const std::string& documentPath = std::string());
    // The known members over the ones a reader kept; "settings" only with settings.
    Json::Value ToJson(const std::string& documentPath = std::string()) override;

    const std::string& GetUniqueId() const { return uniqueId; }
    const std::string& GetLastProjectPath() const { return lastProjectPath; }
    void SetLastProjectPath(const std::string& path) { lastProjectPath = path; }

    // ---- Settings (the record owns them; null until set) ----
    ZLSyncSettings* GetSettings() const { return settings.get(); }
    void SetSettings(std::unique_ptr<ZLSyncSettings> newSettings);

    // ---- Links (several may name one item or one event: look-ups take the first) ----
    std::vector<ZLSyncLink*> GetLinks() const;
    ZLSyncLink* FindLinkByItemId(const std::string& itemId) const;
    ZLSyncLink* FindLinkByEventId(const FMLibrary::Guid& eventId) const;
    // Appends a new link without looking for an existing one.
    bool AddLink(const std::string& itemId, const FMLibrary::Guid& eventId);
    // Each removes the first such link only; false when there is none.
    bool RemoveLinkByItemId(const std::string& itemId);
    bool RemoveLinkByEventId(const FMLibrary::Guid& eventId);

    // ---- Excluded from sync ----
    // By its own id, by the auto-ignore of items that are not documents, or by an ignored
    // subtree it lies in (its own included).
    bool IsItemIgnored(const ZLSyncItem& item) const;
    bool IsItemIdIgnored(const std::string& itemId) const { return ignoreItems.count(itemId) != 0; }
    void SetItemIgnored(const std::string& itemId, bool ignored);
    bool IsSubtreeIgnored(const std::string& itemId) const { return ignoreSubtrees.count(itemId) != 0; }
    void SetSubtreeIgnored(const std::string& itemId, bool ignored);
    bool IsEventIgnored(const FMLibrary::Guid& eventId) const { return ignoreEvents.count(eventId) != 0; }
    void SetEventIgnored(const FMLibrary::Guid& eventId, bool ignored);

    // ---- Expanded items of the sync panel, per tab ----
    void SetExpandedItems(int tab, const std::vector<std::string>& itemIds) { expandedItemsPerTab[tab] = itemIds; }
    std::map<int, std::vector<std::string>> GetExpandedItemsPerTab() const { return expandedItemsPerTab; }

    // The project gave an item a new id: the first link of the old id, the ignore sets and
    // each tab's expanded list (where the new id goes last) follow.
    void ReplaceItemId(const std::string& oldId, const std::string& newId);

private:
    explicit ZLSyncData(std::string uniqueId);

    std::string uniqueId;
    std::string lastProjectPath;
    std::vector<std::unique_ptr<ZLSyncLink>> links;
    std::set<std::string> ignoreItems;
    std::set<std::string> ignoreSubtrees;
    std::set<FMLibrary::Guid> ignoreEvents;
    std::unique_ptr<ZLSyncSettings> settings;
    std::map<int, std::vector<std::string>> expandedItemsPerTab;
    // The children of the element read from XML that this version does not know; null for a
    // record made or read otherwise.
    std::unique_ptr<FMLibrary::FMXmlElement> keptXml;
};
