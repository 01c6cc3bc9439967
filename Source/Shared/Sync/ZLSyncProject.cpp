/*
 * Gives a sync project its default answers for optional hooks and the lookups over its item tree.
 * Top-level order comes from rootItems, while itemsById reaches an item at any depth and
 * itemIdRemap leads from an id retired by RemapItemId to its successor. Edits by id find the item
 * in the index and then pass to the virtual setters, so the concrete project makes the change.
 */
#include "Sync/ZLSyncProject.h"

#include <json/value.h>

#include "Sync/ZLSyncItem.h"

ZLSyncProject::ZLSyncProject(ZLSyncManager* manager) : manager(manager) {}

// Defined here because destroying ownedRootItems needs the complete ZLSyncItem type, which the
// header only forward declares.
ZLSyncProject::~ZLSyncProject() = default;

void ZLSyncProject::CloseUnwritten() { Close(); }
bool ZLSyncProject::CanClose() { return true; }
bool ZLSyncProject::HasPendingRequests() { return false; }
bool ZLSyncProject::RunBackgroundTask() { return false; }

Json::Value ZLSyncProject::GetProgressJson()
{
    Json::Value json(Json::objectValue);
    json["show"] = false;
    json["label"] = "";
    json["progress"] = 1.0;
    return json;
}

int ZLSyncProject::GetFieldMaxLength(const std::string&) { return -1; }
void ZLSyncProject::WriteItemChanges(ZLSyncItem*) {}

std::string ZLSyncProject::CheckItemValue(ZLSyncItem*, const std::string&, const std::string&)
{
    return {};
}

std::string ZLSyncProject::GetValueRefusal(const std::string&, const std::string&)
{
    return {};
}

std::string ZLSyncProject::GetFieldDisplayName(const std::string& key)
{
    // A find instead of operator[], which would insert an empty name and make HasField report the
    // key as present.
    auto found = fieldDisplayNames.find(key);
    return found == fieldDisplayNames.end() ? std::string() : found->second;
}

bool ZLSyncProject::HasField(const std::string& key) { return fieldDisplayNames.count(key) != 0; }
bool ZLSyncProject::FieldShowsTime(const std::string&) { return false; }

int ZLSyncProject::IndexOfRootItem(const ZLSyncItem* item) const
{
    if (item == nullptr)
        return -1;
    for (size_t i = 0; i < rootItems.size(); ++i) {
        // Ids are compared, not pointers, so a different object carrying the same id also matches.
        if (rootItems[i]->GetId() == item->GetId())
            return static_cast<int>(i);
    }
    return -1;
}

ZLSyncItem* ZLSyncProject::LocateItem(const std::string& id, std::string& parentId, int& index)
{
    // When this finds nothing, parentId and index keep the caller's values, so test the result
    // before reading them.
    ZLSyncItem* item = FindItem(id);
    if (!item)
        return nullptr;
    if (const ZLSyncItem* parent = item->GetParent()) {
        parentId = parent->GetId();
        index = parent->IndexOfChild(item);
    } else {
        parentId = "#";
        index = IndexOfRootItem(item);
    }
    return item;
}

Json::Value ZLSyncProject::GetTreeJson() const
{
    Json::Value tree(Json::arrayValue);
    for (const ZLSyncItem* item : rootItems)
        tree.append(ZLSyncItem::ToTreeJson(*item, true));
    return tree;
}

ZLSyncItem* ZLSyncProject::FindItem(const std::string& id) const
{
    // A live id wins over a remap entry. After RemapItemId("a", "b"), "a" misses here, maps to "b"
    // and finds the item on the second lookup.
    auto found = itemsById.find(id);
    if (found != itemsById.end())
        return found->second;
    auto remapped = itemIdRemap.find(id);
    if (remapped == itemIdRemap.end())
        return nullptr;
    found = itemsById.find(remapped->second);
    return found == itemsById.end() ? nullptr : found->second;
}

std::string ZLSyncProject::GetCurrentItemId(const std::string& id) const
{
    // Unlike FindItem, this consults the remap first and does not check that an item exists.
    auto remapped = itemIdRemap.find(id);
    return remapped == itemIdRemap.end() ? id : remapped->second;
}

void ZLSyncProject::RemapItemId(const std::string& oldId, const std::string& newId)
{
    // Must run before the erase, since the index entry supplies the pointer that is filed again
    // under newId.
    ZLSyncItem* item = FindItem(oldId);
    itemsById.erase(oldId);
    if (item != nullptr) {
        item->SetId(newId);
        item->SetWriteBackSuppressed(false);
        itemsById[newId] = item;
    }
    itemIdRemap[oldId] = newId;
}

ZLSyncItem* ZLSyncProject::GetInboxItem()
{
    if (inboxItem == nullptr)
        inboxItem = CreateInboxItem();
    return inboxItem;
}

void ZLSyncProject::SetFieldDisplayName(const std::string& key, const std::string& displayName)
{
    fieldDisplayNames[key] = displayName;
}

void ZLSyncProject::SetItemTitleById(const std::string& id, const std::string& itemTitle)
{
    // Searches the live index alone, so an id that was remapped away changes nothing.
    auto found = itemsById.find(id);
    if (found != itemsById.end())
        SetItemTitle(found->second, itemTitle);
}

void ZLSyncProject::SetItemPropertyById(const std::string& id, const std::string& key, const std::string& value)
{
    auto found = itemsById.find(id);
    if (found != itemsById.end())
        SetItemProperty(found->second, key, value);
}
