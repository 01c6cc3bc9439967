#include "Model/ZLTimeline.h"

#include <algorithm>

#include <json/value.h>

#include "Library/ErrorReport.h"
#include "Library/FMXmlElement.h"
#include "Model/ZLEntity.h"
#include "Model/ZLEvent.h"
#include "Model/ZLEventDependency.h"
#include "Model/ZLJsonMembers.h"
#include "Model/ZLTimelineSuggestion.h"
#include "Model/ZLTodoItem.h"

ZLTimeline::ZLTimeline() = default;

ZLTimeline::~ZLTimeline() = default;

// The file forms are written by the timeline file code; until then the record writes its
// bare root element and the object it was read from.
std::unique_ptr<FMLibrary::FMXmlElement> ZLTimeline::ToXml(const std::string&)
{
    return FMLibrary::FMXmlElement::Create("Timeline");
}

Json::Value ZLTimeline::ToJson(const std::string&)
{
    return GetKeptJson();
}

namespace {

FMLibrary::Guid GuidUnder(const std::map<int, FMLibrary::Guid>& ids, int id)
{
    auto found = ids.find(id);
    return found == ids.end() ? FMLibrary::Guid() : found->second;
}

}  // namespace

FMLibrary::Guid ZLTimeline::GetEventGuidForVersion1Id(int id) const
{
    return GuidUnder(version1EventIds, id);
}

FMLibrary::Guid ZLTimeline::GetEventGuidForLegacyId(int id) const
{
    return GuidUnder(legacyEventIds, id);
}

FMLibrary::Guid ZLTimeline::GetTemplateGuidForLegacyId(int id) const
{
    return GuidUnder(legacyTemplateIds, id);
}

void ZLTimeline::SetEventGuidForLegacyId(int id, const FMLibrary::Guid& guid)
{
    legacyEventIds[id] = guid;
}

void ZLTimeline::SetTemplateGuidForLegacyId(int id, const FMLibrary::Guid& guid)
{
    legacyTemplateIds[id] = guid;
}

namespace {

// Whether placing the start event (moved by a predecessor) can end up moving the target. A
// moved event re-places its successors (which move in turn) and re-spans its parent (which
// then re-places its own successors and parent, but carries no child along); an event that
// is moved carries its children without predecessors along.
bool PlacementReaches(const ZLEvent* start, const ZLEvent* target, const FMLibrary::Guid& rangePropertyId)
{
    std::map<const ZLEvent*, bool> reached;  // event -> reached as moved (not only re-spanned)
    std::vector<std::pair<const ZLEvent*, bool>> pending{{start, true}};
    while (!pending.empty()) {
        auto [event, moved] = pending.back();
        pending.pop_back();
        auto known = reached.find(event);
        if (known != reached.end() && (known->second || !moved))
            continue;
        reached[event] = moved;
        if (event == target)
            return true;
        for (const ZLEventDependency* dependency : event->GetSuccessorDependencies(rangePropertyId)) {
            if (dependency->GetSuccessor())
                pending.emplace_back(dependency->GetSuccessor(), true);
        }
        if (event->GetParent())
            pending.emplace_back(event->GetParent(), false);
        if (!moved)
            continue;
        for (const auto& [id, child] : event->GetChildren()) {
            if (child->GetPredecessorDependencies(rangePropertyId).empty())
                pending.emplace_back(child, true);
        }
    }
    return false;
}

}  // namespace

bool ZLTimeline::CanAddDependency(const FMLibrary::Guid& predecessorId, const FMLibrary::Guid& successorId,
                                  const FMLibrary::Guid& rangePropertyId) const
{
    if (predecessorId == successorId)
        return false;
    const ZLEvent* successor = GetEvent(successorId);
    const ZLEvent* predecessor = GetEvent(predecessorId);
    if (!successor || !predecessor)
        return false;
    // A parent is placed by its children and carries them along: a tie between an event and
    // its own ancestor can never settle.
    if (predecessor->IsSameOrDescendantOf(successorId) || successor->IsSameOrDescendantOf(predecessorId))
        return false;
    // The predecessor's subtree and the successor chains are both covered here: a successor
    // chain that reaches a descendant of the predecessor re-spans the predecessor itself.
    return !PlacementReaches(successor, predecessor, rangePropertyId);
}

ZLEntity* ZLTimeline::FindEntityByName(const std::string& name) const
{
    for (const auto& [id, entity] : GetEntities()) {
        if (entity->GetName() == name)
            return entity;
    }
    return nullptr;
}

std::map<FMLibrary::Guid, ZLEntity*> ZLTimeline::GetEntitiesOfType(
    const ZLEntityType* entityType) const
{
    std::map<FMLibrary::Guid, ZLEntity*> found;
    for (const auto& [id, entity] : GetEntities()) {
        if (entity->GetEntityType() == entityType)
            found.emplace(id, entity);
    }
    return found;
}

std::map<FMLibrary::Guid, ZLEntity*> ZLTimeline::GetEntitiesOfTypes(
    const std::vector<ZLEntityType*>& entityTypes) const
{
    std::map<FMLibrary::Guid, ZLEntity*> found;
    for (const auto& [id, entity] : GetEntities()) {
        if (std::find(entityTypes.begin(), entityTypes.end(), entity->GetEntityType()) != entityTypes.end())
            found.emplace(id, entity);
    }
    return found;
}

namespace {

const std::string& IdOf(const std::unique_ptr<ZLTodoItem>& item)
{
    return item->GetId();
}

const std::string& IdOf(const ZLTimelineSuggestion& entry)
{
    return entry.id;
}

// Finds to-do items and suggestions by id, byte for byte. The id is copied: a caller may
// pass the id of an item that the operation removes.
auto HasId(std::string id)
{
    return [id = std::move(id)](const auto& entry) { return IdOf(entry) == id; };
}

}  // namespace

ZLTodoItem* ZLTimeline::AddTodoItem(const std::string& text)
{
    todoItems.push_back(ZLTodoItem::Create(FMLibrary::Guid::NewGuidString(), text, false));
    return todoItems.back().get();
}

ZLTodoItem* ZLTimeline::FindTodoItem(const std::string& id) const
{
    auto found = std::find_if(todoItems.begin(), todoItems.end(), HasId(id));
    return found == todoItems.end() ? nullptr : found->get();
}

void ZLTimeline::SetTodoItemText(const std::string& id, const std::string& text)
{
    if (ZLTodoItem* item = FindTodoItem(id))
        item->SetText(text);
}

void ZLTimeline::SetTodoItemComplete(const std::string& id, bool complete)
{
    if (ZLTodoItem* item = FindTodoItem(id))
        item->SetComplete(complete);
}

void ZLTimeline::RemoveTodoItem(const std::string& id)
{
    std::erase_if(todoItems, HasId(id));
}

void ZLTimeline::MoveTodoItem(const std::string& id, int index)
{
    auto found = std::find_if(todoItems.begin(), todoItems.end(), HasId(id));
    if (found == todoItems.end())
        return;
    std::unique_ptr<ZLTodoItem> moved = std::move(*found);
    todoItems.erase(found);
    // The page supplies the index; one outside the list puts the item at the nearer end.
    const auto at = std::clamp<std::ptrdiff_t>(index, 0, static_cast<std::ptrdiff_t>(todoItems.size()));
    todoItems.insert(todoItems.begin() + at, std::move(moved));
}

Json::Value ZLTimeline::TodoItemsToJson() const
{
    Json::Value list(Json::arrayValue);
    for (const auto& item : todoItems)
        list.append(item->ToJson());
    return list;
}

void ZLTimeline::AddSuggestion(const std::string& id)
{
    if (!HasSuggestion(id))
        suggestions.push_back({id, false});
}

void ZLTimeline::RemoveSuggestion(const std::string& id)
{
    auto found = std::find_if(suggestions.begin(), suggestions.end(), HasId(id));
    if (found != suggestions.end())
        suggestions.erase(found);
}

void ZLTimeline::SetSuggestionComplete(const std::string& id, bool complete)
{
    for (ZLTimelineSuggestion& entry : suggestions) {
        if (entry.id == id)
            entry.complete = complete;
    }
}

bool ZLTimeline::HasSuggestion(const std::string& id) const
{
    return std::any_of(suggestions.begin(), suggestions.end(), HasId(id));
}

bool ZLTimeline::IsSuggestionComplete(const std::string& id) const
{
    auto found = std::find_if(suggestions.begin(), suggestions.end(), HasId(id));
    return found != suggestions.end() && found->complete;
}

int ZLTimeline::GetSuggestionCount() const
{
    return static_cast<int>(suggestions.size());
}

Json::Value ZLTimeline::SuggestionsToJson() const
{
    Json::Value list(Json::arrayValue);
    for (const ZLTimelineSuggestion& entry : suggestions) {
        Json::Value object(Json::objectValue);
        object["id"] = entry.id;
        object["complete"] = entry.complete;
        list.append(object);
    }
    return list;
}

void ZLTimeline::ReadTodoItemsAndSuggestions(const Json::Value& timelineJson, int fileVersion, ErrorReport& error)
{
    const Json::Value* todos = ZLJsonMembers::Find(timelineJson, "todos");
    if (todos != nullptr && todos->isArray()) {
        for (const Json::Value& element : *todos) {
            if (auto item = ZLTodoItem::FromJson(element, this, fileVersion, error))
                todoItems.push_back(std::move(item));
        }
    }
    const Json::Value* entries = ZLJsonMembers::Find(timelineJson, "suggestions");
    if (entries != nullptr && entries->isArray()) {
        for (const Json::Value& element : *entries) {
            ZLTimelineSuggestion entry;
            if (!ZLJsonMembers::ReadString(element, "id", entry.id))
                continue;
            ZLJsonMembers::ReadBool(element, "complete", entry.complete);
            suggestions.push_back(std::move(entry));
        }
    }
}
