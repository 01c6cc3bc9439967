/*
 * Supplies calendars to tests in two forms: a ready ZLCalendar and the XML text of one. The object
 * takes its months and weekdays from the default calendar and its eras from here, while the XML is
 * put together from fixed text, a month loop and the caller's tail.
 */
#include "Support/CalendarFixtures.h"

#include "Model/Calendar/ZLCalendar.h"
#include "Model/Calendar/ZLEra.h"
#include "Model/Calendar/ZLMonth.h"
#include "Model/Calendar/ZLWeekday.h"

#include <vector>

namespace ZellTest {

namespace {

// Makes new month objects because the new calendar takes ownership of its list, while the source
// keeps its own months.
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
    // The eras are moved in, so the local list must not be used afterwards. The default calendar
    // is needed only until the copies are made and is freed on return.
    return ZLCalendar_Auto::Create(type, zero, 1, hoursInDay, ZLDateFormat::Medium, ZLTimeFormat::TwentyFourHour,
                                   false, "Test", "", std::move(eras), CopyMonths(*standard), CopyWeekdays(*standard));
}

std::string Version1CalendarXml(const std::string& tail)
{
    // In this layout each era carries its own first weekday index, 3 for BC and 5 for AD.
    std::string text = R"(<Calendar><CalendarName>Old</CalendarName><HoursInDay>24</HoursInDay><Eras>
        <Era Index="0"><EraName>BC</EraName><EraShortName>BC</EraShortName><EraDuration>9007199254740992</EraDuration>
            <EraIsBackwards>1</EraIsBackwards><EraHasLeapYears>0</EraHasLeapYears><EraFirstDayOfWeekIndex>3</EraFirstDayOfWeekIndex></Era>
        <Era Index="1"><EraName>AD</EraName><EraShortName>AD</EraShortName><EraDuration>9007199254740992</EraDuration>
            <EraIsBackwards>0</EraIsBackwards><EraHasLeapYears>1</EraHasLeapYears><EraFirstDayOfWeekIndex>5</EraFirstDayOfWeekIndex></Era>
        </Eras><Months>)";
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int i = 0; i < 12; ++i) {
        // Only index 1 differs in leap years: it gets the names M1 and m1, duration 28 and leap
        // duration 29. The year thus adds up to 365 or 366 days.
        text += "<Month Index=\"" + std::to_string(i) + "\"><MonthName>M" + std::to_string(i) +
                "</MonthName><MonthShortName>m" + std::to_string(i) + "</MonthShortName><MonthDuration>" +
                std::to_string(kDays[i]) + "</MonthDuration><MonthLeapDuration>" +
                std::to_string(i == 1 ? 29 : kDays[i]) + "</MonthLeapDuration></Month>";
    }
    text += R"(</Months><Weekdays><Weekday Index="0"><WeekdayName>Sunday</WeekdayName>)"
            R"(<WeekdayShortName>Sun</WeekdayShortName></Weekday></Weekdays>)";
    // The tail goes in unescaped as the last children of Calendar, after Weekdays, so it must be
    // well-formed XML if the whole is to parse. An empty tail still gives a complete element.
    return text + tail + "</Calendar>";
}

}
