// Writes arbitrary dates of the western calendar as text under every display type: single
// dates, range lines, range ends and a caller's pattern taken from the input. Timestamps span
// the whole 64-bit axis and precisions any int, so no text form may overflow, divide by zero
// or read a name outside the calendar's lists.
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
