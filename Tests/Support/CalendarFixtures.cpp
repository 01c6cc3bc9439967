#include "Support/CalendarFixtures.h"

#include "Model/Calendar/ZLCalendar.h"
#include "Model/Calendar/ZLEra.h"
#include "Model/Calendar/ZLMonth.h"
#include "Model/Calendar/ZLWeekday.h"

#include <vector>

namespace ZellTest {

namespace {

std::vector<std::unique_ptr<ZLMonth>> CopyMonths(const ZLCalendar& source)
{
    std::vector<std::unique_ptr<ZLMonth>> months;
    for (const ZLMonth* month : source.GetMonths()) {
        months.push_back(ZLMonth_Auto::Create(month->GetIndex(), month->GetDurationInNormalYear(),
                                              month->GetDurationInLeapYear(), month->GetName(),
                                              month->GetShortName()));
    }
    return months;
}

std::vector<std::unique_ptr<ZLWeekday>> CopyWeekdays(const ZLCalendar& source)
{
    std::vector<std::unique_ptr<ZLWeekday>> weekdays;
    for (const ZLWeekday* weekday : source.GetWeekdays()) {
        weekdays.push_back(ZLWeekday_Auto::Create(weekday->GetIndex(), weekday->GetName(), weekday->GetShortName()));
    }
    return weekdays;
}

}

std::unique_ptr<ZLCalendar> MakeTestCalendar(ZLCalendarType type, int hoursInDay, std::int64_t zero)
{
    std::vector<std::unique_ptr<ZLEra>> eras;
    eras.push_back(ZLEra_Auto::Create(0, 9007199254740992LL, true, false, "BC", "BC"));
    eras.push_back(ZLEra_Auto::Create(1, 9007199254740992LL, false, true, "AD", "AD"));
    const std::unique_ptr<ZLCalendar> standard = ZLCalendar::CreateDefault();
    return ZLCalendar_Auto::Create(type, zero, 1, hoursInDay, ZLDateFormat::Medium, ZLTimeFormat::TwentyFourHour,
                                   false, "Test", "", std::move(eras), CopyMonths(*standard), CopyWeekdays(*standard));
}

}
