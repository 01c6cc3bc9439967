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
    std::vector<std::shared_ptr<ZLTodoItem>>& GetTodoItems() { return todoItems; }
    std::vector<std::string>& GetSuggestions() { return suggestions; }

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

private:
    FMLibrary::FMDataDictionary uiState;
    std::map<FMLibrary::Guid, int> entityCountByType;
    std::map<std::string, std::shared_ptr<ZLSyncData>> syncDataByProject;
    // Filled by the version-1 reader itself; never cleared, never saved.
    std::map<int, FMLibrary::Guid> version1EventIds;
    std::map<int, FMLibrary::Guid> legacyEventIds;
    std::map<int, FMLibrary::Guid> legacyTemplateIds;
    std::vector<std::shared_ptr<ZLTodoItem>> todoItems;
    std::vector<std::string> suggestions;
};
