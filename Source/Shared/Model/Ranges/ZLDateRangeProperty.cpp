#include "Model/Ranges/ZLDateRangeProperty.h"

#include <json/value.h>

#include "Library/DateTimeStamp.h"
#include "Model/Calendar/ZLCalendar.h"
#include "Model/Calendar/ZLDateParseState.h"
#include "Model/Calendar/ZLDateTextFieldResult.h"
#include "Model/Calendar/ZLMonth.h"
#include "Model/Calendar/ZLTimeSpan.h"
#include "Model/Calendar/ZLWholeSpanReading.h"
#include "Model/Ranges/ZLDateRangePosition.h"
#include "Model/Ranges/ZLDateRangeSpan.h"
#include "Model/Ranges/ZLDateRangeValue.h"
#include "Model/Ranges/ZLRangeKinds.h"
#include "Model/Ranges/ZLRangeNumbers.h"

#include <algorithm>
#include <limits>

namespace {

ZLTextFieldState ToFieldState(const ZLDateTextFieldResult& result)
{
    return ZLTextFieldState{result.text, result.position, result.length};
}

// The count of the unit a calendar difference is taken in, divided by the span's part of it.
std::int64_t DivideCount(std::int64_t count, std::int64_t part)
{
    // The smallest 64-bit number divided by -1 does not fit the type, and the division would be
    // undefined, so the largest number is given instead.
    if (part == -1 && count == std::numeric_limits<std::int64_t>::min()) {
        return std::numeric_limits<std::int64_t>::max();
    }
    // The part must not be 0, which DivideOffset checks before each call. The quotient is cut
    // towards zero: 7 / 2 gives 3 and -7 / 2 gives -3.
    return count / part;
}

}

// ---- Kinds and calendar ----

const ZLCalendar& ZLDateRangeProperty::Calendar() const
{
    if (const ZLCalendar* calendar = GetCalendar()) {
        return *calendar;
    }
    return StandInCalendar();
}

// One calendar serves every axis and loose position that has none. It lives until the program
// ends, so the reference stays valid.
const ZLCalendar& ZLDateRangeProperty::StandInCalendar()
{
    // Built on first need, never at start-up.
    static const std::unique_ptr<ZLCalendar> standIn = ZLCalendar::CreateDefault();
    return *standIn;
}

// Gives the date of a position in this axis's calendar, whatever kind of position comes in. Most
// methods here read their arguments through it, so they share its handling of null and of other
// axes.
ZLDate ZLDateRangeProperty::DateOf(const ZLRangePosition* position) const
{
    const auto* date = dynamic_cast<const ZLDateRangePosition*>(position);
    // A date of another axis is broken down anew in this calendar.
    if (date && (date->GetRangeProperty() == nullptr || date->GetRangeProperty() == this)) {
        // A date without an axis is taken to be in this calendar already and is returned
        // unchanged.
        return date->GetDate();
    }
    // Timestamp and precision carry over, and the calendar's own date parts are worked out again.
    if (date) {
        return Calendar().DateFromTimestampWithPrecision(date->GetValue(), date->GetPrecision());
    }
    // A position that is no date contributes its plain value as a timestamp; null becomes the date
    // at timestamp 0.
    return Calendar().DateFromTimestamp(position ? position->GetValue() : 0);
}

// Null or a span of another kind counts as an empty span, so adding it or formatting it needs no
// special case.
ZLTimeSpan ZLDateRangeProperty::TimeSpanOf(const ZLRangeSpan* span)
{
    const auto* date = dynamic_cast<const ZLDateRangeSpan*>(span);
    return date ? date->GetValue() : ZLTimeSpan();
}

// A value without an end position ends where it starts, and a null value gives the date at
// timestamp 0 twice.
std::pair<ZLDate, ZLDate> ZLDateRangeProperty::ExtentOf(const ZLRangeValue* value) const
{
    const ZLDate start = DateOf(value ? value->GetPosition() : nullptr);
    const ZLDate end = value && value->GetEndPosition() ? DateOf(value->GetEndPosition()) : start;
    return {start, end};
}

// Positions made here belong to this axis, so DateOf later returns their date without converting
// it.
std::unique_ptr<ZLRangePosition> ZLDateRangeProperty::NewPosition(const ZLDate& date)
{
    return ZLDateRangePosition_Auto::Create(this, date);
}

std::string ZLDateRangeProperty::GetTypeName() const
{
    return "date";
}

bool ZLDateRangeProperty::IsGregorian() const
{
    return GetCalendar() != nullptr && GetCalendar()->IsGregorian();
}

bool ZLDateRangeProperty::IsAbsolute() const
{
    return GetCalendar() != nullptr && GetCalendar()->GetCalendarType() == ZLCalendarType::Absolute;
}

double ZLDateRangeProperty::GetDefaultUnitScale() const
{
    // The base class holds a unit, which the calendar converts to a scale. The class name in the
    // call is needed: without it the method would call itself. The minimum and maximum below work
    // the same way.
    return Calendar().UnitScaleForUnit(ZLDateRangeProperty_Auto::GetDefaultUnitScale());
}

double ZLDateRangeProperty::GetMinUnitScale() const
{
    return Calendar().UnitScaleForUnit(ZLDateRangeProperty_Auto::GetMinUnitScale());
}

double ZLDateRangeProperty::GetMaxUnitScale() const
{
    return Calendar().UnitScaleForUnit(ZLDateRangeProperty_Auto::GetMaxUnitScale());
}

void ZLDateRangeProperty::RefreshFormats()
{
    if (ZLCalendar* calendar = GetCalendar()) {
        calendar->UpdateDateFormatStrings();
    }
}

// ---- Factories ----

std::unique_ptr<ZLRangeValue> ZLDateRangeProperty::CreateValue(std::unique_ptr<ZLRangePosition> position,
                                                               std::unique_ptr<ZLRangeSpan> span,
                                                               double minimumZoom)
{
    auto start = ZLRangeKinds::Take<ZLDateRangePosition>(position);
    if (!start) {
        // A position that could not be taken over as a date is converted instead, and a missing
        // one starts the value at timestamp 0.
        start = ZLDateRangePosition_Auto::Create(this, DateOf(position.get()));
    }
    auto length = ZLRangeKinds::Take<ZLDateRangeSpan>(span);
    if (!length) {
        // A missing span, or one of another kind, gives a value of no length.
        length = ZLDateRangeSpan_Auto::Create(ZLTimeSpan());
    }
    return ZLDateRangeValue_Auto::Create(this, minimumZoom, std::move(start), std::move(length));
}

std::unique_ptr<ZLRangeValue> ZLDateRangeProperty::CreateValueFromStartEnd(std::unique_ptr<ZLRangePosition> start,
                                                                           std::unique_ptr<ZLRangePosition> end,
                                                                           double minimumZoom)
{
    // An end before the start makes a value of no length.
    if (DateOf(end.get()).timestamp < DateOf(start.get()).timestamp) {
        end = CopyPosition(start.get());
    }
    // The span has to be measured before the start is moved into CreateValue, since the start
    // pointer is empty afterwards. With a start at 500 and an end at 300, the end has become a
    // copy of the start, so the span runs from 500 to 500.
    auto span = SpanBetween(start.get(), end.get());
    return CreateValue(std::move(start), std::move(span), minimumZoom);
}

std::unique_ptr<ZLRangePosition> ZLDateRangeProperty::CreatePositionFromTimestamp(std::int64_t value, int precision)
{
    return NewPosition(Calendar().DateFromTimestampWithPrecision(value, precision));
}

std::unique_ptr<ZLRangeSpan> ZLDateRangeProperty::CreateSpanFromSeconds(std::int64_t count)
{
    // The whole count goes in as the last of the seven parts, the seconds.
    return ZLDateRangeSpan_Auto::Create(ZLTimeSpan(0, 0, 0, 0, 0, 0, count));
}

std::unique_ptr<ZLRangeValue> ZLDateRangeProperty::CreateValueFromTimestamp(std::int64_t start, std::int64_t length)
{
    return CreateValue(NewPosition(Calendar().DateFromTimestamp(start)), CreateSpanFromSeconds(length), -1.0);
}

std::unique_ptr<ZLRangePosition> ZLDateRangeProperty::CreatePositionFromUnits(std::int64_t pixels)
{
    // The scale is the amount of time per unit on screen: 200 units at a scale of 60 give
    // timestamp 12000, and PositionToUnits turns 12000 back into 200. An unusable scale gives
    // timestamp 0. The product is clamped because converting a double outside the 64-bit range is
    // undefined.
    const double scale = GetUnitScale();
    const std::int64_t timestamp =
        ZLRangeNumbers::IsUsableScale(scale) ? ZLRangeNumbers::ClampToInt64(static_cast<double>(pixels) * scale) : 0;
    return NewPosition(Calendar().DateFromTimestamp(timestamp));
}

std::int64_t ZLDateRangeProperty::PositionToUnits(const ZLRangePosition* position)
{
    const double scale = GetUnitScale();
    // The scale is the divisor here, so it is checked before use, and an unusable one gives 0.
    if (!ZLRangeNumbers::IsUsableScale(scale)) {
        return 0;
    }
    return ZLRangeNumbers::ClampToInt64(static_cast<double>(DateOf(position).timestamp) / scale);
}

std::unique_ptr<ZLRangeValue> ZLDateRangeProperty::CreateValueFromUnits(std::int64_t pixels)
{
    return CreateValue(CreatePositionFromUnits(pixels), CreateSpanFromSeconds(0), -1.0);
}

// Takes the local clock's year, month and day numbers as they are and fits them to this calendar,
// which may have fewer months or shorter ones. Nothing is converted between calendars.
std::unique_ptr<ZLRangePosition> ZLDateRangeProperty::CreatePositionForNow()
{
    const ZLCalendar& calendar = Calendar();
    const FMLibrary::DateTimeStamp now = FMLibrary::DateTimeStamp::NowLocal();
    // The last era is used; the lower limit of 0 covers a calendar that reports none.
    const int era = std::max(calendar.GetEraCount() - 1, 0);
    // In a calendar of 10 months, November becomes month 1.
    const int month = (now.Month() >= 1 && now.Month() <= calendar.GetMonthCount()) ? now.Month() : 1;
    int day = 1;
    if (const ZLMonth* entry = calendar.GetMonthByNumber(month)) {
        const int length = calendar.IsLeapYear(now.Year(), era) ? entry->GetDurationInLeapYear()
                                                                 : entry->GetDurationInNormalYear();
        // The month's length depends on whether this calendar has a leap year. Day 31 in a month
        // of 30 days becomes day 1, and the day also stays 1 when the month has no entry.
        day = now.Day() <= length ? now.Day() : 1;
    }
    return NewPosition(calendar.DateFromComponentsInferPrecision(era, now.Year(), month, day, now.Hour(),
                                                                 now.Minute(), now.Second()));
}

// ---- Texts ----

std::string ZLDateRangeProperty::FormatPosition(const ZLRangePosition* position)
{
    return Calendar().FormatDate(DateOf(position));
}

std::string ZLDateRangeProperty::FormatEndPosition(const ZLRangeValue* value)
{
    const auto [start, end] = ExtentOf(value);
    // The end comes first and the start follows as its context, while FormatDateRange takes the
    // start first. Both are dates, so the compiler would not notice a swap.
    return Calendar().FormatStringForRange(end, start);
}

std::string ZLDateRangeProperty::FormatWholePosition(const ZLRangePosition* position)
{
    return Calendar().FormatWholeDate(DateOf(position));
}

std::string ZLDateRangeProperty::FormatWholeEndPosition(const ZLRangeValue* value)
{
    const auto [start, end] = ExtentOf(value);
    return Calendar().FormatWholeEndDate(end, start);
}

std::string ZLDateRangeProperty::FormatEndPositionWithPattern(const ZLRangeValue* value, const std::string& pattern)
{
    const auto [start, end] = ExtentOf(value);
    return Calendar().FormatEndDate(end, pattern, true, start);
}

std::string ZLDateRangeProperty::FormatSpan(const ZLRangeSpan* span)
{
    return Calendar().FormatSpan(TimeSpanOf(span));
}

std::string ZLDateRangeProperty::FormatSpanShort(const ZLRangeSpan* span)
{
    return Calendar().FormatSpanParts(TimeSpanOf(span), 2);
}

std::string ZLDateRangeProperty::FormatSpanCompact(const ZLRangeSpan* span)
{
    return Calendar().FormatSpanPartsShort(TimeSpanOf(span), 1);
}

std::string ZLDateRangeProperty::FormatValue(const ZLRangeValue* value)
{
    const auto [start, end] = ExtentOf(value);
    return Calendar().FormatDateRange(start, end);
}

std::string ZLDateRangeProperty::FormatPositionWithPattern(const ZLRangePosition* position,
                                                           const std::string& pattern)
{
    return Calendar().FormatWithPattern(DateOf(position), pattern);
}

std::string ZLDateRangeProperty::FormatValueWithPattern(const ZLRangeValue* value, const std::string& pattern)
{
    const auto [start, end] = ExtentOf(value);
    return Calendar().FormatDateRangeWithPattern(start, end, pattern);
}

// The common last step of the position parsers: a position is made only from a date that was
// recognised and that exists in the calendar. Callers get null otherwise and have to check for it.
std::unique_ptr<ZLRangePosition> ZLDateRangeProperty::ReadPosition(const ZLDate& date, bool recognised)
{
    if (!recognised || !Calendar().IsValidDate(date)) {
        return nullptr;
    }
    return NewPosition(date);
}

std::unique_ptr<ZLRangePosition> ZLDateRangeProperty::ParsePosition(const std::string& text)
{
    bool recognised = false;
    const ZLDate date = Calendar().ParseDate(text, recognised);
    return ReadPosition(date, recognised);
}

std::unique_ptr<ZLRangePosition> ZLDateRangeProperty::ParsePositionEnd(const std::string& text)
{
    bool recognised = false;
    const ZLDate end = Calendar().ParseEndDate(text, recognised);
    return ReadPosition(end, recognised);
}

std::unique_ptr<ZLRangePosition> ZLDateRangeProperty::ParseWholePosition(const std::string& text)
{
    bool recognised = false;
    const ZLDate date = Calendar().ParseWholeDate(text, recognised);
    return ReadPosition(date, recognised);
}

std::unique_ptr<ZLRangePosition> ZLDateRangeProperty::ParseWholePositionEnd(const std::string& text)
{
    bool recognised = false;
    const ZLDate end = Calendar().ParseWholeEndDate(text, recognised);
    return ReadPosition(end, recognised);
}

ZLWholeDateRefusal ZLDateRangeProperty::WholePositionRefusal(const std::string& text)
{
    return Calendar().WholeDateRefusal(text);
}

std::unique_ptr<ZLRangePosition> ZLDateRangeProperty::ParseColumnPosition(const std::string& text, bool end,
                                                                          ZLColumnDateReading& reading)
{
    bool recognised = false;
    // The reading is handed to the calendar before the date is checked, so what it reports stays
    // with the caller even when the result is null.
    const ZLDate date = Calendar().ParseColumnDate(text, end, reading, recognised);
    return ReadPosition(date, recognised);
}

std::unique_ptr<ZLRangeSpan> ZLDateRangeProperty::ParseSpan(const std::string& text)
{
    bool recognised = false;
    // The flag is dropped, so a caller that must tell unreadable text from an empty span needs
    // ParseSpanChecked.
    return ParseSpanChecked(text, recognised);
}

std::unique_ptr<ZLRangeSpan> ZLDateRangeProperty::ParseSpanChecked(const std::string& text, bool& recognised)
{
    // Unlike the position parsers, this makes a span whether or not the text was recognised; the
    // flag is the only sign of failure.
    return ZLDateRangeSpan_Auto::Create(ZLTimeSpan::Parse(text, recognised));
}

std::unique_ptr<ZLRangeSpan> ZLDateRangeProperty::ParseWholeSpan(const std::string& text, ZLWholeSpanReading& reading)
{
    const ZLTimeSpan span = Calendar().ParseWholeSpan(text, reading);
    // A refused text gives null, and the reason stays in the reading for the caller.
    if (reading.refusal != ZLWholeSpanRefusal::None) {
        return nullptr;
    }
    return ZLDateRangeSpan_Auto::Create(span);
}

ZLRangeParseReport ZLDateRangeProperty::ParsePositionReport(const std::string& text, int cursor, int completion)
{
    // Packs the parse state into the general report: the date is reduced to its timestamp and
    // precision, the text and selection go back to the field, and the display text travels as the
    // second text.
    const ZLDateParseState state = Calendar().Parse(text, cursor, completion != 0);
    ZLRangeParseReport report;
    report.flag = state.found;
    report.value = state.date.timestamp;
    report.text = state.text;
    report.selectionStart = state.selection.position;
    report.selectionLength = state.selection.length;
    report.secondText = state.displayText;
    // The runs of text that no parse stage used, as (position, length) pairs.
    for (const ZLDateParseRange& range : state.unparsedRanges) {
        // Unused runs of 2 characters at 3 and 1 character at 8 are reported as 3, 2, 8, 1, so the
        // list has an even length.
        report.numbers.push_back(range.position);
        report.numbers.push_back(range.length);
    }
    report.precision = state.date.precision;
    return report;
}

std::vector<ZLRangeParseReport> ZLDateRangeProperty::SuggestSpans(const std::string& text, int caret,
                                                                  ZLTextFieldState& state)
{
    // Empty text returns before the state is written, so the caller's state keeps its old content.
    if (text.empty()) {
        return {};
    }
    state = ZLTextFieldState{text, caret, 0};
    ZLRangeParseReport report;
    // There is a single suggestion, the text read as a span and written out again in long form.
    report.text = ZLTimeSpan::FromString(text).ToLongString();
    return {report};
}

std::unique_ptr<ZLRangeSpan> ZLDateRangeProperty::CreateSpanFromJson(const Json::Value& list)
{
    return ZLDateRangeSpan::FromUiJson(list);
}

// ---- Text-field help ----

ZLTextFieldState ZLDateRangeProperty::ApplyPickedDate(const std::string& text, int cursor, int year, int month,
                                                      int day)
{
    return ToFieldState(Calendar().ApplyPickedDateToText(text, cursor, year, month, day));
}

ZLTextFieldState ZLDateRangeProperty::StepPositionComponent(const std::string& text, int caret, int delta)
{
    return ToFieldState(Calendar().StepComponentAtCursor(text, caret, delta));
}

ZLTextFieldState ZLDateRangeProperty::StepSpanComponent(const std::string& text, int caret, int)
{
    return ZLTextFieldState{text, caret, 0};
}

ZLTextFieldState ZLDateRangeProperty::NextComponentRange(const std::string& text, int caret)
{
    return ToFieldState(Calendar().NextComponentRange(text, caret));
}

ZLTextFieldState ZLDateRangeProperty::PreviousComponentRange(const std::string& text, int caret)
{
    return ToFieldState(Calendar().PreviousComponentRange(text, caret));
}

// ---- Arithmetic ----

std::unique_ptr<ZLRangePosition> ZLDateRangeProperty::AddSpan(const ZLRangePosition* position,
                                                              const ZLRangeSpan* span)
{
    return NewPosition(Calendar().AddSpan(DateOf(position), TimeSpanOf(span)));
}

std::unique_ptr<ZLRangePosition> ZLDateRangeProperty::CopyPosition(const ZLRangePosition* position)
{
    // The copy belongs to this axis even when the original came from another one, in which case
    // its date is converted on the way.
    return NewPosition(DateOf(position));
}

std::unique_ptr<ZLRangePosition> ZLDateRangeProperty::SnapPosition(const ZLRangePosition* position,
                                                                   const ZLRangeSpan* span)
{
    return NewPosition(Calendar().SnapToSpanStep(DateOf(position), TimeSpanOf(span), 1.0));
}

std::unique_ptr<ZLRangeSpan> ZLDateRangeProperty::SpanBetween(const ZLRangePosition* start,
                                                              const ZLRangePosition* end)
{
    const ZLDate first = DateOf(start);
    const ZLDate last = DateOf(end);
    ZLTimeSpan span = Calendar().SpanBetween(first, last);
    // An end is dated as finely as the start or the span's last part: after a month's or a
    // year's start, whole weeks would date an end given to the day to the week.
    if (span.weeks != 0 && span.GetPrecision() == ZLDatePrecisionWeek && first.precision < ZLDatePrecisionWeek &&
        last.precision > ZLDatePrecisionWeek) {
        // A span of 2 weeks from a start given to the month to an end given to the day becomes 14
        // days. The days are overwritten, not added to, which relies on the check above that the
        // week is the span's precision. Clearing the weeks keeps the length from being counted
        // twice.
        span.days = span.weeks * 7;
        span.weeks = 0;
    }
    return ZLDateRangeSpan_Auto::Create(span);
}

std::unique_ptr<ZLRangeSpan> ZLDateRangeProperty::SpanBetweenAtCoarserPrecision(const ZLRangePosition* start,
                                                                                const ZLRangePosition* end)
{
    const ZLDate first = DateOf(start);
    const ZLDate second = DateOf(end);
    ZLTimeSpan span = Calendar().SpanBetween(first, second);
    // Coarser precisions have smaller numbers, so the minimum is the coarser of the two.
    const int coarser = std::min(first.precision, second.precision);
    // Each precision clears the parts finer than itself; years always stay.
    std::int64_t* finerParts[] = {&span.months, &span.weeks, &span.days, &span.hours, &span.minutes, &span.seconds};
    // The array is indexed by distance from the month, so it must list the parts in the order of
    // the precision constants, with no gaps between them. With a start given to the day and an end
    // to the month, the coarser is the month: months stay, while weeks down to seconds become 0.
    // When the coarser is the year, the six parts listed are cleared.
    for (int precision = ZLDatePrecisionMonth; precision <= ZLDatePrecisionSecond; ++precision) {
        if (coarser < precision) {
            *finerParts[precision - ZLDatePrecisionMonth] = 0;
        }
    }
    return ZLDateRangeSpan_Auto::Create(span);
}

std::unique_ptr<ZLRangeSpan> ZLDateRangeProperty::CreateUnitSpan(int precision)
{
    return CreateSpanFromCount(1, precision);
}

std::unique_ptr<ZLRangeSpan> ZLDateRangeProperty::CreateSpanFromCount(std::int64_t count, int precision)
{
    ZLTimeSpan span;
    // A precision without a part of its own yields no pointer, and the span stays empty.
    if (std::int64_t* part = ZLDateRangeSpan::PartOf(span, precision)) {
        *part = count;
    }
    return ZLDateRangeSpan_Auto::Create(span);
}

std::unique_ptr<ZLRangeSpan> ZLDateRangeProperty::CreateSpanFromParts(
    const std::vector<std::pair<std::int64_t, int>>& parts)
{
    ZLTimeSpan span;
    for (const auto& [count, precision] : parts) {
        // Pairs whose precision has no part are passed over. A precision given twice keeps its
        // last count, so 2 days followed by 3 days make 3 days, not 5.
        if (std::int64_t* part = ZLDateRangeSpan::PartOf(span, precision)) {
            *part = count;
        }
    }
    return ZLDateRangeSpan_Auto::Create(span);
}

// Tells how many whole steps lie between timestamp 0 and the position, counted in calendar units,
// so that months and years of uneven length come out as whole counts. The step's finest part that
// is not 0 picks the unit, and coarser parts are not looked at. A date 5 weeks after zero with a
// step of 2 weeks gives 2.
std::int64_t ZLDateRangeProperty::DivideOffset(const ZLRangePosition* position, const ZLRangeSpan* span)
{
    const ZLCalendar& calendar = Calendar();
    const ZLTimeSpan step = TimeSpanOf(span);
    const ZLDate zero = calendar.DateFromTimestamp(0);
    const ZLDate date = DateOf(position);
    // Each test against 0 both picks the unit and keeps the division below it from dividing by
    // zero.
    if (step.seconds != 0) {
        return DivideCount(calendar.SecondsBetween(zero, date), step.seconds);
    }
    if (step.minutes != 0) {
        return DivideCount(calendar.MinutesBetween(zero, date), step.minutes);
    }
    if (step.hours != 0) {
        return DivideCount(calendar.HoursBetween(zero, date), step.hours);
    }
    if (step.days != 0) {
        return DivideCount(calendar.DaysBetween(zero, date), step.days);
    }
    if (step.weeks != 0) {
        return DivideCount(calendar.WeeksBetween(zero, date), step.weeks);
    }
    if (step.months != 0) {
        return DivideCount(calendar.MonthsBetween(zero, date), step.months);
    }
    if (step.years != 0) {
        std::int64_t years = 0;
        std::int64_t months = 0;
        // The months left over are dropped: 7 years and 8 months with a step of 2 years give 7 /
        // 2, which is 3.
        calendar.YearsAndMonthsBetween(zero, date, years, months);
        return DivideCount(years, step.years);
    }
    // An empty step, which also stands for a null span, gives 0.
    return 0;
}
