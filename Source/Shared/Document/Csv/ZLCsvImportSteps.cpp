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
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string TrimmedCell(const std::vector<std::string>& row, int column)
{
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
    return cell.size() == word.size() && std::equal(cell.begin(), cell.end(), word.begin(),
                                                    [&](char a, char b) { return lower(a) == lower(b); });
}

}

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
    for (const auto& [id, entity] : timeline.GetEntities()) {
        Add(entity);
    }
}

ZLEntity* EntityIndex::Find(const ZLEntityType* entityType, const std::string& name) const
{
    auto found = byTypeAndName.find({entityType, name});
    return found == byTypeAndName.end() ? nullptr : found->second;
}

void EntityIndex::Add(ZLEntity* entity)
{
    if (entity) {
        byTypeAndName.emplace(std::make_pair(static_cast<const ZLEntityType*>(entity->GetEntityType()),
                                             entity->GetName()),
                              entity);
    }
}

bool RelateEntityByName(ZLDocument& document, const std::string& eventId, const std::string& name,
                        const ZLRole& role, EntityIndex& entities)
{
    const ZLEntityType* entityType = role.GetType();
    ZLEntity* entity = entityType ? entities.Find(entityType, name) : nullptr;
    if (!entity && entityType) {
        entity = document.AddEntityInType(name, entityType->GetId().ToString());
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
    if (viewManager) {
        viewManager->BeginBatch();
    }
}

BatchGuard::~BatchGuard()
{
    End();
}

void BatchGuard::End()
{
    if (viewManager) {
        viewManager->EndBatch();
        viewManager = nullptr;
    }
}

}
