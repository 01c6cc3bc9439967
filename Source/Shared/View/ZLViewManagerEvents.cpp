// The event side of the change tracking: each event notice fills fields of the event's
// record, nested in the records of its ancestors.

#include "View/ZLViewManager.h"

#include <algorithm>

#include "Library/FMData.h"
#include "Library/ZLFileSystemDelegate.h"
#include "Model/Ranges/ZLRangePosition.h"
#include "Model/Ranges/ZLRangeProperty.h"
#include "Model/Ranges/ZLRangeSpan.h"
#include "Model/Ranges/ZLRangeValue.h"
#include "Model/Template/ZLRole.h"
#include "Model/ZLAttachment.h"
#include "Model/ZLEntity.h"
#include "Model/ZLEvent.h"
#include "Model/ZLEventDependency.h"
#include "Model/ZLExternalLink.h"
#include "Model/ZLNamedColor.h"
#include "Model/ZLProperty.h"
#include "Model/ZLRelationship.h"
#include "Model/ZLTimeline.h"
#include "Model/ZLValue.h"
#include "Model/Filter/ZLFilter.h"

using FMLibrary::Guid;

namespace {

// Without a file system delegate the prefix is empty, so a thumbnail path goes into the record as
// it stands.
std::string WebPathPrefix()
{
    return gFileSystemDelegate ? gFileSystemDelegate->GetWebPathPrefix() : std::string();
}

// Template edits can leave an event without a colour; the page then gets an empty text.
std::string ColorText(const ZLEvent* event)
{
    const ZLNamedColor* color = event->GetColor();
    return color ? color->GetColor() : std::string();
}

}

// ---- The event callback ----

void ZLViewManager::ObservableChanged(ZLEvent* event, ZLEventKeys key)
{
    // The event's own record when a handler has already found it.
    ZLEventUpdates* ownRecord = nullptr;
    switch (key) {
    case ZLEventKeys::Title:
        UpdateEventTitle(event);
        break;
    case ZLEventKeys::DisplayId:
        // Renumbering after a paste changes thousands of ids at once: most go to a small
        // entry of their own, the rest with one look-up each.
        if (UpdateDisplayIdAlone(event)) {
            // The return below skips the end of the function, so the pending flag has to be raised
            // here as well.
            updatePending = true;
            return;
        }
        // Saves a second walk through the ancestors at the dependency step. The pointer stays
        // valid because std::map keeps its elements in place when others are added.
        ownRecord = &UpdateEventDisplayId(event);
        break;
    case ZLEventKeys::Color:
        UpdateEventColor(event);
        break;
    case ZLEventKeys::Parent:
        UpdateEventParent(event);
        break;
    case ZLEventKeys::IsFaded:
        UpdateEventFaded(event);
        break;
    case ZLEventKeys::Priority:
        UpdateEventPriority(event);
        break;
    case ZLEventKeys::Image:
        UpdateEventImage(event);
        break;
    case ZLEventKeys::Children:
        UpdateEventChildren(event);
        break;
    case ZLEventKeys::Values:
        UpdateEventValues(event);
        break;
    case ZLEventKeys::RangeValues:
        // Relationship ages are measured at the event's position on the axis, so a change of dates
        // makes them stale too and both parts are refilled.
        UpdateEventDates(event);
        UpdateEventRelationships(event);
        break;
    case ZLEventKeys::Relationships:
        UpdateEventRelationships(event);
        break;
    case ZLEventKeys::Tags:
        UpdateEventTags(event);
        break;
    case ZLEventKeys::ExternalLinks:
        UpdateEventLinks(event);
        break;
    case ZLEventKeys::Attachments:
        UpdateEventAttachments(event);
        break;
    default:
        break;
    }
    // Runs for each notice that gets this far, including keys the switch doesn't handle. Such a
    // notice therefore still creates a record if there was none and refreshes its dependencies.
    UpdateEventDependencies(ownRecord ? *ownRecord : GetEventRecord(event), event);
    if (filterApplied && currentFilter) {
        ZLEventUpdates& record = GetEventRecord(event);
        record.filterResult = currentFilter->Matches(event);
        record.filterResultChanged = true;
        // An ancestor passes the filter through its descendants, so it is asked again.
        if (ZLEvent* parent = event->GetParent()) {
            // The Tags notice copies the parent's tags again and then reaches this same filter
            // step, so the call climbs until an event has no parent. With C inside B inside A, a
            // notice for C tests C, then B, then A.
            ObservableChanged(parent, ZLEventKeys::Tags);
        }
    }
    updatePending = true;
}

// ---- Records ----

ZLEventUpdates& ZLViewManager::GetEventRecord(const ZLEvent* event)
{
    // Finds or creates the record by first getting the parent's, up to the top-level event. For C
    // inside B inside A, C's record lies in B's childUpdates and B's in A's, with childrenChanged
    // set on A and B. Asking for a record thus marks the whole path above it, even if the caller
    // then writes nothing.
    std::map<Guid, ZLEventUpdates>* records = &pending.eventUpdates;
    if (const ZLEvent* parent = event->GetParent()) {
        ZLEventUpdates& parentRecord = GetEventRecord(parent);
        parentRecord.childrenChanged = true;
        records = &parentRecord.childUpdates;
    }
    // Ahead of the last record first: a first build files the events in Guid order, so each
    // new one goes at the end without a search.
    const std::size_t known = records->size();
    // An entry that already exists is returned untouched, so fields and flags set by earlier
    // notices are kept. The returned reference outlives later insertions, since std::map doesn't
    // move its elements.
    ZLEventUpdates& record = records->try_emplace(records->end(), event->GetId())->second;
    record.id = event->GetId();
    // A new top-level record takes over the event's display id entry.
    if (records->size() != known && records == &pending.eventUpdates) {
        pending.TakeDisplayIdUpdate(event->GetId(), &record);
    }
    return record;
}

int ZLViewManager::FilterResultOf(const ZLEvent* event) const
{
    // Gives 2 when no filter is in force, otherwise the filter's own answer. Both the flag and the
    // filter object are needed for a filter to count.
    return filterApplied && currentFilter ? currentFilter->Matches(event) : 2;
}

void ZLViewManager::FillEventRecord(const ZLEvent* event)
{
    // Writes the full state of one event, whatever was changed, and marks all of it. Children are
    // not written here; FillDescendantRecords does that. The current children also become the
    // baseline for the next comparison.
    ZLEventUpdates& record = GetEventRecord(event);
    record.title = event->GetTitle();
    record.displayId = event->GetDisplayId();
    FillEventDates(record, event);
    record.color = ColorText(event);
    record.priority = event->GetPriority();
    record.filterResult = FilterResultOf(event);
    record.faded = event->IsFaded();
    FillEventValues(record, event);
    FillEventLinks(record, event);
    FillEventAttachments(record, event);
    FillEventImage(record, event);
    record.tags = event->GetTags();
    FillEventDependencies(record, event);
    FillEventRelationships(record, event);
    RememberChildren(event);
    record.MarkAll();
}

void ZLViewManager::FillDescendantRecords(const ZLEvent* event)
{
    // Depth first, and without the event itself, which the caller has to fill. Each child's record
    // nests by way of GetEventRecord, so no record needs to be passed down.
    for (const auto& [id, child] : event->GetChildren()) {
        FillEventRecord(child);
        FillDescendantRecords(child);
    }
}

void ZLViewManager::RememberChildren(const ZLEvent* event)
{
    // A comparison still due goes first: it records the children that went before.
    if (!childrenToCompare.empty() && childrenToCompare.erase(event->GetId()) != 0) {
        CompareChildren(event);
        return;
    }
    // A childless event keeps no entry: an empty set and none are read alike, and most
    // events of a large timeline have no children.
    if (event->GetChildren().empty()) {
        knownChildren.erase(event->GetId());
        return;
    }
    std::unordered_set<Guid>& known = knownChildren[event->GetId()];
    known.clear();
    for (const auto& [id, child] : event->GetChildren()) {
        known.insert(id);
    }
}

// ---- Handlers ----

void ZLViewManager::UpdateEventTitle(const ZLEvent* event)
{
    ZLEventUpdates& record = GetEventRecord(event);
    record.title = event->GetTitle();
    record.titleChanged = true;
    displayIdsNeedRenumbering = true;
}

ZLEventUpdates& ZLViewManager::UpdateEventDisplayId(const ZLEvent* event)
{
    // Returns the record so that ObservableChanged can go on with it instead of looking it up
    // again.
    ZLEventUpdates& record = GetEventRecord(event);
    record.displayId = event->GetDisplayId();
    record.displayIdChanged = true;
    return record;
}

bool ZLViewManager::UpdateDisplayIdAlone(const ZLEvent* event)
{
    // Three cases need the full record: a nested event, whose record lies inside its parent's; an
    // active filter, because the short path returns before the filter step; and an event that
    // already has a record, which must then hold the new id itself.
    if (event->GetParent() || (filterApplied && currentFilter) || pending.eventUpdates.count(event->GetId()) != 0) {
        return false;
    }
    ZLDisplayIdUpdates& update = pending.AddDisplayIdUpdate(event->GetId());
    update.displayId = event->GetDisplayId();
    // As UpdateEventDependencies does for every notice.
    FillEventDependencies(update.dependencies, update.successors, event);
    displayIdsNeedRenumbering = true;
    return true;
}

void ZLViewManager::UpdateEventColor(const ZLEvent* event)
{
    ZLEventUpdates& record = GetEventRecord(event);
    record.color = ColorText(event);
    record.colorChanged = true;
}

void ZLViewManager::UpdateEventPriority(const ZLEvent* event)
{
    ZLEventUpdates& record = GetEventRecord(event);
    record.priority = event->GetPriority();
    record.priorityChanged = true;
}

void ZLViewManager::UpdateEventFaded(const ZLEvent* event)
{
    ZLEventUpdates& record = GetEventRecord(event);
    record.faded = event->IsFaded();
    record.fadedChanged = true;
}

void ZLViewManager::UpdateEventParent(const ZLEvent* event)
{
    // Where a record lies depends on the event's ancestors, so after a move the whole subtree is
    // written again at its new place, parent before children.
    FillEventRecord(event);
    FillDescendantRecords(event);
    // An event that now has a parent is described inside that parent's record, so its id is listed
    // among the top-level deletes. An event that has become top-level is not listed.
    if (event->GetParent()) {
        pending.eventDeletes.insert(event->GetId());
    }
    displayIdsNeedRenumbering = true;
}

void ZLViewManager::UpdateEventChildren(const ZLEvent* event)
{
    GetEventRecord(event).childrenChanged = true;
    displayIdsNeedRenumbering = true;
    // Inside a batch the comparison waits. The set holds an id once, so many child notices for one
    // event cost a single comparison, made by CompareDeferredChildren or earlier by
    // RememberChildren.
    if (batchDepth > 0) {
        childrenToCompare.insert(event->GetId());
        return;
    }
    CompareChildren(event);
}

void ZLViewManager::CompareChildren(const ZLEvent* event)
{
    ZLEventUpdates& record = GetEventRecord(event);
    // An event with no entry gets an empty set here. Nothing can then count as deleted, and the
    // loop below simply records the present children.
    std::unordered_set<Guid>& known = knownChildren[event->GetId()];
    for (const Guid& id : known) {
        if (event->GetChildren().count(id) == 0) {
            // With known children A and B and present children B and C, A becomes a delete and its
            // nested update is dropped, so the record doesn't both update and delete it. C only
            // enters the known set; its own record is not made here.
            record.childDeletes.insert(id);
            record.childUpdates.erase(id);
        }
    }
    known.clear();
    for (const auto& [id, child] : event->GetChildren()) {
        known.insert(id);
    }
}

void ZLViewManager::CompareDeferredChildren()
{
    // Without a timeline the ids stay queued, since they can't be resolved to events.
    if (childrenToCompare.empty() || !timeline) {
        return;
    }
    std::unordered_set<Guid> due;
    // The set is emptied before the work starts, so an id queued during the comparisons would wait
    // for the next call instead of changing the set being walked.
    due.swap(childrenToCompare);
    // In Guid order, as the notices of each event came. An event that went meanwhile is
    // the set update's.
    std::vector<Guid> ordered(due.begin(), due.end());
    std::sort(ordered.begin(), ordered.end());
    for (const Guid& id : ordered) {
        const ZLEvent* event = timeline->GetEvent(id);
        auto known = knownEvents.find(id);
        // The pointers are compared as well as the ids: an event that was removed and replaced by
        // another object with the same id is not compared against the old one's children.
        if (event && known != knownEvents.end() && known->second == event) {
            CompareChildren(event);
        }
    }
}

void ZLViewManager::UpdateEventValues(const ZLEvent* event)
{
    ZLEventUpdates& record = GetEventRecord(event);
    FillEventValues(record, event);
    record.valuesChanged = true;
}

void ZLViewManager::FillEventValues(ZLEventUpdates& record, const ZLEvent* event) const
{
    for (const auto& [propertyId, value] : event->GetValues()) {
        // Texts are filed under the property's name, not its id, so a value whose property can't
        // be found has no key and is left out.
        const ZLProperty* property = value->GetProperty();
        if (property) {
            record.valueUpdates[property->GetName()] = value->GetDisplayText().GetString();
        }
    }
}

void ZLViewManager::UpdateEventDates(const ZLEvent* event)
{
    ZLEventUpdates& record = GetEventRecord(event);
    FillEventDates(record, event);
    // All the date fields come from one range value, so they are marked together even if only one
    // of them differs.
    record.startTimestampChanged = true;
    record.endTimestampChanged = true;
    record.maxScaleChanged = true;
    record.dateStringChanged = true;
    record.durationStringChanged = true;
    displayIdsNeedRenumbering = true;
}

void ZLViewManager::FillEventDates(ZLEventUpdates& record, const ZLEvent* event) const
{
    // An event without a value on the axis (a template edit can leave one) shows 0 and
    // empty texts rather than failing the whole update.
    const ZLRangeValue* value = rangeProperty ? event->GetRangeValue(rangeProperty->GetId()) : nullptr;
    const ZLRangePosition* start = value ? value->GetPosition() : nullptr;
    const ZLRangePosition* end = value ? value->GetEndPosition() : nullptr;
    record.startTimestamp = start ? start->GetValue() : 0;
    // Without an end position the event ends where it starts: a start of 100 gives an end of 100,
    // not 0.
    record.endTimestamp = end ? end->GetValue() : record.startTimestamp;
    // The larger of the two precisions counts, and a missing position counts as 0. A start of 3
    // with an end of 5 gives 5.
    record.precision = std::max(start ? start->GetPrecision() : 0, end ? end->GetPrecision() : 0);
    record.maxScale = value ? value->GetMinimumZoom() : 0.0;
    // A value is only ever found through the axis, so a non-null value implies that rangeProperty
    // is set and can be used here and for the span below.
    record.dateString = value ? rangeProperty->FormatValue(value) : std::string();
    const ZLRangeSpan* span = value ? value->GetSpan() : nullptr;
    // A span of zero length gives an empty text, the same as no span at all.
    record.durationString = span && !span->IsZero() ? rangeProperty->FormatSpan(span) : std::string();
}

void ZLViewManager::UpdateEventRelationships(const ZLEvent* event)
{
    // Without an axis the record is neither created nor marked here.
    if (!rangeProperty) {
        return;
    }
    ZLEventUpdates& record = GetEventRecord(event);
    FillEventRelationships(record, event);
    record.relationshipsChanged = true;
}

void ZLViewManager::FillEventRelationships(ZLEventUpdates& record, const ZLEvent* event) const
{
    // The list is rebuilt from nothing, so relationships that have gone disappear from it and
    // repeated notices don't add duplicates.
    record.relationships.clear();
    if (!rangeProperty) {
        return;
    }
    const ZLRangeValue* value = event->GetRangeValue(rangeProperty->GetId());
    const ZLRangePosition* at = value ? value->GetPosition() : nullptr;
    for (const auto& [entityId, relationship] : event->GetRelationships()) {
        const ZLEntity* entity = relationship->GetEntity();
        const ZLRole* role = relationship->GetRole();
        // A relationship that lacks its entity or its role can't be shown and is skipped; the
        // others are still listed.
        if (!entity || !role) {
            continue;
        }
        ZLRelationshipUpdates entry;
        entry.entityId = entity->GetId();
        entry.entityName = entity->GetName();
        entry.role = role->GetName();
        entry.icon = role->GetIcon();
        entry.color = entity->GetColor();
        entry.percent = relationship->GetPercentAllocated();
        SetRelationshipAges(entry, entity->GetCreatePosition(), entity->GetDestroyPosition(), at);
        record.relationships.push_back(std::move(entry));
    }
}

void ZLViewManager::SetRelationshipAges(ZLRelationshipUpdates& entry, const ZLRangePosition* start,
                                        const ZLRangePosition* end, const ZLRangePosition* at) const
{
    // Both texts stay empty if the start, the event's position or the axis is missing. A missing
    // end is allowed and means the entity still exists at any later position.
    entry.age.clear();
    entry.shortAge.clear();
    if (!start || !at || !rangeProperty) {
        return;
    }
    // Take a start of 10 and an end of 80. Position 90 gives a span of 10 \"after death\",
    // position 4 a span of 6 \"before birth\" with a minus sign on the short text, and position 50
    // a span of 40 \"old\". Positions 10 and 80 themselves fall in the last case, as both
    // comparisons are strict.
    if (end && at->GetValue() > end->GetValue()) {
        std::unique_ptr<ZLRangeSpan> sinceDeath = rangeProperty->SpanBetweenAtCoarserPrecision(end, at);
        std::unique_ptr<ZLRangeSpan> sinceBirth = rangeProperty->SpanBetween(start, at);
        entry.age = rangeProperty->FormatSpanShort(sinceDeath.get()) + " after death";
        entry.shortAge = rangeProperty->FormatSpanCompact(sinceBirth.get());
    } else if (at->GetValue() < start->GetValue()) {
        std::unique_ptr<ZLRangeSpan> untilBirth = rangeProperty->SpanBetweenAtCoarserPrecision(at, start);
        entry.age = rangeProperty->FormatSpanShort(untilBirth.get()) + " before birth";
        entry.shortAge = "-" + rangeProperty->FormatSpanCompact(untilBirth.get());
    } else {
        std::unique_ptr<ZLRangeSpan> age = rangeProperty->SpanBetweenAtCoarserPrecision(start, at);
        entry.age = rangeProperty->FormatSpanShort(age.get()) + " old";
        entry.shortAge = rangeProperty->FormatSpanCompact(age.get());
    }
}

void ZLViewManager::UpdateEventTags(const ZLEvent* event)
{
    ZLEventUpdates& record = GetEventRecord(event);
    record.tags = event->GetTags();
    record.tagsChanged = true;
}

void ZLViewManager::UpdateEventAttachments(const ZLEvent* event)
{
    ZLEventUpdates& record = GetEventRecord(event);
    FillEventAttachments(record, event);
    record.attachmentsChanged = true;
}

void ZLViewManager::FillEventAttachments(ZLEventUpdates& record, const ZLEvent* event) const
{
    record.attachments.clear();
    for (const ZLAttachment* attachment : event->GetAttachments()) {
        record.attachments.push_back({attachment->GetTitle(), attachment->GetFilePath()});
    }
}

void ZLViewManager::UpdateEventImage(const ZLEvent* event)
{
    ZLEventUpdates& record = GetEventRecord(event);
    FillEventImage(record, event);
    record.imageChanged = true;
}

void ZLViewManager::FillEventImage(ZLEventUpdates& record, const ZLEvent* event) const
{
    // Cleared first, so an event with neither an image nor an image link ends up with empty paths
    // instead of those of an earlier image.
    record.imagePath.clear();
    record.fullImagePath.clear();
    // An attached image wins over links. Only its thumbnail gets the web prefix; the full path is
    // the plain file path.
    if (const ZLAttachment* image = event->GetImage()) {
        record.imagePath = WebPathPrefix() + image->GetThumbnailPath();
        record.fullImagePath = image->GetFilePath();
        return;
    }
    // Otherwise the first link that is an image supplies both paths, so the order of the links
    // decides which one is shown.
    for (const ZLExternalLink* link : event->GetExternalLinks()) {
        if (link->IsImage()) {
            record.imagePath = link->GetAbsolutePath();
            record.fullImagePath = link->GetAbsolutePath();
            return;
        }
    }
}

void ZLViewManager::UpdateEventLinks(const ZLEvent* event)
{
    ZLEventUpdates& record = GetEventRecord(event);
    FillEventLinks(record, event);
    // The image may be taken from a link, so a change of links can change the image as well and
    // both are refilled and marked.
    FillEventImage(record, event);
    record.linksChanged = true;
    record.imageChanged = true;
}

void ZLViewManager::FillEventLinks(ZLEventUpdates& record, const ZLEvent* event) const
{
    record.links.clear();
    for (const ZLExternalLink* link : event->GetExternalLinks()) {
        record.links.push_back({link->GetTitle(), link->GetAbsolutePath()});
    }
}

void ZLViewManager::UpdateEventDependencies(ZLEventUpdates& record, const ZLEvent* event)
{
    FillEventDependencies(record, event);
    record.dependenciesChanged = true;
    // Every full notice passes through here, so each one asks for renumbering;
    // UpdateDisplayIdAlone sets the same flag for the short path.
    displayIdsNeedRenumbering = true;
}

void ZLViewManager::FillEventDependencies(ZLEventUpdates& record, const ZLEvent* event) const
{
    // The work is done on the two containers rather than on a record, so the small display id
    // entries can be filled by the same code.
    FillEventDependencies(record.dependencies, record.successors, event);
}

void ZLViewManager::FillEventDependencies(std::map<Guid, bool>& dependencies, std::vector<Guid>& successors,
                                          const ZLEvent* event) const
{
    dependencies.clear();
    successors.clear();
    if (!rangeProperty) {
        return;
    }
    for (const ZLEventDependency* dependency : event->GetPredecessorDependencies(rangeProperty)) {
        if (const ZLEvent* predecessor = dependency->GetPredecessor()) {
            // Predecessors are kept with their add-to-end flag, keyed by event id, so a second
            // dependency on the same predecessor replaces the flag of the first. Successors below
            // are kept as plain ids.
            dependencies[predecessor->GetId()] = dependency->GetAddToEnd();
        }
    }
    for (const ZLEventDependency* dependency : event->GetSuccessorDependencies(rangeProperty)) {
        if (const ZLEvent* successor = dependency->GetSuccessor()) {
            successors.push_back(successor->GetId());
        }
    }
}

// ---- Filter results ----

void ZLViewManager::RefreshFilterResults()
{
    // Also needed when a filter is switched off: FilterResultOf then gives 2 for each known event,
    // which replaces the results of the old filter.
    ForEachKnownEvent([this](const ZLEvent* event) {
        ZLEventUpdates& record = GetEventRecord(event);
        record.filterResult = FilterResultOf(event);
        record.filterResultChanged = true;
    });
}
