// The title search, and the selection of events, requested by document operations and
// committed at the end of the event group.

#include "View/ZLViewManager.h"

#include <algorithm>
#include <unordered_set>

#include "Model/ZLEvent.h"
#include "Model/ZLTimeline.h"
#include "View/Filter/ZLFilter.h"
#include "View/Filter/ZLValuePredicates.h"

using FMLibrary::Guid;

void ZLViewManager::SetSelectedEventIds(const std::vector<Guid>& eventIds)
{
    if (!selectionRequested && eventIds.size() == selection.size()) {
        const std::unordered_set<Guid> current(selection.begin(), selection.end());
        const std::unordered_set<Guid> requested(eventIds.begin(), eventIds.end());
        if (current == requested) {
            return;
        }
    }
    requestedSelection = eventIds;
    selectionRequested = true;
}

namespace {

using Events = std::vector<ZLEvent*>;

ZLSearchResult Found(const ZLEvent* event, const std::string& text)
{
    ZLSearchResult result;
    result.found = true;
    result.eventId = event->GetId();
    result.text = text;
    return result;
}

}

bool ZLViewManager::SearchMatches(const ZLEvent* event, const ZLPredicate& predicate) const
{
    if (!predicate.Matches(*event, timeline)) {
        return false;
    }
    return !filterApplied || !currentFilter || currentFilter->Matches(event) != 0;
}

ZLSearchResult ZLViewManager::PerformSearch(const std::string& text, bool byDisplayId) const
{
    if (!timeline) {
        return {};
    }
    const ZLStringPredicate predicate(text, Guid());
    for (const ZLEvent* event : timeline->GetEventsSorted(byDisplayId)) {
        if (SearchMatches(event, predicate)) {
            return Found(event, text);
        }
    }
    return {};
}

ZLSearchResult ZLViewManager::FindNext(const std::string& text, bool byDisplayId) const
{
    if (!timeline) {
        return {};
    }
    const ZLStringPredicate predicate(text, Guid());
    const Events events = timeline->GetEventsSorted(byDisplayId);
    std::size_t begin = 0;
    if (!selection.empty()) {
        auto current = std::find_if(events.begin(), events.end(),
                                    [&](const ZLEvent* event) { return event->GetId() == selection.front(); });
        if (current != events.end()) {
            begin = static_cast<std::size_t>(current - events.begin()) + 1;
        }
    }
    for (std::size_t index = begin; index < events.size(); ++index) {
        if (SearchMatches(events[index], predicate)) {
            return Found(events[index], text);
        }
    }
    for (const ZLEvent* event : events) {
        if (SearchMatches(event, predicate)) {
            return Found(event, text);
        }
    }
    return {};
}

ZLSearchResult ZLViewManager::FindPrevious(const std::string& text, bool byDisplayId) const
{
    if (!timeline) {
        return {};
    }
    const ZLStringPredicate predicate(text, Guid());
    const Events events = timeline->GetEventsSorted(byDisplayId);
    // Positions count from one past the end, so "before the first" needs no sign.
    std::size_t end = events.size();
    if (!selection.empty()) {
        auto current = std::find_if(events.rbegin(), events.rend(),
                                    [&](const ZLEvent* event) { return event->GetId() == selection.front(); });
        if (current != events.rend()) {
            end = static_cast<std::size_t>(events.rend() - current) - 1;
        }
    }
    for (std::size_t index = end; index > 0; --index) {
        if (SearchMatches(events[index - 1], predicate)) {
            return Found(events[index - 1], text);
        }
    }
    for (std::size_t index = events.size(); index > 0; --index) {
        if (SearchMatches(events[index - 1], predicate)) {
            return Found(events[index - 1], text);
        }
    }
    return {};
}
