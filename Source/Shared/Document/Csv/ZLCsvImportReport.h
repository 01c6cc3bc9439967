#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "Library/ErrorReport.h"

// What the last CSV import of a document did with its file, for the user: the window's
// closing alert and the program's standard error read the same record. Rows are counted as
// the file's rows, the first being row 1 (the header row, when there is one), as a
// spreadsheet numbers them: blank lines count.
class ZLCsvImportReport {
public:
    // Why a second step read nothing, beside the reader's codes (5 to 7): the mapping is no
    // JSON, or the file holds more rows than one import takes.
    static constexpr int kMappingNotJson = 2;
    static constexpr int kTooManyRows = 10;

    // Why the file gave no rows at all (the reader's code and message); code 0 when it read.
    ErrorReport error;
    // The file's data rows (a header row not counted) and the events they became.
    std::size_t rowCount = 0;
    std::size_t importedCount = 0;

    // What the file's own form keeps the import from reading ("its cells are separated by
    // semicolons ..."), said before anything else.
    void FileNote(const std::string& line);
    // A mapping entry whose column the file does not have; an empty name is an entry that
    // names no column.
    void ColumnMissing(const std::string& option, const std::string& column);
    // A mapping entry (the first being 1) whose "option" or "header" is there but no text.
    void EntryNotText(std::size_t entry, const std::string& key);
    // A mapping option whose column another option takes: a column holds one option.
    void ColumnTaken(const std::string& option, const std::string& column, const std::string& takenBy);
    // A mapping option that is no field, property or role.
    void OptionUnknown(const std::string& option);
    // A field the mapping gives no column, though no event can be made without it.
    void FieldUnmapped(const std::string& option);
    // A row that made no event, and why ("the title is empty").
    void RowLeftOut(std::size_t row, const std::string& reason);
    // A cell of an imported row that could not be read and was left out of its event; the
    // reason, when given, follows the cell ("is before the start").
    void CellNotRead(std::size_t row, const std::string& option, const std::string& text,
                     const std::string& reason = std::string());
    // A cell left out whatever it holds, named by its column's letters ("B") and option, with
    // the reason instead of its text: "row 3, column B (Title): the cell holds a text of ...".
    void CellLeftOut(std::size_t row, const std::string& column, const std::string& option,
                     const std::string& reason);

    // A date column's numeric dates that read both ways ("01/02/2020") read in the order
    // ("day first") that the row's text shows, in this column or, when named, in the file's
    // other date column.
    void ColumnOrderShown(const std::string& column, const std::string& order, std::size_t row,
                          const std::string& text, const std::string& otherColumn);
    // ... read in the preferred order, as none of the file's dates shows one, or as the file's
    // other date columns show both.
    void ColumnOrderPreferred(const std::string& column, const std::string& order, bool otherColumnsShowBoth);
    // ... read in the order ("day first") that the user gave for this import (option).
    void ColumnOrderGiven(const std::string& column, const std::string& order, const std::string& option);
    // Why nothing tells the order of a column's dates that read both ways.
    enum class OrderUntold { NoneShows, FileShowsBoth, ColumnShowsBoth };
    // ... left out, with their rows, as nothing tells their order: the user is to give it.
    void ColumnOrderUntold(const std::string& column, OrderUntold why);
    // ... read in the one order in which each row's start and its span in spanColumn give its
    // end in endColumn.
    void ColumnOrderAgreed(const std::string& column, const std::string& order, const std::string& spanColumn,
                           const std::string& endColumn);
    // A date column whose cells show both orders, each by its first row: it is read in the
    // preferred order, and the rows that do not read so are named with them.
    void ColumnOrdersMixed(const std::string& column, std::size_t dayFirstRow, const std::string& dayFirstText,
                           std::size_t monthFirstRow, const std::string& monthFirstText, const std::string& order);

    // "46 of 47 rows imported": the file's rows that became events, whatever else the import
    // made for them (a parent's "Start of" and "End of" events).
    std::string Summary() const;
    // One line for each thing that was left out, every row and cell named, so that the user can
    // find each; empty when every row and cell came through.
    std::vector<std::string> Details() const;

private:
    std::vector<std::string> fileNotes;
    std::vector<std::string> mappingNotes;
    std::vector<std::string> columnNotes;
    std::vector<std::string> rowsLeftOut;
    std::vector<std::string> cellsNotRead;
};
