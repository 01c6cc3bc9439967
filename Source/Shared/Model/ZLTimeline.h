#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Library/FMDataDictionary.h"
#include "Library/Guid.h"
#include "Model/ZLSaveableJsonModel.h"
#include "Model/ZLTimeline_Auto.h"

class ZLEntity;
class ZLEntityType;
class ZLSyncData;
class ZLTodoItem;
struct ErrorReport;
struct ZLTimelineSuggestion;

// The root record of a document's model. Besides its stored fields it keeps the page's
// user-interface state, bookkeeping for reading older files and the outside-project sync
// records; none of these are observable or undoable.
class ZLTimeline : public ZLTimeline_Auto, public ZLSaveableJsonModel {
public:
    ZLTimeline();
    ~ZLTimeline() override;

    std::unique_ptr<FMLibrary::FMXmlElement> ToXml(const std::string& documentPath = std::string()) override;
    Json::Value ToJson(const std::string& documentPath = std::string()) override;

    FMLibrary::FMDataDictionary& GetUiState() { return uiState; }
    const FMLibrary::FMDataDictionary& GetUiState() const { return uiState; }

    std::map<FMLibrary::Guid, int>& GetEntityCountByType() { return entityCountByType; }
    std::map<std::string, std::shared_ptr<ZLSyncData>>& GetSyncDataByProject() { return syncDataByProject; }

    // Older files name events and template items by small integers. While such a file is
    // read, each reader gives the item a new Guid and records it here, so that later
    // elements of the same file can refer to the item by its old number. The all-zero Guid
    // answers a number nothing recorded.
    FMLibrary::Guid GetEventGuidForVersion1Id(int id) const;
    FMLibrary::Guid GetEventGuidForLegacyId(int id) const;
    FMLibrary::Guid GetTemplateGuidForLegacyId(int id) const;
    void SetEventGuidForLegacyId(int id, const FMLibrary::Guid& guid);
    void SetTemplateGuidForLegacyId(int id, const FMLibrary::Guid& guid);

    // The first entity in Guid order whose name equals the text byte for byte, or null.
    ZLEntity* FindEntityByName(const std::string& name) const;
    // Every entity whose entity type is the given one (pointer comparison), by Guid.
    std::map<FMLibrary::Guid, ZLEntity*> GetEntitiesOfType(const ZLEntityType* entityType) const;
    std::map<FMLibrary::Guid, ZLEntity*> GetEntitiesOfTypes(
        const std::vector<ZLEntityType*>& entityTypes) const;

    // Whether a dependency from the predecessor to the successor on the range property keeps
    // placement free of loops. Refused: an Id that names no event, the same event on both
    // sides, one event an ancestor of the other, and any successor whose placement would come
    // back to the predecessor: through successor dependencies, through the parents it re-spans
    // (and their successors), and through the children a placed event carries along.
    bool CanAddDependency(const FMLibrary::Guid& predecessorId, const FMLibrary::Guid& successorId,
                          const FMLibrary::Guid& rangePropertyId) const;

    // To-do items and onboarding suggestions: ordered lists kept beside the model. None of
    // these operations registers undo or notifies; ids compare byte for byte, and only a
    // file can hold one id twice.
    ZLTodoItem* AddTodoItem(const std::string& text);
    // The first item with the id, or null.
    ZLTodoItem* FindTodoItem(const std::string& id) const;
    void SetTodoItemText(const std::string& id, const std::string& text);
    void SetTodoItemComplete(const std::string& id, bool complete);
    // Every item with the id.
    void RemoveTodoItem(const std::string& id);
    // The index counts places in the list without the moved item; one outside it is clamped.
    void MoveTodoItem(const std::string& id, int index);
    Json::Value TodoItemsToJson() const;
    // Appends the id, not complete, unless it is there already.
    void AddSuggestion(const std::string& id);
    // The first entry with the id.
    void RemoveSuggestion(const std::string& id);
    // Every entry with the id.
    void SetSuggestionComplete(const std::string& id, bool complete);
    bool HasSuggestion(const std::string& id) const;
    bool IsSuggestionComplete(const std::string& id) const;
    int GetSuggestionCount() const;
    Json::Value SuggestionsToJson() const;
    // Appends the package's "todos" and "suggestions" in file order. A to-do item without id
    // leaves code 3 in the error and is skipped; a suggestion without id is skipped silently.
    void ReadTodoItemsAndSuggestions(const Json::Value& timelineJson, int fileVersion, ErrorReport& error);

private:
    FMLibrary::FMDataDictionary uiState;
    std::map<FMLibrary::Guid, int> entityCountByType;
    std::map<std::string, std::shared_ptr<ZLSyncData>> syncDataByProject;
    // Filled by the version-1 reader itself; never cleared, never saved.
    std::map<int, FMLibrary::Guid> version1EventIds;
    std::map<int, FMLibrary::Guid> legacyEventIds;
    std::map<int, FMLibrary::Guid> legacyTemplateIds;
    std::vector<std::unique_ptr<ZLTodoItem>> todoItems;
    std::vector<ZLTimelineSuggestion> suggestions;
};
