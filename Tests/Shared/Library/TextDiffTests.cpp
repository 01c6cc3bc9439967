/*
 * Checks the text diff at three levels: the marked-up text from DiffToMarkup, the edit lists from
 * DiffEngine, and the two clean-up passes run on hand-written lists. Small fixed cases pin the
 * exact output. The random and very large texts have no known answer, so they are held to a
 * property instead: the edits without insertions must give back the first text, and the edits
 * without deletions the second. The helpers at the top do that rebuilding and print an edit list
 * when a check fails. Both clean-ups change the list they are given, so the order of clean-up and
 * check matters.
 */
#include <gtest/gtest.h>

#include "Library/FMTextDiff.h"

#include <random>
#include <string>
#include <vector>

using namespace FMLibrary;

namespace {

constexpr DiffOperation Del = DiffOperation::Delete;
constexpr DiffOperation Ins = DiffOperation::Insert;
constexpr DiffOperation Eq = DiffOperation::Equal;

// Equal and Delete edits in list order spell the first text. With SecondText as its mirror, {Eq
// "ab"}, {Ins "123"}, {Eq "c"} gives "abc" here and "ab123c" there.
std::string FirstText(const DiffEditList& edits)
{
    std::string text;
    for (const DiffEdit& edit : edits)
        if (edit.operation != Ins)
            text += edit.text;
    return text;
}

std::string SecondText(const DiffEditList& edits)
{
    std::string text;
    for (const DiffEdit& edit : edits)
        if (edit.operation != Del)
            text += edit.text;
    return text;
}

// Prints {Del "a"}, {Ins "x"}, {Eq "b"} as -[a]+[x]=[b]. The brackets keep an empty edit visible,
// as -[].
std::string Describe(const DiffEditList& edits)
{
    std::string text;
    for (const DiffEdit& edit : edits)
        text += std::string(edit.operation == Del ? "-" : edit.operation == Ins ? "+" : "=") + "[" +
                edit.text + "]";
    return text;
}

// A merged list has no empty edit and never two neighbours of one kind.
void ExpectMerged(const DiffEditList& edits)
{
    // Null until the first edit has been passed, as that one has no neighbour to compare.
    // Afterwards it points into the caller's list, which must not change during the loop.
    const DiffEdit* previous = nullptr;
    for (const DiffEdit& edit : edits) {
        EXPECT_FALSE(edit.text.empty()) << Describe(edits);
        if (previous) {
            EXPECT_NE(previous->operation, edit.operation) << Describe(edits);
        }
        previous = &edit;
    }
}

// Accepts any correct list of edits, however long or clumsy, so a test that cares about short or
// well-placed edits needs checks of its own.
void ExpectRebuilds(const std::string& first, const std::string& second, const DiffEditList& edits)
{
    EXPECT_EQ(FirstText(edits), first);
    EXPECT_EQ(SecondText(edits), second);
}

// Lines drawn from a pool, so that texts share some lines and differ in others.
std::string RandomLines(std::mt19937& random, int lineCount, int distinctLines)
{
    // Both bounds are inclusive, hence the minus one: 400 distinct lines are numbered 0 to 399.
    // The pool needs at least one line, or the range would be upside down.
    std::uniform_int_distribution<int> pick(0, distinctLines - 1);
    std::string text;
    for (int i = 0; i < lineCount; ++i)
        text += "line number " + std::to_string(pick(random)) + " of the pool\n";
    return text;
}

// Both ends of the range can be drawn, so 'a' to 'd' is an alphabet of four letters.
std::string RandomBytes(std::mt19937& random, size_t length, char low, char high)
{
    // The standard does not define this distribution for char, so numbers are drawn as int and
    // cast back for each byte.
    std::uniform_int_distribution<int> pick(low, high);
    std::string text(length, ' ');
    for (char& c : text)
        c = static_cast<char>(pick(random));
    return text;
}

} // namespace

TEST(TextDiffMarkup, MarksChangedPartsLineByLine)
{
    struct Case {
        std::string first, second, expected;
    };
    // Each changed line gets its own pair of markers. Deleting "x\ny\n" gives two marked lines
    // with one LF between them, and the last LF is dropped. The bytes E2 80 A8 are the Unicode
    // line separator, which splits a line just as CR LF does, so that case yields three marked
    // lines.
    const std::vector<Case> cases = {
        {"", "", ""},
        {"same text\n", "same text\n", "same text\n"},
        {"", "abc", "[zell-insert]abc[/zell-insert]"},
        {"abc", "", "[zell-delete]abc[/zell-delete]"},
        {"the cat sat", "the dog sat", "the [zell-delete]cat[/zell-delete][zell-insert]dog[/zell-insert] sat"},
        // The deleted line's LF goes with it, so the next line follows the marker directly.
        {"a\nb\nc\n", "a\nc\n", "a\n[zell-delete]b[/zell-delete]c\n"},
        {"x\ny\n", "", "[zell-delete]x[/zell-delete]\n[zell-delete]y[/zell-delete]"},
        // Blank lines and the kind of line break inside a changed run are not kept.
        {"", "p\r\n\r\nq\xE2\x80\xA8r", "[zell-insert]p[/zell-insert]\n[zell-insert]q[/zell-insert]\n[zell-insert]r[/zell-insert]"},
        // A run of line breaks only leaves the two markers.
        {"ab\n\ncd", "abcd", "ab[zell-delete][/zell-delete]cd"},
        // Bytes, not characters: the markers may stand inside a two-byte letter.
        {"\xC3\xA9", "\xC3\xA8", "\xC3[zell-delete]\xA9[/zell-delete][zell-insert]\xA8[/zell-insert]"},
        // Markers already in the text are copied like any other text.
        {"[zell-insert]one", "[zell-insert]two",
         "[zell-insert][zell-delete]one[/zell-delete][zell-insert]two[/zell-insert]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DiffToMarkup(c.first, c.second), c.expected) << "first: " << c.first << "\nsecond: " << c.second;
}

TEST(TextDiffMarkup, LongTextsChangedInOneLineKeepEveryOtherLine)
{
    std::string first, second;
    for (int i = 0; i < 40; ++i) {
        std::string line = "This is line " + std::to_string(i) + " of a longer note.\n";
        first += line;
        second += i == 17 ? std::string("This is line 17 of a shorter note.\n") : line;
    }
    // "longer" and "shorter" share their ending "er", which stays outside the markers. "long" and
    // "short" also share an "o", but such a chance match must not cut the change into smaller
    // pieces.
    std::string expected;
    for (int i = 0; i < 40; ++i) {
        if (i == 17)
            expected += "This is line 17 of a [zell-delete]long[/zell-delete][zell-insert]short[/zell-insert]er note.\n";
        else
            expected += "This is line " + std::to_string(i) + " of a longer note.\n";
    }
    EXPECT_EQ(DiffToMarkup(first, second), expected);
}

TEST(TextDiffEngine, FindsTheShortestEdits)
{
    struct Case {
        std::string first, second;
        DiffEditList expected;
    };
    // Where both kinds meet, the deletion stands before the insertion. Turning "abc" into
    // "a123b456c" needs at least 9 - 3 = 6 inserted bytes, and the expected list inserts just
    // those six and deletes nothing.
    const std::vector<Case> cases = {
        {"", "", {}},
        {"abc", "abc", {{Eq, "abc"}}},
        {"abc", "ab123c", {{Eq, "ab"}, {Ins, "123"}, {Eq, "c"}}},
        {"a123bc", "abc", {{Eq, "a"}, {Del, "123"}, {Eq, "bc"}}},
        {"abc", "a123b456c", {{Eq, "a"}, {Ins, "123"}, {Eq, "b"}, {Ins, "456"}, {Eq, "c"}}},
        {"a", "b", {{Del, "a"}, {Ins, "b"}}},
        {"abc", "xbz", {{Del, "a"}, {Ins, "x"}, {Eq, "b"}, {Del, "c"}, {Ins, "z"}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DiffEngine::Diff(c.first, c.second, false), c.expected)
            << Describe(DiffEngine::Diff(c.first, c.second, false));
}

TEST(TextDiffEngine, PastTheDeadlineAPartComesOutAsOneDeletionAndOneInsertion)
{
    // The deadline is a point on the ProcessorSeconds clock, not a duration. One second before now
    // has already gone by, so the result does not depend on how fast the machine is.
    double passed = DiffEngine::ProcessorSeconds() - 1.0;
    // With time left, the same pair keeps the "b" in the middle, as the last case of the test
    // above shows.
    DiffEditList expected = {{Del, "abc"}, {Ins, "xbz"}};
    EXPECT_EQ(DiffEngine::DiffUntil("abc", "xbz", false, passed), expected);

    // Shared prefix and suffix are still set aside.
    expected = {{Eq, "<<"}, {Del, "abc"}, {Ins, "xbz"}, {Eq, ">>"}};
    EXPECT_EQ(DiffEngine::DiffUntil("<<abc>>", "<<xbz>>", false, passed), expected);

    // Repetitive text puts the seed of the half-match search almost everywhere, which
    // costs time that grows with the square of the length; that search obeys the
    // deadline too.
    std::string first = "x" + std::string(4000, 'a') + "y";
    // The differing first and last letters stop the run of 4000 from being set aside as a shared
    // prefix or suffix, so it does reach the search.
    std::string second = "z" + std::string(4000, 'a') + "w";
    // All 4002 bytes of each text are replaced, although 4000 of them agree: giving up early costs
    // quality, never correctness.
    expected = {{Del, first}, {Ins, second}};
    EXPECT_EQ(DiffEngine::DiffUntil(first, second, false, passed), expected);
}

TEST(TextDiffEngine, EditsRebuildBothTexts)
{
    // A fixed seed makes each run draw the same texts. All draws share this one generator, so
    // adding or moving a draw changes every text after it.
    std::mt19937 random(20261214);
    // Hundreds of distinct lines: more than an 8-bit line code could number.
    for (int round = 0; round < 4; ++round) {
        // 600 draws from a pool of 400 leave roughly 310 different lines in each text, many of
        // them shared with the other.
        std::string first = RandomLines(random, 600, 400);
        std::string second = RandomLines(random, 600, 400);
        DiffEditList edits = DiffEngine::Diff(first, second, true);
        ExpectRebuilds(first, second, edits);
        ExpectMerged(edits);
        // Works in place, so the list as Diff returned it has to be checked before this call.
        // Afterwards the edits may be grouped differently but must still rebuild both texts.
        DiffEngine::CleanupSemantic(edits);
        ExpectRebuilds(first, second, edits);
    }
    // Short texts over a tiny alphabet exercise the half-match, bisection and clean-ups.
    for (int round = 0; round < 2000; ++round) {
        // The length runs from 0 to 39, so empty texts can come up as well.
        std::string first = RandomBytes(random, random() % 40, 'a', 'd');
        std::string second = RandomBytes(random, random() % 40, 'a', 'd');
        // Every third round builds the second text from the first third of the first text, the
        // random bytes and the first text's last half, which guarantees shared ends. With 39
        // bytes, 13 are kept in front and 20 behind. An empty first text works too, since substr
        // accepts a start equal to the size.
        if (round % 3 == 0)
            second = first.substr(0, first.size() / 3) + second + first.substr(first.size() / 2);
        // The flag alternates by twos and the shared ends come by threes, so both settings meet
        // both kinds of text.
        DiffEditList edits = DiffEngine::Diff(first, second, round % 2 == 0);
        ExpectRebuilds(first, second, edits);
        ExpectMerged(edits);
        DiffEngine::CleanupSemantic(edits);
        ExpectRebuilds(first, second, edits);
    }
}

// Changes spread over the whole text leave no shared half, so line mode does the work,
// with far more distinct lines than an 8-bit line code could number.
TEST(TextDiffEngine, ChangesAmongManyDistinctLinesStayInsideTheChangedLines)
{
    std::string first, second;
    std::vector<std::pair<size_t, size_t>> firstChanged, secondChanged; // byte spans
    for (int i = 0; i < 300; ++i) {
        std::string line = "entry number " + std::to_string(i) + " in the list\n";
        if (i % 10 != 5) {
            first += line;
            second += line;
            continue;
        }
        std::string changed = "entry number " + std::to_string(i) + " was rewritten\n";
        // The spans are taken before the line is appended, while size() is still the offset where
        // it will begin. The end offset is one past the line's LF.
        firstChanged.emplace_back(first.size(), first.size() + line.size());
        secondChanged.emplace_back(second.size(), second.size() + changed.size());
        first += line;
        second += changed;
    }
    // One span must hold the whole edit. An edit that reaches over an unchanged line into the next
    // changed one lies in no single span and fails.
    auto inside = [](const std::vector<std::pair<size_t, size_t>>& spans, size_t begin, size_t end) {
        for (auto [spanBegin, spanEnd] : spans)
            if (begin >= spanBegin && end <= spanEnd)
                return true;
        return false;
    };

    DiffEditList edits = DiffEngine::Diff(first, second, true);
    DiffEngine::CleanupSemantic(edits);
    ExpectRebuilds(first, second, edits);
    // Offsets of the current edit in each text. Equal edits move both forward, a deletion only the
    // first and an insertion only the second. They advance after the check, so the check sees
    // where the edit begins.
    size_t firstAt = 0, secondAt = 0;
    int changes = 0;
    for (const DiffEdit& edit : edits) {
        if (edit.operation == Del) {
            EXPECT_TRUE(inside(firstChanged, firstAt, firstAt + edit.text.size())) << edit.text;
            ++changes;
        }
        if (edit.operation == Ins) {
            EXPECT_TRUE(inside(secondChanged, secondAt, secondAt + edit.text.size())) << edit.text;
            ++changes;
        }
        if (edit.operation != Ins)
            firstAt += edit.text.size();
        if (edit.operation != Del)
            secondAt += edit.text.size();
    }
    // Thirty changed lines, each with one deletion and one insertion. A higher count would mean
    // that letters shared by chance had split a change.
    EXPECT_EQ(changes, 60) << Describe(edits);
}

// The letters 'a' to 'z' include no line break, so each text is a single line of 204,800 bytes
// with little in common with the other. The exact edits are left open, and only the rebuilding and
// the presence of both markers are required.
TEST(TextDiffEngine, UnrelatedLargeTextsFinishWithACorrectDiff)
{
    std::mt19937 random(7);
    std::string first = RandomBytes(random, 200 * 1024, 'a', 'z');
    std::string second = RandomBytes(random, 200 * 1024, 'a', 'z');
    DiffEditList edits = DiffEngine::Diff(first, second, true);
    ExpectRebuilds(first, second, edits);
    std::string markup = DiffToMarkup(first, second);
    EXPECT_NE(markup.find("[zell-delete]"), std::string::npos);
    EXPECT_NE(markup.find("[zell-insert]"), std::string::npos);
}

TEST(TextDiffCleanup, MergeJoinsNeighboursAndSlidesSingleEdits)
{
    struct Case {
        const char* name;
        DiffEditList edits, expected;
    };
    // In "prefix and suffix" the deletions join to "adc" beside the insertion "abc". The common
    // "a" and "c" move out as equalities, leaving "d" and "b". In "slide left" both forms spell
    // "abac", but moving the insertion in front of the "a" lets the two equalities become one. The
    // "twice" cases need a second pass, because the first slide brings new neighbours together.
    const std::vector<Case> cases = {
        {"empty", {}, {}},
        {"no change", {{Eq, "a"}, {Del, "b"}, {Ins, "c"}}, {{Eq, "a"}, {Del, "b"}, {Ins, "c"}}},
        {"equalities", {{Eq, "a"}, {Eq, "b"}, {Eq, "c"}}, {{Eq, "abc"}}},
        {"deletions", {{Del, "a"}, {Del, "b"}, {Del, "c"}}, {{Del, "abc"}}},
        {"interweave", {{Del, "a"}, {Ins, "b"}, {Del, "c"}, {Ins, "d"}, {Eq, "e"}, {Eq, "f"}},
         {{Del, "ac"}, {Ins, "bd"}, {Eq, "ef"}}},
        {"prefix and suffix", {{Del, "a"}, {Ins, "abc"}, {Del, "dc"}},
         {{Eq, "a"}, {Del, "d"}, {Ins, "b"}, {Eq, "c"}}},
        {"prefix and suffix into equalities", {{Eq, "x"}, {Del, "a"}, {Ins, "abc"}, {Del, "dc"}, {Eq, "y"}},
         {{Eq, "xa"}, {Del, "d"}, {Ins, "b"}, {Eq, "cy"}}},
        {"slide left", {{Eq, "a"}, {Ins, "ba"}, {Eq, "c"}}, {{Ins, "ab"}, {Eq, "ac"}}},
        {"slide right", {{Eq, "c"}, {Ins, "ab"}, {Eq, "a"}}, {{Eq, "ca"}, {Ins, "ba"}}},
        {"slide left twice", {{Eq, "a"}, {Del, "b"}, {Eq, "c"}, {Del, "ac"}, {Eq, "x"}},
         {{Del, "abc"}, {Eq, "acx"}}},
        {"slide right twice", {{Eq, "x"}, {Del, "ca"}, {Eq, "c"}, {Del, "b"}, {Eq, "a"}},
         {{Eq, "xca"}, {Del, "cba"}}},
        {"run that vanishes", {{Del, "b"}, {Ins, "ab"}, {Eq, "c"}}, {{Ins, "a"}, {Eq, "bc"}}},
        {"empty equality", {{Eq, ""}, {Ins, "a"}, {Eq, "b"}}, {{Ins, "a"}, {Eq, "b"}}},
        {"empty edits between changes", {{Del, "a"}, {Eq, ""}, {Del, "b"}, {Ins, ""}}, {{Del, "ab"}}},
        {"run equal on both sides", {{Eq, "x"}, {Del, "ab"}, {Ins, "ab"}, {Eq, "y"}}, {{Eq, "xaby"}}},
    };
    // Taken by value, since the clean-up rewrites the list and the table is const.
    for (Case c : cases) {
        DiffEngine::CleanupMerge(c.edits);
        EXPECT_EQ(c.edits, c.expected) << c.name << ": " << Describe(c.edits);
    }
}

TEST(TextDiffCleanup, SemanticRemovesCoincidencesAndExtractsOverlaps)
{
    struct Case {
        const char* name;
        DiffEditList edits, expected;
    };
    // An equality goes when the changes on both sides are at least as long as it is. "12" stays
    // because only one byte changes after it. In "backward elimination" dropping "f" makes the
    // later change long enough for "cd" to go as well. An overlap becomes an equality once it
    // fills half of one edit: "xxx" is 3 of 6 bytes, while "xx" is only 2 of 5. Edits also slide
    // to word or line boundaries, as "ow and the c" becomes "cow and the ".
    const std::vector<Case> cases = {
        {"empty", {}, {}},
        {"no elimination", {{Del, "ab"}, {Ins, "cd"}, {Eq, "12"}, {Del, "e"}},
         {{Del, "ab"}, {Ins, "cd"}, {Eq, "12"}, {Del, "e"}}},
        {"no elimination of a long equality", {{Del, "abc"}, {Ins, "ABC"}, {Eq, "1234"}, {Del, "wxyz"}},
         {{Del, "abc"}, {Ins, "ABC"}, {Eq, "1234"}, {Del, "wxyz"}}},
        {"simple elimination", {{Del, "a"}, {Eq, "b"}, {Del, "c"}}, {{Del, "abc"}, {Ins, "b"}}},
        {"backward elimination", {{Del, "ab"}, {Eq, "cd"}, {Del, "e"}, {Eq, "f"}, {Ins, "g"}},
         {{Del, "abcdef"}, {Ins, "cdfg"}}},
        {"multiple eliminations",
         {{Ins, "1"}, {Eq, "A"}, {Del, "B"}, {Ins, "2"}, {Eq, "_"}, {Ins, "1"}, {Eq, "A"}, {Del, "B"}, {Ins, "2"}},
         {{Del, "AB_AB"}, {Ins, "1A2_1A2"}}},
        {"word boundaries", {{Eq, "The c"}, {Del, "ow and the c"}, {Eq, "at."}},
         {{Eq, "The "}, {Del, "cow and the "}, {Eq, "cat."}}},
        {"line boundaries", {{Eq, "one\ntw"}, {Ins, "o\nthree\ntw"}, {Eq, "o\n"}},
         {{Eq, "one\ntwo\n"}, {Ins, "three\ntwo\n"}}},
        {"no overlap", {{Del, "abcxx"}, {Ins, "xxdef"}}, {{Del, "abcxx"}, {Ins, "xxdef"}}},
        {"overlap", {{Del, "abcxxx"}, {Ins, "xxxdef"}}, {{Del, "abc"}, {Eq, "xxx"}, {Ins, "def"}}},
        {"reverse overlap", {{Del, "xxxabc"}, {Ins, "defxxx"}}, {{Ins, "def"}, {Eq, "xxx"}, {Del, "abc"}}},
        {"two overlaps",
         {{Del, "abcd1212"}, {Ins, "1212efghi"}, {Eq, "----"}, {Del, "A3"}, {Ins, "3BC"}},
         {{Del, "abcd"}, {Eq, "1212"}, {Ins, "efghi"}, {Eq, "----"}, {Del, "A"}, {Eq, "3"}, {Ins, "BC"}}},
    };
    for (Case c : cases) {
        DiffEngine::CleanupSemantic(c.edits);
        EXPECT_EQ(c.edits, c.expected) << c.name << ": " << Describe(c.edits);
    }
}
