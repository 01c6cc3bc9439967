#pragma once

#include <string>
#include <string_view>
#include <vector>

struct ErrorReport;

// The reader under every CSV import: delimited text into rows of cell texts. It knows no
// headers or columns; the imports give the cells their meaning. A row never has zero cells,
// and rows keep the lengths the text gives them. Failures fill the error and leave earlier
// content of the error alone on success.

using ZLCsvRows = std::vector<std::vector<std::string>>;

// The file's bytes as they are, checked to be UTF-8, then parsed. Code 7 when the file does
// not open, 5 when it is not UTF-8; the rows are left as they were in both cases.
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
