#pragma once

#include "Library/FMObserver.h"
#include "Model/Ranges/ZLDateRangePosition.h"
#include "Model/Ranges/ZLDateRangeProperty.h"
#include "Model/Ranges/ZLDateRangeSpan.h"
#include "Model/Ranges/ZLDateRangeValue_Auto.h"
#include "Model/Ranges/ZLRangeValue.h"
#include "Model/ZLSaveableJsonModel.h"

struct ErrorReport;
class ZLTimeline;

// An event's extent on a date axis: a start position plus a span. The value watches its own
// position and span keys, so the end follows every change, undo and redo included.
class ZLDateRangeValue : public ZLDateRangeValue_Auto,
                         public ZLSaveableJsonModel,
                         public ZLRangeValue,
                         public FMLibrary::FMObserver<ZLDateRangeValue, ZLDateRangeValueKeys> {
public:
    ZLDateRangeValue();
    ~ZLDateRangeValue() override;

    std::unique_ptr<FMLibrary::FMXmlElement> ToXml(const std::string& documentPath = std::string()) override;
    Json::Value ToJson(const std::string& documentPath = std::string()) override;

    // ---- ZLRangeValue ----
    void SetUndoManager(FMLibrary::FMUndoManager* manager) override
    {
        ZLDateRangeValue_Auto::SetUndoManager(manager);
    }
    ZLDateRangeProperty* GetRangeProperty() const override { return ZLDateRangeValue_Auto::GetRangeProperty(); }
    ZLDateRangePosition* GetPosition() const override { return ZLDateRangeValue_Auto::GetPosition(); }
    // Null before FinishInit.
    ZLDateRangePosition* GetEndPosition() const override { return endPosition.get(); }
    ZLDateRangeSpan* GetSpan() const override { return ZLDateRangeValue_Auto::GetSpan(); }
    void SetPosition(std::unique_ptr<ZLRangePosition> position) override;
    void SetEndPosition(std::unique_ptr<ZLRangePosition> position) override;
    void SetSpan(std::unique_ptr<ZLRangeSpan> span) override;
    double GetMinimumZoom() const override { return GetMaxUnitScale(); }

    void ObservableChanged(ZLDateRangeValue* object, ZLDateRangeValueKeys key) override;
    void ObservableDestroyed(ZLDateRangeValue* object) override;

protected:
    void FinishInit() override;

private:
    void UpdateEndPosition();

    std::unique_ptr<ZLDateRangePosition> endPosition;
    // Itself once initialised; null when told that the watched value is dying.
    ZLDateRangeValue* observedValue = nullptr;
};
