#pragma once

#include <json/forwards.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Library/DateTimeStamp.h"
#include "Library/FMColor.h"

struct ErrorReport;
class ZLSyncItem;
class ZLSyncManager;
class ZLSyncSettings;

// An outside writing project whose items can be linked with timeline events. The sync manager
// owns at most one and talks to it only through this interface; the base keeps the item tree,
// the id index and the field names that every project kind shares.
class ZLSyncProject {
public:
    using PropertyMap = std::map<std::string, std::string>;
    // (value, display name) pairs offered to the page for mapping one timeline field.
    using FieldOptions = std::vector<std::pair<std::string, std::string>>;
    // Receives the id of an item the project has made.
    using ItemCompletion = std::function<void(const std::string&)>;

    // 0, 1
    virtual ~ZLSyncProject();
    ZLSyncProject(const ZLSyncProject&) = delete;
    ZLSyncProject& operator=(const ZLSyncProject&) = delete;

    // 2: sets isOpen and fills the items on success; fills the error otherwise.
    virtual bool Open(const std::string& projectPath, ErrorReport& error) = 0;
    // 3
    virtual bool Refresh() = 0;
    // 4: true when pending changes were written.
    virtual bool Save() = 0;
    // 5: releases files, locks and pending requests.
    virtual void Close() = 0;
    // Releases them without writing what the sync changed, the project's files staying as they
    // are, for a sync whose other half cannot be kept; a Close after it writes nothing. The
    // default is Close, for a project that writes nothing when it closes.
    virtual void CloseUnwritten();
    // 6
    virtual bool CanClose();
    // 7: the field mapping for a project seen for the first time.
    virtual std::unique_ptr<ZLSyncSettings> CreateDefaultSettings() = 0;
    // 8: 0 Scrivener, 1 Ulysses.
    virtual int GetProjectKind() = 0;
    // 9
    virtual std::string GetProjectTypeName() = 0;
    // 10
    virtual bool HasPendingRequests();
    // 11: one step of queued work, after every outermost event group of the document.
    virtual bool RunBackgroundTask();
    // 12: {"show": false, "label": "", "progress": 1.0}.
    virtual Json::Value GetProgressJson();
    // 13: -1 for no limit; a positive limit cuts event texts before they are compared.
    virtual int GetFieldMaxLength(const std::string& key);
    // 14: a project that writes items back later queues the item here.
    virtual void WriteItemChanges(ZLSyncItem* item);
    // 15, 16
    virtual void SetItemTitle(ZLSyncItem* item, const std::string& itemTitle) = 0;
    virtual void SetItemProperty(ZLSyncItem* item, const std::string& key, const std::string& value) = 0;
    // 17: puts a deleted item back under its old id (undo of a delete).
    virtual void RestoreItem(const std::string& id, int binderId, const std::string& parentId, int index,
                             const std::string& type, const PropertyMap& properties) = 0;
    // 18 to 20
    virtual void CreateItemAt(const PropertyMap& properties, const std::string& parentId, int index,
                              ItemCompletion completion) = 0;
    virtual void CreateItem(const PropertyMap& properties, const std::string& parentId,
                            ItemCompletion completion) = 0;
    virtual void CreateFolder(const PropertyMap& properties, const std::string& parentId,
                              ItemCompletion completion) = 0;
    // 21 to 24
    virtual void MoveItem(const std::string& id, const std::string& parentId, int index) = 0;
    virtual void MoveItemToTrash(const std::string& id) = 0;
    virtual void RestoreFromTrash(const std::string& id, const std::string& parentId, int index) = 0;
    virtual void DeleteItem(const std::string& id) = 0;
    // 25: the item with its parent's id ("#" at the root) and its index there.
    virtual ZLSyncItem* GetItemLocation(const std::string& id, std::string& parentId, int& index) = 0;
    // 26
    virtual std::unique_ptr<ZLSyncSettings> CreateSettingsFromJson(const Json::Value& json) = 0;
    // 27 to 38: the project fields offered for each kind of timeline field.
    virtual FieldOptions GetTitleFieldOptions(const std::string& key, const std::string& displayName) = 0;
    virtual FieldOptions GetColorFieldOptions(const std::string& key, const std::string& displayName) = 0;
    virtual FieldOptions GetTextFieldOptions(const std::string& key, const std::string& displayName) = 0;
    virtual FieldOptions GetNumberFieldOptions(const std::string& key, const std::string& displayName) = 0;
    virtual FieldOptions GetBooleanFieldOptions(const std::string& key, const std::string& displayName) = 0;
    virtual FieldOptions GetListFieldOptions(const std::string& key, const std::string& displayName) = 0;
    virtual FieldOptions GetNotesFieldOptions(const std::string& key, const std::string& displayName) = 0;
    virtual FieldOptions GetTagsFieldOptions(const std::string& key, const std::string& displayName) = 0;
    virtual FieldOptions GetLinksFieldOptions(const std::string& key, const std::string& displayName) = 0;
    // The flag is set for a range on a Gregorian absolute calendar.
    virtual FieldOptions GetDateFieldOptions(bool gregorianAbsolute, const std::string& key,
                                             const std::string& displayName) = 0;
    virtual FieldOptions GetMultiEntityRoleFieldOptions(const std::string& key, const std::string& displayName) = 0;
    virtual FieldOptions GetEntityRoleFieldOptions(const std::string& key, const std::string& displayName) = 0;
    // 39: project roots that are never linked or moved.
    virtual bool IsSpecialItem(const std::string& id) = 0;
    // 40
    virtual bool IsLinkableItem(const std::string& id) = 0;
    // 41, 42
    virtual FMLibrary::FMColor GetLabelColor(int label) = 0;
    virtual FMLibrary::FMColor GetLabelColorForName(const std::string& labelName) = 0;
    // 43: empty when the project has no such field.
    virtual std::string GetFieldDisplayName(const std::string& key);
    // 44
    virtual bool HasField(const std::string& key);
    // 45
    virtual bool IsMappableField(const std::string& key) = 0;
    // 46: 0 text, 1 date, 2 checkbox, 3 list.
    virtual int GetFieldType(const std::string& key) = 0;
    // 47: a date field whose values carry a time of day.
    virtual bool FieldShowsTime(const std::string& key);
    // 48: the file of the item's text; empty when none.
    virtual std::string GetItemFullPath(ZLSyncItem* item) = 0;
    // 49: the URL that opens the item in its application; empty when none.
    virtual std::string GetItemOpenUrl(ZLSyncItem* item) = 0;
    // 50: the folder that receives items made from events.
    virtual ZLSyncItem* CreateInboxItem() = 0;
    // Why the project cannot hold the value in the item's field, naming the item; empty when it
    // can (the default). The sync writes a refused value neither into the item nor into the
    // link's last-synced values.
    virtual std::string CheckItemValue(ZLSyncItem* item, const std::string& key, const std::string& value);
    // The reason alone, as a clause that follows the field's name ("it holds a control
    // character"); empty when the project holds the value (the default).
    virtual std::string GetValueRefusal(const std::string& key, const std::string& value);

    bool IsOpen() const { return isOpen; }
    std::string GetName() const { return name; }
    std::string GetPath() const { return path; }
    std::string GetUniqueId() const { return uniqueId; }
    FMLibrary::DateTimeStamp GetLastSyncDate() const { return lastSyncDate; }
    std::vector<ZLSyncItem*> GetRootItems() const { return rootItems; }
    // Position of the first root item with the item's id; -1 when none.
    int IndexOfRootItem(const ZLSyncItem* item) const;
    // The item of the id with its parent's id ("#" at the root) and its index there; null
    // when no item has the id. What every project's GetItemLocation answers.
    ZLSyncItem* LocateItem(const std::string& id, std::string& parentId, int& index);
    // Callers that may change items while they walk them take a copy (or the items first).
    const std::map<std::string, ZLSyncItem*>& GetItemsById() const { return itemsById; }
    // The tree objects of the root items, children included.
    Json::Value GetTreeJson() const;
    // The item of the id, or of the id it was remapped to (one step only); null otherwise.
    ZLSyncItem* FindItem(const std::string& id) const;
    // The id an old id was remapped to; the id itself otherwise.
    std::string GetCurrentItemId(const std::string& id) const;
    // Moves the item to its final id and records the remap, even when no item carries the old
    // id, so that links and undo entries holding it still find the item.
    void RemapItemId(const std::string& oldId, const std::string& newId);
    // Made on first demand; a project that cannot make it is asked again next time.
    ZLSyncItem* GetInboxItem();
    void ClearFieldDisplayNames() { fieldDisplayNames.clear(); }
    void SetFieldDisplayName(const std::string& key, const std::string& displayName);
    // Nothing for an id that names no item.
    void SetItemTitleById(const std::string& id, const std::string& itemTitle);
    void SetItemPropertyById(const std::string& id, const std::string& key, const std::string& value);

protected:
    explicit ZLSyncProject(ZLSyncManager* manager);

    bool isOpen = false;
    ZLSyncManager* manager;
    std::vector<std::unique_ptr<ZLSyncItem>> ownedRootItems;
    std::vector<ZLSyncItem*> rootItems;
    // Every item at any depth; not owning.
    std::map<std::string, ZLSyncItem*> itemsById;
    ZLSyncItem* inboxItem = nullptr;
    std::map<std::string, std::string> fieldDisplayNames;
    // Old id -> current id of items the outside application gave a new id.
    std::map<std::string, std::string> itemIdRemap;
    std::string name;
    std::string path;
    std::string uniqueId;
    FMLibrary::DateTimeStamp lastSyncDate;
};
