#pragma once

#include "Model/Calendar/ZLCalendarTypes.h"

#include <cstdint>
#include <memory>
#include <string>

class ZLCalendar;

namespace ZellTest {

// 1 January 2012 on the default calendar.
constexpr std::int64_t kTestCalendarZero = 63460972800LL;

// The default calendar's structure (BC/AD, Gregorian months, weekdays from Sunday) with
// another calendar type, day length or zero date. Weekday index 1 at timestamp 0 makes the
// default zero date a Sunday, the first weekday.
std::unique_ptr<ZLCalendar> MakeTestCalendar(ZLCalendarType type, int hoursInDay = 24,
                                             std::int64_t zero = kTestCalendarZero);

// A calendar as files of the first version write it: BC/AD eras, Gregorian months named M0..M11
// and one weekday, with the given elements before the closing tag.
std::string Version1CalendarXml(const std::string& tail);

}
