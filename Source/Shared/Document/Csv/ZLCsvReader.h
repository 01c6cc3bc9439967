#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct ErrorReport;

// The reader under every CSV import: delimited text into rows of cell texts. It knows no
// headers or columns; the imports give the cells their meaning. A row never has zero cells,
// and rows keep the lengths the text gives them. Failures fill the error and leave earlier
// content of the error alone on success.

using ZLCsvRows = std::vector<std::vector<std::string>>;

// The file's bytes as they are, checked to be UTF-8 to the last byte (a zero byte fails), then
// parsed. Code 7 when the file does not open, 5 "File is not valid UTF-8" when it is not UTF-8
// text, followed by what its bytes show (FMUtf8Check::Why: ": it may be UTF-16 text: every
// other byte is zero"); the rows are left as they were in both cases.
bool ReadCsvFile(const std::string& path, char delimiter, ZLCsvRows& rows, ErrorReport& error);

// Empties the rows, then tokenizes. A leading UTF-8 byte-order mark is dropped; blank lines
// give no row; leading blanks and tabs of a cell are dropped, trailing ones stay; quotes
// enclose delimiters, line ends and doubled quotes; zero bytes are dropped everywhere. False
// with code 6 "Missing delimiter after field: " and the quoted cell's text when anything but a
// line end or the delimiter follows a closing quote, and with code 6 "Missing closing quote of
// the field that begins on line <n>" when the text ends inside quotes; the rows ended before
// the failing line stay.
bool ParseCsvText(std::string_view text, char delimiter, ZLCsvRows& rows, ErrorReport& error);

// The whole file, unchecked; empty with code 7 when it cannot be read.
std::string ReadWholeFile(const std::string& path, ErrorReport& error);

// The rows an import takes from a file, and where each stands in it.
struct ZLCsvTable {
    ZLCsvRows rows;
    // Each row's 1-based number among the file's rows, as a spreadsheet numbers them: rows of
    // empty cells that were passed over count, and so do blank lines; line ends inside quotes
    // do not, and a CR LF ends one line.
    std::vector<std::size_t> numbers;
};

// Tokenizes a text given in pieces, as ParseCsvText does the whole, keeping only the rows an
// import takes: the first row when it names the columns, whatever it holds, and every row
// with some text. Rows of empty cells only, which spreadsheets leave after their data, are
// passed over. It reads no further once it holds `most` rows, so a text of any length costs
// at most that many rows; asked to check the rest, it reads on to the end without keeping
// more, so a fault anywhere in the text is still found. The bytes it reads are checked to be
// UTF-8 as they come, a zero byte failing as in ReadCsvFile.
class ZLCsvRowReader {
public:
    ZLCsvRowReader(char delimiter, bool firstRowNamesColumns, std::size_t most, bool checkRest = false);
    ~ZLCsvRowReader();
    ZLCsvRowReader(const ZLCsvRowReader&) = delete;
    ZLCsvRowReader& operator=(const ZLCsvRowReader&) = delete;

    // The next piece of the text; ignored once the reader is full. False on a fault: code 5 as
    // from ReadCsvFile, or code 6 as from ParseCsvText, whichever the text holds first.
    bool Feed(std::string_view bytes, ErrorReport& error);
    // The end of the text: the last row, or code 5 or 6 for a text that ends inside a
    // character or inside quotes. Nothing more is read when the reader is full.
    bool Finish(ErrorReport& error);
    // Whether it holds `most` rows and reads no more (never while it checks the rest).
    bool Full() const;
    ZLCsvTable& Table();

private:
    struct Work;
    std::unique_ptr<Work> work;
};

// The file read a block at a time through a ZLCsvRowReader; the table gets its rows on
// success and on a fault of the text (code 6). Code 7 "Could not open file for reading: "
// and the path when the file does not open or read, 5 when what was read is not UTF-8; the
// table is left as it was in both cases.
bool ReadCsvRows(const std::string& path, char delimiter, bool firstRowNamesColumns, std::size_t most,
                 ZLCsvTable& table, ErrorReport& error, bool checkRest = false);

// What the import says of a file whose first row holds ";" but no "," and is one cell: its
// cells are separated by semicolons, as spreadsheets set to German or French save them, which
// the import does not read. Empty for any other first row.
std::string SemicolonSeparatedNote(const std::vector<std::string>& firstRow, char delimiter);
