#pragma once

#include "Library/FMObserver.h"
#include "Model/Ranges/ZLDateRangeProperty.h"
#include "Model/Ranges/ZLDateRangeValue_Auto.h"
#include "Model/Ranges/ZLRangeValue.h"
#include "Model/ZLSaveableJsonModel.h"

class ZLDateRangePosition;

// An event's extent on a date axis: a start position plus a span. The end is kept ready,
// recomputed whenever the position or the span is replaced.
class ZLDateRangeValue : public ZLDateRangeValue_Auto,
                        public ZLSaveableJsonModel,
                        public ZLRangeValue,
                        public FMLibrary::FMObserver<ZLDateRangeValue, ZLDateRangeValueKeys> {
public:
    ZLDateRangeValue();
    ~ZLDateRangeValue() override;

    std::unique_ptr<FMLibrary::FMXmlElement> ToXml(const std::string& documentPath = std::string()) override;
    Json::Value ToJson(const std::string& documentPath = std::string()) override;

    ZLDateRangeProperty* GetRangeProperty() const override { return ZLDateRangeValue_Auto::GetRangeProperty(); }
    void SetUndoManager(FMLibrary::FMUndoManager* manager) override
    {
        ZLDateRangeValue_Auto::SetUndoManager(manager);
    }

    // The position where the extent ends; null until property, position and span are all set.
    ZLDateRangePosition* GetEndPosition() const { return endPosition.get(); }
    // The value's minimum zoom.
    double GetMinimumZoom() const { return GetMaxUnitScale(); }

    void ObservableChanged(ZLDateRangeValue* object, ZLDateRangeValueKeys key) override;
    void ObservableDestroyed(ZLDateRangeValue*) override {}

protected:
    void FinishInit() override;

private:
    void UpdateEndPosition();

    std::unique_ptr<ZLDateRangePosition> endPosition;
};
