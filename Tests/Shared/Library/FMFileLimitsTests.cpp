/*
 * Checks the bounds on a file's size and on the length of a single text within it, in JSON and in
 * XML, along with the messages a refusal gives. The first tests call the limits directly with
 * small numbers that can be counted by eye. The last one goes through the XML loader, which has to
 * apply the size bound before reading and the text bound to what it has read.
 */
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Library/ErrorReport.h"
#include "Library/FMFileLimits.h"
#include "Library/FMXmlDocument.h"
#include "Library/FMXmlElement.h"
#include "Support/TestServices.h"

using FMLibrary::FMTextLimits;

namespace {

TEST(FMFileLimits, ATextIsMeasuredAsStoredWhateverSurroundsIt)
{
    FMTextLimits limits;
    limits.maxTextBytes = 16;
    struct Case {
        const char* name;
        std::string text;
        // Chooses the scan: XML content, or JSON with its strings and comments.
        bool xml;
        bool allowed;
    };
    const Case cases[] = {
        {"a string at the bound", R"({"title": "1234567890123456"})", false, true},
        {"one byte past it", R"({"title": "12345678901234567"})", false, false},
        {"a name counts as a string", R"({"12345678901234567": 1})", false, false},
        {"an escaped quote stays inside the string", R"({"t": "123456789012345\"7"})", false, false},
        {"escapes count as written", R"({"t": "\u00e9\u00e9\u00e9"})", false, false},
        {"an escaped backslash ends before the quote", R"({"t": "12345678901234\\", "u": "x"})", false, true},
        {"a string left open runs to the end", R"({"t": "12345678901234567)", false, false},
        {"a line comment holds no string", "// \"a long quoted remark\"\n{\"t\": \"x\"}", false, true},
        {"a block comment neither", "/* \"an open quote */ {\"t\": \"x\"}", false, true},
        {"short texts and attributes", R"(<a x="1">12</a>)", true, true},
        {"a text at the bound", R"(<a>1234567890123456</a>)", true, true},
        {"a long text", R"(<a>12345678901234567</a>)", true, false},
        {"a long attribute", R"(<a x="1234567890123456"/>)", true, false},
        {"a section holding markup", R"(<a><![CDATA[<<<<<<<<<<<<<<<<<]]></a>)", true, false},
    };
    for (const Case& c : cases) {
        ErrorReport error;
        EXPECT_EQ(limits.AllowsText("The timeline", c.text, c.xml, error), c.allowed) << c.name;
        // The report must stay at 0 for an allowed text, so that callers can rely on the code as
        // well as on the answer.
        EXPECT_EQ(error.code, c.allowed ? 0 : ErrorReport::kPastBound) << c.name;
    }
}

TEST(FMFileLimits, ARefusalNamesTheBound)
{
    const FMTextLimits limits;
    ErrorReport size;
    EXPECT_TRUE(limits.AllowsSize("The timeline", std::uint64_t(512) << 20, size));
    // One byte above 600 MiB is shown as 600.1, so the size is rounded up to the next tenth. The
    // call before it shows that the bound itself is still allowed.
    EXPECT_FALSE(limits.AllowsSize("The timeline", (std::uint64_t(600) << 20) + 1, size));
    EXPECT_EQ(size.message, "The timeline is 600.1 MiB; a timeline may hold at most 512 MiB");

    ErrorReport text;
    EXPECT_TRUE(limits.AllowsLongestText("The template", std::size_t(16) << 20, text));
    EXPECT_FALSE(limits.AllowsLongestText("The template", std::size_t(900) << 20, text));
    EXPECT_EQ(text.message, "The template holds a text of 900 MiB; one text may hold at most 16 MiB");

    // A text past the bound only as stored is named by its own size, which its reader can check.
    ErrorReport stored;
    // The first size is the text's own, the second the size it takes once stored. The stored one
    // decides: 16 MiB is just allowed, 18 is not, though 9 alone would be.
    EXPECT_TRUE(limits.AllowsStoredText("The cell", std::size_t(8) << 20, std::size_t(16) << 20, stored));
    EXPECT_FALSE(limits.AllowsStoredText("The cell", std::size_t(9) << 20, std::size_t(18) << 20, stored));
    EXPECT_EQ(stored.message,
              "The cell holds a text of 9 MiB, which the timeline stores in more than the 16 MiB one text may take");
}

TEST(FMFileLimits, AnXmlFilePastItsBoundIsRefusedBeforeItIsRead)
{
    const std::string folder = ZellTest::MakeTestFolder("xml-bounds");
    // Sparse: six hundred mebibytes that take no room, and no document if they were read.
    const std::string large = folder + "/large.zell2";
    // The file has to exist before resize_file can stretch it.
    std::ofstream(large).close();
    std::filesystem::resize_file(large, std::uint64_t(600) << 20);
    ErrorReport error;
    EXPECT_EQ(FMLibrary::FMXmlDocument::LoadFile(large, FMTextLimits(), "The timeline", error), nullptr);
    // The code shows which check refused the file: one that had been read and failed to parse
    // would not be reported as past a bound.
    EXPECT_EQ(error.code, ErrorReport::kPastBound);
    EXPECT_EQ(error.message, "The timeline is 600 MiB; a timeline may hold at most 512 MiB");

    FMTextLimits narrow;
    narrow.maxTextBytes = 4;
    const std::string path = folder + "/small.zell2";
    ErrorReport saved;
    ASSERT_TRUE(FMLibrary::FMXmlDocument::Create(FMLibrary::FMXmlElement::Create("A", "12345"))->SaveFile(path, saved));
    ErrorReport refused;
    EXPECT_EQ(FMLibrary::FMXmlDocument::LoadFile(path, narrow, "The timeline", refused), nullptr);
    EXPECT_EQ(refused.code, ErrorReport::kPastBound);
    // The same file loads under a wider bound, which proves that its five bytes of text against 4
    // were the only reason for the refusal.
    narrow.maxTextBytes = 64;
    ErrorReport read;
    EXPECT_NE(FMLibrary::FMXmlDocument::LoadFile(path, narrow, "The timeline", read), nullptr) << read.message;
}

}
