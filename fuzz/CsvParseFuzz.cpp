// Arbitrary bytes through the CSV tokenizer with both delimiters. A text that parses gives no
// empty row and no zero byte in a cell, and its rows written back with every cell quoted parse
// to the same rows; a text that fails says which quoted cell lacked its delimiter or its
// closing quote. The same bytes given to the import's row reader in small pieces give the
// parsed rows that hold text (and the first), up to as many as it was asked for, numbered as
// when the text comes in one piece (rising, never below a row's place among the parsed rows
// nor past the lines of the text); or the same fault; or, for bytes that are not UTF-8 text
// (a zero byte among them), code 5 or the quote's fault that came first.
#include "Document/Csv/ZLCsvReader.h"
#include "Library/ErrorReport.h"
#include "Library/FMStringUtilities.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

std::string Quoted(const ZLCsvRows& rows, char delimiter)
{
    std::string text;
    for (const auto& row : rows) {
        for (size_t i = 0; i < row.size(); ++i) {
            if (i > 0)
                text += delimiter;
            text += '"';
            for (char c : row[i]) {
                text += c;
                if (c == '"')
                    text += '"';
            }
            text += '"';
        }
        text += '\n';
    }
    return text;
}

bool HasText(const std::vector<std::string>& row)
{
    return std::any_of(row.begin(), row.end(), [](const std::string& cell) { return !cell.empty(); });
}

// The row reader against the whole parse of the same text.
void ReadInPieces(const std::string& text, char delimiter, const ZLCsvRows& parsed, const ErrorReport& parseError)
{
    const size_t pieceSize = 1 + text.size() % 7;
    const bool firstRowNamesColumns = text.size() % 2 == 0;
    const size_t most = text.size() % 5;
    ZLCsvRowReader reader(delimiter, firstRowNamesColumns, most);
    ErrorReport error;
    bool ok = true;
    for (size_t at = 0; ok && at < text.size(); at += pieceSize)
        ok = reader.Feed(std::string_view(text).substr(at, pieceSize), error);
    ok = ok && reader.Finish(error);
    const ZLCsvTable& table = reader.Table();
    Check(table.rows.size() == table.numbers.size() && table.rows.size() <= most);
    Check(!ok || reader.Full() == (table.rows.size() == most));
    FMLibrary::FMUtf8Check utf8;
    if (!utf8.Add(text) || !utf8.End()) {
        Check(ok ? error.code == 0 : error.code == 5 || error.code == 6);
        return;
    }
    // The numbers of the text read in one piece, which the pieces must not change.
    ZLCsvRowReader whole(delimiter, firstRowNamesColumns, parsed.size() + 1);
    ErrorReport wholeError;
    if (whole.Feed(text, wholeError))
        whole.Finish(wholeError);
    const size_t lines = 1 + static_cast<size_t>(std::count_if(text.begin(), text.end(),
                                                                [](char c) { return c == '\r' || c == '\n'; }));
    ZLCsvTable expected;
    for (size_t i = 0, kept = 0; i < parsed.size() && expected.rows.size() < most; ++i) {
        if ((i == 0 && firstRowNamesColumns) || HasText(parsed[i])) {
            Check(kept < whole.Table().numbers.size());
            const size_t number = whole.Table().numbers[kept++];
            Check(number >= i + 1 && number <= lines);
            Check(expected.numbers.empty() || number > expected.numbers.back());
            expected.rows.push_back(parsed[i]);
            expected.numbers.push_back(number);
        }
    }
    Check(table.rows == expected.rows && table.numbers == expected.numbers);
    if (reader.Full()) {
        Check(ok && error.code == 0);
    } else {
        Check(ok == (parseError.code == 0) && error.code == parseError.code && error.message == parseError.message);
    }
}

void RunWith(const std::string& text, char delimiter)
{
    ZLCsvRows rows;
    ErrorReport error;
    if (!ParseCsvText(text, delimiter, rows, error)) {
        Check(error.code == 6);
        Check(error.message.rfind("Missing delimiter after field: ", 0) == 0 ||
              error.message.rfind("Missing closing quote of the field that begins on line ", 0) == 0);
    } else {
        Check(error.code == 0);
    }
    for (const auto& row : rows) {
        Check(!row.empty());
        for (const std::string& cell : row)
            Check(cell.find('\0') == std::string::npos);
    }
    ReadInPieces(text, delimiter, rows, error);
    if (error.code != 0)
        return;
    ZLCsvRows again;
    Check(ParseCsvText(Quoted(rows, delimiter), delimiter, again, error));
    Check(again == rows);
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    RunWith(text, ',');
    RunWith(text, '\t');
    return 0;
}
