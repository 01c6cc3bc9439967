#pragma once

// The steps the timeline's file readers and makers share. Private to the timeline's file
// code: it reaches the timeline's bookkeeping that no other caller may change.

#include <json/forwards.h>

#include <memory>
#include <string>

#include "Model/ZLTimeline.h"

namespace FMLibrary {
class FMXmlElement;
}
class ZLEvent;

struct ZLTimeline::FileSteps {
    // The message of a file newer than this version reads (code 20).
    static const char* const kNewerVersionMessage;
    // The highest file version this version reads and the one it writes.
    static constexpr int kFileVersion = 2;

    // A new timeline for a reader to fill, undo recording off.
    static std::unique_ptr<ZLTimeline> StartReading();
    // Recording on, as every maker returns its timeline.
    static std::unique_ptr<ZLTimeline> FinishReading(std::unique_ptr<ZLTimeline> timeline);

    // Adds a read event. One that takes the place of an earlier event with its Guid first
    // takes the earlier event's relationships out of their entities, which would otherwise
    // keep relationships the replaced event owned.
    static void AddReadEvent(ZLTimeline& timeline, std::shared_ptr<ZLEvent> event);
    // Every event, in Guid order, finds its parent; each parent is placed once, at the end.
    static void ResolveParents(ZLTimeline& timeline);

    // The start of a new document's user-interface state: the information panel's columns
    // from the layout element (missing columns are left unset) and the display preferences.
    static void SetStartingUiState(ZLTimeline& timeline, const FMLibrary::FMXmlElement* defaultLayout);

    // The current and the saved filters (ZLTimelineFilterCoding.cpp): read into the timeline
    // without undo, written into the package object or after the bookmarks of the XML root.
    static void ReadFilters(ZLTimeline& timeline, const Json::Value& json, ErrorReport& error);
    static void ReadFilters(ZLTimeline& timeline, const FMLibrary::FMXmlElement& root, ErrorReport& error);
    static void WriteFilters(ZLTimeline& timeline, Json::Value& json, const std::string& documentPath);
    static void WriteFilters(ZLTimeline& timeline, FMLibrary::FMXmlElement& root, const std::string& documentPath);

    static FMLibrary::FMDataDictionary& UiState(ZLTimeline& timeline) { return timeline.uiState; }
    static void KeepSyncData(ZLTimeline& timeline, std::unique_ptr<ZLSyncData> record);
    static void SetVersion1EventId(ZLTimeline& timeline, int id, const FMLibrary::Guid& guid)
    {
        timeline.version1EventIds[id] = guid;
    }
};
