// The to-do items and onboarding suggestions, kept beside the model without undo or notices.

#include "Model/ZLTimeline.h"

#include <algorithm>
#include <utility>

#include <json/value.h>

#include "Library/ErrorReport.h"
#include "Model/ZLJsonMembers.h"
#include "Model/ZLTimelineSuggestion.h"
#include "Model/ZLTodoItem.h"

namespace {

// This overload and the next one give both kinds of entry the same access to their id, so that the
// generic lambda in HasId works on either list.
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

// The list owns the item. The returned pointer survives growth and reordering of the list, because
// only the unique_ptr moves, and it ends when the item is removed.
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

// An unknown id is ignored without notice, here and in SetTodoItemComplete.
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

// Removes all items with this id, while FindTodoItem and the setters built on it reach only the
// first. Equal ids can come from a file, since the reader does not compare them.
void ZLTimeline::RemoveTodoItem(const std::string& id)
{
    std::erase_if(todoItems, HasId(id));
}

// The index counts places in the list after the item has been taken out. With A, B, C, moving A to
// 1 gives B, A, C; moving A to 9 is clamped to 2 and gives B, C, A.
void ZLTimeline::MoveTodoItem(const std::string& id, int index)
{
    auto found = std::find_if(todoItems.begin(), todoItems.end(), HasId(id));
    if (found == todoItems.end())
        return;
    // The item is moved out before its slot is erased, because erasing a slot that still owned it
    // would destroy it.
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

// Adding an id that is already listed changes nothing, so a completed suggestion stays complete.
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

// Updates all entries with the id, as ReadTodoItemsAndSuggestions does not filter out repeated
// ones.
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

// False means either not done or not listed; HasSuggestion tells the two apart.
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
        list.append(std::move(object));
    }
    return list;
}

// Appends to both lists without clearing them, so reading into a timeline that already has entries
// adds to these. A member that is missing or is no array counts as an empty list.
void ZLTimeline::ReadTodoItemsAndSuggestions(const Json::Value& timelineJson, int fileVersion, ErrorReport& error)
{
    const Json::Value* todos = ZLJsonMembers::Find(timelineJson, "todos");
    if (todos != nullptr && todos->isArray()) {
        for (const Json::Value& element : *todos) {
            // An item that cannot be read is left out and its failure stays in error, but the loop
            // goes on with the next element.
            if (auto item = ZLTodoItem::FromJson(element, this, fileVersion, error))
                todoItems.push_back(std::move(item));
        }
    }
    const Json::Value* entries = ZLJsonMembers::Find(timelineJson, "suggestions");
    if (entries != nullptr && entries->isArray()) {
        for (const Json::Value& element : *entries) {
            ZLTimelineSuggestion entry;
            // Unlike a to-do item, a suggestion without an id is skipped without an error being
            // set here.
            if (!ZLJsonMembers::ReadString(element, "id", entry.id))
                continue;
            ZLJsonMembers::ReadBool(element, "complete", entry.complete);
            suggestions.push_back(std::move(entry));
        }
    }
}
