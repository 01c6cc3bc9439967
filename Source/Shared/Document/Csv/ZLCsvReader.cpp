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
            } else {
                cell += c;
                state = State::Unquoted;
            }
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

    const char delimiter;
    ZLCsvRows& rows;
    State state = State::RowStart;
    std::vector<std::string> row;
    std::string cell;
};

}

bool ParseCsvText(std::string_view text, char delimiter, ZLCsvRows& rows, ErrorReport& error)
{
    rows.clear();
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
