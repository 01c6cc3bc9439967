/*
 * Pins down the exact results of the string helpers in FMLibrary by feeding them fixed inputs and
 * comparing the output, edge cases such as empty text, zero bytes and broken UTF-8 included. Tests
 * with many inputs walk a local table of Case rows, and the failure message or trace names the
 * row. Most tests share no state and can run in any order. The two locale tests are different: the
 * library picks its locale once per process, so they set the environment in a child process and
 * report through its exit code. Tests that make the Base64 decoder complain capture standard
 * output around the call.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <locale>
#include <regex>
#include <stdexcept>

#include "Library/FMStringUtilities.h"
#include "Library/Guid.h"

using namespace FMLibrary;

namespace {

using Strings = std::vector<std::string>;

// Builds a text from byte values. Taking ints lets a caller write 0xFF in braces without a
// narrowing error, and appending one char at a time keeps zero bytes, at which a text made from a
// plain literal would end.
std::string Bytes(std::initializer_list<int> values)
{
    std::string text;
    for (int v : values)
        text += static_cast<char>(v);
    return text;
}

}

// ---- Case and comparison ------------------------------------------------------------

TEST(StringUtilitiesTests, CaseInsensitiveComparisons)
{
    EXPECT_TRUE(EqualsIgnoreCase("Title", "TITLE"));
    EXPECT_TRUE(EqualsIgnoreCase("", ""));
    EXPECT_FALSE(EqualsIgnoreCase("a", ""));
    EXPECT_FALSE(EqualsIgnoreCase("ab", "ac"));

    // Positions count from 0: "WORLD" matches at 6, after the five letters and the space. An empty
    // search text is found at 0, and -1 means not found, so a caller must not test the result as a
    // boolean.
    EXPECT_EQ(FindIgnoreCase("Hello World", "WORLD"), 6);
    EXPECT_EQ(FindIgnoreCase("Hello World", ""), 0);
    EXPECT_EQ(FindIgnoreCase("Hello World", "moon"), -1);
    EXPECT_TRUE(ContainsIgnoreCase("Hello World", "LO w"));
    EXPECT_TRUE(ContainsIgnoreCase("", ""));
    EXPECT_FALSE(ContainsIgnoreCase("", "x"));

    EXPECT_TRUE(StartsWithIgnoreCase("Hello", ""));
    EXPECT_TRUE(StartsWithIgnoreCase("Hello", "hEL"));
    EXPECT_FALSE(StartsWithIgnoreCase("Hello", "llo"));
    EXPECT_FALSE(StartsWithIgnoreCase("", "a"));
    // A prefix longer than the text is a plain false, even though the text matches as far as it
    // goes.
    EXPECT_FALSE(StartsWithIgnoreCase("He", "Hello"));
}

// Letter case counts in no alphabet: each character folds by Unicode's simple folding, one
// character to one, so the byte lengths of two equal texts may differ; a byte that starts no
// UTF-8 character equals only itself.
TEST(StringUtilitiesTests, LettersOfEveryAlphabetFoldToOneCase)
{
    struct Case {
        const char* a;
        const char* b;
        bool equal;
        const char* folded;  // FoldCase (a)
    };
    const Case cases[] = {
        // Latin-1
        {"Élise", "élise", true, "élise"},
        {"ZOË", "Zoë", true, "zoë"},
        {"ÅSA", "åsa", true, "åsa"},
        {"ØRSTED ÞÓR", "ørsted þór", true, "ørsted þór"},
        {"Ÿ", "ÿ", true, "ÿ"},
        {"É", "e", false, "é"},
        // Latin Extended
        {"ŁÓDŹ", "łódź", true, "łódź"},
        {"ŊĦŒ", "ŋħœ", true, "ŋħœ"},
        {"Ǆǅǆ", "ǆǆǆ", true, "ǆǆǆ"},
        // Greek: the final sigma is a sigma
        {"ΟΔΥΣΣΕΎΣ", "Οδυσσεύς", true, "οδυσσεύσ"},
        {"Ω", "ω", true, "ω"},
        // Cyrillic
        {"ЁЛКА", "ёлка", true, "ёлка"},
        {"ѢЉЅ", "ѣљѕ", true, "ѣљѕ"},
        {"Ж", "ж ", false, "ж"},
        // The capital sharp s folds to the small one; the simple folding makes no "ss".
        {"STRAẞE", "straße", true, "straße"},
        {"STRASSE", "straße", false, "strasse"},
        // The Kelvin sign (three bytes) is the letter k (one).
        {"\xE2\x84\xAA", "k", true, "k"},
        // No fold joins the dotless and dotted i to the ASCII one.
        {"ı", "I", false, "ı"},
        {"İ", "i", false, "İ"},
        {"Éli", "Élise", false, "éli"},
        // Bytes that start no character
        {"A\xFF", "a\xFF", true, "a\xFF"},
        {"\xC3", "\xE3", false, "\xC3"},
        {"\xC3" "A", "\xC3" "a", true, "\xC3" "a"},
    };
    // In the search check below, the text put in front is "x", a space, the two-byte É and a
    // space, 1 + 1 + 2 + 1 = 5 bytes. A match is therefore expected at 5, where counting
    // characters would give 4.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(EqualsIgnoreCase(c.a, c.b), c.equal);
        // Equality has to hold with the arguments swapped too, which matters where the sides
        // differ in length, as with the three-byte Kelvin sign and "k".
        EXPECT_EQ(EqualsIgnoreCase(c.b, c.a), c.equal);
        EXPECT_EQ(FoldCase(c.a), c.folded);
        // Comparing two folded texts must agree with EqualsIgnoreCase, so that a folded text can
        // serve as a lookup key.
        EXPECT_EQ(FoldCase(c.a) == FoldCase(c.b), c.equal);
        // Searches fold alike and give byte positions in the text searched.
        EXPECT_EQ(FindIgnoreCase(std::string("x \xC3\x89 ") + c.a + "|y", c.b), c.equal ? 5 : -1);
        // The "|y" behind the text shows that a prefix may end before the text does. It also keeps
        // unequal rows unequal: "ж " with its space cannot match when "|" follows the letter.
        EXPECT_EQ(StartsWithIgnoreCase(std::string(c.a) + "|y", c.b), c.equal);
    }
}

TEST(StringUtilitiesTests, UpperAndLowerTouchOnlyAsciiLettersHere)
{
    // The two bytes of the sharp s pass through unchanged. The literal is split after \x9F because
    // the "e" behind it is a hex digit and would otherwise be read as part of the escape.
    EXPECT_EQ(ToUpper("stra\xC3\x9F" "e 1"), "STRA\xC3\x9F" "E 1");
    EXPECT_EQ(ToLower("MiXeD 42"), "mixed 42");
}

TEST(StringUtilitiesTests, UninstalledUserLocaleFallsBackToClassic)
{
    // The locale switch happens once per process, so it is checked in a freshly started
    // child (not a fork, which would inherit a switch made by an earlier test).
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child sets the environment before its first library call, as a later change would come
    // after the locale was chosen. Its findings are folded into one flag, and exit code 0 is the
    // only success the parent accepts.
    EXPECT_EXIT(
        {
            setenv("LC_ALL", "xx_NOWHERE.UTF-8", 1);
            setenv("LANG", "xx_NOWHERE.UTF-8", 1);
            bool ok = EqualsIgnoreCase("Title", "TITLE") && FindIgnoreCase("aBc", "C") == 2 &&
                      ToLower("ABC") == "abc";
            std::exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

namespace {

// Whether a named locale can be made; LOCPATH, when set, is searched as the C library does.
bool LocaleAvailable(const char* name)
{
    // The std::locale constructor throws for a name it cannot resolve, so the exception itself is
    // the answer "not available".
    try {
        std::locale locale(name);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}

TEST(StringUtilitiesTests, TurkishUserLocaleStillFoldsTheAsciiLetterI)
{
    // The Turkish locale lowers "I" to a dotless letter; the ASCII letters must fold anyway.
    // When the locale is not installed it is compiled into a scratch folder if the system
    // can; otherwise there is nothing to check here.
    const char* name = "tr_TR.UTF-8";
    // Stays empty when the system already has the locale; the child then leaves LOCPATH alone.
    std::string localePath;
    if (!LocaleAvailable(name)) {
        std::string folder = testing::TempDir() + "zell-locales";
        std::string target = folder + "/tr_TR.UTF-8";
        // The shell command succeeds at once if an earlier run left a compiled LC_CTYPE in the
        // folder. Otherwise it creates the folder and compiles the locale there, and any failure
        // gives a non-zero status, which skips the test.
        std::string command = "test -f '" + target + "/LC_CTYPE' || { mkdir -p '" + folder +
                              "' && localedef -i tr_TR -f UTF-8 '" + target + "' >/dev/null 2>&1; }";
        if (std::system(command.c_str()) != 0)
            GTEST_SKIP() << "no Turkish locale on this system";
        localePath = folder;
    }
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // In the "threadsafe" style the child starts the test program anew and runs this test from its
    // top, so the lookup above happens there again and finds the folder the parent has just
    // filled. LOCPATH is set only inside the child, which leaves the parent's environment as it
    // was.
    EXPECT_EXIT(
        {
            if (!localePath.empty())
                setenv("LOCPATH", localePath.c_str(), 1);
            setenv("LC_ALL", name, 1);
            bool ok = EqualsIgnoreCase("TITLE", "title") && FindIgnoreCase("Kitap BILGI", "bilgi") == 6 &&
                      ContainsIgnoreCase("LIST", "is") && StartsWithIgnoreCase("Istanbul", "ist") &&
                      ToLower("ISO") == "iso";
            // Without the exit handlers: the C library keeps the LOCPATH search list
            // unreachable, which the leak checker would report.
            std::_Exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(StringUtilitiesTests, CommonPrefixAndSuffix)
{
    // The words part at the sixth letter, "v" against "n", which leaves "inter". From the end,
    // "station" and "nation" share five letters before "t" meets "n".
    EXPECT_EQ(CommonPrefix("interval", "internal"), "inter");
    EXPECT_EQ(CommonPrefix("", "abc"), "");
    EXPECT_EQ(CommonSuffix("station", "nation"), "ation");
    EXPECT_EQ(CommonSuffix("abc", "abc"), "abc");
    EXPECT_EQ(CommonSuffix("abc", ""), "");
}

TEST(StringUtilitiesTests, CompareVersions)
{
    // Only the sign of the result is compared for these rows; the two checks after the loop also
    // fix the value.
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    // Parts compare as numbers, so 1.10 is above 1.9. An empty part is dropped ("1..2" equals
    // "1.2") and a part that is no number counts as 0 ("1.x" equals "1.0"). The rows with the int
    // limits rule out comparing by subtraction: 2147483647 - (-5) does not fit an int. A part too
    // large for an int still ranks above 1.
    const Case cases[] = {
        {"1.2", "1.2", 0},   {"1.2", "1.10", -1}, {"2", "1.9", 1},    {"1.10", "1.9", 1},
        {"1..2", "1.2", 0},  {"1.x", "1.0", 0},   {"", "", 0},        {"1", "", 1},
        {"2147483647", "-5", 1}, {"-2147483648", "5", -1}, {"99999999999", "1", 1},
    };
    for (const Case& c : cases) {
        int result = CompareVersions(c.a, c.b);
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " vs " << c.b;
    }
    // A missing part is not the same as a zero: with equal leading parts, the version with more
    // parts is the higher one.
    EXPECT_EQ(CompareVersions("1.2", "1.2.0"), -1);
    EXPECT_EQ(CompareVersions("1.10", "1.9"), 1);
}

// ---- Sets and regular expressions ---------------------------------------------------

TEST(StringUtilitiesTests, CharacterSets)
{
    EXPECT_TRUE(ContainsAnyOf("abc", "xc"));
    EXPECT_FALSE(ContainsAnyOf("abc", ""));
    EXPECT_FALSE(ContainsAnyOf("", "abc"));
    EXPECT_TRUE(ContainsAnyNotOf("abc", "ab"));
    EXPECT_FALSE(ContainsAnyNotOf("abba", "ab"));
    // An empty text has no character outside the set, whatever the set is. With an empty set, as
    // in the next check, the one character "a" is outside it.
    EXPECT_FALSE(ContainsAnyNotOf("", ""));
    EXPECT_TRUE(ContainsAnyNotOf("a", ""));
}

// A matcher that recurses for each character would need about a million nested calls on this text.
// The pattern "a)(b" checks the wrapping: put between parentheses it would read "(a)(b)" and be
// valid, yet it must still throw.
TEST(StringUtilitiesTests, MatchesRegexRunsInBoundedStackOnLongText)
{
    const std::string long_(1 << 20, 'a');
    EXPECT_FALSE(MatchesRegex(long_, "a*b"));
    EXPECT_TRUE(MatchesRegex(long_ + "b", "a*b"));
    EXPECT_TRUE(MatchesRegex(long_ + "xyz", "(x|y)+z$"));
    // An anchored pattern stays tied to the start of the text, although the only "x" stands at its
    // very end.
    EXPECT_FALSE(MatchesRegex(long_ + "x", "^x"));
    EXPECT_TRUE(MatchesRegex(long_, "^a{3}"));
    // Wrapping never makes a broken pattern valid.
    EXPECT_THROW(MatchesRegex("ab", "a)(b"), std::regex_error);
    // Back-references still answer on short text, and refuse long text with an error.
    EXPECT_TRUE(MatchesRegex("say xyxy", "(xy)\\1"));
    // The same kind of pattern is accepted on short text, so callers that use back-references must
    // be ready for std::regex_error depending on the text's length and not only on the pattern.
    EXPECT_THROW(MatchesRegex(long_, "(a)\\1b"), std::regex_error);
}

TEST(StringUtilitiesTests, MatchesRegexSearchesAnywhereAndThrowsOnBadPattern)
{
    EXPECT_TRUE(MatchesRegex("see x12 here", "x\\d+"));
    EXPECT_FALSE(MatchesRegex("see x here", "^x"));
    EXPECT_THROW(MatchesRegex("x", "("), std::regex_error);
}

// ---- Splitting, joining, trimming, extracting ---------------------------------------

TEST(StringUtilitiesTests, SplitStringNeverGivesEmptyPieces)
{
    // Leading, doubled and trailing delimiters leave no empty piece, and the result is the same
    // whichever value the third argument has.
    EXPECT_EQ(SplitString(",a,,b,", ",", true), (Strings{"a", "b"}));
    EXPECT_EQ(SplitString(",a,,b,", ",", false), (Strings{"a", "b"}));
    // The second argument is a set of single characters, not one separator string: a space or a
    // semicolon splits on its own.
    EXPECT_EQ(SplitString("a b;c", " ;"), (Strings{"a", "b", "c"}));
    EXPECT_EQ(SplitString("", ","), Strings{});
    EXPECT_EQ(SplitString(",,,", ","), Strings{});
    // Without delimiters the whole text is one piece, but an empty text still gives no pieces.
    EXPECT_EQ(SplitString("a,b", ""), Strings{"a,b"});
    EXPECT_EQ(SplitString("", ""), Strings{});
}

TEST(StringUtilitiesTests, SplitLinesAndSeparators)
{
    // The bytes E2 80 A8 are the Unicode line separator, which ends a line just as CR LF or LF
    // does. The blank line and the final line end give no empty entries.
    EXPECT_EQ(SplitLines("one\r\n\r\ntwo\xE2\x80\xA8three\n"), (Strings{"one", "two", "three"}));
    EXPECT_EQ(SplitLines("a\r\nb"), (Strings{"a", "b"}));
    EXPECT_EQ(SplitLines(""), Strings{});

    Strings separators{"ab", "a", "b"};
    // The pair is the position and length of the match. At position 2 both "ab" and "a" fit, and
    // "ab" is taken. When nothing fits, as in the next check, the result is the text's length and
    // 0.
    EXPECT_EQ(FindFirstSeparator("xxab", separators), (std::pair<size_t, size_t>{2, 2}));
    EXPECT_EQ(FindFirstSeparator("xxx", separators), (std::pair<size_t, size_t>{3, 0}));
    EXPECT_EQ(SplitAtSeparators("1ab2b3", separators), (Strings{"1", "2", "3"}));
    // An empty separator is skipped rather than stalling the walk.
    EXPECT_EQ(SplitAtSeparators("1,2", Strings{"", ","}), (Strings{"1", "2"}));
    EXPECT_EQ(SplitAtSeparators("12", Strings{""}), (Strings{"12"}));
}

TEST(StringUtilitiesTests, JoinStrings)
{
    EXPECT_EQ(JoinStrings({}, ", "), "");
    EXPECT_EQ(JoinStrings({"a"}, ", "), "a");
    EXPECT_EQ(JoinStrings({"a", "b", "c"}, ", "), "a, b, c");
}

TEST(StringUtilitiesTests, Trimming)
{
    EXPECT_EQ(TrimString("  x y  ", " "), "x y");
    EXPECT_EQ(TrimString("    ", " "), "");
    // An empty set of characters trims nothing, so the spaces stay.
    EXPECT_EQ(TrimString(" x ", ""), " x ");
    EXPECT_EQ(TrimString("\t-x-\n", "\t\n-"), "x");
    std::string text = "--x--";
    TrimLeft(text, "-");
    EXPECT_EQ(text, "x--");
    TrimRight(text, "-");
    EXPECT_EQ(text, "x");
    text = "prefix-rest";
    // RemovePrefix goes by the prefix's length and does not compare the letters: "abcdefg" has 7
    // characters, so the 7 of "prefix-" go. A prefix longer than the text empties it, so a caller
    // has to know beforehand that the prefix is there.
    RemovePrefix(text, "abcdefg");
    EXPECT_EQ(text, "rest");
    RemovePrefix(text, "much longer than the text");
    EXPECT_EQ(text, "");
}

TEST(StringUtilitiesTests, ExtractTokenAndUntil)
{
    std::string text = "12:30:00";
    // The returned token is cut off the front of the text, while the delimiter stays as its new
    // first character. If no delimiter occurs, the whole text is returned and the variable becomes
    // empty.
    EXPECT_EQ(ExtractToken(text, ":"), "12");
    EXPECT_EQ(text, ":30:00");
    text = "1230";
    EXPECT_EQ(ExtractToken(text, ":"), "1230");
    EXPECT_EQ(text, "");
    text = "a:b";
    EXPECT_EQ(ExtractToken(text, ""), "a:b");
    EXPECT_EQ(text, "");

    text = "key::value::more";
    EXPECT_EQ(ExtractUntil(text, "::"), "key");
    EXPECT_EQ(text, "::value::more");
    // An empty search text matches at position 0, so nothing is taken. ExtractToken treats an
    // empty delimiter the other way and takes everything.
    EXPECT_EQ(ExtractUntil(text, ""), "");
    EXPECT_EQ(text, "::value::more");
    EXPECT_EQ(ExtractUntil(text, "##"), "::value::more");
    EXPECT_EQ(text, "");
}

// ---- Replacing and escaping ---------------------------------------------------------

TEST(StringUtilitiesTests, ReplaceAllNeverRescansInsertedText)
{
    struct Case {
        const char* text;
        const char* search;
        const char* replacement;
        const char* expected;
    };
    // Inserted text is not searched again, or replacing "a" by "aa" would not end; here three
    // letters become six. In "abab" the match "aba" uses up the first three letters, leaving "xb".
    // An empty search text changes nothing.
    const Case cases[] = {
        {"aaa", "a", "aa", "aaaaaa"}, {"abab", "aba", "x", "xb"}, {"abc", "", "x", "abc"},
        {"abc", "d", "x", "abc"},     {"a.b.c", ".", "", "abc"}, {"", "a", "b", ""},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        ReplaceAll(text, c.search, c.replacement);
        EXPECT_EQ(text, c.expected) << c.text << " / " << c.search;
    }
    EXPECT_EQ(ToForwardSlashes("a\\b\\c/d"), "a/b/c/d");
}

TEST(StringUtilitiesTests, XmlEscapesRoundTrip)
{
    EXPECT_EQ(XmlEscape("<a href=\"x\">Tom & Jerry's</a>"),
              "&lt;a href=&quot;x&quot;&gt;Tom &amp; Jerry's&lt;/a&gt;");
    // Unescaping must be a single step per entity. If "&amp;" were replaced first and the result
    // scanned again, "&amp;lt;" would turn into "<" instead of "&lt;".
    EXPECT_EQ(XmlUnescape("&amp;lt;"), "&lt;");
    for (const char* text : {"&lt;&amp;&quot;", "a&b<c>\"d\"'", "&amp;amp;", "&&;;", ""})
        EXPECT_EQ(XmlUnescape(XmlEscape(text)), text);
}

TEST(StringUtilitiesTests, SmallEscapes)
{
    EXPECT_EQ(EscapeParentheses("f(x)"), "f&#40;x&#41;");
    EXPECT_EQ(UnescapeParentheses("f&#40;x&#41;"), "f(x)");
    // Quotes are doubled, and a tab becomes the two characters backslash and "t". Unescaping
    // reverses both.
    EXPECT_EQ(EscapeCsvField("say \"hi\"\tnow"), "say \"\"hi\"\"\\tnow");
    EXPECT_EQ(UnescapeCsvField("say \"\"hi\"\"\\tnow"), "say \"hi\"\tnow");
    EXPECT_EQ(StripRegexSpecialCharacters("Sept. (9)"), "Sept 9");
    EXPECT_EQ(StripRegexSpecialCharacters("-[]{}()*+?.,\\^$|#a!"), "a!");
}

TEST(StringUtilitiesTests, EscapeForScriptString)
{
    // One line feed at the very end is dropped instead of escaped. Only one goes: "a\n\n" keeps
    // its first line feed, as the characters backslash and "n". A carriage return at the end is
    // escaped, not dropped.
    EXPECT_EQ(EscapeForScriptString("it's\n"), "it\\'s");
    EXPECT_EQ(EscapeForScriptString("a\nb\n"), "a\\nb");
    EXPECT_EQ(EscapeForScriptString("a\n\n"), "a\\n");
    EXPECT_EQ(EscapeForScriptString("\\ \"q\" \r"), "\\\\ \\\"q\\\" \\r");
    // The line separator U+2028 is removed, while the paragraph separator U+2029 passes unchanged.
    // The next check has only the first two bytes of such a character, and they are kept.
    EXPECT_EQ(EscapeForScriptString("a\xE2\x80\xA8" "b\xE2\x80\xA9"), "ab\xE2\x80\xA9");
    EXPECT_EQ(EscapeForScriptString("\xE2\x80"), "\xE2\x80");
    EXPECT_EQ(EscapeForScriptString(""), "");
    std::string text = "x'\n";
    EscapeForScriptStringInPlace(text);
    EXPECT_EQ(text, "x\\'");
}

// ---- Paths and URLs -----------------------------------------------------------------

TEST(StringUtilitiesTests, PathPieces)
{
    EXPECT_EQ(GetFileExtension("photo.JPG"), "JPG");
    EXPECT_EQ(GetFileExtension("archive.tar.gz"), "gz");
    EXPECT_EQ(GetFileExtension("noext"), "");
    EXPECT_EQ(GetFileExtension("name."), "");
    // The extension is whatever follows the last dot; a slash after that dot does not end the
    // search, so a folder name with a dot shows up in the result.
    EXPECT_EQ(GetFileExtension("a.b/c"), "b/c");

    EXPECT_EQ(GetLastPathComponent("D:\\dir\\file.txt"), "file.txt");
    EXPECT_EQ(GetLastPathComponent("file.txt"), "file.txt");
    EXPECT_EQ(GetLastPathComponent("dir/"), "");

    EXPECT_EQ(GetParentPath("dir/sub/file"), "dir/sub");
    // The parent is the text before the last slash, which for "/a" is empty. Without a slash the
    // text comes back unchanged, so an empty result and an unchanged one mean different things.
    EXPECT_EQ(GetParentPath("/a"), "");
    EXPECT_EQ(GetParentPath("file"), "file");

    EXPECT_EQ(FileNameWithoutExtension("/a/b.c.d"), "b.c");
    // The name is cut at its last dot, so a name whose only dot comes first leaves nothing. A text
    // without any folder part comes back whole, extension included.
    EXPECT_EQ(FileNameWithoutExtension("/a/.hidden"), "");
    EXPECT_EQ(FileNameWithoutExtension("file.txt"), "file.txt");
    EXPECT_EQ(FileNameWithoutExtension("a.b\\c"), "c");
}

TEST(StringUtilitiesTests, UrlSchemes)
{
    EXPECT_EQ(GetUrlScheme("see FTP://x"), "ftp");
    EXPECT_EQ(GetUrlScheme("no scheme here: //x"), "");
    EXPECT_EQ(GetUrlScheme("a-b://x"), "b");
    EXPECT_EQ(RemoveUrlScheme("a ab://b c_d://c"), "a b c");
    EXPECT_EQ(RemoveUrlScheme("x://y://z"), "z");
    EXPECT_EQ(RemoveUrlScheme("://plain"), "://plain");
    EXPECT_FALSE(HasUrlScheme("x-cb://path")); // the hyphen is no word character
    EXPECT_TRUE(HasUrlScheme("http://a"));
    // HasUrlScheme wants the scheme at the very start, unlike GetUrlScheme, so even one leading
    // space makes it false.
    EXPECT_FALSE(HasUrlScheme(" http://a"));
    EXPECT_FALSE(HasUrlScheme("see http://a"));
    EXPECT_FALSE(HasUrlScheme("http:/a"));

    // A long run of word characters must not exhaust the stack.
    std::string longWord(1 << 20, 'w');
    EXPECT_EQ(GetUrlScheme(longWord), "");
    EXPECT_EQ(RemoveUrlScheme(longWord + "://x"), "x");
}

TEST(StringUtilitiesTests, UrlQueries)
{
    // The query is returned still encoded; ParseUrlQuery is what turns "%41" into "A".
    EXPECT_EQ(GetUrlQuery("x-cb://path?a=1&b=%41"), "a=1&b=%41");
    EXPECT_EQ(GetUrlQuery("x-cb://path"), "");
    using Map = std::map<std::string, std::string>;
    EXPECT_EQ(ParseUrlQuery("x-cb://path?a=1&b=%41"), (Map{{"a", "1"}, {"b", "A"}}));
    // The last value wins when a key repeats.
    EXPECT_EQ(ParseQueryString("k=1&k=2"), (Map{{"k", "2"}}));
    EXPECT_EQ(ParseQueryString("flag"), (Map{{"flag", ""}}));
    EXPECT_EQ(ParseQueryString("a&&b"), (Map{{"a", ""}, {"b", ""}}));
    // The first "=" ends the key, so later ones belong to the value, and an empty key is kept.
    // ParseQueryString does not cut at "#".
    EXPECT_EQ(ParseQueryString("=x&k=a=b#f"), (Map{{"", "x"}, {"k", "a=b#f"}}));
    EXPECT_EQ(ParseQueryString(""), Map{});
}

// ---- Numbers and identifier lists ---------------------------------------------------

TEST(StringUtilitiesTests, NumberFormatting)
{
    EXPECT_EQ(IntToString(-42), "-42");
    EXPECT_EQ(IntToString(9223372036854775807LL), "9223372036854775807");
    EXPECT_EQ(IntToString(int64_t{-5}), "-5");
    EXPECT_EQ(FormatTwoDigits(0), "00");
    EXPECT_EQ(FormatTwoDigits(9), "09");
    // The sign comes on top of the two digits here, whereas FormatFourDigits counts it as one of
    // its four places and gives "-007". Numbers that are too wide are written in full.
    EXPECT_EQ(FormatTwoDigits(-1), "-01");
    EXPECT_EQ(FormatTwoDigits(-123), "-123");
    EXPECT_EQ(FormatTwoDigits(100), "100");
    EXPECT_EQ(FormatTwoDigits(5LL), "05");
    EXPECT_EQ(FormatFourDigits(7), "0007");
    EXPECT_EQ(FormatFourDigits(-7), "-007");
    EXPECT_EQ(FormatFourDigits(12345LL), "12345");
    EXPECT_EQ(IntsToString({1, -2, 3}, ", "), "1, -2, 3");
    EXPECT_EQ(IntsToString({}, ","), "");
}

TEST(StringUtilitiesTests, ReadingIntegers)
{
    // For each piece, leading blanks are skipped and reading stops at the first non-digit, so "
    // 7px" gives 7. The empty piece is dropped, and a plus sign is allowed.
    EXPECT_EQ(IntsFromString("1, 7px,-3,,+4", ","), (std::vector<int>{1, 7, -3, 4}));
    EXPECT_EQ(IntsFromString("", ","), std::vector<int>{});
    EXPECT_THROW(IntsFromString("1,x", ","), std::invalid_argument);
    EXPECT_THROW(IntsFromString("2147483648", ","), std::out_of_range);

    struct Case {
        const char* text;
        IntReadResult result;
        int value;
    };
    // Leading zeros do not count towards overflow, and a blank between sign and digits makes the
    // text no number. The 0 in failing rows is only a filler.
    const Case cases[] = {
        {" \t\n42abc", IntReadResult::Ok, 42},      {"-2147483648", IntReadResult::Ok, INT_MIN},
        {"2147483647", IntReadResult::Ok, INT_MAX}, {"-2147483649", IntReadResult::OutOfRange, 0},
        {"", IntReadResult::NotANumber, 0},         {"- 1", IntReadResult::NotANumber, 0},
        {"+", IntReadResult::NotANumber, 0},        {"00000000000000000000007", IntReadResult::Ok, 7},
    };
    for (const Case& c : cases) {
        int value = 0;
        EXPECT_EQ(ReadLeadingInt(c.text, value), c.result) << c.text;
        // The value is checked for successful reads only; what a failed read leaves in it is not
        // fixed by this test.
        if (c.result == IntReadResult::Ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

TEST(StringUtilitiesTests, GuidLists)
{
    EXPECT_EQ(GuidsFromString("", ","), std::vector<Guid>{});
    EXPECT_EQ(GuidsToString({}), "");
    Guid a = Guid::NewGuid();
    Guid b = Guid::NewGuid();
    std::string text = GuidsToString({a, b});
    EXPECT_EQ(text, a.ToString() + "," + b.ToString());
    // Empty pieces from the extra commas are skipped, and the order of the list is kept.
    EXPECT_EQ(GuidsFromString("," + text + ",,", ","), (std::vector<Guid>{a, b}));
}

// ---- Encodings ----------------------------------------------------------------------

TEST(StringUtilitiesTests, Base64MatchesTheStandardVectors)
{
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""},           {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : vectors) {
        EXPECT_EQ(Base64Encode(plain), encoded);
        // Decoding an empty text prints an error line to standard output, so that row is only
        // encoded here.
        if (*plain) {
            EXPECT_EQ(Base64Decode(encoded), plain);
        }
    }
    std::string binary = Bytes({0, 0xFF, 0, 0x80, 0, 0, 0x7F});
    EXPECT_EQ(Base64Decode(Base64Encode(binary)), binary);
    std::string all;
    for (int i = 0; i < 256; ++i)
        all += static_cast<char>(i);
    EXPECT_EQ(Base64Decode(Base64Encode(all)), all);
}

// Long texts are encoded piece by piece: every length around a piece's end, padded or not,
// gives what encoding the whole buffer at once gives.
TEST(StringUtilitiesTests, Base64OfLongTextsMatchesTheOnePassBufferForm)
{
    std::string text;
    // The factor is odd, so the low byte runs through all 256 values before it repeats.
    for (int i = 0; i < 9300; ++i)
        text += static_cast<char>((i * 7919) & 0xFF);
    // The lengths lie around 3072, 6144 and 9216. These are multiples of 3, so they encode without
    // padding, while one byte more leaves a single byte for the last group and one less leaves
    // two.
    for (std::size_t length : {3071u, 3072u, 3073u, 3074u, 6143u, 6144u, 6145u, 9215u, 9216u, 9217u, 9300u}) {
        const std::string plain = text.substr(0, length);
        uint32_t encodedLength = 0;
        auto expected = Base64EncodeBuffer(reinterpret_cast<const uint8_t*>(plain.data()),
                                           static_cast<uint32_t>(length), encodedLength);
        // Stops the test on a null result, because the buffer is read just below.
        ASSERT_TRUE(expected);
        const std::string encoded = Base64Encode(plain);
        EXPECT_EQ(encoded, std::string(reinterpret_cast<const char*>(expected.get()), encodedLength)) << length;
        EXPECT_EQ(Base64Decode(encoded), plain) << length;
    }
}

TEST(StringUtilitiesTests, Base64DecodesMalformedInputWithinBounds)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(Base64Decode("Z"), "");
    EXPECT_EQ(Base64Decode(""), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "ERROR: You passed an invalid base64 string (too short). You get NULL back.\n"
              "ERROR: You passed an invalid base64 string (too short). You get NULL back.\n");

    struct Case {
        const char* text;
        std::string expected;
    };
    // In "Zm\n9" the values are 25, 38, 0 and 61, whose 24 bits make the bytes 66 60 3D.
    // Characters outside the alphabet count as 0 too, so "!!!!" gives three zero bytes; the
    // expected text is a std::string to hold them.
    const Case cases[] = {
        {"==", ""},           // fill larger than the text: nothing, never a negative length
        {"a=", ""},           // one data character cannot make a byte
        {"Zg", "f"},          // unpadded groups decode as far as they go
        {"Zm9vYg", "foob"},
        {"Zm9vYmE", "fooba"},
        {"Zm9vY", "foo"},     // a lone last character is dropped
        {"Zm9vYg=", "foob"},  // a short fill never reads the "=" as data
        {"Zm\n9", Bytes({0x66, 0x60, 0x3D})}, // a LF is the value of A
        {"Zm9v!!!!", Bytes({'f', 'o', 'o', 0, 0, 0})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Base64Decode(c.text), c.expected) << c.text;
}

TEST(StringUtilitiesTests, Base64BufferForms)
{
    const uint8_t plain[] = {'f', 'o', 'o', 'b'};
    // Starts at a wrong value, so the check on the length shows that the call really sets it.
    uint32_t length = 99;
    auto encoded = Base64EncodeBuffer(plain, 4, length);
    ASSERT_TRUE(encoded);
    EXPECT_EQ(length, 8u);
    // Comparing as a C string also shows that a zero byte follows the 8 characters, which the
    // reported length leaves out.
    EXPECT_STREQ(reinterpret_cast<const char*>(encoded.get()), "Zm9vYg==");

    auto decoded = Base64DecodeBuffer(encoded.get(), length, length);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(length, 4u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(decoded.get()), length), "foob");

    testing::internal::CaptureStdout();
    // One character is too short to decode: the result is null and the length is set to 0. The
    // capture keeps the printed error out of the test output.
    EXPECT_FALSE(Base64DecodeBuffer(plain, 1, length));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(length, 0u);
    // Encoding nothing is no failure: the result is a real buffer that holds just the closing zero
    // byte, with length 0.
    auto empty = Base64EncodeBuffer(nullptr, 0, length);
    ASSERT_TRUE(empty);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(empty[0], 0);
}

TEST(StringUtilitiesTests, PercentEncoding)
{
    EXPECT_EQ(PercentEncode("Zo\xC3\xAB 1"), "Zo%C3%AB%201");
    // Even the hyphen is encoded, so the output is stricter than many URL encoders give.
    EXPECT_EQ(PercentEncode("a-b"), "a%2Db");
    EXPECT_EQ(PercentDecode("Zo%C3%AB%201"), "Zo\xC3\xAB 1");
    // A percent sign without two hex digits behind it is kept as it stands. A plus sign is not
    // turned into a space.
    EXPECT_EQ(PercentDecode("100%"), "100%");
    EXPECT_EQ(PercentDecode("%4g"), "%4g");
    EXPECT_EQ(PercentDecode("%e9"), "\xE9");
    EXPECT_EQ(PercentDecode("a+b%2"), "a+b%2");
    EXPECT_EQ(PercentDecode("%00x"), std::string("\0x", 2));
}

TEST(StringUtilitiesTests, Utf8Validation)
{
    struct Case {
        std::string text;
        bool valid;
    };
    // Rejected rows include an overlong form (C0 80), a surrogate (ED A0 80) and a value above
    // 10FFFF (F4 90 80 80). The byte 7F is refused although it is plain ASCII. Checking ends at a
    // zero byte, so the FF behind one does no harm. The long rows place the deciding byte far into
    // plain ASCII text.
    const Case cases[] = {
        {"", true},
        {Bytes({0xC3, 0xA9}), true},
        {Bytes({0x01, 0x1F, 0x09}), true},
        {Bytes({0xC0, 0x80}), false},
        {Bytes({0xED, 0xA0, 0x80}), false},
        {Bytes({0xF4, 0x90, 0x80, 0x80}), false},
        {Bytes({0xF4, 0x8F, 0xBF, 0xBF}), true},
        {Bytes({0xF0, 0x9F, 0x98, 0x80}), true},
        {Bytes({0xE0, 0x9F, 0x80}), false},
        {Bytes({0x80}), false},
        {Bytes({0x7F}), false},
        {Bytes({0x61, 0x00, 0xFF}), true},
        {Bytes({0xE2, 0x82}), false},
        {"long plain ascii text that spans words " + Bytes({0x7F}), false},
        {"long plain ascii text that spans words " + Bytes({0, 0xFF}), true},
        {"long plain ascii text, then \xC3\xA9 and more ascii text", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsValidUtf8(c.text), c.valid) << testing::PrintToString(c.text);
}

// A file's text is checked to its last byte: a zero byte, after which IsValidUtf8 looks no
// further, is no text, and UTF-16 text is told apart from a stray zero byte.
TEST(StringUtilitiesTests, AFilesUtf8CheckLooksAtEveryByte)
{
    struct Case {
        const char* name;
        std::string text;
        bool valid;
        std::string why;
    };
    // Texts with zero bytes are given with their length, or they would end at the first one.
    // Reported positions count from 1: the zero after "Name,When\nA" is byte 12.
    const Case cases[] = {
        {"UTF-8 text", "Name,When\nCaf\xC3\xA9,2020\n", true, ""},
        {"UTF-16LE without a byte-order mark", std::string("N\0a\0m\0e\0\n\0C\0a\0f\0\xE9\0", 18), false,
         "it may be UTF-16 text: every other byte is zero"},
        {"UTF-16BE without a byte-order mark", std::string("\0N\0a\0m\0e", 8), false,
         "it may be UTF-16 text: every other byte is zero"},
        {"UTF-16LE with its byte-order mark", std::string("\xFF\xFEN\0a\0", 6), false,
         "it may be UTF-16 text: it begins with a UTF-16 byte-order mark"},
        {"UTF-8 with a stray zero byte", std::string("Name,When\nA\0,2020\nCaf\xE9\n", 23), false,
         "it holds a zero byte, at byte 12"},
        {"a zero byte as the last byte", std::string("Name\0", 5), false, "it holds a zero byte, at byte 5"},
        {"a broken character before the zero byte is the fault", std::string("Name,Caf\xE9s\0", 11), false, ""},
        {"a character cut by the zero byte", std::string("Name,Caf\xC3\0", 10), false,
         "it holds a zero byte, at byte 10"},
        {"Latin-1", "Name,When\nCaf\xE9,2020\n", false, ""},
    };
    for (const Case& c : cases) {
        // The same text in pieces of one byte, three bytes and all at once must give the same
        // verdict, so a character split between two calls to Add has to be carried over.
        for (size_t pieceSize : {size_t(1), size_t(3), c.text.size()}) {
            SCOPED_TRACE(std::string(c.name) + " in pieces of " + std::to_string(pieceSize));
            FMUtf8Check check;
            bool valid = true;
            for (size_t at = 0; valid && at < c.text.size(); at += pieceSize)
                valid = check.Add(std::string_view(c.text).substr(at, pieceSize));
            valid = valid && check.End();
            EXPECT_EQ(valid, c.valid);
            // What it tells is told from the bytes before the fault, of which one alone tells nothing.
            if (pieceSize > 1) {
                EXPECT_EQ(check.Why(), c.why);
            }
            // Once failed, it stays so.
            EXPECT_EQ(check.Add("more text"), c.valid);
        }
    }
}

TEST(StringUtilitiesTests, Utf8RepairIsByteByByte)
{
    EXPECT_EQ(SanitizeUtf8(Bytes({0x61, 0x7F, 0x62, 0xC3, 0x63})),
              Bytes({0x61, 0xEF, 0xBF, 0xBD, 0x62, 0xEF, 0xBF, 0xBD, 0x63}));
    // A zero byte ends the text, and everything from it on is dropped.
    EXPECT_EQ(SanitizeUtf8(Bytes({0x61, 0x00, 0x62})), "a");
    EXPECT_EQ(SanitizeUtf8("tab\tlf\ncr\r"), "tab\tlf\ncr\r");
    // Repair is stricter than validation: IsValidUtf8 accepts the byte 01, yet here it becomes the
    // replacement character EF BF BD. Tab, line feed and carriage return are kept.
    EXPECT_EQ(SanitizeUtf8(Bytes({0x01})), "\xEF\xBF\xBD");
    // A broken three-byte sequence: each byte judged on its own.
    EXPECT_EQ(SanitizeUtf8(Bytes({0xE2, 0x82, 0x41})), "\xEF\xBF\xBD\xEF\xBF\xBD" "A");
    std::string good = "caf\xC3\xA9 \xF0\x9F\x98\x80";
    EXPECT_EQ(SanitizeUtf8(good), good);
    EXPECT_TRUE(IsValidUtf8(SanitizeUtf8(Bytes({0xFF, 0xC0, 0x80, 0xED, 0xA0, 0x80, 0x7F}))));
}

TEST(StringUtilitiesTests, WideConversions)
{
    std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    std::wstring wide = Utf8ToWide(text);
    // Characters above FFFF become two surrogates even where wchar_t could hold them whole: 1F600
    // less 10000 is F600, whose upper ten bits give D83D and lower ten DE00. WideToUtf8 joins such
    // a pair again and also takes the undivided value.
    EXPECT_EQ(wide, (std::wstring{L'a', 0xE9, 0x20AC, 0xD83D, 0xDE00}));
    EXPECT_EQ(WideToUtf8(wide), text);
    EXPECT_EQ(WideToUtf8(std::wstring{0x1F600}), "\xF0\x9F\x98\x80");
    EXPECT_THROW(Utf8ToWide(Bytes({0xC3})), std::range_error);
    EXPECT_THROW(Utf8ToWide(Bytes({0xED, 0xA0, 0x80})), std::range_error);
    // Half of a surrogate pair on its own is an error, as is a value just past the last code
    // point, 10FFFF.
    EXPECT_THROW(WideToUtf8(std::wstring{0xD800}), std::range_error);
    EXPECT_THROW(WideToUtf8(std::wstring{0x110000}), std::range_error);
}
