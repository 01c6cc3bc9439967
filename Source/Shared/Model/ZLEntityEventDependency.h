#pragma once

#include "Library/Guid.h"
#include "Model/ZLEntityEventDependency_Auto.h"
#include "Model/ZLSaveableJsonModel.h"

class ZLRangePosition;

// Ties an entity's creation or destruction point to an event's start or end on one range
// property, plus an offset.
class ZLEntityEventDependency : public ZLEntityEventDependency_Auto, public ZLSaveableJsonModel {
public:
    ZLEntityEventDependency();
    ~ZLEntityEventDependency() override;

    std::unique_ptr<FMLibrary::FMXmlElement> ToXml(const std::string& documentPath = std::string()) override;
    Json::Value ToJson(const std::string& documentPath = std::string()) override;

    // The point this tie last resolved to; none until it is worked out.
    ZLRangePosition* GetResultingPosition() const { return resultingPosition.get(); }
    void SetResultingPosition(std::unique_ptr<ZLRangePosition> position);

    // The Id of the event as read from a file, kept until the event itself can be looked up.
    const FMLibrary::Guid& GetPendingEventId() const { return pendingEventId; }
    void SetPendingEventId(const FMLibrary::Guid& id) { pendingEventId = id; }

private:
    std::unique_ptr<ZLRangePosition> resultingPosition;
    FMLibrary::Guid pendingEventId;
};
