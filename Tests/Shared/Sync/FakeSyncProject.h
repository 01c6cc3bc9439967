/*
 * A project and its items live wholly in memory, so sync code can run against them without files.
 * Tree edits rest on two steps: Detach takes an item out of its parent's or the root's lists and
 * hands back ownership, and Insert places an item under a parent or at the root. Creating,
 * restoring, moving and trashing are built from these. Children and root items are both kept
 * twice, as raw pointers in display order and as owners, and the two lists must change together.
 * An id index finds items and parents, while public sets, flags and counters let a test steer and
 * observe calls.
 */
#pragma once

// An outside project held in memory, for the sync tests: items are made by the test, every
// operation works on the in-memory tree, and the fields are what the test declares.
#include <json/value.h>

#include <algorithm>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Library/ErrorReport.h"
#include "Library/FMXmlElement.h"
#include "Model/SyncRecords/ZLSyncSettings.h"
#include "Sync/ZLSyncItem.h"
#include "Sync/ZLSyncProject.h"

namespace ZellTest {

// Keeps its children twice: children holds raw pointers in display order, and ownedChildren holds
// the owners in the order they arrived. The two lists match in content but not in order, so an
// owner must be looked up by pointer, not by index.
class FakeSyncItem : public ZLSyncItem {
public:
    FakeSyncItem(const std::string& itemId, const std::string& itemTitle, const std::string& itemType = "document")
    {
        SetId(itemId);
        SetTitle(itemTitle);
        SetType(itemType);
        // Version-2 items carry no binder number.
        binderId = -1;
    }

    void UpdateXmlElement(ZLSyncProject*) override {}
    void AppendChild(std::unique_ptr<ZLSyncItem> child) override { InsertChild(std::move(child), -1); }
    // Sets the parent link, then records the child in both lists. The link matters later, because
    // Detach reads it to decide whether an item leaves a parent or the root.
    void InsertChild(std::unique_ptr<ZLSyncItem> child, int index) override
    {
        child->SetParent(this);
        // A negative or too large index means the end. With two children, -1 and 5 both give 2,
        // while 1 stays 1, so begin() plus this value stays within the list.
        const size_t at = index < 0 || static_cast<size_t>(index) > children.size() ? children.size()
                                                                                  : static_cast<size_t>(index);
        children.insert(children.begin() + static_cast<std::ptrdiff_t>(at), child.get());
        ownedChildren.push_back(std::move(child));
    }
    void InsertChild(std::unique_ptr<ZLSyncItem> child, std::unique_ptr<FMLibrary::FMXmlElement>, int index) override
    {
        InsertChild(std::move(child), index);
    }
    // Hands ownership of the child to the caller, beside an element slot that is null here because
    // the fake keeps no XML. Both members are null when this item does not own the child, so the
    // second one tells failure.
    std::pair<std::unique_ptr<FMLibrary::FMXmlElement>, std::unique_ptr<ZLSyncItem>>
    RemoveChild(ZLSyncItem* child) override
    {
        std::erase(children, child);
        auto owned = std::find_if(ownedChildren.begin(), ownedChildren.end(),
                                  [&](const auto& candidate) { return candidate.get() == child; });
        if (owned == ownedChildren.end())
            return {};
        std::unique_ptr<ZLSyncItem> taken = std::move(*owned);
        ownedChildren.erase(owned);
        // A detached item must have no parent link, or a later Detach from the root would ask the
        // old parent.
        taken->SetParent(nullptr);
        return {nullptr, std::move(taken)};
    }
    bool IsLoaded() override { return loaded; }
    void SetBinderNumber(int number) { binderId = number; }

    bool loaded = true;
};

class FakeSyncProject : public ZLSyncProject {
public:
    explicit FakeSyncProject(ZLSyncManager* manager = nullptr, const std::string& projectId = "fake-project")
        : ZLSyncProject(manager)
    {
        uniqueId = projectId;
        name = "Fake";
        isOpen = true;
    }

    // Adds an item under the parent ("" or "#" for the root) at the index (-1: at the end)
    // and indexes it.
    FakeSyncItem* AddItem(const std::string& itemId, const std::string& itemTitle, const std::string& parentId = "",
                          const std::string& itemType = "document", int index = -1)
    {
        auto item = std::make_unique<FakeSyncItem>(itemId, itemTitle, itemType);
        FakeSyncItem* added = item.get();
        itemsById[itemId] = added;
        Insert(std::move(item), parentId, index);
        return added;
    }
    // The ids of the parent's children ("" for the root), in order.
    std::vector<std::string> ChildIds(const std::string& parentId) const
    {
        std::vector<std::string> ids;
        const ZLSyncItem* parent = parentId.empty() ? nullptr : FindItem(parentId);
        for (const ZLSyncItem* child : parent ? parent->GetChildren() : rootItems)
            ids.push_back(child->GetId());
        return ids;
    }
    // A date field (type 1) shows a time of day too when told so.
    void DeclareField(const std::string& key, const std::string& displayName, int fieldType = 0,
                      bool showsTime = false)
    {
        SetFieldDisplayName(key, displayName);
        fieldTypes[key] = fieldType;
        if (showsTime)
            timedFields.insert(key);
        else
            timedFields.erase(key);
    }
    bool FieldShowsTime(const std::string& key) override { return timedFields.count(key) > 0; }

    bool Open(const std::string&, ErrorReport&) override { return isOpen = true; }
    bool Refresh() override { return true; }
    bool Save() override { return true; }
    void Close() override
    {
        ++*closeCount;
        isOpen = false;
    }
    std::unique_ptr<ZLSyncSettings> CreateDefaultSettings() override
    {
        return ZLSyncSettings::Create({{"Title", "title"}}, "yyyy-mm-dd", true);
    }
    int GetProjectKind() override { return 0; }
    std::string GetProjectTypeName() override { return "Fake"; }
    void SetItemTitle(ZLSyncItem* item, const std::string& itemTitle) override { item->SetTitle(itemTitle); }
    void SetItemProperty(ZLSyncItem* item, const std::string& key, const std::string& value) override
    {
        item->SetProperty(key, value);
    }
    // The binder number is ignored. The item is added with an empty title and then given the saved
    // properties one by one, so apart from id, type and place they are all that comes back.
    void RestoreItem(const std::string& id, int, const std::string& parentId, int index, const std::string& type,
                     const PropertyMap& properties) override
    {
        ZLSyncItem* item = AddItem(id, "", parentId, type, index);
        for (const auto& [key, value] : properties)
            item->SetProperty(key, value);
    }
    // Ids run new-1, new-2 and so on, because the counter goes up before it is used. The
    // completion is called before this method returns, but after the item is in the tree and the
    // index, so it can look the id up.
    void CreateItemAt(const PropertyMap& properties, const std::string& parentId, int index,
                      ItemCompletion completion) override
    {
        const std::string id = "new-" + std::to_string(++createdCount);
        RestoreItem(id, 0, parentId, index, "document", properties);
        if (completion)
            completion(id);
    }
    void CreateItem(const PropertyMap& properties, const std::string& parentId, ItemCompletion completion) override
    {
        CreateItemAt(properties, parentId, -1, std::move(completion));
    }
    // Creates a plain item and turns it into a folder inside the completion, before the caller's
    // own completion sees it. Capturing by reference relies on CreateItemAt running the completion
    // before it returns; a delayed call would find the captured parameter gone.
    void CreateFolder(const PropertyMap& properties, const std::string& parentId, ItemCompletion completion) override
    {
        CreateItem(properties, parentId, [&](const std::string& id) {
            FindItem(id)->SetType("folder");
            if (completion)
                completion(id);
        });
    }
    // The item is detached before the index is applied, so the index counts the siblings without
    // it. With children a, b, c, moving a to index 1 in the same parent gives b, a, c. An unknown
    // id changes nothing, and children travel along because the item owns them.
    void MoveItem(const std::string& id, const std::string& parentId, int index) override
    {
        if (std::unique_ptr<ZLSyncItem> item = Detach(id))
            Insert(std::move(item), parentId, index);
    }
    // The trash is a root folder "trash", made on first use.
    void MoveItemToTrash(const std::string& id) override
    {
        // Adding it again would make a second folder under the same id, so the lookup comes first.
        // The new folder is not put in specialIds, so IsSpecialItem denies it unless a test adds
        // the id.
        if (!FindItem("trash"))
            AddItem("trash", "Trash", "", "trash");
        MoveItem(id, "trash", -1);
    }
    void RestoreFromTrash(const std::string& id, const std::string& parentId, int index) override
    {
        MoveItem(id, parentId, index);
    }
    void DeleteItem(const std::string& id) override
    {
        Detach(id);
        itemsById.erase(id);
    }
    ZLSyncItem* GetItemLocation(const std::string& id, std::string& parentId, int& index) override
    {
        return LocateItem(id, parentId, index);
    }
    // The page's settings: each row's "value" (but "None") mapped to its "name", a later row
    // replacing an earlier one for the same project field.
    std::unique_ptr<ZLSyncSettings> CreateSettingsFromJson(const Json::Value& json) override
    {
        ++settingsRequests;
        ZLSyncSettings::MappingTable mapping;
        // A missing member reads as a null value, which the isArray test in the loop turns into an
        // empty mapping.
        const Json::Value& fields = json["fields"];
        for (Json::ArrayIndex i = 0; fields.isArray() && i < fields.size(); ++i) {
            const Json::Value& row = fields[i];
            const std::string value = row["value"].isString() ? row["value"].asString() : "";
            if (!value.empty() && value != "None")
                mapping[value] = row["name"].isString() ? row["name"].asString() : "";
        }
        const Json::Value& autoIgnore = json["autoIgnoreNonText"];
        return ZLSyncSettings::Create(mapping, "%d %b %Y", autoIgnore.isBool() && autoIgnore.asBool());
    }
    FieldOptions GetTitleFieldOptions(const std::string&, const std::string&) override { return Options(); }
    FieldOptions GetColorFieldOptions(const std::string&, const std::string&) override { return Options(); }
    FieldOptions GetTextFieldOptions(const std::string&, const std::string&) override { return Options(); }
    FieldOptions GetNumberFieldOptions(const std::string&, const std::string&) override { return Options(); }
    FieldOptions GetBooleanFieldOptions(const std::string&, const std::string&) override { return Options(); }
    FieldOptions GetListFieldOptions(const std::string&, const std::string&) override { return Options(); }
    FieldOptions GetNotesFieldOptions(const std::string&, const std::string&) override { return Options(); }
    FieldOptions GetTagsFieldOptions(const std::string&, const std::string&) override { return Options(); }
    FieldOptions GetLinksFieldOptions(const std::string&, const std::string&) override { return Options(); }
    FieldOptions GetDateFieldOptions(bool, const std::string&, const std::string&) override { return Options(); }
    FieldOptions GetMultiEntityRoleFieldOptions(const std::string&, const std::string&) override
    {
        return Options();
    }
    FieldOptions GetEntityRoleFieldOptions(const std::string&, const std::string&) override { return Options(); }
    bool IsSpecialItem(const std::string& id) override { return specialIds.count(id) != 0; }
    bool IsLinkableItem(const std::string& id) override
    {
        return FindItem(id) != nullptr && !IsSpecialItem(id) && unlinkableIds.count(id) == 0;
    }
    FMLibrary::FMColor GetLabelColor(int) override { return {}; }
    FMLibrary::FMColor GetLabelColorForName(const std::string&) override { return {}; }
    bool IsMappableField(const std::string& key) override { return HasField(key); }
    int GetFieldType(const std::string& key) override
    {
        auto found = fieldTypes.find(key);
        return found == fieldTypes.end() ? 0 : found->second;
    }
    std::string GetItemFullPath(ZLSyncItem* item) override
    {
        ++fullPathCalls;
        return "/fake/" + item->GetId();
    }
    std::string GetItemOpenUrl(ZLSyncItem* item) override { return "fake://" + item->GetId(); }
    ZLSyncItem* CreateInboxItem() override
    {
        ++inboxRequests;
        return inboxAvailable ? AddItem("inbox", "Inbox", "", "folder") : nullptr;
    }

    // Takes the item out of its parent's (or the root's) list; null for an unknown id.
    std::unique_ptr<ZLSyncItem> Detach(const std::string& id)
    {
        // The id stays in itemsById, so the item can be found again once it is inserted elsewhere.
        ZLSyncItem* item = FindItem(id);
        if (!item)
            return nullptr;
        // A parent link means the parent's lists hold the item; without one it is a root item.
        // RemoveChild clears the link, which keeps this test right for items later put at the
        // root.
        if (ZLSyncItem* parent = item->GetParent())
            return parent->RemoveChild(item).second;
        std::erase(rootItems, item);
        auto owned = std::find_if(ownedRootItems.begin(), ownedRootItems.end(),
                                  [&](const auto& candidate) { return candidate.get() == item; });
        if (owned == ownedRootItems.end())
            return nullptr;
        std::unique_ptr<ZLSyncItem> taken = std::move(*owned);
        ownedRootItems.erase(owned);
        return taken;
    }
    // Places an item without touching itemsById. "", "#" and an id that finds nothing all mean the
    // root, and an index below 0 or past the end means last.
    void Insert(std::unique_ptr<ZLSyncItem> item, const std::string& parentId, int index)
    {
        if (ZLSyncItem* parent = parentId.empty() || parentId == "#" ? nullptr : FindItem(parentId)) {
            parent->InsertChild(std::move(item), index);
            return;
        }
        const size_t at = index < 0 || static_cast<size_t>(index) > rootItems.size() ? rootItems.size()
                                                                                   : static_cast<size_t>(index);
        rootItems.insert(rootItems.begin() + static_cast<std::ptrdiff_t>(at), item.get());
        ownedRootItems.push_back(std::move(item));
    }

    // The pairs every option list offers: each declared field as (key, display name).
    FieldOptions Options()
    {
        FieldOptions options;
        // fieldTypes is a map, so the options come sorted by key, not in the order they were
        // declared.
        for (const auto& [key, type] : fieldTypes)
            options.emplace_back(key, GetFieldDisplayName(key));
        return options;
    }

    std::map<std::string, int> fieldTypes;
    std::set<std::string> timedFields;
    std::set<std::string> specialIds;
    // Items that are never linked (a folder of a project that links only documents).
    std::set<std::string> unlinkableIds;
    bool inboxAvailable = true;
    int inboxRequests = 0;
    // Shared, so a test can count the closes of a project the manager has destroyed.
    std::shared_ptr<int> closeCount = std::make_shared<int>(0);
    int createdCount = 0;
    int fullPathCalls = 0;
    int settingsRequests = 0;
};

}
