// Rows as people and programs write them, through the CSV import: each row draws a date (an era,
// a year of one to seven digits, a month, a day, a time and a precision), an end or a span and a
// yes/no value, and writes each in a form from the tables below, now and then with a word or a
// number left over, with no-break spaces or a minus sign for the hyphen. The judge decides from
// what it drew, with a calendar of its own, what each text must give: the drawn date and period,
// or a name in the report, or either where a reader may fairly refuse it (a dash range, an era
// before a month). It never asks the program's reading. A name must say why, and truly: no "names
// no year" for a text with its year, no part "left unread" the text does not hold.
//
// Beside it the sync's whole reading and the import's must take every date text alike, read in
// one order, but for a year of one or two digits written alone, which only the import takes; and
// where the whole reading takes a text, it gives what was drawn, so that a fault the two readings
// share shows too. The program writes only the texts of its own export and of the whole reading.
//
// The first bytes choose the file's order of numeric dates, the preferred order, the columns
// (an End or a Duration, and beside the program's own export its "End Date" left unmapped) and
// the number of rows; every row then draws its cells. A date written in numbers that reads both
// ways is read in the file's order where a date of the file shows it, else named: never guessed.
#include "FuzzBytes.h"
#include "FuzzDocument.h"
#include "FuzzFiles.h"
#include "FuzzInput.h"

#include "Document/Csv/ZLCsvImportReport.h"
#include "Document/ZLDocumentJson.h"
#include "Library/ErrorReport.h"
#include "Library/FMData.h"
#include "Library/FMUndoManager.h"
#include "Library/FMXmlDocument.h"
#include "Library/FMXmlElement.h"
#include "Library/ZLDateFormatDelegate.h"
#include "Library/ZLFileSystemDelegate.h"
#include "Library/ZLUserPreferenceDelegate.h"
#include "Model/Calendar/ZLCalendar.h"
#include "Model/Calendar/ZLColumnDateReading.h"
#include "Model/Calendar/ZLTimeSpan.h"
#include "Model/Ranges/ZLDateRangeProperty.h"
#include "Model/Ranges/ZLRangePosition.h"
#include "Model/Ranges/ZLRangeValue.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/ZLEvent.h"
#include "Model/ZLTimeline.h"
#include "Model/ZLValue.h"
#include "View/ZLViewManager.h"

#include <json/value.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

using ZellFuzz::Bytes;

// The file and the report of the input at hand, shown with a failed property where
// ZELL_FUZZ_TRACE is set (triage of a finding).
std::string gTrace;

void Check(bool condition, int line = __builtin_LINE())
{
    if (!condition && std::getenv("ZELL_FUZZ_TRACE"))
        std::fprintf(stderr, "property at line %d fails:\n%s\n", line, gTrace.c_str());
    ZellFuzz::CheckProperty(condition);
}

constexpr int kBC = 0;
constexpr int kAD = 1;
constexpr int kDayFirst = ZLDateFormatDelegate::DayMonthYear;
constexpr int kMonthFirst = ZLDateFormatDelegate::MonthDayYear;

const char* const kNoBreak = "\u00a0";
const char* const kNarrowNoBreak = "\u202f";
const char* const kMinusSign = "\u2212";

fs::path gScratch;
std::string gCsvPath;
std::unique_ptr<ZellFuzz::QuietDocument> gDocument;
ZLDateRangeProperty* gAxis = nullptr;

// ---- The judge's own calendar ----

// Gregorian months and leap years, the years before our era counted back from 1 BC. Which of
// those years are leap years is the timeline calendar's choice, learnt once at the start, as is
// the moment its timestamps give the first day of our era; all else is counted here.
enum class BcLeaps { None, ByEraYear, Astronomical };
BcLeaps gBcLeaps = BcLeaps::None;
std::int64_t gStampOfYearOne = 0;

struct Drawn {
    int era = kAD;
    std::int64_t year = 1;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int precision = ZLDatePrecisionDay;
};

bool GregorianLeap(std::int64_t year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

bool IsLeap(int era, std::int64_t year)
{
    if (era == kAD || gBcLeaps == BcLeaps::ByEraYear)
        return GregorianLeap(year);
    return gBcLeaps == BcLeaps::Astronomical && GregorianLeap(year - 1);
}

int DaysInMonth(int era, std::int64_t year, int month)
{
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeap(era, year) ? 29 : kDays[month - 1];
}

bool IsValid(const Drawn& d)
{
    return d.year >= 1 && d.month >= 1 && d.month <= 12 && d.day >= 1 && d.day <= DaysInMonth(d.era, d.year, d.month);
}

// Leap years among the years 1 to count of the era.
std::int64_t LeapsUpTo(int era, std::int64_t count)
{
    if (count <= 0)
        return 0;
    if (era == kAD || gBcLeaps == BcLeaps::ByEraYear)
        return count / 4 - count / 100 + count / 400;
    if (gBcLeaps == BcLeaps::Astronomical)
        return (count - 1) / 4 - (count - 1) / 100 + (count - 1) / 400 + 1;
    return 0;
}

// Days from the first of January of 1 AD.
std::int64_t DayNumber(const Drawn& d)
{
    std::int64_t dayOfYear = d.day - 1;
    for (int month = 1; month < d.month; ++month)
        dayOfYear += DaysInMonth(d.era, d.year, month);
    if (d.era == kAD)
        return (d.year - 1) * 365 + LeapsUpTo(kAD, d.year - 1) + dayOfYear;
    return -(d.year * 365 + LeapsUpTo(kBC, d.year)) + dayOfYear;
}

std::int64_t Stamp(const Drawn& d)
{
    return gStampOfYearOne + DayNumber(d) * 86400 + d.hour * 3600 + d.minute * 60 + d.second;
}

// 0 for Sunday: the first of January 1970 was a Thursday.
int WeekdayOf(const Drawn& d)
{
    Drawn thursday;
    thursday.year = 1970;
    const std::int64_t offset = (DayNumber(d) - DayNumber(thursday) + 4) % 7;
    return static_cast<int>(offset < 0 ? offset + 7 : offset);
}

void NextYear(Drawn& d)
{
    if (d.era == kAD) {
        ++d.year;
    } else if (--d.year == 0) {
        d.era = kAD;
        d.year = 1;
    }
}

void PreviousYear(Drawn& d)
{
    if (d.era == kBC) {
        ++d.year;
    } else if (--d.year == 0) {
        d.era = kBC;
        d.year = 1;
    }
}

void NextDay(Drawn& d)
{
    if (++d.day <= DaysInMonth(d.era, d.year, d.month))
        return;
    d.day = 1;
    if (++d.month <= 12)
        return;
    d.month = 1;
    NextYear(d);
}

void PreviousDay(Drawn& d)
{
    if (--d.day >= 1)
        return;
    if (--d.month < 1) {
        d.month = 12;
        PreviousYear(d);
    }
    d.day = DaysInMonth(d.era, d.year, d.month);
}

// The first moment after the period a date of a year, a month or a day names.
Drawn NextPeriod(Drawn d)
{
    if (d.precision == ZLDatePrecisionYear) {
        NextYear(d);
    } else if (d.precision == ZLDatePrecisionMonth) {
        if (++d.month > 12) {
            d.month = 1;
            NextYear(d);
        }
    } else {
        NextDay(d);
    }
    return d;
}

// The period before the one the date names, at its precision (the coarser ones a day takes).
Drawn PreviousPeriod(Drawn d)
{
    switch (d.precision) {
    case ZLDatePrecisionYear:
        PreviousYear(d);
        break;
    case ZLDatePrecisionMonth:
        if (--d.month < 1) {
            d.month = 12;
            PreviousYear(d);
        }
        break;
    default:
        PreviousDay(d);
        break;
    }
    return d;
}

// The parts finer than the precision are the first of their kind, as a text at that precision
// names them.
Drawn AtPrecision(Drawn d)
{
    if (d.precision < ZLDatePrecisionMonth)
        d.month = 1;
    if (d.precision < ZLDatePrecisionDay)
        d.day = 1;
    if (d.precision < ZLDatePrecisionHour)
        d.hour = 0;
    if (d.precision < ZLDatePrecisionMinute)
        d.minute = 0;
    if (d.precision < ZLDatePrecisionSecond)
        d.second = 0;
    return d;
}

// ---- What a row draws ----

// A year of one to four digits most of the time, now and then up to seven.
std::int64_t DrawYear(Bytes& bytes)
{
    static const int kDigits[] = {4, 4, 4, 4, 4, 4, 4, 4, 1, 2, 2, 3, 3, 4, 5, 6, 7};
    const int digits = kDigits[bytes.Pick(static_cast<int>(std::size(kDigits)))];
    std::int64_t low = 1;
    for (int i = 1; i < digits; ++i)
        low *= 10;
    const std::int64_t count = low * 9;
    const std::int64_t pick = (std::int64_t(bytes.Next()) << 16 | std::int64_t(bytes.Next()) << 8 | bytes.Next());
    return low + pick % count;
}

// Now and then the 29th of February or a month's last days, where spans go wrong.
Drawn DrawDate(Bytes& bytes, int precision)
{
    Drawn d;
    d.era = bytes.Pick(4) == 1 ? kBC : kAD;
    d.year = DrawYear(bytes);
    d.month = 1 + bytes.Pick(12);
    d.day = 1 + bytes.Pick(31);
    switch (bytes.Pick(6)) {
    case 0:
        d.month = 2;
        d.day = 29;
        for (int tries = 0; tries < 8 && !IsLeap(d.era, d.year); ++tries)
            ++d.year;
        break;
    case 1:
        d.day = 28 + bytes.Pick(4);
        break;
    default:
        break;
    }
    while (d.day > 1 && !IsValid(d))
        --d.day;
    d.hour = bytes.Pick(24);
    d.minute = bytes.Pick(60);
    d.second = bytes.Pick(60);
    d.precision = precision;
    return AtPrecision(d);
}

// ---- Date forms ----

// The choices one form makes, drawn once per cell so that both dates of a range are written
// alike.
struct Variant {
    std::uint8_t at[16] = {};
    int Pick(int index, int count) const { return count <= 1 ? 0 : at[index] % count; }
};

// A reading the import may give a cell: its start and precision, and the end of what it names:
// the end of a year, a month or a day, or a moment where it names a time.
struct Reading {
    std::int64_t start = 0;
    int precision = 0;
    std::int64_t end = 0;
    bool moment = false;
};

Reading ReadingOf(const Drawn& from, const Drawn& last)
{
    const bool moment = last.precision >= ZLDatePrecisionHour;
    return Reading{Stamp(from), from.precision, Stamp(moment ? last : NextPeriod(last)), moment};
}

// A date as written, with what the import must make of it.
struct DateText {
    std::string text;
    Drawn from;
    std::optional<Drawn> to;
    // The import must name it (a year of one or two digits beside a month, a bare number of five
    // digits or more, something left over), or may (a form a reader may fairly refuse).
    bool mustName = false;
    bool mayName = false;
    // The readings it may give instead of the drawn one: a spoiled text that became another date.
    std::vector<Reading> instead;
    // A year written alone (a range of them too): with one or two digits the one text the two
    // readings take differently.
    bool yearAlone = false;
    // Holds its year: "names no year" is untrue of it.
    bool hasYear = true;
    // A month word and a number of one or two digits: a number after it makes a day of it.
    bool monthAndShortNumber = false;
    bool spoiled = false;
    // A time after a bare year or month: the import names it, the sync's reading may take it.
    bool timeWithoutDay = false;
    // Dates written in numbers in the file's order: day and month of each.
    std::vector<std::pair<int, int>> numbers;
    // The year's digits as written.
    std::string yearDigits;
    // The export's pattern, where the export wrote it.
    std::string pattern;
};

std::string Padded(std::int64_t number, std::size_t width)
{
    std::string digits = std::to_string(number);
    if (digits.size() < width)
        digits.insert(0, width - digits.size(), '0');
    return digits;
}

// Each ASCII letter in the case the byte's bits give.
std::string InCase(const std::string& text, std::uint8_t bits)
{
    std::string result = text;
    int bit = 0;
    for (char& c : result) {
        if (!std::isalpha(static_cast<unsigned char>(c)))
            continue;
        const bool upper = (bits >> (bit++ % 8)) & 1;
        c = static_cast<char>(upper ? std::toupper(static_cast<unsigned char>(c))
                                    : std::tolower(static_cast<unsigned char>(c)));
    }
    return result;
}

// The year's digits, padded to four now and then as the export's "%Y" writes them.
struct YearWritten {
    std::string digits;
    bool shortYear() const { return digits.size() <= 2; }
    bool longYear() const { return digits.size() >= 5; }
};

YearWritten WriteYear(std::int64_t year, bool pad)
{
    return YearWritten{pad ? Padded(year, 4) : std::to_string(year)};
}

// Where a date writes its era: not at all (a date of our era), after the year or the date,
// before it, or as a minus before a year that starts the text.
enum class EraPlace { None, After, Before, Minus };

EraPlace ChooseEraPlace(int era, int choice, bool minusAllowed)
{
    if (era == kAD) {
        static const EraPlace kPlaces[] = {EraPlace::None, EraPlace::None, EraPlace::After, EraPlace::Before};
        return kPlaces[choice % 4];
    }
    if (minusAllowed && choice % 3 == 2)
        return EraPlace::Minus;
    return choice % 2 ? EraPlace::Before : EraPlace::After;
}

// A hyphen, or the minus sign that typeset texts write.
std::string Minus(int choice)
{
    return choice % 3 == 0 ? kMinusSign : "-";
}

std::string EraWord(int era, int choice)
{
    static const char* const kBefore[] = {"BC", "BCE", "B.C.", "B.C.E.", "bc", "b.c.", "Bc"};
    static const char* const kAfter[] = {"AD", "CE", "A.D.", "ad", "C.E.", "a.d."};
    return era == kBC ? kBefore[choice % 7] : kAfter[choice % 6];
}

// The text with its era in the place chosen; Minus is written by the caller.
std::string WithEra(const std::string& core, EraPlace place, int era, int wordChoice, bool joined = false)
{
    switch (place) {
    case EraPlace::After:
        return core + (joined ? "" : " ") + EraWord(era, wordChoice);
    case EraPlace::Before:
        return EraWord(era, wordChoice) + " " + core;
    default:
        return core;
    }
}

const char* const kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
const char* const kWeekdayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

std::string ShortName(const char* name)
{
    return std::string(name).substr(0, 3);
}

std::string MonthWord(int month, int choice, std::uint8_t caseBits)
{
    const char* name = kMonthNames[month - 1];
    std::string word;
    switch (choice % 5) {
    case 0:
    case 1:
        word = name;
        break;
    case 2:
        word = ShortName(name);
        break;
    case 3:
        // A dot after a short name: "Mar.", and "Sept." for September.
        word = (month == 9 && (caseBits & 1) ? std::string("Sept") : ShortName(name)) + ".";
        break;
    default:
        word = month == 9 ? "Sept" : ShortName(name);
        break;
    }
    // Mostly as the calendar writes it, else in lower or any case ("26 oct 899").
    if (caseBits % 4 == 1)
        return InCase(word, 0);
    if (caseBits % 4 == 2)
        return InCase(word, caseBits);
    return word;
}

std::string Ordinal(int day)
{
    const int tens = day % 100;
    const int units = day % 10;
    const char* ending = "th";
    if (tens < 11 || tens > 13)
        ending = units == 1 ? "st" : units == 2 ? "nd" : units == 3 ? "rd" : "th";
    return std::to_string(day) + ending;
}

// A year alone, approximate or not: "1850", "c. 79", "44 BC", "AD 1066", "-55", "−55", "500BC".
DateText YearForm(const Drawn& d, const Variant& v)
{
    const EraPlace place = ChooseEraPlace(d.era, v.at[0], true);
    const YearWritten year = WriteYear(d.year, v.Pick(1, 4) == 0);
    std::string core = (place == EraPlace::Minus ? Minus(v.at[6]) : "") + year.digits;
    core = WithEra(core, place, d.era, v.at[2], place == EraPlace::After && v.Pick(3, 4) == 0);
    static const char* const kMarks[] = {"", "", "c. ", "c.", "ca. ", "circa ", "Circa ", "C. ", "?"};
    std::string mark = kMarks[v.Pick(4, 9)];
    // "c." runs into a year ("c.886"), not into an era.
    if (mark == "c." && !std::isdigit(static_cast<unsigned char>(core[0])))
        mark = "c. ";
    DateText written;
    written.text = mark == "?" ? core + "?" : mark + core;
    written.yearAlone = true;
    written.yearDigits = year.digits;
    // Five digits or more without an era are a compact number more often than a year.
    written.mustName = place == EraPlace::None && year.longYear();
    return written;
}

// A month: "March 1850", "Mar. 1850", "Jan-2024", "Jan-24", "1850-03", "1850/3", "03/1850".
DateText MonthForm(const Drawn& d, const Variant& v)
{
    DateText written;
    const int form = v.Pick(0, 8);
    if (form < 4) {
        const EraPlace place = ChooseEraPlace(d.era, v.at[1], false);
        const YearWritten year = WriteYear(d.year, v.Pick(2, 4) == 0);
        const std::string month = MonthWord(d.month, v.at[3], v.at[4]);
        const char* const joins[] = {" ", " ", "-", ", "};
        written.text = WithEra(month + joins[form] + year.digits, place, d.era, v.at[5]);
        written.yearDigits = year.digits;
        // "May 5" is a day without its year; "Jan-24" and "November 38" name theirs.
        written.mustName = place == EraPlace::None && year.shortYear();
        written.mayName = place == EraPlace::Before;
        written.hasYear = !year.shortYear() || d.year > 31 || form == 2;
        written.monthAndShortNumber = year.shortYear() && d.year <= 31 && place != EraPlace::After;
        return written;
    }
    // A year of four digits or more and its month, either way round.
    const EraPlace place = ChooseEraPlace(d.era, v.at[1], form < 6);
    const std::string year = Padded(d.year, 4);
    const std::string month = v.Pick(2, 2) ? Padded(d.month, 2) : std::to_string(d.month);
    const char separator = v.Pick(3, 2) ? '-' : '/';
    std::string core = form < 6 ? year + separator + month : month + separator + year;
    if (place == EraPlace::Minus)
        core = "-" + core;
    written.text = WithEra(core, place, d.era, v.at[5]);
    written.yearDigits = year;
    // "1688/9" may be a year dated two ways: named where the digit follows the year's, else it
    // may be.
    const bool dual = form < 6 && separator == '/' && month.size() == 1;
    written.mustName = dual && d.month == (d.year + 1) % 10;
    written.mayName = place != EraPlace::None || dual;
    return written;
}

// A day without its time; the era stays with the caller, who may put a time before it.
struct DayText {
    std::string text;
    YearWritten year;
    std::vector<std::pair<int, int>> numbers;
    // Starts with its year, so a minus before it marks the era before.
    bool yearFirst = false;
    bool sure = true;
};

DayText DayForm(const Drawn& d, const Variant& v, int fileOrder)
{
    DayText day;
    day.year = WriteYear(d.year, v.Pick(1, 3) == 0);
    const std::string& y = day.year.digits;
    const bool padded = v.Pick(2, 2) == 0;
    const std::string dd = padded ? Padded(d.day, 2) : std::to_string(d.day);
    const std::string mm = padded ? Padded(d.month, 2) : std::to_string(d.month);
    const std::string month = MonthWord(d.month, v.at[3], v.at[4]);
    const std::string fullMonth = MonthWord(d.month, 0, v.at[4]);
    const std::string ordinal = InCase(Ordinal(d.day), v.Pick(4, 8) == 0 ? 0xff : 0);
    const char* weekday = kWeekdayNames[WeekdayOf(d)];
    int form = v.Pick(0, 19);
    // Dots are day first wherever they are written: a file of month-first dates holds none.
    if (form == 2 && fileOrder != kDayFirst)
        form = 3;
    switch (form) {
    case 0:
    case 1: {
        // Numbers in the file's order, with slashes or hyphens.
        const char separator = v.Pick(5, 3) == 0 ? '-' : '/';
        const std::string& first = fileOrder == kDayFirst ? dd : mm;
        const std::string& second = fileOrder == kDayFirst ? mm : dd;
        day.text = first + separator + second + separator + y;
        day.numbers.emplace_back(d.day, d.month);
        break;
    }
    case 2:
        day.text = dd + "." + mm + "." + y;
        break;
    case 3:
    case 4:
        day.year = WriteYear(d.year, true);
        day.text = day.year.digits + (v.Pick(5, 4) == 0 ? "/" : "-") + Padded(d.month, 2) +
                   (v.Pick(5, 4) == 0 ? "/" : "-") + Padded(d.day, 2);
        day.yearFirst = true;
        break;
    case 5:
        day.text = dd + " " + month + " " + y;
        break;
    case 6:
        day.text = month + " " + std::to_string(d.day) + ", " + y;
        break;
    case 7:
        day.text = month + " " + std::to_string(d.day) + " " + y;
        break;
    case 8:
        day.text = std::to_string(d.day) + "-" + month + "-" + y;
        break;
    case 9:
        day.text = fullMonth + " " + ordinal + ", " + y;
        break;
    case 10:
        day.text = ordinal + " " + month + " " + y;
        break;
    case 11:
        day.text = month + " " + ordinal + " " + y;
        break;
    case 12:
        day.text = std::string(weekday) + ", " + fullMonth + " " + std::to_string(d.day) + ", " + y;
        break;
    case 13:
        day.text = ShortName(weekday) + " " + std::to_string(d.day) + " " + month + " " + y;
        break;
    case 14:
        day.text = std::to_string(d.day) + " " + InCase(month, 0) + " " + y;
        break;
    case 15:
        day.text = month + " " + ordinal + ", " + y;
        break;
    case 16:
        // "5th of March 1850", "2nd of January 2024".
        day.text = ordinal + " of " + month + " " + y;
        break;
    case 17:
        // "2. Jan. 2024", as German texts write it: a reader may refuse it, with a true reason.
        day.text = std::to_string(d.day) + ". " + month + " " + y;
        day.sure = false;
        break;
    default:
        // The year first: named where its number cannot be a day ("1850 March 5"). A year that
        // could ("AD 14 October 20") is read as the day it also is, as a reader takes it.
        if (d.year <= 31) {
            day.text = dd + " " + month + " " + y;
            break;
        }
        day.text = y + " " + month + " " + std::to_string(d.day);
        day.sure = false;
        break;
    }
    return day;
}

// Whether the time is written on a 24-hour clock.
bool TwentyFour(const Drawn& d, const Variant& v)
{
    return !(d.precision == ZLDatePrecisionHour || v.Pick(6, 2) == 0);
}

// The time of day at the precision: 24 hours or 12 with any of the markers people write.
std::string TimeForm(const Drawn& d, const Variant& v)
{
    const std::string mm = Padded(d.minute, 2);
    const std::string ss = Padded(d.second, 2);
    if (TwentyFour(d, v)) {
        const std::string hh = v.Pick(7, 3) == 0 ? std::to_string(d.hour) : Padded(d.hour, 2);
        return hh + ":" + mm + (d.precision == ZLDatePrecisionSecond ? ":" + ss : "");
    }
    static const char* const kMarkers[][2] = {{"AM", "PM"}, {"am", "pm"}, {"a.m.", "p.m."}, {"A.M.", "P.M."},
                                             {"a.m", "p.m"}, {"Am", "Pm"}};
    const auto& markers = kMarkers[v.Pick(8, 6)];
    const int hour = d.hour % 12 == 0 ? 12 : d.hour % 12;
    std::string text = v.Pick(7, 3) == 0 ? Padded(hour, 2) : std::to_string(hour);
    if (d.precision >= ZLDatePrecisionMinute)
        text += ":" + mm;
    if (d.precision == ZLDatePrecisionSecond)
        text += ":" + ss;
    static const char* const kBlanks[] = {"", " ", " ", kNarrowNoBreak};
    return text + kBlanks[v.Pick(9, 4)] + markers[d.hour < 12 ? 0 : 1];
}

// ISO 8601 with its "T": "2024-01-02T13:45", with seconds, a fraction, "Z" or an offset.
DateText IsoTimeForm(const Drawn& d, const Variant& v)
{
    DateText written;
    std::string text = Padded(d.year, 4) + "-" + Padded(d.month, 2) + "-" + Padded(d.day, 2);
    static const char* const kT[] = {"T", "T", "t", " "};
    text += kT[v.Pick(5, 4)] + Padded(d.hour, 2) + ":" + Padded(d.minute, 2);
    if (d.precision == ZLDatePrecisionSecond) {
        text += ":" + Padded(d.second, 2);
        static const char* const kFractions[] = {"", "", ".5", ",25", ".123", ".000001"};
        text += kFractions[v.Pick(6, 6)];
    }
    static const char* const kZones[] = {"", "", "Z", "z", "+02:00", "-0500", "+01", "-03:30", "+14:00"};
    const int zone = v.Pick(7, 9);
    // An offset after a time without seconds and without the "T" may be the end of a range.
    if (kT[v.Pick(5, 4)][0] != ' ' || d.precision == ZLDatePrecisionSecond || zone < 4)
        text += kZones[zone];
    if (d.era == kBC)
        text = "-" + text;
    written.text = text;
    written.yearDigits = Padded(d.year, 4);
    written.mayName = d.era == kBC;
    return written;
}

// A day, with its time where the precision asks for one, and its era; after the time now and
// then a zone ("13:45 UTC", "13:45:00 +0000", "13:45:00-05:00"), left aside, or the end of a
// range on that day ("09:00-17:00").
DateText DayAndTimeForm(const Drawn& d, const Variant& v, int fileOrder)
{
    if (d.precision >= ZLDatePrecisionMinute && v.Pick(10, 4) == 0)
        return IsoTimeForm(d, v);
    const DayText day = DayForm(d, v, fileOrder);
    const EraPlace place = ChooseEraPlace(d.era, v.at[11], day.yearFirst);
    std::string time = d.precision >= ZLDatePrecisionHour ? TimeForm(d, v) : std::string();
    DateText written;
    written.from = d;
    if (!time.empty() && place == EraPlace::None) {
        const bool seconds = d.precision == ZLDatePrecisionSecond && TwentyFour(d, v);
        switch (v.Pick(12, 8)) {
        case 0: {
            static const char* const kZones[] = {" UTC", " GMT", " Z", " +0000", " +0100", " -0500", " +05:30"};
            time += kZones[v.Pick(13, 7)];
            break;
        }
        case 1:
            if (seconds) {
                static const char* const kOffsets[] = {"-05:00", "+01:00", "+14:00", "-09:30"};
                time += kOffsets[v.Pick(13, 4)];
            }
            break;
        case 2:
            if (d.precision == ZLDatePrecisionMinute && TwentyFour(d, v)) {
                // A later time on that day is the range's end, the same time a range of no length
                // (that moment); an earlier one, or no time, is named.
                Drawn until = d;
                until.hour = v.Pick(14, 4) == 0 ? v.Pick(13, 100) : v.Pick(13, 24);
                until.minute = v.Pick(15, 2) == 0 ? 0 : v.Pick(15, 60);
                time += "-" + Padded(until.hour, 2) + ":" + Padded(until.minute, 2);
                if (until.hour == 24 && until.minute == 0) {
                    // "-24:00" is the end of that day.
                    until.hour = 0;
                    NextDay(until);
                }
                if (until.hour < 24 && Stamp(until) >= Stamp(d)) {
                    written.to = until;
                    written.mayName = true;
                } else {
                    written.mustName = true;
                }
            }
            break;
        default:
            break;
        }
    }
    static const char* const kJoins[] = {", ", " at ", " ", " ", " "};
    const std::string join = kJoins[v.Pick(9, 5)];
    // The era after the date ("15 March 1944 BC 12:30") or at the very end.
    const bool eraLast = v.Pick(8, 2) == 0;
    std::string text = place == EraPlace::Minus ? Minus(v.at[6]) + day.text : day.text;
    if (place == EraPlace::After && !eraLast)
        text = WithEra(text, place, d.era, v.at[11] / 4);
    if (!time.empty())
        text += join + time;
    if (place == EraPlace::Before || (place == EraPlace::After && eraLast))
        text = WithEra(text, place, d.era, v.at[11] / 4);
    written.text = text;
    written.numbers = day.numbers;
    written.yearDigits = day.year.digits;
    // A year of one or two digits beside a day and a month is refused: "3/5/21" means 2021.
    written.mustName = written.mustName || (place == EraPlace::None && day.year.shortYear());
    written.mayName = written.mayName || !day.sure || place == EraPlace::Before ||
                      (place == EraPlace::Minus && !time.empty());
    return written;
}

// As mail and web servers write it: "Tue, 02 Jan 2024 13:45:00 GMT".
DateText MailForm(Drawn d, const Variant& v)
{
    static const char* const kZones[] = {"GMT", "UTC", "UT", "+0000", "-0500", "+0100"};
    DateText written;
    written.text = ShortName(kWeekdayNames[WeekdayOf(d)]) + ", " +
                   (v.Pick(0, 2) ? Padded(d.day, 2) : std::to_string(d.day)) + " " +
                   ShortName(kMonthNames[d.month - 1]) + " " + Padded(d.year, 4) + " " + Padded(d.hour, 2) + ":" +
                   Padded(d.minute, 2) + (d.precision == ZLDatePrecisionSecond ? ":" + Padded(d.second, 2) : "") +
                   " " + kZones[v.Pick(1, 6)];
    written.yearDigits = Padded(d.year, 4);
    return written;
}

// "1,5 million BC" has a decimal comma, named; "1.5 million BC" reads, or is refused.
DateText MillionForm(const Drawn& d, const Variant& v)
{
    DateText written;
    const std::int64_t millions = d.year / 1000000;
    const std::int64_t tenths = d.year / 100000 % 10;
    const bool comma = v.Pick(0, 2) == 0;
    written.text = std::to_string(millions) + (tenths ? (comma ? "," : ".") + std::to_string(tenths) : "") +
                   " million " + EraWord(d.era, v.at[1]);
    written.mustName = comma && tenths != 0;
    written.mayName = true;
    written.yearAlone = true;
    return written;
}

// "1688/9": a year dated two ways, named, never a month.
DateText DualYearForm(const Drawn& d)
{
    DateText written;
    written.text = std::to_string(d.year) + "/" + std::to_string((d.year + 1) % 10);
    written.yearDigits = std::to_string(d.year);
    written.mustName = true;
    written.yearAlone = true;
    return written;
}

// "1850 12:30", "March 1850 10:00": a time after a bare year or month is named, no day invented.
DateText TimeAfterYearForm(const Drawn& d, const Variant& v)
{
    DateText written;
    const std::string year = std::to_string(d.year);
    const std::string time = Padded(v.Pick(0, 24), 2) + ":" + Padded(v.Pick(1, 60), 2);
    written.text = (d.precision == ZLDatePrecisionMonth ? MonthWord(d.month, v.at[2], 0) + " " : "") + year + " " + time;
    written.yearDigits = year;
    written.mustName = true;
    written.timeWithoutDay = true;
    return written;
}

// The program's own export at every --date, with and without --12h: the moment to the second.
DateText ExportForm(const Drawn& d, const Variant& v, int fileOrder)
{
    static const char* const kDateParts[] = {"%d %B %Y", "%Y-%m-%d", "%d/%m/%Y", "%m/%d/%Y"};
    int form = v.Pick(0, 4);
    // Forms 2 and 3 are read in the file's order: the file shows it or the report says which.
    if (form >= 2)
        form = fileOrder == kDayFirst ? 2 : 3;
    std::string pattern = std::string(kDateParts[form]) + (v.Pick(1, 2) ? " %H:%M:%S" : " %I:%M:%S%p");
    if (d.era == kBC)
        pattern += " %t";
    auto position = gAxis->CreatePositionFromTimestamp(Stamp(d), ZLDatePrecisionSecond);
    DateText written;
    written.text = gAxis->FormatPositionWithPattern(position.get(), pattern);
    if (form >= 2)
        written.numbers.emplace_back(d.day, d.month);
    written.pattern = pattern;
    return written;
}

// What the sync and the window write where the user also writes.
DateText WholeForm(const Drawn& d)
{
    auto position = gAxis->CreatePositionFromTimestamp(Stamp(d), d.precision);
    DateText written;
    written.text = gAxis->FormatWholePosition(position.get());
    return written;
}

// The forms in a table: which precisions each writes, and how.
enum class Form { Year, Month, Day, Export, Whole, Mail, Million, DualYear, TimeAfterYear };

struct FormRow {
    Form form;
    int fromPrecision;
    int toPrecision;
};

const FormRow kForms[] = {
    {Form::Year, ZLDatePrecisionYear, ZLDatePrecisionYear},
    {Form::Year, ZLDatePrecisionYear, ZLDatePrecisionYear},
    {Form::Month, ZLDatePrecisionMonth, ZLDatePrecisionMonth},
    {Form::Month, ZLDatePrecisionMonth, ZLDatePrecisionMonth},
    {Form::Day, ZLDatePrecisionDay, ZLDatePrecisionSecond},
    {Form::Day, ZLDatePrecisionDay, ZLDatePrecisionSecond},
    {Form::Day, ZLDatePrecisionDay, ZLDatePrecisionSecond},
    {Form::Day, ZLDatePrecisionDay, ZLDatePrecisionSecond},
    {Form::Export, ZLDatePrecisionSecond, ZLDatePrecisionSecond},
    {Form::Whole, ZLDatePrecisionYear, ZLDatePrecisionSecond},
    {Form::Mail, ZLDatePrecisionMinute, ZLDatePrecisionSecond},
    {Form::Million, ZLDatePrecisionYear, ZLDatePrecisionYear},
    {Form::DualYear, ZLDatePrecisionYear, ZLDatePrecisionYear},
    {Form::TimeAfterYear, ZLDatePrecisionYear, ZLDatePrecisionMonth},
};

// Whether a range of two dates of the form may be written.
bool RangeForm(Form form)
{
    return form == Form::Year || form == Form::Month || form == Form::Day;
}

DateText Write(Form form, const Drawn& d, const Variant& v, int fileOrder)
{
    DateText written;
    switch (form) {
    case Form::Year:
        written = YearForm(d, v);
        break;
    case Form::Month:
        written = MonthForm(d, v);
        break;
    case Form::Day:
        written = DayAndTimeForm(d, v, fileOrder);
        break;
    case Form::Export:
        written = ExportForm(d, v, fileOrder);
        break;
    case Form::Mail:
        written = MailForm(d, v);
        break;
    case Form::Million:
        written = MillionForm(d, v);
        break;
    case Form::DualYear:
        written = DualYearForm(d);
        break;
    case Form::TimeAfterYear:
        written = TimeAfterYearForm(d, v);
        break;
    default:
        written = WholeForm(d);
        break;
    }
    written.from = d;
    return written;
}

// The form that writes a date of the precision.
Form FormFor(int precision)
{
    return precision == ZLDatePrecisionYear ? Form::Year : precision == ZLDatePrecisionMonth ? Form::Month : Form::Day;
}

// ---- A date cell: one date or a range, maybe spoiled ----

Drawn Later(const Drawn& a, const Drawn& b)
{
    return Stamp(b) >= Stamp(a) ? b : a;
}

Drawn Earlier(const Drawn& a, const Drawn& b)
{
    return Stamp(b) >= Stamp(a) ? a : b;
}

// Some of the text's blanks as no-break spaces, as copied from an encyclopedia or written by
// current apps before AM/PM: each reads as a blank.
std::string WithNoBreakSpaces(const std::string& text, std::uint8_t bits)
{
    std::string result;
    int bit = 0;
    for (char c : text) {
        if (c == ' ' && (bits >> (bit++ % 8)) & 1)
            result += bit % 3 == 0 ? kNarrowNoBreak : kNoBreak;
        else
            result += c;
    }
    return result;
}

// The date the drawing sets for a form that writes only some years.
Drawn FitToForm(Form form, Drawn d, Bytes& bytes)
{
    switch (form) {
    case Form::Mail:
        d.era = kAD;
        d.year = 1000 + d.year % 9000;
        break;
    case Form::Million:
        d.year = (1 + bytes.Pick(9)) * 1000000 + bytes.Pick(10) * 100000;
        break;
    case Form::DualYear:
    case Form::TimeAfterYear:
        d.era = kAD;
        d.year = 100 + d.year % 9900;
        break;
    default:
        return d;
    }
    while (d.day > 1 && !IsValid(d))
        --d.day;
    return d;
}

// "5th-6th May 2024", "5-6 May 2024", "May 5-6, 2024": days of one month, read as the range
// or refused with a true reason.
DateText DayRange(const Drawn& first, const Variant& v, Bytes& bytes)
{
    DateText written;
    written.from = first;
    Drawn second = first;
    const int last = DaysInMonth(first.era, first.year, first.month);
    if (first.day < last)
        second.day = first.day + 1 + bytes.Pick(last - first.day);
    written.to = second;
    const std::string month = MonthWord(first.month, v.at[3], v.at[4]);
    const std::string year = std::to_string(first.year) + (first.era == kBC ? " BC" : "");
    switch (v.Pick(0, 3)) {
    case 0:
        written.text = Ordinal(first.day) + "-" + Ordinal(second.day) + " " + month + " " + year;
        break;
    case 1:
        written.text = std::to_string(first.day) + "-" + std::to_string(second.day) + " " + month + " " + year;
        break;
    default:
        written.text = month + " " + std::to_string(first.day) + "-" + std::to_string(second.day) + ", " + year;
        break;
    }
    written.yearDigits = std::to_string(first.year);
    written.mayName = true;
    written.mustName = first.era == kAD && first.year < 100;
    return written;
}

// A word or a number left over: what the import must name, never read in part, and whose
// reason names what is left. A number after "August 17" makes a whole date of it ("August 17
// 7"), which may read as that date.
void Spoil(DateText& cell, Bytes& bytes, bool isoDay)
{
    static const char* const kBefore[] = {"Q1 ", "Q3 ", "Spring ", "Summer of ", "Chapter ", "approx ", "~"};
    static const char* const kAfter[] = {" later", " onwards", " (est.)", " Q2", " or so", "!", " 0", " 7"};
    cell.spoiled = true;
    cell.mustName = true;
    if (isoDay && bytes.Pick(3) == 0) {
        // An interval of ISO 8601 from the day to itself: that day, or named.
        cell.text += "/" + cell.text;
        cell.mustName = false;
        cell.mayName = true;
        return;
    }
    if (bytes.Pick(2) == 0) {
        // "924 after 17 jul 924", as a list of rulers writes it.
        const int before = bytes.Pick(8);
        cell.text = (before == 7 ? std::to_string(cell.from.year) + " after " : kBefore[before]) + cell.text;
        return;
    }
    const int after = bytes.Pick(cell.to ? 6 : 8);
    cell.text += kAfter[after];
    if (after == 7 && cell.monthAndShortNumber) {
        Drawn day = cell.from;
        day.day = static_cast<int>(cell.from.year);
        day.year = 7;
        day.precision = ZLDatePrecisionDay;
        if (IsValid(day)) {
            cell.mustName = false;
            cell.mayName = true;
            cell.instead.push_back(ReadingOf(day, day));
        }
    }
}

DateText DrawDateCell(Bytes& bytes, int fileOrder)
{
    const FormRow& row = kForms[bytes.Pick(static_cast<int>(std::size(kForms)))];
    const int precision = row.fromPrecision + bytes.Pick(row.toPrecision - row.fromPrecision + 1);
    // No form writes a week; the whole reading's texts give an hour's moment, to the minute.
    int written = precision == ZLDatePrecisionWeek ? ZLDatePrecisionDay : precision;
    if (row.form == Form::Whole && written == ZLDatePrecisionHour)
        written = ZLDatePrecisionMinute;
    Variant variant;
    for (std::uint8_t& choice : variant.at)
        choice = bytes.Next();
    const Drawn from = FitToForm(row.form, DrawDate(bytes, written), bytes);
    DateText cell = Write(row.form, from, variant, fileOrder);
    if (RangeForm(row.form) && !cell.to && bytes.Pick(5) == 1) {
        const int join = bytes.Pick(4);
        if (row.form == Form::Day && written == ZLDatePrecisionDay && join == 3) {
            cell = DayRange(from, variant, bytes);
        } else {
            // "Between A and B", "A - B", "A – B": two dates of one form, the earlier first.
            const Drawn other = DrawDate(bytes, written);
            const Drawn first = Earlier(from, other);
            const Drawn second = Later(from, other);
            const DateText a = Write(row.form, first, variant, fileOrder);
            const DateText b = Write(row.form, second, variant, fileOrder);
            if (!a.to && !b.to) {
                static const char* const kDashes[] = {" - ", " \u2013 ", " - "};
                cell.text = join < 2 ? std::string(bytes.Pick(2) ? "Between " : "between ") + a.text + " and " + b.text
                                     : a.text + kDashes[bytes.Pick(3)] + b.text;
                cell.from = first;
                cell.to = second;
                cell.mustName = a.mustName || b.mustName;
                cell.mayName = a.mayName || b.mayName || join >= 2;
                cell.yearAlone = a.yearAlone && b.yearAlone;
                cell.hasYear = a.hasYear && b.hasYear;
                cell.monthAndShortNumber = false;
                cell.numbers = a.numbers;
                cell.numbers.insert(cell.numbers.end(), b.numbers.begin(), b.numbers.end());
                cell.yearDigits.clear();
            }
        }
    }
    if (row.form != Form::Export && row.form != Form::Whole && row.form != Form::Mail && bytes.Pick(6) == 1)
        cell.text = WithNoBreakSpaces(cell.text, bytes.Next());
    if (bytes.Pick(8) == 1) {
        const bool isoDay = row.form == Form::Day && !cell.to && cell.text.size() == 10 && cell.text[4] == '-' &&
                            cell.text[7] == '-';
        Spoil(cell, bytes, isoDay);
    }
    return cell;
}

// An end drawn from the start: the period before it at some precision, named as before the
// start; or a few days to years after it, where a span from the 29th of February or a month's
// last days must still end where it says.
DateText DrawEndFromStart(Bytes& bytes, const DateText& start, int fileOrder)
{
    static const int kPrecisions[] = {ZLDatePrecisionYear, ZLDatePrecisionMonth, ZLDatePrecisionDay,
                                      ZLDatePrecisionDay, ZLDatePrecisionMinute};
    Drawn end = start.from;
    end.precision = kPrecisions[bytes.Pick(5)];
    end = AtPrecision(end);
    if (bytes.Pick(3) == 0) {
        end = PreviousPeriod(end);
    } else {
        const int days = (bytes.Next() << 8 | bytes.Next()) % 1500;
        for (int day = 0; day < days; ++day)
            NextDay(end);
        end = AtPrecision(end);
    }
    Variant variant;
    for (std::uint8_t& choice : variant.at)
        choice = bytes.Next();
    return Write(FormFor(end.precision), end, variant, fileOrder);
}

// The readings the cell may give: the drawn one (and a range ending at its time), or instead
// the ones a spoiled text became.
std::vector<Reading> ReadingsOf(const DateText& cell)
{
    if (cell.spoiled && !cell.instead.empty())
        return cell.instead;
    if (cell.mustName)
        return {};
    const Drawn last = cell.to ? *cell.to : cell.from;
    return {ReadingOf(cell.from, last)};
}

// ---- Spans ----

struct SpanCell {
    std::string text;
    ZLTimeSpan span;
    // The import must name it, or may: "15m" is minutes or named as months-or-minutes.
    bool named = false;
    bool mayName = false;
};

std::int64_t ZLTimeSpan::*const kParts[] = {&ZLTimeSpan::years, &ZLTimeSpan::months,  &ZLTimeSpan::weeks,
                                            &ZLTimeSpan::days,  &ZLTimeSpan::hours,   &ZLTimeSpan::minutes,
                                            &ZLTimeSpan::seconds};

std::int64_t DrawCount(Bytes& bytes)
{
    switch (bytes.Pick(4)) {
    case 0:
        return bytes.Pick(3);
    case 1:
        return bytes.Pick(100);
    default:
        return (std::int64_t(bytes.Next()) << 8 | bytes.Next()) % 5000;
    }
}

// Units in words, coarsest first: "2 hours, 30 minutes", "1 year 6 months".
void WordsSpan(SpanCell& cell, Bytes& bytes)
{
    static const char* const kWords[7][3] = {{"year", "yr", "years"},   {"month", "mth", "months"},
                                             {"week", "wk", "weeks"},   {"day", "day", "days"},
                                             {"hour", "hr", "hours"},   {"minute", "min", "minutes"},
                                             {"second", "sec", "seconds"}};
    static const char* const kJoins[] = {" ", ", ", " and ", ", and ", "  "};
    const int join = bytes.Pick(5);
    const int spelling = bytes.Pick(3);
    int unit = bytes.Pick(7);
    const int parts = 1 + bytes.Pick(3);
    for (int part = 0; part < parts && unit < 7; ++part, unit += 1 + bytes.Pick(2)) {
        const std::int64_t count = DrawCount(bytes);
        cell.span.*kParts[unit] = count;
        if (part > 0)
            cell.text += kJoins[join];
        std::string word = kWords[unit][spelling == 1 ? 1 : 0];
        if (spelling != 1 && count != 1)
            word = kWords[unit][2];
        else if (spelling == 1 && count != 1)
            word += "s";
        cell.text += std::to_string(count) + " " + InCase(word, bytes.Pick(4) == 0 ? bytes.Next() : 0);
    }
}

SpanCell DrawSpanCell(Bytes& bytes)
{
    SpanCell cell;
    switch (bytes.Pick(9)) {
    case 0:
    case 1:
        WordsSpan(cell, bytes);
        break;
    case 2: {
        // Letters: "2h30m", "1y 6mo", "3d".
        static const char* const kLetters[7] = {"y", "mo", "w", "d", "h", "min", "s"};
        const bool blanks = bytes.Pick(2) == 0;
        int unit = bytes.Pick(7);
        int previous = -1;
        const int parts = 1 + bytes.Pick(3);
        for (int part = 0; part < parts && unit < 7; ++part, unit += 1 + bytes.Pick(2)) {
            const std::int64_t count = DrawCount(bytes);
            cell.span.*kParts[unit] = count;
            std::string letters = kLetters[unit];
            // A lone "m" after the hours is minutes; after the years months, or named as
            // months or minutes.
            if ((unit == 5 && previous == 4) || (unit == 1 && previous == 0)) {
                letters = bytes.Pick(2) ? "m" : letters;
                cell.mayName = cell.mayName || (letters == "m" && unit == 1);
            }
            cell.text += (part > 0 && blanks ? " " : "") + std::to_string(count) + letters;
            previous = unit;
        }
        break;
    }
    case 3: {
        // The export's own text: every part, the longest form.
        for (auto part : kParts)
            cell.span.*part = bytes.Pick(3) == 0 ? DrawCount(bytes) : 0;
        cell.text = cell.span.ToLongString();
        break;
    }
    case 4: {
        // A decimal whose fraction is whole in the next smaller unit: "1.5 hours", "0.25 years".
        struct Decimal {
            int unit;
            int next;
            int count;
            const char* word;
        };
        static const Decimal kDecimals[] = {{0, 1, 12, "years"}, {3, 4, 24, "days"}, {4, 5, 60, "hours"},
                                            {5, 6, 60, "minutes"}};
        const Decimal& decimal = kDecimals[bytes.Pick(4)];
        const std::int64_t whole = bytes.Pick(200);
        const int smaller = 3 * bytes.Pick(decimal.count / 3);
        cell.span.*kParts[decimal.unit] = whole;
        cell.span.*kParts[decimal.next] = smaller;
        std::string fraction = Padded(smaller * 1000 / decimal.count, 3);
        while (fraction.size() > 1 && fraction.back() == '0')
            fraction.pop_back();
        cell.text = std::to_string(whole) + "." + fraction + " " + decimal.word;
        break;
    }
    case 5: {
        // A clock: "1:30", "1:30:15".
        cell.span.hours = bytes.Pick(100);
        cell.span.minutes = bytes.Pick(60);
        cell.text = std::to_string(cell.span.hours) + ":" + Padded(cell.span.minutes, 2);
        if (bytes.Pick(2)) {
            cell.span.seconds = bytes.Pick(60);
            cell.text += ":" + Padded(cell.span.seconds, 2);
        }
        break;
    }
    case 6:
        // A lone "m", as time trackers and tickets write minutes: "15m", "30 m". Never months.
        cell.span.minutes = 1 + DrawCount(bytes) % 240;
        cell.text = std::to_string(cell.span.minutes) + (bytes.Pick(2) ? "m" : " m");
        cell.mayName = true;
        break;
    case 7: {
        // A negative length: "-2 days", "−2 days".
        WordsSpan(cell, bytes);
        bool any = false;
        for (auto part : kParts)
            any = any || cell.span.*part != 0;
        if (!any) {
            cell.text = "0";
            break;
        }
        cell.text = Minus(bytes.Next()) + cell.text;
        cell.named = true;
        break;
    }
    default:
        cell.text = "0";
        break;
    }
    if (bytes.Pick(8) == 1) {
        static const char* const kSpoilers[] = {" ago", " later", "about ", " or so", "~"};
        const int spoiler = bytes.Pick(5);
        const std::string word = kSpoilers[spoiler];
        cell.text = word.back() == ' ' || word == "~" ? word + cell.text : cell.text + word;
        cell.named = true;
    }
    return cell;
}
// ---- Yes/no ----

struct YesNoCell {
    std::string text;
    // "Yes", "No", or empty for no value.
    std::string shown;
    bool named = false;
};

YesNoCell DrawYesNoCell(Bytes& bytes)
{
    static const char* const kYes[] = {"yes", "y", "x", "\u2713", "\u2714", "done", "checked", "true", "on", "1"};
    static const char* const kNo[] = {"no", "n", "false", "off", "0"};
    static const char* const kNeither[] = {"maybe", "yes!", "2", "\u2717", "not done", "nope", "n/a", "-", "yess"};
    YesNoCell cell;
    const std::uint8_t caseBits = bytes.Pick(3) == 0 ? bytes.Next() : 0;
    switch (bytes.Pick(7)) {
    case 0:
    case 1:
    case 2:
        cell.text = InCase(kYes[bytes.Pick(10)], caseBits);
        cell.shown = "Yes";
        break;
    case 3:
    case 4:
        cell.text = InCase(kNo[bytes.Pick(5)], caseBits);
        cell.shown = "No";
        break;
    case 5:
        cell.text = kNeither[bytes.Pick(9)];
        cell.named = true;
        break;
    default:
        break;
    }
    if (!cell.text.empty() && bytes.Pick(6) == 1)
        cell.text = " " + cell.text + " ";
    return cell;
}


// ---- The file ----

struct Row {
    DateText start;
    std::optional<DateText> end;
    std::optional<SpanCell> span;
    YesNoCell done;
    // The export's "End Date" beside its Duration, left unmapped.
    std::string exportEnd;
};

std::string Quoted(const std::string& cell)
{
    std::string text = "\"";
    for (char c : cell) {
        text += c;
        if (c == '"')
            text += '"';
    }
    return text + "\"";
}

std::string MappingText(bool duration)
{
    Json::Value mapping(Json::arrayValue);
    const char* const pairs[][2] = {
        {"Title", "Title"}, {"Start", "Start"}, {duration ? "Duration" : "End", duration ? "Duration" : "End"},
        {"Complete", "Complete"}};
    for (const auto& pair : pairs) {
        Json::Value entry(Json::objectValue);
        entry["header"] = pair[0];
        entry["option"] = pair[1];
        mapping.append(entry);
    }
    return StyledJsonText(mapping);
}

void SetPreferredOrder(int order)
{
    gUserPreferenceDelegate->SetValue("PreferredDateOrder", FMLibrary::FMData(order));
}

// ---- What the import made of it ----

bool StartsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The text with its no-break spaces as blanks and its minus signs as hyphens.
std::string Plain(const std::string& text)
{
    return Replaced(Replaced(Replaced(text, kNoBreak, " "), kNarrowNoBreak, " "), kMinusSign, "-");
}

struct Report {
    std::vector<std::string> lines;

    bool RowNamed(std::size_t row) const
    {
        const std::string prefix = "row " + std::to_string(row) + ": ";
        for (const std::string& line : lines)
            if (StartsWith(line, prefix))
                return true;
        return false;
    }

    std::optional<std::string> After(const std::string& prefix) const
    {
        for (const std::string& line : lines)
            if (StartsWith(line, prefix))
                return line.substr(prefix.size());
        return std::nullopt;
    }

    // Why the row's start was refused, where the report says so in its line for starts.
    std::optional<std::string> StartReason(std::size_t row, const std::string& cell) const
    {
        return After("row " + std::to_string(row) + ": the start \"" + cell + "\" ");
    }

    std::optional<std::string> CellReason(std::size_t row, const std::string& option, const std::string& cell) const
    {
        auto reason = After("row " + std::to_string(row) + ", " + option + ": '" + cell + "'");
        if (reason && StartsWith(*reason, " "))
            reason->erase(0, 1);
        return reason;
    }

    // Whether the report says that the file showed the order in which the column's dates that
    // read both ways were read, and that this is the order given.
    bool OrderShown(const std::string& column, int order) const
    {
        const std::string prefix = "the dates of the column \"" + column + "\" that read both ways are read " +
                                   (order == kMonthFirst ? "month first" : "day first") + ", ";
        for (const std::string& line : lines)
            if (StartsWith(line, prefix) && (StartsWith(line.substr(prefix.size()), "as row ") ||
                                             StartsWith(line.substr(prefix.size()), "the one order in which")))
                return true;
        return false;
    }

    // Whether the report says that the column's dates that read both ways are read in the
    // preferred order the user chose.
    bool OrderPreferred(const std::string& column, int order) const
    {
        const std::string prefix = "the dates of the column \"" + column + "\" that read both ways are read " +
                                   (order == kMonthFirst ? "month first" : "day first") + ", the preferred order";
        for (const std::string& line : lines)
            if (StartsWith(line, prefix))
                return true;
        return false;
    }
};

// The order of day and month the user chose as the preferred date order for this input, or 0
// where the preference (year first) tells none: a file that does not show its order is then
// read in the chosen one, or its rows that read both ways are left out.
int gChosenOrder = 0;

// Whether a column's dates that read both ways were read as the file means them; false where
// they were read in the user's chosen order, which is not the order the file was written in,
// so that the drawn value is not what the row holds.
bool ReadInFileOrder(const Report& report, const std::string& column, int fileOrder)
{
    if (report.OrderShown(column, fileOrder))
        return true;
    Check(gChosenOrder != 0 && report.OrderPreferred(column, gChosenOrder));
    return gChosenOrder == fileOrder;
}

// Whether the cell, written in numbers, reads both ways as two different dates: each of its
// dates reads either way, and one then names another day. A range one of whose dates reads one
// way only is read in that order throughout ("13/07/1850 - 01/11/1851"), and so is a range that
// runs forward in one order only ("Between 08/04/7 BC and 07/06/7 BC").
bool Ambiguous(const DateText& cell)
{
    bool differs = false;
    for (const auto& [day, month] : cell.numbers) {
        if (day > 12)
            return false;
        differs = differs || day != month;
    }
    if (differs && cell.to && !cell.spoiled && !cell.mustName) {
        Drawn from = cell.from;
        Drawn last = *cell.to;
        std::swap(from.day, from.month);
        std::swap(last.day, last.month);
        return IsValid(from) && IsValid(last) && Stamp(last) >= Stamp(from);
    }
    return differs;
}

// The readings of a cell that reads both ways, read in the order the file was not written in:
// each of its dates with day and month swapped. None for a cell whose drawn readings are not
// its dates.
std::vector<Reading> SwappedReadingsOf(const DateText& cell)
{
    if (cell.spoiled || cell.mustName || !Ambiguous(cell))
        return {};
    const auto swapped = [](Drawn d) {
        std::swap(d.day, d.month);
        return d;
    };
    const Drawn from = swapped(cell.from);
    const Drawn last = swapped(cell.to ? *cell.to : cell.from);
    if (!IsValid(from) || !IsValid(last) || Stamp(last) < Stamp(from))
        return {};
    return {ReadingOf(from, last)};
}

// A reason must say why, and truly.
void CheckReason(const DateText& cell, const std::string& reason)
{
    gTrace += "reason for \"" + cell.text + "\": " + reason + "\n";
    Check(!reason.empty() && reason != "could not be read");
    if (cell.hasYear)
        Check(!StartsWith(reason, "names no year"));
    const std::string lead = "is not all a date: \"";
    const std::string tail = "\" is left unread";
    const std::size_t end = reason.rfind(tail);
    if (StartsWith(reason, lead) && end != std::string::npos && end >= lead.size()) {
        const std::string unread = reason.substr(lead.size(), end - lead.size());
        // Pieces the date stands between are quoted with "…" between them; each is in the text.
        const std::string gap = " \u2026 ";
        for (std::size_t from = 0; from <= unread.size();) {
            const std::size_t to = std::min(unread.find(gap, from), unread.size());
            const std::string piece = unread.substr(from, to - from);
            Check(cell.text.find(piece) != std::string::npos || Plain(cell.text).find(Plain(piece)) != std::string::npos);
            from = to + gap.size();
        }
        // The year of a date written whole is never what is left over.
        Check(cell.spoiled || cell.yearDigits.size() < 3 || unread != cell.yearDigits);
    }
}

std::string Shown(const ZLRangePosition* position)
{
    return std::to_string(position->GetValue()) + " (" + std::to_string(position->GetPrecision()) + ") " +
           gAxis->FormatPositionWithPattern(position, "%Y-%m-%d %H:%M:%S %t");
}

// The start the event holds: a reading the judge expects of the cell; else the row is named and
// the cell may be. A date that reads both ways is read in the file's order, and only where the
// file shows it.
void CheckStart(const Row& row, const ZLEvent* event, std::size_t number, bool shown,
                                       int fileOrder, const Report& report)
{
    const DateText& cell = row.start;
    const bool ambiguous = Ambiguous(cell);
    gTrace += "start of row " + std::to_string(number) + ": " + cell.text + (cell.mustName ? " (must name)" : cell.mayName ? " (may name)" : "") + "\n";
    if (!event) {
        Check(report.RowNamed(number));
        // A date that reads both ways leaves its row out where nothing tells the order: the
        // file shows none and the user chose none. An End's is named as the row's reason.
        const bool untold = !shown && gChosenOrder == 0;
        const bool startFails = cell.mustName || cell.mayName || (ambiguous && untold);
        const bool endUntold = row.end && !row.end->mustName && !row.end->spoiled && Ambiguous(*row.end) && untold;
        Check(startFails || endUntold);
        if (const auto reason = report.StartReason(number, cell.text))
            CheckReason(cell, *reason);
        else if (!startFails)
            Check(report.After("row " + std::to_string(number) + ": the end \"" + row.end->text +
                               "\" reads both day first and month first") != std::nullopt);
        return;
    }
    const ZLRangeValue* value = event->GetRangeValue(gAxis->GetId());
    Check(value && value->GetPosition());
    gTrace += "row " + std::to_string(number) + " starts at " + Shown(value->GetPosition()) + "\n";
    const bool swapped = ambiguous && !shown && !ReadInFileOrder(report, "Start", fileOrder);
    const std::vector<Reading> readings = swapped ? SwappedReadingsOf(cell) : ReadingsOf(cell);
    if (swapped && readings.empty())
        return;
    bool found = false;
    for (const Reading& reading : readings) {
        gTrace += "  may start at " + std::to_string(reading.start) + " (" + std::to_string(reading.precision) + ")\n";
        found = found || (reading.start == value->GetPosition()->GetValue() &&
                          reading.precision == value->GetPosition()->GetPrecision());
    }
    Check(found);
}

// The end the event holds: the end of what the End cell names; or the cell is named, with a
// reason, and the event has no length. An end whose period lies before the start's is named.
void CheckEnd(const Row& row, const ZLEvent* event, std::size_t number, bool shown, int fileOrder,
              const Report& report)
{
    const ZLRangeValue* value = event->GetRangeValue(gAxis->GetId());
    const std::int64_t start = value->GetPosition()->GetValue();
    const std::int64_t end = value->GetEndPosition()->GetValue();
    if (!row.end) {
        // A range in the Start column gives its start, or the event that range, read in the
        // order the start was.
        const bool swapped =
            Ambiguous(row.start) && !shown && !ReadInFileOrder(report, "Start", fileOrder);
        bool range = false;
        for (const Reading& reading : !row.start.to ? std::vector<Reading>()
                                      : swapped     ? SwappedReadingsOf(row.start)
                                                    : ReadingsOf(row.start))
            range = range || (reading.start == start && reading.end == end);
        Check(end == start || range);
        return;
    }
    const DateText& cell = *row.end;
    gTrace += "end of row " + std::to_string(number) + ": " + cell.text + (cell.mustName ? " (must name)" : cell.mayName ? " (may name)" : "") + "\n";
    const std::vector<Reading> readings = ReadingsOf(cell);
    gTrace += "row " + std::to_string(number) + " ends at " + Shown(value->GetEndPosition()) + "\n";
    for (const Reading& reading : readings)
        gTrace += "  may end at " + std::to_string(reading.end) + "\n";
    const bool ambiguous = Ambiguous(cell);
    if (const auto reason = report.CellReason(number, "End", cell.text)) {
        Check(end == start);
        CheckReason(cell, *reason);
        bool before = !readings.empty();
        for (const Reading& reading : readings)
            before = before && (reading.end < start || (reading.end == start && !reading.moment));
        Check(cell.mustName || cell.mayName || (ambiguous && !shown) || before);
        if (before && !cell.mayName && !ambiguous)
            Check(reason->find("before the start") != std::string::npos);
        return;
    }
    const bool swapped = ambiguous && !shown && !ReadInFileOrder(report, "End", fileOrder);
    const std::vector<Reading> expected = swapped ? SwappedReadingsOf(cell) : readings;
    if (swapped && expected.empty())
        return;
    bool found = false;
    for (const Reading& reading : expected)
        found = found || (reading.end == end && (end > start || (end == start && reading.moment)));
    Check(found);
}

// The span the event holds: every part as written, or the cell is named, with a reason, and
// the event has no length.
void CheckSpan(const Row& row, const ZLEvent* event, std::size_t number, const Report& report)
{
    const ZLRangeValue* value = event->GetRangeValue(gAxis->GetId());
    const ZLTimeSpan span = ZLDateRangeProperty::TimeSpanOf(value->GetSpan());
    const SpanCell& cell = *row.span;
    if (const auto reason = report.CellReason(number, "Duration", cell.text)) {
        Check((cell.named || cell.mayName) && span.IsZero() && !reason->empty());
        return;
    }
    Check(!cell.named && span == cell.span);
}

void CheckDone(const Row& row, const ZLEvent* event, std::size_t number, const Report& report)
{
    const ZLValue* value = event->FindValueByPropertyName("Complete");
    const YesNoCell& cell = row.done;
    if (cell.named) {
        const std::size_t first = cell.text.find_first_not_of(' ');
        const std::size_t last = cell.text.find_last_not_of(' ');
        Check(report.CellReason(number, "Complete", cell.text.substr(first, last - first + 1)) && !value);
        return;
    }
    if (cell.shown.empty()) {
        Check(!value);
        return;
    }
    Check(value && value->GetDisplayText().GetString() == cell.shown);
}

// The sync's whole reading and the import's take every text alike, read in one order, but for
// a year of one or two digits written alone; and where the whole reading takes a text the judge
// expects to read, it gives the drawn start.
void CheckReadingsAgree(const DateText& cell, int order)
{
    gTrace = "readings of \"" + cell.text + "\"\n";
    SetPreferredOrder(order);
    for (const bool end : {false, true}) {
        const auto whole = end ? gAxis->ParseWholePositionEnd(cell.text) : gAxis->ParseWholePosition(cell.text);
        ZLColumnDateReading reading;
        reading.dayMonthOrder = order;
        const auto column = gAxis->ParseColumnPosition(cell.text, end, reading);
        if (whole && column) {
            Check(whole->GetValue() == column->GetValue() && whole->GetPrecision() == column->GetPrecision());
        } else if (column) {
            Check(cell.yearAlone && gAxis->WholePositionRefusal(cell.text) == ZLWholeDateRefusal::ShortYear);
        } else {
            Check(!whole || cell.timeWithoutDay);
        }
        if (whole && !end && !cell.mayName && !cell.timeWithoutDay) {
            const std::vector<Reading> readings = ReadingsOf(cell);
            Check(!readings.empty() && readings.front().start == whole->GetValue() &&
                  readings.front().precision == whole->GetPrecision());
        }
    }
}

const ZLEvent* EventTitled(const std::string& title)
{
    for (const auto& [id, event] : gDocument->GetTimeline()->GetEvents())
        if (event->GetTitle() == title)
            return event;
    return nullptr;
}

// The export's "End Date": the start moved by the span, in the start's own pattern.
std::string ExportEnd(const Row& row)
{
    if (row.start.pattern.empty() || row.start.spoiled || row.start.to || !row.span || row.span->named)
        return std::string();
    const ZLCalendar* calendar = gAxis->GetCalendar();
    const Drawn& d = row.start.from;
    bool ok = true;
    const ZLDate end = calendar->AddSpan(
        calendar->DateFromComponents(d.era, d.year, d.month, d.day, d.hour, d.minute, d.second, d.precision),
        row.span->span, &ok);
    if (!ok)
        return std::string();
    auto position = gAxis->CreatePositionFromTimestamp(end.timestamp, ZLDatePrecisionSecond);
    const std::string pattern = end.timestamp < 0 && row.start.pattern.find("%t") == std::string::npos
                                    ? row.start.pattern + " %t"
                                    : row.start.pattern;
    return gAxis->FormatPositionWithPattern(position.get(), pattern);
}

// The document goes before the folder it keeps its caches in.
void CloseDocument()
{
    gDocument.reset();
}

// The judge's calendar learns the timeline's leap years before our era and where its timestamps
// start, and checks that it counts days as the timeline does both sides of the change of era.
void LearnCalendar(const ZLCalendar& calendar)
{
    gStampOfYearOne = calendar.TimestampFromComponents(kAD, 1, 1, 1, 0, 0, 0);
    if (calendar.IsValidDateComponents(kBC, 1, 2, 29, 0, 0, 0))
        gBcLeaps = BcLeaps::Astronomical;
    else if (calendar.IsValidDateComponents(kBC, 4, 2, 29, 0, 0, 0))
        gBcLeaps = BcLeaps::ByEraYear;
    const Drawn samples[] = {
        {kAD, 2024, 2, 29, 12, 34, 56}, {kAD, 1970, 1, 1, 0, 0, 0},   {kAD, 1, 12, 31, 23, 59, 59},
        {kBC, 1, 12, 31, 0, 0, 0},      {kBC, 44, 3, 15, 10, 0, 0},   {kBC, 401, 3, 1, 0, 0, 0},
        {kAD, 9999999, 7, 1, 0, 0, 0},  {kBC, 9999999, 7, 1, 0, 0, 0}};
    for (const Drawn& d : samples)
        Check(Stamp(d) == calendar.TimestampFromComponents(d.era, d.year, d.month, d.day, d.hour, d.minute, d.second));
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    gScratch = ZellFuzz::ScratchFolder("zell-csv-cell-reading-fuzz");
    std::error_code error;
    fs::create_directories(gScratch / "Caches" / "OpenDocuments", error);
    ZellFuzz::InstallFuzzHostServices(gScratch.string(), "Zell Timeline");
    const std::string templatePath = (gScratch / "import.zelltemplate").string();
    gCsvPath = (gScratch / "rows.csv").string();
    auto metaTemplate = ZLTemplate::CreateDefault();
    ErrorReport report;
    Check(FMLibrary::FMXmlDocument::Create(metaTemplate->ToXml())->SaveFile(templatePath, report));
    gDocument = std::make_unique<ZellFuzz::QuietDocument>(templatePath, true, report);
    Check(report.code == 0 && gDocument->GetTimeline());
    gAxis = dynamic_cast<ZLDateRangeProperty*>(gDocument->GetViewManager()->GetRangeProperty());
    Check(gAxis != nullptr);
    Check(gAxis->GetCalendar() && gAxis->GetCalendar()->HasGregorianEras());
    LearnCalendar(*gAxis->GetCalendar());
    std::atexit(CloseDocument);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Bytes bytes(data, size);
    const std::uint8_t flags = bytes.Next();
    const int fileOrder = flags & 1 ? kMonthFirst : kDayFirst;
    static const int kPreferences[] = {ZLDateFormatDelegate::DayMonthYear, ZLDateFormatDelegate::MonthDayYear,
                                       ZLDateFormatDelegate::YearMonthDay};
    const int preference = kPreferences[(flags >> 1) % 3];
    gChosenOrder = preference == kDayFirst || preference == kMonthFirst ? preference : 0;
    const bool duration = flags & 8;
    const bool exportEnds = duration && (flags & 64);
    const std::size_t rowCount = 1 + (flags >> 4) % 3;

    std::vector<Row> rows(rowCount);
    for (Row& row : rows) {
        row.start = DrawDateCell(bytes, fileOrder);
        if (duration) {
            row.span = DrawSpanCell(bytes);
        } else {
            switch (bytes.Pick(8)) {
            case 0:
                break;
            case 1: {
                // An end that is no date: named, with a reason.
                static const char* const kWords[] = {"ongoing", "present", "Present", "now", "today", "?"};
                DateText end;
                end.text = kWords[bytes.Pick(6)];
                end.mustName = true;
                end.hasYear = false;
                row.end = end;
                break;
            }
            case 2:
            case 3:
                row.end = DrawEndFromStart(bytes, row.start, fileOrder);
                break;
            default:
                row.end = DrawDateCell(bytes, fileOrder);
                break;
            }
        }
        row.done = DrawYesNoCell(bytes);
        if (exportEnds)
            row.exportEnd = ExportEnd(row);
    }

    // A date in numbers that reads one way only, in a cell that must read, shows the file's order.
    bool shown = false;
    for (const Row& row : rows) {
        for (const DateText* cell : {&row.start, row.end ? &*row.end : nullptr}) {
            if (!cell || cell->mustName || cell->mayName || cell->spoiled)
                continue;
            for (const auto& [day, month] : cell->numbers)
                shown = shown || day > 12;
        }
    }

    // Read in the file's order, the sync's whole reading and the import's agree on each text.
    for (const Row& row : rows) {
        CheckReadingsAgree(row.start, fileOrder);
        if (row.end)
            CheckReadingsAgree(*row.end, fileOrder);
    }

    std::string text = std::string("Title,Start,") + (duration ? "Duration" : "End") + ",Complete" +
                       (exportEnds ? ",End Date" : "") + "\n";
    for (std::size_t index = 0; index < rows.size(); ++index) {
        const Row& row = rows[index];
        text += Quoted("Row " + std::to_string(index + 1)) + "," + Quoted(row.start.text) + ",";
        text += Quoted(row.span ? row.span->text : row.end ? row.end->text : std::string()) + ",";
        text += Quoted(row.done.text);
        if (exportEnds)
            text += "," + Quoted(row.exportEnd);
        text += "\n";
    }
    gTrace = text;
    Check(gFileSystemDelegate->WriteFile(gCsvPath, text));

    ZellFuzz::QuietDocument& document = *gDocument;
    SetPreferredOrder(preference);
    const int undoCount = document.GetUndoManager()->GetUndoCount();
    Check(!document.ImportCsvFirstModal(gCsvPath, true, true).empty());
    document.ImportCsvSecondModal(MappingText(duration), false, false);
    const Report report{document.GetCsvImportReport().Details()};
    for (const std::string& line : report.lines)
        gTrace += "report: " + line + "\n";

    for (std::size_t index = 0; index < rows.size(); ++index) {
        const Row& row = rows[index];
        // The file's rows are numbered as a spreadsheet shows them, the header being row 1.
        const std::size_t number = index + 2;
        const ZLEvent* event = EventTitled("Row " + std::to_string(index + 1));
        CheckStart(row, event, number, shown, fileOrder, report);
        if (!event)
            continue;
        if (duration)
            CheckSpan(row, event, number, report);
        else
            CheckEnd(row, event, number, shown, fileOrder, report);
        CheckDone(row, event, number, report);
    }

    while (document.GetUndoManager()->GetUndoCount() > undoCount)
        document.Undo();
    SetPreferredOrder(0);
    return 0;
}
