/*
 * Keeps a text and its attribute runs in step while either is edited. Both editing methods first
 * cut their range to the text and then let SpliceRuns rebuild the run list, which is where the
 * rules about empty and equal runs are restored.
 */
#include "Library/FMAttributedText.h"

#include <algorithm>

namespace FMLibrary {

FMAttributedText::FMAttributedText(std::string text, Attributes attributes) : text_(std::move(text))
{
    // An empty text has no runs, so its attributes are dropped here.
    if (!text_.empty())
        runs_.push_back({text_.size(), std::move(attributes)});
}

FMAttributedText::Attributes FMAttributedText::AttributesAt(size_t position) const
{
    size_t runEnd = 0;
    for (const Run& run : runs_) {
        runEnd += run.length;
        if (position < runEnd)
            return run.attributes;
    }
    return {};
}

void FMAttributedText::SetAttributes(size_t location, size_t length, const Attributes& attributes)
{
    // The location is cut first; otherwise the subtraction on the next line could wrap below zero.
    location = std::min(location, text_.size());
    length = std::min(length, text_.size() - location);
    SpliceRuns(location, length, length, attributes);
}

void FMAttributedText::ReplaceCharacters(size_t location, size_t length, std::string_view replacement)
{
    location = std::min(location, text_.size());
    length = std::min(length, text_.size() - location);
    Attributes attributes = length > 0 || location == 0 ? AttributesAt(location) : AttributesAt(location - 1);
    // The attributes were looked up before this call because it rewrites the runs they come from.
    SpliceRuns(location, length, replacement.size(), attributes);
    text_.replace(location, length, replacement);
}

// Replaces the runs over [location, location + length) by one run of insertedLength bytes.
void FMAttributedText::SpliceRuns(size_t location, size_t length, size_t insertedLength,
                                  const Attributes& attributes)
{
    // With runs of 5 A and 5 B, replacing 4 bytes at 3 by 2 bytes of X gives 3 A, 2 X and 3 B: the
    // head of the first run, the insertion, then 10 - 7 bytes of the second.
    std::vector<Run> pieces;
    bool inserted = false;
    auto insert = [&] {
        if (!inserted)
            pieces.push_back({insertedLength, attributes});
        inserted = true;
    };
    size_t runStart = 0;
    for (const Run& run : runs_) {
        size_t runEnd = runStart + run.length;
        if (runStart < location)
            pieces.push_back({std::min(runEnd, location) - runStart, run.attributes});
        if (runEnd >= location)
            insert();
        if (runEnd > location + length)
            pieces.push_back({runEnd - std::max(runStart, location + length), run.attributes});
        runStart = runEnd;
    }
    // Takes effect only when there were no runs, as with a first insertion into an empty text.
    insert();

    // Cleared only now, since the attributes passed in may refer to one of these runs.
    runs_.clear();
    for (Run& piece : pieces) {
        // Deletions and empty ranges leave pieces of length zero. Skipping them first lets equal
        // neighbours on both sides of a deletion merge below.
        if (piece.length == 0)
            continue;
        if (!runs_.empty() && runs_.back().attributes == piece.attributes)
            runs_.back().length += piece.length;
        else
            runs_.push_back(std::move(piece));
    }
}

}
