// Writes arbitrary dates of the western calendar as text under every display type: single
// dates, range lines, range ends and a caller's pattern taken from the input. Timestamps span
// the whole 64-bit axis and precisions any int, so no text form may overflow, divide by zero
// or read a name outside the calendar's lists; and what the sync writes of a date, the whole
// reading takes back as that date.
#include "Model/Calendar/ZLCalendar.h"
#include "Model/Calendar/ZLTimeSpan.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace {

template <typename Value>
Value Take(const std::uint8_t*& data, std::size_t& size)
{
    Value value{};
    const std::size_t count = size < sizeof value ? size : sizeof value;
    std::memcpy(&value, data, count);
    data += count;
    size -= count;
    return value;
}

// What the sync writes of a date, the whole reading takes back as that date: the first moment
// of the period the date names at its precision.
void CheckWholeTextReadsBack(const ZLCalendar& calendar, const ZLDate& date)
{
    const int precision = date.precision;
    if (precision < ZLDatePrecisionYear || precision > ZLDatePrecisionSecond) {
        return;
    }
    const int month = precision >= ZLDatePrecisionMonth ? date.month : calendar.FirstMonthOfYear(date.era, date.year);
    const int day = precision >= ZLDatePrecisionWeek ? date.day : 1;
    const int hour = precision >= ZLDatePrecisionHour ? date.hour : 0;
    const int minute = precision >= ZLDatePrecisionMinute ? date.minute : 0;
    const int second = precision >= ZLDatePrecisionSecond ? date.second : 0;
    std::int64_t timestamp = 0;
    if (!calendar.TryTimestampFromComponents(date.era, date.year, month, day, hour, minute, second, timestamp)) {
        return;
    }
    const ZLDate period = calendar.DateFromComponents(date.era, date.year, month, day, hour, minute, second, precision);
    bool ok = false;
    const ZLDate read = calendar.ParseWholeDate(calendar.FormatWholeDate(period), ok);
    if (!ok || read.timestamp != timestamp) {
        __builtin_trap();
    }
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static std::unique_ptr<ZLCalendar> calendar = ZLCalendar::CreateDefault();
    const std::uint8_t settings = Take<std::uint8_t>(data, size);
    const std::int64_t startStamp = Take<std::int64_t>(data, size);
    const std::int64_t endStamp = Take<std::int64_t>(data, size);
    const std::int8_t startPrecision = Take<std::int8_t>(data, size);
    const std::int8_t endPrecision = Take<std::int8_t>(data, size);
    const std::int8_t spanCount = Take<std::int8_t>(data, size);
    const std::string pattern(reinterpret_cast<const char*>(data), size);

    calendar->SetCalendarType(static_cast<ZLCalendarType>(settings % 5));
    calendar->SetDateFormat(static_cast<ZLDateFormat>((settings >> 3) % 3));
    calendar->SetTimeFormat(static_cast<ZLTimeFormat>((settings >> 5) % 2));
    calendar->SetDateFormatIncludeDayName((settings >> 6) & 1);

    const ZLDate start = calendar->DateFromTimestampWithPrecision(startStamp, startPrecision);
    const ZLDate end = calendar->DateFromTimestampWithPrecision(endStamp, endPrecision);
    calendar->FormatDate(start);
    calendar->FormatDateRange(start, end);
    calendar->FormatStringForRange(end, start);
    calendar->FormatWholeDate(start);
    if (calendar->GetCalendarType() == ZLCalendarType::Absolute) {
        CheckWholeTextReadsBack(*calendar, start);
    }
    calendar->FormatWholeEndDate(end, start);
    calendar->FormatWithPattern(start, pattern);
    calendar->FormatDateRangeWithPattern(start, end, pattern);
    calendar->FormatTimeOfDay(end, pattern, endPrecision);
    calendar->UnitScaleForUnit(pattern);

    const ZLTimeSpan span(startStamp, endStamp, startPrecision, endPrecision, startStamp ^ endStamp, spanCount,
                          startStamp / -2);
    calendar->FormatSpan(span);
    calendar->FormatSpanParts(span, spanCount);
    calendar->FormatSpanPartsShort(span, spanCount);
    return 0;
}
