#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace FMLibrary {

// A UTF-8 text with attribute runs: every byte carries a set of named attributes, and
// neighbouring bytes with equal attributes share one run. Positions and lengths count bytes.
class FMAttributedText {
public:
    using Attributes = std::map<std::string, std::string>;
    struct Run {
        size_t length;
        Attributes attributes;

        bool operator==(const Run&) const = default;
    };

    FMAttributedText() = default;
    explicit FMAttributedText(std::string text, Attributes attributes = {});

    const std::string& Text() const { return text_; }
    // Cover the text exactly; no run is empty and neighbours differ.
    const std::vector<Run>& Runs() const { return runs_; }
    // The attributes of the byte at the position; none past the end.
    Attributes AttributesAt(size_t position) const;

    // Ranges reaching past the end are cut at the end.
    void SetAttributes(size_t location, size_t length, const Attributes& attributes);
    // The new bytes take the attributes of the first replaced byte; an insertion takes
    // those of the byte before it (at the start, of the byte after it).
    void ReplaceCharacters(size_t location, size_t length, std::string_view replacement);

    bool operator==(const FMAttributedText&) const = default;

private:
    void SpliceRuns(size_t location, size_t length, size_t insertedLength, const Attributes& attributes);

    std::string text_;
    std::vector<Run> runs_;
};

}
