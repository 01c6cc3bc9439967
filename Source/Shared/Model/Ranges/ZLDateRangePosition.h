#pragma once

#include "Model/Ranges/ZLDateRangePosition_Auto.h"
#include "Model/Ranges/ZLDateRangeProperty.h"
#include "Model/Ranges/ZLRangePosition.h"
#include "Model/ZLSaveableJsonModel.h"

#include "Model/Calendar/ZLDate.h"

struct ErrorReport;

// One point on a date axis: a date of the axis's calendar. Through the position interface
// its value is the date's timestamp; GetDate gives the date itself.
class ZLDateRangePosition : public ZLDateRangePosition_Auto, public ZLSaveableJsonModel, public ZLRangePosition {
public:
    ZLDateRangePosition() = default;

    std::unique_ptr<FMLibrary::FMXmlElement> ToXml(const std::string& documentPath = std::string()) override;
    Json::Value ToJson(const std::string& documentPath = std::string()) override;

    // The date JSON ({"timestamp", "precision"}) in the axis's calendar; the date reader's
    // error (3 "Date without timestamp") passes on. The axis is the one given, not read.
    static std::unique_ptr<ZLDateRangePosition> FromJson(const Json::Value& json, ZLDateRangeProperty* rangeProperty,
                                                         int fileVersion, ErrorReport& error);
    // FromJson made together with its shared owner in one allocation.
    static std::shared_ptr<ZLDateRangePosition> SharedFromJson(const Json::Value& json,
                                                               ZLDateRangeProperty* rangeProperty, int fileVersion,
                                                               ErrorReport& error);
    // The child "Value" as a date element; code 4 when it is missing or unreadable.
    static std::unique_ptr<ZLDateRangePosition> FromXml(const FMLibrary::FMXmlElement& element,
                                                        ZLDateRangeProperty* rangeProperty, int fileVersion,
                                                        ErrorReport& error);

    const ZLDate& GetDate() const { return ZLDateRangePosition_Auto::GetValue(); }

    // ---- ZLRangePosition ----
    std::int64_t GetValue() const override { return GetDate().timestamp; }
    int GetPrecision() const override { return GetDate().precision; }
    ZLDateRangeProperty* GetRangeProperty() const override { return ZLDateRangePosition_Auto::GetRangeProperty(); }
    void SetUndoManager(FMLibrary::FMUndoManager* manager) override
    {
        ZLDateRangePosition_Auto::SetUndoManager(manager);
    }
    // "precision", "value", "string", "mainString", and "timeString" from the hour on.
    void ToUiJson(Json::Value& object) override;
};
