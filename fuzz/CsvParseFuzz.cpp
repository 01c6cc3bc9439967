// Arbitrary bytes through the CSV tokenizer with both delimiters. A text that parses gives no
// empty row and no zero byte in a cell, and its rows written back with every cell quoted parse
// to the same rows; a text that fails says which quoted cell lacked its delimiter or its
// closing quote.
#include "Document/Csv/ZLCsvReader.h"
#include "Library/ErrorReport.h"

#include <cstddef>
#include <cstdint>
#include <string>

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
