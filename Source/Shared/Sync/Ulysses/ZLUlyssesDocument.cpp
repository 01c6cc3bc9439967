/*
 * Holds one item of the Ulysses tree together with the record of what still has to be written
 * back. Local edits enter through SetProperty, which marks the key as pending, and MarkSynced
 * clears the mark when the confirmed value is still the current one. SetSheetContent works the
 * other way: it stores note values through the base class, so they do not become pending, and
 * fills the map that GetNoteIndex reads. Children are held in two parallel lists, one of plain
 * pointers and one that owns them, and the child methods change both at the same position.
 */
#include "Sync/Ulysses/ZLUlyssesDocument.h"

#include <algorithm>

#include "Library/FMStringUtilities.h"
#include "Library/FMXmlElement.h"

namespace {

constexpr ZLSyncStatus kStatusLoading = 0;
constexpr ZLSyncStatus kStatusUpToDate = 7;
const char* const kBlanks = " \t\r\n";

std::string Trim(const std::string& text)
{
    return FMLibrary::TrimString(text, kBlanks);
}

// Where the note's key ends: the first colon of its first line after at least one
// character; npos when the first line has none.
std::size_t KeyColon(const std::string& note)
{
    // A colon on a later line does not count: in "Intro\nStatus: x" the line ends at 5 and the
    // colon is at 12, so there is no key. The search starts at 1 to skip a leading colon; "Status:
    // x" gives 6.
    const std::size_t lineEnd = note.find_first_of("\r\n");
    const std::size_t colon = note.find(':', 1);
    if (note.empty() || colon == std::string::npos || (lineEnd != std::string::npos && colon > lineEnd))
        return std::string::npos;
    return colon;
}

}

ZLUlyssesDocument::ZLUlyssesDocument() = default;
ZLUlyssesDocument::~ZLUlyssesDocument() = default;

std::unique_ptr<ZLUlyssesDocument> ZLUlyssesDocument::Create(const std::string& id, const std::string& type,
                                                             const PropertyMap& properties, bool loaded,
                                                             bool writeBackSuppressed)
{
    std::unique_ptr<ZLUlyssesDocument> item(new ZLUlyssesDocument());
    item->loaded = loaded;
    item->writeBackSuppressed = writeBackSuppressed;
    item->SetId(id);
    item->binderId = 0;
    for (const auto& [key, value] : properties)
        item->SetProperty(key, value);
    item->SetType(type);
    item->status.status = loaded ? kStatusUpToDate : kStatusLoading;
    item->status.itemId = id;
    return item;
}

void ZLUlyssesDocument::UpdateXmlElement(ZLSyncProject*) {}

void ZLUlyssesDocument::SetProperty(const std::string& key, const std::string& value)
{
    if (GetPropertyValue(key) == value)
        return;
    // A set, so a key edited several times is pending once.
    changedProperties.insert(key);
    ZLSyncItem::SetProperty(key, value);
}

void ZLUlyssesDocument::MarkSynced(const std::string& key, const std::string& value)
{
    // If "Draft" was sent and the value became "Final" before the answer, the two differ and the
    // key stays pending for the newer value.
    if (GetPropertyValue(key) == value)
        changedProperties.erase(key);
}

void ZLUlyssesDocument::SetSheetContent(const std::vector<std::string>& notes,
                                        const std::vector<std::string>& sheetKeywords, bool takeValues)
{
    // Cleared whether or not values are taken, so a key whose note is gone gives -1 afterwards.
    noteIndexByKey.clear();
    if (takeValues)
        ResetProperties();
    // Notes without a key are counted too: with "Intro" and "Status: Draft", Status is at 1. When
    // two notes carry the same key, the later one wins.
    for (std::size_t number = 0; number < notes.size(); ++number) {
        const std::string& note = notes[number];
        const std::size_t colon = KeyColon(note);
        if (colon == std::string::npos)
            continue;
        // The key is the trimmed text before the colon; the value stored below is all the rest of
        // the note, later lines included.
        const std::string key = Trim(note.substr(0, colon));
        noteIndexByKey[key] = static_cast<int>(number);
        // The notes are what Ulysses holds: reading them is no local change.
        if (takeValues)
            ZLSyncItem::SetProperty(key, Trim(note.substr(colon + 1)));
    }
    keywords = sheetKeywords;
    if (takeValues)
        SetProperty("Keywords", FMLibrary::JoinStrings(keywords, "\n"));
}

int ZLUlyssesDocument::GetNoteIndex(const std::string& key) const
{
    const auto found = noteIndexByKey.find(key);
    return found == noteIndexByKey.end() ? -1 : found->second;
}

void ZLUlyssesDocument::SetLoaded(bool isLoaded)
{
    // Passing true leaves the status as it is; only false changes it.
    loaded = isLoaded;
    if (!isLoaded)
        status.status = kStatusLoading;
}

int ZLUlyssesDocument::IndexAmongSameType(const ZLSyncItem* child) const
{
    if (!child)
        return -1;
    // Counts the siblings of the child's type that come before it. For group A, sheet B, group C,
    // sheet D, asking for D counts only B and gives 1. The child is recognised by its id, not by
    // its address.
    int count = 0;
    for (const ZLSyncItem* sibling : children) {
        if (sibling->GetId() == child->GetId())
            return count;
        if (sibling->GetType() == child->GetType())
            ++count;
    }
    return -1;
}

void ZLUlyssesDocument::AppendChild(std::unique_ptr<ZLSyncItem> child)
{
    if (!child)
        return;
    child->SetParent(this);
    // The plain pointer has to be taken before the move, which leaves child null.
    children.push_back(child.get());
    ownedChildren.push_back(std::move(child));
}

void ZLUlyssesDocument::InsertChild(std::unique_ptr<ZLSyncItem> child, int index)
{
    if (!child)
        return;
    child->SetParent(this);
    // A negative index, or one at or past the end, appends: with three children, both -1 and 3
    // give the fourth place.
    if (index < 0 || static_cast<std::size_t>(index) >= children.size()) {
        AppendChild(std::move(child));
        return;
    }
    // One index serves both lists because they keep the same order and length.
    children.insert(children.begin() + index, child.get());
    ownedChildren.insert(ownedChildren.begin() + index, std::move(child));
}

void ZLUlyssesDocument::InsertChild(std::unique_ptr<ZLSyncItem> child, std::unique_ptr<FMLibrary::FMXmlElement>,
                                    int index)
{
    InsertChild(std::move(child), index);
}

std::pair<std::unique_ptr<FMLibrary::FMXmlElement>, std::unique_ptr<ZLSyncItem>>
ZLUlyssesDocument::RemoveChild(ZLSyncItem* child)
{
    if (!child || child->GetParent() != this)
        return {};
    const auto position = std::find(children.begin(), children.end(), child);
    if (position == children.end())
        return {};
    // Both positions are found before either list changes, so a failed search leaves the lists in
    // step.
    const auto ownedPosition = std::find_if(ownedChildren.begin(), ownedChildren.end(),
                                            [child](const auto& owned) { return owned.get() == child; });
    if (ownedPosition == ownedChildren.end())
        return {};
    children.erase(position);
    // Moved out before the erase, which would otherwise destroy the child the caller is to
    // receive.
    std::unique_ptr<ZLSyncItem> owned = std::move(*ownedPosition);
    ownedChildren.erase(ownedPosition);
    return {nullptr, std::move(owned)};
}
