#include "Library/FMTextDiff.h"

#include "Library/FMStringUtilities.h"

#include <algorithm>
#include <ctime>
#include <iterator>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace FMLibrary {

namespace {

// Line mode diffs one code per line. The codes are 32-bit, so any number of distinct
// lines can be coded and line mode never has to give up on a long text.
struct LineEdit {
    DiffOperation operation;
    std::u32string text;
};
using LineEditList = std::list<LineEdit>;

template <class Text>
using View = std::basic_string_view<typename Text::value_type>;

template <class Text>
using EditListOf = std::conditional_t<std::is_same_v<Text, std::string>, DiffEditList, LineEditList>;

template <class Unit>
size_t CommonPrefixLength(std::basic_string_view<Unit> a, std::basic_string_view<Unit> b)
{
    size_t n = std::min(a.size(), b.size());
    size_t i = 0;
    while (i < n && a[i] == b[i])
        ++i;
    return i;
}

template <class Unit>
size_t CommonSuffixLength(std::basic_string_view<Unit> a, std::basic_string_view<Unit> b)
{
    size_t n = std::min(a.size(), b.size());
    size_t i = 0;
    while (i < n && a[a.size() - 1 - i] == b[b.size() - 1 - i])
        ++i;
    return i;
}

// The length of the longest suffix of a that is a prefix of b.
size_t CommonOverlapLength(std::string_view a, std::string_view b)
{
    if (a.empty() || b.empty())
        return 0;
    if (a.size() > b.size())
        a = a.substr(a.size() - b.size());
    else if (a.size() < b.size())
        b = b.substr(0, a.size());
    size_t length = a.size();
    if (a == b)
        return length;

    // Grow a candidate suffix of a while it can still be found in b.
    size_t best = 0;
    size_t candidate = 1;
    while (true) {
        std::string_view pattern = a.substr(length - candidate);
        size_t found = b.find(pattern);
        if (found == std::string_view::npos)
            return best;
        candidate += found;
        if (candidate > length)
            return best;
        if (found == 0 || a.substr(length - candidate) == b.substr(0, candidate)) {
            best = candidate;
            ++candidate;
            if (candidate > length)
                return best;
        }
    }
}

template <class Text>
struct HalfMatch {
    Text firstA, firstB, secondA, secondB, common;
};

// Does a substring of shorter exist within longer such that it is at least half as long
// as longer? The seed is the quarter of longer that starts at i. On repetitive text the
// seed occurs almost everywhere and each occurrence is measured at length, so the search
// watches the deadline too and gives up once it has passed.
template <class Text>
bool HalfMatchAt(View<Text> longer, View<Text> shorter, size_t i, HalfMatch<Text>& best, double deadline)
{
    constexpr size_t kWorkBetweenClockReads = size_t(1) << 20;
    View<Text> seed = longer.substr(i, longer.size() / 4);
    size_t bestCommon = 0;
    size_t bestLongA = 0, bestLongB = 0, bestShortA = 0, bestShortB = 0;
    size_t work = 0;
    for (size_t j = shorter.find(seed); j != View<Text>::npos; j = shorter.find(seed, j + 1)) {
        work += seed.size();
        if (work >= kWorkBetweenClockReads) {
            work = 0;
            if (DiffEngine::ProcessorSeconds() > deadline)
                return false;
        }
        size_t prefix = CommonPrefixLength(longer.substr(i), shorter.substr(j));
        size_t suffix = CommonSuffixLength(longer.substr(0, i), shorter.substr(0, j));
        work += prefix + suffix;
        if (bestCommon < prefix + suffix) {
            bestCommon = prefix + suffix;
            bestShortA = j - suffix;
            bestShortB = j + prefix;
            bestLongA = i - suffix;
            bestLongB = i + prefix;
        }
    }
    if (bestCommon * 2 < longer.size())
        return false;
    best.firstA = Text(longer.substr(0, bestLongA));
    best.firstB = Text(longer.substr(bestLongB));
    best.secondA = Text(shorter.substr(0, bestShortA));
    best.secondB = Text(shorter.substr(bestShortB));
    best.common = Text(shorter.substr(bestShortA, bestCommon));
    return true;
}

// Splits the two texts around a shared middle at least half as long as the longer text.
// This can miss the best diff, which is why it is used only when a deadline is set (always,
// here). On success firstA/firstB belong to `first`, secondA/secondB to `second`.
template <class Text>
bool FindHalfMatch(View<Text> first, View<Text> second, HalfMatch<Text>& result, double deadline)
{
    View<Text> longer = first.size() > second.size() ? first : second;
    View<Text> shorter = first.size() > second.size() ? second : first;
    if (longer.size() < 4 || shorter.size() * 2 < longer.size())
        return false;

    HalfMatch<Text> byQuarter, byHalf;
    bool haveQuarter = HalfMatchAt<Text>(longer, shorter, (longer.size() + 3) / 4, byQuarter, deadline);
    bool haveHalf = HalfMatchAt<Text>(longer, shorter, (longer.size() + 1) / 2, byHalf, deadline);
    if (!haveQuarter && !haveHalf)
        return false;
    HalfMatch<Text>& best = !haveHalf ? byQuarter
                            : !haveQuarter ? byHalf
                            : byQuarter.common.size() > byHalf.common.size() ? byQuarter
                                                                             : byHalf;
    if (first.size() > second.size()) {
        result = std::move(best);
    } else {
        result.firstA = std::move(best.secondA);
        result.firstB = std::move(best.secondB);
        result.secondA = std::move(best.firstA);
        result.secondB = std::move(best.firstB);
        result.common = std::move(best.common);
    }
    return true;
}

template <class Text>
EditListOf<Text> DiffMain(View<Text> first, View<Text> second, bool checkLines, double deadline);

template <class Text>
void CleanupMergeOf(EditListOf<Text>& edits);

template <class Text>
EditListOf<Text> BisectSplit(View<Text> first, View<Text> second, size_t x, size_t y, double deadline)
{
    EditListOf<Text> edits = DiffMain<Text>(first.substr(0, x), second.substr(0, y), false, deadline);
    EditListOf<Text> tail = DiffMain<Text>(first.substr(x), second.substr(y), false, deadline);
    edits.splice(edits.end(), tail);
    return edits;
}

// Myers' O(ND) diff: finds the middle snake from both ends and recurses on either side.
// Past the deadline the part comes out as one deletion and one insertion.
template <class Text>
EditListOf<Text> Coarse(View<Text> first, View<Text> second)
{
    EditListOf<Text> edits;
    edits.push_back({DiffOperation::Delete, Text(first)});
    edits.push_back({DiffOperation::Insert, Text(second)});
    return edits;
}

template <class Text>
EditListOf<Text> Bisect(View<Text> first, View<Text> second, double deadline)
{
    // Past the deadline already (a later part of a split, or after a long half-match
    // search): no tables the size of the texts are set up only to be given up at once.
    if (DiffEngine::ProcessorSeconds() > deadline)
        return Coarse<Text>(first, second);
    const ptrdiff_t firstLength = static_cast<ptrdiff_t>(first.size());
    const ptrdiff_t secondLength = static_cast<ptrdiff_t>(second.size());
    const ptrdiff_t maxD = (firstLength + secondLength + 1) / 2;
    // The paths are kept for diagonals -cap..cap only, and cap grows with d: a search that
    // the deadline stops early never sets up (and frees) tables the size of the texts.
    // Two spare slots: the first step reads offset + 1 even when maxD is tiny.
    ptrdiff_t cap = std::min<ptrdiff_t>(maxD, 1024);
    ptrdiff_t offset = cap;
    std::vector<ptrdiff_t> forward(static_cast<size_t>(2 * cap + 2), -1);
    std::vector<ptrdiff_t> reverse(static_cast<size_t>(2 * cap + 2), -1);
    forward[static_cast<size_t>(offset + 1)] = 0;
    reverse[static_cast<size_t>(offset + 1)] = 0;
    auto grow = [&](ptrdiff_t wanted) {
        const ptrdiff_t newCap = std::min(maxD, std::max(2 * cap, wanted));
        const size_t shift = static_cast<size_t>(newCap - cap);
        for (std::vector<ptrdiff_t>* v : {&forward, &reverse}) {
            std::vector<ptrdiff_t> wider(static_cast<size_t>(2 * newCap + 2), -1);
            std::copy(v->begin(), v->end(), wider.begin() + static_cast<ptrdiff_t>(shift));
            v->swap(wider);
        }
        offset = newCap;
        cap = newCap;
    };
    // Diagonals outside the window were never reached: their paths are unset.
    auto reached = [](const std::vector<ptrdiff_t>& v, ptrdiff_t index) {
        return index >= 0 && index < static_cast<ptrdiff_t>(v.size()) && v[static_cast<size_t>(index)] != -1;
    };
    const ptrdiff_t delta = firstLength - secondLength;
    // With an odd delta the forward path meets the reverse one; with an even one, the reverse.
    const bool front = delta % 2 != 0;
    ptrdiff_t k1Start = 0, k1End = 0, k2Start = 0, k2End = 0;

    auto at = [](std::vector<ptrdiff_t>& v, ptrdiff_t index) -> ptrdiff_t& {
        return v[static_cast<size_t>(index)];
    };

    for (ptrdiff_t d = 0; d < maxD; ++d) {
        if (DiffEngine::ProcessorSeconds() > deadline)
            break;
        if (d + 2 > cap && cap < maxD)
            grow(d + 2);

        for (ptrdiff_t k1 = -d + k1Start; k1 <= d - k1End; k1 += 2) {
            ptrdiff_t k1Offset = offset + k1;
            ptrdiff_t x1;
            if (k1 == -d || (k1 != d && at(forward, k1Offset - 1) < at(forward, k1Offset + 1)))
                x1 = at(forward, k1Offset + 1);
            else
                x1 = at(forward, k1Offset - 1) + 1;
            ptrdiff_t y1 = x1 - k1;
            while (x1 < firstLength && y1 < secondLength &&
                   first[static_cast<size_t>(x1)] == second[static_cast<size_t>(y1)]) {
                ++x1;
                ++y1;
            }
            at(forward, k1Offset) = x1;
            if (x1 > firstLength) {
                k1End += 2; // ran off the right of the graph
            } else if (y1 > secondLength) {
                k1Start += 2; // ran off the bottom
            } else if (front) {
                ptrdiff_t k2Offset = offset + delta - k1;
                if (reached(reverse, k2Offset)) {
                    ptrdiff_t x2 = firstLength - at(reverse, k2Offset);
                    if (x1 >= x2)
                        return BisectSplit<Text>(first, second, static_cast<size_t>(x1),
                                                 static_cast<size_t>(y1), deadline);
                }
            }
        }

        for (ptrdiff_t k2 = -d + k2Start; k2 <= d - k2End; k2 += 2) {
            ptrdiff_t k2Offset = offset + k2;
            ptrdiff_t x2;
            if (k2 == -d || (k2 != d && at(reverse, k2Offset - 1) < at(reverse, k2Offset + 1)))
                x2 = at(reverse, k2Offset + 1);
            else
                x2 = at(reverse, k2Offset - 1) + 1;
            ptrdiff_t y2 = x2 - k2;
            while (x2 < firstLength && y2 < secondLength &&
                   first[static_cast<size_t>(firstLength - x2 - 1)] ==
                       second[static_cast<size_t>(secondLength - y2 - 1)]) {
                ++x2;
                ++y2;
            }
            at(reverse, k2Offset) = x2;
            if (x2 > firstLength) {
                k2End += 2;
            } else if (y2 > secondLength) {
                k2Start += 2;
            } else if (!front) {
                ptrdiff_t k1Offset = offset + delta - k2;
                if (reached(forward, k1Offset)) {
                    ptrdiff_t x1 = at(forward, k1Offset);
                    ptrdiff_t y1 = offset + x1 - k1Offset;
                    x2 = firstLength - x2; // mirror onto the forward axis
                    if (x1 >= x2)
                        return BisectSplit<Text>(first, second, static_cast<size_t>(x1),
                                                 static_cast<size_t>(y1), deadline);
                }
            }
        }
    }

    // Out of time, or no commonality at all.
    return Coarse<Text>(first, second);
}

DiffEditList LineMode(std::string_view first, std::string_view second, double deadline);

// The middle of two texts that share neither prefix nor suffix.
template <class Text>
EditListOf<Text> Compute(View<Text> first, View<Text> second, bool checkLines, double deadline)
{
    EditListOf<Text> edits;
    if (first.empty()) {
        edits.push_back({DiffOperation::Insert, Text(second)});
        return edits;
    }
    if (second.empty()) {
        edits.push_back({DiffOperation::Delete, Text(first)});
        return edits;
    }

    View<Text> longer = first.size() > second.size() ? first : second;
    View<Text> shorter = first.size() > second.size() ? second : first;
    size_t inside = longer.find(shorter);
    if (inside != View<Text>::npos) {
        // The shorter text sits inside the longer one.
        DiffOperation op = first.size() > second.size() ? DiffOperation::Delete : DiffOperation::Insert;
        edits.push_back({op, Text(longer.substr(0, inside))});
        edits.push_back({DiffOperation::Equal, Text(shorter)});
        edits.push_back({op, Text(longer.substr(inside + shorter.size()))});
        return edits;
    }
    // A single unit that is not in the other text: no equality is possible. Past the
    // deadline every further search is given up as well.
    if (shorter.size() == 1 || DiffEngine::ProcessorSeconds() > deadline)
        return Coarse<Text>(first, second);

    HalfMatch<Text> half;
    if (FindHalfMatch<Text>(first, second, half, deadline)) {
        edits = DiffMain<Text>(half.firstA, half.secondA, checkLines, deadline);
        EditListOf<Text> tail = DiffMain<Text>(half.firstB, half.secondB, checkLines, deadline);
        edits.push_back({DiffOperation::Equal, std::move(half.common)});
        edits.splice(edits.end(), tail);
        return edits;
    }

    if constexpr (std::is_same_v<Text, std::string>) {
        if (checkLines && first.size() > 100 && second.size() > 100)
            return LineMode(first, second, deadline);
    }
    return Bisect<Text>(first, second, deadline);
}

template <class Text>
EditListOf<Text> DiffMain(View<Text> first, View<Text> second, bool checkLines, double deadline)
{
    EditListOf<Text> edits;
    if (first == second) {
        if (!first.empty())
            edits.push_back({DiffOperation::Equal, Text(first)});
        return edits;
    }

    size_t prefixLength = CommonPrefixLength(first, second);
    View<Text> prefix = first.substr(0, prefixLength);
    first.remove_prefix(prefixLength);
    second.remove_prefix(prefixLength);

    size_t suffixLength = CommonSuffixLength(first, second);
    View<Text> suffix = first.substr(first.size() - suffixLength);
    first.remove_suffix(suffixLength);
    second.remove_suffix(suffixLength);

    edits = Compute<Text>(first, second, checkLines, deadline);
    if (!prefix.empty())
        edits.push_front({DiffOperation::Equal, Text(prefix)});
    if (!suffix.empty())
        edits.push_back({DiffOperation::Equal, Text(suffix)});
    CleanupMergeOf<Text>(edits);
    return edits;
}

// Diffs line by line first, then refines each changed block byte by byte. Lines end at LF
// and keep it; the last line may lack one.
DiffEditList LineMode(std::string_view first, std::string_view second, double deadline)
{
    std::vector<std::string_view> lines{std::string_view()}; // code 0 is never used
    std::unordered_map<std::string_view, char32_t> codes;
    auto encode = [&](std::string_view text) {
        std::u32string coded;
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            end = end == std::string_view::npos ? text.size() : end + 1;
            std::string_view line = text.substr(start, end - start);
            auto [it, added] = codes.try_emplace(line, static_cast<char32_t>(lines.size()));
            if (added)
                lines.push_back(line);
            coded.push_back(it->second);
            start = end;
        }
        return coded;
    };
    std::u32string codedFirst = encode(first);
    std::u32string codedSecond = encode(second);

    LineEditList lineEdits = DiffMain<std::u32string>(codedFirst, codedSecond, false, deadline);

    DiffEditList edits;
    for (const LineEdit& lineEdit : lineEdits) {
        std::string text;
        for (char32_t code : lineEdit.text)
            text += lines[code];
        edits.push_back({lineEdit.operation, std::move(text)});
    }
    DiffEngine::CleanupSemantic(edits);

    // Diff each replaced block again, byte by byte. The empty equality at the end closes
    // the last block.
    edits.push_back({DiffOperation::Equal, std::string()});
    size_t countDelete = 0, countInsert = 0;
    std::string textDelete, textInsert;
    for (auto it = edits.begin(); it != edits.end(); ++it) {
        switch (it->operation) {
        case DiffOperation::Insert:
            ++countInsert;
            textInsert += it->text;
            break;
        case DiffOperation::Delete:
            ++countDelete;
            textDelete += it->text;
            break;
        case DiffOperation::Equal:
            if (countDelete >= 1 && countInsert >= 1) {
                auto blockStart = std::prev(it, static_cast<ptrdiff_t>(countDelete + countInsert));
                edits.erase(blockStart, it);
                DiffEditList refined = DiffMain<std::string>(textDelete, textInsert, false, deadline);
                edits.splice(it, refined);
            }
            countDelete = countInsert = 0;
            textDelete.clear();
            textInsert.clear();
            break;
        }
    }
    edits.pop_back();
    return edits;
}

template <class Text>
bool StartsWith(const Text& text, const Text& prefix)
{
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

template <class Text>
bool EndsWith(const Text& text, const Text& suffix)
{
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

template <class Text>
void CleanupMergeOf(EditListOf<Text>& edits)
{
    // An empty edit would split a run of changes that belongs together.
    edits.remove_if([](const auto& edit) { return edit.text.empty(); });

    // First pass: gather each run of changes between equalities into at most one deletion
    // and one insertion, moving their shared prefix and suffix into the equalities around.
    edits.push_back({DiffOperation::Equal, Text()}); // closes the last run
    size_t countDelete = 0, countInsert = 0;
    Text textDelete, textInsert;
    auto it = edits.begin();
    while (it != edits.end()) {
        if (it->operation == DiffOperation::Insert) {
            ++countInsert;
            textInsert += it->text;
            ++it;
            continue;
        }
        if (it->operation == DiffOperation::Delete) {
            ++countDelete;
            textDelete += it->text;
            ++it;
            continue;
        }

        if (countDelete + countInsert > 1) {
            auto runStart = std::prev(it, static_cast<ptrdiff_t>(countDelete + countInsert));
            if (countDelete != 0 && countInsert != 0) {
                size_t common = CommonPrefixLength<typename Text::value_type>(textInsert, textDelete);
                if (common != 0) {
                    if (runStart != edits.begin()) {
                        auto before = std::prev(runStart);
                        // A run of changes is maximal, so what precedes it is an equality.
                        if (before->operation != DiffOperation::Equal)
                            throw std::logic_error("Previous diff should have been an equality.");
                        before->text += textInsert.substr(0, common);
                    } else {
                        edits.insert(runStart, {DiffOperation::Equal, textInsert.substr(0, common)});
                    }
                    textInsert.erase(0, common);
                    textDelete.erase(0, common);
                }
                common = CommonSuffixLength<typename Text::value_type>(textInsert, textDelete);
                if (common != 0) {
                    it->text.insert(0, textInsert.substr(textInsert.size() - common));
                    textInsert.resize(textInsert.size() - common);
                    textDelete.resize(textDelete.size() - common);
                }
            }
            edits.erase(runStart, it);
            if (!textDelete.empty())
                edits.insert(it, {DiffOperation::Delete, textDelete});
            if (!textInsert.empty())
                edits.insert(it, {DiffOperation::Insert, textInsert});
            countDelete = countInsert = 0;
            textDelete.clear();
            textInsert.clear();
            // Look at this equality again: when the run vanished it now follows another one.
            continue;
        }
        if (countDelete + countInsert == 0 && it != edits.begin() &&
            std::prev(it)->operation == DiffOperation::Equal) {
            std::prev(it)->text += it->text;
            it = edits.erase(it);
        } else {
            ++it;
        }
        countDelete = countInsert = 0;
        textDelete.clear();
        textInsert.clear();
    }
    if (!edits.empty() && edits.back().text.empty())
        edits.pop_back();

    // Second pass: a single edit between two equalities that can slide sideways to swallow
    // one of them (A<ins>BA</ins>C becomes <ins>AB</ins>AC).
    if (edits.size() < 3)
        return;
    bool changes = false;
    auto current = std::next(edits.begin());
    while (current != edits.end() && std::next(current) != edits.end()) {
        auto previous = std::prev(current);
        auto next = std::next(current);
        if (previous->operation == DiffOperation::Equal && next->operation == DiffOperation::Equal) {
            if (EndsWith(current->text, previous->text)) {
                current->text = previous->text +
                                current->text.substr(0, current->text.size() - previous->text.size());
                next->text = previous->text + next->text;
                edits.erase(previous);
                current = std::next(next);
                changes = true;
                continue;
            }
            if (StartsWith(current->text, next->text)) {
                previous->text += next->text;
                current->text = current->text.substr(next->text.size()) + next->text;
                edits.erase(next);
                ++current;
                changes = true;
                continue;
            }
        }
        ++current;
    }
    if (changes)
        CleanupMergeOf<Text>(edits);
}

bool IsAsciiAlphanumeric(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsAsciiWhiteSpace(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool EndsWithBlankLine(std::string_view text)
{
    return text.ends_with("\n\n") || text.ends_with("\n\r\n");
}

bool StartsWithBlankLine(std::string_view text)
{
    return text.starts_with("\n\n") || text.starts_with("\r\n\n") || text.starts_with("\n\r\n") ||
           text.starts_with("\r\n\r\n");
}

// How well the boundary between one and two falls on a natural break: 6 at an edge of the
// text down to 0 inside a word. Bytes above 0x7F count as neither letters nor blanks.
int BoundaryScore(std::string_view one, std::string_view two)
{
    if (one.empty() || two.empty())
        return 6;
    unsigned char char1 = static_cast<unsigned char>(one.back());
    unsigned char char2 = static_cast<unsigned char>(two.front());
    bool nonAlphanumeric1 = !IsAsciiAlphanumeric(char1);
    bool nonAlphanumeric2 = !IsAsciiAlphanumeric(char2);
    bool whiteSpace1 = nonAlphanumeric1 && IsAsciiWhiteSpace(char1);
    bool whiteSpace2 = nonAlphanumeric2 && IsAsciiWhiteSpace(char2);
    bool lineBreak1 = whiteSpace1 && (char1 == '\r' || char1 == '\n');
    bool lineBreak2 = whiteSpace2 && (char2 == '\r' || char2 == '\n');
    bool blankLine1 = lineBreak1 && EndsWithBlankLine(one);
    bool blankLine2 = lineBreak2 && StartsWithBlankLine(two);

    if (blankLine1 || blankLine2)
        return 5;
    if (lineBreak1 || lineBreak2)
        return 4;
    if (nonAlphanumeric1 && !whiteSpace1 && whiteSpace2)
        return 3; // end of a sentence
    if (whiteSpace1 || whiteSpace2)
        return 2;
    if (nonAlphanumeric1 || nonAlphanumeric2)
        return 1;
    return 0;
}

// Slides each single edit between two equalities to the best-scoring boundary
// (The c<ins>at c</ins>ame. becomes The <ins>cat </ins>came.). The three texts together
// never change, so the candidates are cuts of their concatenation.
void CleanupSemanticLossless(DiffEditList& edits)
{
    if (edits.size() < 3)
        return;
    auto current = std::next(edits.begin());
    while (current != edits.end() && std::next(current) != edits.end()) {
        auto previous = std::prev(current);
        auto next = std::next(current);
        if (previous->operation != DiffOperation::Equal || next->operation != DiffOperation::Equal) {
            ++current;
            continue;
        }
        const std::string whole = previous->text + current->text + next->text;
        const std::string_view all(whole);
        const size_t editLength = current->text.size();

        // First shift the edit as far left as possible, then step right one byte at a time
        // while the byte leaving the edit equals the one entering it, keeping the best cut.
        size_t cut = previous->text.size() - CommonSuffixLength<char>(previous->text, current->text);
        auto scoreAt = [&](size_t at) {
            return BoundaryScore(all.substr(0, at), all.substr(at, editLength)) +
                   BoundaryScore(all.substr(at, editLength), all.substr(at + editLength));
        };
        size_t bestCut = cut;
        int bestScore = scoreAt(cut);
        while (cut + editLength < all.size() && all[cut] == all[cut + editLength]) {
            ++cut;
            int score = scoreAt(cut);
            // The >= prefers trailing rather than leading white space on edits.
            if (score >= bestScore) {
                bestScore = score;
                bestCut = cut;
            }
        }

        if (bestCut == previous->text.size()) {
            ++current;
            continue;
        }
        // An improvement: write it back, dropping equalities that became empty.
        current->text = whole.substr(bestCut, editLength);
        if (bestCut == 0)
            edits.erase(previous);
        else
            previous->text = whole.substr(0, bestCut);
        if (bestCut + editLength == whole.size()) {
            edits.erase(next); // look at this edit again with its new neighbour
        } else {
            next->text = whole.substr(bestCut + editLength);
            ++current;
        }
    }
}

} // namespace

double DiffEngine::ProcessorSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

DiffEditList DiffEngine::Diff(std::string_view first, std::string_view second, bool checkLines)
{
    return DiffUntil(first, second, checkLines, ProcessorSeconds() + kSettings.timeoutSeconds);
}

DiffEditList DiffEngine::DiffUntil(std::string_view first, std::string_view second, bool checkLines,
                                   double deadline)
{
    return DiffMain<std::string>(first, second, checkLines, deadline);
}

void DiffEngine::CleanupMerge(DiffEditList& edits)
{
    CleanupMergeOf<std::string>(edits);
}

void DiffEngine::CleanupSemantic(DiffEditList& edits)
{
    // Turn each equality that is no longer than the changes on both sides of it into a
    // deletion and an insertion: such a coincidence only makes the result harder to read.
    bool changes = false;
    std::vector<DiffEditList::iterator> equalities;
    bool haveLastEquality = false;
    size_t lastEqualityLength = 0;
    size_t insertedBefore = 0, deletedBefore = 0; // changes before the last equality
    size_t insertedAfter = 0, deletedAfter = 0;   // changes after it
    auto it = edits.begin();
    while (it != edits.end()) {
        if (it->operation == DiffOperation::Equal) {
            equalities.push_back(it);
            insertedBefore = insertedAfter;
            deletedBefore = deletedAfter;
            insertedAfter = deletedAfter = 0;
            haveLastEquality = !it->text.empty();
            lastEqualityLength = it->text.size();
            ++it;
            continue;
        }
        if (it->operation == DiffOperation::Insert)
            insertedAfter += it->text.size();
        else
            deletedAfter += it->text.size();
        if (haveLastEquality && lastEqualityLength <= std::max(insertedBefore, deletedBefore) &&
            lastEqualityLength <= std::max(insertedAfter, deletedAfter)) {
            auto equality = equalities.back();
            edits.insert(equality, {DiffOperation::Delete, equality->text});
            equality->operation = DiffOperation::Insert;
            equalities.pop_back(); // the equality just removed
            if (!equalities.empty())
                equalities.pop_back(); // the one before must be judged again
            // Walk on after the last equality that stays.
            it = equalities.empty() ? edits.begin() : std::next(equalities.back());
            insertedBefore = deletedBefore = insertedAfter = deletedAfter = 0;
            haveLastEquality = false;
            changes = true;
            continue;
        }
        ++it;
    }

    if (changes)
        CleanupMerge(edits);
    CleanupSemanticLossless(edits);

    // Where a deletion and the following insertion overlap by at least half of either, make
    // the overlap an equality: abcxxx then xxxdef becomes abc, xxx, def.
    if (edits.size() < 2)
        return;
    auto current = std::next(edits.begin());
    while (current != edits.end()) {
        auto previous = std::prev(current);
        if (previous->operation != DiffOperation::Delete || current->operation != DiffOperation::Insert) {
            ++current;
            continue;
        }
        const std::string deletion = previous->text;
        const std::string insertion = current->text;
        size_t overlap1 = CommonOverlapLength(deletion, insertion);
        size_t overlap2 = CommonOverlapLength(insertion, deletion);
        if (overlap1 >= overlap2) {
            if (overlap1 * 2 >= deletion.size() || overlap1 * 2 >= insertion.size()) {
                edits.insert(current, {DiffOperation::Equal, insertion.substr(0, overlap1)});
                previous->text = deletion.substr(0, deletion.size() - overlap1);
                current->text = insertion.substr(overlap1);
            }
        } else if (overlap2 * 2 >= deletion.size() || overlap2 * 2 >= insertion.size()) {
            // The insertion's end starts the deletion: swap them around the shared part.
            edits.insert(current, {DiffOperation::Equal, deletion.substr(0, overlap2)});
            previous->operation = DiffOperation::Insert;
            previous->text = insertion.substr(0, insertion.size() - overlap2);
            current->operation = DiffOperation::Delete;
            current->text = deletion.substr(overlap2);
        }
        ++current;
        if (current != edits.end())
            ++current;
    }
}

std::string DiffToMarkup(std::string_view first, std::string_view second)
{
    DiffEditList edits = DiffEngine::Diff(first, second, true);
    DiffEngine::CleanupSemantic(edits);

    auto appendMarked = [](std::string& result, const std::string& text, std::string_view open,
                           std::string_view close) {
        std::string between = std::string(close) + "\n" + std::string(open);
        result += open;
        result += JoinStrings(SplitLines(text), between);
        result += close;
    };

    std::string result;
    for (const DiffEdit& edit : edits) {
        switch (edit.operation) {
        case DiffOperation::Equal:
            result += edit.text;
            break;
        case DiffOperation::Delete:
            appendMarked(result, edit.text, kMarkupDeleteOpen, kMarkupDeleteClose);
            break;
        case DiffOperation::Insert:
            appendMarked(result, edit.text, kMarkupInsertOpen, kMarkupInsertClose);
            break;
        }
    }
    return result;
}

}
