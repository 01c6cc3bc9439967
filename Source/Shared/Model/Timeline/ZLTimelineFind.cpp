#include "Model/ZLTimeline.h"

#include <algorithm>

#include "Library/FMStringUtilities.h"
#include "Library/FMUndoManager.h"
#include "Model/Ranges/ZLRangePosition.h"
#include "Model/Ranges/ZLRangeProperty.h"
#include "Model/Ranges/ZLRangeValue.h"
#include "Model/Template/ZLTemplate.h"
#include "Library/FMData.h"
#include "Model/ZLBookmark.h"
#include "Model/ZLEntity.h"
#include "Model/ZLEvent.h"
#include "Model/ZLProperty.h"
#include "Model/ZLValue.h"

using FMLibrary::Guid;

namespace {

// The characters that part the words of a title query; hyphens, apostrophes and the like
// belong to words.
const std::string kQuerySeparators(" ,.\t:\"~!#@$%^&*()", 17);

Guid FirstRangePropertyId(const ZLTimeline& timeline)
{
    const ZLTemplate* metaTemplate = timeline.GetMetaTemplate();
    const ZLRangeProperty* axis = metaTemplate ? metaTemplate->GetFirstRangeProperty() : nullptr;
    return axis ? axis->GetId() : Guid();
}

const ZLRangePosition* StartOn(const ZLEvent* event, const Guid& rangePropertyId)
{
    const ZLRangeValue* value = event->GetRangeValue(rangePropertyId);
    return value ? value->GetPosition() : nullptr;
}

// How many events ahead the renumbering loops ask for what they will read: the events lie
// scattered in memory, and asking ahead lets the waits on them overlap.
constexpr std::size_t kFetchAhead = 8;

// One display id to give an event.
struct DisplayIdChange {
    ZLEvent* event;
    std::string displayId;
};

// The changes found so far, and beside each its event's Guid and its place among them, read
// while the event is at hand so that ordering them by Guid fetches no event again.
struct FoundDisplayIds {
    std::vector<DisplayIdChange> changes;
    std::vector<std::pair<Guid, std::size_t>> order;
};

// What ZLEvent::SetDisplayId would change on the event and its descendants, in the order it
// would change them, without changing anything yet.
void CollectDisplayIds(ZLEvent* event, const std::string& text, const Guid& axisId, FoundDisplayIds& found)
{
    if (text != event->GetDisplayId()) {
        found.order.emplace_back(event->GetId(), found.changes.size());
        found.changes.push_back({event, text});
    }
    if (event->GetChildren().empty())
        return;
    std::vector<ZLEvent*> children;
    children.reserve(event->GetChildren().size());
    for (const auto& [id, child] : event->GetChildren())
        children.push_back(child);
    ZLEvent::SortByStart(children, axisId);
    int number = 1;
    for (ZLEvent* child : children)
        CollectDisplayIds(child, text + "." + std::to_string(number++), axisId, found);
}

// Gives each event its display id in order, each notifying as the setter does. A renumbering
// after a paste can change thousands of ids, so the events that record undo share one undo
// item that gives back their previous ids in reverse order (and registers the redo the same
// way), instead of one item each.
void ApplyDisplayIds(const std::vector<DisplayIdChange>& changes)
{
    FMLibrary::FMUndoManager* manager = nullptr;
    ZLEvent* registrar = nullptr;
    std::vector<DisplayIdChange> previous;
    for (std::size_t i = 0; i < changes.size(); ++i) {
        if (i + kFetchAhead < changes.size())
            __builtin_prefetch(changes[i + kFetchAhead].event);
        const DisplayIdChange& change = changes[i];
        ZLEvent* event = change.event;
        FMLibrary::FMUndoManager* eventManager = event->GetUndoManager();
        const bool recording = event->IsRecordingUndo() && eventManager;
        if (!recording || (manager && eventManager != manager) || !eventManager->IsEnabled()) {
            // A disabled manager (a document being opened) drops the item: none is built.
            const bool wasRecording = event->IsRecordingUndo();
            if (recording && !eventManager->IsEnabled())
                event->SetRecordUndo(false);
            event->ZLEvent_Auto::SetDisplayId(change.displayId);
            event->SetRecordUndo(wasRecording);
            continue;
        }
        if (!registrar) {
            registrar = event;
            manager = event->GetUndoManager();
            previous.reserve(changes.size());
        }
        previous.push_back({event, event->GetDisplayId()});
        event->SetRecordUndo(false);
        event->ZLEvent_Auto::SetDisplayId(change.displayId);
        event->SetRecordUndo(true);
    }
    if (!registrar)
        return;
    std::reverse(previous.begin(), previous.end());
    registrar->RegisterUndo([previous = std::move(previous)]() { ApplyDisplayIds(previous); },
                            "Event DisplayId");
}

// The number a top-level display id holds, or 0 for a text that is no plain number.
std::size_t DisplayNumber(const std::string& text)
{
    if (text.empty() || text.size() > 9 || text[0] == '0')
        return 0;
    std::size_t number = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return 0;
        number = number * 10 + static_cast<std::size_t>(c - '0');
    }
    return number;
}

// Sorts by ZLEvent::StartEntryLess. The display ids the events hold are the numbers the
// last renumbering gave in this same order, and between two renumberings few events move:
// in the order of those numbers, the entries that follow every entry kept before them are
// kept, already in order, and only the rest are sorted and merged in. StartEntryLess is a
// strict order of all entries, so this gives exactly what sorting them all gives.
std::vector<ZLEvent::StartEntry> SortTopLevel(std::vector<ZLEvent::StartEntry> entries)
{
    const std::size_t count = entries.size();
    std::vector<std::size_t> byNumber(count, count);
    std::vector<ZLEvent::StartEntry> rest;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t number = DisplayNumber(entries[i].event->GetDisplayId());
        if (number >= 1 && number <= count && byNumber[number - 1] == count)
            byNumber[number - 1] = i;
        else
            rest.push_back(entries[i]);
    }
    std::vector<ZLEvent::StartEntry> kept;
    kept.reserve(count);
    for (std::size_t i : byNumber) {
        if (i == count)
            continue;
        if (kept.empty() || ZLEvent::StartEntryLess(kept.back(), entries[i]))
            kept.push_back(entries[i]);
        else
            rest.push_back(entries[i]);
    }
    std::sort(rest.begin(), rest.end(), ZLEvent::StartEntryLess);
    std::vector<ZLEvent::StartEntry> sorted(count);
    std::merge(kept.begin(), kept.end(), rest.begin(), rest.end(), sorted.begin(), ZLEvent::StartEntryLess);
    return sorted;
}

// The top-level events in ZLEvent::SortByStart's order. Renumbering reads the place of every
// top-level event, and each step from an event to its range value and on to its positions
// waits on memory: the reads go in rounds, one step of every event each, each round asking
// for what it reads a few events ahead, so that the waits overlap instead of following one
// another.
std::vector<ZLEvent::StartEntry> TopLevelByStart(const ZLTimeline& timeline, const Guid& axisId)
{
    std::vector<ZLEvent::StartEntry> entries;
    entries.reserve(timeline.GetEvents().size());
    for (const auto& [id, event] : timeline.GetEvents()) {
        if (!event->GetParent())
            entries.push_back({{false, 0, 0, &event->GetTitle()}, entries.size(), event});
    }
    const std::size_t count = entries.size();
    std::vector<const ZLRangeValue*> values(count, nullptr);
    for (std::size_t i = 0; i < count; ++i) {
        if (i + kFetchAhead < count) {
            __builtin_prefetch(&entries[i + kFetchAhead].event->GetRangeValues());
            __builtin_prefetch(&entries[i + kFetchAhead].event->GetDisplayId());
        }
        values[i] = entries[i].event->GetRangeValue(axisId);
    }
    std::vector<std::pair<const ZLRangePosition*, const ZLRangePosition*>> positions(count, {nullptr, nullptr});
    for (std::size_t i = 0; i < count; ++i) {
        if (i + kFetchAhead < count && values[i + kFetchAhead])
            __builtin_prefetch(values[i + kFetchAhead]);
        if (values[i])
            positions[i] = {values[i]->GetPosition(), values[i]->GetEndPosition()};
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (i + kFetchAhead < count) {
            if (positions[i + kFetchAhead].first)
                __builtin_prefetch(positions[i + kFetchAhead].first);
            if (positions[i + kFetchAhead].second)
                __builtin_prefetch(positions[i + kFetchAhead].second);
        }
        entries[i].key.Place(positions[i].first, positions[i].second);
    }
    return SortTopLevel(std::move(entries));
}

std::vector<ZLEvent*> AllEvents(const ZLTimeline& timeline)
{
    std::vector<ZLEvent*> events;
    events.reserve(timeline.GetEvents().size());
    for (const auto& [id, event] : timeline.GetEvents())
        events.push_back(event);
    return events;
}

// Replaces in the text; true when something was replaced.
bool ReplaceIn(std::string& text, const std::string& search, const std::string& replacement)
{
    if (search.empty() || text.find(search) == std::string::npos)
        return false;
    FMLibrary::ReplaceAll(text, search, replacement);
    return true;
}

// Multi-line, rich and single-line text: the only kinds whose values are free text.
bool HoldsFreeText(const ZLProperty* property)
{
    const int kind = property->GetType().kind;
    return kind == 5 || kind == 6 || kind == 7;
}

}  // namespace

void ZLTimeline::FindAndReplace(const std::string& search, const std::string& replacement, bool titles,
                                bool properties, bool tags, bool entityNames, bool bookmarks)
{
    if (search.empty())
        return;
    if (titles || properties) {
        for (ZLEvent* event : AllEvents(*this)) {
            std::string title = event->GetTitle();
            if (titles && ReplaceIn(title, search, replacement))
                SetEventTitle(event->GetId(), title);
            if (!properties)
                continue;
            std::vector<std::pair<Guid, std::string>> changed;
            for (const auto& [propertyId, value] : event->GetValues()) {
                std::string text = value->GetValue().GetString();
                if (value->GetProperty() && HoldsFreeText(value->GetProperty()) && ReplaceIn(text, search, replacement))
                    changed.emplace_back(propertyId, std::move(text));
            }
            for (const auto& [propertyId, text] : changed)
                SetEventValue(event->GetId(), propertyId, text);
        }
    }
    if (tags) {
        const std::vector<std::string> listed = GetTags();
        for (const std::string& tag : listed) {
            std::string renamed = tag;
            if (ReplaceIn(renamed, search, replacement))
                RenameTag(renamed, tag);
        }
    }
    if (entityNames) {
        std::vector<ZLEntity*> entities;
        for (const auto& [id, entity] : GetEntities())
            entities.push_back(entity);
        for (ZLEntity* entity : entities) {
            std::string name = entity->GetName();
            if (ReplaceIn(name, search, replacement))
                SetEntityName(entity->GetId(), name);
        }
    }
    if (bookmarks) {
        for (const auto& [id, bookmark] : GetBookmarks()) {
            std::string name = bookmark->GetName();
            if (ReplaceIn(name, search, replacement))
                bookmark->SetName(name);
        }
    }
}

std::vector<std::pair<ZLEvent*, double>> ZLTimeline::SearchEventsByTitle(const std::string& query) const
{
    const std::vector<std::string> words = FMLibrary::SplitString(query, kQuerySeparators);
    std::vector<std::pair<ZLEvent*, double>> found;
    for (const auto& [id, event] : GetEvents()) {
        const double score = event->TitleMatchScore(query, words);
        if (score > 0)
            found.emplace_back(event, score);
    }
    // Equal scores keep Guid order.
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    return found;
}

bool ZLTimeline::CompareEventsByStart(const Guid& rangePropertyId, const ZLEvent* a, const ZLEvent* b)
{
    // An event without a start on the range property has no place in time: it follows every
    // event that has one, so the order stays strict and complete.
    const ZLRangePosition* first = StartOn(a, rangePropertyId);
    const ZLRangePosition* second = StartOn(b, rangePropertyId);
    if ((first == nullptr) != (second == nullptr))
        return first != nullptr;
    if (first && first->GetValue() != second->GetValue())
        return first->GetValue() < second->GetValue();
    return FMLibrary::CompareVersions(a->GetDisplayId(), b->GetDisplayId()) < 0;
}

std::vector<ZLEvent*> ZLTimeline::GetEventsSorted(bool byDisplayId) const
{
    std::vector<ZLEvent*> events = AllEvents(*this);
    if (byDisplayId) {
        std::sort(events.begin(), events.end(), [](const ZLEvent* a, const ZLEvent* b) {
            return FMLibrary::CompareVersions(a->GetDisplayId(), b->GetDisplayId()) < 0;
        });
    } else {
        const Guid axisId = FirstRangePropertyId(*this);
        std::sort(events.begin(), events.end(),
                  [&](const ZLEvent* a, const ZLEvent* b) { return CompareEventsByStart(axisId, a, b); });
    }
    return events;
}

void ZLTimeline::RenumberDisplayIds()
{
    const Guid axisId = FirstRangePropertyId(*this);
    const std::vector<ZLEvent::StartEntry> topLevel = TopLevelByStart(*this, axisId);
    FoundDisplayIds found;
    found.changes.reserve(GetEvents().size());
    found.order.reserve(GetEvents().size());
    std::string text;
    int number = 1;
    for (std::size_t i = 0; i < topLevel.size(); ++i) {
        // Sorted, the events come in no order in memory: ask for what is read a few ahead.
        if (i + kFetchAhead < topLevel.size()) {
            __builtin_prefetch(&topLevel[i + kFetchAhead].event->GetDisplayId());
            __builtin_prefetch(&topLevel[i + kFetchAhead].event->GetChildren());
        }
        text = std::to_string(number++);
        CollectDisplayIds(topLevel[i].event, text, axisId, found);
    }
    // Given in Guid order: the view files each change under the event's Guid, and thousands
    // of changes filed in that order find their places warm instead of each starting cold.
    // Every event changes once, so the order changes nothing else.
    std::sort(found.order.begin(), found.order.end());
    std::vector<DisplayIdChange> ordered;
    ordered.reserve(found.changes.size());
    for (const auto& [id, index] : found.order)
        ordered.push_back(std::move(found.changes[index]));
    ApplyDisplayIds(ordered);
}
