// The view state the page keeps per timeline in its UI state: collapsed lanes, entity
// columns, the filter switch.

#include "View/ZLViewManager.h"

#include "Library/FMData.h"
#include "Model/ZLTimeline.h"

using FMLibrary::FMData;
using FMLibrary::Guid;

namespace {

// The flag stored for the Guid in a map-valued UI-state key, or the default when absent.
bool ReadGuidFlag(const ZLTimeline* timeline, const std::string& key, const Guid& id, bool absent)
{
    if (!timeline) {
        return absent;
    }
    const FMData stored = timeline->GetUIStateValue(key);
    const auto& map = stored.GetMap();
    auto found = map.find(id.ToString());
    return found == map.end() ? absent : found->second.GetInt() != 0;
}

}

bool ZLViewManager::IsLaneCollapsed(const Guid& laneId) const
{
    return ReadGuidFlag(timeline, "CollapsedLanes", laneId, false);
}

bool ZLViewManager::IsEntityColumn(const Guid& entityId) const
{
    return ReadGuidFlag(timeline, "EntityColumns", entityId, true);
}
