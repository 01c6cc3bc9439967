// Local item changes and operations, mirrored to Ulysses through queued actions, and the
// project's settings and field choices.
#include <json/value.h>

#include <memory>
#include <string>
#include <vector>

#include "Library/FMStringUtilities.h"
#include "Library/FMXmlElement.h"
#include "Library/Guid.h"
#include "Model/SyncRecords/ZLSyncSettings.h"
#include "Sync/Ulysses/ZLUlyssesDocument.h"
#include "Sync/Ulysses/ZLUlyssesProject.h"
#include "Sync/ZLSyncItem.h"
#include "Sync/ZLSyncManager.h"

namespace {

// CreateSettingsFromJson compares with this same text to leave a field out of the mapping, so the
// choices offered and the test must stay in step.
const char* const kNone = "None";
const char* const kScopedNote = "Scoped Note";

bool IsGroupType(const std::string& type)
{
    return type == "group" || type == "folder";
}

// Walks from the item up to its root, counting the item itself as inside. A null item gives false,
// so DeleteItem can pass an unset Inbox reference.
bool IsInSubtree(const ZLSyncItem* item, const ZLSyncItem* root)
{
    for (; item; item = item->GetParent()) {
        if (item == root)
            return true;
    }
    return false;
}

// The value is the same for every note field; which note is meant comes from the field's
// displayName, which CreateSettingsFromJson uses as the key of the mapping.
ZLSyncProject::FieldOptions NoteChoices(const std::string& displayName)
{
    return {{kNone, kNone}, {displayName, kScopedNote}};
}

}

// ---- Write-back of changed properties ----

void ZLUlyssesProject::WriteItemChanges(ZLSyncItem* item)
{
    auto* document = dynamic_cast<ZLUlyssesDocument*>(item);
    // The cast gives null for a null item as well as for one of another class. Suppressed items
    // are left out here, so changes made to them queue nothing.
    if (!document || document->IsWriteBackSuppressed())
        return;
    // The task carries the id and not the pointer, because the item may be gone by the time the
    // task runs.
    const std::string id = document->GetId();
    backgroundQueue.AddTask(kUlyssesTaskLevelWriteBack, id, [this, id] { WriteBackItem(id); });
    progressChanged = true;
}

void ZLUlyssesProject::WriteBackItem(const std::string& id)
{
    // Read first: the keyword and note comparisons need the sheet as Ulysses holds it now.
    ReadSheet(id, false, [this, id] { WriteChangedProperties(id); });
}

void ZLUlyssesProject::WriteChangedProperties(const std::string& id)
{
    // The item may have gone while its sheet was read: then there is nothing to write.
    auto* item = dynamic_cast<ZLUlyssesDocument*>(FindItem(id));
    if (!item)
        return;
    // Title and Keywords have actions of their own; any other property name is taken as the name
    // of a note.
    for (const std::string& name : item->GetChangedProperties()) {
        if (name == "Title")
            WriteTitle(item);
        else if (name == "Keywords")
            WriteKeywords(item);
        else
            WriteNoteProperty(item, name);
    }
}

void ZLUlyssesProject::WriteTitle(ZLUlyssesDocument* item)
{
    const std::string id = item->GetId();
    const std::string itemTitle = item->GetTitle();
    // The title is captured as sent, so the answer marks that text as synced and not whatever the
    // item holds by then. The refresh follows a failure as well as a success.
    const AnswerHandler handler = [this, id, itemTitle](bool success, const AnswerParameters&) {
        if (success) {
            if (auto* written = FindDocument(id))
                written->MarkSynced("Title", itemTitle);
        }
        Refresh();
    };
    // Groups and sheets are renamed by different actions. ItemType has turned a listed "group"
    // into "folder", so testing for "group" alone would send such items down the sheet path.
    if (IsGroupType(item->GetType())) {
        SendAction("set-group-title", {{"group", id}, {"title", itemTitle}}, handler);
        return;
    }
    // A sheet whose title type is not known, such as one created locally and not listed yet, is
    // sent as "comment".
    const std::string titleType = item->GetTitleType().empty() ? "comment" : item->GetTitleType();
    SendAction("set-sheet-title", {{"sheet", id}, {"title", itemTitle}, {"type", titleType}}, handler);
}

// Compares the wanted keywords with those just read and sends the difference. With a, b, b in
// Ulysses and b, c wanted, the first b is matched, so kept is b, add is c and remove is a, b.
// Removal is sent first and marks "b" as synced; attaching then marks "b" and "c", one per line.
void ZLUlyssesProject::WriteKeywords(ZLUlyssesDocument* item)
{
    const std::vector<std::string> wanted = FMLibrary::SplitString(item->GetPropertyValue("Keywords"), "\n,");
    std::vector<std::string> current = item->GetKeywords();
    // Each current keyword can be matched once. Without these marks, a keyword wanted twice but
    // present once would match both times and the second would not be added.
    std::vector<bool> used(current.size(), false);
    std::vector<std::string> kept;
    std::vector<std::string> add;
    for (const std::string& piece : wanted) {
        bool matched = false;
        for (std::size_t i = 0; i < current.size() && !matched; ++i) {
            if (!used[i] && current[i] == piece) {
                used[i] = true;
                matched = true;
            }
        }
        (matched ? kept : add).push_back(piece);
    }
    std::vector<std::string> remove;
    for (std::size_t i = 0; i < current.size(); ++i) {
        if (!used[i])
            remove.push_back(current[i]);
    }

    const std::string id = item->GetId();
    if (!remove.empty()) {
        // After the removal alone the sheet holds just the kept keywords, so these are what gets
        // marked, not the full wanted list. If attaching then fails, the record still tells what
        // was reached.
        const std::string keptText = FMLibrary::JoinStrings(kept, "\n");
        SendAction("remove-keywords", {{"id", id}, {"keywords", FMLibrary::JoinStrings(remove, ",")}},
                   [this, id, keptText](bool success, const AnswerParameters&) {
                       if (auto* written = success ? FindDocument(id) : nullptr)
                           written->MarkSynced("Keywords", keptText);
                   });
    }
    if (!add.empty()) {
        const std::string wantedText = FMLibrary::JoinStrings(wanted, "\n");
        SendAction("attach-keywords", {{"id", id}, {"keywords", FMLibrary::JoinStrings(add, ",")}},
                   [this, id, wantedText](bool success, const AnswerParameters&) {
                       if (auto* written = success ? FindDocument(id) : nullptr)
                           written->MarkSynced("Keywords", wantedText);
                   });
    }
}

void ZLUlyssesProject::WriteNoteProperty(ZLUlyssesDocument* item, const std::string& name)
{
    const std::string value = item->GetPropertyValue(name);
    // The property name becomes the first part of the note's text. "Status" with the value "Draft"
    // gives "Status: Draft"; a value with a line break starts on a line of its own below
    // "Status:".
    const std::string text = name + (FMLibrary::ContainsAnyOf(value, "\r\n") ? ":\n" : ": ") + value;
    const std::string id = item->GetId();
    const AnswerHandler handler = [this, id, name, value](bool success, const AnswerParameters&) {
        if (auto* written = success ? FindDocument(id) : nullptr)
            written->MarkSynced(name, value);
    };
    // A negative index means the sheet has no note for this name, so one is attached; otherwise
    // that note is replaced in place. The index comes from the notes as last read, which is why
    // WriteBackItem reads the sheet first.
    const int index = item->GetNoteIndex(name);
    if (index < 0)
        SendAction("attach-note", {{"id", id}, {"text", text}}, handler);
    else
        SendAction("update-note", {{"id", id}, {"index", std::to_string(index)}, {"text", text}}, handler);
}

void ZLUlyssesProject::SetItemTitle(ZLSyncItem* item, const std::string& itemTitle)
{
    if (item)
        item->SetTitle(itemTitle);
}

void ZLUlyssesProject::SetItemProperty(ZLSyncItem* item, const std::string& key, const std::string& value)
{
    if (item)
        item->SetProperty(key, value);
}

// ---- Creating items ----

void ZLUlyssesProject::CreateItemAt(const PropertyMap& properties, const std::string& parentId, int index,
                                    ItemCompletion completion)
{
    CreateLocalItem(properties, parentId, index, false, completion);
}

void ZLUlyssesProject::CreateItem(const PropertyMap& properties, const std::string& parentId,
                                  ItemCompletion completion)
{
    // The index -1 stands for the end: CreateLocalItem appends for any negative value.
    CreateLocalItem(properties, parentId, -1, false, completion);
}

void ZLUlyssesProject::CreateFolder(const PropertyMap& properties, const std::string& parentId,
                                    ItemCompletion completion)
{
    CreateLocalItem(properties, parentId, -1, true, completion);
}

void ZLUlyssesProject::CreateLocalItem(const PropertyMap& properties, const std::string& parentId, int index,
                                       bool folder, const ItemCompletion& completion)
{
    // Without a parent there is nowhere to put the item, locally or in Ulysses.
    ZLSyncItem* parent = FindItem(parentId);
    if (!parent)
        return;
    // Until Ulysses answers with an id of its own, the item goes by this one. ReceiveCreation
    // exchanges it.
    const std::string temporaryId = FMLibrary::Guid::NewGuidString();
    // It reaches Ulysses through its creation, not through a write-back.
    std::unique_ptr<ZLSyncItem> item =
        ZLUlyssesDocument::Create(temporaryId, folder ? "folder" : "document", properties, true, true);
    // The pointer is entered before ownership passes to the parent, since item is null after the
    // move.
    itemsById[temporaryId] = item.get();
    if (index >= 0)
        parent->InsertChild(std::move(item), index);
    else
        parent->AppendChild(std::move(item));
    // The caller gets the temporary id at once, before anything is sent, and so can work with the
    // item while its creation is still queued.
    if (completion)
        completion(temporaryId);
    backgroundQueue.AddTask(kUlyssesTaskLevelItemOperation, temporaryId, [this, temporaryId, folder] {
        if (folder)
            SendNewGroup(temporaryId);
        else
            SendNewSheet(temporaryId);
    });
    progressChanged = true;
}

// The parent and index are looked up when the task runs, so an item moved locally in the meantime
// is created where it stands now. The text is sent empty; title, keywords and notes follow through
// the write-back in ReceiveCreation.
void ZLUlyssesProject::SendNewSheet(const std::string& temporaryId)
{
    std::string parentId;
    int index = 0;
    // An item deleted before its creation went out has nothing to send.
    if (!GetItemLocation(temporaryId, parentId, index))
        return;
    SendAction("new-sheet",
               {{"text", ""}, {"group", GetCurrentItemId(parentId)}, {"index", std::to_string(index)}},
               [this, temporaryId](bool success, const AnswerParameters& answer) {
                   ReceiveCreation(temporaryId, success, answer);
               });
}

void ZLUlyssesProject::SendNewGroup(const std::string& temporaryId)
{
    std::string parentId;
    int index = 0;
    ZLSyncItem* item = GetItemLocation(temporaryId, parentId, index);
    if (!item)
        return;
    // Unlike a new sheet, a group is created with its title. The parent goes through
    // GetCurrentItemId because it may itself have been created locally and received its real id
    // since.
    SendAction("new-group",
               {{"name", item->GetTitle()}, {"parent", GetCurrentItemId(parentId)}, {"index", std::to_string(index)}},
               [this, temporaryId](bool success, const AnswerParameters& answer) {
                   ReceiveCreation(temporaryId, success, answer);
               });
}

void ZLUlyssesProject::ReceiveCreation(const std::string& temporaryId, bool success, const AnswerParameters& answer)
{
    const auto group = manager ? manager->OpenEventGroup() : FMLibrary::FMDocument::EventGroup(nullptr);
    const auto target = answer.find("targetId");
    // Without Ulysses' id the item keeps its own: remapping it to nothing would lose it.
    if (success && target != answer.end() && !target->second.empty()) {
        // The remapping must come before the write-back, which looks the item up under the new id
        // and would otherwise find nothing to write.
        RemapItem(temporaryId, target->second);
        WriteBackItem(target->second);
    }
    // The update and the refresh are requested after a failed creation too.
    if (manager)
        manager->RequestSyncDataUpdate();
    Refresh();
}

// ---- Moving, deleting and restoring ----

bool ZLUlyssesProject::InsertDetachedItem(std::unique_ptr<ZLSyncItem> item,
                                          std::unique_ptr<FMLibrary::FMXmlElement> element,
                                          const std::string& parentId, int index)
{
    ZLSyncItem* parent = FindItem(parentId);
    if (!parent || !item)
        return false;
    parent->InsertChild(std::move(item), std::move(element), index);
    return true;
}

void ZLUlyssesProject::MoveItem(const std::string& id, const std::string& parentId, int index)
{
    // Special items are refused here, as they are in DeleteItem and RestoreFromTrash, before
    // anything in the tree changes.
    if (IsSpecialItem(id))
        return;
    ZLSyncItem* item = FindItem(id);
    ZLSyncItem* oldParent = item ? item->GetParent() : nullptr;
    ZLSyncItem* newParent = FindItem(parentId);
    // An item cannot go into itself or below itself: it would leave the tree for good.
    if (!oldParent || !newParent || IsInSubtree(newParent, item))
        return;
    // The old place is noted before the item is removed, since it can no longer be worked out
    // afterwards. SendMove needs it to tell a move down within the same parent from the others.
    const std::string oldParentId = oldParent->GetId();
    const int oldIndex = static_cast<ZLUlyssesDocument*>(oldParent)->IndexAmongSameType(item);
    auto [element, detached] = oldParent->RemoveChild(item);
    if (!detached)
        return;
    // The element that RemoveChild handed back goes in again with its item. From here the new
    // parent owns the item, so the pointer used below is still valid.
    InsertDetachedItem(std::move(detached), std::move(element), parentId, index);
    const std::string itemId = item->GetId();
    backgroundQueue.AddTask(kUlyssesTaskLevelItemOperation, itemId,
                            [this, itemId, oldParentId, oldIndex] { SendMove(itemId, oldParentId, oldIndex); });
    progressChanged = true;
}

void ZLUlyssesProject::SendMove(const std::string& id, const std::string& oldParentId, int oldIndex)
{
    ZLSyncItem* item = FindItem(id);
    ZLSyncItem* parent = item ? item->GetParent() : nullptr;
    if (!item) {
        // Deleted after the move was queued: the one task under its id sends the deletion.
        if (trashedItems.count(GetCurrentItemId(id)))
            SendTrash(id);
        return;
    }
    if (!parent)
        return;
    const int newIndex = static_cast<ZLUlyssesDocument*>(parent)->IndexAmongSameType(item);
    // Within one parent the index sent counts the item's old place too, so a move down needs one
    // more. With A, B, C and A moved to the end, oldIndex is 0 and newIndex 2, so 3 is sent; C
    // moved to the front sends 0. An empty oldParentId, as after a restore, matches no parent and
    // sends newIndex as it is.
    const int sentIndex = parent->GetId() == oldParentId && newIndex > oldIndex ? newIndex + 1 : newIndex;
    SendAction("move",
               {{"id", GetCurrentItemId(id)},
                {"targetGroup", GetCurrentItemId(parent->GetId())},
                {"index", std::to_string(sentIndex)}},
               [this](bool, const AnswerParameters&) { Refresh(); });
}

void ZLUlyssesProject::MoveItemToTrash(const std::string& id)
{
    DeleteItem(id);
}

void ZLUlyssesProject::DeleteItem(const std::string& id)
{
    if (IsSpecialItem(id))
        return;
    ZLSyncItem* item = FindItem(id);
    ZLSyncItem* parent = item ? item->GetParent() : nullptr;
    if (!parent)
        return;
    // The returned pointer owns the item from here on. Keeping it alive is what lets the raw item
    // pointer be used down to the handover to trashedItems.
    auto [element, detached] = parent->RemoveChild(item);
    if (!detached)
        return;
    // No lookup may reach a trashed item, nor the Inbox reference, nor the item its old parent,
    // which a rebuild may destroy.
    detached->SetParent(nullptr);
    IndexSubtree(item, false);
    // The Inbox need not be the deleted item itself: it may lie anywhere below it, and its
    // reference has to go in that case too.
    if (IsInSubtree(inboxItem, item))
        inboxItem = nullptr;
    const std::string itemId = item->GetId();
    // The whole subtree is kept, so RestoreFromTrash can put it back with its children without
    // asking Ulysses for them.
    trashedItems[itemId] = std::move(detached);
    backgroundQueue.AddTask(kUlyssesTaskLevelItemOperation, itemId, [this, itemId] { SendTrash(itemId); });
    progressChanged = true;
}

void ZLUlyssesProject::SendTrash(const std::string& id)
{
    if (!trashedItems.count(id)) {
        // Restored before the deletion went out: the one task under its id puts it in place.
        if (FindItem(id))
            SendMove(id, std::string(), 0);
        return;
    }
    SendAction("trash", {{"id", GetCurrentItemId(id)}}, [this](bool, const AnswerParameters&) { Refresh(); });
}

void ZLUlyssesProject::RestoreFromTrash(const std::string& id, const std::string& parentId, int index)
{
    // The parent is checked before the item leaves trashedItems. If it were missing later,
    // InsertDetachedItem would refuse and the item would be destroyed with its pointer.
    if (IsSpecialItem(id) || !FindItem(parentId))
        return;
    const auto trashed = trashedItems.find(id);
    if (trashed == trashedItems.end())
        return;
    std::unique_ptr<ZLSyncItem> item = std::move(trashed->second);
    trashedItems.erase(trashed);
    // The raw pointer is kept because ownership moves on to the new parent. The index gets the
    // children back as well as the item, undoing what DeleteItem removed.
    ZLSyncItem* restored = item.get();
    IndexSubtree(restored, true);
    InsertDetachedItem(std::move(item), nullptr, parentId, index);
    backgroundQueue.AddTask(kUlyssesTaskLevelItemOperation, id, [this, id] { SendMove(id, std::string(), 0); });
    progressChanged = true;
}

// The unnamed parameters have no part in a restore here: the kept item still has its own type and
// properties.
void ZLUlyssesProject::RestoreItem(const std::string& id, int, const std::string& parentId, int index,
                                   const std::string&, const PropertyMap&)
{
    RestoreFromTrash(id, parentId, index);
}

ZLSyncItem* ZLUlyssesProject::GetItemLocation(const std::string& id, std::string& parentId, int& index)
{
    return LocateItem(id, parentId, index);
}

// ---- Settings and field choices ----

std::unique_ptr<ZLSyncSettings> ZLUlyssesProject::CreateDefaultSettings()
{
    return ZLSyncSettings::Create({{"Title", "title"}}, "yyyy-mm-dd", true);
}

// Builds the mapping from project field to the element's name. An element with value "Scoped
// Note", displayName "Due" and name "due" gives "Due" mapped to "due"; with value "Keywords" the
// key is "Keywords" whatever the displayName. Anything but an object gives an empty mapping and
// false for the flag.
std::unique_ptr<ZLSyncSettings> ZLUlyssesProject::CreateSettingsFromJson(const Json::Value& json)
{
    auto text = [](const Json::Value& element, const char* key) {
        const Json::Value& value = element[key];
        return value.isString() ? value.asString() : std::string();
    };
    ZLSyncSettings::MappingTable mapping;
    bool autoIgnoreNonText = false;
    if (json.isObject()) {
        const Json::Value& fields = json["fields"];
        // Both branches give a value and not a reference into json, and the range-for keeps that
        // value alive for the whole loop. A missing or mistyped list is thus walked as an empty
        // one.
        for (const Json::Value& element : fields.isArray() ? fields : Json::Value(Json::arrayValue)) {
            if (!element.isObject())
                continue;
            const std::string value = text(element, "value");
            if (value == kNone)
                continue;
            const std::string projectField =
                value == "Keywords" || value == "Title" ? value : text(element, "displayName");
            // A field without a name could never be found again.
            if (projectField.empty())
                continue;
            // Two elements with the same project field leave one entry, the later name replacing
            // the earlier.
            mapping[projectField] = text(element, "name");
        }
        const Json::Value& flag = json["autoIgnoreNonText"];
        autoIgnoreNonText = flag.isBool() && flag.asBool();
    }
    return ZLSyncSettings::Create(mapping, "%d %b %Y", autoIgnoreNonText);
}

ZLSyncProject::FieldOptions ZLUlyssesProject::GetTitleFieldOptions(const std::string&, const std::string&)
{
    return {{kNone, kNone}, {"Title", "Title"}};
}

ZLSyncProject::FieldOptions ZLUlyssesProject::GetTagsFieldOptions(const std::string&, const std::string&)
{
    return {{kNone, kNone}, {"Keywords", "Keywords"}};
}

ZLSyncProject::FieldOptions ZLUlyssesProject::GetLinksFieldOptions(const std::string&, const std::string&)
{
    return {{kNone, kNone}};
}

ZLSyncProject::FieldOptions ZLUlyssesProject::GetDateFieldOptions(bool, const std::string&,
                                                                  const std::string& displayName)
{
    // This one is written out because its first parameter is a bool; the macro below covers the
    // field kinds that take two strings.
    return NoteChoices(displayName);
}

// The expansions differ in the method name alone. A field kind that needs other choices has to
// leave this list and get a body of its own, as title, tags and links have.
#define ZL_NOTE_CHOICES(Name)                                                                                  \
    ZLSyncProject::FieldOptions ZLUlyssesProject::Name(const std::string&, const std::string& displayName)     \
    {                                                                                                          \
        return NoteChoices(displayName);                                                                       \
    }
ZL_NOTE_CHOICES(GetColorFieldOptions)
ZL_NOTE_CHOICES(GetTextFieldOptions)
ZL_NOTE_CHOICES(GetNumberFieldOptions)
ZL_NOTE_CHOICES(GetBooleanFieldOptions)
ZL_NOTE_CHOICES(GetListFieldOptions)
ZL_NOTE_CHOICES(GetNotesFieldOptions)
ZL_NOTE_CHOICES(GetMultiEntityRoleFieldOptions)
ZL_NOTE_CHOICES(GetEntityRoleFieldOptions)
#undef ZL_NOTE_CHOICES
