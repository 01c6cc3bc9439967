#pragma once

#include "Model/Ranges/ZLIntegerRangePosition_Auto.h"
#include "Model/Ranges/ZLIntegerRangeProperty.h"
#include "Model/Ranges/ZLRangePosition.h"
#include "Model/ZLSaveableJsonModel.h"

struct ErrorReport;

// One point on an integer axis: a signed 64-bit number.
class ZLIntegerRangePosition : public ZLIntegerRangePosition_Auto, public ZLSaveableJsonModel, public ZLRangePosition {
public:
    ZLIntegerRangePosition() = default;

    // A whole number within the 64-bit range, or an object whose "value" converts to one (a
    // fraction cut toward zero, null 0, a flag 1 or 0); code 2 otherwise.
    static std::unique_ptr<ZLIntegerRangePosition> FromJson(const Json::Value& json,
                                                            ZLIntegerRangeProperty* rangeProperty, int fileVersion,
                                                            ErrorReport& error);
    // FromJson made together with its shared owner in one allocation.
    static std::shared_ptr<ZLIntegerRangePosition> SharedFromJson(const Json::Value& json,
                                                                  ZLIntegerRangeProperty* rangeProperty,
                                                                  int fileVersion, ErrorReport& error);
    // The child "Value" read as a leading decimal number (0 when it holds none); code 4 when
    // the child is missing.
    static std::unique_ptr<ZLIntegerRangePosition> FromXml(const FMLibrary::FMXmlElement& element,
                                                           ZLIntegerRangeProperty* rangeProperty, int fileVersion,
                                                           ErrorReport& error);
    std::unique_ptr<FMLibrary::FMXmlElement> ToXml(const std::string& documentPath = std::string()) override;
    // {"value": n}, then the members a reader kept.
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
