// The library listing as the item tree, and the reading of one sheet.
#include <json/value.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Sync/Ulysses/ZLUlyssesDocument.h"
#include "Sync/Ulysses/ZLUlyssesProject.h"
#include "Sync/ZLSyncItem.h"
#include "Sync/ZLSyncManager.h"

namespace {

// Answers are outside input: a member of another type reads as missing.
std::string Text(const Json::Value& element, const char* key)
{
    if (!element.isObject())
        return {};
    // The isObject check has to come first, because JsonCpp's operator[] with a key fails on a
    // string, number or array. On an object without the member it yields a null value, which then
    // reads as an empty string.
    const Json::Value& value = element[key];
    return value.isString() ? value.asString() : std::string();
}

bool Flag(const Json::Value& element, const char* key)
{
    if (!element.isObject())
        return false;
    const Json::Value& value = element[key];
    return value.isBool() && value.asBool();
}

const Json::Value& Array(const Json::Value& element, const char* key)
{
    // Callers get a reference, so the fallback has to outlive the call. A local array would leave
    // their loops running over a dead object.
    static const Json::Value empty(Json::arrayValue);
    if (!element.isObject())
        return empty;
    const Json::Value& value = element[key];
    return value.isArray() ? value : empty;
}

std::vector<std::string> Texts(const Json::Value& array)
{
    std::vector<std::string> texts;
    for (const Json::Value& entry : array) {
        if (entry.isString())
            texts.push_back(entry.asString());
    }
    return texts;
}

std::string ItemType(const std::string& type)
{
    if (type == "group")
        return "folder";
    if (type == "sheet")
        return "document";
    return type;
}

// The title is looked at before the type, so a root titled "iCloud" becomes "icloud" whatever its
// type says. Other roots go through ItemType, where "group" becomes "folder".
std::string RootItemType(const std::string& type, const std::string& title)
{
    if (title == "iCloud")
        return "icloud";
    if (title == "On My Mac")
        return "onmymac";
    return ItemType(type);
}

// The children (or roots) of the previous tree, found by id; each can be taken once.
class OldItems {
public:
    explicit OldItems(std::vector<std::unique_ptr<ZLSyncItem>> items) : items(std::move(items))
    {
        // The this-> is needed: the plain name means the parameter, which has already been moved
        // from. Of two items with the same id, emplace keeps the first, and the second stays out
        // of Take's reach.
        for (std::size_t i = 0; i < this->items.size(); ++i)
            byId.emplace(this->items[i]->GetId(), i);
    }
    std::unique_ptr<ZLSyncItem> Take(const std::string& id)
    {
        const auto found = byId.find(id);
        if (found == byId.end())
            return nullptr;
        // Moving out leaves a null slot instead of shrinking the vector, so the indexes byId holds
        // for the other items stay right. Items that nobody takes are destroyed together with this
        // object.
        std::unique_ptr<ZLSyncItem> taken = std::move(items[found->second]);
        byId.erase(found);
        return taken;
    }

private:
    std::vector<std::unique_ptr<ZLSyncItem>> items;
    std::map<std::string, std::size_t> byId;
};

}

void ZLUlyssesProject::BuildRootItems(const Json::Value& listing)
{
    if (!listing.isArray())
        return;
    // No reference may outlive its item: the Inbox is found again in the new tree.
    const std::string formerInboxId = inboxItem ? inboxItem->GetId() : std::string();
    inboxItem = nullptr;
    firstInboxSeen = nullptr;

    // The old roots are parked here until the function ends. Those the listing still names are
    // taken back, with their children, and the rest are destroyed on return.
    OldItems oldRoots(std::move(ownedRootItems));
    ownedRootItems.clear();
    rootItems.clear();
    itemsById.clear();

    for (const Json::Value& element : listing) {
        if (!Flag(element, "hasLifetimeIdentifier"))
            continue;
        const std::string id = Text(element, "identifier");
        // An element without an id could never be read, changed or found again.
        if (id.empty())
            continue;
        const std::string itemTitle = Text(element, "title");
        const std::string type = RootItemType(Text(element, "type"), itemTitle);
        std::unique_ptr<ZLSyncItem> item = oldRoots.Take(id);
        if (item) {
            item->SetTitle(itemTitle);
            item->SetType(type);
        } else {
            item = ZLUlyssesDocument::Create(id, type, {{"Title", itemTitle}}, true, false);
        }
        // The raw pointer is taken before the item is moved into ownedRootItems. The object itself
        // stays where it is, so itemsById, rootItems and the calls below can go on using the
        // pointer.
        auto* document = static_cast<ZLUlyssesDocument*>(item.get());
        itemsById[id] = document;
        rootItems.push_back(document);
        ownedRootItems.push_back(std::move(item));
        if (!firstInboxSeen && itemTitle == "Inbox")
            firstInboxSeen = document;
        BuildChildItems(element, document);
    }

    const auto former = formerInboxId.empty() ? itemsById.end() : itemsById.find(formerInboxId);
    // The former Inbox wins by its id, even if its title has changed. Otherwise it is the first
    // root or container titled "Inbox" in listing order, a root being tested before its own
    // children; with neither, the reference stays null.
    inboxItem = former != itemsById.end() ? former->second : firstInboxSeen;
    firstInboxSeen = nullptr;
}

void ZLUlyssesProject::BuildChildItems(const Json::Value& element, ZLUlyssesDocument* parent)
{
    // The children leave the parent before the flag is tested, so an element without the flag ends
    // up empty and its old children are destroyed. Old items are sought under the same parent
    // alone: a sheet the listing now shows in another group is created anew there.
    OldItems oldChildren(parent->TakeChildren());
    // The flag of the element that holds the arrays decides for all of its sheets and groups.
    if (!Flag(element, "hasLifetimeIdentifier"))
        return;

    for (const Json::Value& sheet : Array(element, "sheets")) {
        const std::string id = Text(sheet, "identifier");
        if (id.empty())
            continue;
        const std::string itemTitle = Text(sheet, "title");
        const std::string type = ItemType(Text(sheet, "type"));
        const std::string changeToken = Text(sheet, "changeToken");
        std::unique_ptr<ZLSyncItem> item = oldChildren.Take(id);
        bool mustRead = true;
        if (item) {
            auto* kept = static_cast<ZLUlyssesDocument*>(item.get());
            // Local changes still to be written win over the listing until they are: the
            // write-back reads the sheet itself, and a later listing reads it again.
            const bool writing = IsWriteBackQueued(id);
            if (!writing)
                kept->SetTitle(itemTitle);
            kept->SetType(type);
            // An item held with token "7" and listed with "8" is read again, while one listed with
            // "7" keeps its content. A queued write-back suppresses the read whatever the tokens
            // say, and a newly created item keeps the initial true.
            mustRead = !writing && kept->GetChangeToken() != changeToken;
            if (mustRead)
                kept->SetLoaded(false);
        } else {
            item = ZLUlyssesDocument::Create(id, type, {{"Title", itemTitle}}, false, false);
        }
        auto* document = static_cast<ZLUlyssesDocument*>(item.get());
        // WriteTitle sends this value back as the type when the title is changed locally.
        document->SetTitleType(Text(sheet, "titleType"));
        itemsById[id] = document;
        parent->AppendChild(std::move(item));
        if (!mustRead)
            continue;
        // Linked sheets are read now, so the opening waits for them; the rest one by one later.
        if (IsItemLinked(id))
            ReadSheet(id, true, nullptr);
        else
            backgroundQueue.AddTask(IsItemIgnored(id) ? kUlyssesTaskLevelReadSheetLater : kUlyssesTaskLevelReadSheet,
                                    id, [this, id] { ReadSheet(id, true, nullptr); });
    }

    for (const Json::Value& container : Array(element, "containers")) {
        const std::string id = Text(container, "identifier");
        if (id.empty())
            continue;
        const std::string itemTitle = Text(container, "title");
        const std::string type = ItemType(Text(container, "type"));
        std::unique_ptr<ZLSyncItem> item = oldChildren.Take(id);
        if (item) {
            if (!IsWriteBackQueued(id))
                item->SetTitle(itemTitle);
            item->SetType(type);
        } else {
            item = ZLUlyssesDocument::Create(id, type, {{"Title", itemTitle}}, true, false);
        }
        auto* document = static_cast<ZLUlyssesDocument*>(item.get());
        itemsById[id] = document;
        parent->AppendChild(std::move(item));
        if (!firstInboxSeen && itemTitle == "Inbox")
            firstInboxSeen = document;
        BuildChildItems(container, document);
    }
}

// Asks Ulysses for one sheet and stores its notes, keywords and change token in the item. The
// listing passes apply as true; WriteBackItem passes false, and continues in the completion with
// the comparison against what was just read.
void ZLUlyssesProject::ReadSheet(const std::string& id, bool apply, std::function<void()> completion)
{
    const std::string currentId = GetCurrentItemId(id);
    SendAction("read-sheet", {{"id", currentId}},
               [this, currentId, apply, completion](bool success, const AnswerParameters& answer) {
                   {
                       // The group lives in this inner block, so it is closed before the
                       // completion starts work of its own. Without a manager an empty group takes
                       // its place.
                       const auto group =
                           manager ? manager->OpenEventGroup() : FMLibrary::FMDocument::EventGroup(nullptr);
                       Json::Value sheet;
                       // The item is looked up when the answer arrives, not captured when the
                       // request is sent: a rebuild in between may have destroyed it, and the id
                       // is then simply not found.
                       ZLUlyssesDocument* item = success ? FindDocument(currentId) : nullptr;
                       if (item && ParseAnswerJson(answer, "sheet", sheet) && sheet.isObject()) {
                           item->SetSheetContent(Texts(Array(sheet, "notes")), Texts(Array(sheet, "keywords")),
                                                 apply);
                           if (sheet["changeToken"].isString())
                               item->SetChangeToken(sheet["changeToken"].asString());
                           item->SetLoaded(true);
                       }
                   }
                   // This runs after a failed read or for a vanished item too, so a completion
                   // cannot assume fresh content or even that the item exists.
                   if (completion)
                       completion();
               });
}

ZLUlyssesDocument* ZLUlyssesProject::FindDocument(const std::string& id) const
{
    const auto found = itemsById.find(id);
    return found == itemsById.end() ? nullptr : static_cast<ZLUlyssesDocument*>(found->second);
}

bool ZLUlyssesProject::IsWriteBackQueued(const std::string& id) const
{
    return backgroundQueue.HasTask(kUlyssesTaskLevelWriteBack, id);
}

// The manager answers from the timeline's sync data; a project without one has none.
bool ZLUlyssesProject::IsItemLinked(const std::string& id) const
{
    return manager && manager->IsItemLinked(id);
}

bool ZLUlyssesProject::IsItemIgnored(const std::string& id)
{
    return manager ? manager->IsItemIgnored(id) : IsSpecialItem(id);
}

void ZLUlyssesProject::RemapItem(const std::string& temporaryId, const std::string& newId)
{
    if (manager)
        manager->RemapItemId(temporaryId, newId);
    else
        RemapItemId(temporaryId, newId);
}

// Enters or removes an item and everything below it. Removal compares the pointer as well as the
// id, so an entry that by now belongs to another item with the same id is left alone.
void ZLUlyssesProject::IndexSubtree(ZLSyncItem* item, bool enter)
{
    if (enter)
        itemsById[item->GetId()] = item;
    else if (const auto found = itemsById.find(item->GetId()); found != itemsById.end() && found->second == item)
        itemsById.erase(found);
    for (ZLSyncItem* child : item->GetChildren())
        IndexSubtree(child, enter);
}
