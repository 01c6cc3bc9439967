#pragma once

#include "Library/FMObserver.h"
#include "Model/Ranges/ZLIntegerRangePosition.h"
#include "Model/Ranges/ZLIntegerRangeProperty.h"
#include "Model/Ranges/ZLIntegerRangeSpan.h"
#include "Model/Ranges/ZLIntegerRangeValue_Auto.h"
#include "Model/Ranges/ZLRangeValue.h"
#include "Model/ZLSaveableJsonModel.h"

struct ErrorReport;
class ZLTimeline;

// An event's extent on an integer axis: a start position plus a span. The value watches its own
// position and span keys, so the end follows every change, undo and redo included.
class ZLIntegerRangeValue : public ZLIntegerRangeValue_Auto,
                         public ZLSaveableJsonModel,
                         public ZLRangeValue,
                         public FMLibrary::FMObserver<ZLIntegerRangeValue, ZLIntegerRangeValueKeys> {
public:
    ZLIntegerRangeValue();
    ~ZLIntegerRangeValue() override;

    std::unique_ptr<FMLibrary::FMXmlElement> ToXml(const std::string& documentPath = std::string()) override;
    Json::Value ToJson(const std::string& documentPath = std::string()) override;

    // ---- ZLRangeValue ----
    void SetUndoManager(FMLibrary::FMUndoManager* manager) override
    {
        ZLIntegerRangeValue_Auto::SetUndoManager(manager);
    }
    ZLIntegerRangeProperty* GetRangeProperty() const override { return ZLIntegerRangeValue_Auto::GetRangeProperty(); }
    ZLIntegerRangePosition* GetPosition() const override { return ZLIntegerRangeValue_Auto::GetPosition(); }
    // Null before FinishInit.
    ZLIntegerRangePosition* GetEndPosition() const override { return endPosition.get(); }
    ZLIntegerRangeSpan* GetSpan() const override { return ZLIntegerRangeValue_Auto::GetSpan(); }
    void SetPosition(std::unique_ptr<ZLRangePosition> position) override;
    void SetEndPosition(std::unique_ptr<ZLRangePosition> position) override;
    void SetSpan(std::unique_ptr<ZLRangeSpan> span) override;
    double GetMinimumZoom() const override { return GetMaxUnitScale(); }

    void ObservableChanged(ZLIntegerRangeValue* object, ZLIntegerRangeValueKeys key) override;
    void ObservableDestroyed(ZLIntegerRangeValue* object) override;

protected:
    void FinishInit() override;

private:
    void UpdateEndPosition();

    std::unique_ptr<ZLIntegerRangePosition> endPosition;
    // Itself once initialised; null when told that the watched value is dying.
    ZLIntegerRangeValue* observedValue = nullptr;
};
