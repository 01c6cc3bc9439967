#include <gtest/gtest.h>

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
        Rows rows = {{"stale"}};
        ErrorReport error;
        error.code = 42;
        EXPECT_TRUE(ParseCsvText(c.text, c.delimiter, rows, error)) << c.name;
        EXPECT_EQ(rows, c.rows) << c.name;
        EXPECT_EQ(error.code, 42) << c.name << ": success leaves the error alone";
    }
}

TEST(CsvReader, AnythingButADelimiterAfterAClosingQuoteFails)
{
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
    const std::vector<Case> cases = {
        {missing, 7, "Could not open file for reading: " + missing},
        {folder, 7, "Could not open file for reading: " + folder},
        {Write("latin1.csv", "caf\xE9,x\n"), 5, "File is not valid UTF-8"},
    };
    for (const Case& c : cases) {
        Rows rows = earlier;
        ErrorReport error;
        EXPECT_FALSE(ReadCsvFile(c.path, ',', rows, error)) << c.path;
        EXPECT_EQ(error.code, c.code);
        EXPECT_EQ(error.message, c.message);
        EXPECT_EQ(rows, earlier);
    }
    ErrorReport error;
    EXPECT_EQ(ReadWholeFile(missing, error), "");
    EXPECT_EQ(error.code, 7);
    EXPECT_EQ(ReadWholeFile(Write("latin1-again.csv", "\xE9"), error), "\xE9") << "the encoding is not checked";
}

}
