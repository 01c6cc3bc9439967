// The title search, and the selection of events, requested by document operations and
// committed at the end of the event group.

#include "View/ZLViewManager.h"

#include <algorithm>
#include <unordered_set>

#include "Model/ZLEvent.h"
#include "Model/ZLTimeline.h"
#include "Model/Filter/ZLFilter.h"
#include "Model/Filter/ZLValuePredicates.h"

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

ZLSearchResult Found(const ZLEvent* event, const std::string& text)
{
    ZLSearchResult result;
    if (event) {
        result.found = true;
        result.eventId = event->GetId();
        result.text = text;
    }
    return result;
}

// The first match from the given place to the end, else from the beginning (the place
// itself included), in the direction of the iterators.
template <class Iterator, class Match>
const ZLEvent* FindWrapping(Iterator begin, Iterator from, Iterator end, const Match& match)
{
    Iterator found = std::find_if(from, end, match);
    if (found == end) {
        found = std::find_if(begin, end, match);
    }
    return found == end ? nullptr : *found;
}

// Just after the first selected event in the direction of the iterators; the beginning
// when nothing is selected or the event is not in the list.
template <class Iterator>
Iterator AfterSelected(Iterator begin, Iterator end, const std::vector<Guid>& selection)
{
    if (selection.empty()) {
        return begin;
    }
    Iterator current =
        std::find_if(begin, end, [&](const ZLEvent* event) { return event->GetId() == selection.front(); });
    return current == end ? begin : std::next(current);
}

}

ZLSearchResult ZLViewManager::Search(const std::string& text, bool byDisplayId, int direction) const
{
    if (!timeline) {
        return {};
    }
    const ZLStringPredicate predicate(text, Guid());
    // Events the applied filter rejects are passed over; those only a descendant lets
    // through are not.
    auto match = [&](const ZLEvent* event) {
        return predicate.Matches(*event, timeline) &&
               (!filterApplied || !currentFilter || currentFilter->Matches(event) != 0);
    };
    const std::vector<ZLEvent*> events = timeline->GetEventsSorted(byDisplayId);
    if (direction < 0) {
        return Found(FindWrapping(events.rbegin(), AfterSelected(events.rbegin(), events.rend(), selection),
                                  events.rend(), match),
                     text);
    }
    auto from = direction > 0 ? AfterSelected(events.begin(), events.end(), selection) : events.begin();
    return Found(FindWrapping(events.begin(), from, events.end(), match), text);
}

ZLSearchResult ZLViewManager::PerformSearch(const std::string& text, bool byDisplayId) const
{
    return Search(text, byDisplayId, 0);
}

ZLSearchResult ZLViewManager::FindNext(const std::string& text, bool byDisplayId) const
{
    return Search(text, byDisplayId, 1);
}

ZLSearchResult ZLViewManager::FindPrevious(const std::string& text, bool byDisplayId) const
{
    return Search(text, byDisplayId, -1);
}
