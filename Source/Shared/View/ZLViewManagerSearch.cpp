// The selection of events, requested by document operations and committed at the end of
// the event group.

#include "View/ZLViewManager.h"

#include <unordered_set>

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
