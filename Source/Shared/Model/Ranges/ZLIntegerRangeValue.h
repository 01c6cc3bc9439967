#pragma once

#include "Library/FMObserver.h"
#include "Model/Ranges/ZLIntegerRangeProperty.h"
#include "Model/Ranges/ZLIntegerRangeValue_Auto.h"
#include "Model/Ranges/ZLRangeValue.h"
#include "Model/ZLSaveableJsonModel.h"

class ZLIntegerRangePosition;

// An event's extent on a integer axis: a start position plus a span. The end is kept ready,
// recomputed whenever the position or the span is replaced.
class ZLIntegerRangeValue : public ZLIntegerRangeValue_Auto,
                        public ZLSaveableJsonModel,
                        public ZLRangeValue,
                        public FMLibrary::FMObserver<ZLIntegerRangeValue, ZLIntegerRangeValueKeys> {
public:
    ZLIntegerRangeValue();
    ~ZLIntegerRangeValue() override;

    std::unique_ptr<FMLibrary::FMXmlElement> ToXml(const std::string& documentPath = std::string()) override;
    Json::Value ToJson(const std::string& documentPath = std::string()) override;

    ZLIntegerRangeProperty* GetRangeProperty() const override { return ZLIntegerRangeValue_Auto::GetRangeProperty(); }
    void SetUndoManager(FMLibrary::FMUndoManager* manager) override
    {
        ZLIntegerRangeValue_Auto::SetUndoManager(manager);
    }

    // The position where the extent ends; null until property, position and span are all set.
    ZLIntegerRangePosition* GetEndPosition() const { return endPosition.get(); }
    // The value's minimum zoom.
    double GetMinimumZoom() const { return GetMaxUnitScale(); }

    void ObservableChanged(ZLIntegerRangeValue* object, ZLIntegerRangeValueKeys key) override;
    void ObservableDestroyed(ZLIntegerRangeValue*) override {}

protected:
    void FinishInit() override;

private:
    void UpdateEndPosition();

    std::unique_ptr<ZLIntegerRangePosition> endPosition;
};
