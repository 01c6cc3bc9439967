#pragma once

#include "Model/Ranges/ZLDateRangeSpan_Auto.h"
#include "Model/Ranges/ZLRangeSpan.h"
#include "Model/ZLSaveableJsonModel.h"

#include "Model/Calendar/ZLTimeSpan.h"

struct ErrorReport;
class ZLTimeline;

// One length on a date axis: a calendar duration of years, months, weeks, days, hours,
// minutes and seconds, each part counted on its own.
class ZLDateRangeSpan : public ZLDateRangeSpan_Auto, public ZLSaveableJsonModel, public ZLRangeSpan {
public:
    ZLDateRangeSpan() = default;

    std::unique_ptr<FMLibrary::FMXmlElement> ToXml(const std::string& documentPath = std::string()) override;
    Json::Value ToJson(const std::string& documentPath = std::string()) override;

    // The duration JSON; a missing part counts 0 and the reader never fails.
    static std::unique_ptr<ZLDateRangeSpan> FromJson(const Json::Value& json, ZLTimeline* timeline, int fileVersion,
                                                     ErrorReport& error);
    // FromJson made together with its shared owner in one allocation.
    static std::shared_ptr<ZLDateRangeSpan> SharedFromJson(const Json::Value& json, ZLTimeline* timeline,
                                                           int fileVersion, ErrorReport& error);
    // The child "Value" as a duration element; code 4 when it is missing or unreadable.
    static std::unique_ptr<ZLDateRangeSpan> FromXml(const FMLibrary::FMXmlElement& element, ZLTimeline* timeline,
                                                    int fileVersion, ErrorReport& error);

    // A new span from the page's list of {"precision", "value"} entries: precisions 2 (years)
    // to 8 (seconds) set their part, a later entry replacing an earlier; others are ignored.
    static std::unique_ptr<ZLDateRangeSpan> FromUiJson(const Json::Value& list);

    // The part that a precision names (2 years ... 8 seconds); null for any other number.
    static std::int64_t* PartOf(ZLTimeSpan& span, int precision);

    // ---- ZLRangeSpan ----
    // Overrides the record's and the span interface's alike: the manager lives in the record.
    void SetUndoManager(FMLibrary::FMUndoManager* manager) override
    {
        ZLDateRangeSpan_Auto::SetUndoManager(manager);
    }
    FMLibrary::FMUndoManager* GetUndoManager() const override { return ZLDateRangeSpan_Auto::GetUndoManager(); }
    // One {"precision", "value"} entry per non-zero part, coarsest first; a zero span gives
    // the single entry of zero years.
    void ToUiJson(Json::Value& list) override;
    bool IsZero() const override { return GetValue().IsZero(); }
};
