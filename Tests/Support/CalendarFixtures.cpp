#include "Support/CalendarFixtures.h"

#include "Model/ZLCalendar.h"
#include "Model/ZLEra.h"
#include "Model/ZLMonth.h"
#include "Model/ZLWeekday.h"

namespace ZellTest {

std::unique_ptr<ZLCalendar> MakeTestCalendar(ZLCalendarType type, int hoursInDay, std::int64_t zero)
{
    std::vector<std::unique_ptr<ZLEra>> eras;
    eras.push_back(ZLEra_Auto::Create(0, 9007199254740992LL, true, false, "BC", "BC"));
    eras.push_back(ZLEra_Auto::Create(1, 9007199254740992LL, false, true, "AD", "AD"));
    static const char* const kMonths[12][2] = {
        {"January", "Jan"}, {"February", "Feb"}, {"March", "Mar"},     {"April", "Apr"},
        {"May", "May"},     {"June", "Jun"},     {"July", "Jul"},      {"August", "Aug"},
        {"September", "Sep"}, {"October", "Oct"}, {"November", "Nov"}, {"December", "Dec"}};
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    std::vector<std::unique_ptr<ZLMonth>> months;
    for (int i = 0; i < 12; ++i) {
        months.push_back(ZLMonth_Auto::Create(i, kDays[i], i == 1 ? 29 : kDays[i], kMonths[i][0], kMonths[i][1]));
    }
    static const char* const kWeekdays[7][2] = {{"Sunday", "Sun"},    {"Monday", "Mon"},   {"Tuesday", "Tue"},
                                                {"Wednesday", "Wed"}, {"Thursday", "Thu"}, {"Friday", "Fri"},
                                                {"Saturday", "Sat"}};
    std::vector<std::unique_ptr<ZLWeekday>> weekdays;
    for (int i = 0; i < 7; ++i) {
        weekdays.push_back(ZLWeekday_Auto::Create(i, kWeekdays[i][0], kWeekdays[i][1]));
    }
    return ZLCalendar_Auto::Create(type, zero, 1, hoursInDay, ZLDateFormat::Medium, ZLTimeFormat::TwentyFourHour,
                                   false, "Test", "", std::move(eras), std::move(months), std::move(weekdays));
}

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
