#pragma once

#include "Model/Calendar/ZLCalendarTypes.h"

#include <cstdint>
#include <memory>

class ZLCalendar;

namespace ZellTest {

// 1 January 2012 on the default calendar.
constexpr std::int64_t kTestCalendarZero = 63460972800LL;

// The default calendar's structure (BC/AD, Gregorian months, weekdays from Sunday) with
// another calendar type, day length or zero date. Weekday index 1 at timestamp 0 makes the
// default zero date a Sunday, the first weekday.
std::unique_ptr<ZLCalendar> MakeTestCalendar(ZLCalendarType type, int hoursInDay = 24,
                                             std::int64_t zero = kTestCalendarZero);

}
