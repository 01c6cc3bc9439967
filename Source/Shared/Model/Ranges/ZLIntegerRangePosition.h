#pragma once

#include "Model/Ranges/ZLIntegerRangePosition_Auto.h"
#include "Model/Ranges/ZLIntegerRangeProperty.h"
#include "Model/Ranges/ZLRangePosition.h"
#include "Model/ZLSaveableJsonModel.h"

// One point on an integer axis: a signed 64-bit number.
class ZLIntegerRangePosition : public ZLIntegerRangePosition_Auto, public ZLSaveableJsonModel, public ZLRangePosition {
public:
    ZLIntegerRangePosition() = default;

    std::unique_ptr<FMLibrary::FMXmlElement> ToXml(const std::string& documentPath = std::string()) override;
    Json::Value ToJson(const std::string& documentPath = std::string()) override;

    // ---- ZLRangePosition ----
    std::int64_t GetValue() const override { return ZLIntegerRangePosition_Auto::GetValue(); }
    // Integers have no precision.
    int GetPrecision() const override { return 0; }
    ZLIntegerRangeProperty* GetRangeProperty() const override
    {
        return ZLIntegerRangePosition_Auto::GetRangeProperty();
    }
    void SetUndoManager(FMLibrary::FMUndoManager* manager) override
    {
        ZLIntegerRangePosition_Auto::SetUndoManager(manager);
    }
    // "precision" 0, "value", "string" and "mainString" (both the decimal text).
    void ToUiJson(Json::Value& object) override;
};
