#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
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
class ZLEvent;
class ZLExternalLink;
class ZLNamedColor;
class ZLProperty;
class ZLRangePosition;
class ZLRangeProperty;
class ZLRangeSpan;
class ZLRelationship;
class ZLRole;
class ZLSyncData;
class ZLTimeSpan;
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
    // The package's "timeline.json" object, built in the caller's object (which it empties).
    // Without the long lists, "events" and "entities" are left as empty lists for a writer
    // of the text that takes their elements one at a time from WriteListedJson.
    void WriteJson(Json::Value& json, const std::string& documentPath, bool withLongLists = true);
    // The objects of the "events" (else "entities") list in their written order, each built
    // only for the call of write that takes it, until write answers false.
    void WriteListedJson(bool events, const std::string& documentPath,
                         const std::function<bool(const Json::Value&)>& write);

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
    // The same among the entities of the type only: a rename may give entities of two types
    // one name, and a lookup for a role must find its own type's.
    ZLEntity* FindEntityByName(const std::string& name, const ZLEntityType* entityType) const;
    // The first entity of the name in Guid order whose type has a role of that name, else the
    // first of the name: a file that relates entities by their names finds the person
    // "Victoria" as a guest and the place "Victoria" as a setting.
    ZLEntity* FindEntityByNameForRole(const std::string& name, const std::string& roleName) const;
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
    // Makes the predecessor a predecessor of the event on the range property, tied to its start
    // (toStart) or end plus the offset text read as a span. An existing pair only takes the new
    // tie and offset; a new one is refused when it would close a loop.
    void AddPredecessor(const FMLibrary::Guid& eventId, const FMLibrary::Guid& rangePropertyId,
                        const FMLibrary::Guid& predecessorId, const std::string& offsetText, bool toStart);
    // The same seen from the predecessor: the successor follows the event.
    void AddSuccessor(const FMLibrary::Guid& eventId, const FMLibrary::Guid& rangePropertyId,
                      const FMLibrary::Guid& successorId, const std::string& offsetText, bool toStart);
    void RemovePredecessor(const FMLibrary::Guid& eventId, const FMLibrary::Guid& rangePropertyId,
                           const FMLibrary::Guid& predecessorId);
    void RemoveSuccessor(const FMLibrary::Guid& eventId, const FMLibrary::Guid& rangePropertyId,
                         const FMLibrary::Guid& successorId);
    // Frees the event from every predecessor on the range property, leaving it where they put it.
    void RemovePredecessors(const FMLibrary::Guid& eventId, const FMLibrary::Guid& rangePropertyId);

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
    // ---- Relationships and lanes ----
    // Relates the event to the entity in the role. An existing relationship in that role only
    // takes the percentage; a new one starts at 1.0. A role that allows one entity per event
    // gives up its other entity, and the all-zero entity Guid clears such a role.
    void AddRelationship(const FMLibrary::Guid& eventId, const FMLibrary::Guid& entityId,
                         const FMLibrary::Guid& roleId, double percentage);
    void RemoveRelationship(const FMLibrary::Guid& eventId, const FMLibrary::Guid& entityId);
    // Takes the relationship out of its entity, then out of its event (which lets it go unless
    // an undo item keeps it). Each side gives up only that very relationship.
    static void DetachRelationship(ZLRelationship* relationship);
    // Lanes are entities; an event is in a lane in the first role (Guid order) of its type.
    // Moving into a lane keeps the event's other entities of that role; copying keeps them
    // only where the role allows several.
    void AddEventsToLane(const std::string& eventIds, const FMLibrary::Guid& laneEntityId);
    void CopyEventsToLane(const std::string& eventIds, const FMLibrary::Guid& laneEntityId);
    void RemoveEventsFromLanesOfType(const std::string& eventIds, const FMLibrary::Guid& entityTypeId);
    void RemoveRelationshipsForRole(const std::string& eventIds, const FMLibrary::Guid& roleId);
    void RemoveAllRelationshipsOfEntity(const FMLibrary::Guid& entityId);

    // ---- Events and hierarchy ----
    // Parses the start and the duration on the range property, then creates the event as
    // below; null when the start does not parse.
    ZLEvent* CreateEventFromText(const std::string& title, const std::string& colorName,
                                 const FMLibrary::Guid& parentId, bool preserveParentRange,
                                 const std::string& startText, const std::string& durationText,
                                 const Json::Value& relationships, ZLRangeProperty* rangeProperty,
                                 bool dropParentPredecessors);
    // A new event with the template's colour of that name (else its first colour), priority
    // 500, one range value, under the parent when it exists, related to the entities that the
    // object lists under role (or entity type) Guids.
    ZLEvent* CreateEvent(const std::string& title, const std::string& colorName, const FMLibrary::Guid& parentId,
                         bool preserveParentRange, std::unique_ptr<ZLRangePosition> start,
                         std::unique_ptr<ZLRangeSpan> span, const Json::Value& relationships,
                         ZLRangeProperty* rangeProperty, bool dropParentPredecessors);
    // Gives a childless event a "Start of" and, when it has a length, an "End of" child, so
    // that it keeps its range once it spans its children.
    void PreserveParentRange(const FMLibrary::Guid& eventId, ZLRangeProperty* rangeProperty);
    // Deletes the event with its whole subtree, its relationships, its dependencies and the
    // entity lifespan ties that name it.
    void DeleteEvent(const FMLibrary::Guid& eventId);
    // A parent Guid that names no event makes the event top-level.
    void SetEventParent(const FMLibrary::Guid& eventId, const FMLibrary::Guid& parentId,
                        ZLRangeProperty* rangeProperty);
    void RemoveEventFromParent(const FMLibrary::Guid& eventId);
    // Drops the predecessors of the event (and of its subtree) that would act on the new parent
    // in a loop.
    void RemoveConflictingDependencies(ZLEvent* event, ZLEvent* newParent, ZLRangeProperty* rangeProperty);
    void MoveEventsToParent(const std::string& eventIds, const FMLibrary::Guid& parentId, bool preserveParentRange);
    // Opens and closes a children batch (ZLEvent::BeginChildrenBatch): the parents whose
    // children change in between are placed once, at the close. The undo and the redo of
    // such changes run in a batch as well, closed as their group closes.
    void BeginChildrenBatch();
    void EndChildrenBatch();
    // Never moves the parent or one of its ancestors under the parent; the parent is placed
    // once, after all of them joined it.
    void SetEventsParent(const std::vector<FMLibrary::Guid>& eventIds, const FMLibrary::Guid& parentId,
                         bool preserveParentRange);
    void SetEventTitle(const FMLibrary::Guid& eventId, const std::string& title);
    // A name that no colour has keeps the event's colour (or gives it the first).
    void SetEventColor(const FMLibrary::Guid& eventId, const std::string& colorName);
    void SetEventPriority(const FMLibrary::Guid& eventId, int priority);
    // Stores the text as the event's value of the property.
    void SetEventValue(const FMLibrary::Guid& eventId, const FMLibrary::Guid& propertyId, const std::string& text);
    // The same after the property's own conversion, which adds a list option it does not have.
    void SetEventValueFromText(const FMLibrary::Guid& eventId, const FMLibrary::Guid& propertyId,
                               const std::string& text);

    // ---- Placing events ----
    // Lists of events arrive as ","-separated Guid texts. Starts move with the children;
    // numbers from the page are refused unless finite, then clamped and truncated.
    // Every listed event, by itself, by the amount in whole units.
    void MoveEventsByValue(const std::string& eventIds, ZLRangeProperty* rangeProperty, double amount);
    // On a date range property only; an event listed under a listed ancestor moves with it.
    void MoveEventsByTimeSpan(const std::string& eventIds, const ZLTimeSpan& span, ZLRangeProperty* rangeProperty);
    // As by time span, but events placed by predecessors stay.
    void MoveEventsByDurationText(const std::string& eventIds, const std::string& text,
                                  ZLRangeProperty* rangeProperty);
    void MoveEventToTimestamp(const FMLibrary::Guid& eventId, std::int64_t timestamp, int precision,
                              ZLRangeProperty* rangeProperty);
    void ResizeEventsByValue(const std::string& eventIds, ZLRangeProperty* rangeProperty, double amount);
    void ResizeEventsByTimeSpan(const std::string& eventIds, const ZLTimeSpan& span, ZLRangeProperty* rangeProperty);
    void ResizeEventToTimestamp(const FMLibrary::Guid& eventId, std::int64_t timestamp, int precision,
                                ZLRangeProperty* rangeProperty);
    void SetEventStart(const FMLibrary::Guid& eventId, const FMLibrary::Guid& rangePropertyId, int precision,
                       double timestamp);
    void SetEventEnd(const FMLibrary::Guid& eventId, const FMLibrary::Guid& rangePropertyId, int precision,
                     double timestamp);
    void SetEventStartFromText(const FMLibrary::Guid& eventId, const FMLibrary::Guid& rangePropertyId,
                               const std::string& text);
    void SetEventEndFromText(const FMLibrary::Guid& eventId, const FMLibrary::Guid& rangePropertyId,
                             const std::string& text);
    void SetEventDurationFromText(const FMLibrary::Guid& eventId, const FMLibrary::Guid& rangePropertyId,
                                  const std::string& text);
    // Moves every free start, stored entity date and bookmark by the seconds, so that they keep
    // their calendar meaning when the calendar's zero moves.
    void ShiftAllDates(std::int64_t seconds, ZLRangeProperty* rangeProperty);

    // ---- Tags ----
    // Events compare tags ignoring case; the timeline's list keeps the first spelling used.
    // The list's spelling of the tag, else the text itself.
    std::string FindTag(const std::string& text) const;
    void AddTagToEvent(const FMLibrary::Guid& eventId, const std::string& tag);
    // The list loses the tag (exact text only) when no event has it any more.
    void RemoveTagFromEvent(const FMLibrary::Guid& eventId, const std::string& tag);
    void SetEventTags(const FMLibrary::Guid& eventId, const std::vector<std::string>& tags);
    void RemoveTagFromAllEvents(const std::string& tag);
    void RenameTag(const std::string& newTag, const std::string& oldTag);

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

    // ---- Images, attachments and links ----
    // The document copies each file into its working folder first; these only change the
    // records, and a Guid that names nothing changes nothing.
    void SetEventImage(const FMLibrary::Guid& eventId, const FMLibrary::Guid& attachmentId,
                       const std::string& fileName, const std::string& title, const std::string& folder);
    void RemoveEventImage(const FMLibrary::Guid& eventId);
    // Appends without a duplicate test; remove and rename take the first with the Guid.
    void AddAttachment(const FMLibrary::Guid& eventId, const FMLibrary::Guid& attachmentId,
                       const std::string& fileName, const std::string& title, const std::string& folder);
    void RemoveAttachment(const FMLibrary::Guid& eventId, const FMLibrary::Guid& attachmentId);
    void RenameAttachment(const FMLibrary::Guid& eventId, const FMLibrary::Guid& attachmentId,
                          const std::string& title);
    void AddExternalLink(const FMLibrary::Guid& eventId, const FMLibrary::Guid& linkId,
                         const std::string& absolutePath, const std::string& relativePath, const std::string& title);
    void RemoveExternalLink(const FMLibrary::Guid& eventId, const FMLibrary::Guid& linkId);
    // The lists below walk the events in Guid order and each event's links in list order.
    using EventLink = std::pair<ZLEvent*, ZLExternalLink*>;
    // The absolute path of every link that is no web address; duplicates stay.
    std::vector<std::string> GetExternalFilePaths() const;
    // Per event its first image link, when that is a local regular file (a later image link
    // never stands in) or, for the remote list, a web address. Nothing is read or fetched:
    // the caller takes the files only when the user asks for it.
    std::vector<EventLink> GetFirstLocalImageLinks() const;
    std::vector<EventLink> GetFirstRemoteImageLinks() const;
    // Every link that names a local regular file, images included.
    std::vector<EventLink> GetLocalFileLinks() const;
    // Each event's image file and, when it differs, its thumbnail, then its attachments' files:
    // what the package holds beside the timeline.
    std::vector<std::string> GetAttachedFilePaths() const;

    // ---- CSV rows ----
    // One event per row after the header row, from the columns whose header is "Title",
    // "Color", "Tags", "Links" or holds "Range - Start", "Range - End" or "Range - Duration",
    // placed on the template's first range property. A cell the row lacks, an empty place or
    // one that does not read is skipped; the tags stay off the timeline's tag list until the
    // timeline is next read.
    void ImportCsvRows(const std::vector<std::vector<std::string>>& rows, const std::vector<std::string>& header);

    // ---- Find and replace, search and event orders ----
    // Replaces every occurrence (exact, left to right, the inserted text never searched again)
    // in event titles, text values, tags, entity names and bookmark names, by the flags; a
    // record without an occurrence gets no setter call. An empty search text finds nothing.
    void FindAndReplace(const std::string& search, const std::string& replacement, bool titles, bool properties,
                        bool tags, bool entityNames, bool bookmarks);
    // Events whose title begins with the query (0.95) or holds some of its words (their share,
    // at most 0.9), best first; words are parted by blanks, tabs and the marks , . : " ~ ! # @
    // $ % ^ & * ( ).
    std::vector<std::pair<ZLEvent*, double>> SearchEventsByTitle(const std::string& query) const;
    // Every event by display id as dotted numbers, or by start on the template's first range
    // property and then by display id; events without a start there come last.
    std::vector<ZLEvent*> GetEventsSorted(bool byDisplayId) const;
    // Whether a starts before b on the range property, equal starts ordered by display id.
    static bool CompareEventsByStart(const FMLibrary::Guid& rangePropertyId, const ZLEvent* a, const ZLEvent* b);
    // Numbers the top-level events 1, 2, ... in start order and their children 1.1, 1.2, ...
    void RenumberDisplayIds();

    // ---- Current and saved filters, and bookmarks ----
    // The current filter becomes a new "Current Filter" of the text; empty passes every event.
    void SetCurrentFilterConditions(const std::string& conditions);
    // Appends a condition to the current filter (made when there is none). A logic holding
    // "NOT" in any case negates the item and loses every upper-case "NOT". The filter keeps no
    // undo of its items; the timeline tells its CurrentFilter observers.
    void AddFilterItem(const std::string& logic, const std::string& scope, const std::string& value);
    void RemoveFilterItem(const FMLibrary::Guid& itemId);
    // Stores the current filter's compiled text under the name, replacing a filter of that
    // name; an empty text stores nothing.
    void SaveCurrentFilter(const std::string& name);
    // A new "Current Filter" from the saved filter's compiled text; the saved one stays.
    void LoadSavedFilter(const std::string& name);
    void DeleteSavedFilter(const std::string& name);
    // In byte order: "B" before "a".
    std::vector<std::string> GetSavedFilterNames() const;
    // Duplicate names and timestamps are allowed; a Guid that names no bookmark does nothing.
    void CreateBookmark(const std::string& name, std::int64_t timestamp, double unitScale);
    void DeleteBookmark(const FMLibrary::Guid& bookmarkId);
    void RenameBookmark(const FMLibrary::Guid& bookmarkId, const std::string& name);

    // ---- Entity operations ----
    // A new entity of the type, numbered after the type's count and coloured by the running
    // entity count from the template's colours; none when the name is taken (exactly) or the
    // Guid names no entity type.
    ZLEntity* CreateEntity(const std::string& name, const FMLibrary::Guid& entityTypeId);
    // The same where only the type's own entities take a name: the imports read a role's names
    // within the role's type, so that a person and a place may both be "Victoria".
    ZLEntity* CreateEntityInType(const std::string& name, const FMLibrary::Guid& entityTypeId);
    void SetEntityName(const FMLibrary::Guid& entityId, const std::string& name);
    void SetEntityNotes(const FMLibrary::Guid& entityId, const std::string& notes);
    void SetEntityColor(const FMLibrary::Guid& entityId, const std::string& color);
    // Puts the entity (entity type) at the target's place in its order; those between shift.
    void MoveEntity(const FMLibrary::Guid& entityId, const FMLibrary::Guid& targetId);
    void MoveEntityType(const std::string& name, const std::string& targetName);
    // Numbers the type's entities from 0 by "age", "firstAppearance", "frequency" (most
    // related first) or, for any other key, name; entities without the measure come last.
    void SortEntitiesOfType(const FMLibrary::Guid& entityTypeId, const std::string& key);
    void SortEntitiesByName();
    void SortEntitiesByAge();
    void SortEntitiesByFirstAppearance();
    void SortEntitiesByFrequency();
    // Unties the start (end); the stored start (end) goes as well.
    void RemoveEntityCreateEvent(const FMLibrary::Guid& entityId);
    void RemoveEntityDestroyEvent(const FMLibrary::Guid& entityId);
    // The text read on the template's first range property; an empty text or one that does
    // not read clears the stored position. A tie stays and still decides.
    void SetEntityCreatePosition(const FMLibrary::Guid& entityId, const std::string& text);
    void SetEntityDestroyPosition(const FMLibrary::Guid& entityId, const std::string& text);
    // Detaches the entity's relationships, then removes it.
    void DeleteEntity(const FMLibrary::Guid& entityId);

    // ---- Template edits ----
    // Each takes the template's own item (a look-alike does nothing) and first takes away
    // what refers to it, so one undo brings back the item and its uses together.
    // Deletes the type's entities and every relationship in its roles, then the type.
    void DeleteEntityType(ZLEntityType* entityType);
    // Detaches every relationship in the role, then removes it from its type.
    void DeleteRole(ZLEntityType* entityType, ZLRole* role);
    // Recolours the colour's events with the first other colour in Guid order; the template's
    // only colour stays.
    void DeleteNamedColor(ZLNamedColor* color);
    // Numbered after the colours there are; names and colours may repeat.
    ZLNamedColor* AddNamedColor(const std::string& name, const std::string& color);
    // Removes every event's value of the property (by its Guid), then the property.
    void DeleteProperty(ZLProperty* property);
    // Removes the dependencies, entity ties and positions and event range values on it, then
    // the range property.
    void DeleteRangeProperty(ZLRangeProperty* rangeProperty);
    // Every event converts its value after the property's kind changed from the former one.
    void ConvertValuesForPropertyType(ZLProperty* property, int formerKind);
    // Every event with children recalculates its value of the property.
    void RecalculateParentValues(ZLProperty* property);
    // Every event fades by its value of the property; null unfades them all.
    void UpdateEventFading(ZLProperty* property);

private:
    // The steps the file readers and makers share (Model/Timeline/ZLTimelineFileSteps.h).
    struct FileSteps;
    // Links each tie read from the file to its event, unless it has one.
    void ResolveLifespanTies(ZLEntity* entity);

    // Only while the XML reader reads the events: the entities of each name in Guid order, so
    // that each relationship, which names its entity, finds it without a walk over every
    // entity.
    std::multimap<std::string, ZLEntity*> entitiesByNameWhileReading;
    // Members are released in the reverse order, suggestions first.
    FMLibrary::FMDataDictionary uiState;
    // The user-interface state members of the package last read whose JSON the dictionary
    // would not write back as it was (a flag, a number beyond 64 signed bits...): for each,
    // [the member as read, what its value writes]. Written as read while their value is
    // unchanged; null when every member writes back as it was.
    std::unique_ptr<Json::Value> uiStateAsRead;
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
