#pragma once

#include "Library/FMObserver.h"
#include "Library/Guid.h"
#include "Model/ZLEvent_Auto.h"
#include "Model/ZLSaveableJsonModel.h"

// One event of a timeline. It listens to its own children and values, so that what it
// derives from them follows every change, undo included.
class ZLEvent : public ZLEvent_Auto,
                public ZLSaveableJsonModel,
                public FMLibrary::FMObserver<ZLEvent, ZLEventKeys> {
public:
    ZLEvent();
    ~ZLEvent() override;

    std::unique_ptr<FMLibrary::FMXmlElement> ToXml(const std::string& documentPath = std::string()) override;
    Json::Value ToJson(const std::string& documentPath = std::string()) override;

    // The parent's Id as read from a file, kept until the parent itself can be looked up.
    const FMLibrary::Guid& GetPendingParentId() const { return pendingParentId; }
    void SetPendingParentId(const FMLibrary::Guid& id) { pendingParentId = id; }

    void ObservableChanged(ZLEvent* object, ZLEventKeys key) override;
    void ObservableDestroyed(ZLEvent*) override {}

protected:
    void FinishInit() override;

private:
    FMLibrary::Guid pendingParentId;
};
