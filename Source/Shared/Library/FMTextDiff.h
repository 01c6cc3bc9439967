#pragma once

#include <list>
#include <string>
#include <string_view>

// A byte-wise text diff and the marked-up text that the outside-project sync shows for a
// changed note. The engine is the well-known diff-match-patch diff (no match or patch
// operations) with one fixed set of settings.
namespace FMLibrary {

// The markers that enclose changed lines in a marked-up text. The sync reads the same ones.
inline constexpr std::string_view kMarkupInsertOpen = "[zell-insert]";
inline constexpr std::string_view kMarkupInsertClose = "[/zell-insert]";
inline constexpr std::string_view kMarkupDeleteOpen = "[zell-delete]";
inline constexpr std::string_view kMarkupDeleteClose = "[/zell-delete]";

// Delete: only in the first text; Insert: only in the second; Equal: in both.
enum class DiffOperation { Delete, Insert, Equal };

struct DiffEdit {
    DiffOperation operation;
    std::string text;

    bool operator==(const DiffEdit&) const = default;
};

// Reading the Equal and Delete texts in order gives the first text; the Equal and Insert
// texts give the second. The clean-ups edit the list in place.
using DiffEditList = std::list<DiffEdit>;

struct DiffSettings {
    // Processor seconds the bisection may spend on one diff before it settles for a
    // coarse result (a whole block deleted and inserted).
    float timeoutSeconds;
};

class DiffEngine {
public:
    static constexpr DiffSettings kSettings{1.0f};

    // Diffs the two texts within the timeout. With checkLines, two long middles are first
    // diffed line by line, which is much faster and gives nearly the same result.
    static DiffEditList Diff(std::string_view first, std::string_view second, bool checkLines);
    // The same with an explicit deadline on the ProcessorSeconds() clock.
    static DiffEditList DiffUntil(std::string_view first, std::string_view second, bool checkLines,
                                  double deadline);

    // Removes short coincidental equalities between changes and shifts edits to word and
    // line boundaries, so that the result reads well for a person.
    static void CleanupSemantic(DiffEditList& edits);
    // Merges neighbouring edits of one kind, factors shared prefixes and suffixes of a
    // deletion and insertion out into equalities, and drops empty edits.
    static void CleanupMerge(DiffEditList& edits);

    // The processor time of the calling thread in seconds. The thread's own clock keeps
    // parallel work elsewhere in the process from eating into a diff's deadline.
    static double ProcessorSeconds();
};

// The two texts in one: shared parts as they are, changed parts line by line between the
// markers, each marked line standing alone and marked lines separated by one LF.
std::string DiffToMarkup(std::string_view first, std::string_view second);

}
