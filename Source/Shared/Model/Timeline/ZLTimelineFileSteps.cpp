/*
 * Building blocks for reading a timeline from a file. StartReading hands out an empty timeline
 * with undo recording off, and FinishReading switches it on, so the steps in between leave nothing
 * to undo. Events go in through AddReadEvent, and ResolveParents links them once they are all
 * there. The remaining steps fill in the display state from a layout and the user's preferences,
 * and store sync records by Id.
 */
#include "Model/Timeline/ZLTimelineFileSteps.h"

#include <vector>

#include "Library/FMData.h"
#include "Library/FMDataDictionary.h"
#include "Library/FMStringUtilities.h"
#include "Library/FMXmlElement.h"
#include "Library/ZLUserPreferenceDelegate.h"
#include "Model/ZLEntity.h"
#include "Model/ZLEvent.h"
#include "Model/ZLRelationship.h"
#include "Model/SyncRecords/ZLSyncData.h"

const char* const ZLTimeline::FileSteps::kNewerVersionMessage =
    "This file was created with a newer version of Zell Timeline. Please update to the latest version.";

std::unique_ptr<ZLTimeline> ZLTimeline::FileSteps::StartReading()
{
    auto timeline = std::make_unique<ZLTimeline>();
    timeline->SetRecordUndo(false);
    return timeline;
}

// Ownership passes through to the caller; anything that must not be undoable has to happen before
// this call.
std::unique_ptr<ZLTimeline> ZLTimeline::FileSteps::FinishReading(std::unique_ptr<ZLTimeline> timeline)
{
    timeline->SetRecordUndo(true);
    return timeline;
}

void ZLTimeline::FileSteps::AddReadEvent(ZLTimeline& timeline, std::shared_ptr<ZLEvent> event)
{
    // Our writer lists events in Guid order, so an event past the last one replaces none.
    const auto& events = timeline.GetEvents();
    const bool past = events.empty() || events.rbegin()->first < event->GetId();
    // When an Id repeats, the later event wins, so entities must first let go of the earlier
    // event's relationships.
    if (const ZLEvent* replaced = past ? nullptr : timeline.GetEvent(event->GetId())) {
        for (const auto& [entityId, relationship] : replaced->GetRelationships()) {
            ZLEntity* entity = relationship->GetEntity();
            // The new event's relationship with the same entity is filed under the same Id.
            if (entity != nullptr && entity->GetRelationship(event->GetId()) == relationship)
                entity->RemoveRelationship(relationship);
        }
    }
    timeline.AddEvent(std::move(event));
}

// Covers only the events already in the timeline, so it belongs after the last AddReadEvent.
void ZLTimeline::FileSteps::ResolveParents(ZLTimeline& timeline)
{
    // Each parent is placed once, after all its children joined it.
    ZLEvent::ChildrenBatch batch;
    for (const auto& [id, event] : timeline.GetEvents())
        event->ResolveParent(&timeline);
}

namespace {

std::string PreferenceText(const std::string& name)
{
    // Without a delegate every preference reads as empty text.
    return gUserPreferenceDelegate != nullptr ? gUserPreferenceDelegate->GetValue(name).GetString() : std::string();
}

}

void ZLTimeline::FileSteps::SetStartingUiState(ZLTimeline& timeline, const FMLibrary::FMXmlElement* defaultLayout)
{
    // With no layout, both columns stay unset; a layout may also give just one of them.
    if (defaultLayout != nullptr) {
        if (const FMLibrary::FMXmlElement* left = defaultLayout->GetChild("LeftColumn"))
            timeline.SetUIStateValue("DisplayEventMoreInfoLeftColumn", FMLibrary::FMDataDictionary::ArrayFromXml(*left));
        if (const FMLibrary::FMXmlElement* right = defaultLayout->GetChild("RightColumn"))
            timeline.SetUIStateValue("DisplayEventMoreInfoRightColumn",
                                     FMLibrary::FMDataDictionary::ArrayFromXml(*right));
    }
    const std::string skin = FMLibrary::ToLower(PreferenceText("DefaultSkin"));
    timeline.SetUIStateValue("DisplaySkin", skin.empty() ? std::string("dark") : skin);
    const int size = FMLibrary::FMData(PreferenceText("DefaultFontSize")).GetInt();
    // 80 and 150 are kept, while 79 or 151 becomes 100.
    timeline.SetUIStateValue("DisplaySize", size >= 80 && size <= 150 ? size : 100);
    timeline.SetUIStateValue("DisplayScrollingBehaviour", std::string("bounce"));
}

void ZLTimeline::FileSteps::KeepSyncData(ZLTimeline& timeline, std::unique_ptr<ZLSyncData> record)
{
    const std::string id = record->GetUniqueId();
    // A second record with the same Id takes the place of the first.
    timeline.syncDataByProject[id] = std::move(record);
}
