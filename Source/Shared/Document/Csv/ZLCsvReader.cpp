#include "Document/Csv/ZLCsvReader.h"

#include "Library/ErrorReport.h"
#include "Library/FMStringUtilities.h"
#include "Library/ZLFileSystemDelegate.h"

namespace {

enum class State { RowStart, FieldStart, Unquoted, Quoted, AfterQuote };

// The tokenizer's working state: the finished rows, the current row and the cell being read.
class Tokenizer {
public:
    Tokenizer(char delimiter, ZLCsvRows& rows) : delimiter(delimiter), rows(rows) {}

    bool Run(std::string_view text, ErrorReport& error)
    {
        const size_t size = text.size();
        for (size_t i = 0; i < size; ++i) {
            const char c = text[i];
            if (c == '\0') {
                continue;
            }
            if (state == State::Quoted) {
                if (c != '"') {
                    cell += c;
                } else if (i + 1 < size && text[i + 1] == '"') {
                    cell += '"';
                    ++i;
                } else {
                    state = State::AfterQuote;
                }
                continue;
            }
            if (c == '\r' || c == '\n') {
                LineEnd();
            } else if (c == delimiter) {
                EmitCell();
                state = State::FieldStart;
            } else if (c == ' ' || c == '\t') {
                if (state == State::Unquoted) {
                    cell += c;
                } else if (state == State::AfterQuote) {
                    return Fail(error);
                }
            } else if (state == State::AfterQuote) {
                return Fail(error);
            } else if (c == '"' && state != State::Unquoted) {
                state = State::Quoted;
                quoteStart = i;
            } else {
                cell += c;
                state = State::Unquoted;
            }
        }
        // A quote left open would swallow the rest of the file into one cell.
        if (state == State::Quoted) {
            return error.Fail(6, "Missing closing quote of the field that begins on line " +
                                     std::to_string(LineOf(text, quoteStart)));
        }
        if (!cell.empty()) {
            EmitCell();
        }
        if (!row.empty()) {
            EndRow();
        }
        return true;
    }

private:
    void EmitCell()
    {
        row.push_back(std::move(cell));
        cell.clear();
    }

    void EndRow()
    {
        rows.push_back(std::move(row));
        row.clear();
    }

    // A line end outside quotes: at the start of a row it is a blank line and gives nothing.
    void LineEnd()
    {
        if (state == State::RowStart) {
            return;
        }
        EmitCell();
        EndRow();
        state = State::RowStart;
    }

    bool Fail(ErrorReport& error) { return error.Fail(6, "Missing delimiter after field: " + cell); }

    // The 1-based line of the byte at the offset; CR LF, CR and LF each end a line.
    static size_t LineOf(std::string_view text, size_t offset)
    {
        size_t line = 1;
        for (size_t i = 0; i < offset; ++i) {
            if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) {
                ++line;
            }
        }
        return line;
    }

    const char delimiter;
    ZLCsvRows& rows;
    State state = State::RowStart;
    std::vector<std::string> row;
    std::string cell;
    // Where the open quoted cell began.
    size_t quoteStart = 0;
};

}

bool ParseCsvText(std::string_view text, char delimiter, ZLCsvRows& rows, ErrorReport& error)
{
    rows.clear();
    // Spreadsheets save "CSV UTF-8" with a byte-order mark, which is no part of the first cell.
    if (text.starts_with("\xEF\xBB\xBF")) {
        text.remove_prefix(3);
    }
    return Tokenizer(delimiter, rows).Run(text, error);
}

std::string ReadWholeFile(const std::string& path, ErrorReport& error)
{
    bool ok = false;
    std::string text = gFileSystemDelegate->ReadFile(path, ok);
    if (!ok) {
        error.Fail(7, "Could not open file for reading: " + path);
        return {};
    }
    return text;
}

bool ReadCsvFile(const std::string& path, char delimiter, ZLCsvRows& rows, ErrorReport& error)
{
    ErrorReport readError;
    const std::string text = ReadWholeFile(path, readError);
    if (readError.code != 0) {
        error = readError;
        return false;
    }
    if (!FMLibrary::IsValidUtf8(text)) {
        return error.Fail(5, "File is not valid UTF-8");
    }
    return ParseCsvText(text, delimiter, rows, error);
}
