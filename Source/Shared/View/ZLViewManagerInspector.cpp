// The inspector's description of the selection: the first selected event's page JSON,
// reduced to what every selected event shares, with the edits the selection allows.

#include "View/ZLViewManager.h"

#include <json/value.h>

#include <algorithm>

#include "Library/FMStringUtilities.h"
#include "Library/ZLFileSystemDelegate.h"
#include "Model/Calendar/ZLTimeSpan.h"
#include "Model/Ranges/ZLDateRangeProperty.h"
#include "Model/Ranges/ZLIntegerRangeProperty.h"
#include "Model/Ranges/ZLRangeProperty.h"
#include "Model/Ranges/ZLRangeValue.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/ZLAttachment.h"
#include "Model/ZLEntity.h"
#include "Model/ZLEvent.h"
#include "Model/ZLEventDependency.h"
#include "Model/ZLExternalLink.h"
#include "Model/ZLProperty.h"
#include "Model/ZLTimeline.h"
#include "Model/ZLUiJsonList.h"
#include "Model/ZLValue.h"
#include "Model/SyncRecords/ZLSyncData.h"
#include "Model/SyncRecords/ZLSyncLink.h"

using FMLibrary::Guid;

namespace {

const char* const kMultipleValues = "[Multiple Values]";
// Stands in for the item's title when the link has no stored name.
const char* const kNameUnknown = "<Sync needed to read name>";

// What the merge keeps of the first event's lists; it only ever drops entries.
struct SharedItems {
    // The vectors belong to this struct, so dropping entries leaves the first event's own lists
    // alone. The pointers are borrowed, and removing one deletes nothing.
    std::vector<std::string> tags;
    std::vector<ZLExternalLink*> links;
    std::vector<ZLAttachment*> attachments;
    ZLAttachment* image = nullptr;
};

// Matches by id and not by address, so two events that hold separate objects for the same item
// still share it.
template <class Item>
bool HoldsItemWithId(const std::vector<Item*>& items, const Guid& id)
{
    return std::any_of(items.begin(), items.end(), [&](const Item* item) { return item->GetId() == id; });
}

// The predicate says what stays, hence the negation. The survivors keep their order, so merged
// lists follow the order of the first event.
template <class Item, class Keep>
void KeepOnly(std::vector<Item>& items, const Keep& keep)
{
    items.erase(std::remove_if(items.begin(), items.end(), [&](const Item& item) { return !keep(item); }),
                items.end());
}

// The project's name and the titles of the item's ancestors: the full path holds the
// ancestors' titles and the item's own, joined by " > ".
std::string ProjectDisplayName(const std::string& projectPath, const std::string& itemName,
                               const std::string& fullPath)
{
    std::string shown = gFileSystemDelegate->GetLastPathComponent(projectPath);
    // With project \"Plan\", item \"B\" and full path \"A > B\", the text grows to \"Plan > A >
    // B\" and then loses 1 + 3 characters, the title and the separator before it, leaving \"Plan >
    // A\". An item without ancestors has a path no longer than its title and shows the project
    // name alone.
    if (fullPath.size() > itemName.size()) {
        shown += " > " + fullPath;
        shown.resize(shown.size() - (itemName.size() + 3));
    }
    return shown;
}

Json::Value SyncItemsJson(const ZLTimeline& timeline, const Guid& eventId, const std::string& openProjectId)
{
    Json::Value items(Json::arrayValue);
    for (const auto& [projectId, data] : timeline.GetAllSyncData()) {
        const std::string& projectPath = data->GetLastProjectPath();
        const ZLSyncLink* link = data->FindLinkByEventId(eventId);
        // A project that has no link to this event, or whose path isn't stored, gives no entry.
        if (link == nullptr || projectPath.empty()) {
            continue;
        }
        const std::string& name = link->GetLastItemName();
        Json::Value item(Json::objectValue);
        item["itemName"] = name.empty() ? std::string(kNameUnknown) : name;
        item["projectName"] = ProjectDisplayName(projectPath, name, link->GetLastItemFullPath());
        item["openPath"] = link->GetLastItemOpenPath();
        item["quicklookPath"] = link->GetLastItemQuicklookPath();
        item["projectSyncId"] = projectId;
        // Removal is offered only for items of the project that is open now; the ids are compared
        // without regard to case.
        item["removeDisabled"] = !FMLibrary::EqualsIgnoreCase(projectId, openProjectId);
        items.append(item);
    }
    return items;
}

void BlankPosition(Json::Value& position)
{
    // A position that is absent stays absent instead of turning into an object of empty texts.
    // Members other than the four below keep their values.
    if (!position.isObject()) {
        return;
    }
    for (const char* member : {"value", "precision", "mainString", "string"}) {
        position[member] = "";
    }
}

bool SpansDiffer(const ZLRangeProperty* rangeProperty, const ZLRangeSpan* a, const ZLRangeSpan* b)
{
    // Spans are compared in the form that belongs to the axis type. For a type other than these
    // two the answer is false, so the first event's span is kept.
    const std::string type = rangeProperty->GetTypeName();
    if (type == "date") {
        return !(ZLDateRangeProperty::TimeSpanOf(a) == ZLDateRangeProperty::TimeSpanOf(b));
    }
    if (type == "integer") {
        return ZLIntegerRangeProperty::CountOf(a) != ZLIntegerRangeProperty::CountOf(b);
    }
    return false;
}

// Keeps a dependency entry only when the other event has a dependency with the same event on
// the other side, the same offset as the range property writes it, and the same tie.
void MergeDependencies(Json::Value& entries, const char* idMember, bool predecessors, const ZLTimeline& timeline,
                       ZLEvent* first, ZLEvent* other, ZLRangeProperty* rangeProperty)
{
    if (!entries.isArray()) {
        return;
    }
    const ZLEvent::DependencyList others = predecessors ? other->GetPredecessorDependencies(rangeProperty)
                                                        : other->GetSuccessorDependencies(rangeProperty);
    // Runs from the back so that removing an entry doesn't shift those still to be visited. The
    // index is tested before it is lowered: a size of 3 visits 2, 1, 0, and an empty array visits
    // nothing although the index is unsigned.
    for (Json::ArrayIndex index = entries.size(); index-- > 0;) {
        const Guid id(entries[index][idMember].asString());
        const ZLEvent* partner = timeline.GetEvent(id);
        const ZLEventDependency* mine = predecessors ? first->FindPredecessorDependency(rangeProperty, partner)
                                                     : first->FindSuccessorDependency(rangeProperty, partner);
        const auto match = std::find_if(others.begin(), others.end(), [&](const ZLEventDependency* dependency) {
            const ZLEvent* side = predecessors ? dependency->GetPredecessor() : dependency->GetSuccessor();
            return side != nullptr && side->GetId() == id;
        });
        // The null and end tests come first because the later terms dereference mine and match.
        // Offsets are compared as formatted text, so two that are written alike count as equal.
        const bool same = partner != nullptr && mine != nullptr && match != others.end() &&
                          rangeProperty->FormatSpan((*match)->GetOffset()) ==
                              rangeProperty->FormatSpan(mine->GetOffset()) &&
                          (*match)->GetAddToEnd() == mine->GetAddToEnd();
        if (!same) {
            entries.removeIndex(index, nullptr);
        }
    }
}

void MergeRangeValues(Json::Value& rangeValues, const ZLTimeline& timeline, ZLEvent* first, ZLEvent* other)
{
    // Each key is the id of a range property. Without a template no property can be found, so
    // every entry then takes the blanking branch below.
    const ZLTemplate* metaTemplate = timeline.GetMetaTemplate();
    for (const std::string& key : rangeValues.getMemberNames()) {
        Json::Value& member = rangeValues[key];
        const Guid rangePropertyId(key);
        ZLRangeProperty* rangeProperty = metaTemplate ? metaTemplate->GetRangeProperty(rangePropertyId) : nullptr;
        ZLRangeValue* value = other->GetRangeValue(rangePropertyId);
        ZLRangeValue* firstValue = first->GetRangeValue(rangePropertyId);
        if (rangeProperty == nullptr || value == nullptr || firstValue == nullptr) {
            // An event without a value here shares nothing of it.
            BlankPosition(member["position"]);
            BlankPosition(member["endPosition"]);
            member["span"] = Json::Value(Json::arrayValue);
            member["predecessors"] = Json::Value(Json::arrayValue);
            member["successors"] = Json::Value(Json::arrayValue);
            continue;
        }
        // The other event's value is written in the same JSON form, so the positions can be
        // compared member by member.
        Json::Value scratch(Json::objectValue);
        value->ToUiJson(scratch);
        for (const char* position : {"position", "endPosition"}) {
            // Indexing a null JSON value turns it into an object with a null member. A position
            // missing on both sides therefore compares equal, and one present on a single side
            // counts as different.
            if (member[position]["value"] != scratch[position]["value"]) {
                BlankPosition(member[position]);
            }
        }
        if (SpansDiffer(rangeProperty, firstValue->GetSpan(), value->GetSpan())) {
            member["span"] = Json::Value(Json::arrayValue);
        }
        MergeDependencies(member["predecessors"], "predecessorId", true, timeline, first, other, rangeProperty);
        MergeDependencies(member["successors"], "successorId", false, timeline, first, other, rangeProperty);
    }
}

void MergeRelationships(Json::Value& perRole, const ZLTimeline& timeline, const ZLEvent* other)
{
    for (const std::string& role : perRole.getMemberNames()) {
        Json::Value& entries = perRole[role];
        if (!entries.isArray()) {
            continue;
        }
        // Backwards again, because entries are removed on the way.
        for (Json::ArrayIndex index = entries.size(); index-- > 0;) {
            const ZLEntity* entity = timeline.GetEntity(Guid(entries[index]["entityId"].asString()));
            // An entry stays only if its entity is still in the timeline and also has a
            // relationship with the other event.
            if (entity == nullptr || entity->GetRelationship(other->GetId()) == nullptr) {
                entries.removeIndex(index, nullptr);
            } else if (index > 0) {
                entries[index]["age"] = kMultipleValues;
            }
        }
    }
}

void MergeValues(Json::Value& values, const ZLEvent* first, const ZLEvent* other)
{
    // getMemberNames returns a separate list of the keys, so members can be removed from the
    // object during the loop.
    for (const std::string& key : values.getMemberNames()) {
        const Guid propertyId(key);
        const ZLValue* value = other->GetValue(propertyId);
        const ZLValue* firstValue = first->GetValue(propertyId);
        // Compared as the stored texts, so values of any type compare alike.
        if (value == nullptr || firstValue == nullptr ||
            value->GetValue().GetValue() != firstValue->GetValue().GetValue()) {
            values.removeMember(key);
        }
    }
}

// Called once for each further selected event and always compares with the first event, not with
// the merged result. Fields are only blanked, never restored: with titles X, Y, X the second event
// empties the title, and the third, though equal to the first, leaves it empty.
void MergeEvent(Json::Value& root, SharedItems& shared, const ZLTimeline& timeline, ZLEvent* first, ZLEvent* other)
{
    if (other->GetTitle() != first->GetTitle()) {
        root["title"] = "";
    }
    // Compares the colour objects themselves, not their colour texts.
    if (other->GetColor() != first->GetColor()) {
        root["color"] = "";
    }
    if (other->GetPriority() != first->GetPriority()) {
        root["priority"] = "";
    }
    if (other->GetParent() != first->GetParent()) {
        // Differing parents are shown as a default-constructed Guid, so the member still holds a
        // text in Guid form.
        root["parentId"] = Guid().ToString();
    }
    const std::vector<std::string>& tags = other->GetTags();
    KeepOnly(shared.tags, [&](const std::string& tag) { return std::find(tags.begin(), tags.end(), tag) != tags.end(); });
    KeepOnly(shared.links, [&](const ZLExternalLink* link) {
        return HoldsItemWithId(other->GetExternalLinks(), link->GetId());
    });
    KeepOnly(shared.attachments, [&](const ZLAttachment* attachment) {
        return HoldsItemWithId(other->GetAttachments(), attachment->GetId());
    });
    // Once dropped, the image stays null and later events skip this test.
    if (shared.image && !(other->GetImage() && other->GetImage()->GetId() == shared.image->GetId())) {
        shared.image = nullptr;
    }
    MergeValues(root["values"], first, other);
    MergeRelationships(root["relationshipsPerRole"], timeline, other);
    MergeRangeValues(root["rangeValues"], timeline, first, other);
}

}  // namespace

std::string ZLViewManager::BuildInspectorJson(const std::string& openProjectId) const
{
    Json::Value root(Json::objectValue);
    // The description is built on the first selected id. If that event isn't in the timeline, the
    // inspector is disabled even when later ids could be found.
    ZLEvent* first = (timeline && !selection.empty()) ? timeline->GetEvent(selection.front()) : nullptr;
    if (first == nullptr) {
        root["enabled"] = false;
        return FMLibrary::Base64Encode(ZLWriteCompactJson(root));
    }

    // Taken before the merge and reduced alongside the JSON. The lists in root are written from
    // here at the end, so the merge doesn't have to edit their JSON form.
    SharedItems shared{first->GetTags(), first->GetExternalLinks(), first->GetAttachments(), first->GetImage()};
    first->ToUiJson(root, rangeProperty, false, false, false);
    // Sync items belong to one event, so a larger selection gets an empty array instead of a
    // merged one.
    root["syncItems"] = selection.size() == 1 ? SyncItemsJson(*timeline, first->GetId(), openProjectId)
                                              : Json::Value(Json::arrayValue);

    const ZLTemplate* metaTemplate = timeline->GetMetaTemplate();
    // Start editing is judged on the template's first axis, which need not be the view's current
    // axis that was passed to ToUiJson above.
    const ZLRangeProperty* startAxis = metaTemplate ? metaTemplate->GetFirstRangeProperty() : nullptr;
    root["enabled"] = true;
    // These three start as allowed and can only be withdrawn in the loop, so a single event that
    // forbids an edit forbids it for the whole selection.
    root["allowEditStart"] = true;
    root["allowEditDuration"] = true;
    root["allowAddPredecessor"] = true;
    // References into root stay valid while further members are added, because JSON objects keep
    // their members in a map. The two id arrays below rely on this too.
    Json::Value& editable = root["allowEditProperty"] = Json::Value(Json::objectValue);
    if (metaTemplate) {
        for (const auto& [id, property] : metaTemplate->GetProperties()) {
            editable[id.ToString()] = !property->GetCalculateFromChildren();
        }
    }
    Json::Value& eventIds = root["eventIds"] = Json::Value(Json::arrayValue);
    Json::Value& displayIds = root["displayEventIds"] = Json::Value(Json::arrayValue);

    for (const Guid& id : selection) {
        ZLEvent* event = timeline->GetEvent(id);
        // Ids that no longer resolve are left out of both arrays, so entry n of one belongs to
        // entry n of the other.
        if (event == nullptr) {
            continue;
        }
        eventIds.append(id.ToString());
        displayIds.append(event->GetDisplayId());
        // A predecessor on this axis rules out editing the start.
        if (startAxis && !event->GetPredecessorDependencies(startAxis).empty()) {
            root["allowEditStart"] = false;
        }
        // An event with children rules out both editing the duration and adding a predecessor.
        if (!event->GetChildren().empty()) {
            root["allowEditDuration"] = false;
            root["allowAddPredecessor"] = false;
        } else {
            for (const std::string& key : editable.getMemberNames()) {
                editable[key] = true;
            }
        }
        if (event != first) {
            MergeEvent(root, shared, *timeline, first, event);
        }
    }

    // Written only after the loop, when each selected event has had its chance to drop entries.
    Json::Value tags(Json::arrayValue);
    for (const std::string& tag : shared.tags) {
        tags.append(tag);
    }
    root["tags"] = tags;
    root["externalLinks"] = ToUiJsonList(shared.links);
    root["attachments"] = ToUiJsonList(shared.attachments);
    if (shared.image) {
        Json::Value image(Json::objectValue);
        shared.image->ToUiJson(image);
        root["image"] = image;
    } else {
        // Removes an image that the first event may have written into root, since it isn't shared
        // by the whole selection.
        root.removeMember("image");
    }
    return FMLibrary::Base64Encode(ZLWriteCompactJson(root));
}
