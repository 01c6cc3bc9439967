/*
 * Declares an axis whose positions and spans are bare signed 64-bit counts. The class joins the
 * stored fields of ZLIntegerRangeProperty_Auto to the ZLRangeProperty interface, which date axes
 * implement too, so precisions, patterns and calendar dates arrive as arguments and are ignored.
 * Methods that make positions, spans or values return new objects owned by the caller, and raw
 * pointers passed in are only read. CountOf turns a span into a number; NewPosition and NewSpan
 * turn numbers back into objects.
 */
#pragma once

#include "Model/Ranges/ZLIntegerRangeProperty_Auto.h"
#include "Model/Ranges/ZLRangeProperty.h"
#include "Model/ZLSaveableJsonModel.h"

// References and pointers to these types are all the header uses, so declaring them is enough.
struct ErrorReport;
class ZLTimeline;

// The integer axis: positions and spans are signed 64-bit numbers written in decimal, and the
// zoom limits are stored as unit scales (units per pixel). It has no calendar, units,
// precisions or label patterns. Sums and differences saturate at the 64-bit limits.
class ZLIntegerRangeProperty : public ZLIntegerRangeProperty_Auto,
                               public ZLSaveableJsonModel,
                               public ZLRangeProperty {
public:
    ZLIntegerRangeProperty() = default;

    // One entry of a template's "rangeProperties": "guid" is required, every other member has
    // its default (name "Range", unit scales 0.025, 2500000 and 2.5, mandatory, sort order 0).
    // Null with code 3 otherwise.
    static std::unique_ptr<ZLIntegerRangeProperty> FromJson(const Json::Value& json, ZLTimeline* timeline,
                                                            int fileVersion, ErrorReport& error);
    // The element "IntegerRangeProperty": "GUID" (or an older file's integer "ID"), "Name" and
    // "IsMandatory" are required; a missing "SortOrder" reads -1. Null with code 4 otherwise.
    static std::unique_ptr<ZLIntegerRangeProperty> FromXml(const FMLibrary::FMXmlElement& element,
                                                           ZLTimeline* timeline, int fileVersion, ErrorReport& error);
    std::unique_ptr<FMLibrary::FMXmlElement> ToXml(const std::string& documentPath = std::string()) override;
    // Its members, then the ones a reader kept because it does not know them.
    Json::Value ToJson(const std::string& documentPath = std::string()) override;

    // ---- ZLRangeProperty ----
    const std::string& GetName() const override { return ZLIntegerRangeProperty_Auto::GetName(); }
    FMLibrary::Guid GetId() const override { return ZLIntegerRangeProperty_Auto::GetId(); }
    std::string GetTypeName() const override;
    bool IsGregorian() const override;
    bool IsAbsolute() const override;
    int GetSortOrder() const override { return ZLIntegerRangeProperty_Auto::GetSortOrder(); }
    double GetDefaultUnitScale() const override;
    double GetMinUnitScale() const override;
    double GetMaxUnitScale() const override;
    // The wanted width is pixels times the scale passed in, not the axis's own unit scale: 100
    // pixels at 2.5 start from 250 units. Both spans in the marks are replaced and both patterns
    // emptied.
    void ComputeTickMarks(int pixels, ZLTickMarks& marks, double scale) override;

    // Takes both arguments over. Integer ones become part of the value, others are replaced by new
    // ones made from their numbers, and null stands for 0.
    std::unique_ptr<ZLRangeValue> CreateValue(std::unique_ptr<ZLRangePosition> position,
                                              std::unique_ptr<ZLRangeSpan> span, double minimumZoom) override;
    // Keeps the start and the difference; the end object is destroyed once it has been measured.
    std::unique_ptr<ZLRangeValue> CreateValueFromStartEnd(std::unique_ptr<ZLRangePosition> start,
                                                          std::unique_ptr<ZLRangePosition> end,
                                                          double minimumZoom) override;
    // The value is the position itself, and the precision is ignored.
    std::unique_ptr<ZLRangePosition> CreatePositionFromTimestamp(std::int64_t value, int precision) override;
    std::unique_ptr<ZLRangeSpan> CreateSpanFromSeconds(std::int64_t count) override;
    std::unique_ptr<ZLRangeValue> CreateValueFromTimestamp(std::int64_t start, std::int64_t length) override;
    // Uses the axis's current unit scale, as PositionToUnits does, so a pixel count is only
    // meaningful until the zoom changes. Both give 0 for an unusable scale.
    std::unique_ptr<ZLRangePosition> CreatePositionFromUnits(std::int64_t pixels) override;
    std::int64_t PositionToUnits(const ZLRangePosition* position) override;
    std::unique_ptr<ZLRangeValue> CreateValueFromUnits(std::int64_t pixels) override;

    std::string FormatPosition(const ZLRangePosition* position) override;
    // Writes the end the value keeps, or its start when it has none.
    std::string FormatEndPosition(const ZLRangeValue* value) override;
    // The pattern is ignored, so the text equals that of FormatEndPosition.
    std::string FormatEndPositionWithPattern(const ZLRangeValue* value, const std::string& pattern) override;
    std::string FormatWholePosition(const ZLRangePosition* position) override;
    std::string FormatWholeEndPosition(const ZLRangeValue* value) override;
    std::string FormatSpan(const ZLRangeSpan* span) override;
    std::string FormatSpanShort(const ZLRangeSpan* span) override;
    std::string FormatSpanCompact(const ZLRangeSpan* span) override;
    std::string FormatValue(const ZLRangeValue* value) override;
    std::string FormatPositionWithPattern(const ZLRangePosition* position, const std::string& pattern) override;
    std::string FormatValueWithPattern(const ZLRangeValue* value, const std::string& pattern) override;
    // Lenient: reads a leading number and gives 0 when there is none. Use ParseWholePosition where
    // wrong text must be noticed.
    std::unique_ptr<ZLRangePosition> ParsePosition(const std::string& text) override;
    std::unique_ptr<ZLRangePosition> ParsePositionEnd(const std::string& text) override;
    // Null unless the text, apart from blanks around it, is one number that fits in 64 bits.
    std::unique_ptr<ZLRangePosition> ParseWholePosition(const std::string& text) override;
    std::unique_ptr<ZLRangePosition> ParseWholePositionEnd(const std::string& text) override;
    // Says why ParseWholePosition gives null for the text, or None when it does not.
    ZLWholeDateRefusal WholePositionRefusal(const std::string& text) override;
    // The end flag makes no difference here. On a null result the reading holds the refusal.
    std::unique_ptr<ZLRangePosition> ParseColumnPosition(const std::string& text, bool end,
                                                         ZLColumnDateReading& reading) override;
    std::unique_ptr<ZLRangeSpan> ParseSpan(const std::string& text) override;
    // Check the flag, not the pointer: unrecognised text still gives a span of 0.
    std::unique_ptr<ZLRangeSpan> ParseSpanChecked(const std::string& text, bool& recognised) override;
    // On refusal returns null and leaves the reason and the trimmed text in the reading.
    std::unique_ptr<ZLRangeSpan> ParseWholeSpan(const std::string& text, ZLWholeSpanReading& reading) override;
    ZLRangeParseReport ParsePositionReport(const std::string& text, int cursor, int completion) override;
    std::vector<ZLRangeParseReport> SuggestSpans(const std::string& text, int caret,
                                                  ZLTextFieldState& state) override;
    std::unique_ptr<ZLRangeSpan> CreateSpanFromJson(const Json::Value& list) override;

    ZLTextFieldState ApplyPickedDate(const std::string& text, int cursor, int year, int month, int day) override;
    // Returns the stepped number with all of it selected, so a further step or typing acts on the
    // whole number.
    ZLTextFieldState StepPositionComponent(const std::string& text, int caret, int delta) override;
    ZLTextFieldState StepSpanComponent(const std::string& text, int caret, int delta) override;
    ZLTextFieldState NextComponentRange(const std::string& text, int caret) override;
    ZLTextFieldState PreviousComponentRange(const std::string& text, int caret) override;

    // A null position or span counts as 0, as does a span of dates, which therefore leaves the
    // position's number unchanged.
    std::unique_ptr<ZLRangePosition> AddSpan(const ZLRangePosition* position, const ZLRangeSpan* span) override;
    std::unique_ptr<ZLRangePosition> CopyPosition(const ZLRangePosition* position) override;
    // Moves toward zero to a multiple of the span; a span of 0 or -1 leaves the number as it is.
    std::unique_ptr<ZLRangePosition> SnapPosition(const ZLRangePosition* position, const ZLRangeSpan* span) override;
    std::unique_ptr<ZLRangeSpan> SpanBetween(const ZLRangePosition* start, const ZLRangePosition* end) override;
    // Same result as SpanBetween, there being no precision to coarsen to.
    std::unique_ptr<ZLRangeSpan> SpanBetweenAtCoarserPrecision(const ZLRangePosition* start,
                                                               const ZLRangePosition* end) override;
    // One unit, whatever precision is asked for.
    std::unique_ptr<ZLRangeSpan> CreateUnitSpan(int precision) override;
    std::unique_ptr<ZLRangeSpan> CreateSpanFromCount(std::int64_t count, int precision) override;
    // Takes the count of the first pair only; an empty list gives 0.
    std::unique_ptr<ZLRangeSpan> CreateSpanFromParts(const std::vector<std::pair<std::int64_t, int>>& parts) override;
    // Truncating toward zero; a zero span gives 0 and an overflow saturates.
    std::int64_t DivideOffset(const ZLRangePosition* position, const ZLRangeSpan* span) override;

    void SetUndoManager(FMLibrary::FMUndoManager* manager) override
    {
        ZLIntegerRangeProperty_Auto::SetUndoManager(manager);
    }
    // Nothing to refresh: the numbers are written in plain decimal without stored formats.
    void RefreshFormats() override {}
    void SetId(const FMLibrary::Guid& id) override { ZLIntegerRangeProperty_Auto::SetId(id); }
    void SetName(const std::string& name) override { ZLIntegerRangeProperty_Auto::SetName(name); }
    void SetSortOrder(int sortOrder) override { ZLIntegerRangeProperty_Auto::SetSortOrder(sortOrder); }

    // The number a span of either kind stands for here: its own, or 0 for a span of dates.
    static std::int64_t CountOf(const ZLRangeSpan* span);

private:
    // The result points back to this axis, which is why this is not a static function.
    std::unique_ptr<ZLRangePosition> NewPosition(std::int64_t value);
    std::unique_ptr<ZLRangeSpan> NewSpan(std::int64_t count);
};
