/*
 * Turns the sync record of one project into JSON or XML and back, and edits it in between. Each
 * reader makes an empty record with Create, fills it field by field and hands it over; only a
 * missing id, or in version 1 a missing part, yields no record. Links are read and written by
 * ZLSyncLink and settings by ZLSyncSettings, while this code owns the resulting objects. What a
 * reader does not know is held aside, JSON members through KeepUnknownMembers and XML children in
 * keptXml, and the writer of the same format puts it back after the known parts. The look-ups and
 * edits at the end work on the same lists and sets that the writers walk.
 */
#include "Model/SyncRecords/ZLSyncData.h"

#include <json/value.h>

#include <algorithm>
#include <string_view>

#include <utility>
#include <vector>

#include "Library/ErrorReport.h"
#include "Library/FMDataDictionary.h"
#include "Library/FMStringUtilities.h"
#include "Library/FMXmlAttribute.h"
#include "Library/FMXmlElement.h"
#include "Model/ZLTimeline.h"
#include "Model/ZLJsonMembers.h"
#include "Model/SyncRecords/ZLSyncLink.h"
#include "Model/SyncRecords/ZLSyncSettings.h"

using FMLibrary::FMXmlElement;
using FMLibrary::Guid;

namespace {

// An independent copy of the element with its attributes and children. Walked with a list
// of pending pairs rather than recursion, so no depth of a stored tree can exhaust the stack.
std::unique_ptr<FMXmlElement> CopyElement(const FMXmlElement& source)
{
    // The pending pairs hold plain pointers into both trees, so the source must not change during
    // the walk, and an element of the copy must stay where it is while its parent gains more
    // children.
    auto root = FMXmlElement::Create(source.GetName());
    std::vector<std::pair<const FMXmlElement*, FMXmlElement*>> pending{{&source, root.get()}};
    while (!pending.empty()) {
        // The pair is copied out, not bound by reference, because pop_back destroys the entry and
        // the loop below may reallocate the vector.
        const auto [from, to] = pending.back();
        pending.pop_back();
        to->SetValue(from->GetValue());
        to->SetRaw(from->IsRaw());
        for (const auto& attribute : from->GetAttributes())
            to->AddAttribute(attribute->GetName(), attribute->GetValue());
        // Each child is added to its new parent before it is queued, in source order. Siblings
        // therefore keep their order, although the list is worked off from its end and the last
        // child is filled first.
        for (const auto& child : from->GetChildren())
            pending.emplace_back(child.get(), to->AddChild(child->GetName()));
    }
    return root;
}

// One link that does not read must not keep the whole file from opening: it is left out, and
// why goes into the details, with anything the link's reader noted.
void KeepLinkErrorAsDetail(const ErrorReport& linkError, ErrorReport& error)
{
    // Notes are taken over even when the link did read, so a link with code 0 can still add
    // details. Only the details of the outer error change; its code stays as it was, and the
    // caller still gets its record.
    error.details.insert(error.details.end(), linkError.details.begin(), linkError.details.end());
    if (linkError.code != 0) {
        error.details.push_back(linkError.message + "; the link has been left out");
    }
}

}

ZLSyncData::ZLSyncData(std::string uniqueId) : uniqueId(std::move(uniqueId)) {}

ZLSyncData::~ZLSyncData() = default;

std::unique_ptr<ZLSyncData> ZLSyncData::Create(const std::string& uniqueId)
{
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<ZLSyncData>(new ZLSyncData(uniqueId));
}

namespace {

// The members the JSON writer writes; a file's others are kept. "settings" is kept too, so
// a member that did not read as settings is written back as it was.
constexpr std::string_view kWrittenKeys[] = {"expandedItemsPerTab", "ignoreEvents", "ignoreItems", "ignoreSubtrees",
                                             "lastProjectPath", "links", "uniqueId"};
// A new key has to go in at its place in byte order, or the build stops here. Upper case sorts
// before lower case, and "ignoreEvents" comes before "ignoreItems" because E precedes I.
static_assert(std::ranges::is_sorted(kWrittenKeys), "in byte order, as the JSON library keeps members");

// The children the XML reader reads; the others are written back after them.
constexpr const char* kKnownChildren[] = {"Name",           "LastProjectPath", "IgnoreEvents", "IgnoreSyncItemSubtrees",
                                          "IgnoreSyncItems", "EventItemLinks", "Settings",     "ExpandedItemsPerTab"};

// The texts of an array's string elements; other elements read as absent.
template <class Add>
void ReadTexts(const Json::Value& json, const char* key, Add add)
{
    // A missing member and one that is no array end the same way: add is not called and the
    // caller's set stays empty.
    const Json::Value* list = ZLJsonMembers::Find(json, key);
    if (list == nullptr || !list->isArray())
        return;
    for (const Json::Value& element : *list) {
        if (element.isString())
            add(element.asString());
    }
}

// Keeps document order and duplicates. The callers that fill a set lose both, while the expanded
// items of a tab keep them.
std::vector<std::string> ChildTexts(const FMXmlElement& element, const char* childName)
{
    std::vector<std::string> texts;
    for (const FMXmlElement* child : element.GetChildren(childName))
        texts.push_back(child->GetValue());
    return texts;
}

// Text that does not read as a number counts as 0. The explicit reset makes that hold whatever the
// failed read left in the variable.
int ReadIntOrZero(const std::string& text)
{
    int number = 0;
    if (FMLibrary::ReadLeadingInt(text, number) != FMLibrary::IntReadResult::Ok)
        number = 0;
    return number;
}

// Removes the first link in list order that matches, and destroys it: a pointer to it that
// GetLinks or a Find method gave out earlier is no longer valid. Without a match the list is
// unchanged.
template <class Link>
void EraseFirst(std::vector<std::unique_ptr<ZLSyncLink>>& links, Link matches)
{
    auto found = std::find_if(links.begin(), links.end(), [&](const auto& link) { return matches(*link); });
    if (found != links.end())
        links.erase(found);
}

}  // namespace

std::unique_ptr<ZLSyncData> ZLSyncData::FromJson(const Json::Value& json, ZLTimeline* timeline, ErrorReport& error)
{
    std::string uniqueId;
    if (!ZLJsonMembers::ReadString(json, "uniqueId", uniqueId)) {
        return error.Fail(3, "Sync Data missing uniqueId");
    }
    auto data = Create(uniqueId);
    // Unknown members are set aside from the untouched input. Because "settings" is not a written
    // key it is among them, whether or not it reads as settings further down.
    data->KeepUnknownMembers(json, kWrittenKeys);
    ZLJsonMembers::ReadString(json, "lastProjectPath", data->lastProjectPath);
    ReadTexts(json, "ignoreEvents", [&](const std::string& text) { data->ignoreEvents.insert(Guid(text)); });
    ReadTexts(json, "ignoreItems", [&](const std::string& text) { data->ignoreItems.insert(text); });
    ReadTexts(json, "ignoreSubtrees", [&](const std::string& text) { data->ignoreSubtrees.insert(text); });
    if (const Json::Value* links = ZLJsonMembers::Find(json, "links"); links && links->isArray()) {
        for (const Json::Value& item : *links) {
            // A fresh report for each link keeps the failure of one from being counted against the
            // next. It is passed on after a success too, since the link's reader may have left
            // notes.
            ErrorReport linkError;
            if (auto link = ZLSyncLink::FromJson(item, timeline, linkError)) {
                data->links.push_back(std::move(link));
            }
            KeepLinkErrorAsDetail(linkError, error);
        }
    }
    // Anything but an object leaves the settings null, which GetSettings reports as not set.
    if (const Json::Value* settings = ZLJsonMembers::Find(json, "settings"); settings && settings->isObject()) {
        data->settings = ZLSyncSettings::FromJson(*settings);
    }
    const Json::Value* tabs = ZLJsonMembers::Find(json, "expandedItemsPerTab");
    if (tabs != nullptr && tabs->isObject()) {
        for (auto tab = tabs->begin(); tab != tabs->end(); ++tab) {
            int number = 0;
            // A tab that is not numbered cannot be asked for: it is left out.
            if (FMLibrary::ReadLeadingInt(tab.name(), number) != FMLibrary::IntReadResult::Ok)
                continue;
            // Two names can give the same number, and then the later one replaces the earlier:
            // {"02": ["a"], "2": ["b"]} leaves tab 2 with "b" alone. Without the clear it would
            // hold both.
            std::vector<std::string>& ids = data->expandedItemsPerTab[number];
            ids.clear();
            // The entry exists by now, so a numbered tab whose value is no array is remembered as
            // a tab with nothing expanded.
            if (!tab->isArray())
                continue;
            for (const Json::Value& id : *tab) {
                if (id.isString())
                    ids.push_back(id.asString());
            }
        }
    }
    return data;
}

std::unique_ptr<ZLSyncData> ZLSyncData::FromXml(const FMXmlElement& element, ZLTimeline* timeline, ErrorReport& error)
{
    const FMXmlElement* name = element.GetChild("Name");
    if (name == nullptr) {
        return error.Fail(1, "ZLSyncData missing Name element");
    }
    // Only this reader replaces an empty name; FromJson takes the id as it stands.
    auto data = Create(name->GetValue().empty() ? "ulysses" : name->GetValue());
    if (const FMXmlElement* path = element.GetChild("LastProjectPath")) {
        data->lastProjectPath = path->GetValue();
    }
    if (const FMXmlElement* events = element.GetChild("IgnoreEvents")) {
        for (const std::string& text : ChildTexts(*events, "EventGUID"))
            data->ignoreEvents.insert(Guid(text));
        // Older files named events by integer ids.
        for (const std::string& text : ChildTexts(*events, "EventID")) {
            // Both spellings end up in one set, and ToXml writes GUIDs only, so the integer ids
            // are gone after the next save. Without a timeline each of them becomes the default
            // Guid, and the set holds that once.
            const int legacyId = ReadIntOrZero(text);
            data->ignoreEvents.insert(timeline ? timeline->GetEventGuidForLegacyId(legacyId) : Guid());
        }
    }
    if (const FMXmlElement* subtrees = element.GetChild("IgnoreSyncItemSubtrees")) {
        // The texts belong to a temporary vector that lives as long as the loop, so they can be
        // moved out of it.
        for (std::string& text : ChildTexts(*subtrees, "ItemID"))
            data->ignoreSubtrees.insert(std::move(text));
    }
    if (const FMXmlElement* items = element.GetChild("IgnoreSyncItems")) {
        for (std::string& text : ChildTexts(*items, "ItemID"))
            data->ignoreItems.insert(std::move(text));
    }
    if (const FMXmlElement* links = element.GetChild("EventItemLinks")) {
        for (const FMXmlElement* item : links->GetChildren("Link")) {
            // As in FromJson, each link gets its own report, and a link that does not read costs
            // only itself.
            ErrorReport linkError;
            if (auto link = ZLSyncLink::FromXml(*item, timeline, linkError)) {
                data->links.push_back(std::move(link));
            }
            KeepLinkErrorAsDetail(linkError, error);
        }
    }
    if (const FMXmlElement* settings = element.GetChild("Settings")) {
        data->settings = ZLSyncSettings::FromXml(*settings, timeline);
    }
    if (const FMXmlElement* tabs = element.GetChild("ExpandedItemsPerTab")) {
        for (const FMXmlElement* tab : tabs->GetChildren("Tab")) {
            // A tab without "Index" is skipped, but one whose index is no number is taken as tab
            // 0, unlike in FromJson. If two tabs give the same number, the later list replaces the
            // earlier.
            const auto* index = tab->GetAttribute("Index");
            if (index == nullptr)
                continue;
            data->expandedItemsPerTab[ReadIntOrZero(index->GetValue())] = ChildTexts(*tab, "Item");
        }
    }
    // Looks for an unknown child first, so that the tree is copied only when there is something to
    // keep. Otherwise keptXml stays null and ToXml adds nothing.
    bool unknownChildren = false;
    for (const auto& child : element.GetChildren()) {
        unknownChildren = unknownChildren || std::ranges::find_if(kKnownChildren, [&](const char* known) {
                                                 return child->GetName() == known;
                                             }) == std::end(kKnownChildren);
    }
    if (unknownChildren) {
        // The whole element is copied and then stripped of the known children, which leaves the
        // unknown ones in their original order. A name added to what this reader reads must be
        // added to kKnownChildren as well, or ToXml would write that child twice.
        data->keptXml = CopyElement(element);
        for (const char* read : kKnownChildren) {
            // GetChild finds one child at a time, so the loop goes on until no child of that name
            // is left, repeated ones included.
            while (FMXmlElement* child = data->keptXml->GetChild(read)) {
                data->keptXml->RemoveChild(child);
            }
        }
    }
    return data;
}

// There is no error report here: a null result is the only sign of failure, and links that do not
// read are passed over silently.
std::unique_ptr<ZLSyncData> ZLSyncData::FromVersion1Xml(const FMXmlElement& element, ZLTimeline* timeline)
{
    const auto* name = element.GetAttribute("Name");
    const FMXmlElement* dictionaryElement = element.GetChild("ExportDictionary");
    const FMXmlElement* narrativeElements = element.GetChild("NarrativeElements");
    if (name == nullptr || dictionaryElement == nullptr || narrativeElements == nullptr)
        return nullptr;
    FMLibrary::FMDataDictionary dictionary;
    dictionary.FromXml(*dictionaryElement);
    const FMLibrary::FMData dateFormat = dictionary.GetValue("LAST_DATE_FORMAT");
    // The date format is required because the settings are built from it.
    if (!dateFormat.HasValue())
        return nullptr;
    auto data = Create(name->GetValue());
    data->settings = ZLSyncSettings::CreateVersion1Defaults(dateFormat.GetString());
    for (const FMXmlElement* narrativeElement : narrativeElements->GetChildren("NarrativeElement")) {
        if (auto link = ZLSyncLink::FromVersion1Xml(*narrativeElement, timeline))
            data->links.push_back(std::move(link));
    }
    if (data->links.empty())
        return nullptr;
    return data;
}

// The document path is not used in XML. The containers are written even when they are empty; only
// "Settings" depends on there being something to write.
std::unique_ptr<FMXmlElement> ZLSyncData::ToXml(const std::string&)
{
    auto element = FMXmlElement::Create("SyncData");
    element->AddChild("Name", uniqueId);
    element->AddChild("LastProjectPath", lastProjectPath);
    FMXmlElement* events = element->AddChild("IgnoreEvents");
    for (const Guid& eventId : ignoreEvents)
        events->AddChild("EventGUID", eventId.ToString());
    FMXmlElement* subtrees = element->AddChild("IgnoreSyncItemSubtrees");
    for (const std::string& id : ignoreSubtrees)
        subtrees->AddChild("ItemID", id);
    FMXmlElement* items = element->AddChild("IgnoreSyncItems");
    for (const std::string& id : ignoreItems)
        items->AddChild("ItemID", id);
    FMXmlElement* linkElements = element->AddChild("EventItemLinks");
    for (const auto& link : links)
        linkElements->AddChild(link->ToXml());
    if (settings)
        element->AddChild(settings->ToXml());
    FMXmlElement* tabs = element->AddChild("ExpandedItemsPerTab");
    for (const auto& [tab, ids] : expandedItemsPerTab) {
        FMXmlElement* tabElement = tabs->AddChild("Tab");
        tabElement->AddAttribute("Index", std::to_string(tab));
        for (const std::string& id : ids)
            tabElement->AddChild("Item", id);
    }
    // What a newer version wrote stays with the record.
    if (keptXml) {
        // The kept children are copied, not handed over, so the record still has them for the next
        // call. They go last, and a later FromXml finds them unknown again and keeps them once
        // more.
        for (const auto& child : keptXml->GetChildren())
            element->AddChild(CopyElement(*child));
    }
    return element;
}

Json::Value ZLSyncData::ToJson(const std::string& documentPath)
{
    using ZLJsonMembers::Member;
    Json::Value json(Json::objectValue);
    Member(json, "uniqueId") = uniqueId;
    Member(json, "lastProjectPath") = lastProjectPath;
    // The assignment returns the slot inside json, so the reference fills the array in place. The
    // same pattern serves the other lists below.
    Json::Value& events = Member(json, "ignoreEvents") = Json::Value(Json::arrayValue);
    for (const Guid& eventId : ignoreEvents)
        events.append(eventId.ToString());
    Json::Value& subtrees = Member(json, "ignoreSubtrees") = Json::Value(Json::arrayValue);
    for (const std::string& id : ignoreSubtrees)
        subtrees.append(id);
    Json::Value& items = Member(json, "ignoreItems") = Json::Value(Json::arrayValue);
    for (const std::string& id : ignoreItems)
        items.append(id);
    Json::Value& list = Member(json, "links") = Json::Value(Json::arrayValue);
    for (const auto& link : links)
        list.append(link->ToJson(documentPath));
    Json::Value& tabs = Member(json, "expandedItemsPerTab") = Json::Value(Json::objectValue);
    for (const auto& [tab, ids] : expandedItemsPerTab) {
        // JSON member names are texts, so tab 3 is stored under "3", which FromJson turns back
        // into the number.
        Json::Value& tabIds = tabs[std::to_string(tab)] = Json::Value(Json::arrayValue);
        for (const std::string& id : ids)
            tabIds.append(id);
    }
    if (settings)
        Member(json, "settings") = settings->ToJson(documentPath);
    // Has to come after the settings are written: the kept members may hold the "settings" of the
    // file that was read, and the record's own settings take precedence over it.
    AddKeptMembers(json);
    return json;
}

// The former settings are destroyed, and with them what an earlier GetSettings pointed to. Null
// leaves the record without settings.
void ZLSyncData::SetSettings(std::unique_ptr<ZLSyncSettings> newSettings) { settings = std::move(newSettings); }

// The record still owns the links. The pointers survive the adding of further links, since the
// list holds each link by pointer, but not the removal of their own link.
std::vector<ZLSyncLink*> ZLSyncData::GetLinks() const
{
    std::vector<ZLSyncLink*> list;
    list.reserve(links.size());
    for (const auto& link : links) {
        list.push_back(link.get());
    }
    return list;
}

// Walks the list from the front, so among links with the same item the oldest entry wins. Null
// when none matches.
ZLSyncLink* ZLSyncData::FindLinkByItemId(const std::string& itemId) const
{
    for (const auto& link : links) {
        if (link->GetItemId() == itemId) {
            return link.get();
        }
    }
    return nullptr;
}

ZLSyncLink* ZLSyncData::FindLinkByEventId(const Guid& eventId) const
{
    for (const auto& link : links) {
        if (link->GetEventId() == eventId) {
            return link.get();
        }
    }
    return nullptr;
}

// A second link for the same item is hidden behind the first: after AddLink("a", X) and
// AddLink("a", Y), FindLinkByItemId("a") gives X's link, and Y's only once X's is removed. The
// result is true in every case.
bool ZLSyncData::AddLink(const std::string& itemId, const Guid& eventId)
{
    links.push_back(ZLSyncLink::Create(itemId, eventId));
    return true;
}

bool ZLSyncData::RemoveLinkByItemId(const std::string& itemId)
{
    // EraseFirst does not tell whether it found anything, so the sizes before and after are
    // compared.
    const size_t before = links.size();
    EraseFirst(links, [&](const ZLSyncLink& link) { return link.GetItemId() == itemId; });
    return links.size() != before;
}

bool ZLSyncData::RemoveLinkByEventId(const Guid& eventId)
{
    const size_t before = links.size();
    EraseFirst(links, [&](const ZLSyncLink& link) { return link.GetEventId() == eventId; });
    return links.size() != before;
}

// Setting the same state twice changes nothing, since the ids are a set and erasing an absent one
// has no effect. The two methods below work alike.
void ZLSyncData::SetItemIgnored(const std::string& itemId, bool ignored)
{
    if (ignored)
        ignoreItems.insert(itemId);
    else
        ignoreItems.erase(itemId);
}

// Only the id of the subtree's root is stored, not those of the items under it. It is independent
// of SetItemIgnored: an id may be in both sets, and clearing one leaves the other.
void ZLSyncData::SetSubtreeIgnored(const std::string& itemId, bool ignored)
{
    if (ignored)
        ignoreSubtrees.insert(itemId);
    else
        ignoreSubtrees.erase(itemId);
}

void ZLSyncData::SetEventIgnored(const Guid& eventId, bool ignored)
{
    if (ignored)
        ignoreEvents.insert(eventId);
    else
        ignoreEvents.erase(eventId);
}

void ZLSyncData::ReplaceItemId(const std::string& oldId, const std::string& newId)
{
    // The link is changed in place, so it keeps its position, its event and its synced values.
    // Further links with the old id are not touched.
    if (ZLSyncLink* link = FindLinkByItemId(oldId))
        link->SetItemId(newId);
    for (std::set<std::string>* ids : {&ignoreItems, &ignoreSubtrees}) {
        // The new id goes in only if the old one was there, so an item that was not ignored does
        // not become ignored by getting a new id.
        if (ids->erase(oldId) != 0)
            ids->insert(newId);
    }
    for (auto& [tab, ids] : expandedItemsPerTab) {
        // Takes the first occurrence in each tab: with "a" becoming "x", the list a, b, c turns
        // into b, c, x. Tabs without the old id are left as they are.
        auto found = std::find(ids.begin(), ids.end(), oldId);
        if (found == ids.end())
            continue;
        ids.erase(found);
        ids.push_back(newId);
    }
}
