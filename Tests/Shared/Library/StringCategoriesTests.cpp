/*
 * Pins down the edge cases of a set of free string helpers and of the two types used with them: a
 * text that carries attributes in runs, and a set of characters that also decodes UTF-8. Text is
 * handled as UTF-8 while positions and lengths count bytes, which matters for every range passed
 * in. Out-of-range positions are cut or ignored and malformed bytes are dropped or kept by rule,
 * so the expected values here record what callers may rely on instead of errors.
 */
#include <gtest/gtest.h>

#include "Library/FMAttributedText.h"
#include "Library/FMCharacterSet.h"
#include "Library/FMStringCategories.h"

#include <string>
#include <vector>

using namespace FMLibrary;
using Strings = std::vector<std::string>;

TEST(StringCategories, JoinsListsAndFindsIndexes)
{
    EXPECT_EQ(StringWithArray({"a", "b", "c"}, ","), "a,b,c");
    EXPECT_EQ(StringWithArray({"a"}, ","), "a");
    EXPECT_EQ(StringWithArray({}, ","), "");
    EXPECT_EQ(StringWithIntArray({12, -3, 0}, ", "), "12, -3, 0");
    EXPECT_EQ(StringWithIntArray({}, ","), "");

    // The result holds positions in the first list: z is at 2 and x at 0. The unknown w is
    // skipped, and the set loses the order of the request.
    EXPECT_EQ(IndexesForObjects({"x", "y", "z"}, {"z", "w", "x"}), (std::set<size_t>{0, 2}));
    // The first equal element counts, however often it occurs.
    EXPECT_EQ(IndexesForObjects({"a", "b", "a"}, {"a", "a"}), (std::set<size_t>{0}));

    std::string empty, space = " ";
    EXPECT_TRUE(IsEmptyString(nullptr));
    EXPECT_TRUE(IsEmptyString(&empty));
    EXPECT_FALSE(IsEmptyString(&space));
}

// Each character of the second argument is a separator by itself, and empty pieces are dropped.
// With no separators the text comes back as one piece. Some literals below are split in two
// because a hex escape swallows every hex digit after it: \xA9 followed directly by b would be
// read as one longer escape.
TEST(StringCategories, ExplodesOnWholeCharacters)
{
    EXPECT_EQ(ExplodeOnStringChars(", a, ,b  ", ", "), (Strings{"a", "b"}));
    EXPECT_EQ(ExplodeOnStringChars(",, , ", ", "), Strings{});
    EXPECT_EQ(ExplodeOnStringChars("", ","), Strings{});
    EXPECT_EQ(ExplodeOnStringChars("12,40", ""), Strings{"12,40"});
    // A two-byte separator splits at that letter only, not at a letter sharing its first byte.
    EXPECT_EQ(ExplodeOnStringChars("a\xC3\xA9" "b\xC3\xA8" "c", "\xC3\xA9"), (Strings{"a", "b\xC3\xA8" "c"}));
    // A byte that is not UTF-8 is kept inside its piece.
    EXPECT_EQ(ExplodeOnStringChars("a\xFF" "b;c", ";"), (Strings{"a\xFF" "b", "c"}));
    EXPECT_EQ(ExplodeOnCharacters("1 2\t3", FMCharacterSet::WithRanges({{'\t', '\t'}, {' ', ' '}})),
              (Strings{"1", "2", "3"}));
}

TEST(StringCategories, ValidIntegerIsDigitsOnly)
{
    // The empty string passes, so a caller that needs a number has to test for emptiness
    // separately.
    for (const char* text : {"0042", "", "7"})
        EXPECT_TRUE(IsValidInteger(text)) << text;
    // The last entry is U+0663, a decimal digit outside ASCII; only 0 to 9 count.
    for (const char* text : {"-1", "+1", "4.2", "1 000", " 1", "\xD9\xA3"})
        EXPECT_FALSE(IsValidInteger(text)) << text;
}

TEST(StringCategories, EscapesAndUnescapesXmlAndCsv)
{
    const std::string text = "say \"it's\" <b> & go";
    // The flag governs double quotes alone. Apostrophes stay as they are in both modes.
    EXPECT_EQ(StringByEncodingXmlCharacters(text, false), "say \"it's\" &lt;b&gt; &amp; go");
    EXPECT_EQ(StringByEncodingXmlCharacters(text, true), "say &quot;it's&quot; &lt;b&gt; &amp; go");

    // Decoded text is not decoded again: the & that comes out of &amp; must not join the following
    // lt; to become <.
    EXPECT_EQ(StringByDecodingXmlCharacters("&amp;lt;"), "&lt;");
    EXPECT_EQ(StringByDecodingXmlCharacters("&#10;"), "\n;");
    EXPECT_EQ(StringByDecodingXmlCharacters("&quot;&lt;&gt;&apos;"), "\"<>&apos;");
    EXPECT_EQ(UnescapeXmlString("a&amp;b"), "a&b");

    // Quotes are doubled and a tab becomes a backslash and a t, but the field is not wrapped in
    // quotes; that is left to the caller.
    EXPECT_EQ(ValidCsvString("a\"b\tc"), "a\"\"b\\tc");
}

TEST(StringCategories, ValidXmlKeepsOnlyCharactersXmlAllows)
{
    std::string removed;
    // Appending char by char lets the zero byte into the string; in a C literal it would end the
    // text.
    for (char c = 0; c <= 0x1F; ++c)
        if (c != '\t' && c != '\n' && c != '\r')
            removed += c;
    removed += "\xEF\xBF\xBE\xEF\xBF\xBF"; // U+FFFE, U+FFFF
    // C3 announces a two-byte sequence, but the ED appended next is not a continuation byte.
    removed += "\xC3";                      // a broken sequence
    removed += "\xED\xA0\x80";              // an encoded surrogate
    // Tab, LF, CR, U+D7FF, U+FFFD, U+10000, U+10FFFF and ordinary text.
    const std::string kept = "\t\n\r\xED\x9F\xBF\xEF\xBF\xBD\xF0\x90\x80\x80\xF4\x8F\xBF\xBF plain \xC3\xA9";

    EXPECT_EQ(ValidXmlString(removed + kept + removed), kept);
    EXPECT_EQ(ValidXmlString(kept), kept);
    EXPECT_EQ(ValidXmlString(""), "");
    // Forbidden control characters vanish, while markup characters are escaped. The flag again
    // decides about double quotes.
    EXPECT_EQ(ValidXmlStringWithEscapes("a\x01<b\x0B>\"", false), "a&lt;b&gt;\"");
    EXPECT_EQ(ValidXmlStringWithEscapes("a\x01<b\x0B>\"", true), "a&lt;b&gt;&quot;");
}

TEST(StringCategories, RemovesMultipleSpacesOnly)
{
    EXPECT_EQ(StringByRemovingMultipleSpaces("a     b"), "a b");
    EXPECT_EQ(StringByRemovingMultipleSpaces("   "), " ");
    EXPECT_EQ(StringByRemovingMultipleSpaces(""), "");
    // Tabs are not collapsed, and the spaces on either side of the newline form two separate runs,
    // each reduced to one.
    EXPECT_EQ(StringByRemovingMultipleSpaces("a\t\t b  \n  c"), "a\t\t b \n c");
}

TEST(StringCategories, ReplacesEveryOccurrenceInsideTheRangeOnce)
{
    struct Case {
        const char* text;
        const char* target;
        const char* replacement;
        unsigned options;
        FMTextRange range;
        const char* expected;
    };
    // A range is a start and a length in bytes. With {0, 3} only "ban" is searched, so banana
    // becomes bonana. Inserted text is not searched again, or replacing a with aa would never
    // finish. Searching backwards pairs from the end, which turns aaa into ab instead of ba. An
    // anchored search matches only at the start of the range, or at its end when combined with
    // backwards.
    const std::vector<Case> cases = {
        {"/Users/me/file", "/", ":", 0, {0, 14}, ":Users:me:file"},
        {"banana", "a", "aa", 0, {0, 6}, "baanaanaa"},
        {"banana", "a", "o", 0, {0, 3}, "bonana"},
        {"banana", "a", "o", 0, {2, 100}, "banono"},       // cut at the end
        {"banana", "a", "o", 0, {40, 2}, "banana"},        // wholly outside
        {"banana", "", "o", 0, {0, 6}, "banana"},          // empty target
        {"aaa", "aa", "b", 0, {0, 3}, "ba"},               // occurrences do not overlap
        {"aaa", "aa", "b", kBackwardsSearch, {0, 3}, "ab"},
        {"BaNaNA", "na", "-", kCaseInsensitiveSearch, {0, 6}, "Ba--"},
        {"BaNaNA", "na", "-", 0, {0, 6}, "BaNaNA"},
        {"bab", "a", "x", kAnchoredSearch, {0, 3}, "bab"},
        {"abcab", "ab", "x", kAnchoredSearch, {0, 5}, "xcab"},
        {"abcab", "ab", "x", kAnchoredSearch | kBackwardsSearch, {0, 5}, "abcx"},
        {"caf\xC3\xA9 caf\xC3\xA9", "\xC3\xA9", "e", kCaseInsensitiveSearch, {0, 11}, "cafe cafe"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StringByReplacingOccurrences(c.text, c.target, c.replacement, c.options, c.range), c.expected)
            << c.text << " " << c.target << " options " << c.options;
    EXPECT_EQ(StringByReplacingOccurrences("a.b.c", ".", "::"), "a::b::c");
}

TEST(StringCategories, AttributedReplaceGivesNewBytesTheFirstReplacedAttributes)
{
    const FMAttributedText::Attributes bold{{"font", "bold"}};
    FMAttributedText banana("banana");
    EXPECT_EQ(StringByReplacingOccurrences(banana, "a", "aa").Text(), "baanaanaa");
    EXPECT_EQ(StringByReplacingOccurrences(banana, "a", "aa", 0, {0, 3}).Text(), "baanana");

    FMAttributedText styled("banana");
    styled.SetAttributes(0, 2, bold); // "ba" bold
    // The occurrence at 1 starts in the bold run and ends in the plain one: all bold.
    FMAttributedText replaced = StringByReplacingOccurrences(styled, "an", "XYZ");
    EXPECT_EQ(replaced.Text(), "bXYZXYZa");
    // Matches lie at bytes 1 and 3. The first takes bold from byte 1, giving b plus XYZ, 4 bold
    // bytes; the second starts in plain text, giving XYZ plus a, 4 plain bytes.
    std::vector<FMAttributedText::Run> expected{{4, bold}, {4, {}}};
    EXPECT_EQ(replaced.Runs(), expected);
    EXPECT_EQ(styled.Text(), "banana"); // the copying form leaves its argument alone

    // This form edits its argument in place. Deleting b shortens the bold run from 2 bytes to 1
    // and leaves the plain run at 4.
    ReplaceOccurrences(styled, "b", "", 0, {0, 6});
    EXPECT_EQ(styled.Text(), "anana");
    expected = {{1, bold}, {4, {}}};
    EXPECT_EQ(styled.Runs(), expected);
}

TEST(AttributedText, KeepsRunsCoveringTheText)
{
    const FMAttributedText::Attributes bold{{"font", "bold"}}, red{{"color", "red"}};
    FMAttributedText text("abcdef", red);
    text.SetAttributes(2, 2, bold);
    // Setting bytes 2 and 3 splits the single red run into three, whose lengths still add up to
    // the 6 bytes of text.
    std::vector<FMAttributedText::Run> expected{{2, red}, {2, bold}, {2, red}};
    EXPECT_EQ(text.Runs(), expected);
    EXPECT_EQ(text.AttributesAt(3), bold);
    // A position past the end yields empty attributes, not an error.
    EXPECT_EQ(text.AttributesAt(99), FMAttributedText::Attributes{});

    text.SetAttributes(2, 100, red); // neighbouring equal runs join; the range is cut
    expected = {{6, red}};
    EXPECT_EQ(text.Runs(), expected);

    text.SetAttributes(0, 1, bold);
    text.ReplaceCharacters(0, 0, "<"); // an insertion at the start takes the byte after it
    text.ReplaceCharacters(3, 0, "+"); // elsewhere the byte before it
    EXPECT_EQ(text.Text(), "<ab+cdef");
    // The < copies bold from a, and the + copies red from b, so the runs are "<a" with 2 bytes and
    // "b+cdef" with 6.
    expected = {{2, bold}, {6, red}};
    EXPECT_EQ(text.Runs(), expected);

    text.ReplaceCharacters(0, 100, "");
    EXPECT_EQ(text.Text(), "");
    // Empty text has no runs at all, not one run of length zero.
    EXPECT_TRUE(text.Runs().empty());
}

TEST(CharacterSet, InvertsOverUnicodeAndBrokenBytes)
{
    // Ranges may arrive unsorted and overlapping: a-c and b-d together cover a to d.
    FMCharacterSet letters = FMCharacterSet::WithRanges({{'x', 'z'}, {'a', 'c'}, {'b', 'd'}});
    EXPECT_TRUE(letters.Contains('d'));
    EXPECT_FALSE(letters.Contains('e'));
    FMCharacterSet others = letters.Inverted();
    EXPECT_FALSE(others.Contains('a'));
    EXPECT_TRUE(others.Contains(0));
    EXPECT_TRUE(others.Contains(0x10FFFF));
    // The marker for an undecodable byte takes part in inversion, so a set built as "everything
    // except" also matches broken input.
    EXPECT_TRUE(others.Contains(FMCharacterSet::kInvalidByte));
    EXPECT_FALSE(letters.Contains(FMCharacterSet::kInvalidByte));

    char32_t character = 0;
    EXPECT_EQ(FMCharacterSet::DecodeAt("\xF0\x9F\x98\x80", 0, character), 4u);
    EXPECT_EQ(character, U'\U0001F600');
    // A failed decode still consumes one byte, so a loop over damaged text moves forward and can
    // pick up again at the next valid character.
    EXPECT_EQ(FMCharacterSet::DecodeAt("\xC0\x80", 0, character), 1u); // overlong
    EXPECT_EQ(character, FMCharacterSet::kInvalidByte);
    EXPECT_EQ(FMCharacterSet::DecodeAt("\xE2\x82", 0, character), 1u); // cut short
    EXPECT_EQ(character, FMCharacterSet::kInvalidByte);
}
