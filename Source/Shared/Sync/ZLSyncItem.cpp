/*
 * Keeps the state that concrete project items share and turns it into property reads, title paths
 * and tree JSON. The title is held both in its own field and under the "Title" property, and the
 * id also in the status record, so the setters here write both copies. Owned children and the raw
 * pointers used to walk them are separate vectors that have to change together.
 */
#include "Sync/ZLSyncItem.h"

#include <json/value.h>

#include <utility>

#include "Library/FMStringUtilities.h"

ZLSyncItem::ZLSyncItem() = default;
ZLSyncItem::~ZLSyncItem() = default;

bool ZLSyncItem::IsLoaded() { return true; }

void ZLSyncItem::SetProperty(const std::string& key, const std::string& value)
{
    properties[key] = value;
    if (key == "Title")
        title = value;
}

void ZLSyncItem::SetParent(ZLSyncItem* item) { parent = item; }

void ZLSyncItem::SetWriteBackSuppressed(bool) {}

void ZLSyncItem::SetId(const std::string& newId)
{
    id = newId;
    status.itemId = newId;
}

void ZLSyncItem::SetTitle(const std::string& newTitle)
{
    // Set directly as well, so the title holds even where an override of SetProperty does not
    // reach the base version.
    title = newTitle;
    SetProperty("Title", newTitle);
}

void ZLSyncItem::ResetProperties()
{
    properties.clear();
    // Written straight into the map, so no override of SetProperty runs; the title field is
    // untouched by the clear.
    properties["Title"] = title;
}

std::vector<std::unique_ptr<ZLSyncItem>> ZLSyncItem::TakeChildren()
{
    std::vector<std::unique_ptr<ZLSyncItem>> taken = std::move(ownedChildren);
    ownedChildren.clear();
    // The raw list must go with the owners, or it would point at items the caller may destroy.
    children.clear();
    return taken;
}

int ZLSyncItem::IndexOfChild(const ZLSyncItem* child) const
{
    if (child == nullptr)
        return -1;
    for (size_t i = 0; i < children.size(); ++i) {
        // Ids are compared, not addresses, so another object with the same id matches too.
        if (children[i]->GetId() == child->GetId())
            return static_cast<int>(i);
    }
    return -1;
}

std::string ZLSyncItem::GetPropertyValue(const std::string& key) const
{
    auto found = properties.find(key);
    if (found == properties.end())
        return std::string();
    // Only the returned copy is trimmed: a stored "Tea \n" reads as "Tea" and stays as it was in
    // the map.
    return FMLibrary::TrimString(found->second, " \t\r\n");
}

std::string ZLSyncItem::GetFullTitlePath() const
{
    // Built from the root down without recursion, so a deep tree cannot exhaust the stack.
    std::vector<const ZLSyncItem*> chain;
    for (const ZLSyncItem* item = this; item != nullptr; item = item->parent)
        chain.push_back(item);
    std::string path;
    // The chain runs from this item up, so it is read backwards: "Scene" in "Part 1" in "Draft"
    // gives "Draft > Part 1 > Scene", and a root gives its title alone.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (it != chain.rbegin())
            path += " > ";
        path += (*it)->title;
    }
    return path;
}

Json::Value ZLSyncItem::ToTreeJson(const ZLSyncItem& item, bool includeChildren)
{
    Json::Value json = TreeNodeJson(item.id, item.id, item.status.status, item.title, item.type);
    if (includeChildren) {
        // TreeNodeJson has already put an empty array here, so a leaf, or a call without children,
        // still carries the member.
        Json::Value& childList = json[Json::StaticString("children")];
        for (const ZLSyncItem* child : item.children)
            childList.append(ToTreeJson(*child, true));
    }
    return json;
}

Json::Value ZLSyncItem::TreeNodeJson(const std::string& id, const std::string& itemId, ZLSyncStatus status,
                                     const std::string& text, const std::string& type)
{
    // The panel asks for these trees whole and often: the member names are kept as the
    // literals they are rather than copied into every node.
    using Key = Json::StaticString;
    const std::string cssClass = SyncStatusToCssClass(status);
    Json::Value json(Json::objectValue);
    json[Key("id")] = id;
    json[Key("itemId")] = itemId;
    // The assignment yields the stored member itself, so the lines below write into json and not
    // into a copy.
    Json::Value& listAttributes = json[Key("li_attr")] = Json::Value(Json::objectValue);
    listAttributes[Key("class")] = cssClass;
    listAttributes[Key("title")] = "";
    Json::Value& data = json[Key("data")] = Json::Value(Json::objectValue);
    data[Key("status")] = cssClass;
    json[Key("text")] = text;
    json[Key("type")] = type;
    json[Key("children")] = Json::Value(Json::arrayValue);
    return json;
}
