#pragma once

#include <map>
#include <optional>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

class ZLDocument;
class ZLEntity;
class ZLEntityType;
class ZLRole;
class ZLTimeline;
class ZLViewManager;

// Steps the CSV imports share: reading trimmed cells, finding or making the entities a cell
// names, and holding the view's batch for a whole run.
namespace ZLCsvImportSteps {

// The text without leading and trailing blanks (the space only: tabs and line breaks stay).
std::string_view TrimmedText(std::string_view text);

// The cell trimmed as TrimmedText does; empty for a column index below 0 or beyond the row's
// end.
std::string TrimmedCell(const std::vector<std::string>& row, int column);

// A yes/no cell: the words the timeline writes and reads ("Yes", "true", "on", "1"; "No",
// "false", "off", "0"), "y" and "n", and the marks a spreadsheet's tick column holds ("x",
// "✓", "✔", "done", "checked"), in any letter case. Nothing for any other text: a cell that
// says neither is named, never taken for no.
std::optional<bool> ReadYesNo(std::string_view cell);

// The "#rrggbb" value a Color cell gives: the cell itself when it is one, or that of a colour
// name of web pages ("blue", "darkgray", "Light Blue": letter case and blanks aside). Nothing
// for any other text.
std::optional<std::string> ColorCellHex(std::string_view cell);

// Entities by entity type and exact name, the first in Guid order for each, so that every name
// a run reads is one map look-up; entities the run makes join it.
class EntityIndex {
public:
    explicit EntityIndex(const ZLTimeline& timeline);
    ZLEntity* Find(const ZLEntityType* entityType, const std::string& name) const;
    void Add(ZLEntity* entity);

private:
    std::map<std::pair<const ZLEntityType*, std::string>, ZLEntity*> byTypeAndName;
};

// Relates the event to the entity of that name in the role's entity type, making it there when
// the type has none, also where another type's entity has the name: a person and a place may
// both be "Victoria". An entity that cannot be made is reported on the standard output as
// "Could not add entity/relationship <name> for type <type>" and gives false.
bool RelateEntityByName(ZLDocument& document, const std::string& eventId, const std::string& name,
                        const ZLRole& role, EntityIndex& entities);

// Holds the view's batch from construction to destruction, so that it ends on every path.
class BatchGuard {
public:
    explicit BatchGuard(ZLViewManager* viewManager);
    ~BatchGuard();
    // Ends the batch now (once).
    void End();
    BatchGuard(const BatchGuard&) = delete;
    BatchGuard& operator=(const BatchGuard&) = delete;

private:
    ZLViewManager* viewManager;
};

}
