/*
 * Pins down how CSV text becomes rows, at three levels. ParseCsvText takes a whole text;
 * ZLCsvRowReader is fed pieces, then finished, and stops at a row limit; ReadCsvFile and
 * ReadCsvRows do the same work from a path. The piecewise tests use ParseCsvText as their
 * reference, so a change in tokenizing has to hold for both. Error codes separate the causes: 5
 * for bytes that are not valid UTF-8, 6 for faulty quoting, 7 for a file that cannot be opened.
 * What is left in the caller's rows after a failure is part of the contract and is checked too.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Document/Csv/ZLCsvReader.h"
#include "Library/ErrorReport.h"
#include "Library/ZLFileSystemDelegate.h"
#include "Support/TestServices.h"

namespace {

using Rows = ZLCsvRows;

struct ParseCase {
    const char* name;
    std::string text;
    char delimiter;
    Rows rows;
};

TEST(CsvReader, TokenizesCellsRowsQuotesAndBlanks)
{
    // Texts with zero bytes are built with an explicit length, since a plain literal would end at
    // its first zero. The pairs of similar cases mark the edges: "a,b,\n" has three cells but
    // "a,b," only two, and a lone pair of quotes makes a row when a line end follows but none at
    // the end of the text.
    const std::vector<ParseCase> cases = {
        {"empty text", "", ',', {}},
        {"blank lines only", "\n \t\r\n\n", ',', {}},
        {"leading blanks go, trailing stay", " a ,b", ',', {{"a ", "b"}}},
        {"a delimiter before a line end gives an empty cell", "a,b,\n", ',', {{"a", "b", ""}}},
        {"a delimiter at the end of the text does not", "a,b,", ',', {{"a", "b"}}},
        {"two commas are three empty cells", ",,\n", ',', {{"", "", ""}}},
        {"CR LF ends one row", "a\r\nb\r\n", ',', {{"a"}, {"b"}}},
        {"a quoted empty cell before a line end", "\"\"\n", ',', {{""}}},
        {"a quoted empty cell at the end gives nothing", "\"\"", ',', {}},
        {"quotes hold delimiters, line ends and doubled quotes", "\"a,b\nc \"\"d\"\"\",e\n", ',',
         {{"a,b\nc \"d\"", "e"}}},
        {"a quote inside an unquoted cell is a byte", "a\"b,c", ',', {{"a\"b", "c"}}},
        {"a quote as the last byte closes the cell", "\"abc\"", ',', {{"abc"}}},
        {"blanks before an opening quote are skipped", "  \"q\",r", ',', {{"q", "r"}}},
        {"tab delimiter: tabs separate, blanks are still skipped", "a\t  b\tc\n", '\t', {{"a", "b", "c"}}},
        {"rows keep their lengths", "a,b,c\nd\n", ',', {{"a", "b", "c"}, {"d"}}},
        {"a leading byte-order mark is dropped", "\xEF\xBB\xBFid,x", ',', {{"id", "x"}}},
        {"before a quoted first cell too", "\xEF\xBB\xBF\"id\",x", ',', {{"id", "x"}}},
        {"only the leading one", "\xEF\xBB\xBF\xEF\xBB\xBFid,\xEF\xBB\xBFx", ',',
         {{"\xEF\xBB\xBFid", "\xEF\xBB\xBFx"}}},
        {"zero bytes never reach a cell", std::string("a\0b,\"c\0\"\0\n", 10), ',', {{"ab", "c"}}},
    };
    for (const ParseCase& c : cases) {
        // Starting from a filled row list shows that a successful parse replaces the old content
        // instead of appending to it, even when the text has no rows.
        Rows rows = {{"stale"}};
        ErrorReport error;
        // An arbitrary code set beforehand reveals whether a successful parse writes to the error,
        // which a fresh error could not show.
        error.code = 42;
        EXPECT_TRUE(ParseCsvText(c.text, c.delimiter, rows, error)) << c.name;
        EXPECT_EQ(rows, c.rows) << c.name;
        EXPECT_EQ(error.code, 42) << c.name << ": success leaves the error alone";
    }
}

TEST(CsvReader, AnythingButADelimiterAfterAClosingQuoteFails)
{
    // Even a blank before the delimiter is a fault, and so is a tab, because the delimiter here is
    // the comma. The message quotes the cell as decoded: "x""y" in the text appears as x"y.
    for (const std::string tail : {" ,y", "x,y", "\t"}) {
        Rows rows;
        ErrorReport error;
        EXPECT_FALSE(ParseCsvText("ok,row\n\"x\"\"y\"" + tail + "\nlater\n", ',', rows, error)) << tail;
        EXPECT_EQ(error.code, 6);
        EXPECT_EQ(error.message, "Missing delimiter after field: x\"y");
        EXPECT_EQ(rows, (Rows{{"ok", "row"}})) << "the rows before the failing line stay";
    }
    Rows rows;
    ErrorReport error;
    EXPECT_FALSE(ParseCsvText("\"x\" ,y", ',', rows, error));
    EXPECT_EQ(error.message, "Missing delimiter after field: x");
}

TEST(CsvReader, AQuoteLeftOpenFailsNamingTheLineWhereItsCellBegan)
{
    struct Case {
        const char* name;
        std::string text;
        Rows rows;
        std::string line;
    };
    const std::vector<Case> cases = {
        {"on the first line", "\"open", {}, "1"},
        {"after rows, line ends of every kind", "a\r\nb\rc\n\nx,\"open\nstill\n", {{"a"}, {"b"}, {"c"}}, "5"},
        {"line ends inside earlier quotes count", "\"two\nlines\",y\nz,\"open", {{"two\nlines", "y"}}, "3"},
        {"a doubled quote does not close it", "\"say \"\"hi\"\"", {}, "1"},
        {"after a byte-order mark", "\xEF\xBB\xBFok\n\"open", {{"ok"}}, "2"},
    };
    for (const Case& c : cases) {
        Rows rows;
        ErrorReport error;
        EXPECT_FALSE(ParseCsvText(c.text, ',', rows, error)) << c.name;
        EXPECT_EQ(error.code, 6) << c.name;
        EXPECT_EQ(error.message, "Missing closing quote of the field that begins on line " + c.line) << c.name;
        EXPECT_EQ(rows, c.rows) << c.name;
    }
}

// ---- Reading only what an import takes ----

// The text given to a row reader in pieces of the size; the reader's table, or its error.
struct PieceRead {
    bool ok = false;
    ZLCsvTable table;
    ErrorReport error;
};

// Feeds the reader until a piece fails or the text ends. The default limit of 1000 rows is far
// above what these texts hold, so it does not cut them short. pieceSize must not be 0, or the loop
// would never advance.
PieceRead ReadInPieces(const std::string& text, size_t pieceSize, bool firstRowNamesColumns, size_t most = 1000)
{
    ZLCsvRowReader reader(',', firstRowNamesColumns, most);
    PieceRead read;
    read.ok = true;
    for (size_t at = 0; read.ok && at < text.size(); at += pieceSize) {
        // substr shortens the last piece to what is left, so the text need not be a multiple of
        // the piece size.
        read.ok = reader.Feed(std::string_view(text).substr(at, pieceSize), read.error);
    }
    // Finish runs only if each Feed succeeded, which keeps the first error in place. The table is
    // taken either way, so that tests can see the rows read before a fault.
    read.ok = read.ok && reader.Finish(read.error);
    read.table = reader.Table();
    return read;
}

// The text, and the text after blanks enough to fill the bytes a row reader holds back before
// it tokenizes: blanks at a row's start are passed over, and the text's own bytes then reach
// the tokenizer in the pieces they come in. A byte-order mark is only one at the start.
std::vector<std::string> Padded(const std::string& text)
{
    if (text.starts_with("\xEF\xBB\xBF")) {
        return {text};
    }
    return {text, std::string(64, ' ') + text};
}

// Each text is parsed whole and then in pieces, and both must agree on success, error and rows.
// The numbers have no counterpart in ParseCsvText and are listed by hand.
TEST(CsvRowReader, ReadsTextInPiecesOfAnySizeAsTheWholeTextParses)
{
    // UTF-8 texts, each split point of which may fall inside a doubled quote, a CR LF, a
    // byte-order mark or a character of several bytes; with the numbers of their rows.
    struct Case {
        std::string text;
        std::vector<size_t> numbers;
    };
    const std::vector<Case> cases = {
        {"", {}},
        {"\xEF\xBB\xBFid,x\r\n\"a \"\"b\"\"\",c\r\n", {1, 2}},
        {"\xEF\xBB\xBF", {}},
        {" a ,b,\n\n\"x\ny\",\"\"\n\"\"", {1, 3}},
        {"caf\xC3\xA9,\xE2\x82\xAC\n\xF0\x9F\x98\x80\t,\"\xC3\xA9\"\"\"", {1, 2}},
        {"ok\r\"open\n,\"", {1, 2}},
        {"ok\n\"x\"\"y\" z\n", {1}},
    };
    for (const Case& c : cases) {
        for (const std::string& text : Padded(c.text)) {
            Rows whole;
            ErrorReport wholeError;
            const bool parsed = ParseCsvText(text, ',', whole, wholeError);
            // The added 1 makes the last size cover the whole text in one piece and keeps it above
            // 0 for the empty text.
            for (size_t pieceSize : {size_t(1), size_t(2), size_t(3), size_t(5), text.size() + 1}) {
                SCOPED_TRACE(testing::PrintToString(text) + " in pieces of " + std::to_string(pieceSize));
                const PieceRead read = ReadInPieces(text, pieceSize, true);
                EXPECT_EQ(read.ok, parsed);
                EXPECT_EQ(read.error.code, wholeError.code);
                EXPECT_EQ(read.error.message, wholeError.message);
                EXPECT_EQ(read.table.rows, whole);
                EXPECT_EQ(read.table.numbers, c.numbers);
            }
        }
    }
}

TEST(CsvRowReader, PassesOverRowsOfEmptyCellsButKeepsTheirNumbers)
{
    // Rows 1, 3, 5, 8 and 9 consist of empty cells and row 6 is a blank line. If the first row
    // names the columns, row 1 is kept although it is empty, because its cells stand for the
    // columns; otherwise it is passed over like the others. A row with one filled cell, such as
    // "B,", stays whole.
    const std::string text = ",,\nName,When\n,\nA,1\n , \"\"\n\nB,\n,,\n,,,";
    struct Case {
        bool firstRowNamesColumns;
        Rows rows;
        std::vector<size_t> numbers;
    };
    const Case cases[] = {
        {true, {{"", "", ""}, {"Name", "When"}, {"A", "1"}, {"B", ""}}, {1, 2, 4, 7}},
        {false, {{"Name", "When"}, {"A", "1"}, {"B", ""}}, {2, 4, 7}},
    };
    for (const Case& c : cases) {
        const PieceRead read = ReadInPieces(text, 4, c.firstRowNamesColumns);
        EXPECT_TRUE(read.ok);
        EXPECT_EQ(read.table.rows, c.rows) << c.firstRowNamesColumns;
        EXPECT_EQ(read.table.numbers, c.numbers) << c.firstRowNamesColumns;
    }
}

// The numbers a spreadsheet shows beside the rows: every line is a row, blank or not, and a
// cell's line ends in quotes keep it in its row.
TEST(CsvRowReader, NumbersRowsAsASpreadsheetShowsThem)
{
    struct Case {
        const char* name;
        std::string text;
        std::vector<size_t> numbers;
    };
    // CR LF counts as one line end but LF CR as two: in "Name\r\rA\n\rB\r" rows 2 and 4 are blank,
    // so A is 3 and B is 5. In the case with quotes, A is on the sixth line of the text but in row
    // 4, since the quoted cell's three lines are all row 2 and row 3 is blank.
    const Case cases[] = {
        {"blank lines", "Name\n\nA\n\n\nB\n", {1, 3, 6}},
        {"blank lines before the first row", "\n\nName\nA", {3, 4}},
        {"lines of blanks and tabs", "Name\n \t \nA\n", {1, 3}},
        {"CR LF, a line end each", "Name\r\n\r\nA\r\nB", {1, 3, 4}},
        {"CR alone and LF CR", "Name\r\rA\n\rB\r", {1, 3, 5}},
        {"line ends in quotes", "Name\n\"two\n\nlines\"\r\n\nA\n", {1, 2, 4}},
        {"a blank line after a byte-order mark", "\xEF\xBB\xBF\nName\nA", {2, 3}},
    };
    for (const Case& c : cases) {
        for (const std::string& text : Padded(c.text)) {
            for (size_t pieceSize : {size_t(1), size_t(2), text.size() + 1}) {
                const PieceRead read = ReadInPieces(text, pieceSize, true);
                EXPECT_TRUE(read.ok) << c.name;
                EXPECT_EQ(read.table.numbers, c.numbers) << c.name << " in pieces of " << pieceSize;
            }
        }
    }
}

TEST(CsvRowReader, ReadsNoFurtherOnceItHoldsAsManyRowsAsAsked)
{
    // The limit counts kept rows only. The row ",," is passed over without using it up, so the
    // reader is full after "b", the third row, and "c" is left out.
    ZLCsvRowReader reader(',', false, 2);
    ErrorReport error;
    EXPECT_TRUE(reader.Feed("a\n,,\nb\nc", error));
    EXPECT_TRUE(reader.Full());
    // What follows is not read, not even a fault.
    EXPECT_TRUE(reader.Feed("\"x\" y\n\xFF\n\"open", error));
    EXPECT_TRUE(reader.Finish(error));
    EXPECT_EQ(error.code, 0);
    EXPECT_EQ(reader.Table().rows, (Rows{{"a"}, {"b"}}));
    EXPECT_EQ(reader.Table().numbers, (std::vector<size_t>{1, 3}));
}

// The encoding is checked as the text goes through the reader, so a character may be split between
// two pieces and the check has to carry over. The text ending in \xE2\x82 is a correct beginning
// of a three-byte character, so the fault can only come to light when the reader is finished.
TEST(CsvRowReader, BytesThatAreNotUtf8FailWhereverThePiecesEnd)
{
    struct Case {
        const char* name;
        std::string text;
        int code;
    };
    const Case cases[] = {
        {"a byte that begins no character", "a,\xFF\n", 5},
        {"a character cut short", "a,\xC3(\n", 5},
        {"a text that ends inside a character", "a,\xE2\x82", 5},
        {"an overlong form", "\xE0\x80\x80\n", 5},
        {"a zero byte, which no text holds", std::string("a,b\n\0c\n", 7), 5},
        {"the first fault wins: the encoding", "\xFF\n\"x\" y\n", 5},
        {"the first fault wins: the quote", "\"x\" y\n\xFF\n", 6},
    };
    for (const Case& c : cases) {
        for (size_t pieceSize : {size_t(1), size_t(2), c.text.size()}) {
            const PieceRead read = ReadInPieces(c.text, pieceSize, true);
            EXPECT_EQ(read.ok, c.code == 0) << c.name << " in pieces of " << pieceSize;
            EXPECT_EQ(read.error.code, c.code) << c.name << " in pieces of " << pieceSize;
        }
        if (c.code == 5) {
            EXPECT_TRUE(ReadInPieces(c.text, 1, true).error.message.starts_with("File is not valid UTF-8"));
        }
    }
    // The message says what the bytes show beyond that.
    struct Message {
        std::string text;
        std::string message;
    };
    // The byte position counts from 1 and includes a byte-order mark: three bytes of mark, then
    // "a", puts the zero at byte 5. That literal is split in two because the hex escape would
    // otherwise take in the letter "a" as another digit.
    const Message messages[] = {
        {"a,\xFF\n", "File is not valid UTF-8"},
        {std::string("a,b\n\0c\n", 7), "File is not valid UTF-8: it holds a zero byte, at byte 5"},
        {std::string("\xEF\xBB\xBF" "a\0", 5), "File is not valid UTF-8: it holds a zero byte, at byte 5"},
        {std::string("N\0a\0m\0e\0,\0W\0h\0e\0n\0", 18), "File is not valid UTF-8: it may be UTF-16 text: every other byte is zero"},
    };
    for (const Message& m : messages) {
        for (size_t pieceSize : {size_t(1), m.text.size()}) {
            EXPECT_EQ(ReadInPieces(m.text, pieceSize, true).error.message, m.message) << testing::PrintToString(m.text);
        }
    }
}

// Gives each test a folder for real files, since these tests are about opening and reading paths.
// Write returns the path, so it can be called inside a table of cases.
class CsvFileTest : public ::testing::Test {
protected:
    void SetUp() override { folder = ZellTest::MakeTestFolder("CsvFileTest"); }

    std::string Write(const std::string& name, const std::string& bytes)
    {
        const std::string path = folder + "/" + name;
        EXPECT_TRUE(gFileSystemDelegate->WriteFile(path, bytes));
        return path;
    }

    std::string folder;
};

TEST_F(CsvFileTest, ReadsAFileAsItsBytes)
{
    const std::string path = Write("plain.csv", "a\tb\r\nc\n");
    Rows rows;
    ErrorReport error;
    EXPECT_TRUE(ReadCsvFile(path, '\t', rows, error));
    EXPECT_EQ(rows, (Rows{{"a", "b"}, {"c"}}));
    // The CR LF comes back unchanged, so reading must not translate line ends.
    EXPECT_EQ(ReadWholeFile(path, error), "a\tb\r\nc\n");
    EXPECT_EQ(error.code, 0);
}

TEST_F(CsvFileTest, MissingAndMalformedFilesFailAndLeaveTheRows)
{
    const Rows earlier = {{"earlier"}};
    struct Case {
        std::string path;
        int code;
        std::string message;
    };
    const std::string missing = folder + "/missing.csv";
    // A folder is a path that exists but cannot be read as a file, and it gives the same error as
    // a missing one. In the last case the zero byte at position 6 comes before the stray \xE9 and
    // therefore decides the message.
    const std::vector<Case> cases = {
        {missing, 7, "Could not open file for reading: " + missing},
        {folder, 7, "Could not open file for reading: " + folder},
        {Write("latin1.csv", "caf\xE9,x\n"), 5, "File is not valid UTF-8"},
        // Every byte is checked: a zero byte is no text, though the tokenizer would pass over it.
        {Write("utf16.csv", std::string("i\0d\0,\0x\0\n\0", 10)), 5,
         "File is not valid UTF-8: it may be UTF-16 text: every other byte is zero"},
        {Write("stray.csv", std::string("id,x\n\0caf\xE9,x\n", 13)), 5,
         "File is not valid UTF-8: it holds a zero byte, at byte 6"},
    };
    for (const Case& c : cases) {
        Rows rows = earlier;
        ErrorReport error;
        EXPECT_FALSE(ReadCsvFile(c.path, ',', rows, error)) << c.path;
        EXPECT_EQ(error.code, c.code);
        EXPECT_EQ(error.message, c.message);
        // Unlike ParseCsvText, which keeps the rows before a fault, a failed file read must leave
        // the caller's rows untouched for all the causes listed here.
        EXPECT_EQ(rows, earlier);
    }
    ErrorReport error;
    EXPECT_EQ(ReadWholeFile(missing, error), "");
    EXPECT_EQ(error.code, 7);
    EXPECT_EQ(ReadWholeFile(Write("latin1-again.csv", "\xE9"), error), "\xE9") << "the encoding is not checked";
}

TEST_F(CsvFileTest, ARowReadOfAFileStopsAtTheRowsAskedForAndFailsAsAFileRead)
{
    std::string text = "Name,When\n";
    for (int i = 0; i < 100000; ++i) {
        text += "Event " + std::to_string(i) + ",2020\n";
    }
    ZLCsvTable table;
    ErrorReport error;
    // The limit includes the row of column names: 3 gives the names and two events, out of 100001
    // rows in the file.
    EXPECT_TRUE(ReadCsvRows(Write("long.csv", text), ',', true, 3, table, error));
    EXPECT_EQ(table.rows, (Rows{{"Name", "When"}, {"Event 0", "2020"}, {"Event 1", "2020"}}));
    EXPECT_EQ(table.numbers, (std::vector<size_t>{1, 2, 3}));
    // The same table is passed again, which shows that a new read replaces both rows and numbers.
    // The line holding just a tab is a row of two empty cells, so it is skipped and "c" keeps
    // number 3.
    EXPECT_TRUE(ReadCsvRows(Write("tabs.csv", "a\tb\r\n\t\nc\n"), '\t', false, 10, table, error));
    EXPECT_EQ(table.rows, (Rows{{"a", "b"}, {"c"}}));
    EXPECT_EQ(table.numbers, (std::vector<size_t>{1, 3}));
    EXPECT_EQ(error.code, 0);

    const std::string missing = folder + "/missing.csv";
    struct Case {
        std::string path;
        int code;
        std::string message;
        Rows rows;
    };
    // What remains in the table depends on the fault. If the file cannot be opened or is not
    // UTF-8, the earlier table survives, even where a good row "x" comes before the bad byte; a
    // quoting fault instead leaves the rows read up to it.
    const std::vector<Case> cases = {
        {missing, 7, "Could not open file for reading: " + missing, {{"earlier"}}},
        {folder, 7, "Could not open file for reading: " + folder, {{"earlier"}}},
        {Write("latin1.csv", "x\ncaf\xE9,x\n"), 5, "File is not valid UTF-8", {{"earlier"}}},
        {Write("utf16.csv", std::string("x\0\n\0C\0a\0f\0\xE9\0\n\0", 14)), 5,
         "File is not valid UTF-8: it may be UTF-16 text: every other byte is zero", {{"earlier"}}},
        {Write("quote.csv", "x\n\"y\" z\n"), 6, "Missing delimiter after field: y", {{"x"}}},
    };
    for (const Case& c : cases) {
        ZLCsvTable read;
        read.rows = {{"earlier"}};
        ErrorReport failure;
        EXPECT_FALSE(ReadCsvRows(c.path, ',', true, 10, read, failure)) << c.path;
        EXPECT_EQ(failure.code, c.code);
        EXPECT_EQ(failure.message, c.message);
        EXPECT_EQ(read.rows, c.rows) << "the rows before a fault of the text, else the table as it was";
    }
}

}
