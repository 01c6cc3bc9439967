/*
 * Checks how CliMessages turns alert text into terminal lines. One table feeds VisibleText raw
 * bytes and another feeds MarkupLines markup. The test between them sends both kinds through
 * report and reportListLine into one string stream, so the whole output is compared to the byte.
 */
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/Linux/CliAlerts.h"

namespace {

TEST(CliMessages, EveryControlCharacterReachesTheTerminalAsAVisibleEscape)
{
    struct Case {
        const char* name;
        std::string line;
        std::string shown;
    };
    // The length 5 is given because a plain literal would end at its zero byte. The literals are
    // split after 7F, 9B and 82 so that a following letter b or c is not read as another hex
    // digit.
    const Case cases[] = {
        {"plain text and a tab", "Caf\xC3\xA9\tnoon", "Caf\xC3\xA9\tnoon"},
        {"a title and a colour set", "x\x1B]0;owned\x07\x1B[31my", "x\\x1B]0;owned\\x07\\x1B[31my"},
        {"a zero byte and a carriage return", std::string("a\0b\rc", 5), "a\\x00b\\x0Dc"},
        {"delete and a C1 control", "a\x7F" "b\xC2\x9B" "c", "a\\x7Fb\\xC2\\x9Bc"},
        {"bytes of no character", "a\x9B" "b\xE2\x82", "a\\x9Bb\\xE2\\x82"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CliMessages::VisibleText(c.line), c.shown) << c.name;
}

TEST(CliMessages, AMessageKeepsItsOwnLineBreaks)
{
    std::ostringstream output;
    CliMessages messages("zelltimeline", output);
    messages.report("first<br />second \x1B[2J\nthird");
    messages.reportListLine("Conflict: \x1B]0;owned\x07");
    // Only report puts the program's name first and indents its later lines by two spaces.
    EXPECT_EQ(output.str(), "zelltimeline: first\n  second \\x1B[2J\n  third\nConflict: \\x1B]0;owned\\x07\n");
}

TEST(CliMessages, MarkupIsShownAsThePageShowsIt)
{
    struct Case {
        const char* name;
        std::string markup;
        std::vector<std::string> lines;
    };
    // Entities are decoded once and never give a tag, so an escaped break does not split its line.
    const Case cases[] = {
        {"a quoted entity", "Corrupt.<br />the entity &amp;nbsp; is not declared",
         {"Corrupt.", "the entity &nbsp; is not declared"}},
        {"quoted markup", "&lt;!ENTITY co &quot;Company&quot;&gt;", {"<!ENTITY co \"Company\">"}},
        {"a break written as text stays on its line", "a &lt;br /&gt; b<br>c", {"a <br /> b", "c"}},
        {"a character reference", "caf&#233;", {"caf\xC3\xA9"}},
        {"a bare ampersand", "Tom & Jerry", {"Tom & Jerry"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CliMessages::MarkupLines(c.markup), c.lines) << c.name;
}

}
