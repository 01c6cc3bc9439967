#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Library/FMDataDictionary.h"
#include "Library/Guid.h"
#include "Model/ZLSaveableJsonModel.h"
#include "Model/ZLTimeline_Auto.h"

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
    // Ids of older files mapped to the Guids given to their records while reading.
    std::map<std::string, FMLibrary::Guid>& GetVersion1EventIds() { return version1EventIds; }
    std::map<long long, FMLibrary::Guid>& GetLegacyEventIds() { return legacyEventIds; }
    std::map<long long, FMLibrary::Guid>& GetLegacyTemplateIds() { return legacyTemplateIds; }
    std::vector<std::shared_ptr<ZLTodoItem>>& GetTodoItems() { return todoItems; }
    std::vector<std::string>& GetSuggestions() { return suggestions; }

private:
    FMLibrary::FMDataDictionary uiState;
    std::map<FMLibrary::Guid, int> entityCountByType;
    std::map<std::string, std::shared_ptr<ZLSyncData>> syncDataByProject;
    std::map<std::string, FMLibrary::Guid> version1EventIds;
    std::map<long long, FMLibrary::Guid> legacyEventIds;
    std::map<long long, FMLibrary::Guid> legacyTemplateIds;
    std::vector<std::shared_ptr<ZLTodoItem>> todoItems;
    std::vector<std::string> suggestions;
};
