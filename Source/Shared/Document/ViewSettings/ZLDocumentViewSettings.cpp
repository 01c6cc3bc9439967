// The page's view settings, kept in the timeline's user-interface state: saved with the
// timeline, never undone. A getter of a key that was never stored stores its default.

#include "Document/ZLDocument.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "Library/FMData.h"
#include "Library/FMStringUtilities.h"
#include "Model/Ranges/ZLRangeProperty.h"
#include "Model/ZLTimeline.h"
#include "View/ZLViewManager.h"

using FMLibrary::FMData;
using FMLibrary::Guid;

namespace {

// These strings are the keys under which saved timelines hold the settings. Changing one makes
// values stored under the old key invisible, and the getter would then store its default under the
// new key.
const char* const kRelationshipViewMode = "RelationshipViewMode";
const char* const kSideBarExpanded = "SideBarExpanded";
const char* const kRelationshipEventColumnExpanded = "RelationshipEventColumnExpanded";
const char* const kRelationshipViewFlattenTree = "RelationshipViewFlattenTree";
const char* const kRelationshipViewShowOffsets = "RelationshipViewShowOffsets";
const char* const kInspectorOpen = "InspectorOpen";
const char* const kInspectorWidth = "InspectorWidth";
const char* const kSyncBinderWidth = "SyncBinderWidth";
// The order is shared with SetWindowFrame and GetWindowFrame, which pair these keys with x, y,
// width and height by index.
const char* const kFrameKeys[] = {"OriginX", "OriginY", "Width", "Height"};
constexpr int kDefaultWidth = 350;

// The stored value; when there is none the default is stored (no undo) and answered.
FMData ReadOrStore(ZLTimeline* timeline, const char* key, const FMData& fallback)
{
    if (!timeline) {
        return fallback;
    }
    // The test is whether a value exists, not whether it is true: a stored false for the side bar
    // is answered as false, although its default is true.
    FMData stored = timeline->GetUIStateValue(key);
    if (stored.HasValue()) {
        return stored;
    }
    // From now on the key has a value, so changing the default in the code later does not affect a
    // timeline whose setting has been read once. No event group is opened here, unlike in Store.
    timeline->SetUIStateValue(key, fallback);
    return fallback;
}

// One event group around a store into the state.
void Store(ZLDocument& document, const char* key, const FMData& value)
{
    // The end of the group is where the document sends pending updates to the page, so the store
    // has to happen inside it. Without a timeline the value is dropped.
    auto group = document.OpenEventGroup();
    if (ZLTimeline* timeline = document.GetTimeline()) {
        timeline->SetUIStateValue(key, value);
    }
}

}

// ---- Setters ----

void ZLDocument::SetUnitScale(double unitScale)
{
    // The finiteness test is needed beside the comparison: NaN <= 0 is false, so NaN would
    // otherwise get through, as would positive infinity.
    if (!std::isfinite(unitScale) || unitScale <= 0) {
        return;
    }
    auto group = OpenEventGroup();
    if (!Timeline) {
        return;
    }
    // SetUpAxisAndLanes reads this key when the timeline is opened again and prefers it to the
    // axis's default scale.
    Timeline->SetUIStateValue("UnitScale", FMData(unitScale));
    // The stored value alone would not change the axis on screen, so the axis is told as well when
    // there is one.
    if (ZLRangeProperty* axis = ViewManager ? ViewManager->GetRangeProperty() : nullptr) {
        axis->SetUnitScale(unitScale);
    }
}

void ZLDocument::SetScrollPosition(std::int64_t x, std::int64_t y)
{
    auto group = OpenEventGroup();
    if (!Timeline) {
        return;
    }
    // The page sends the smallest value when only the vertical position is known.
    if (x != std::numeric_limits<std::int64_t>::min()) {
        // The cast names one exact integer type, because std::int64_t is long on some platforms
        // and long long on others. When x is skipped, the horizontal position stored earlier
        // stays.
        Timeline->SetUIStateValue("ScrollPosition", FMData(static_cast<long long>(x)));
    }
    Timeline->SetUIStateValue("ScrollPositionY", FMData(static_cast<long long>(y)));
}

void ZLDocument::SetRelationshipViewMode(bool on)
{
    // Besides the layout this affects searching: together with the flatten setting it decides the
    // order in which SearchesInDisplayOrder has results visited.
    Store(*this, kRelationshipViewMode, FMData(on));
}

void ZLDocument::SetSideBarExpanded(bool expanded)
{
    Store(*this, kSideBarExpanded, FMData(expanded));
}

void ZLDocument::SetRelationshipEventColumnExpanded(bool expanded)
{
    Store(*this, kRelationshipEventColumnExpanded, FMData(expanded));
}

void ZLDocument::SetRelationshipViewFlattenTree(bool flattened)
{
    Store(*this, kRelationshipViewFlattenTree, FMData(flattened));
}

void ZLDocument::SetRelationshipViewShowOffsets(bool shown)
{
    Store(*this, kRelationshipViewShowOffsets, FMData(shown));
}

void ZLDocument::SetInspectorOpen(bool open)
{
    Store(*this, kInspectorOpen, FMData(open));
}

void ZLDocument::SetInspectorWidth(double width)
{
    // NaN and infinity are ignored, which leaves the previously stored width in place.
    if (std::isfinite(width)) {
        Store(*this, kInspectorWidth, FMData(width));
    }
}

void ZLDocument::SetSyncBinderWidth(double width)
{
    if (std::isfinite(width)) {
        Store(*this, kSyncBinderWidth, FMData(width));
    }
}

void ZLDocument::SetLaneCollapsed(const std::string& entityId, bool collapsed)
{
    // Collapsing is a state of each lane, not one setting for the document, so it goes through the
    // view manager instead of a key of its own here.
    auto group = OpenEventGroup();
    if (ViewManager) {
        ViewManager->SetLaneCollapsed(Guid(entityId), collapsed);
    }
}

void ZLDocument::SetNodeShowingMoreInfo(const std::string& eventId, const std::string& laneId, bool showing)
{
    // The node is addressed by event and lane together; the event id alone does not name it.
    auto group = OpenEventGroup();
    if (ViewManager) {
        ViewManager->SetNodeShowingMoreInfo(Guid(eventId), Guid(laneId), showing);
    }
}

void ZLDocument::SetParentNodeExpanded(const std::string& eventId, const std::string& laneId, bool expanded)
{
    auto group = OpenEventGroup();
    if (ViewManager) {
        ViewManager->SetParentNodeExpanded(Guid(eventId), Guid(laneId), expanded);
    }
}

void ZLDocument::SetColumnState(const std::string& visibleIds, const std::string& hiddenIds)
{
    auto group = OpenEventGroup();
    if (!ViewManager) {
        return;
    }
    // Visible ids are applied before hidden ones, so an id in both lists ends up hidden: with
    // "A,B" visible and "B" hidden, A is shown and B is not. Columns in neither list are not
    // touched.
    for (const std::string& id : FMLibrary::SplitString(visibleIds, ",")) {
        ViewManager->SetEntityColumn(Guid(id), true);
    }
    for (const std::string& id : FMLibrary::SplitString(hiddenIds, ",")) {
        ViewManager->SetEntityColumn(Guid(id), false);
    }
}

void ZLDocument::SetEntityColumnType(const std::string& entityTypeId)
{
    auto group = OpenEventGroup();
    if (ViewManager) {
        ViewManager->SetEntityColumnType(Guid(entityTypeId));
    }
}

// ---- Getters ----

bool ZLDocument::IsRelationshipViewMode()
{
    // The timeline may be null here; ReadOrStore then answers the default and stores nothing.
    return ReadOrStore(Timeline.get(), kRelationshipViewMode, FMData(false)).GetBool();
}

bool ZLDocument::IsSideBarExpanded()
{
    return ReadOrStore(Timeline.get(), kSideBarExpanded, FMData(true)).GetBool();
}

bool ZLDocument::IsRelationshipEventColumnExpanded()
{
    return ReadOrStore(Timeline.get(), kRelationshipEventColumnExpanded, FMData(false)).GetBool();
}

bool ZLDocument::IsRelationshipViewTreeFlattened()
{
    return ReadOrStore(Timeline.get(), kRelationshipViewFlattenTree, FMData(false)).GetBool();
}

bool ZLDocument::ShouldRelationshipViewShowOffsets()
{
    return ReadOrStore(Timeline.get(), kRelationshipViewShowOffsets, FMData(true)).GetBool();
}

bool ZLDocument::IsInspectorOpen()
{
    return ReadOrStore(Timeline.get(), kInspectorOpen, FMData(true)).GetBool();
}

double ZLDocument::GetInspectorWidth()
{
    // The default is stored as an int while SetInspectorWidth stores a double, so the value has to
    // be read with a getter that serves both.
    return ReadOrStore(Timeline.get(), kInspectorWidth, FMData(kDefaultWidth)).GetDouble();
}

double ZLDocument::GetSyncBinderWidth()
{
    return ReadOrStore(Timeline.get(), kSyncBinderWidth, FMData(kDefaultWidth)).GetDouble();
}

std::string ZLDocument::GetDisplaySkin() const
{
    return ViewManager ? ViewManager->GetSkin() : std::string();
}

// ---- Window frame ----

void ZLDocument::SetWindowFrame(int x, int y, int width, int height)
{
    // No event group is opened, unlike in the setters above, so recording a moved or resized
    // window does not itself set off the end-of-group updates.
    if (!Timeline) {
        return;
    }
    const int values[] = {x, y, width, height};
    // With a frame of 100, 80, 1200, 800 the step for i = 2 stores 1200 under "Width".
    for (int i = 0; i < 4; ++i) {
        Timeline->SetUIStateValue(kFrameKeys[i], FMData(values[i]));
    }
}

bool ZLDocument::GetWindowFrame(int& x, int& y, int& width, int& height) const
{
    if (!Timeline) {
        return false;
    }
    // All four values are collected before any output is written. If only "Height" is missing, the
    // loop returns false at i = 3 and the caller's variables keep what they held. No default is
    // stored for a missing key, so the caller chooses the frame.
    FMData stored[4];
    for (int i = 0; i < 4; ++i) {
        stored[i] = Timeline->GetUIStateValue(kFrameKeys[i]);
        if (!stored[i].HasValue()) {
            return false;
        }
    }
    x = stored[0].GetInt();
    y = stored[1].GetInt();
    width = stored[2].GetInt();
    height = stored[3].GetInt();
    return true;
}
