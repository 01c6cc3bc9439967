#pragma once

#include "Model/Ranges/ZLDateRangeProperty_Auto.h"
#include "Model/Ranges/ZLRangeProperty.h"
#include "Model/ZLSaveableJsonModel.h"

struct ErrorReport;
class ZLCalendar;
class ZLDate;
class ZLTimeSpan;
class ZLTimeline;

// The date axis: positions are dates of its own calendar, spans calendar durations, and the
// zoom limits unit words ("hour", "year", "billion") that the calendar turns into seconds per
// pixel. Every operation is a thin layer over one calendar service.
//
// The generated getters of the three unit words are reached as
// ZLDateRangeProperty_Auto::GetMinUnitScale() and so on; through this class and the interface
// the same names give the scales.
class ZLDateRangeProperty : public ZLDateRangeProperty_Auto, public ZLSaveableJsonModel, public ZLRangeProperty {
public:
    ZLDateRangeProperty() = default;

    // One entry of a template's "rangeProperties": "guid" and "calendar" are required, every
    // other member has its default (name "Date", unit words "second", "billion", "year",
    // mandatory, sort order 0). Null with code 3 otherwise.
    static std::unique_ptr<ZLDateRangeProperty> FromJson(const Json::Value& json, ZLTimeline* timeline,
                                                         int fileVersion, ErrorReport& error);
    // The element "DateRangeProperty": "GUID" (or an older file's integer "ID", given a new
    // Guid that the timeline maps it to), "Name", "Calendar" and "IsMandatory" are required;
    // a missing "SortOrder" reads -1. Null with code 4 otherwise.
    static std::unique_ptr<ZLDateRangeProperty> FromXml(const FMLibrary::FMXmlElement& element, ZLTimeline* timeline,
                                                        int fileVersion, ErrorReport& error);
    std::unique_ptr<FMLibrary::FMXmlElement> ToXml(const std::string& documentPath = std::string()) override;
    // Its members, then the ones a reader kept because it does not know them.
    Json::Value ToJson(const std::string& documentPath = std::string()) override;

    // The current local date and time as a position in the calendar's last era (a month or
    // day the calendar lacks becomes the first).
    std::unique_ptr<ZLRangePosition> CreatePositionForNow();

    // ---- ZLRangeProperty ----
    const std::string& GetName() const override { return ZLDateRangeProperty_Auto::GetName(); }
    FMLibrary::Guid GetId() const override { return ZLDateRangeProperty_Auto::GetId(); }
    std::string GetTypeName() const override;
    bool IsGregorian() const override;
    bool IsAbsolute() const override;
    int GetSortOrder() const override { return ZLDateRangeProperty_Auto::GetSortOrder(); }
    double GetDefaultUnitScale() const override;
    double GetMinUnitScale() const override;
    double GetMaxUnitScale() const override;
    void ComputeTickMarks(int pixels, ZLTickMarks& marks, double scale) override;

    std::unique_ptr<ZLRangeValue> CreateValue(std::unique_ptr<ZLRangePosition> position,
                                              std::unique_ptr<ZLRangeSpan> span, double minimumZoom) override;
    std::unique_ptr<ZLRangeValue> CreateValueFromStartEnd(std::unique_ptr<ZLRangePosition> start,
                                                          std::unique_ptr<ZLRangePosition> end,
                                                          double minimumZoom) override;
    std::unique_ptr<ZLRangePosition> CreatePositionFromTimestamp(std::int64_t value, int precision) override;
    std::unique_ptr<ZLRangeSpan> CreateSpanFromSeconds(std::int64_t count) override;
    std::unique_ptr<ZLRangeValue> CreateValueFromTimestamp(std::int64_t start, std::int64_t length) override;
    std::unique_ptr<ZLRangePosition> CreatePositionFromUnits(std::int64_t pixels) override;
    std::int64_t PositionToUnits(const ZLRangePosition* position) override;
    std::unique_ptr<ZLRangeValue> CreateValueFromUnits(std::int64_t pixels) override;

    std::string FormatPosition(const ZLRangePosition* position) override;
    std::string FormatEndPosition(const ZLRangeValue* value) override;
    std::string FormatEndPositionWithPattern(const ZLRangeValue* value, const std::string& pattern) override;
    std::string FormatWholePosition(const ZLRangePosition* position) override;
    std::string FormatWholeEndPosition(const ZLRangeValue* value) override;
    std::string FormatSpan(const ZLRangeSpan* span) override;
    std::string FormatSpanShort(const ZLRangeSpan* span) override;
    std::string FormatSpanCompact(const ZLRangeSpan* span) override;
    std::string FormatValue(const ZLRangeValue* value) override;
    std::string FormatPositionWithPattern(const ZLRangePosition* position, const std::string& pattern) override;
    std::string FormatValueWithPattern(const ZLRangeValue* value, const std::string& pattern) override;
    std::unique_ptr<ZLRangePosition> ParsePosition(const std::string& text) override;
    std::unique_ptr<ZLRangePosition> ParsePositionEnd(const std::string& text) override;
    std::unique_ptr<ZLRangePosition> ParseWholePosition(const std::string& text) override;
    std::unique_ptr<ZLRangePosition> ParseWholePositionEnd(const std::string& text) override;
    ZLWholeDateRefusal WholePositionRefusal(const std::string& text) override;
    std::unique_ptr<ZLRangePosition> ParseColumnPosition(const std::string& text, bool end,
                                                         ZLColumnDateReading& reading) override;
    std::unique_ptr<ZLRangeSpan> ParseSpan(const std::string& text) override;
    std::unique_ptr<ZLRangeSpan> ParseSpanChecked(const std::string& text, bool& recognised) override;
    std::unique_ptr<ZLRangeSpan> ParseWholeSpan(const std::string& text, ZLWholeSpanReading& reading) override;
    // The calendar's parser with the cursor, completing month words when completion is not 0.
    ZLRangeParseReport ParsePositionReport(const std::string& text, int cursor, int completion) override;
    std::vector<ZLRangeParseReport> SuggestSpans(const std::string& text, int caret,
                                                  ZLTextFieldState& state) override;
    std::unique_ptr<ZLRangeSpan> CreateSpanFromJson(const Json::Value& list) override;

    ZLTextFieldState ApplyPickedDate(const std::string& text, int cursor, int year, int month, int day) override;
    ZLTextFieldState StepPositionComponent(const std::string& text, int caret, int delta) override;
    ZLTextFieldState StepSpanComponent(const std::string& text, int caret, int delta) override;
    ZLTextFieldState NextComponentRange(const std::string& text, int caret) override;
    ZLTextFieldState PreviousComponentRange(const std::string& text, int caret) override;

    std::unique_ptr<ZLRangePosition> AddSpan(const ZLRangePosition* position, const ZLRangeSpan* span) override;
    std::unique_ptr<ZLRangePosition> CopyPosition(const ZLRangePosition* position) override;
    std::unique_ptr<ZLRangePosition> SnapPosition(const ZLRangePosition* position, const ZLRangeSpan* span) override;
    std::unique_ptr<ZLRangeSpan> SpanBetween(const ZLRangePosition* start, const ZLRangePosition* end) override;
    std::unique_ptr<ZLRangeSpan> SpanBetweenAtCoarserPrecision(const ZLRangePosition* start,
                                                               const ZLRangePosition* end) override;
    std::unique_ptr<ZLRangeSpan> CreateUnitSpan(int precision) override;
    std::unique_ptr<ZLRangeSpan> CreateSpanFromCount(std::int64_t count, int precision) override;
    std::unique_ptr<ZLRangeSpan> CreateSpanFromParts(const std::vector<std::pair<std::int64_t, int>>& parts) override;
    // Counted in the span's smallest non-zero unit from the calendar's zero.
    std::int64_t DivideOffset(const ZLRangePosition* position, const ZLRangeSpan* span) override;

    // Also hands the manager to the calendar.
    void SetUndoManager(FMLibrary::FMUndoManager* manager) override
    {
        ZLDateRangeProperty_Auto::SetUndoManager(manager);
    }
    void RefreshFormats() override;
    void SetId(const FMLibrary::Guid& id) override { ZLDateRangeProperty_Auto::SetId(id); }
    void SetName(const std::string& name) override { ZLDateRangeProperty_Auto::SetName(name); }
    void SetSortOrder(int sortOrder) override { ZLDateRangeProperty_Auto::SetSortOrder(sortOrder); }

    // The date and the duration that a position and a span of either kind stand for here.
    ZLDate DateOf(const ZLRangePosition* position) const;
    static ZLTimeSpan TimeSpanOf(const ZLRangeSpan* span);

    // The property's calendar; the stand-in while it has none, so that no operation reaches
    // through a missing calendar.
    const ZLCalendar& Calendar() const;
    // A default calendar built on first need, for dates that have no axis.
    static const ZLCalendar& StandInCalendar();

private:
    std::unique_ptr<ZLRangePosition> NewPosition(const ZLDate& date);
    // The position of a date the calendar read; null when it read none or an invalid one.
    std::unique_ptr<ZLRangePosition> ReadPosition(const ZLDate& date, bool recognised);
    // A value's start and kept end; the end is the start while the value has none.
    std::pair<ZLDate, ZLDate> ExtentOf(const ZLRangeValue* value) const;
};
