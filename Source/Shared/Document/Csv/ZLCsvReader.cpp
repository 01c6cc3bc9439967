#include "Document/Csv/ZLCsvReader.h"

#include <algorithm>
#include <fstream>

#include "Library/ErrorReport.h"
#include "Library/FMStringUtilities.h"
#include "Library/ZLFileSystemDelegate.h"

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Where the finished rows go, each with its number as a spreadsheet shows it; false when no
// more are wanted.
class RowSink {
public:
    virtual ~RowSink() = default;
    virtual bool TakeRow(std::vector<std::string>& row, size_t number) = 0;
};

// Every row, in order.
class AllRows : public RowSink {
public:
    explicit AllRows(ZLCsvRows& rows) : rows(rows) {}
    bool TakeRow(std::vector<std::string>& row, size_t) override
    {
        rows.push_back(std::move(row));
        return true;
    }

private:
    ZLCsvRows& rows;
};

enum class State { RowStart, FieldStart, Unquoted, Quoted, QuoteInQuoted, AfterQuote };

// The tokenizer's working state: the current row and the cell being read, kept between the
// pieces of a text. A quote inside a quoted cell waits for the next byte, which tells whether
// it is doubled or closes the cell, so a piece may end between the two.
class Tokenizer {
public:
    enum class Outcome { ReadAll, Stopped, Failed };

    Tokenizer(char delimiter, RowSink& sink) : delimiter(delimiter), sink(sink) {}

    // Reads the piece up to its end, or up to the line end after which the sink wanted no more
    // rows, or up to the byte that fails; `consumed` tells how far.
    Outcome Feed(std::string_view text, size_t& consumed, ErrorReport& error)
    {
        const size_t size = text.size();
        for (size_t i = 0; i < size; ++i) {
            const char c = text[i];
            if (state == State::QuoteInQuoted) {
                if (c == '"') {
                    cell += '"';
                    state = State::Quoted;
                    continue;
                }
                state = State::AfterQuote;
            }
            if (c == '\0') {
                continue;
            }
            if (state == State::Quoted) {
                if (c == '"') {
                    state = State::QuoteInQuoted;
                } else {
                    if (c == '\r' || c == '\n') {
                        CountLineEnd(c, offset + i);
                    }
                    cell += c;
                }
                continue;
            }
            if (c == '\r' || c == '\n') {
                // The line feed of a CR LF ends the line its carriage return ended.
                const bool endsLine = c == '\r' || afterCarriageReturn != offset + i;
                CountLineEnd(c, offset + i);
                if (endsLine && !LineEnd()) {
                    consumed = i + 1;
                    offset += consumed;
                    return Outcome::Stopped;
                }
            } else if (c == delimiter) {
                EmitCell();
                state = State::FieldStart;
            } else if (c == ' ' || c == '\t') {
                if (state == State::Unquoted) {
                    cell += c;
                } else if (state == State::AfterQuote) {
                    consumed = i + 1;
                    return Fail(error);
                }
            } else if (state == State::AfterQuote) {
                consumed = i + 1;
                return Fail(error);
            } else if (c == '"' && state != State::Unquoted) {
                state = State::Quoted;
                quoteLine = line;
            } else {
                cell += c;
                state = State::Unquoted;
            }
        }
        consumed = size;
        offset += size;
        return Outcome::ReadAll;
    }

    // The end of the text: the cell and row being read are finished.
    bool Finish(ErrorReport& error)
    {
        if (state == State::QuoteInQuoted) {
            state = State::AfterQuote;
        }
        // A quote left open would swallow the rest of the file into one cell.
        if (state == State::Quoted) {
            return error.Fail(6, "Missing closing quote of the field that begins on line " + std::to_string(quoteLine));
        }
        if (!cell.empty()) {
            EmitCell();
        }
        if (!row.empty()) {
            sink.TakeRow(row, record);
            row.clear();
        }
        return true;
    }

private:
    void EmitCell()
    {
        row.push_back(std::move(cell));
        cell.clear();
    }

    // A line end outside quotes: at the start of a row it is a blank line and gives nothing
    // but its number. False when the sink wants no more rows.
    bool LineEnd()
    {
        if (state == State::RowStart) {
            ++record;
            return true;
        }
        EmitCell();
        state = State::RowStart;
        const bool more = sink.TakeRow(row, record++);
        row.clear();
        return more;
    }

    Outcome Fail(ErrorReport& error)
    {
        error.Fail(6, "Missing delimiter after field: " + cell);
        return Outcome::Failed;
    }

    // Lines as an editor counts them: CR LF, CR and LF each end one.
    void CountLineEnd(char c, size_t at)
    {
        if (c == '\r') {
            ++line;
            afterCarriageReturn = at + 1;
        } else if (afterCarriageReturn != at) {
            ++line;
        }
    }

    const char delimiter;
    RowSink& sink;
    State state = State::RowStart;
    std::vector<std::string> row;
    std::string cell;
    // The bytes of the text read before this piece.
    size_t offset = 0;
    // The 1-based row of a spreadsheet being read: blank lines count, line ends in quotes do not.
    size_t record = 1;
    // The 1-based line being read, and the one where the open quoted cell began.
    size_t line = 1;
    size_t quoteLine = 1;
    // The offset just after the last carriage return, where a line feed ends no line of its own.
    size_t afterCarriageReturn = std::string_view::npos;
};

// why: what the bytes show beyond that (FMUtf8Check::Why).
bool NotUtf8(ErrorReport& error, const std::string& why)
{
    return error.Fail(5, "File is not valid UTF-8" + (why.empty() ? std::string() : ": " + why));
}

bool HasText(const std::vector<std::string>& row)
{
    return std::any_of(row.begin(), row.end(), [](const std::string& cell) { return !cell.empty(); });
}

}

bool ParseCsvText(std::string_view text, char delimiter, ZLCsvRows& rows, ErrorReport& error)
{
    rows.clear();
    // Spreadsheets save "CSV UTF-8" with a byte-order mark, which is no part of the first cell.
    if (text.starts_with(kByteOrderMark)) {
        text.remove_prefix(kByteOrderMark.size());
    }
    AllRows sink(rows);
    Tokenizer tokenizer(delimiter, sink);
    size_t consumed = 0;
    if (tokenizer.Feed(text, consumed, error) == Tokenizer::Outcome::Failed) {
        return false;
    }
    return tokenizer.Finish(error);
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
    // Every byte: a zero byte, which the tokenizer would pass over, is no text.
    FMLibrary::FMUtf8Check utf8;
    if (!utf8.Add(text) || !utf8.End()) {
        return NotUtf8(error, utf8.Why());
    }
    return ParseCsvText(text, delimiter, rows, error);
}

// ---- Reading only what an import takes ----

struct ZLCsvRowReader::Work : RowSink {
    Work(char delimiter, bool firstRowNamesColumns, size_t most, bool checkRest)
        : firstRowNamesColumns(firstRowNamesColumns), most(most), checkRest(checkRest), tokenizer(delimiter, *this)
    {
    }

    bool TakeRow(std::vector<std::string>& row, size_t number) override
    {
        const bool first = !anyRow;
        anyRow = true;
        // Past the rows it holds, a reader that checks the rest reads each row and lets it go.
        if (full) {
            return true;
        }
        if ((first && firstRowNamesColumns) || HasText(row)) {
            table.rows.push_back(std::move(row));
            table.numbers.push_back(number);
        }
        full = table.rows.size() >= most;
        return !Done();
    }

    // Whether it reads no more: full, and not asked to check the rest.
    bool Done() const
    {
        return full && !checkRest;
    }

    bool Read(std::string_view bytes, ErrorReport& error)
    {
        size_t consumed = 0;
        ErrorReport tokenError;
        const Tokenizer::Outcome outcome = tokenizer.Feed(bytes, consumed, tokenError);
        // A byte that is not UTF-8 before the one that failed is the first fault.
        if (!utf8.Add(bytes.substr(0, consumed))) {
            return NotUtf8(error, utf8.Why());
        }
        if (outcome == Tokenizer::Outcome::Failed) {
            error = tokenError;
            return false;
        }
        return true;
    }

    // Reads the bytes held back, but for a byte-order mark, with the rest of the piece: the
    // UTF-8 check sees the start of the text at once, which tells UTF-16 text from a stray zero
    // byte. The mark is given to the check alone, so that it counts the file's bytes.
    bool Start(std::string_view rest, ErrorReport& error)
    {
        started = true;
        std::string_view kept = head;
        if (kept == kByteOrderMark) {
            utf8.Add(kByteOrderMark);
            kept = {};
        }
        return Read(std::string(kept).append(rest), error);
    }

    const bool firstRowNamesColumns;
    const size_t most;
    const bool checkRest;
    Tokenizer tokenizer;
    FMLibrary::FMUtf8Check utf8;
    ZLCsvTable table;
    // Whether a row has ended, passed over or not.
    bool anyRow = false;
    bool full = false;
    // The first bytes, until there are enough to tell a byte-order mark.
    std::string head;
    bool started = false;
};

ZLCsvRowReader::ZLCsvRowReader(char delimiter, bool firstRowNamesColumns, std::size_t most, bool checkRest)
    : work(std::make_unique<Work>(delimiter, firstRowNamesColumns, most, checkRest))
{
    work->full = most == 0;
}

ZLCsvRowReader::~ZLCsvRowReader() = default;

bool ZLCsvRowReader::Feed(std::string_view bytes, ErrorReport& error)
{
    if (work->Done()) {
        return true;
    }
    if (!work->started) {
        const size_t take = std::min(bytes.size(), kByteOrderMark.size() - work->head.size());
        work->head.append(bytes.substr(0, take));
        bytes.remove_prefix(take);
        if (work->head.size() < kByteOrderMark.size()) {
            return true;
        }
        return work->Start(bytes, error);
    }
    return work->Read(bytes, error);
}

bool ZLCsvRowReader::Finish(ErrorReport& error)
{
    if (work->Done()) {
        return true;
    }
    if (!work->started) {
        if (!work->Start({}, error)) {
            return false;
        }
        if (work->Done()) {
            return true;
        }
    }
    if (!work->utf8.End()) {
        return NotUtf8(error, work->utf8.Why());
    }
    return work->tokenizer.Finish(error);
}

bool ZLCsvRowReader::Full() const
{
    return work->Done();
}

ZLCsvTable& ZLCsvRowReader::Table()
{
    return work->table;
}

bool ReadCsvRows(const std::string& path, char delimiter, bool firstRowNamesColumns, std::size_t most,
                 ZLCsvTable& table, ErrorReport& error, bool checkRest)
{
    const auto cannotRead = [&] { return error.Fail(7, "Could not open file for reading: " + path); };
    // A pipe or a device might never end.
    if (!gFileSystemDelegate->IsRegularFile(path)) {
        return cannotRead();
    }
    std::ifstream file = gFileSystemDelegate->OpenForReading(path);
    if (!file) {
        return cannotRead();
    }
    ZLCsvRowReader reader(delimiter, firstRowNamesColumns, most, checkRest);
    ErrorReport textError;
    std::string block(64 * 1024, '\0');
    bool read = true;
    while (read && !reader.Full() && file) {
        file.read(block.data(), static_cast<std::streamsize>(block.size()));
        if (file.bad()) {
            return cannotRead();
        }
        read = reader.Feed(std::string_view(block.data(), static_cast<size_t>(file.gcount())), textError);
    }
    read = read && reader.Finish(textError);
    if (!read && textError.code != 6) {
        error = textError;
        return false;
    }
    table = std::move(reader.Table());
    if (!read) {
        error = textError;
    }
    return read;
}

std::string SemicolonSeparatedNote(const std::vector<std::string>& firstRow, char delimiter)
{
    if (firstRow.size() != 1 || firstRow.front().find(';') == std::string::npos ||
        firstRow.front().find(',') != std::string::npos) {
        return std::string();
    }
    return "the file's cells are separated by semicolons (\"" + firstRow.front() +
           "\"), which the import does not read: it reads cells separated by " +
           (delimiter == '\t' ? "tabs, as chosen (--tab)" : "commas, or by tabs when tabs are chosen (--tab)") +
           "; save the file with one of those as its separator";
}
