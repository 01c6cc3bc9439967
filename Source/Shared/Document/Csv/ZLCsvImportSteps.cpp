/*
 * Reads single cells of a CSV row and ties the names found in them to a document's entities. The
 * cell readers are plain functions without state that answer an empty value when a cell says
 * nothing they know. RelateEntityByName looks a name up in an EntityIndex, has the document make
 * the entity when there is none, and adds that to the index for the rows that follow. The index
 * and the batch guard hold plain pointers and own nothing, so the timeline's entities and the view
 * manager must outlive their use here.
 */
#include "Document/Csv/ZLCsvImportSteps.h"

#include "Document/ZLDocument.h"
#include "Library/FMConsole.h"
#include "Model/Template/ZLEntityType.h"
#include "Model/Template/ZLRole.h"
#include "Model/ZLEntity.h"
#include "Model/ZLTimeline.h"
#include "View/ZLViewManager.h"

#include <algorithm>

namespace ZLCsvImportSteps {

std::string_view TrimmedText(std::string_view text)
{
    // A text of blanks alone has no first character to keep and gives an empty view.
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    // The result is a view into the caller's text and lives no longer than that. For " a b " the
    // first kept character is at 1 and the last at 3, so 3 characters are taken: "a b".
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string TrimmedCell(const std::vector<std::string>& row, int column)
{
    // A row may be shorter than the header row: in a row of 3 cells both -1 and 3 give an empty
    // text. The caller cannot tell a missing cell from a blank one.
    if (column < 0 || static_cast<size_t>(column) >= row.size()) {
        return {};
    }
    return std::string(TrimmedText(row[static_cast<size_t>(column)]));
}

namespace {

// Letter case of the ASCII letters only, whatever the locale: the words are English and the
// marks' bytes are no letters.
bool SameWord(std::string_view cell, std::string_view word)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    // The sizes are compared first because std::equal reads as many bytes of word as cell has, and
    // would run past the end of a shorter word.
    return cell.size() == word.size() && std::equal(cell.begin(), cell.end(), word.begin(),
                                                    [&](char a, char b) { return lower(a) == lower(b); });
}

}

// A hex value comes back in the letter case it was written in, so "#FFAA00" stays as it is, while
// a colour name gives the lower-case value of the table.
std::optional<std::string> ColorCellHex(std::string_view cell)
{
    const auto isHex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); };
    // The size is tested before the first byte is read, so an empty cell is no problem. A short
    // form such as "#fff" fails here, matches no name either, and gives nothing.
    if (cell.size() == 7 && cell[0] == '#' && std::all_of(cell.begin() + 1, cell.end(), isHex)) {
        return std::string(cell);
    }
    // The colour names of web pages, which spreadsheets and other programs write too.
    static constexpr std::pair<std::string_view, std::string_view> kNames[] = {
    {"aliceblue", "#f0f8ff"}, {"antiquewhite", "#faebd7"}, {"aqua", "#00ffff"}, {"aquamarine", "#7fffd4"},
    {"azure", "#f0ffff"}, {"beige", "#f5f5dc"}, {"bisque", "#ffe4c4"}, {"black", "#000000"},
    {"blanchedalmond", "#ffebcd"}, {"blue", "#0000ff"}, {"blueviolet", "#8a2be2"}, {"brown", "#a52a2a"},
    {"burlywood", "#deb887"}, {"cadetblue", "#5f9ea0"}, {"chartreuse", "#7fff00"}, {"chocolate", "#d2691e"},
    {"coral", "#ff7f50"}, {"cornflowerblue", "#6495ed"}, {"cornsilk", "#fff8dc"}, {"crimson", "#dc143c"},
    {"cyan", "#00ffff"}, {"darkblue", "#00008b"}, {"darkcyan", "#008b8b"}, {"darkgoldenrod", "#b8860b"},
    {"darkgray", "#a9a9a9"}, {"darkgreen", "#006400"}, {"darkgrey", "#a9a9a9"}, {"darkkhaki", "#bdb76b"},
    {"darkmagenta", "#8b008b"}, {"darkolivegreen", "#556b2f"}, {"darkorange", "#ff8c00"}, {"darkorchid", "#9932cc"},
    {"darkred", "#8b0000"}, {"darksalmon", "#e9967a"}, {"darkseagreen", "#8fbc8f"}, {"darkslateblue", "#483d8b"},
    {"darkslategray", "#2f4f4f"}, {"darkslategrey", "#2f4f4f"}, {"darkturquoise", "#00ced1"},
    {"darkviolet", "#9400d3"}, {"deeppink", "#ff1493"}, {"deepskyblue", "#00bfff"}, {"dimgray", "#696969"},
    {"dimgrey", "#696969"}, {"dodgerblue", "#1e90ff"}, {"firebrick", "#b22222"}, {"floralwhite", "#fffaf0"},
    {"forestgreen", "#228b22"}, {"fuchsia", "#ff00ff"}, {"gainsboro", "#dcdcdc"}, {"ghostwhite", "#f8f8ff"},
    {"gold", "#ffd700"}, {"goldenrod", "#daa520"}, {"gray", "#808080"}, {"green", "#008000"},
    {"greenyellow", "#adff2f"}, {"grey", "#808080"}, {"honeydew", "#f0fff0"}, {"hotpink", "#ff69b4"},
    {"indianred", "#cd5c5c"}, {"indigo", "#4b0082"}, {"ivory", "#fffff0"}, {"khaki", "#f0e68c"},
    {"lavender", "#e6e6fa"}, {"lavenderblush", "#fff0f5"}, {"lawngreen", "#7cfc00"}, {"lemonchiffon", "#fffacd"},
    {"lightblue", "#add8e6"}, {"lightcoral", "#f08080"}, {"lightcyan", "#e0ffff"},
    {"lightgoldenrodyellow", "#fafad2"}, {"lightgray", "#d3d3d3"}, {"lightgreen", "#90ee90"},
    {"lightgrey", "#d3d3d3"}, {"lightpink", "#ffb6c1"}, {"lightsalmon", "#ffa07a"}, {"lightseagreen", "#20b2aa"},
    {"lightskyblue", "#87cefa"}, {"lightslategray", "#778899"}, {"lightslategrey", "#778899"},
    {"lightsteelblue", "#b0c4de"}, {"lightyellow", "#ffffe0"}, {"lime", "#00ff00"}, {"limegreen", "#32cd32"},
    {"linen", "#faf0e6"}, {"magenta", "#ff00ff"}, {"maroon", "#800000"}, {"mediumaquamarine", "#66cdaa"},
    {"mediumblue", "#0000cd"}, {"mediumorchid", "#ba55d3"}, {"mediumpurple", "#9370db"},
    {"mediumseagreen", "#3cb371"}, {"mediumslateblue", "#7b68ee"}, {"mediumspringgreen", "#00fa9a"},
    {"mediumturquoise", "#48d1cc"}, {"mediumvioletred", "#c71585"}, {"midnightblue", "#191970"},
    {"mintcream", "#f5fffa"}, {"mistyrose", "#ffe4e1"}, {"moccasin", "#ffe4b5"}, {"navajowhite", "#ffdead"},
    {"navy", "#000080"}, {"oldlace", "#fdf5e6"}, {"olive", "#808000"}, {"olivedrab", "#6b8e23"},
    {"orange", "#ffa500"}, {"orangered", "#ff4500"}, {"orchid", "#da70d6"}, {"palegoldenrod", "#eee8aa"},
    {"palegreen", "#98fb98"}, {"paleturquoise", "#afeeee"}, {"palevioletred", "#db7093"}, {"papayawhip", "#ffefd5"},
    {"peachpuff", "#ffdab9"}, {"peru", "#cd853f"}, {"pink", "#ffc0cb"}, {"plum", "#dda0dd"},
    {"powderblue", "#b0e0e6"}, {"purple", "#800080"}, {"rebeccapurple", "#663399"}, {"red", "#ff0000"},
    {"rosybrown", "#bc8f8f"}, {"royalblue", "#4169e1"}, {"saddlebrown", "#8b4513"}, {"salmon", "#fa8072"},
    {"sandybrown", "#f4a460"}, {"seagreen", "#2e8b57"}, {"seashell", "#fff5ee"}, {"sienna", "#a0522d"},
    {"silver", "#c0c0c0"}, {"skyblue", "#87ceeb"}, {"slateblue", "#6a5acd"}, {"slategray", "#708090"},
    {"slategrey", "#708090"}, {"snow", "#fffafa"}, {"springgreen", "#00ff7f"}, {"steelblue", "#4682b4"},
    {"tan", "#d2b48c"}, {"teal", "#008080"}, {"thistle", "#d8bfd8"}, {"tomato", "#ff6347"}, {"turquoise", "#40e0d0"},
    {"violet", "#ee82ee"}, {"wheat", "#f5deb3"}, {"white", "#ffffff"}, {"whitesmoke", "#f5f5f5"},
    {"yellow", "#ffff00"}, {"yellowgreen", "#9acd32"}};
    // Pairs compare by name first, so a name put in the wrong place stops the build instead of
    // being missed by the search. New names must be lower-case and without blanks, as the word
    // looked up is.
    static_assert(std::ranges::is_sorted(kNames), "sorted, for the binary search below");
    std::string word;
    // "Light Blue" becomes "lightblue". Only the space is dropped: a tab or a hyphen stays in the
    // word and keeps it from matching.
    for (char c : cell) {
        if (c != ' ') {
            word.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
        }
    }
    const auto found = std::lower_bound(std::begin(kNames), std::end(kNames), word,
                                        [](const auto& entry, const std::string& name) { return entry.first < name; });
    // The search gives the first name that is not less than the word, which need not be equal:
    // "blu" lands on "blue". A word after "yellowgreen" lands on the end, which must be ruled out
    // before the entry is read.
    if (found == std::end(kNames) || found->first != word) {
        return std::nullopt;
    }
    return std::string(found->second);
}

// The cell is compared whole and is not trimmed here, so " yes" gives nothing unless the caller
// trims it first. The answer has three states: testing the optional itself tells only whether the
// cell was read, not whether it says yes.
std::optional<bool> ReadYesNo(std::string_view cell)
{
    // "\u2713" and "\u2714" are the check marks.
    static constexpr std::string_view kYes[] = {"yes", "true", "on",     "1",    "y",
                                                "x",   "\u2713", "\u2714", "done", "checked"};
    static constexpr std::string_view kNo[] = {"no", "false", "off", "0", "n"};
    for (std::string_view word : kYes) {
        if (SameWord(cell, word)) {
            return true;
        }
    }
    for (std::string_view word : kNo) {
        if (SameWord(cell, word)) {
            return false;
        }
    }
    return std::nullopt;
}

EntityIndex::EntityIndex(const ZLTimeline& timeline)
{
    // The index is filled once. It does not follow the timeline afterwards, so an entity made
    // later is found only when it is passed to Add.
    for (const auto& [id, entity] : timeline.GetEntities()) {
        Add(entity);
    }
}

ZLEntity* EntityIndex::Find(const ZLEntityType* entityType, const std::string& name) const
{
    // Types are compared by address and names byte by byte: "victoria" does not find "Victoria".
    auto found = byTypeAndName.find({entityType, name});
    return found == byTypeAndName.end() ? nullptr : found->second;
}

void EntityIndex::Add(ZLEntity* entity)
{
    // Null is passed over, so RelateEntityByName can hand on what the document gave without
    // testing it first.
    if (entity) {
        // emplace leaves an entry that is already there, so the first entity of a type and name
        // stays the one found. Assigning instead would let the last one win.
        byTypeAndName.emplace(std::make_pair(static_cast<const ZLEntityType*>(entity->GetEntityType()),
                                             entity->GetName()),
                              entity);
    }
}

bool RelateEntityByName(ZLDocument& document, const std::string& eventId, const std::string& name,
                        const ZLRole& role, EntityIndex& entities)
{
    const ZLEntityType* entityType = role.GetType();
    // A role without an entity type neither looks up nor makes anything, and ends at the message
    // below with an empty type name.
    ZLEntity* entity = entityType ? entities.Find(entityType, name) : nullptr;
    if (!entity && entityType) {
        entity = document.AddEntityInType(name, entityType->GetId().ToString());
        // Without this, a second row naming the same new person would not find the entity and
        // would make another.
        entities.Add(entity);
    }
    if (entity) {
        document.AddRelationshipToEntity(eventId, entity->GetId().ToString(), role.GetId().ToString(), 1.0);
        return true;
    }
    FMLibrary::WriteConsoleLine("Could not add entity/relationship " + name + " for type " +
                                (entityType ? entityType->GetName() : std::string()));
    return false;
}

BatchGuard::BatchGuard(ZLViewManager* viewManager) : viewManager(viewManager)
{
    // A null view manager is allowed and makes the guard do nothing, so callers need no case of
    // their own for an import without a view.
    if (viewManager) {
        viewManager->BeginBatch();
    }
}

BatchGuard::~BatchGuard()
{
    // After an explicit End this does nothing.
    End();
}

void BatchGuard::End()
{
    if (viewManager) {
        viewManager->EndBatch();
        // The pointer also tells whether the batch is still open. Clearing it keeps the
        // destructor, or a second End, from calling EndBatch again for a single BeginBatch.
        viewManager = nullptr;
    }
}

}
