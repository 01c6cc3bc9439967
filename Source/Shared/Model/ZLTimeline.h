#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Library/FMDataDictionary.h"
#include "Library/Guid.h"
#include "Model/ZLSaveableJsonModel.h"
#include "Model/ZLTimeline_Auto.h"

namespace FMLibrary {
class FMXmlDocument;
}

class ZLEntity;
class ZLEntityType;
class ZLRangeProperty;
class ZLRelationship;
class ZLSyncData;
class ZLTodoItem;
struct ErrorReport;
struct ZLTimelineSuggestion;

// The root record of a document's model. Besides its stored fields it keeps the window's
// user-interface state, the entity numbering, the outside-project sync records, the to-do
// items and onboarding suggestions, and the bookkeeping for reading older files; none of
// these are undoable, and only the user-interface state notifies.
//
// The model operations are grouped by what they work on; each group has its section here and
// its own source file where it is large (ZLTimelineIdMaps.cpp, ZLTimelineDependencies.cpp ...).
class ZLTimeline : public ZLTimeline_Auto, public ZLSaveableJsonModel {
public:
    ZLTimeline();
    ~ZLTimeline() override;

    // ---- Files ----
    std::unique_ptr<FMLibrary::FMXmlElement> ToXml(const std::string& documentPath = std::string()) override;
    Json::Value ToJson(const std::string& documentPath = std::string()) override;

    // ---- After a load ----
    // The readers run these, in this order, before they turn undo recording on.
    // Sets every event's faded flag from the last property (in Guid order) marked for fading.
    void ApplyFadingProperty();
    // Numbers each type's entities 1..n by their stored order, counts them per type and in
    // all, and links the lifespan ties read from the file to their events.
    void PrepareEntities();
    // The tag list becomes exactly the tags the events use, the first spelling (events in
    // Guid order) standing for all spellings that differ only in case.
    void CollectEventTags();
    // Lets every entity follow the events its lifespan is tied to.
    void ObserveEntityLifespanEvents();

    // ---- User-interface state ----
    // A copy of the stored value; one without a value when the key was never set (defaults
    // are not asked).
    FMLibrary::FMData GetUIStateValue(const std::string& key) const;
    // Stores a copy and notifies the dictionary's observers; no undo.
    void SetUIStateValue(const std::string& key, const FMLibrary::FMData& value);

    // ---- Lookups ----
    // Among the entity's related events with a start on the range property, the earliest
    // (the first in Guid order among equals); null when there is none.
    static ZLEvent* FindFirstEventOfEntity(const ZLEntity* entity, const ZLRangeProperty* rangeProperty);
    // Every event by start, then end, then title on the main range property; events without
    // a start there come last. Guid order without a range property.
    std::vector<ZLEvent*> GetEventsSortedByStart() const;

    // ---- Relationships and lifespan ties ----
    // Files the relationship with its entity, then hands it to its event; both undoable.
    // Nothing happens (and the relationship goes) without an event or an entity.
    static void AttachRelationship(std::unique_ptr<ZLRelationship> relationship);
    // Ties the entity's start (end) to the event's start, or to its end when fromStart is
    // false, plus the offset text read as a span of the main range property; the stored start
    // (end) goes. Nothing without the entity, the event or a range property.
    void SetEntityCreateEvent(const FMLibrary::Guid& entityId, const FMLibrary::Guid& eventId,
                              const std::string& offsetText, bool fromStart);
    void SetEntityDestroyEvent(const FMLibrary::Guid& entityId, const FMLibrary::Guid& eventId,
                               const std::string& offsetText, bool fromStart);

    // ---- Entity numbering ----
    // Entities per entity type, and all entities, as numbered by the last PrepareEntities and
    // advanced by every entity created since.
    const std::map<FMLibrary::Guid, int>& GetEntityCountByType() const { return entityCountByType; }
    int GetEntityColorCounter() const { return entityColorCounter; }

    // ---- Sync data ----
    // The record of the outside project; with create, a new empty one is stored when none is.
    ZLSyncData* GetSyncData(const std::string& projectId, bool create);
    // Project id -> record, in id order.
    std::map<std::string, ZLSyncData*> GetAllSyncData() const;
    void RemoveSyncData(const std::string& projectId);

    // ---- Id maps of older files and entity lookups ----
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

    // ---- Dependencies ----
    // Whether a dependency from the predecessor to the successor on the range property keeps
    // placement free of loops. Refused: an Id that names no event, the same event on both
    // sides, one event an ancestor of the other, and any successor whose placement would come
    // back to the predecessor: through successor dependencies, through the parents it re-spans
    // (and their successors), and through the children a placed event carries along.
    bool CanAddDependency(const FMLibrary::Guid& predecessorId, const FMLibrary::Guid& successorId,
                          const FMLibrary::Guid& rangePropertyId) const;

    // ---- To-do items and onboarding suggestions ----
    // Ordered lists kept beside the model. None of these operations registers undo or
    // notifies; ids compare byte for byte, and only a file can hold one id twice.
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

    // ---- Template shape ----
    // Whether the template is the simple row list: one entity type "Row", a Gregorian absolute
    // date axis "Date" and the two properties "Complete" and "Summary" (exact names).
    bool UsesSimpleRowTemplate() const;

    // ---- Files (Model/Timeline/ZLTimelineCoding.cpp, ...FromTemplate.cpp, ...Version1.cpp) ----
    // Every maker returns a whole timeline with undo recording on, or none with the error
    // filled. A member a reader skipped may still leave its code in the error. The file path
    // and the attachment folder go to the event readers only.
    // A new, empty timeline on the built-in template; no user-interface state.
    static std::unique_ptr<ZLTimeline> CreateNew();
    // A new, empty timeline from a template file: its template, the information-panel columns
    // of its "DefaultLayout" and the display preferences. None with the template reader's
    // error when the template does not read.
    static std::unique_ptr<ZLTimeline> FromTemplateXmlDocument(const FMLibrary::FMXmlDocument& document,
                                                               const std::string& filePath, ErrorReport& error);
    static std::unique_ptr<ZLTimeline> FromTemplateXml(const FMLibrary::FMXmlElement& root, ErrorReport& error);
    // The XML file: "Timeline" with "FileVersion" 2. A newer version is refused with code 20;
    // a missing or unreadable template, entity, event or bookmark with code 4.
    static std::unique_ptr<ZLTimeline> FromXmlDocument(const FMLibrary::FMXmlDocument& document,
                                                       const std::string& filePath, const std::string& attachmentFolder,
                                                       ErrorReport& error);
    static std::unique_ptr<ZLTimeline> FromXml(const FMLibrary::FMXmlElement& root, const std::string& filePath,
                                               const std::string& attachmentFolder, ErrorReport& error);
    // The document the file is saved from (FMXmlDocument::SaveFile refuses a tree too deep to
    // be read back, so no file this writes fails to open).
    std::unique_ptr<FMLibrary::FMXmlDocument> ToXmlDocument(const std::string& documentPath = std::string());
    // The package's "timeline.json". A newer "fileVersion" is refused with code 20, a missing
    // or unreadable template with code 3; members that do not read are skipped. Members this
    // version does not know are kept and written back.
    static std::unique_ptr<ZLTimeline> FromJson(const Json::Value& json, const std::string& filePath,
                                                const std::string& attachmentFolder, ErrorReport& error);
    // A file of the first version, upgraded onto the built-in template; code 4 on the first
    // part that does not read.
    static std::unique_ptr<ZLTimeline> FromVersion1XmlDocument(const FMLibrary::FMXmlDocument& document,
                                                               const std::string& filePath, ErrorReport& error);
    static std::unique_ptr<ZLTimeline> FromVersion1Xml(const FMLibrary::FMXmlElement& root,
                                                       const std::string& filePath, ErrorReport& error);
    // The tag list's entry equal to the text ignoring case, else the text itself.
    std::string FindTag(const std::string& text) const;

private:
    // The steps the file readers and makers share (Model/Timeline/ZLTimelineFileSteps.h).
    struct FileSteps;
    // Links each tie read from the file to its event, unless it has one.
    void ResolveLifespanTies(ZLEntity* entity);

    // The kept JSON of the package last read is the ZLSaveableJsonModel base's. Members are
    // released in the reverse order, suggestions first.
    FMLibrary::FMDataDictionary uiState;
    std::map<FMLibrary::Guid, int> entityCountByType;
    std::map<std::string, std::unique_ptr<ZLSyncData>> syncDataByProject;
    // Filled by the version-1 reader itself; never cleared, never saved.
    std::map<int, FMLibrary::Guid> version1EventIds;
    std::map<int, FMLibrary::Guid> legacyEventIds;
    std::map<int, FMLibrary::Guid> legacyTemplateIds;
    std::vector<std::unique_ptr<ZLTodoItem>> todoItems;
    std::vector<ZLTimelineSuggestion> suggestions;
    // Entities counted by PrepareEntities and created since; picks the next entity's colour.
    int entityColorCounter = 0;
};
