/*
 * Implements the axis of plain 64-bit numbers: it makes, reads, formats, steps and combines
 * positions and spans. Arithmetic and formatting reduce their arguments to numbers through
 * ValueOf, CountOf, StartOf and EndOf, where null counts as 0, and new results are wrapped by
 * NewPosition or NewSpan and handed to the caller. Texts are read in two ways: the lenient one
 * takes a leading number or 0, the whole-text one returns null when the text is anything but one
 * number in range. Conversions between pixels and positions use the axis's current unit scale.
 */
#include "Model/Ranges/ZLIntegerRangeProperty.h"

#include <json/value.h>

#include "Library/FMDataNumberText.h"
#include "Library/FMStringUtilities.h"
#include "Model/Calendar/ZLCalendarMath.h"
#include "Model/Calendar/ZLColumnDateReading.h"
#include "Model/Calendar/ZLWholeSpanReading.h"
#include "Model/Ranges/ZLIntegerRangePosition.h"
#include "Model/Ranges/ZLIntegerRangeSpan.h"
#include "Model/Ranges/ZLIntegerRangeValue.h"
#include "Model/Ranges/ZLRangeKinds.h"
#include "Model/Ranges/ZLRangeNumbers.h"

namespace {

// Integer texts are read like stored numbers: leading blanks and a sign, then digits up to the
// first other character; no number, or one beyond the 64-bit range, reads as 0.
std::int64_t ReadNumber(const std::string& text, bool& recognised)
{
    // A long long of its own, because std::int64_t is plain long on some platforms and could not
    // bind to a long long reference.
    long long number = 0;
    recognised = FMLibrary::NumberText::ToInt64(text, number);
    return recognised ? number : 0;
}

// For callers to whom a text without a number and the text "0" mean the same.
std::int64_t ReadNumber(const std::string& text)
{
    bool recognised = false;
    return ReadNumber(text, recognised);
}

// A number that is all of the text: blanks around it, a sign and digits, nothing else. It
// reads as ReadNumber reads it.
bool IsWholeNumber(const std::string& text)
{
    // Checks the form only, not the size. " -12 " is trimmed to "-12", one character is skipped
    // for the sign and the rest is digits, so it passes; "-" alone fails because nothing follows
    // the sign. A number of thirty digits passes too, so callers also need the flag from
    // ReadNumber to know that it fits.
    const std::string number = FMLibrary::TrimString(text, " \t\r\n\f\v");
    const std::size_t digits = !number.empty() && (number[0] == '+' || number[0] == '-') ? 1 : 0;
    return number.size() > digits && number.find_first_not_of("0123456789", digits) == std::string::npos;
}

std::int64_t ValueOf(const ZLRangePosition* position)
{
    return position ? position->GetValue() : 0;
}

// The start and the kept end of a value; the end is the start while the value has none.
std::int64_t StartOf(const ZLRangeValue* value)
{
    return ValueOf(value ? value->GetPosition() : nullptr);
}

std::int64_t EndOf(const ZLRangeValue* value)
{
    return value && value->GetEndPosition() ? value->GetEndPosition()->GetValue() : StartOf(value);
}

}

std::int64_t ZLIntegerRangeProperty::CountOf(const ZLRangeSpan* span)
{
    // A dynamic_cast of a null pointer gives null, so a missing span counts as 0 just like a span
    // of another kind.
    const auto* count = dynamic_cast<const ZLIntegerRangeSpan*>(span);
    return count ? count->GetValue() : 0;
}

std::unique_ptr<ZLRangePosition> ZLIntegerRangeProperty::NewPosition(std::int64_t value)
{
    // The position carries a pointer to this axis; a span made by NewSpan is a bare count without
    // one.
    return ZLIntegerRangePosition_Auto::Create(this, value);
}

std::unique_ptr<ZLRangeSpan> ZLIntegerRangeProperty::NewSpan(std::int64_t count)
{
    return ZLIntegerRangeSpan_Auto::Create(count);
}

std::string ZLIntegerRangeProperty::GetTypeName() const
{
    return "integer";
}

bool ZLIntegerRangeProperty::IsGregorian() const
{
    return false;
}

bool ZLIntegerRangeProperty::IsAbsolute() const
{
    return false;
}

double ZLIntegerRangeProperty::GetDefaultUnitScale() const
{
    // The qualified name matters: a plain GetDefaultUnitScale() would call this same override
    // again without end. The two getters below follow the same rule.
    return ZLIntegerRangeProperty_Auto::GetDefaultUnitScale();
}

double ZLIntegerRangeProperty::GetMinUnitScale() const
{
    return ZLIntegerRangeProperty_Auto::GetMinUnitScale();
}

double ZLIntegerRangeProperty::GetMaxUnitScale() const
{
    return ZLIntegerRangeProperty_Auto::GetMaxUnitScale();
}

// ---- Factories ----

std::unique_ptr<ZLRangeValue> ZLIntegerRangeProperty::CreateValue(std::unique_ptr<ZLRangePosition> position,
                                                                  std::unique_ptr<ZLRangeSpan> span,
                                                                  double minimumZoom)
{
    // An integer position is adopted as it is. For any other kind Take gives null and a new
    // position is built from the number, with null giving 0.
    auto start = ZLRangeKinds::Take<ZLIntegerRangePosition>(position);
    if (!start) {
        start = ZLIntegerRangePosition_Auto::Create(this, ValueOf(position.get()));
    }
    // Same scheme as for the position, with one difference: a span of another kind gives length 0,
    // because CountOf reads only integer spans.
    auto length = ZLRangeKinds::Take<ZLIntegerRangeSpan>(span);
    if (!length) {
        length = ZLIntegerRangeSpan_Auto::Create(CountOf(span.get()));
    }
    return ZLIntegerRangeValue_Auto::Create(this, minimumZoom, std::move(start), std::move(length));
}

std::unique_ptr<ZLRangeValue> ZLIntegerRangeProperty::CreateValueFromStartEnd(
    std::unique_ptr<ZLRangePosition> start, std::unique_ptr<ZLRangePosition> end, double minimumZoom)
{
    // An end before the start gives a negative span, as typed.
    auto span = SpanBetween(start.get(), end.get());
    // The span has to exist before this call, since start is moved away here. The end is only
    // measured, not kept: 10 and 4 give a start of 10 and a length of -6.
    return CreateValue(std::move(start), std::move(span), minimumZoom);
}

std::unique_ptr<ZLRangePosition> ZLIntegerRangeProperty::CreatePositionFromTimestamp(std::int64_t value, int)
{
    return NewPosition(value);
}

std::unique_ptr<ZLRangeSpan> ZLIntegerRangeProperty::CreateSpanFromSeconds(std::int64_t count)
{
    // The count is taken as units of this axis, with no conversion from seconds; ComputeTickMarks
    // relies on that for its steps.
    return NewSpan(count);
}

std::unique_ptr<ZLRangeValue> ZLIntegerRangeProperty::CreateValueFromTimestamp(std::int64_t start,
                                                                               std::int64_t length)
{
    return CreateValue(NewPosition(start), NewSpan(length), -1.0);
}

std::unique_ptr<ZLRangePosition> ZLIntegerRangeProperty::CreatePositionFromUnits(std::int64_t pixels)
{
    const double scale = GetUnitScale();
    if (!ZLRangeNumbers::IsUsableScale(scale)) {
        return NewPosition(0);
    }
    // Units are pixels times units per pixel: 40 pixels at a scale of 2.5 give 100. The product is
    // a double, so beyond 2^53 neighbouring whole numbers are no longer told apart.
    return NewPosition(ZLRangeNumbers::ClampToInt64(static_cast<double>(pixels) * scale));
}

std::int64_t ZLIntegerRangeProperty::PositionToUnits(const ZLRangePosition* position)
{
    const double scale = GetUnitScale();
    // Checked before dividing, so a scale of zero or one that is not finite never reaches the
    // division.
    if (!ZLRangeNumbers::IsUsableScale(scale)) {
        return 0;
    }
    // The inverse of CreatePositionFromUnits, but whole pixels lose the fraction: 103 at a scale
    // of 2.5 is 41.2, so it becomes 41, and going back gives 102.
    return ZLRangeNumbers::ClampToInt64(static_cast<double>(ValueOf(position)) / scale);
}

std::unique_ptr<ZLRangeValue> ZLIntegerRangeProperty::CreateValueFromUnits(std::int64_t pixels)
{
    return CreateValue(CreatePositionFromUnits(pixels), NewSpan(0), -1.0);
}

// ---- Texts: plain decimal, patterns ignored ----

std::string ZLIntegerRangeProperty::FormatPosition(const ZLRangePosition* position)
{
    return std::to_string(ValueOf(position));
}

std::string ZLIntegerRangeProperty::FormatEndPosition(const ZLRangeValue* value)
{
    return std::to_string(EndOf(value));
}

// A number is its own whole text.
std::string ZLIntegerRangeProperty::FormatWholePosition(const ZLRangePosition* position)
{
    return FormatPosition(position);
}

std::string ZLIntegerRangeProperty::FormatWholeEndPosition(const ZLRangeValue* value)
{
    return FormatEndPosition(value);
}

std::string ZLIntegerRangeProperty::FormatEndPositionWithPattern(const ZLRangeValue* value, const std::string&)
{
    return std::to_string(EndOf(value));
}

std::string ZLIntegerRangeProperty::FormatSpan(const ZLRangeSpan* span)
{
    return std::to_string(CountOf(span));
}

std::string ZLIntegerRangeProperty::FormatSpanShort(const ZLRangeSpan* span)
{
    return std::to_string(CountOf(span));
}

std::string ZLIntegerRangeProperty::FormatSpanCompact(const ZLRangeSpan* span)
{
    return std::to_string(CountOf(span));
}

std::string ZLIntegerRangeProperty::FormatValue(const ZLRangeValue* value)
{
    const std::int64_t start = StartOf(value);
    const std::int64_t end = EndOf(value);
    // A value whose end equals its start, or that has no end, is written as one number; 5 to 9
    // becomes "5 - 9".
    if (start == end) {
        return std::to_string(start);
    }
    return std::to_string(start) + " - " + std::to_string(end);
}

std::string ZLIntegerRangeProperty::FormatPositionWithPattern(const ZLRangePosition* position, const std::string&)
{
    return std::to_string(ValueOf(position));
}

std::string ZLIntegerRangeProperty::FormatValueWithPattern(const ZLRangeValue* value, const std::string&)
{
    // There is no short form here: both ends are written even when they are equal, so 5 gives "5 -
    // 5".
    return std::to_string(StartOf(value)) + " - " + std::to_string(EndOf(value));
}

std::unique_ptr<ZLRangePosition> ZLIntegerRangeProperty::ParsePosition(const std::string& text)
{
    // Text without a number cannot be told from "0" here: "12 kg" gives 12 and "abc" gives 0.
    // ParseWholePosition is the one that refuses.
    return NewPosition(ReadNumber(text));
}

std::unique_ptr<ZLRangePosition> ZLIntegerRangeProperty::ParsePositionEnd(const std::string& text)
{
    // A number names a single point, so reading it as an end gives the same position as reading it
    // as a start.
    return ParsePosition(text);
}

std::unique_ptr<ZLRangePosition> ZLIntegerRangeProperty::ParseWholePosition(const std::string& text)
{
    // Two tests are needed: the flag rejects numbers that do not fit in 64 bits, and IsWholeNumber
    // rejects "12 kg", which ReadNumber would accept as 12.
    bool recognised = false;
    const std::int64_t number = ReadNumber(text, recognised);
    // A number beyond the 64-bit range is not read as 0 here: it is no position at all.
    return recognised && IsWholeNumber(text) ? NewPosition(number) : nullptr;
}

std::unique_ptr<ZLRangePosition> ZLIntegerRangeProperty::ParseWholePositionEnd(const std::string& text)
{
    return ParseWholePosition(text);
}

ZLWholeDateRefusal ZLIntegerRangeProperty::WholePositionRefusal(const std::string& text)
{
    // Asks the parser itself, so None is returned exactly when ParseWholePosition yields a
    // position.
    if (ParseWholePosition(text)) {
        return ZLWholeDateRefusal::None;
    }
    // A number too long for the axis is no position at all; a number among other words is
    // one the text does not consist of.
    const bool digits = text.find_first_of("0123456789") != std::string::npos;
    // "12 kg" is NotAllDate. "abc" has no digits and a number of thirty digits is whole but does
    // not fit, so both are NoDate.
    return digits && !IsWholeNumber(text) ? ZLWholeDateRefusal::NotAllDate : ZLWholeDateRefusal::NoDate;
}

std::unique_ptr<ZLRangePosition> ZLIntegerRangeProperty::ParseColumnPosition(const std::string& text, bool,
                                                                             ZLColumnDateReading& reading)
{
    // The reading belongs to the caller and may hold the result of an earlier text, so its fields
    // are set on success as well as on refusal.
    reading.readsDayFirst = false;
    reading.readsMonthFirst = false;
    std::unique_ptr<ZLRangePosition> position = ParseWholePosition(text);
    reading.refusal = position ? ZLWholeDateRefusal::None : WholePositionRefusal(text);
    // The unread part is the whole trimmed text, the number included: " 12 kg " reports "12 kg".
    // For the other outcomes it is empty.
    reading.unread = reading.refusal == ZLWholeDateRefusal::NotAllDate ? FMLibrary::TrimString(text, " \t\r\n\f\v")
                                                                       : std::string();
    return position;
}

std::unique_ptr<ZLRangeSpan> ZLIntegerRangeProperty::ParseSpan(const std::string& text)
{
    bool recognised = false;
    return ParseSpanChecked(text, recognised);
}

std::unique_ptr<ZLRangeSpan> ZLIntegerRangeProperty::ParseSpanChecked(const std::string& text, bool& recognised)
{
    // A span comes back even when nothing was recognised, with a count of 0; the flag alone tells
    // that apart from a typed "0".
    return NewSpan(ReadNumber(text, recognised));
}

std::unique_ptr<ZLRangeSpan> ZLIntegerRangeProperty::ParseWholeSpan(const std::string& text,
                                                                    ZLWholeSpanReading& reading)
{
    // Cleared first, so that a successful reading carries no refusal or part over from an earlier
    // text.
    reading = ZLWholeSpanReading();
    bool recognised = false;
    const std::int64_t count = ReadNumber(text, recognised);
    // An axis of plain numbers has one unit: a length is a whole number of it.
    if (recognised && IsWholeNumber(text)) {
        return NewSpan(count);
    }
    // A whole number that gets this far failed the recognised test above, which leaves its size as
    // the reason.
    if (IsWholeNumber(text)) {
        reading.refusal = ZLWholeSpanRefusal::TooLarge;
    } else {
        // "5 apples" holds digits and is NotAllSpan; "apples" is NoSpan.
        const bool digits = text.find_first_of("0123456789") != std::string::npos;
        reading.refusal = digits ? ZLWholeSpanRefusal::NotAllSpan : ZLWholeSpanRefusal::NoSpan;
    }
    reading.part = FMLibrary::TrimString(text, " \t\r\n\f\v");
    return nullptr;
}

ZLRangeParseReport ZLIntegerRangeProperty::ParsePositionReport(const std::string& text, int cursor, int)
{
    // The text goes back as typed with the cursor where it was and nothing selected; the value is
    // 0 when the text holds no number.
    ZLRangeParseReport report;
    report.flag = true;
    report.value = ReadNumber(text);
    report.text = text;
    report.selectionStart = cursor;
    report.selectionLength = 0;
    report.secondText = text;
    report.precision = 1;
    return report;
}

std::vector<ZLRangeParseReport> ZLIntegerRangeProperty::SuggestSpans(const std::string& text, int caret,
                                                                     ZLTextFieldState& state)
{
    // Text and caret are returned unchanged, since a plain number has no unit to complete. The
    // list has exactly one entry, even for an empty text.
    state = ZLTextFieldState{text, caret, 0};
    ZLRangeParseReport report;
    report.value = ReadNumber(text);
    report.text = text;
    report.precision = 1;
    return {report};
}

std::unique_ptr<ZLRangeSpan> ZLIntegerRangeProperty::CreateSpanFromJson(const Json::Value& list)
{
    return ZLIntegerRangeSpan::FromUiJson(list);
}

// ---- Text-field help ----

ZLTextFieldState ZLIntegerRangeProperty::ApplyPickedDate(const std::string& text, int, int, int, int)
{
    // A calendar date has no meaning on this axis: the picked day is ignored and the caret goes to
    // the end.
    return ZLTextFieldState{text, static_cast<int>(text.size()), 0};
}

ZLTextFieldState ZLIntegerRangeProperty::StepPositionComponent(const std::string& text, int, int delta)
{
    // The number is the only component, so the caret does not matter and the result replaces the
    // whole text: "12 kg" stepped by 1 becomes "13". Text without a number steps from 0, and at
    // the 64-bit limit the number stays put.
    const std::string stepped =
        std::to_string(ZLCalendarMath::SatAdd(ReadNumber(text), delta));
    // Selects all of the new text.
    return ZLTextFieldState{stepped, 0, static_cast<int>(stepped.size())};
}

ZLTextFieldState ZLIntegerRangeProperty::StepSpanComponent(const std::string& text, int caret, int delta)
{
    return StepPositionComponent(text, caret, delta);
}

ZLTextFieldState ZLIntegerRangeProperty::NextComponentRange(const std::string& text, int)
{
    // With a single component there is nothing further to select, so the caret moves to the end;
    // PreviousComponentRange moves it to the start.
    return ZLTextFieldState{text, static_cast<int>(text.size()), 0};
}

ZLTextFieldState ZLIntegerRangeProperty::PreviousComponentRange(const std::string& text, int)
{
    return ZLTextFieldState{text, 0, 0};
}

// ---- Arithmetic: saturating at the 64-bit limits ----

std::unique_ptr<ZLRangePosition> ZLIntegerRangeProperty::AddSpan(const ZLRangePosition* position,
                                                                 const ZLRangeSpan* span)
{
    return NewPosition(ZLCalendarMath::SatAdd(ValueOf(position), CountOf(span)));
}

std::unique_ptr<ZLRangePosition> ZLIntegerRangeProperty::CopyPosition(const ZLRangePosition* position)
{
    // Rebuilt from the number alone, so the copy belongs to this axis whatever axis the original
    // came from.
    return NewPosition(ValueOf(position));
}

std::unique_ptr<ZLRangePosition> ZLIntegerRangeProperty::SnapPosition(const ZLRangePosition* position,
                                                                      const ZLRangeSpan* span)
{
    const std::int64_t value = ValueOf(position);
    const std::int64_t step = CountOf(span);
    // The remainder takes the value's sign (-7 by 5 snaps to -5); a step of -1 divides
    // everything, and asking the smallest value for its remainder by it would overflow.
    if (step == 0 || step == -1) {
        return NewPosition(value);
    }
    // 17 by 5 leaves 2 and snaps to 15. The remainder has the value's sign and is no larger than
    // it, so the subtraction moves toward zero and cannot overflow.
    return NewPosition(value - value % step);
}

std::unique_ptr<ZLRangeSpan> ZLIntegerRangeProperty::SpanBetween(const ZLRangePosition* start,
                                                                 const ZLRangePosition* end)
{
    // End minus start: from 3 to 10 is 7, and from 10 to 3 is -7.
    return NewSpan(ZLCalendarMath::SatSub(ValueOf(end), ValueOf(start)));
}

std::unique_ptr<ZLRangeSpan> ZLIntegerRangeProperty::SpanBetweenAtCoarserPrecision(const ZLRangePosition* start,
                                                                                   const ZLRangePosition* end)
{
    return SpanBetween(start, end);
}

std::unique_ptr<ZLRangeSpan> ZLIntegerRangeProperty::CreateUnitSpan(int)
{
    return NewSpan(1);
}

std::unique_ptr<ZLRangeSpan> ZLIntegerRangeProperty::CreateSpanFromCount(std::int64_t count, int)
{
    return NewSpan(count);
}

std::unique_ptr<ZLRangeSpan> ZLIntegerRangeProperty::CreateSpanFromParts(
    const std::vector<std::pair<std::int64_t, int>>& parts)
{
    // Only the first count is used and its unit is ignored, so parts of 3 and 4 give 3, not 7.
    return NewSpan(parts.empty() ? 0 : parts.front().first);
}

std::int64_t ZLIntegerRangeProperty::DivideOffset(const ZLRangePosition* position, const ZLRangeSpan* span)
{
    const std::int64_t value = ValueOf(position);
    const std::int64_t step = CountOf(span);
    if (step == 0) {
        return 0;
    }
    // The smallest 64-bit value divided by -1 has no 64-bit result and would be undefined;
    // subtracting from 0 with saturation gives the largest value instead.
    if (step == -1) {
        return ZLCalendarMath::SatSub(0, value);
    }
    return value / step;
}

// ---- Ticks ----

void ZLIntegerRangeProperty::ComputeTickMarks(int pixels, ZLTickMarks& marks, double scale)
{
    // A scale that is no finite number above 0 never divides: the ticks stay at their finest.
    const std::int64_t width = ZLRangeNumbers::IsUsableScale(scale)
                                   ? ZLRangeNumbers::ClampToInt64(static_cast<double>(pixels) * scale)
                                   : 0;
    // Kept for any width below 2, negative ones included, because the axis has no step finer than
    // one unit. Ten pixels at a scale of 0.025 are a quarter of a unit and stay here.
    ZLRangeNumbers::TickSteps steps{1, 1};
    if (width >= 2) {
        steps = ZLRangeNumbers::OneTwoFiveSteps(width);
    }
    marks.majorSpan = CreateSpanFromSeconds(steps.major);
    marks.minorSpan = CreateSpanFromSeconds(steps.minor);
    // The marks belong to the caller and a date axis fills these patterns, so old ones must not
    // remain beside integer steps.
    marks.longLabelPattern.clear();
    marks.shortLabelPattern.clear();
}
