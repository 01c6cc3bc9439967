#pragma once

#include "Model/Ranges/ZLIntegerRangeSpan_Auto.h"
#include "Model/Ranges/ZLRangeSpan.h"
#include "Model/ZLSaveableJsonModel.h"

struct ErrorReport;
class ZLTimeline;

// One length on an integer axis: a signed 64-bit count.
class ZLIntegerRangeSpan : public ZLIntegerRangeSpan_Auto, public ZLSaveableJsonModel, public ZLRangeSpan {
public:
    ZLIntegerRangeSpan() = default;

    // A whole number within the 64-bit range only; code 4 otherwise.
    static std::unique_ptr<ZLIntegerRangeSpan> FromJson(const Json::Value& json, ZLTimeline* timeline, int fileVersion,
                                                        ErrorReport& error);
    // FromJson made together with its shared owner in one allocation.
    static std::shared_ptr<ZLIntegerRangeSpan> SharedFromJson(const Json::Value& json, ZLTimeline* timeline,
                                                              int fileVersion, ErrorReport& error);
    // The child "Value" read as a leading decimal number; code 4 when the child is missing.
    static std::unique_ptr<ZLIntegerRangeSpan> FromXml(const FMLibrary::FMXmlElement& element, ZLTimeline* timeline,
                                                       int fileVersion, ErrorReport& error);
    std::unique_ptr<FMLibrary::FMXmlElement> ToXml(const std::string& documentPath = std::string()) override;
    // The bare number.
    Json::Value ToJson(const std::string& documentPath = std::string()) override;

    // A new span of the first entry's "value" in the page's list; 0 for an empty list.
    static std::unique_ptr<ZLIntegerRangeSpan> FromUiJson(const Json::Value& list);

    // ---- ZLRangeSpan ----
    // Overrides the record's and the span interface's alike: the manager lives in the record.
    void SetUndoManager(FMLibrary::FMUndoManager* manager) override
    {
        ZLIntegerRangeSpan_Auto::SetUndoManager(manager);
    }
    FMLibrary::FMUndoManager* GetUndoManager() const override { return ZLIntegerRangeSpan_Auto::GetUndoManager(); }
    // The single entry {"precision": 0, "value": count}, also for 0.
    void ToUiJson(Json::Value& list) override;
    bool IsZero() const override { return GetValue() == 0; }
};
