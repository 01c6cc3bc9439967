#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct ErrorReport;

namespace FMLibrary {

// The bounds the readers of timeline files keep, in one place: the writers keep the same, so
// a file this system writes always opens again, and whatever takes a file in (a picture, an
// attachment) can ask them first. Each lies far above what a person's timeline comes near and
// is refused, naming it, before the file is read whole: a small crafted file must not take
// the machine's memory.

// What an archive may unpack to. A few kilobytes of deflated zeros inflate to gigabytes, so
// the whole archive may write at most the larger of a fixed budget and a multiple of its own
// size; well-compressed text stays far below the multiple, pictures and documents near 1.
struct FMZipLimits {
    std::uint64_t minimumBudget = std::uint64_t(1) << 30;
    std::uint64_t ratio = 100;
    std::size_t maxEntries = 100000;

    // The most the entries of an archive of this many bytes may unpack to.
    std::uint64_t BudgetFor(std::uint64_t archiveSize) const;
    // Whether an archive of this many bytes may hold entries of that many bytes in all.
    bool Allows(std::uint64_t archiveSize, std::uint64_t unpackedSize, std::size_t entryCount) const;
};

// What the text of a timeline may hold: a package's "timeline.json" or a timeline XML file,
// and one text in it (a title, a note, a name, a value) as stored. Opening a timeline holds
// several copies of each text at once (the file, the parsed tree, the model, the page's
// update), so one title of 900 MiB, which deflates to under a megabyte, would take gigabytes.
struct FMTextLimits {
    std::uint64_t maxFileBytes = std::uint64_t(512) << 20;
    std::size_t maxTextBytes = std::size_t(16) << 20;

    // False, with the report filled (ErrorReport::kPastBound), for a text of more bytes than
    // maxFileBytes: "The timeline is 600.5 MiB; a timeline may hold at most 512 MiB". what
    // names the text ("The timeline").
    bool AllowsSize(const std::string& what, std::uint64_t size, ErrorReport& error) const;
    // False, filled likewise, when the longest text it holds is longer than maxTextBytes:
    // "The timeline holds a text of 900 MiB; one text may hold at most 16 MiB".
    bool AllowsLongestText(const std::string& what, std::size_t longest, ErrorReport& error) const;
    // False, filled likewise, when a text of ownBytes takes more than maxTextBytes as stored
    // (storedBytes, escapes counted as written), naming the size a user can check in the text
    // itself: "The cell holds a text of 9 MiB, which the timeline stores in more than the 16 MiB
    // one text may take".
    bool AllowsStoredText(const std::string& what, std::size_t ownBytes, std::size_t storedBytes,
                          ErrorReport& error) const;
    // Both, on the whole JSON or XML text (xml tells which).
    bool AllowsText(const std::string& what, std::string_view text, bool xml, ErrorReport& error) const;
};

// The length in bytes of the longest string of JSON text as stored: escapes count as written,
// so it is never shorter than what the string decodes to. Comments are skipped. A string left
// open runs to the end.
std::size_t LongestJsonString(std::string_view text);
// The length in bytes of the longest text of XML as stored: the text between two pieces of
// markup, a tag with its attribute values, or what a comment, CDATA section or instruction
// holds.
std::size_t LongestXmlText(std::string_view text);

}
