#pragma once

#include "Library/Guid.h"
#include "Model/Calendar/ZLWholeDateRefusal.h"
#include "Model/Ranges/ZLRangeParseReport.h"
#include "Model/Ranges/ZLTextFieldState.h"
#include "Model/Ranges/ZLTickMarks.h"

#include <json/forwards.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class ZLRangePosition;
class ZLRangeSpan;
class ZLRangeValue;
struct ZLColumnDateReading;
struct ZLWholeSpanReading;

struct ErrorReport;
class ZLTimeline;

namespace FMLibrary {
class FMUndoManager;
class FMXmlElement;
}

// One axis events are placed on: dates over a calendar of the timeline's own making, or plain
// integers. Everything outside the axis kinds creates, combines, compares, parses and writes
// positions, spans and values through this interface and never touches a calendar or an
// integer directly. The interface also keeps the view's zoom on the axis and its ticks.
//
// Positions, spans and values handed in must be of this axis's kind; one of the other kind
// is read by its plain value (an absent one as zero), never trusted as this kind. Owned
// results belong to the caller.
class ZLRangeProperty {
public:
    virtual ~ZLRangeProperty();

    // ---- Coding and identity ----
    virtual std::unique_ptr<FMLibrary::FMXmlElement> ToXml(const std::string& documentPath = std::string()) = 0;
    virtual Json::Value ToJson(const std::string& documentPath = std::string()) = 0;
    virtual const std::string& GetName() const = 0;
    virtual FMLibrary::Guid GetId() const = 0;
    // "date" or "integer".
    virtual std::string GetTypeName() const = 0;
    virtual bool IsGregorian() const = 0;
    virtual bool IsAbsolute() const = 0;
    virtual int GetSortOrder() const = 0;

    // ---- Zoom limits, in seconds (or units) per pixel ----
    virtual double GetDefaultUnitScale() const = 0;
    // Most zoomed in.
    virtual double GetMinUnitScale() const = 0;
    // Most zoomed out.
    virtual double GetMaxUnitScale() const = 0;
    // Ticks at least pixels apart at the scale.
    virtual void ComputeTickMarks(int pixels, ZLTickMarks& marks, double scale) = 0;

    // ---- Factories ----
    // The zoom becomes the value's minimum zoom.
    virtual std::unique_ptr<ZLRangeValue> CreateValue(std::unique_ptr<ZLRangePosition> position,
                                                      std::unique_ptr<ZLRangeSpan> span, double minimumZoom) = 0;
    virtual std::unique_ptr<ZLRangeValue> CreateValueFromStartEnd(std::unique_ptr<ZLRangePosition> start,
                                                                  std::unique_ptr<ZLRangePosition> end,
                                                                  double minimumZoom) = 0;
    virtual std::unique_ptr<ZLRangePosition> CreatePositionFromTimestamp(std::int64_t value, int precision) = 0;
    // Seconds on a date axis, units on an integer axis.
    virtual std::unique_ptr<ZLRangeSpan> CreateSpanFromSeconds(std::int64_t count) = 0;
    virtual std::unique_ptr<ZLRangeValue> CreateValueFromTimestamp(std::int64_t start, std::int64_t length) = 0;
    // The position so many pixels from 0 at the current unit scale, and back.
    virtual std::unique_ptr<ZLRangePosition> CreatePositionFromUnits(std::int64_t pixels) = 0;
    virtual std::int64_t PositionToUnits(const ZLRangePosition* position) = 0;
    virtual std::unique_ptr<ZLRangeValue> CreateValueFromUnits(std::int64_t pixels) = 0;

    // ---- Texts ----
    virtual std::string FormatPosition(const ZLRangePosition* position) = 0;
    // The value's end as the end of that range.
    virtual std::string FormatEndPosition(const ZLRangeValue* value) = 0;
    virtual std::string FormatEndPositionWithPattern(const ZLRangeValue* value, const std::string& pattern) = 0;
    // FormatPosition and FormatEndPosition as ParseWholePosition and ParseWholePositionEnd take
    // them back to the same position: the texts written where the user also writes.
    virtual std::string FormatWholePosition(const ZLRangePosition* position) = 0;
    virtual std::string FormatWholeEndPosition(const ZLRangeValue* value) = 0;
    virtual std::string FormatSpan(const ZLRangeSpan* span) = 0;
    // Cut to the two leading parts.
    virtual std::string FormatSpanShort(const ZLRangeSpan* span) = 0;
    // Cut to the leading part, one-letter unit.
    virtual std::string FormatSpanCompact(const ZLRangeSpan* span) = 0;
    virtual std::string FormatValue(const ZLRangeValue* value) = 0;
    virtual std::string FormatPositionWithPattern(const ZLRangePosition* position, const std::string& pattern) = 0;
    // Start and end under the pattern, joined by " - ".
    virtual std::string FormatValueWithPattern(const ZLRangeValue* value, const std::string& pattern) = 0;
    // Null when the text names no position.
    virtual std::unique_ptr<ZLRangePosition> ParsePosition(const std::string& text) = 0;
    // The exclusive end of the period the text names; null when it names none.
    virtual std::unique_ptr<ZLRangePosition> ParsePositionEnd(const std::string& text) = 0;
    // The same, null unless the position uses all of the text: the reading for a text the user
    // wrote elsewhere, where "Chapter 12" is a title and no position 12.
    virtual std::unique_ptr<ZLRangePosition> ParseWholePosition(const std::string& text) = 0;
    virtual std::unique_ptr<ZLRangePosition> ParseWholePositionEnd(const std::string& text) = 0;
    // Why ParseWholePosition finds no position in the text; None exactly when it finds one.
    virtual ZLWholeDateRefusal WholePositionRefusal(const std::string& text) = 0;
    // A start (end) cell of a file, read whole or not at all, reading.refusal telling why not:
    // on a date axis as ZLCalendar::ParseColumnDate reads it, in the column's order of day and
    // month and without the years no one writes that way; on an integer axis as
    // ParseWholePosition, with no order or year to tell of.
    virtual std::unique_ptr<ZLRangePosition> ParseColumnPosition(const std::string& text, bool end,
                                                                 ZLColumnDateReading& reading) = 0;
    virtual std::unique_ptr<ZLRangeSpan> ParseSpan(const std::string& text) = 0;
    // Always a span; recognised tells whether the text was one.
    virtual std::unique_ptr<ZLRangeSpan> ParseSpanChecked(const std::string& text, bool& recognised) = 0;
    // A duration cell of a file, read whole: null unless all of the text is one span and
    // nothing in it is guessed (on a date axis a number needs its unit); the reading says
    // why not. ParseSpan stays the window's lenient reading.
    virtual std::unique_ptr<ZLRangeSpan> ParseWholeSpan(const std::string& text, ZLWholeSpanReading& reading) = 0;
    virtual ZLRangeParseReport ParsePositionReport(const std::string& text, int cursor, int completion) = 0;
    virtual std::vector<ZLRangeParseReport> SuggestSpans(const std::string& text, int caret,
                                                          ZLTextFieldState& state) = 0;
    // From the page's list of {"precision", "value"} entries.
    virtual std::unique_ptr<ZLRangeSpan> CreateSpanFromJson(const Json::Value& list) = 0;

    // ---- Text-field help ----
    virtual ZLTextFieldState ApplyPickedDate(const std::string& text, int cursor, int year, int month, int day) = 0;
    virtual ZLTextFieldState StepPositionComponent(const std::string& text, int caret, int delta) = 0;
    virtual ZLTextFieldState StepSpanComponent(const std::string& text, int caret, int delta) = 0;
    virtual ZLTextFieldState NextComponentRange(const std::string& text, int caret) = 0;
    virtual ZLTextFieldState PreviousComponentRange(const std::string& text, int caret) = 0;

    // ---- Arithmetic ----
    virtual std::unique_ptr<ZLRangePosition> AddSpan(const ZLRangePosition* position, const ZLRangeSpan* span) = 0;
    virtual std::unique_ptr<ZLRangePosition> CopyPosition(const ZLRangePosition* position) = 0;
    // Back to the start of the span's step that holds the position.
    virtual std::unique_ptr<ZLRangePosition> SnapPosition(const ZLRangePosition* position,
                                                          const ZLRangeSpan* span) = 0;
    virtual std::unique_ptr<ZLRangeSpan> SpanBetween(const ZLRangePosition* start, const ZLRangePosition* end) = 0;
    // Units finer than the coarser of the two precisions are cleared (ages).
    virtual std::unique_ptr<ZLRangeSpan> SpanBetweenAtCoarserPrecision(const ZLRangePosition* start,
                                                                       const ZLRangePosition* end) = 0;
    virtual std::unique_ptr<ZLRangeSpan> CreateUnitSpan(int precision) = 0;
    virtual std::unique_ptr<ZLRangeSpan> CreateSpanFromCount(std::int64_t count, int precision) = 0;
    // (count, precision) pairs; a later pair of the same precision wins.
    virtual std::unique_ptr<ZLRangeSpan> CreateSpanFromParts(
        const std::vector<std::pair<std::int64_t, int>>& parts) = 0;
    // The offset from the axis's zero to the position, in steps of the span; 0 for a zero span.
    virtual std::int64_t DivideOffset(const ZLRangePosition* position, const ZLRangeSpan* span) = 0;

    // ---- Record ----
    virtual void SetUndoManager(FMLibrary::FMUndoManager* manager) = 0;
    // Rebuilds the calendar's date texts from its settings and the system's date order.
    virtual void RefreshFormats() = 0;
    virtual void SetId(const FMLibrary::Guid& id) = 0;
    virtual void SetName(const std::string& name) = 0;
    virtual void SetSortOrder(int sortOrder) = 0;

    // ---- View state: never saved, never undone, never notified ----
    // Stores the scale and recomputes the ticks for 200 pixels at it. No clamping to the limits.
    void SetUnitScale(double scale);
    double GetUnitScale() const { return unitScale; }
    // scale / factor; a factor that is not a finite number above 0 leaves the scale alone.
    void DivideUnitScale(double factor);
    // The ticks of the current scale, for drawing the axis; empty before the first scale.
    const ZLTickMarks& GetTickMarks() const { return tickMarks; }

    // ---- Readers by kind ----
    // Hands the entry to the reader of the kind its "type" names ("date" or "integer",
    // exactly); code 4 without a type or for another one.
    static std::unique_ptr<ZLRangeProperty> FromJson(const Json::Value& json, ZLTimeline* timeline,
                                                     int fileVersion, ErrorReport& error);
    // The same by the child "Type".
    static std::unique_ptr<ZLRangeProperty> FromXml(const FMLibrary::FMXmlElement& element, ZLTimeline* timeline,
                                                    int fileVersion, ErrorReport& error);

protected:
    ZLRangeProperty();
    ZLRangeProperty(const ZLRangeProperty&) = delete;
    ZLRangeProperty& operator=(const ZLRangeProperty&) = delete;

private:
    // 0 until the first SetUnitScale.
    double unitScale = 0.0;
    ZLTickMarks tickMarks;
};
