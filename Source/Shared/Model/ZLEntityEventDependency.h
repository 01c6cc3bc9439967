#pragma once

#include <json/forwards.h>

#include <memory>
#include <string>

#include "Library/Guid.h"
#include "Model/ZLEntityEventDependency_Auto.h"
#include "Model/ZLSaveableJsonModel.h"

struct ErrorReport;
class ZLRangePosition;
class ZLTimeline;

// Ties an entity's creation or destruction point to an event's start or end on one range
// property, plus an offset. Read ties name their event by Guid (or an older file's number)
// until ResolveEvent finds it; both readers use the template's first range property.
class ZLEntityEventDependency : public ZLEntityEventDependency_Auto, public ZLSaveableJsonModel {
public:
    ZLEntityEventDependency();
    ~ZLEntityEventDependency() override;

    // JSON fails only without "eventGuid" (code 3); an offset that does not read is zero.
    static std::unique_ptr<ZLEntityEventDependency> FromJson(const Json::Value& json, ZLTimeline* timeline,
                                                             int fileVersion, ErrorReport& error);
    // XML ("CreateEvent" or "DestroyEvent") needs "AddToEnd", a readable "Offset" and
    // "EventGUID" or an older file's "Event"; any gap is code 4.
    static std::unique_ptr<ZLEntityEventDependency> FromXml(const FMLibrary::FMXmlElement& element,
                                                            ZLTimeline* timeline, int fileVersion, ErrorReport& error);

    // "EntityEventDependency": "Offset", "EventGUID", "AddToEnd". A tie whose event is not
    // found yet writes the Guid it was read with, so saving keeps what the file said.
    std::unique_ptr<FMLibrary::FMXmlElement> ToXml(const std::string& documentPath = std::string()) override;
    Json::Value ToJson(const std::string& documentPath = std::string()) override;

    // Sets the event the file named (undoable); none when the timeline has no such event.
    void ResolveEvent(ZLTimeline* timeline);

    // The event's start (or end) plus the offset, computed now; none without an event or
    // without the event's place on the range property. Owned by the tie, valid until the next
    // call (an unchanged result keeps its object) or the tie's end.
    ZLRangePosition* GetPosition();

    // The point this tie last worked out; none until then or when it had none.
    ZLRangePosition* GetResultingPosition() const { return resultingPosition.get(); }
    void SetResultingPosition(std::unique_ptr<ZLRangePosition> position);

    // The Id of the event as read from a file, kept until the event itself can be looked up.
    const FMLibrary::Guid& GetPendingEventId() const { return pendingEventId; }
    void SetPendingEventId(const FMLibrary::Guid& id) { pendingEventId = id; }
    // An older XML file's event number: 0 for JSON ties, -1 for ties read with "EventGUID".
    int GetLegacyEventId() const { return legacyEventId; }
    void SetLegacyEventId(int id) { legacyEventId = id; }

private:
    // The Guid the writers name: the event's, else the one read.
    FMLibrary::Guid WrittenEventId() const;

    std::unique_ptr<ZLRangePosition> resultingPosition;
    FMLibrary::Guid pendingEventId;
    int legacyEventId = 0;
};
