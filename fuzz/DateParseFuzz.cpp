// Arbitrary text into the date parser of the default calendar, of a custom calendar with
// names of its own, and of the three relative calendar types, into the date text-field
// operations, and into the duration parser. Nothing may throw or crash, every range the
// parser reports must lie inside the text it reports, and what the whole reading takes the
// lenient one reads as the same date, refused exactly where it gives a reason; a file's cell
// reads as the whole reading does but for a year written alone with one or two digits.
#include "FuzzFiles.h"
#include "Library/ZLHostServices.h"
#include "Library/ZLMemoryClipboardDelegate.h"
#include "Library/ZLMemoryUserPreferenceDelegate.h"
#include "Library/ZLSettableDateFormatDelegate.h"
#include "Library/ZLStandardApplicationDelegate.h"
#include "Library/ZLStandardFileSystemDelegate.h"
#include "Model/Calendar/ZLCalendar.h"
#include "Model/Calendar/ZLColumnDateReading.h"
#include "Model/Calendar/ZLDateParseState.h"
#include "Model/Calendar/ZLDateTextFieldResult.h"
#include "Model/Calendar/ZLEra.h"
#include "Model/Calendar/ZLMonth.h"
#include "Model/Calendar/ZLTimeSpan.h"
#include "Model/Calendar/ZLWeekday.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Calendars {
    std::unique_ptr<ZLCalendar> standard;
    std::unique_ptr<ZLCalendar> custom;
    std::unique_ptr<ZLCalendar> week;
    std::unique_ptr<ZLCalendar> day;
    std::unique_ptr<ZLCalendar> zeroHour;
};

Calendars* gCalendars = nullptr;
ZLSettableDateFormatDelegate* gFormats = nullptr;

// Thirteen months, a five-day week, an odd day length and era names with blanks.
std::unique_ptr<ZLCalendar> MakeCalendar(ZLCalendarType type, int hoursInDay)
{
    static const char* const kMonths[13] = {"Primus",  "Secundus", "Tertius", "Quartus", "Quintus",
                                            "Sextus",  "Septimus", "Octavus", "Nonus",   "Decimus",
                                            "Undecim", "Duodecim", "Tredecim"};
    std::vector<std::unique_ptr<ZLMonth>> months;
    for (int i = 0; i < 13; ++i) {
        const std::string name = kMonths[i];
        months.push_back(ZLMonth_Auto::Create(i, 28, i == 12 ? 29 : 28, name, name.substr(0, 3)));
    }
    std::vector<std::unique_ptr<ZLWeekday>> weekdays;
    static const char* const kDays[5] = {"Oneday", "Twoday", "Threeday", "Fourday", "Fiveday"};
    for (int i = 0; i < 5; ++i) {
        weekdays.push_back(ZLWeekday_Auto::Create(i, kDays[i], std::string(kDays[i]).substr(0, 2)));
    }
    std::vector<std::unique_ptr<ZLEra>> eras;
    eras.push_back(ZLEra_Auto::Create(0, 100000, true, false, "Before Founding", "BF"));
    eras.push_back(ZLEra_Auto::Create(1, 5000, false, true, "Middle Age", "MA"));
    eras.push_back(ZLEra_Auto::Create(2, 100000, false, true, "After Founding", "AF"));
    return ZLCalendar_Auto::Create(type, 86400 * 1000, 2, hoursInDay, ZLDateFormat::Medium,
                                   ZLTimeFormat::TwelveHour, true, "Fuzz", "", std::move(eras), std::move(months),
                                   std::move(weekdays));
}

void Check(bool condition)
{
    if (!condition) {
        __builtin_trap();
    }
}

void CheckRange(const ZLDateParseRange& range, const std::string& text)
{
    if (range.position < 0) {
        return;
    }
    Check(range.length >= 0);
    Check(static_cast<std::size_t>(range.position) + static_cast<std::size_t>(range.length) <= text.size());
}

void CheckState(const ZLDateParseState& state)
{
    const std::string& text = state.text;
    for (const ZLDateParseRange* range :
         {&state.eraRange, &state.yearRange, &state.monthRange, &state.dayRange, &state.hourRange,
          &state.minuteRange, &state.secondRange, &state.midnightRange, &state.amPmRange, &state.weekdayRange,
          &state.dayNumberRange, &state.weekNumberRange, &state.signRange}) {
        CheckRange(*range, text);
    }
    for (const ZLDateParseRange& range : state.unparsedRanges) {
        CheckRange(range, text);
    }
}

void Exercise(const ZLCalendar& calendar, const std::string& text, int cursor, bool complete)
{
    const ZLDateParseState state = calendar.Parse(text, cursor, complete);
    CheckState(state);
    // A completion's selection lies inside the completed text.
    if (state.text != text) {
        CheckRange(state.selection, state.text);
    }
    bool ok = false;
    calendar.ParseDate(text, ok);
    calendar.ParseEndDate(text, ok);
    // The whole reading takes no more than the lenient one, and reads it as the same date; a
    // range "Between A and B" as A, its end as B's.
    bool whole = false;
    const ZLDate wholeDate = calendar.ParseWholeDate(text, whole);
    // The reason it gives for a refusal is given exactly when it refuses.
    const ZLWholeDateRefusal refusal = calendar.WholeDateRefusal(text);
    Check(whole == (refusal == ZLWholeDateRefusal::None));
    std::string first;
    std::string second;
    const bool range = ZLCalendar::SplitRangeText(text, first, second);
    bool wholeEnd = false;
    const ZLDate wholeEndDate = calendar.ParseWholeEndDate(text, wholeEnd);
    Check(wholeEnd == whole);
    if (whole && !range) {
        const ZLDate lenient = calendar.ParseDate(text, ok);
        Check(ok && lenient.timestamp == wholeDate.timestamp && lenient.precision == wholeDate.precision);
    } else if (whole) {
        const ZLDate from = calendar.ParseWholeDate(first, ok);
        Check(ok && from.timestamp == wholeDate.timestamp && from.precision == wholeDate.precision);
        const ZLDate to = calendar.ParseWholeEndDate(second, ok);
        Check(ok && to.timestamp == wholeEndDate.timestamp && to.timestamp >= from.timestamp);
    }

    // A file's cell, read in the preferred order of day and month, reads as the whole reading
    // does, but for a year of one or two digits written alone, which only the cell takes, and
    // numbers that make a date only in the other order, which only the whole reading turns to.
    ZLColumnDateReading reading;
    reading.dayMonthOrder = ZLCalendar::PreferredDayMonthOrder();
    bool cell = false;
    const ZLDate cellDate = calendar.ParseColumnDate(text, false, reading, cell);
    Check(cell == (reading.refusal == ZLWholeDateRefusal::None));
    if (cell && whole) {
        Check(cellDate.timestamp == wholeDate.timestamp && cellDate.precision == wholeDate.precision);
    } else if (cell) {
        Check(refusal == ZLWholeDateRefusal::ShortYear);
    } else if (whole) {
        Check(reading.readsDayFirst != reading.readsMonthFirst);
    }

    const ZLDateTextFieldResult next = calendar.NextComponentRange(text, cursor);
    Check(next.position >= 0 && static_cast<std::size_t>(next.position) + next.length <= next.text.size());
    const ZLDateTextFieldResult previous = calendar.PreviousComponentRange(text, cursor);
    Check(previous.position >= 0 && static_cast<std::size_t>(previous.position) + previous.length <= text.size());
    for (int delta : {1, -7}) {
        const ZLDateTextFieldResult stepped = calendar.StepComponentAtCursor(text, cursor, delta);
        Check(stepped.length == 0 ||
              (stepped.position >= 0 &&
               static_cast<std::size_t>(stepped.position) + stepped.length <= stepped.text.size()));
    }
    calendar.ApplyPickedDateToText(text, cursor, 2021, 4, 15);
    calendar.ApplyPickedDateToText(text, cursor, 1999, 2, -1);
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ZLStandardFileSystemDelegate::Folders folders;
    const std::string& scratch = ZellFuzz::ScratchFolder("zell-date-fuzz");
    folders.bundle = scratch + "/Bundle";
    folders.appSupport = scratch + "/Application Support";
    folders.cache = scratch + "/Caches";
    gFormats = new ZLSettableDateFormatDelegate("%d/%m/%Y", "%d %B %Y");
    ZLInstallHostServices({new ZLStandardFileSystemDelegate(folders),
                           new ZLStandardApplicationDelegate("ZellDateFuzz", "0", false),
                           new ZLMemoryClipboardDelegate(), gFormats, new ZLMemoryUserPreferenceDelegate()});

    gCalendars = new Calendars();
    gCalendars->standard = ZLCalendar::CreateDefault();
    gCalendars->custom = MakeCalendar(ZLCalendarType::Absolute, 20);
    gCalendars->week = MakeCalendar(ZLCalendarType::FloatingWeek, 20);
    gCalendars->day = MakeCalendar(ZLCalendarType::FloatingDay, 25);
    gCalendars->zeroHour = MakeCalendar(ZLCalendarType::ZeroHour, 24);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    // The first byte picks the reader, the cursor and the completion; the rest is the text.
    const std::uint8_t control = data[0];
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const bool complete = (control & 0x80) != 0;
    const int cursor = (control & 0x40) ? static_cast<int>(text.size()) : static_cast<int>((control >> 3) & 0x07);

    static const char* const kShortFormats[3] = {"%Y-%m-%d", "%d/%m/%Y", "%m/%d/%Y"};
    gFormats->SetShortDateFormat(kShortFormats[(control >> 3) % 3]);

    switch (control & 0x07) {
    case 0:
    case 1:
        Exercise(*gCalendars->standard, text, cursor, complete);
        break;
    case 2:
        Exercise(*gCalendars->custom, text, cursor, complete);
        break;
    case 3:
        Exercise(*gCalendars->week, text, cursor, complete);
        break;
    case 4:
        Exercise(*gCalendars->zeroHour, text, cursor, complete);
        break;
    case 5:
        Exercise(*gCalendars->day, text, cursor, complete);
        break;
    default: {
        bool found = false;
        const ZLTimeSpan span = ZLTimeSpan::Parse(text, found);
        span.ToShortString();
        span.ToLongString();
        break;
    }
    }
    return 0;
}
