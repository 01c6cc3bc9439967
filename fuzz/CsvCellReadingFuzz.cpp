// Rows as people and programs write them, through the CSV import: each row draws a date (an era,
// a year of one to seven digits, a month, a day, a time and a precision), a span and a yes/no
// value, and writes each in a form from the tables below, now and then with a word or a number
// left over. The import must give the event exactly what was drawn (the start's moment and
// precision, the end's moment, the span's parts, the value) or name the row or the cell in its
// report; never a third outcome. A text with something left over is always named. Every date
// text written also reads in the sync's whole reading as in the import's, but for a year of one
// or two digits written alone, which only the import takes (the sync asks for its era).
//
// The first bytes choose the file's order of numeric dates, the preferred order, the columns
// (an End or a Duration, and beside the program's own export its "End Date" left unmapped) and
// the number of rows; every row then draws its cells.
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
#include "Model/Calendar/ZLMonth.h"
#include "Model/Calendar/ZLTimeSpan.h"
#include "Model/Calendar/ZLWeekday.h"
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

fs::path gScratch;
std::string gCsvPath;
std::unique_ptr<ZellFuzz::QuietDocument> gDocument;
ZLDateRangeProperty* gAxis = nullptr;
const ZLCalendar* gCalendar = nullptr;

// ---- What a row draws ----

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

ZLDate DateOf(const Drawn& d)
{
    return gCalendar->DateFromComponents(d.era, d.year, d.month, d.day, d.hour, d.minute, d.second, d.precision);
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

Drawn DrawDate(Bytes& bytes, int precision)
{
    Drawn d;
    d.era = bytes.Pick(4) == 1 ? kBC : kAD;
    d.year = DrawYear(bytes);
    d.month = 1 + bytes.Pick(12);
    d.day = 1 + bytes.Pick(31);
    while (d.day > 1 && !gCalendar->IsValidDateComponents(d.era, d.year, d.month, d.day, 0, 0, 0))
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
    std::uint8_t at[12] = {};
    int Pick(int index, int count) const { return count <= 1 ? 0 : at[index] % count; }
};

// A date as written, with what the import must make of it.
struct DateText {
    std::string text;
    // Written whole in a form the import reads: it may not be named.
    bool reads = true;
    // The import must name it: a year of one or two digits beside a month, a bare number of
    // five digits or more, something left over.
    bool named = false;
    // A year written alone (a range of them too): with one or two digits the one text the two
    // readings take differently.
    bool yearAlone = false;
    // Day and month as numbers that may stand either way, written in the file's order.
    bool bothWays = false;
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

std::string MonthWord(int month, int choice, std::uint8_t caseBits)
{
    const ZLMonth* named = gCalendar->GetMonths()[static_cast<std::size_t>(month - 1)];
    std::string word;
    switch (choice % 5) {
    case 0:
    case 1:
        word = named->GetName();
        break;
    case 2:
        word = named->GetShortName();
        break;
    case 3:
        // A dot after a short name: "Mar.", and "Sept." for September.
        word = (month == 9 && (caseBits & 1) ? std::string("Sept") : named->GetShortName()) + ".";
        break;
    default:
        word = month == 9 ? "Sept" : named->GetShortName();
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

// A year alone, approximate or not: "1850", "c. 79", "44 BC", "AD 1066", "-55", "500BC".
DateText YearForm(const Drawn& d, const Variant& v)
{
    const EraPlace place = ChooseEraPlace(d.era, v.at[0], true);
    const YearWritten year = WriteYear(d.year, v.Pick(1, 4) == 0);
    std::string core = (place == EraPlace::Minus ? "-" : "") + year.digits;
    core = WithEra(core, place, d.era, v.at[2], place == EraPlace::After && v.Pick(3, 4) == 0);
    static const char* const kMarks[] = {"", "", "c. ", "c.", "ca. ", "circa ", "Circa ", "C. ", "?"};
    std::string mark = kMarks[v.Pick(4, 9)];
    // "c." runs into a year ("c.886"), not into an era.
    if (mark == "c." && !std::isdigit(static_cast<unsigned char>(core[0])))
        mark = "c. ";
    DateText written;
    written.text = mark == "?" ? core + "?" : mark + core;
    written.yearAlone = true;
    // Five digits or more without an era are a compact number more often than a year.
    written.named = place == EraPlace::None && year.longYear();
    return written;
}

// A month: "March 1850", "Mar. 1850", "Jan-2024", "1850-03", "1850/3", "03/1850".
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
        // "May 5" is a day without its year.
        written.named = place == EraPlace::None && year.shortYear();
        written.reads = place != EraPlace::Before;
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
    written.reads = place == EraPlace::None;
    return written;
}

// A day without its time; the era stays with the caller, who may put a time before it.
struct DayText {
    std::string text;
    YearWritten year;
    bool bothWays = false;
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
    const ZLDate date = DateOf(d);
    const ZLWeekday* weekday = gCalendar->GetWeekdays()[static_cast<std::size_t>(date.weekday)];
    switch (v.Pick(0, 17)) {
    case 0:
    case 1: {
        // Numbers in the file's order, with slashes or hyphens.
        const char separator = v.Pick(5, 3) == 0 ? '-' : '/';
        const std::string& first = fileOrder == kDayFirst ? dd : mm;
        const std::string& second = fileOrder == kDayFirst ? mm : dd;
        day.text = first + separator + second + separator + y;
        day.bothWays = true;
        break;
    }
    case 2:
        // Dots: day first wherever it is written.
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
        day.text = weekday->GetName() + ", " + fullMonth + " " + std::to_string(d.day) + ", " + y;
        break;
    case 13:
        day.text = weekday->GetShortName() + " " + std::to_string(d.day) + " " + month + " " + y;
        break;
    case 14:
        day.text = std::to_string(d.day) + " " + InCase(month, 0) + " " + y;
        break;
    case 15:
        day.text = month + " " + ordinal + ", " + y;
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

// The time of day at the precision: 24 hours or 12 with any of the markers people write.
std::string TimeForm(const Drawn& d, const Variant& v)
{
    const bool twelve = d.precision == ZLDatePrecisionHour || v.Pick(6, 2) == 0;
    const std::string mm = Padded(d.minute, 2);
    const std::string ss = Padded(d.second, 2);
    if (!twelve) {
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
    return text + (v.Pick(9, 3) == 0 ? "" : " ") + markers[d.hour < 12 ? 0 : 1];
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
    static const char* const kZones[] = {"", "", "Z", "z", "+02:00", "-0500", "+01", "-03:30"};
    text += kZones[v.Pick(7, 8)];
    if (d.era == kBC)
        text = "-" + text;
    written.text = text;
    written.reads = d.era == kAD;
    return written;
}

// A day, with its time where the precision asks for one, and its era.
DateText DayAndTimeForm(const Drawn& d, const Variant& v, int fileOrder)
{
    if (d.precision >= ZLDatePrecisionMinute && v.Pick(10, 4) == 0)
        return IsoTimeForm(d, v);
    const DayText day = DayForm(d, v, fileOrder);
    const EraPlace place = ChooseEraPlace(d.era, v.at[11], day.yearFirst);
    const std::string time = d.precision >= ZLDatePrecisionHour ? TimeForm(d, v) : std::string();
    const std::string join = v.Pick(9, 4) == 0 ? ", " : " ";
    // The era after the date ("15 March 1944 BC 12:30") or at the very end.
    const bool eraLast = v.Pick(8, 2) == 0;
    std::string text = place == EraPlace::Minus ? "-" + day.text : day.text;
    if (place == EraPlace::After && !eraLast)
        text = WithEra(text, place, d.era, v.at[11] / 4);
    if (!time.empty())
        text += join + time;
    if (place == EraPlace::Before || (place == EraPlace::After && eraLast))
        text = WithEra(text, place, d.era, v.at[11] / 4);
    DateText written;
    written.text = text;
    written.bothWays = day.bothWays;
    // A year of one or two digits beside a day and a month is refused: "3/5/21" means 2021.
    written.named = place == EraPlace::None && day.year.shortYear();
    written.reads = day.sure && place != EraPlace::Before && (place != EraPlace::Minus || time.empty());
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
    const ZLDate date = DateOf(d);
    if (date.timestamp < 0)
        pattern += " %t";
    auto position = gAxis->CreatePositionFromTimestamp(date.timestamp, ZLDatePrecisionSecond);
    DateText written;
    written.text = gAxis->FormatPositionWithPattern(position.get(), pattern);
    written.bothWays = form >= 2;
    written.pattern = pattern;
    return written;
}

// What the sync and the window write where the user also writes.
DateText WholeForm(const Drawn& d)
{
    const ZLDate date = DateOf(d);
    auto position = gAxis->CreatePositionFromTimestamp(date.timestamp, date.precision);
    DateText written;
    written.text = gAxis->FormatWholePosition(position.get());
    return written;
}

// The forms in a table: which precisions each writes, and how.
enum class Form { Year, Month, Day, Export, Whole };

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
    {Form::Export, ZLDatePrecisionSecond, ZLDatePrecisionSecond},
    {Form::Whole, ZLDatePrecisionYear, ZLDatePrecisionSecond},
};

DateText Write(Form form, const Drawn& d, const Variant& v, int fileOrder)
{
    switch (form) {
    case Form::Year:
        return YearForm(d, v);
    case Form::Month:
        return MonthForm(d, v);
    case Form::Day:
        return DayAndTimeForm(d, v, fileOrder);
    case Form::Export:
        return ExportForm(d, v, fileOrder);
    default:
        return WholeForm(d);
    }
}

// ---- A date cell: one date or a range, maybe spoiled ----

struct DateCell {
    std::string text;
    Drawn from;
    std::optional<Drawn> to;
    DateText written;
};

// A word or a number left over: what the import must name, never read in part.
std::string Spoiled(const std::string& text, Bytes& bytes, bool isoDay, const std::string& isoOther)
{
    static const char* const kBefore[] = {"Q1 ", "Q3 ", "Spring ", "Summer of ", "Chapter ", "approx ", "~"};
    static const char* const kAfter[] = {" later", " onwards", " (est.)", " 0", " 7", " Q2", " or so", "!"};
    if (isoDay && bytes.Pick(3) == 0)
        return text + "/" + isoOther;
    if (bytes.Pick(2) == 0)
        return kBefore[bytes.Pick(7)] + text;
    return text + kAfter[bytes.Pick(8)];
}

Drawn Later(const Drawn& a, const Drawn& b)
{
    return DateOf(b).timestamp >= DateOf(a).timestamp ? b : a;
}

Drawn Earlier(const Drawn& a, const Drawn& b)
{
    return DateOf(b).timestamp >= DateOf(a).timestamp ? a : b;
}

DateCell DrawDateCell(Bytes& bytes, int fileOrder, bool& spoiled)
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
    DateCell cell;
    cell.from = DrawDate(bytes, written);
    cell.written = Write(row.form, cell.from, variant, fileOrder);
    cell.text = cell.written.text;
    if (row.form != Form::Export && row.form != Form::Whole && bytes.Pick(6) == 1) {
        // "Between A and B": two dates of one form, the earlier first.
        const Drawn other = DrawDate(bytes, written);
        const Drawn first = Earlier(cell.from, other);
        const Drawn second = Later(cell.from, other);
        const DateText a = Write(row.form, first, variant, fileOrder);
        const DateText b = Write(row.form, second, variant, fileOrder);
        cell.from = first;
        cell.to = second;
        cell.text = std::string(bytes.Pick(2) ? "Between " : "between ") + a.text + " and " + b.text;
        cell.written.reads = a.reads && b.reads;
        cell.written.named = a.named || b.named;
        cell.written.yearAlone = a.yearAlone && b.yearAlone;
        cell.written.bothWays = a.bothWays || b.bothWays;
    }
    spoiled = bytes.Pick(8) == 1;
    if (spoiled) {
        const bool isoDay = row.form == Form::Day && cell.text.size() == 10 && cell.text[4] == '-' &&
                            cell.text[7] == '-';
        cell.text = Spoiled(cell.text, bytes, isoDay, cell.text);
        cell.written.named = true;
    }
    return cell;
}

// ---- Spans ----

struct SpanCell {
    std::string text;
    ZLTimeSpan span;
    // The import must name it.
    bool named = false;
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

SpanCell DrawSpanCell(Bytes& bytes)
{
    SpanCell cell;
    switch (bytes.Pick(7)) {
    case 0:
    case 1: {
        // Units in words, coarsest first: "2 hours, 30 minutes", "1 year 6 months".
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
        break;
    }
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
            // A lone "m" after the hours is minutes, after the years months.
            if ((unit == 5 && previous == 4) || (unit == 1 && previous == 0))
                letters = bytes.Pick(2) ? "m" : letters;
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
    DateCell start;
    bool startSpoiled = false;
    std::optional<DateCell> end;
    bool endSpoiled = false;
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

bool Same(const ZLRangePosition* position, const ZLDate& date)
{
    return position && position->GetValue() == date.timestamp && position->GetPrecision() == date.precision;
}

bool StartsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

struct Report {
    std::vector<std::string> lines;

    bool RowNamed(std::size_t row, const std::string& cell) const
    {
        const std::string prefix = "row " + std::to_string(row) + ": the start \"" + cell + "\" ";
        for (const std::string& line : lines)
            if (StartsWith(line, prefix))
                return true;
        return false;
    }

    bool CellNamed(std::size_t row, const std::string& option, const std::string& cell) const
    {
        const std::string prefix = "row " + std::to_string(row) + ", " + option + ": '" + cell + "'";
        for (const std::string& line : lines)
            if (StartsWith(line, prefix))
                return true;
        return false;
    }

    // The order the column's dates that read both ways were read in, where the report says.
    int ReadOrder(const std::string& column) const
    {
        const std::string shown = "the dates of the column \"" + column + "\" that read both ways are read ";
        const std::string mixed = "the column \"" + column + "\" holds dates day first";
        for (const std::string& line : lines) {
            std::string words;
            if (StartsWith(line, shown))
                words = line.substr(shown.size());
            else if (StartsWith(line, mixed))
                words = line.substr(line.find("): it is read ") + 14);
            else
                continue;
            return StartsWith(words, "day first") ? kDayFirst : kMonthFirst;
        }
        return 0;
    }
};

// The date the cell gives read day and month the other way round; none where that is no date.
std::optional<Drawn> Turned(const Drawn& d)
{
    Drawn turned = d;
    std::swap(turned.day, turned.month);
    if (turned.month > 12 || !gCalendar->IsValidDateComponents(turned.era, turned.year, turned.month, turned.day, 0,
                                                                0, 0))
        return std::nullopt;
    return turned;
}

// What the cell must give as a start and as an exclusive end, read in its written order or
// turned; none where it gives no date so read.
struct Expected {
    ZLDate start;
    ZLDate end;
};

std::optional<Expected> ExpectedOf(const DateCell& cell, bool turned)
{
    Drawn from = cell.from;
    Drawn to = cell.to ? *cell.to : cell.from;
    if (turned) {
        const auto a = Turned(from);
        const auto b = Turned(to);
        if (!a || !b)
            return std::nullopt;
        from = *a;
        to = *b;
    }
    Expected expected{DateOf(from), gCalendar->ShiftByPeriods(DateOf(to), 1)};
    if (DateOf(to).timestamp < expected.start.timestamp)
        return std::nullopt;
    return expected;
}

// The sync's whole reading and the import's take every text alike, read in one order, but for
// a year of one or two digits written alone.
void CheckReadingsAgree(const DateCell& cell, int order)
{
    gTrace = "readings of \"" + cell.text + "\"";
    SetPreferredOrder(order);
    for (const bool end : {false, true}) {
        const auto whole = end ? gAxis->ParseWholePositionEnd(cell.text) : gAxis->ParseWholePosition(cell.text);
        ZLColumnDateReading reading;
        reading.dayMonthOrder = order;
        const auto column = gAxis->ParseColumnPosition(cell.text, end, reading);
        if (whole && column) {
            Check(whole->GetValue() == column->GetValue() && whole->GetPrecision() == column->GetPrecision());
        } else if (column) {
            Check(cell.written.yearAlone && gAxis->WholePositionRefusal(cell.text) == ZLWholeDateRefusal::ShortYear);
        } else {
            Check(!whole);
        }
    }
}

// The start the event holds: the drawn one, or turned where the report says its column was read
// the other way; else the row is named.
void CheckStart(const Row& row, const ZLEvent* event, std::size_t number, int fileOrder, const Report& report)
{
    const DateCell& cell = row.start;
    if (!event) {
        Check(report.RowNamed(number, cell.text));
        Check(!cell.written.reads || cell.written.named || row.startSpoiled ||
              (cell.written.bothWays && report.ReadOrder("Start") != 0 && report.ReadOrder("Start") != fileOrder));
        return;
    }
    Check(!cell.written.named);
    const ZLRangeValue* value = event->GetRangeValue(gAxis->GetId());
    Check(value && value->GetPosition());
    const bool turned = cell.written.bothWays && report.ReadOrder("Start") != 0 &&
                        report.ReadOrder("Start") != fileOrder;
    const auto expected = ExpectedOf(cell, turned);
    if (expected) {
        gTrace += "row " + std::to_string(number) + " starts at " + std::to_string(value->GetPosition()->GetValue()) +
                  " (" + std::to_string(value->GetPosition()->GetPrecision()) + "), drawn " +
                  std::to_string(expected->start.timestamp) + " (" + std::to_string(expected->start.precision) +
                  "): " + gAxis->FormatPositionWithPattern(value->GetPosition(), "%Y-%m-%d %H:%M:%S %t") + "\n";
    }
    Check(expected && Same(value->GetPosition(), expected->start));
}

// The end the event holds: the drawn one (a range's end, the end of the period a text names),
// or the cell is named and the event has no length.
void CheckEnd(const Row& row, const ZLEvent* event, std::size_t number, int fileOrder, const Report& report)
{
    const ZLRangeValue* value = event->GetRangeValue(gAxis->GetId());
    const std::int64_t start = value->GetPosition()->GetValue();
    const std::int64_t end = value->GetEndPosition()->GetValue();
    if (!row.end) {
        Check(end == start);
        return;
    }
    const DateCell& cell = *row.end;
    const bool turned = cell.written.bothWays && report.ReadOrder("End") != 0 && report.ReadOrder("End") != fileOrder;
    const auto expected = ExpectedOf(cell, turned);
    if (report.CellNamed(number, "End", cell.text)) {
        Check(end == start);
        Check(!cell.written.reads || cell.written.named || row.endSpoiled || !expected || expected->end.timestamp < start);
        return;
    }
    Check(!cell.written.named);
    Check(expected && expected->end.timestamp == end && end >= start);
}

// The span the event holds: every part as written, or the cell is named and the event has no
// length.
void CheckSpan(const Row& row, const ZLEvent* event, std::size_t number, const Report& report)
{
    const ZLRangeValue* value = event->GetRangeValue(gAxis->GetId());
    const ZLTimeSpan span = ZLDateRangeProperty::TimeSpanOf(value->GetSpan());
    const SpanCell& cell = *row.span;
    if (report.CellNamed(number, "Duration", cell.text)) {
        Check(cell.named && span.IsZero());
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
        Check(report.CellNamed(number, "Complete", cell.text.substr(first, last - first + 1)) && !value);
        return;
    }
    if (cell.shown.empty()) {
        Check(!value);
        return;
    }
    Check(value && value->GetDisplayText().GetString() == cell.shown);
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
    if (row.start.written.pattern.empty() || row.startSpoiled || row.start.to || !row.span || row.span->named)
        return std::string();
    bool ok = true;
    const ZLDate end = gCalendar->AddSpan(DateOf(row.start.from), row.span->span, &ok);
    if (!ok)
        return std::string();
    auto position = gAxis->CreatePositionFromTimestamp(end.timestamp, ZLDatePrecisionSecond);
    const std::string pattern = end.timestamp < 0 && row.start.written.pattern.find("%t") == std::string::npos
                                    ? row.start.written.pattern + " %t"
                                    : row.start.written.pattern;
    return gAxis->FormatPositionWithPattern(position.get(), pattern);
}

// The document goes before the folder it keeps its caches in.
void CloseDocument()
{
    gDocument.reset();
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
    gCalendar = gAxis->GetCalendar();
    Check(gCalendar && gCalendar->HasGregorianEras());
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
    const bool duration = flags & 8;
    const bool exportEnds = duration && (flags & 64);
    const std::size_t rowCount = 1 + (flags >> 4) % 3;

    std::vector<Row> rows(rowCount);
    for (Row& row : rows) {
        row.start = DrawDateCell(bytes, fileOrder, row.startSpoiled);
        if (duration) {
            row.span = DrawSpanCell(bytes);
        } else if (bytes.Pick(6) != 0) {
            row.end = DrawDateCell(bytes, fileOrder, row.endSpoiled);
        }
        row.done = DrawYesNoCell(bytes);
        if (exportEnds)
            row.exportEnd = ExportEnd(row);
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
        CheckStart(row, event, number, fileOrder, report);
        if (!event)
            continue;
        if (duration)
            CheckSpan(row, event, number, report);
        else
            CheckEnd(row, event, number, fileOrder, report);
        CheckDone(row, event, number, report);
    }

    while (document.GetUndoManager()->GetUndoCount() > undoCount)
        document.Undo();
    SetPreferredOrder(0);
    return 0;
}
