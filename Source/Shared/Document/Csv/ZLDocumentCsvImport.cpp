// The two-step CSV import. The first step shows the page the file's columns; the second maps
// them onto event fields, properties and roles and builds everything in one event group.

#include "Document/ZLDocument.h"

#include <json/value.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <exception>
#include <map>
#include <new>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Document/Csv/ZLCsvImportSteps.h"
#include "Document/Csv/ZLCsvReader.h"
#include "Document/Template/ZLTemplateDisplay.h"
#include "Document/ZLDocumentJson.h"
#include "Library/ErrorReport.h"
#include "Library/FMColor.h"
#include "Library/FMConsole.h"
#include "Library/FMFileLimits.h"
#include "Library/FMStringUtilities.h"
#include "Library/FMData.h"
#include "Library/ZLDateFormatDelegate.h"
#include "Library/ZLUserPreferenceDelegate.h"
#include "Model/Calendar/ZLCalendar.h"
#include "Model/Calendar/ZLColumnDateReading.h"
#include "Model/Calendar/ZLDatePrecision.h"
#include "Model/Calendar/ZLWholeSpanReading.h"
#include "Model/Ranges/ZLRangePosition.h"
#include "Model/Ranges/ZLRangeProperty.h"
#include "Model/Ranges/ZLRangeSpan.h"
#include "Model/Ranges/ZLRangeValue.h"
#include "Model/Template/ZLEntityType.h"
#include "Model/Template/ZLRole.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/ZLEvent.h"
#include "Model/ZLJsonMembers.h"
#include "Model/ZLNamedColor.h"
#include "Model/ZLProperty.h"
#include "Model/ZLPropertyType.h"
#include "Model/ZLTimeline.h"
#include "View/ZLViewManager.h"

using FMLibrary::Guid;
using ZLCsvImportSteps::TrimmedCell;

namespace {

// "A" to "Z", then "AA": the letters of a 1-based column number, as spreadsheets count.
std::string ColumnLetters(std::uint64_t number)
{
    std::string letters;
    while (number > 0) {
        --number;
        letters.insert(letters.begin(), static_cast<char>('A' + number % 26));
        number /= 26;
    }
    return letters;
}

std::string ColumnName(size_t index)
{
    return "Column " + ColumnLetters(index + 1);
}

// The 0-based column that a name "Column <letters>" stands for, -1 for any other name. Only 1
// to 7 upper-case letters are read (at most 8,353,082,582), so the number never overflows.
std::int64_t DecodeColumnName(const std::string& name)
{
    if (name.size() <= 6 || name.compare(0, 6, "Column") != 0) {
        return -1;
    }
    const std::string_view letters = std::string_view(name).substr(7);
    if (letters.empty() || letters.size() > 7) {
        return -1;
    }
    std::int64_t number = 0;
    for (char letter : letters) {
        if (letter < 'A' || letter > 'Z') {
            return -1;
        }
        number = number * 26 + (letter - 'A' + 1);
    }
    return number - 1;
}

// Option -> column name from the page's mapping; the first entry of an option wins. The
// mapping is page input: anything but an array of objects of texts reads as empty, and an
// "option" or "header" that is there but no text is named in the report.
std::map<std::string, std::string> ReadMapping(const Json::Value& mapping, ZLCsvImportReport& report)
{
    std::map<std::string, std::string> columns;
    if (!mapping.isArray()) {
        return columns;
    }
    std::size_t number = 0;
    for (const Json::Value& entry : mapping) {
        ++number;
        for (const char* key : {"option", "header"}) {
            if (entry.isObject() && !entry[key].isNull() && !entry[key].isString()) {
                report.EntryNotText(number, key);
            }
        }
        columns.emplace(ZLJsonMembers::StringOrEmpty(entry, "option"), ZLJsonMembers::StringOrEmpty(entry, "header"));
    }
    return columns;
}

// The mapping's column names, each with the one option it gives: of several entries naming
// one column, the option that sorts first. A name "Column <letters>" also stands for the
// column at those letters.
struct ColumnOptions {
    explicit ColumnOptions(const std::map<std::string, std::string>& optionColumns)
    {
        for (const auto& [option, column] : optionColumns) {
            byName.emplace(column, option);
            const std::int64_t index = DecodeColumnName(column);
            if (index >= 0) {
                byLetters.emplace(index, option);
            }
        }
    }

    std::map<std::string, std::string> byName;
    std::map<std::int64_t, std::string> byLetters;
};

// Column index -> option. A header cell takes the option of its text; a headerless or empty
// cell that of its letters.
std::map<size_t, std::string> AssignOptions(const std::vector<std::string>& firstRow, bool header,
                                            const ColumnOptions& options)
{
    std::map<size_t, std::string> assigned;
    for (size_t i = 0; i < firstRow.size(); ++i) {
        if (header && !firstRow[i].empty()) {
            auto found = options.byName.find(firstRow[i]);
            if (found != options.byName.end()) {
                assigned.emplace(i, found->second);
            }
            continue;
        }
        auto found = options.byLetters.find(static_cast<std::int64_t>(i));
        if (found != options.byLetters.end()) {
            assigned.emplace(i, found->second);
        }
    }
    return assigned;
}

bool IsPropertyName(const ZLTemplate& metaTemplate, const std::string& name)
{
    return metaTemplate.FindPropertyByName(name) != nullptr;
}

bool IsRoleName(const ZLTemplate& metaTemplate, const std::string& name)
{
    return metaTemplate.FindRoleByName(name) != nullptr;
}

// What each column holds, decided once per run.
struct ImportColumns {
    // Fixed option -> its (first) column; -1 when none holds it.
    int Of(const std::string& option) const
    {
        auto found = fixed.find(option);
        return found == fixed.end() ? -1 : found->second;
    }

    std::map<std::string, int> fixed;
    std::vector<std::pair<int, ZLProperty*>> properties;
    std::vector<std::pair<int, ZLRole*>> roles;
    // Every column read, with its option.
    std::map<int, std::string> read;
};

const std::set<std::string> kFixed = {"Title", "Start", "Duration", "End", "Parent", "Color", "Tags", "Links"};

ImportColumns RecogniseColumns(const std::map<size_t, std::string>& assigned, const ZLTemplate& metaTemplate)
{
    ImportColumns columns;
    for (const auto& [index, option] : assigned) {
        const int column = static_cast<int>(index);
        if (kFixed.count(option) && columns.fixed.emplace(option, column).second) {
            columns.read.emplace(column, option);
            continue;
        }
        // A unique id column may be a property or role column as well.
        if (option == "Unique ID" && columns.fixed.emplace(option, column).second) {
            columns.read.emplace(column, option);
        }
        if (option.empty()) {
            continue;
        }
        if (IsPropertyName(metaTemplate, option)) {
            columns.properties.emplace_back(column, metaTemplate.FindPropertyByName(option));
            columns.read.emplace(column, option);
        }
        if (IsRoleName(metaTemplate, option)) {
            columns.roles.emplace_back(column, metaTemplate.FindRoleByName(option));
            columns.read.emplace(column, option);
        }
    }
    return columns;
}

// Names the mapping entries that fill nothing: an option that is no field, property or role,
// a column the file does not have, a column another option takes, and a required field that
// no entry names.
void ReportMapping(const std::map<std::string, std::string>& optionColumns, const ColumnOptions& options,
                   const std::vector<std::string>& firstRow, bool header, const ZLTemplate& metaTemplate,
                   ZLCsvImportReport& report)
{
    // The columns as AssignOptions finds them: header cells by their text, the others by letters.
    std::set<std::string> named;
    std::set<std::int64_t> lettered;
    for (size_t i = 0; i < firstRow.size(); ++i) {
        if (header && !firstRow[i].empty()) {
            named.insert(firstRow[i]);
        } else {
            lettered.insert(static_cast<std::int64_t>(i));
        }
    }
    for (const auto& [option, column] : optionColumns) {
        if (option.empty()) {
            continue;
        }
        const bool byName = named.count(column) > 0;
        const std::int64_t index = DecodeColumnName(column);
        const bool byLetters = lettered.count(index) > 0;
        if (!kFixed.count(option) && option != "Unique ID" && !IsPropertyName(metaTemplate, option) &&
            !IsRoleName(metaTemplate, option)) {
            report.OptionUnknown(option);
        } else if (!byName && !byLetters) {
            report.ColumnMissing(option, column);
        } else if (!(byName && options.byName.at(column) == option) &&
                   !(byLetters && options.byLetters.at(index) == option)) {
            // A column holds one option: the one that sorts first.
            report.ColumnTaken(option, column, byName ? options.byName.at(column) : options.byLetters.at(index));
        }
    }
    for (const char* required : {"Title", "Start"}) {
        if (!optionColumns.count(required)) {
            report.FieldUnmapped(required);
        }
    }
}

// The pieces of a multi-value cell, each without its blanks.
std::vector<std::string> SplitCell(const std::string& cell, const std::string& separators)
{
    std::vector<std::string> pieces = FMLibrary::SplitString(cell, separators);
    for (std::string& piece : pieces) {
        piece = FMLibrary::TrimString(piece, " ");
    }
    return pieces;
}

// Why a Duration cell gives no span, after its text in the report. On an axis of plain
// numbers a length is a whole number of its one unit.
std::string SpanReason(const ZLWholeSpanReading& reading, bool dates)
{
    const std::string part = "\"" + reading.part + "\"";
    if (!dates) {
        return reading.refusal == ZLWholeSpanRefusal::TooLarge ? "is too large a number" : "is no whole number";
    }
    switch (reading.refusal) {
    case ZLWholeSpanRefusal::NoUnit:
        return "gives no unit for " + part + " (\"90 minutes\", \"90 seconds\")";
    case ZLWholeSpanRefusal::NotAllSpan:
        return "is not all a length: " + part + " does not read";
    case ZLWholeSpanRefusal::UnitTwice:
        return "gives the " + reading.unit + "s twice";
    case ZLWholeSpanRefusal::MonthsOrMinutes:
        return "has " + part + ", which may be months or minutes: write \"mo\" or \"min\"";
    case ZLWholeSpanRefusal::Fraction:
        return "leaves a fraction of a " + reading.unit + " in " + part +
               (reading.unit == "second" ? "" : ": a " + reading.unit + " has no fixed length");
    case ZLWholeSpanRefusal::TooLarge:
        return "is too long a length: " + part;
    default:
        return "is no length: write it as \"3 days\", \"1.5 hours\" or \"1:30\"";
    }
}

// The rows that become an event's children, and whether its own range reaches beyond theirs:
// only then does it keep its range through placeholder children. An exported timeline, whose
// parents span their children, so comes back without new events.
bool ReachesBeyondChildren(const ZLEvent& parent, const std::vector<const ZLEvent*>& children,
                           const ZLRangeProperty& axis)
{
    const ZLRangeValue* own = parent.GetRangeValue(axis.GetId());
    if (!own || !own->GetPosition() || !own->GetEndPosition()) {
        return false;
    }
    bool any = false;
    std::int64_t start = 0;
    std::int64_t end = 0;
    for (const ZLEvent* child : children) {
        const ZLRangeValue* value = child->GetRangeValue(axis.GetId());
        if (!value || !value->GetPosition() || !value->GetEndPosition()) {
            continue;
        }
        const std::int64_t childStart = value->GetPosition()->GetValue();
        const std::int64_t childEnd = value->GetEndPosition()->GetValue();
        start = any ? std::min(start, childStart) : childStart;
        end = any ? std::max(end, childEnd) : childEnd;
        any = true;
    }
    return any && (own->GetPosition()->GetValue() < start || own->GetEndPosition()->GetValue() > end);
}

// A count with its digits in groups of three: "1,000,000".
std::string GroupedDigits(std::size_t count)
{
    std::string digits = std::to_string(count);
    for (std::size_t at = digits.size(); at > 3; at -= 3) {
        digits.insert(at - 3, 1, ',');
    }
    return digits;
}

// "day first", "month first": an order of day and month as the report names it.
std::string OrderWords(int order)
{
    return order == ZLDateFormatDelegate::MonthDayYear ? "month first" : "day first";
}

// The option of the command line that gives the order for one import.
std::string OrderOption(int order)
{
    return order == ZLDateFormatDelegate::MonthDayYear ? "--month-first" : "--day-first";
}

// The order of day and month that the user chose as the preferred date order; 0 where none is
// chosen and the preferred order follows from the system's date format, which tells nothing
// of a file's, nor does a year-first preference.
int ChosenPreferredOrder()
{
    const FMLibrary::FMData stored =
        gUserPreferenceDelegate ? gUserPreferenceDelegate->GetValue("PreferredDateOrder") : FMLibrary::FMData();
    const int order = stored.HasValue() ? static_cast<int>(stored.GetInt()) : 0;
    return order == ZLDateFormatDelegate::DayMonthYear || order == ZLDateFormatDelegate::MonthDayYear ? order : 0;
}

// Why a start or end cell gives no position, in the report's words; empty where nothing in it
// reads as one. The advice names no century or era the cell does not: "12/25/99" may be 1999
// or 2099.
std::string DateReason(const ZLColumnDateReading& reading, const ZLRangeProperty& axis)
{
    const bool gregorian = axis.IsGregorian();
    switch (reading.refusal) {
    case ZLWholeDateRefusal::NoYear:
        return "names no year: add its year";
    case ZLWholeDateRefusal::ShortYear:
        return std::string("has a year of ") + (reading.yearDigits == 1 ? "one digit" : "two digits") +
               ": write the year in full";
    case ZLWholeDateRefusal::LongYear: {
        std::string reason = "has a year of " + std::to_string(reading.yearDigits) + " digits: write it ";
        // Eight digits may be a day written without its separators: "18500301".
        const std::int64_t month = reading.year / 100 % 100;
        const std::int64_t day = reading.year % 100;
        if (gregorian && reading.yearDigits == 8 && month >= 1 && month <= 12 && day >= 1 && day <= 31) {
            const std::string digits = std::to_string(reading.year);
            reason += "as a date (" + digits.substr(0, 4) + "-" + digits.substr(4, 2) + "-" + digits.substr(6, 2) +
                      ") or ";
        }
        return reason + "with its era";
    }
    case ZLWholeDateRefusal::DateOfTheDay:
        return "names the day it is read, not a date";
    case ZLWholeDateRefusal::NotAllDate:
        return std::string("is not all a ") + (axis.GetTypeName() == "date" ? "date" : "number") + ": \"" +
               reading.unread + "\" is left unread";
    case ZLWholeDateRefusal::UnknownEra:
        return "names an era the timeline's calendar does not have (\"" + reading.unread + "\")";
    case ZLWholeDateRefusal::BackwardRange:
        return "is a range that ends before it starts";
    case ZLWholeDateRefusal::DecimalComma: {
        std::string point = reading.unread;
        std::replace(point.begin(), point.end(), ',', '.');
        return "has a comma in the number \"" + reading.unread + "\": write a decimal point (\"" + point +
               "\") or the year in digits";
    }
    case ZLWholeDateRefusal::DualYear:
        return "may be a dual-dated year (\"" + reading.unread + "\"): write one year, or a month as \"" +
               reading.unread.substr(0, reading.unread.size() - 1) + "0" + reading.unread.back() + "\"";
    case ZLWholeDateRefusal::None:
    case ZLWholeDateRefusal::NoDate:
        break;
    }
    return std::string();
}

// The name a column goes by in the report: its header, else its letters.
std::string ColumnTitle(const ZLCsvTable& table, int index, bool header)
{
    const std::vector<std::string>& titles = table.rows.front();
    const auto at = static_cast<size_t>(index);
    return header && at < titles.size() && !titles[at].empty() ? titles[at] : ColumnName(at);
}

std::uint64_t ClockSeed()
{
    return static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
}

}

// ---- First step ----

std::string ZLDocument::ImportCsvFirstModal(const std::string& path, bool comma, bool header)
{
    if (!Timeline) {
        return {};
    }
    const char delimiter = comma ? ',' : '\t';
    CsvImportReport = ZLCsvImportReport();
    // The page shows the columns: the first row is all this step keeps. It reads on to the
    // end, so that a file that is no CSV text is refused here, holding one row at a time.
    ZLCsvTable table;
    const bool read = ReadCsvRows(path, delimiter, header, 1, table, CsvImportReport.error, true);
    if (CsvRowsRead) {
        CsvRowsRead(table);
    }
    if (!read) {
        return {};
    }
    CsvImportPath = path;
    CsvDelimiter = delimiter;
    CsvHasHeader = header;
    const ZLCsvRows& rows = table.rows;

    Json::Value names(Json::arrayValue);
    if (!rows.empty()) {
        for (size_t i = 0; i < rows.front().size(); ++i) {
            const std::string& cell = rows.front()[i];
            names.append(header && !cell.empty() ? cell : ColumnName(i));
        }
    }
    Json::Value display(Json::objectValue);
    BuildTemplateDisplay().ToJson(display);
    Json::Value answer(Json::arrayValue);
    answer.append(names);
    answer.append(display);
    return FMLibrary::Base64Encode(WriteJson(answer));
}

// ---- Second step ----

void ZLDocument::ImportCsvSecondModal(const std::string& mapping, bool commaSplit, bool pipeSplit)
{
    ImportCsv(std::string(mapping), commaSplit, pipeSplit);
}

namespace {

// The first row of a column whose cell reads only in one order of day and month, and its
// text; row 0 for none.
struct ShownOrder {
    size_t row = 0;
    std::string text;
};

// The order of day and month that the file's columns the mapping leaves out show: the
// program's own export writes "End Date" beside "Start Date" and "Duration", and a user maps
// two of them. A day over 12 shows it (row and text), or else the one order in which each row's
// start and span give its end (row 0).
struct FileOrder {
    int order = 0;
    // Those columns show both orders, which leaves the order untold.
    bool both = false;
    std::string column;
    size_t row = 0;
    std::string text;
    // Where the spans tell the order: the column that holds them.
    std::string spanColumn;
};

// One run of the second step over the rows of the remembered file.
class CsvImportRun {
    // A column of start or end dates. Its numeric dates are read in one order of day and
    // month: the one its cells show where one of them reads only one way ("23/08/1305"), else
    // the one the file's other date column shows, else the one the file's date columns the
    // mapping leaves out show, else the preferred one. So the program's own export comes back
    // whatever the date preference, and no date of a column moves to another day because
    // another cell of it showed a day over 12. Each cell is read once before the rows are
    // made, in the preferred order; only a cell whose order matters is read again.
    class DateColumn {
    public:
        void Read(CsvImportRun& run, int column, bool end, bool header)
        {
            index = column;
            isEnd = end;
            if (index < 0) {
                return;
            }
            name = ColumnTitle(run.table, index, header);
            readOrder = run.givenOrder != 0 ? run.givenOrder : ZLCalendar::PreferredDayMonthOrder();
            order = readOrder;
            cells.reserve(run.table.rows.size() - std::min(run.firstRow, run.table.rows.size()));
            for (size_t r = run.firstRow; r < run.table.rows.size(); ++r) {
                const std::string text = TrimmedCell(run.table.rows[r], index);
                Cell cell;
                // A row that is left out for its cells past the header shows no order.
                if (!text.empty() && run.axis && run.CellsPastTheHeader(run.table.rows[r]).empty()) {
                    ZLColumnDateReading reading;
                    reading.dayMonthOrder = readOrder;
                    cell.position = run.axis->ParseColumnPosition(text, isEnd, reading);
                    if (reading.timeWithoutDay) {
                        // "1850 12:30": the 1st would be a guess.
                        cell.position.reset();
                    }
                    // A cell refused in either order ("03/06/1850 or so") has no order to
                    // ask for, nor does it show one: it is named for what it holds.
                    const bool matters = OrderMatters(run, text, reading, cell.position != nullptr);
                    cell.dayFirst = reading.readsDayFirst && matters;
                    cell.monthFirst = reading.readsMonthFirst && matters;
                    cell.writesRange = reading.writesRange;
                    Note(cell, run.table.numbers[r], text);
                }
                cells.push_back(std::move(cell));
            }
        }

        // The order the column is read in, and what the report says of it; other is the
        // file's other mapped date column, whose order this one takes when its own cells show
        // none. Only a column with a cell that reads both ways has an order to find.
        void Decide(CsvImportRun& run, const DateColumn& other, ZLCsvImportReport& report)
        {
            if (index < 0) {
                return;
            }
            // The order the user gave for this import holds over what the file shows.
            if (run.givenOrder != 0) {
                given = true;
                if (bothWays) {
                    report.ColumnOrderGiven(name, OrderWords(order), OrderOption(order));
                }
                return;
            }
            const int preferred = readOrder;
            if (dayFirst.row && monthFirst.row) {
                mixed = true;
                report.ColumnOrdersMixed(name, dayFirst.row, dayFirst.text, monthFirst.row, monthFirst.text,
                                         OrderWords(preferred));
                // Its own dates show both orders: which one a date of both ways has is not told.
                if (bothWays && ChosenPreferredOrder() == 0) {
                    untold = true;
                    report.ColumnOrderUntold(name, ZLCsvImportReport::OrderUntold::ColumnShowsBoth);
                }
                return;
            }
            if (dayFirst.row || monthFirst.row) {
                const Shown& shown = dayFirst.row ? dayFirst : monthFirst;
                order = dayFirst.row ? ZLDateFormatDelegate::DayMonthYear : ZLDateFormatDelegate::MonthDayYear;
                if (bothWays) {
                    report.ColumnOrderShown(name, OrderWords(order), shown.row, shown.text, std::string());
                }
                return;
            }
            const int otherOrder = other.OrderItShows();
            if (otherOrder != 0) {
                order = otherOrder;
                if (bothWays) {
                    const Shown& shown = other.dayFirst.row ? other.dayFirst : other.monthFirst;
                    report.ColumnOrderShown(name, OrderWords(order), shown.row, shown.text, other.name);
                }
                return;
            }
            if (!bothWays) {
                return;
            }
            const FileOrder& file = run.OrderOfUnmappedColumns();
            if (file.order == 0) {
                // A preference the user chose tells the order; one that follows only from the
                // system's date format would be a guess, and such dates are left out instead.
                if (ChosenPreferredOrder() != 0) {
                    report.ColumnOrderPreferred(name, OrderWords(order), file.both);
                    return;
                }
                untold = true;
                report.ColumnOrderUntold(name, file.both ? ZLCsvImportReport::OrderUntold::FileShowsBoth
                                                         : ZLCsvImportReport::OrderUntold::NoneShows);
                return;
            }
            order = file.order;
            if (file.row == 0) {
                report.ColumnOrderAgreed(name, OrderWords(order), file.spanColumn, file.column);
            } else {
                report.ColumnOrderShown(name, OrderWords(order), file.row, file.text, file.column);
            }
        }

        // The position of the cell of the data row (counted from 0), read in the column's order;
        // null when it gives none.
        std::unique_ptr<ZLRangePosition> Take(CsvImportRun& run, size_t dataRow, const std::string& text)
        {
            if (index < 0 || dataRow >= cells.size()) {
                return nullptr;
            }
            Cell& cell = cells[dataRow];
            if (LeavesOut(dataRow)) {
                return nullptr;
            }
            if (order == readOrder || !(cell.dayFirst || cell.monthFirst)) {
                return std::move(cell.position);
            }
            ZLColumnDateReading reading;
            reading.dayMonthOrder = order;
            std::unique_ptr<ZLRangePosition> position = run.axis->ParseColumnPosition(text, isEnd, reading);
            return reading.timeWithoutDay ? nullptr : std::move(position);
        }

        // The end of the range a cell writes of its own ("2024-01-02 09:00-17:00"); null for
        // any other cell.
        std::unique_ptr<ZLRangePosition> WrittenEnd(CsvImportRun& run, size_t dataRow, const std::string& text) const
        {
            if (index < 0 || dataRow >= cells.size() || !cells[dataRow].writesRange) {
                return nullptr;
            }
            ZLColumnDateReading reading;
            reading.dayMonthOrder = order;
            std::unique_ptr<ZLRangePosition> end = run.axis->ParseColumnPosition(text, true, reading);
            return reading.writesRange ? std::move(end) : nullptr;
        }

        // Whether the row's date is left out: it reads both ways, and nothing tells the order.
        bool LeavesOut(size_t dataRow) const
        {
            return untold && dataRow < cells.size() && cells[dataRow].dayFirst && cells[dataRow].monthFirst;
        }

        // Why the cell gives no position in the column's order; empty when it reads as no date.
        std::string WhyNot(CsvImportRun& run, const std::string& text) const
        {
            ZLColumnDateReading reading;
            reading.dayMonthOrder = order;
            const bool read = run.axis->ParseColumnPosition(text, isEnd, reading) && !reading.timeWithoutDay;
            if (untold && reading.readsDayFirst && reading.readsMonthFirst && OrderMatters(run, text, reading, read)) {
                return "reads both day first and month first, and the file does not show which: give "
                       "--day-first or --month-first";
            }
            if (reading.timeWithoutDay) {
                return "gives a time but no day: write the day, or leave the time out";
            }
            const bool other = order == ZLDateFormatDelegate::DayMonthYear ? reading.readsMonthFirst
                                                                          : reading.readsDayFirst;
            const bool own = order == ZLDateFormatDelegate::DayMonthYear ? reading.readsDayFirst
                                                                        : reading.readsMonthFirst;
            if (reading.refusal == ZLWholeDateRefusal::NoDate && (mixed || given) && other && !own) {
                const int otherOrder = order == ZLDateFormatDelegate::DayMonthYear
                                           ? ZLDateFormatDelegate::MonthDayYear
                                           : ZLDateFormatDelegate::DayMonthYear;
                return "reads " + OrderWords(otherOrder) + ", not " + OrderWords(order) + " as its column is read";
            }
            return DateReason(reading, *run.axis);
        }

    private:
        // Whether the order a cell is read in decides what it gives, where it reads both ways:
        // it reads in the order it was read in (read), or in the other one. A cell that reads
        // one way only keeps what it shows.
        bool OrderMatters(CsvImportRun& run, const std::string& text, const ZLColumnDateReading& reading,
                          bool read) const
        {
            if (!(reading.readsDayFirst && reading.readsMonthFirst) || read) {
                return true;
            }
            ZLColumnDateReading other;
            other.dayMonthOrder = reading.dayMonthOrder == ZLDateFormatDelegate::MonthDayYear
                                      ? ZLDateFormatDelegate::DayMonthYear
                                      : ZLDateFormatDelegate::MonthDayYear;
            return run.axis->ParseColumnPosition(text, isEnd, other) && !other.timeWithoutDay;
        }

        struct Cell {
            std::unique_ptr<ZLRangePosition> position;
            bool dayFirst = false;
            bool monthFirst = false;
            bool writesRange = false;
        };
        using Shown = ShownOrder;

        void Note(const Cell& cell, size_t rowNumber, const std::string& text)
        {
            bothWays = bothWays || (cell.dayFirst && cell.monthFirst);
            Shown& shown = cell.dayFirst && !cell.monthFirst   ? dayFirst
                           : cell.monthFirst && !cell.dayFirst ? monthFirst
                                                               : none;
            if (&shown != &none && shown.row == 0) {
                shown = Shown{rowNumber, text};
            }
        }

        // The one order the column's cells show; 0 for none or both.
        int OrderItShows() const
        {
            if (index < 0 || (dayFirst.row != 0) == (monthFirst.row != 0)) {
                return 0;
            }
            return dayFirst.row ? ZLDateFormatDelegate::DayMonthYear : ZLDateFormatDelegate::MonthDayYear;
        }

        int index = -1;
        bool isEnd = false;
        std::string name;
        std::vector<Cell> cells;
        int readOrder = 0;
        int order = 0;
        bool mixed = false;
        // The order was given for this import, or is told by nothing.
        bool given = false;
        bool untold = false;
        bool bothWays = false;
        Shown dayFirst;
        Shown monthFirst;
        Shown none;
    };

public:
    CsvImportRun(ZLDocument& document, const ZLCsvTable& table, const ImportColumns& columns, std::string separators,
                 std::uint64_t seed, ZLCsvImportReport& report)
        : document(document),
          timeline(*document.GetTimeline()),
          metaTemplate(*document.GetMetaTemplate()),
          axis(document.GetViewManager() ? document.GetViewManager()->GetRangeProperty() : nullptr),
          table(table),
          columns(columns),
          separators(std::move(separators)),
          random(static_cast<std::mt19937::result_type>(seed)),
          entities(timeline),
          givenOrder(document.GetCsvDayMonthOrder()),
          report(report)
    {
        const ZLNamedColor* defaultColor = metaTemplate.GetDefaultColor();
        defaultColorName = defaultColor ? defaultColor->GetName() : std::string();
    }

    void Run(size_t firstRow, bool header)
    {
        this->firstRow = firstRow;
        this->header = header;
        starts.Read(*this, columns.Of("Start"), false, header);
        // An end is read only where no duration is.
        if (columns.Of("Duration") < 0) {
            ends.Read(*this, columns.Of("End"), true, header);
        }
        starts.Decide(*this, ends, report);
        ends.Decide(*this, starts, report);
        for (size_t r = firstRow; r < table.rows.size(); ++r) {
            const size_t made = created.size();
            ImportRow(table.rows[r], table.numbers[r], r - firstRow);
            if (created.size() == made) {
                NoteLeftOutId(table.rows[r], table.numbers[r]);
            } else {
                rowOf[created.back()] = table.numbers[r];
            }
            const std::string title = Cell(table.rows[r], "Title");
            if (!title.empty()) {
                titleRows[title].push_back(table.numbers[r]);
            }
        }
        ApplyParents();
    }

    const std::vector<Guid>& Created() const { return created; }

private:
    std::string Cell(const std::vector<std::string>& row, const char* option) const
    {
        return TrimmedCell(row, columns.Of(option));
    }

    // What the date columns the mapping leaves out show of the file's order; found once, and
    // only when a mapped date column needs it.
    const FileOrder& OrderOfUnmappedColumns()
    {
        if (!fileOrder) {
            fileOrder = FindFileOrder();
        }
        return *fileOrder;
    }

    FileOrder FindFileOrder() const
    {
        FileOrder found;
        if (!axis) {
            return found;
        }
        size_t width = 0;
        for (size_t r = firstRow; r < table.rows.size(); ++r) {
            width = std::max(width, table.rows[r].size());
        }
        // A column whose every cell reads as a date, in one order or the other, is a date
        // column; the first cell that does not ends the look at it.
        std::vector<int> dateColumns;
        bool both = false;
        for (int column = 0; static_cast<size_t>(column) < width; ++column) {
            if (columns.read.count(column)) {
                continue;
            }
            ShownOrder dayFirst;
            ShownOrder monthFirst;
            bool dates = true;
            bool any = false;
            for (size_t r = firstRow; r < table.rows.size() && dates; ++r) {
                const std::string text = TrimmedCell(table.rows[r], column);
                if (text.empty()) {
                    continue;
                }
                any = true;
                ZLColumnDateReading reading;
                reading.dayMonthOrder = ZLCalendar::PreferredDayMonthOrder();
                axis->ParseColumnPosition(text, false, reading);
                dates = reading.refusal == ZLWholeDateRefusal::None || reading.readsDayFirst || reading.readsMonthFirst;
                if (dates && reading.readsDayFirst != reading.readsMonthFirst) {
                    ShownOrder& shown = reading.readsDayFirst ? dayFirst : monthFirst;
                    if (shown.row == 0) {
                        shown = ShownOrder{table.numbers[r], text};
                    }
                }
            }
            if (!dates || !any) {
                continue;
            }
            dateColumns.push_back(column);
            if (!dayFirst.row && !monthFirst.row) {
                continue;
            }
            const int order = dayFirst.row ? ZLDateFormatDelegate::DayMonthYear : ZLDateFormatDelegate::MonthDayYear;
            if ((dayFirst.row && monthFirst.row) || (found.order != 0 && found.order != order)) {
                both = true;
            } else if (found.order == 0) {
                const ShownOrder& shown = dayFirst.row ? dayFirst : monthFirst;
                found = FileOrder{order, false, ColumnTitle(table, column, header), shown.row, shown.text,
                                  std::string()};
            }
        }
        if (both) {
            FileOrder untold;
            untold.both = true;
            return untold;
        }
        if (found.order != 0) {
            return found;
        }
        // The spans: the mapped durations, else a column the mapping leaves out whose every
        // cell reads as one. The dates they lead to: a date column the mapping leaves out, or
        // the mapped ends where no duration is mapped.
        std::vector<int> spanColumns;
        std::vector<int> endColumns = dateColumns;
        if (columns.Of("Duration") >= 0) {
            spanColumns.push_back(columns.Of("Duration"));
        } else {
            if (columns.Of("End") >= 0) {
                endColumns.insert(endColumns.begin(), columns.Of("End"));
            }
            for (int column = 0; static_cast<size_t>(column) < width; ++column) {
                if (!columns.read.count(column) &&
                    std::find(dateColumns.begin(), dateColumns.end(), column) == dateColumns.end() &&
                    HoldsSpans(column)) {
                    spanColumns.push_back(column);
                }
            }
        }
        for (const int spans : spanColumns) {
            for (const int ends : endColumns) {
                const int order = OrderInWhichRowsAgree(spans, ends);
                if (order != 0) {
                    return FileOrder{order, false, ColumnTitle(table, ends, header), 0, std::string(),
                                     ColumnTitle(table, spans, header)};
                }
            }
        }
        return found;
    }

    // Every cell of the column, and at least one, reads as a span.
    bool HoldsSpans(int column) const
    {
        bool any = false;
        for (size_t r = firstRow; r < table.rows.size(); ++r) {
            const std::string text = TrimmedCell(table.rows[r], column);
            if (text.empty()) {
                continue;
            }
            bool recognised = false;
            axis->ParseSpanChecked(text, recognised);
            if (!recognised) {
                return false;
            }
            any = true;
        }
        return any;
    }

    // The one order of day and month in which every row's start and span give its date in the
    // end column (the moment it names, or the end of the period it names); 0 where both orders
    // or neither do. A row whose start or end reads in neither order tells nothing.
    int OrderInWhichRowsAgree(int spanColumn, int endColumn) const
    {
        const int orders[2] = {ZLDateFormatDelegate::DayMonthYear, ZLDateFormatDelegate::MonthDayYear};
        bool agree[2] = {true, true};
        const auto read = [this](const std::string& text, int order, bool end) {
            ZLColumnDateReading reading;
            reading.dayMonthOrder = order;
            return axis->ParseColumnPosition(text, end, reading);
        };
        for (size_t r = firstRow; r < table.rows.size() && (agree[0] || agree[1]); ++r) {
            const std::vector<std::string>& row = table.rows[r];
            const std::string startText = Cell(row, "Start");
            const std::string spanText = TrimmedCell(row, spanColumn);
            const std::string endText = TrimmedCell(row, endColumn);
            bool recognised = false;
            const std::unique_ptr<ZLRangeSpan> span =
                startText.empty() || endText.empty() ? nullptr : axis->ParseSpanChecked(spanText, recognised);
            if (!span || !recognised) {
                continue;
            }
            bool agrees[2] = {false, false};
            bool reads = false;
            for (int i = 0; i < 2; ++i) {
                const std::unique_ptr<ZLRangePosition> start = read(startText, orders[i], false);
                const std::unique_ptr<ZLRangePosition> moment = read(endText, orders[i], false);
                const std::unique_ptr<ZLRangePosition> periodEnd = read(endText, orders[i], true);
                reads = reads || (start && moment);
                const std::unique_ptr<ZLRangePosition> sum = start ? axis->AddSpan(start.get(), span.get()) : nullptr;
                agrees[i] = sum && ((moment && sum->GetValue() == moment->GetValue()) ||
                                    (periodEnd && sum->GetValue() == periodEnd->GetValue()));
            }
            if (reads) {
                agree[0] = agree[0] && agrees[0];
                agree[1] = agree[1] && agrees[1];
            }
        }
        return agree[0] == agree[1] ? 0 : agree[0] ? orders[0] : orders[1];
    }

    // The generator's next number in [0, 1]: 31 random bits over their largest value.
    float NextComponent() { return static_cast<float>(static_cast<double>(random() >> 1) / 2147483647.0); }

    // The name of the template's colour a Color cell gives the event. A name that differs from
    // one of the template's only in letter case is that colour. A colour the template lacks is
    // added, even when the row makes no event: a "#rrggbb" cell or a colour name of web pages
    // ("blue") as the palette colour nearest to its value, any other name with a random palette
    // colour, which the report names, so that no colour the cell does not say passes unseen.
    std::string EnsureColor(const std::string& name, size_t rowNumber)
    {
        if (name.empty() || metaTemplate.FindColorByName(name)) {
            return name;
        }
        const ZLNamedColor* sameLetters = nullptr;
        for (const auto& [id, color] : metaTemplate.GetColors()) {
            if (color && FMLibrary::EqualsIgnoreCase(color->GetName(), name) &&
                (!sameLetters || color->GetName() < sameLetters->GetName())) {
                sameLetters = color;
            }
        }
        if (sameLetters) {
            return sameLetters->GetName();
        }
        if (const std::optional<std::string> hex = ZLCsvImportSteps::ColorCellHex(name)) {
            timeline.AddNamedColor(name, FMLibrary::NearestColorName(FMLibrary::FMColor(*hex)));
            return name;
        }
        const float red = NextComponent();
        const float green = NextComponent();
        const float blue = NextComponent();
        const std::string palette = FMLibrary::NearestColorName(FMLibrary::FMColor(red, green, blue, 1.0f));
        timeline.AddNamedColor(name, palette);
        report.CellNotRead(rowNumber, "Color", name,
                           "is no colour of the template, no \"#rrggbb\" and no colour name: it was added as \"" +
                               palette + "\", a colour of its own choosing");
        return name;
    }

    // A duration or end that does not read, a negative duration, or an end before the start,
    // gives a zero span, and its cell is named with the reason.
    std::unique_ptr<ZLRangeSpan> SpanOf(const std::vector<std::string>& row, const ZLRangePosition& start,
                                        size_t rowNumber, size_t dataRow)
    {
        if (columns.Of("Duration") >= 0) {
            const std::string durationText = Cell(row, "Duration");
            // Read whole: a part left unread or a number without its unit is named, never
            // guessed at.
            ZLWholeSpanReading reading;
            auto span = durationText.empty() ? nullptr : axis->ParseWholeSpan(durationText, reading);
            if (span) {
                const auto end = axis->AddSpan(&start, span.get());
                if (!end || end->GetValue() >= start.GetValue()) {
                    return span;
                }
                report.CellNotRead(rowNumber, "Duration", durationText,
                                   "is a negative length: the event would end before it starts");
            } else if (!durationText.empty()) {
                report.CellNotRead(rowNumber, "Duration", durationText,
                                   SpanReason(reading, axis->GetTypeName() == "date"));
            }
            return axis->ParseSpan("0");
        }
        const std::string endText = Cell(row, "End");
        if (columns.Of("End") >= 0 && !endText.empty()) {
            auto end = ends.Take(*this, dataRow, endText);
            if (end && !EndsBefore(*end, start)) {
                return axis->SpanBetween(&start, end.get());
            }
            report.CellNotRead(rowNumber, "End", endText, end ? "is before the start" : EndReason(endText));
            return axis->ParseSpan("0");
        }
        // A start cell that writes a range of its own gives the event's end.
        if (auto end = starts.WrittenEnd(*this, dataRow, Cell(row, "Start"))) {
            return axis->SpanBetween(&start, end.get());
        }
        return axis->ParseSpan("0");
    }

    // An end cell of a year, a month, a week or a day ends where that period does, so an end
    // that meets the start exactly ("1065" for a start of "1066", "2024-03-04" for
    // "2024-03-05") lies wholly before it, as an earlier end does. An end to the hour, minute
    // or second is a moment, which may be the start itself.
    static bool EndsBefore(const ZLRangePosition& end, const ZLRangePosition& start)
    {
        const int precision = end.GetPrecision();
        const bool period = precision >= ZLDatePrecisionYear && precision <= ZLDatePrecisionDay;
        return end.GetValue() < start.GetValue() || (period && end.GetValue() == start.GetValue());
    }

    // Why an end cell gives no position; never empty, so that every named cell says why.
    std::string EndReason(const std::string& text)
    {
        const std::string why = ends.WhyNot(*this, text);
        if (!why.empty()) {
            return why;
        }
        // The words files write for an end not yet come: the timeline keeps none.
        for (const char* open : {"ongoing", "present", "current", "continuing", "open", "to date", "to present"}) {
            if (FMLibrary::EqualsIgnoreCase(text, open)) {
                return "is no date: the timeline keeps no open end, so the event is a moment; write the day it "
                       "ends";
            }
        }
        return "is no date";
    }

    // The row, or a copy of it in which each cell read that the timeline could not store as one
    // text is empty: such a cell is left out, named by its row and column, so that the import
    // never leaves a timeline that cannot be saved.
    const std::vector<std::string>& StorableCells(const std::vector<std::string>& row, size_t rowNumber)
    {
        longColumns.clear();
        for (const auto& [column, option] : columns.read) {
            const auto index = static_cast<size_t>(column);
            // A text is stored in at most six bytes for each of its own.
            if (index >= row.size() || row[index].size() <= limits.maxTextBytes / 6) {
                continue;
            }
            // Named by the size of the cell's own text, which the user can check.
            const std::string_view text = ZLCsvImportSteps::TrimmedText(row[index]);
            ErrorReport tooLong;
            if (!limits.AllowsStoredText("the cell", text.size(), StoredLength(text), tooLong)) {
                longColumns.push_back(column);
                report.CellLeftOut(rowNumber, ColumnLetters(index + 1), option, tooLong.message);
            }
        }
        if (longColumns.empty()) {
            return row;
        }
        storable.clear();
        for (size_t index = 0; index < row.size(); ++index) {
            const bool leftOut = std::find(longColumns.begin(), longColumns.end(), static_cast<int>(index)) !=
                                 longColumns.end();
            storable.push_back(leftOut ? std::string() : row[index]);
        }
        return storable;
    }

    // The length of a trimmed cell as the timeline stores it, escapes included; never shorter
    // than the text, which is all a text already past the bound needs.
    std::size_t StoredLength(std::string_view cell) const
    {
        if (cell.size() > limits.maxTextBytes) {
            return cell.size();
        }
        std::string stored;
        WriteStyledJsonText(Json::Value(cell.data(), cell.data() + cell.size()), stored);
        return FMLibrary::LongestJsonString(stored);
    }

    bool LeftOut(const char* option) const
    {
        return std::find(longColumns.begin(), longColumns.end(), columns.Of(option)) != longColumns.end();
    }

    // Why a row whose cells run on past the header's columns is left out; empty for a row that
    // fits. Text past the last column means the row's cells stand in other columns than their
    // headers say (a cell holding the separator without its quotes), so none of them is taken
    // for what its column holds. Empty cells there, as spreadsheets write them, change nothing.
    std::string CellsPastTheHeader(const std::vector<std::string>& row) const
    {
        const size_t width = table.rows.front().size();
        if (!header || row.size() <= width) {
            return std::string();
        }
        for (size_t index = width; index < row.size(); ++index) {
            const std::string text = TrimmedCell(row, static_cast<int>(index));
            if (!text.empty()) {
                return "it has text past the header's " + std::to_string(width) +
                       (width == 1 ? " column" : " columns") + " (\"" + text + "\" in column " +
                       ColumnLetters(index + 1) + "): a cell holding the separator may lack its quotes";
            }
        }
        return std::string();
    }

    void ImportRow(const std::vector<std::string>& fileRow, size_t rowNumber, size_t dataRow)
    {
        if (const std::string ragged = CellsPastTheHeader(fileRow); !ragged.empty()) {
            report.RowLeftOut(rowNumber, ragged);
            return;
        }
        const std::vector<std::string>& row = StorableCells(fileRow, rowNumber);
        std::string colorName = Cell(row, "Color");
        if (colorName.empty()) {
            colorName = defaultColorName;
        }
        colorName = EnsureColor(colorName, rowNumber);

        const std::string title = Cell(row, "Title");
        const std::string startText = Cell(row, "Start");
        if (title.empty()) {
            report.RowLeftOut(rowNumber, LeftOut("Title") ? "the title is too long" : "the title is empty");
            return;
        }
        if (startText.empty()) {
            report.RowLeftOut(rowNumber, LeftOut("Start") ? "the start is too long" : "the start is empty");
            return;
        }
        std::unique_ptr<ZLRangePosition> start = axis ? starts.Take(*this, dataRow, startText) : nullptr;
        if (!start) {
            const std::string why = axis ? starts.WhyNot(*this, startText) : std::string();
            // A text that reads as no date at all still says what would read.
            report.RowLeftOut(rowNumber, "the start \"" + startText + "\" " +
                                             (why.empty() ? "could not be read: it is no date in a form the import "
                                                            "reads, such as \"5 March 1850\" or \"1850-03-05\""
                                                          : why));
            return;
        }
        if (ends.LeavesOut(dataRow)) {
            const std::string endText = Cell(row, "End");
            report.RowLeftOut(rowNumber, "the end \"" + endText + "\" " + ends.WhyNot(*this, endText));
            return;
        }
        std::unique_ptr<ZLRangeSpan> span = SpanOf(row, *start, rowNumber, dataRow);
        ZLEvent* event = timeline.CreateEvent(title, colorName, Guid(), false, std::move(start), std::move(span),
                                              Json::Value(), axis, true);
        if (!event) {
            report.RowLeftOut(rowNumber, "no event could be made of it");
            return;
        }
        const Guid id = event->GetId();
        created.push_back(id);
        titles[title] = id;
        const std::string uniqueId = Cell(row, "Unique ID");
        if (!uniqueId.empty()) {
            uniqueIds[uniqueId] = id;
        }
        const std::string parent = Cell(row, "Parent");
        if (!parent.empty()) {
            parentTexts.push_back(ParentCell{id, parent, rowNumber});
        }
        const std::string idText = id.ToString();
        AddTags(row, idText);
        SetValues(row, idText, rowNumber);
        Relate(row, idText, rowNumber);
        AddLinks(row, idText);
    }

    void AddTags(const std::vector<std::string>& row, const std::string& idText)
    {
        const std::string cell = Cell(row, "Tags");
        if (columns.Of("Tags") < 0 || cell.empty()) {
            return;
        }
        for (const std::string& piece : SplitCell(cell, separators)) {
            document.AddTags(idText, piece);
        }
    }

    void SetValues(const std::vector<std::string>& row, const std::string& idText, size_t rowNumber)
    {
        for (const auto& [column, property] : columns.properties) {
            const std::string cell = TrimmedCell(row, column);
            if (cell.empty()) {
                continue;
            }
            const std::string propertyId = property->GetId().ToString();
            if (property->GetType().kind != ZLPropertyType::kBooleanKind) {
                document.SetEventsValueFromText(idText, cell, propertyId);
                continue;
            }
            // A tick column's marks are yes; a text that says neither is named and sets
            // nothing, where the property's own reading would take it for no.
            const std::optional<bool> yes = ZLCsvImportSteps::ReadYesNo(cell);
            if (!yes) {
                report.CellNotRead(rowNumber, property->GetName(), cell, "is neither yes nor no");
                continue;
            }
            document.SetEventsValueFromText(idText, *yes ? "Yes" : "No", propertyId);
        }
    }

    void Relate(const std::vector<std::string>& row, const std::string& idText, size_t rowNumber)
    {
        for (const auto& [column, role] : columns.roles) {
            const std::string cell = TrimmedCell(row, column);
            if (cell.empty()) {
                continue;
            }
            for (const std::string& name : SplitCell(cell, separators)) {
                if (!ZLCsvImportSteps::RelateEntityByName(document, idText, name, *role, entities)) {
                    report.CellNotRead(rowNumber, role->GetName(), name);
                }
            }
        }
    }

    void AddLinks(const std::vector<std::string>& row, const std::string& idText)
    {
        const std::string cell = Cell(row, "Links");
        if (columns.Of("Links") < 0 || cell.empty()) {
            return;
        }
        for (std::string piece : SplitCell(cell, separators)) {
            FMLibrary::ReplaceAll(piece, "%7C", "|");
            document.AddExternalLink(idText, LinkAddress(piece), piece);
        }
    }

    // A web address written without its scheme, as people write them ("www.example.com"),
    // is that web page, not a file of that name.
    static std::string LinkAddress(const std::string& piece)
    {
        const bool web = piece.size() > 4 && FMLibrary::EqualsIgnoreCase(std::string_view(piece).substr(0, 4), "www.");
        return web ? "http://" + piece : piece;
    }

    // A row that made no event keeps its unique id, so that no Parent cell naming that row
    // is taken for another row of that title.
    void NoteLeftOutId(const std::vector<std::string>& row, size_t rowNumber)
    {
        const std::string uniqueId = Cell(row, "Unique ID");
        if (!uniqueId.empty()) {
            leftOutIds.emplace(uniqueId, rowNumber);
        }
    }

    // The event a Parent cell names: the row whose unique id it is before any row of that
    // title, as an export writes each parent as its id ("2") and a title may be a number too,
    // also where that row made no event. Null, with why, when it names none.
    const Guid* NamedEvent(const std::string& text, std::string& why) const
    {
        auto found = uniqueIds.find(text);
        if (found != uniqueIds.end()) {
            return &found->second;
        }
        auto leftOut = leftOutIds.find(text);
        if (leftOut != leftOutIds.end()) {
            why = "names row " + std::to_string(leftOut->second) + ", which was left out";
            return nullptr;
        }
        // A title that several rows share names none of them: the child would go under
        // whichever came last, and stretch it over dates it never asked for.
        auto rows = titleRows.find(text);
        if (rows != titleRows.end() && rows->second.size() > 1) {
            why = "is the title of rows " + RowList(rows->second) + ": give the parent a unique id and name that";
            return nullptr;
        }
        found = titles.find(text);
        if (found != titles.end()) {
            return &found->second;
        }
        if (rows != titleRows.end()) {
            why = "names row " + std::to_string(rows->second.front()) + ", which was left out";
            return nullptr;
        }
        why = "names no event of the file";
        return nullptr;
    }

    // "2, 5 and 9"; of a long list the first few and how many more, so that a title that a
    // thousand rows share does not fill the report a thousand times over.
    static std::string RowList(const std::vector<size_t>& rows)
    {
        constexpr size_t kMost = 6;
        const size_t shown = rows.size() > kMost ? kMost - 1 : rows.size();
        std::string list;
        for (size_t i = 0; i < shown; ++i) {
            list += (i == 0 ? "" : i + 1 == rows.size() ? " and " : ", ") + std::to_string(rows[i]);
        }
        if (shown < rows.size()) {
            list += " and " + GroupedDigits(rows.size() - shown) + " more";
        }
        return list;
    }

    // The top of the events placed above this one (itself where none is). Each link walked is
    // shortened to the top, so that a long chain of parents is walked about once in all.
    static Guid TopOf(Guid id, std::map<Guid, Guid>& tops)
    {
        std::vector<Guid> walked;
        for (auto up = tops.find(id); up != tops.end(); up = tops.find(id)) {
            walked.push_back(id);
            id = up->second;
        }
        for (const Guid& on : walked) {
            tops[on] = id;
        }
        return id;
    }

    // Why a child may not go under the parent it names: its own row, or a row that already
    // comes under it through the parents placed before, which would make a loop. Empty when
    // it may. A child has one parent cell, so it is the top of its own events until placed.
    std::string LoopReason(const Guid& child, const Guid& parent, const std::map<Guid, Guid>& placed,
                           std::map<Guid, Guid>& tops) const
    {
        if (child == parent) {
            return "names its own row";
        }
        if (TopOf(parent, tops) != child) {
            return std::string();
        }
        std::vector<size_t> loop = {RowOfEvent(child)};
        for (Guid at = parent; at != child; at = placed.at(at)) {
            loop.push_back(RowOfEvent(at));
        }
        loop.push_back(RowOfEvent(child));
        return "makes a loop of parents (rows " + RowList(loop) + ")";
    }

    size_t RowOfEvent(const Guid& id) const
    {
        auto found = rowOf.find(id);
        return found == rowOf.end() ? 0 : found->second;
    }

    // Parents resolve after all rows, so a row may name one that comes later. They are applied
    // in the order of the rows, never of the events' random ids, so that one file always
    // imports the same way, also where two rows name each other.
    void ApplyParents()
    {
        std::vector<std::pair<Guid, Guid>> parentOf;
        std::map<Guid, Guid> placed;
        std::map<Guid, Guid> tops;
        std::map<Guid, std::vector<const ZLEvent*>> childrenOf;
        for (const ParentCell& cell : parentTexts) {
            std::string why;
            const Guid* parentId = NamedEvent(cell.text, why);
            if (!parentId) {
                report.CellNotRead(cell.row, "Parent", cell.text, why);
                continue;
            }
            // Placed in row order: the link that would close a loop is the one named.
            why = LoopReason(cell.child, *parentId, placed, tops);
            if (!why.empty()) {
                report.CellNotRead(cell.row, "Parent", cell.text, why);
                continue;
            }
            placed.emplace(cell.child, *parentId);
            tops[cell.child] = *parentId;
            parentOf.emplace_back(cell.child, *parentId);
            childrenOf[*parentId].push_back(timeline.GetEvent(cell.child));
        }
        std::map<Guid, bool> preserve;
        for (const auto& [parentId, children] : childrenOf) {
            const ZLEvent* parent = timeline.GetEvent(parentId);
            preserve[parentId] = parent && ReachesBeyondChildren(*parent, children, *axis);
        }
        // Each parent is placed once, after all its children joined it, instead of once per child.
        ChildrenBatch batch(timeline);
        for (const auto& [id, parentId] : parentOf) {
            document.MoveEventsToParent(id.ToString(), parentId.ToString(), preserve[parentId]);
        }
    }

    // Holds the timeline's children batch for as long as it lives, on every way out.
    class ChildrenBatch {
    public:
        explicit ChildrenBatch(ZLTimeline& timeline) : timeline(timeline) { timeline.BeginChildrenBatch(); }
        ~ChildrenBatch() { timeline.EndChildrenBatch(); }
        ChildrenBatch(const ChildrenBatch&) = delete;
        ChildrenBatch& operator=(const ChildrenBatch&) = delete;

    private:
        ZLTimeline& timeline;
    };

    ZLDocument& document;
    ZLTimeline& timeline;
    const ZLTemplate& metaTemplate;
    ZLRangeProperty* axis;
    const ZLCsvTable& table;
    const ImportColumns& columns;
    const std::string separators;
    size_t firstRow = 0;
    bool header = false;
    std::optional<FileOrder> fileOrder;
    DateColumn starts;
    DateColumn ends;
    std::mt19937 random;
    ZLCsvImportSteps::EntityIndex entities;
    // The order of day and month the user gave for this import; 0 for none.
    int givenOrder = 0;
    std::string defaultColorName;
    std::vector<Guid> created;
    // Unique ids and titles of the created events; a later event with a key takes it over.
    std::map<std::string, Guid> uniqueIds;
    std::map<std::string, Guid> titles;
    // Unique ids of the rows that made no event, each with its first such row.
    std::map<std::string, size_t> leftOutIds;
    // Each title with the rows that give it, made or left out; each event with its row.
    std::map<std::string, std::vector<size_t>> titleRows;
    std::map<Guid, size_t> rowOf;
    // A row's Parent cell, kept in row order until every row is made.
    struct ParentCell {
        Guid child;
        std::string text;
        size_t row = 0;
    };
    std::vector<ParentCell> parentTexts;
    const FMLibrary::FMTextLimits limits;
    // The columns of the row being imported whose cells were too long to store, and the row
    // without them.
    std::vector<int> longColumns;
    std::vector<std::string> storable;
    ZLCsvImportReport& report;
};

}

void ZLDocument::ImportCsv(const std::string& mapping, bool commaSplit, bool pipeSplit)
{
    auto group = OpenEventGroup();
    CsvImportReport = ZLCsvImportReport();
    if (!Timeline || !ViewManager || !GetMetaTemplate()) {
        return;
    }
    ZLCsvImportSteps::BatchGuard batch(ViewManager.get());
    std::vector<Guid> created;
    // The mapping and the file are outside input: nothing they hold may throw out of here.
    try {
        Json::Value json;
        if (!ParseJsonText(mapping, json)) {
            CsvImportReport.error.Fail(ZLCsvImportReport::kMappingNotJson, "The column mapping is not valid JSON");
            return;
        }
        const std::map<std::string, std::string> optionColumns = ReadMapping(json, CsvImportReport);
        const size_t firstRow = CsvHasHeader ? 1 : 0;
        // One row past the limit tells a file too large; the rest of it is never read.
        ZLCsvTable table;
        const bool read = ReadCsvRows(CsvImportPath, CsvDelimiter, CsvHasHeader, firstRow + CsvImportRowLimit + 1,
                                      table, CsvImportReport.error);
        if (CsvRowsRead) {
            CsvRowsRead(table);
        }
        if (read && !table.rows.empty()) {
            const ZLCsvRows& rows = table.rows;
            const size_t dataRows = rows.size() - std::min(firstRow, rows.size());
            // A file beyond what one import can hold is refused before anything changes.
            if (dataRows > CsvImportRowLimit) {
                CsvImportReport.error.Fail(ZLCsvImportReport::kTooManyRows,
                                           "The file \"" + FMLibrary::GetLastPathComponent(CsvImportPath) +
                                               "\" has more than " + GroupedDigits(CsvImportRowLimit) +
                                               " rows; at most " + GroupedDigits(CsvImportRowLimit) +
                                               " can be imported at once");
                return;
            }
            CsvImportReport.rowCount = dataRows;
            const std::string semicolons = SemicolonSeparatedNote(rows.front(), CsvDelimiter);
            if (!semicolons.empty()) {
                CsvImportReport.FileNote(semicolons);
            }
            const ColumnOptions options(optionColumns);
            ReportMapping(optionColumns, options, rows.front(), CsvHasHeader, *GetMetaTemplate(), CsvImportReport);
            const ImportColumns columns =
                RecogniseColumns(AssignOptions(rows.front(), CsvHasHeader, options), *GetMetaTemplate());
            if (columns.Of("Title") >= 0 && columns.Of("Start") >= 0) {
                std::string separators = std::string(commaSplit ? "," : "") + (pipeSplit ? "|" : "");
                CsvImportRun run(*this, table, columns, std::move(separators),
                                 CsvImportSeed ? CsvImportSeed() : ClockSeed(), CsvImportReport);
                run.Run(firstRow, CsvHasHeader);
                created = run.Created();
            }
        }
    } catch (const std::bad_alloc&) {
        // What was made before stays one step to undo; the report says the import stopped.
        CsvImportReport.error.Fail(ErrorReport::kOutOfMemory, "not enough memory to import the CSV file");
    } catch (const std::exception& exception) {
        FMLibrary::WriteConsoleLine("Could not import CSV file: " + std::string(exception.what()));
    }
    CsvImportReport.importedCount = created.size();
    batch.End();
    ViewManager->SetSelectedEventIds(created);
}

void ZLDocument::ImportCsvRows(const std::vector<std::vector<std::string>>& rows,
                               const std::vector<std::string>& columnNames)
{
    auto group = OpenEventGroup();
    if (Timeline) {
        Timeline->ImportCsvRows(rows, columnNames);
    }
}
