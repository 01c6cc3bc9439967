/*
 * Words what a CSV import tells the user. Each reporting method builds one finished English line
 * at once and appends it to one of five private lists, so nothing but text is kept of a finding.
 * The row counts and the error are public members that this code only reads: Summary makes its
 * line from the counts, and Details joins the error and the lists. Lines keep the order of the
 * calls within a list, and no call looks for a line that is already there.
 */
#include "Document/Csv/ZLCsvImportReport.h"

namespace {

// The text goes in as it stands: a quote inside it is not doubled, so the result is for reading
// and not for writing back as a CSV cell.
std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}


}

void ZLCsvImportReport::FileNote(const std::string& line)
{
    fileNotes.push_back(line);
}

void ZLCsvImportReport::ColumnMissing(const std::string& option, const std::string& column)
{
    // An empty column leaves only the option to name: "Title" with "" gives: the mapping names no
    // column for "Title". Otherwise only the column is named.
    mappingNotes.push_back(column.empty() ? "the mapping names no column for " + Quoted(option)
                                          : "the file has no column " + Quoted(column));
}

void ZLCsvImportReport::EntryNotText(std::size_t entry, const std::string& key)
{
    // The article follows the key: "option" takes "an", every other key "a", as in: entry 2 has a
    // "header" that is not a text.
    mappingNotes.push_back("the mapping's entry " + std::to_string(entry) + " has " + (key == "option" ? "an " : "a ") +
                           Quoted(key) + " that is not a text");
}

void ZLCsvImportReport::ColumnTaken(const std::string& option, const std::string& column, const std::string& takenBy)
{
    // An empty takenBy stands for an entry that names the column but no option, so words take the
    // place of a quoted name.
    mappingNotes.push_back("the column " + Quoted(column) + " is read as " +
                           (takenBy.empty() ? "nothing (an entry names it without an option)" : Quoted(takenBy)) +
                           ", not as " + Quoted(option));
}

void ZLCsvImportReport::OptionUnknown(const std::string& option)
{
    mappingNotes.push_back("the mapping option " + Quoted(option) + " is no field, property or role");
}

void ZLCsvImportReport::FieldUnmapped(const std::string& option)
{
    mappingNotes.push_back("no column is mapped to " + Quoted(option));
}

void ZLCsvImportReport::ColumnOrderShown(const std::string& column, const std::string& order, std::size_t row,
                                         const std::string& text, const std::string& otherColumn)
{
    // With row 4, the text 25/02/2020 and the other column End, the line closes: as row 4 of the
    // column "End" shows ("25/02/2020"). Without another column the row is the column's own.
    columnNotes.push_back("the dates of the column " + Quoted(column) + " that read both ways are read " + order +
                          ", as row " + std::to_string(row) +
                          (otherColumn.empty() ? "" : " of the column " + Quoted(otherColumn)) + " shows (" +
                          Quoted(text) + ")");
}

void ZLCsvImportReport::ColumnOrderPreferred(const std::string& column, const std::string& order,
                                             bool otherColumnsShowBoth)
{
    columnNotes.push_back("the dates of the column " + Quoted(column) + " that read both ways are read " + order +
                          ", the preferred order: " +
                          (otherColumnsShowBoth ? "the file's other dates show both orders"
                                                : "no date of the file shows its order"));
}

void ZLCsvImportReport::ColumnOrderGiven(const std::string& column, const std::string& order,
                                         const std::string& option)
{
    // The option is put in unquoted, so it must read well as a bare word, such as --day-first.
    columnNotes.push_back("the dates of the column " + Quoted(column) + " that read both ways are read " + order +
                          ", as " + option + " gives");
}

void ZLCsvImportReport::ColumnOrderUntold(const std::string& column, OrderUntold why)
{
    // The last branch serves NoneShows and would also take a value added to the enum later, so a
    // new reason needs its own case here.
    const char* because = why == OrderUntold::ColumnShowsBoth ? "its own dates show both orders"
                          : why == OrderUntold::FileShowsBoth ? "the file's other dates show both orders"
                                                              : "no date of the file shows its order";
    columnNotes.push_back("the dates of the column " + Quoted(column) +
                          " that read both ways are left out with their rows, as " + because +
                          " and no date order is chosen: give the order with --day-first or --month-first, or "
                          "choose the preferred date order");
}

void ZLCsvImportReport::ColumnOrderAgreed(const std::string& column, const std::string& order,
                                          const std::string& spanColumn, const std::string& endColumn)
{
    columnNotes.push_back("the dates of the column " + Quoted(column) + " that read both ways are read " + order +
                          ", the one order in which each row's start and " + Quoted(spanColumn) + " give its " +
                          Quoted(endColumn));
}

void ZLCsvImportReport::ColumnOrdersMixed(const std::string& column, std::size_t dayFirstRow,
                                          const std::string& dayFirstText, std::size_t monthFirstRow,
                                          const std::string& monthFirstText, const std::string& order)
{
    // The day-first row and text come before the month-first pair. Both pairs have the same types,
    // so the compiler does not notice when a caller swaps them.
    columnNotes.push_back("the column " + Quoted(column) + " holds dates day first (row " +
                          std::to_string(dayFirstRow) + ": " + Quoted(dayFirstText) + ") and month first (row " +
                          std::to_string(monthFirstRow) + ": " + Quoted(monthFirstText) + "): it is read " + order +
                          ", the preferred order");
}

void ZLCsvImportReport::RowLeftOut(std::size_t row, const std::string& reason)
{
    rowsLeftOut.push_back("row " + std::to_string(row) + ": " + reason);
}

void ZLCsvImportReport::CellNotRead(std::size_t row, const std::string& option, const std::string& text,
                                    const std::string& reason)
{
    // The reason is joined with a blank and no punctuation, so it must read on from the cell: row
    // 3, End: '1 May' is before the start.
    cellsNotRead.push_back("row " + std::to_string(row) + ", " + option + ": '" + text + "'" +
                           (reason.empty() ? "" : " " + reason));
}

void ZLCsvImportReport::CellLeftOut(std::size_t row, const std::string& column, const std::string& option,
                                    const std::string& reason)
{
    // Shares the list of CellNotRead, so both kinds of line stay in the order in which the cells
    // were reported.
    cellsNotRead.push_back("row " + std::to_string(row) + ", column " + column + " (" + option + "): " + reason);
}

std::string ZLCsvImportReport::Summary() const
{
    // The file's row count decides between singular and plural, not the imported count: "0 of 1
    // row imported", but "1 of 2 rows imported".
    return std::to_string(importedCount) + " of " + std::to_string(rowCount) +
           (rowCount == 1 ? " row imported" : " rows imported");
}

std::vector<std::string> ZLCsvImportReport::Details() const
{
    std::vector<std::string> lines;
    // An error does not end the list: ReadCsvRows can hand over rows together with an error of
    // code 6, so the notes below may still have something to say.
    if (error.code != 0) {
        lines.push_back(error.message);
    }
    // The order is fixed here, whatever the order of the calls: from the whole file through
    // mapping and columns down to rows and single cells. The lists are copied, so Details may be
    // called again.
    lines.insert(lines.end(), fileNotes.begin(), fileNotes.end());
    lines.insert(lines.end(), mappingNotes.begin(), mappingNotes.end());
    lines.insert(lines.end(), columnNotes.begin(), columnNotes.end());
    lines.insert(lines.end(), rowsLeftOut.begin(), rowsLeftOut.end());
    lines.insert(lines.end(), cellsNotRead.begin(), cellsNotRead.end());
    return lines;
}
