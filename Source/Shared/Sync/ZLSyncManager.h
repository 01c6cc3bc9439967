#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <json/forwards.h>

#include "Library/FMColor.h"
#include "Library/FMDocument.h"
#include "Sync/ZLSyncStatus.h"

class ZLDocument;
class ZLEntity;
class ZLEntityType;
class ZLEvent;
class ZLRangePosition;
class ZLRangeValue;
class ZLSyncData;
class ZLSyncItem;
class ZLSyncLink;
class ZLSyncProject;
struct ErrorReport;
class ZLTimeline;

namespace FMLibrary {
class FMUndoManager;
class Guid;
}

// Links one document's timeline with the outside project open for it (at most one): it finds
// the project's sync data in the timeline, keeps the valid part of the field mapping,
// recomputes every item's status against its linked event, and gives the project one step of
// background work after each user action. Every document owns one, made when it finishes loading.
class ZLSyncManager {
public:
    ZLSyncManager(ZLDocument* document, ZLTimeline* timeline);
    ~ZLSyncManager();
    ZLSyncManager(const ZLSyncManager&) = delete;
    ZLSyncManager& operator=(const ZLSyncManager&) = delete;

    // ---- Opening ----
    // Opens the project at the path ("Ulysses" in any letter case for the Ulysses library, a
    // "scriv" or "scrivx" path for Scrivener); false with the error filled when it does not
    // open (a waiting Ulysses project stays and is finished later).
    bool OpenProject(const std::string& path, ErrorReport& error);
    // Makes the project the open one, closing any other first. An open project gets its sync
    // data, settings (defaults the first time), "LastSyncProject" and fresh statuses; false
    // when the project is not open (yet).
    bool AttachProject(std::unique_ptr<ZLSyncProject> newProject);
    // The timeline's record of the project's unique id, made when absent.
    void AttachSyncData();
    // The Ulysses project's data has arrived: open it for real, or show why not.
    void FinishUlyssesOpen();
    // Asks the project to read its items again; nothing without a project.
    void Refresh();
    // Whether the project may close now; true without a project.
    bool CanClose() const;
    // Removes the sync undo items (context 1), closes the project and forgets its sync data.
    void CloseProject();
    // Whether the project closed last could not write what the sync gave it (ProjectNotSaved
    // told so); false after a close that wrote it or had nothing to write. A caller whose other
    // files must agree with the project's asks it before writing them.
    bool WasLastProjectLeftUnsaved() const { return lastProjectLeftUnsaved; }
    // A check the project's save asks just before its files take their places, for files that
    // must be written together with them: a reason not to commit, or empty. None by default.
    void SetProjectCommitCheck(std::function<std::string()> check) { projectCommitCheck = std::move(check); }
    std::string ProjectCommitRefusal() const { return projectCommitCheck ? projectCommitCheck() : std::string(); }

    // A project object exists and is open.
    bool IsProjectOpen() const;
    // The open project's unique id; empty without a project.
    std::string GetProjectId() const;
    ZLSyncProject* GetProject() const { return project.get(); }
    ZLSyncData* GetSyncData() const { return syncData; }
    const std::vector<std::pair<std::string, std::string>>& GetFileTypes() const { return fileTypes; }

    // ---- Field map and statuses ----
    // The valid part of the stored field mapping; empty without sync data or settings.
    void RebuildFieldMap();
    const std::map<std::string, std::string>& GetActiveFieldMap() const { return activeFieldMap; }
    // Item statuses are to be recomputed at the end of the current event group.
    void MarkStatusesDirty() { statusesDirty = true; }
    bool AreStatusesDirty() const { return statusesDirty; }
    // With a project and the request set, recomputes every item's status.
    void RefreshIfNeeded();
    void RefreshAllItemStatuses();
    void RefreshItemStatus(ZLSyncItem* item);
    void RefreshItemSubtree(ZLSyncItem* item);
    ZLSyncStatus SetUnlinkedStatus(ZLSyncItem* item);
    // The open project's next queued background task; nothing without a project.
    void RunBackgroundTask();

    // ---- What an asynchronous project tells the document ----
    void ReportSyncError(const std::string& message, bool inProgress);
    // The project could not write what the sync gave it: every link's last-synced values go
    // back to what they were when the project was opened (a link made since loses them), so
    // that no link claims a value the project never wrote, and the message is reported.
    void ProjectNotSaved(const std::string& message);
    void RequestSyncDataUpdate();
    void RequestSyncProgressUpdate();
    // Handling an answer in one event group ends with the document's hub.
    [[nodiscard]] FMLibrary::FMDocument::EventGroup OpenEventGroup();

    // ---- Comparing a link's item with its event (ZLSyncManagerStatus.cpp) ----
    ZLSyncFieldKind GetFieldKind(const std::string& timelineKey) const;
    // The event's value of the timeline field as the project would hold it, trimmed and cut
    // to the maximum length (when above 0) at a whole UTF-8 character.
    std::string GetEventValueText(ZLEvent* event, const std::string& timelineKey, int fieldType, bool showsTime,
                                  int maxLength) const;
    // While the link marks the item left empty toward it (values.itemLeftEmpty), the item's
    // side is compared with what the item held, nothing: empty it made no change (nor, in a
    // list or a date, a removal) and takes the event's next one; what it holds now is all the
    // user's change, a list's lines all additions, which join the event's (resolution merged).
    // Any other emptied value is a change.
    ZLSyncFieldStatus CompareListValues(const ZLSyncFieldValues& values) const;
    // Both sides changed alike: the link's last value becomes it, and the mark goes.
    ZLSyncFieldStatus CompareSingleValues(const ZLSyncFieldValues& values, ZLSyncLink* link) const;
    // An item date that does not read is the user's text: a conflict, never overwritten.
    ZLSyncFieldStatus CompareDateValues(const ZLSyncFieldValues& start, const ZLSyncFieldValues& end, bool hasStart,
                                        bool hasEnd, bool endIsDateField, ZLSyncLink* link) const;
    bool SameStartDate(const std::string& a, const std::string& b, bool& aParsed, bool& bParsed) const;
    bool SameEndDate(const std::string& a, const std::string& b, bool& aParsed, bool& bParsed) const;
    bool IsValidDateText(const std::string& text) const;
    // Whether the event would keep the item's dates of the pair exactly as the whole reading
    // takes them, worked out before anything is written: an item end never before the item's
    // start (or, without one, the event's), a start where everything that places the event
    // (its predecessors, a parent they place) leaves it, a parent's end where its children end
    // it, and the event's text of each date in its field reading back as that date. The other
    // linked events the dates move (JudgeDateWrites) are brought level where their items were
    // left as they were; one whose item the user gave another date makes it a conflict. Texts
    // that read as no date are left to the comparison. Why not, in the user's words, into reason.
    bool ItemDatesFitEvent(ZLEvent* event, const ZLSyncFieldValues& start, const ZLSyncFieldValues& end,
                           bool hasStart, bool hasEnd, std::string* reason = nullptr) const;
    // Whether the item's text is a value the event's field of that kind can hold, so that the
    // two can be synced: a yes or no for a yes/no property, any name but none for a colour (an
    // event always has one), any text elsewhere. An empty item value empties the event's field
    // only where the user emptied it (see WriteItemValueIntoEvent).
    static bool EventFieldTakesItemValue(ZLSyncFieldKind kind, const std::string& itemValue);
    // The entity of the role's type that a name typed into the role stands for: the one of that
    // very name, else the first (by Guid) whose name differs only in letter case, as the lists
    // of names compare ("alice" is Alice); null when the type has neither, and the sync then
    // makes it there. Another type's entity of the name is never it: a person and a place may
    // both be "Victoria".
    static ZLEntity* RoleEntityNamed(const ZLTimeline& timeline, const std::string& name,
                                     const ZLEntityType* entityType);
    // For the names of a role: whether a name the list drops is gone from the timeline, so that
    // the one name the other side put beside it is its rename; none for any other field.
    std::function<bool(const std::string&)> RenamedAwayIn(const std::string& timelineKey, ZLSyncFieldKind kind) const;
    // The names of a list value (roles, tags, keywords): its lines without the blanks around
    // them, empty ones left out. " Raefe " is the name Raefe, as a person types it.
    static std::vector<std::string> ListLines(const std::string& value);
    // The names of a list value as the comparison takes them: ListLines, each name once,
    // letter case ignored, the first spelling kept.
    static std::vector<std::string> DistinctLines(const std::string& value);
    ZLSyncStatus FoldFieldStatuses(ZLSyncItemStatus& record) const;
    // A role's row whose write would take a name the event holds in another role is a conflict
    // with that reason, however the sides changed, here and in ComputeNewLinkStatus
    // (PlanRoleWrites). A name only another type's entity has is made in the role's type.
    ZLSyncStatus ComputeLinkStatus(ZLSyncLink* link);
    void BuildItemOnlyRows(ZLSyncItem* item);
    // A link just made, without last values. Linked toward the item, an empty item value stays
    // empty and the link records the event's value for it, as a sync that took both would,
    // marking the field left empty.
    ZLSyncStatus ComputeNewLinkStatus(ZLSyncLink* link, bool preferItem);
    // The template colour of the name (letter case counts); grey when there is none.
    FMLibrary::FMColor GetColorForName(const std::string& name) const;

    // ---- Undoable sync actions (ZLSyncManagerActions.cpp) ----
    // The one pattern of every user action on links, items and values: nothing without a
    // project and its sync data; the inverse registered before the change, in the sync undo context (so that
    // closing the project drops it); then the change, which recomputes the touched statuses
    // at once; last the sync panel notice. The inverse is a member of this class bound to
    // copies of its arguments (ids, Guids, numbers, texts): an entry never holds an item,
    // link or project pointer, which may be gone when it runs. It registers its own inverse
    // under the same name when it runs, which makes redo work. False when nothing was done.
    template <typename... Params, typename... Args, typename Change>
    bool RunSyncAction(const std::string& undoName, void (ZLSyncManager::*inverse)(Params...),
                       std::tuple<Args...> inverseArgs, Change&& change)
    {
        static_assert((!std::is_pointer_v<std::decay_t<Args>> && ...),
                      "a sync undo entry holds copies of ids and values, never pointers");
        if (!project || !syncData)
            return false;
        RegisterSyncUndo(undoName, [this, inverse, arguments = std::move(inverseArgs)] {
            std::apply([this, inverse](const auto&... values) { (this->*inverse)(values...); }, arguments);
        });
        change();
        RequestSyncDataUpdate();
        return true;
    }
    // Registers the action in the sync undo context (1) under the name.
    void RegisterSyncUndo(const std::string& undoName, std::function<void()> action);
    // The project's current id of an item id (the Ulysses project may have given the item a
    // new one since the page saw it); the id itself without a project.
    std::string CurrentItemId(const std::string& itemId) const;
    // The item of that id (by its current id) with its parent's id and its index there; null
    // without a project or such an item.
    ZLSyncItem* LocateSyncItem(const std::string& itemId, std::string& parentId, int& index) const;

    // ---- Settings dialog (ZLSyncManagerSettings.cpp) ----
    // One row per timeline field (title, colour, range starts and ends, properties, roles,
    // tags) with the project field mapped to it and the project's choices; "dateFormat" 0 and
    // "autoIgnoreNonText". An empty object without sync data.
    Json::Value BuildSettingsJson() const;
    // Applies the page's settings as one undo step "Sync Settings" whose undo re-applies the
    // settings shown before. The page's JSON is outside input: a non-object changes nothing,
    // and members of another type read as absent. Nothing without a project and its sync data.
    void UpdateSettings(const Json::Value& settingsJson);
    // A project exists but its sync data is not attached yet (a project still loading).
    bool IsSyncDataMissing() const { return project && !syncData; }
    // The project's sync data already held settings when it was opened.
    bool AreSettingsConfigured() const { return settingsConfigured; }

    // ---- Sync panel JSON and queries (ZLSyncManagerPanel.cpp) ----
    // The project's tree, warnings, events, linked events and expanded items; without an open
    // project the empty trees with the last project path.
    Json::Value BuildTreeJson() const;
    // Groups "conflicts", "deletedEvents" and "newItems"; items in byte order of their ids.
    Json::Value BuildWarningsTreeJson() const;
    // Groups "deletedItems" and "newEvents"; events in Guid order.
    Json::Value BuildEventsTreeJson() const;
    // The event's node in the status's colours; an empty object without an event.
    static Json::Value EventNodeJson(const ZLEvent* event, ZLSyncStatus status);
    static Json::Value EventNodeJson(const ZLEvent& event, ZLSyncStatus status);
    // The item's status rows; an empty object for an item the open project does not hold.
    Json::Value BuildItemStatusJson(const std::string& itemId) const;
    // The item's rows in conflict were shown to the user (the window's item status, a run's
    // conflict lines): its link records each with what it showed, and no other row. Nothing
    // for an item without a link. The second form records so for every link, as a run that
    // names every item in conflict does; a link whose item is gone records none.
    void RecordConflictsShown(const std::string& itemId);
    void RecordConflictsShown();
    // The keys of the item's rows in conflict that show what the link records as shown: the
    // conflicts the user has seen as they are now. A side taken for every conflict settles only
    // these, so that an edit made since, on either side, is never overwritten unseen.
    std::vector<std::string> ShownConflictKeys(const std::string& itemId) const;
    // The project's progress; {"show": false, "label": "", "progress": 1.0} without a project
    // or its sync data.
    Json::Value GetProgressJson() const;
    bool HasPendingRequests() const;
    // True as soon as one id names a special item of the project.
    bool IncludesSpecialItems(const std::vector<std::string>& itemIds) const;
    // The linked event of each id, the null Guid where there is none.
    std::vector<FMLibrary::Guid> EventIdsForItemIds(const std::vector<std::string>& itemIds) const;
    bool IsItemLinked(const std::string& itemId) const;
    // True for special items; else whether the sync data leaves the item out.
    bool IsItemIgnored(const std::string& itemId) const;
    // The project gave an item its final id: the project and the sync data follow.
    void RemapItemId(const std::string& oldId, const std::string& newId);
    // Stores the ids (a text joined by ",") expanded in the panel's tab; no undo.
    void SetExpandedItems(const std::string& itemIds, int tab);

    // ---- Link, ignore and resolution actions (ZLSyncManagerActions.cpp) ----
    // Each acts only on items and events that exist, through RunSyncAction. Linking first
    // removes the item's and the event's links, then registers "Link Sync Item", whose undo
    // removes only the link of this item with this event.
    void LinkEventAndItem(const FMLibrary::Guid& eventId, const std::string& itemId, bool writeValues,
                          bool preferItem);
    // Undone by linking the pair again, proposing the item's values.
    void RemoveLink(ZLSyncLink* link);
    void UnlinkEvent(const FMLibrary::Guid& eventId);
    void RemoveLinkForItem(const std::string& itemId);
    // The undo of a link: removes the item's link only while it is to this event.
    void RemoveLinkOfItemAndEvent(const FMLibrary::Guid& eventId, const std::string& itemId);
    // Leaving out removes the item's or event's link in the same step.
    void IgnoreSyncItem(const std::string& itemId);
    void UnignoreSyncItem(const std::string& itemId);
    void IgnoreSyncItemSubtree(const std::string& itemId);
    void UnignoreSyncItemSubtree(const std::string& itemId);
    void IgnoreEvent(const FMLibrary::Guid& eventId);
    void UnignoreEvent(const FMLibrary::Guid& eventId);
    // The resolution key ("keepItem", ...) compared ignoring case; an unknown key is 0.
    void ChooseResolutionByKey(const std::string& itemId, const std::string& fieldKey,
                               const std::string& resolutionKey);
    // Sets the resolution of one existing row of a linked item.
    void ChooseResolution(const std::string& itemId, const std::string& fieldKey, ZLSyncResolution resolution);
    // The rows in conflict, by item id, of a run in which the user chose a side of a row; in a
    // run without a choice, those of the items whose date row is in conflict. A choice written,
    // or the run's other date writes, may release them (see WriteReleasedRows).
    std::map<std::string, std::set<std::string>> RowsChoicesMayRelease() const;
    // Judges those rows again once the run's choices are written, and writes in the same run
    // each that is no longer in conflict its own way, recording it (WriteRecord::released), so
    // that the next sync finds nothing to do; one still in conflict stays so, with its reason.
    void WriteReleasedRows(std::map<std::string, std::set<std::string>> rows);

private:
    // Raised whenever the project goes: sync undo entries of an earlier project never run.
    int projectGeneration = 0;
    // ---- End of undoable sync actions ----

public:
    // ---- Writing values both ways, and outside items (ZLSyncManagerValues.cpp, ZLSyncManagerItems.cpp) ----
    // Into the event through the document's operations, which register their usual undo entries.
    void SetEventValue(ZLEvent* event, const std::string& timelineKey, const std::string& value);
    // Into the item and into the link's last-synced values, each undoable in the sync context;
    // the inverses restore the earlier value as it was stored (a link value that was absent is
    // removed again) and have every status recomputed.
    void SetItemValue(ZLSyncItem* item, const std::string& fieldKey, const std::string& value);
    void SetLinkValue(ZLSyncLink* link, const std::string& fieldKey, const std::string& value);
    void RestoreItemValue(const std::string& itemId, const std::string& fieldKey, const std::string& value);
    void RestoreLinkValue(const std::string& itemId, const std::string& fieldKey, const std::string& value);
    void RemoveLinkValue(const std::string& itemId, const std::string& fieldKey);
    // Each mapped field of one linked pair as its status row's resolution says.
    void WriteValues(ZLEvent* event, ZLSyncItem* item, ZLSyncLink* link);
    // One side wins for every mapped field of the item's link.
    void ChooseProjectValues(const std::string& itemId);
    void ChooseTimelineValues(const std::string& itemId);
    void ApplyProjectValues(ZLEvent* event, ZLSyncItem* item, ZLSyncLink* link);
    void ApplyTimelineValues(ZLEvent* event, ZLSyncItem* item, ZLSyncLink* link);
    // Writes what changed on one side only; a link whose event is gone is removed (undoably),
    // one whose item is gone stays for the user to unlink.
    void UpdateSyncItems(const std::vector<std::string>& itemIds);
    void UpdateAllLinks();
    void UpdateLinks(const std::vector<ZLSyncLink*>& links);
    // The three-way merge of line lists, ignoring letter case. An item left empty toward the
    // event (the link marking it so) held no lines: it removed none of the last ones.
    static std::string MergeListValues(const std::string& lastValue, const std::string& eventValue,
                                       const std::string& itemValue, bool itemLeftEmpty = false);
    // Whether the event's text, read back after the item's value was written into the event,
    // is that same value in the event's own form, which the item may then take: the same
    // number with other trailing zeros, the same yes or no, the same names in another letter
    // case or order. An empty item value is never filled in this way, and a date keeps the
    // item's own text (the calendar compares the two).
    static bool IsEventFormOfItemValue(ZLSyncFieldKind kind, const std::string& itemValue,
                                       const std::string& eventValue);
    // What the value writes did since the record was last taken, as JSON: "toTimeline" and
    // "toProject", the numbers of values that changed on each side, "refused", each value
    // the project would not hold ({"itemId", "item", "field", "reason"}, once per item and
    // field, in the order first refused), "level", each item whose dates were brought level
    // with an event that other items' dates moved ({"itemId", "item", "now": the item's new
    // texts, "movedWith": [{"itemId", "item"}] the items whose dates moved it}), and "dated",
    // each side of an event dated to a month or a year that an item's day dated to the day
    // ({"itemId", "item", "side": "start" or "end", "now": the event's date there}). The record
    // then starts afresh.
    Json::Value TakeWriteRecordJson();

    // Outside items made, renamed, moved and trashed by the user, each undoable.
    void CreateNewItemFromEvent(const FMLibrary::Guid& eventId, const std::string& parentId, int index);
    void CreateItemInInbox(const FMLibrary::Guid& eventId);
    void CreateEventFromItem(const std::string& itemId, const std::string& positionText, const std::string& laneId);
    void CreateNewItemWithName(const std::string& name, const std::string& parentId);
    void CreateNewFolderWithName(const std::string& name, const std::string& parentId);
    void RenameSyncItem(const std::string& itemId, const std::string& name);
    void MoveSyncItem(const std::string& itemId, const std::string& parentId, int index);
    void MoveSyncItemToTrash(const std::string& itemId);
    void RestoreSyncItemFromTrash(const std::string& itemId, const std::string& parentId, int index);
    void DeleteSyncItem(const std::string& itemId);
    void RestoreSyncItem(const std::string& itemId, int binderId, const std::string& parentId, int index,
                         const std::string& title, const std::string& type,
                         const std::map<std::string, std::string>& properties);

private:
    // What writing role values into the event would do: each role key (a role Guid text) with
    // the value its row writes; a role not listed keeps what the event holds. An event holds an
    // entity in one role only, so a row may not take a name the event holds in another role
    // that keeps it, nor one that a role before it (in the template's order) takes in the same
    // write: refused gives why, in the user's words, naming the entity as the event will hold
    // it ("Raefe is already the event's Participant", also for "raefe"): a name stands for the
    // role type's entity of that spelling, else of another letter case only. Released are the
    // entities (Guid texts) that the rows not refused drop from their roles, which another of
    // them may then take.
    struct RoleWritePlan {
        std::map<std::string, std::string> refused;
        std::set<std::string> released;
    };
    RoleWritePlan PlanRoleWrites(ZLEvent* event, const std::map<std::string, std::string>& writes) const;
    // The role writes of the pair as its rows' resolutions give them, planned together.
    RoleWritePlan PlanPairRoleWrites(ZLEvent* event, ZLSyncItem* item, ZLSyncLink* link);
    // Whether a side chosen for a role row of the item is one the event cannot take (one person
    // in two of its roles): the item then stays in conflict, all of its fields waiting.
    bool ChosenRoleRefused(ZLEvent* event, ZLSyncItem* item, ZLSyncLink* link);
    // The value a role row of the values writes into the event by its resolution, or none: the
    // item's (emptied by the user included), or for several entities the merged lists.
    std::optional<std::string> RoleRowWrite(const ZLSyncFieldValues& values, ZLSyncResolution resolution) const;
    // The entities the writes under way may move from one role of the event to another; any
    // other write leaves an entity the event holds in another role where it is.
    std::set<std::string> movableEntities;
    // SetItemValue, or with the flag the undo's write of a value exactly as it was stored.
    void WriteItemValue(ZLSyncItem* item, const std::string& fieldKey, const std::string& value, bool exactly);
    void RegisterLinkValueUndo(const ZLSyncLink& link, const std::string& fieldKey);
    // The event's value of the field as the project would hold it, uncut.
    std::string EventValueFor(ZLEvent* event, const std::string& fieldKey, const std::string& timelineKey);
    // Whether the project can hold the value in the item's field; a refusal is reported, and
    // the caller then writes the field neither into the item nor into the link.
    bool ItemTakesValue(ZLSyncItem* item, const std::string& fieldKey, const std::string& value);
    // The link of the item id with its item and event; null unless all three exist.
    ZLSyncLink* FindLinkedPair(const std::string& itemId, ZLEvent*& event, ZLSyncItem*& item) const;
    // What follows the project's report of a new item made by name.
    void FinishNamedItem(const std::string& newId);
    // The undoable removal of a link whose event the user deleted, and its undo, which puts
    // the link back with its last-synced values.
    void DropLinkOfDeletedEvent(const std::string& itemId, const FMLibrary::Guid& eventId);
    void RestoreLinkOfDeletedEvent(const std::string& itemId, const FMLibrary::Guid& eventId,
                                   const std::map<std::string, std::string>& syncValues,
                                   const std::set<std::string>& itemLeftEmpty);
    // The template's name of red for events made from items.
    std::string RedColorName() const;
    // Writes the item's value into the event and reads the event again: the item takes the
    // event's form only when it is the same value, and the link the value both then hold.
    // A value the event could not hold leaves item and link as they were: a conflict.
    // An item value the user emptied empties the event's field where it can be empty; one
    // left empty toward the item, or in a field that cannot be (a colour), stays empty, the
    // event keeps its value and the link records it, marking the field left empty.
    void WriteItemValueIntoEvent(ZLEvent* event, ZLSyncItem* item, ZLSyncLink* link, const std::string& fieldKey,
                                 const std::string& timelineKey, ZLSyncFieldKind kind, const std::string& itemValue,
                                 const std::string& eventValue);
    // The same for the date pair, whole or not at all: an item date that does not read, or an
    // end before the start, writes nothing; dates that read keep the item's text, recorded once
    // the event holds them; an empty one stays empty toward the event's.
    void WriteItemDatesIntoEvent(ZLEvent* event, ZLSyncLink* link, const ZLSyncFieldValues& start,
                                 const ZLSyncFieldValues& end, bool hasStart, bool hasEnd);
    // The item's empty value of the field was emptied by the user since the last sync: the
    // link neither marks it left empty nor recorded an empty value.
    static bool ItemEmptiedByUser(const ZLSyncLink& link, const std::string& fieldKey);
    // The item stays empty toward the event's value, which the link records (and marks, unless
    // the event has none either).
    void LeaveItemEmpty(ZLSyncLink* link, const std::string& fieldKey, const std::string& eventValue);
    // Both sides hold the value now: the link records it, and the field is no longer left empty.
    void RecordSyncedValue(ZLSyncLink* link, const std::string& fieldKey, const std::string& value);
    // The link's mark of a field left empty, undoable in the sync context under the link
    // value's name, and its undo.
    void SetLinkItemLeftEmpty(ZLSyncLink* link, const std::string& fieldKey, bool leftEmpty);
    void RestoreLinkItemLeftEmpty(const std::string& itemId, const std::string& fieldKey, bool leftEmpty);
    // SetLinkValue unless the link holds the value already.
    void UpdateLinkValue(ZLSyncLink* link, const std::string& fieldKey, const std::string& value);
    // SameStartDate, or SameEndDate for an "End_" key.
    bool SameDateOf(const std::string& timelineKey, const std::string& a, const std::string& b, bool& aParsed) const;
    // The linked pair's texts of the mapped start and end fields; false where neither is mapped.
    bool DatePairOf(ZLEvent* event, ZLSyncItem* item, ZLSyncLink* link, ZLSyncFieldValues& start,
                    ZLSyncFieldValues& end, bool& hasStart, bool& hasEnd);
    // Where a run left the item and the event giving the same dates, which the link does not
    // record, the link records them in the run's own undo step (the comparison would record
    // them afterwards, out of reach of its undo).
    void RecordDatesBothSidesGive(ZLSyncLink* link);
    // Whether the pair's date row, compared as it now stands, gives the same dates on both sides.
    bool DateRowAgrees(ZLSyncLink* link);
    // Whether every date the item gives (a mapped side's text, not empty) reads.
    bool ItemDatesRead(const ZLSyncFieldValues& start, const ZLSyncFieldValues& end, bool hasStart, bool hasEnd) const;
    // SetEventValue, counted when the event's value (as the field reads it, eventValue before)
    // changed; gives the value after.
    std::string WriteCountedEventValue(ZLEvent* event, const std::string& fieldKey, const std::string& timelineKey,
                                       const std::string& value, const std::string& eventValue);
    struct WriteRecord {
        int toTimeline = 0;
        int toProject = 0;
        struct Refusal {
            std::string itemId, item, field, reason;
        };
        std::vector<Refusal> refused;
        struct Level {
            std::string itemId, item, now;
            std::vector<std::pair<std::string, std::string>> movedWith;
        };
        std::vector<Level> level;
        // A side of an event dated to a month or a year that an item's day dated to the day.
        struct Dated {
            std::string itemId, item;
            bool isEnd = false;
            std::string now;
        };
        std::vector<Dated> dated;
        // A row in conflict that a side chosen in the run released, then written its own way:
        // side "timeline", "project" or "both" (the date both sides give).
        struct Released {
            std::string itemId, item, field, side;
        };
        std::vector<Released> released;
    };
    WriteRecord writeRecord;
    // Notes in the record that the item's date just dated the event's side to the day, where
    // it was dated more coarsely (precisionBefore) until then.
    // The item's end, left as it was, reads as a coarser date at the event's end moment, which
    // took the start's finer precision.
    bool EndPrecisionFollowedStart(ZLEvent* event, const ZLSyncFieldValues& end) const;
    void RecordDatedToTheDay(ZLEvent* event, const ZLSyncLink* link, bool isEnd, int precisionBefore);
    // Links the pair as the user's link does, then writes each field's proposed winner.
    void LinkAndWriteValues(const FMLibrary::Guid& eventId, const std::string& itemId, bool preferItem);
    // ---- End of writing values and outside items ----

private:
    // Item id -> the first link naming it, made once per full refresh.
    struct LinkIndex;
    void RefreshItemStatus(ZLSyncItem* item, LinkIndex* index);
    ZLSyncLink* FindLink(const std::string& itemId, LinkIndex* index) const;
    // Closes and destroys the project: answers still on their way must not reach it.
    void DropProject();
    // The steps after a project opened: sync data, last path, settings, statuses.
    void FinishAttach(const std::string& path);
    // What ProjectNotSaved gives back: each link's event and last-synced values, by item id,
    // as they stood when the project was opened.
    struct OpenedLink {
        std::string eventId;
        std::map<std::string, std::string> values;
        std::set<std::string> itemLeftEmpty;
    };
    std::map<std::string, OpenedLink> linksAtOpen;
    void StoreLastSyncProject(const std::string& path);
    // "Start_" and "End_" with the Guid text of the timeline's date axis; empty without one.
    std::string StartKey() const;
    std::string EndKey() const;
    // Whether the model would leave the event's start within the period the item's text names
    // (the day of a date-only text), given as read; why not, naming the dependency or parent,
    // into reason.
    bool StartKeptAsGiven(ZLEvent* event, const std::string& text, const ZLRangePosition& given,
                          std::string* reason) const;
    // ---- The date writes of one run, judged and made together (ZLSyncDateWritePlan.h) ----
    // A date row's write may move other linked events (children with their parent, successors
    // through their dependencies, a parent whose span its children give), and other rows'
    // writes may move the same events or place this one: so the rows that take the item's side
    // in one run are judged as one placement.
    struct DateWrite;
    struct LevelMove;
    struct AgreedDates;
    struct HeldMove;
    struct DateWritePlan;
    // The item's dates of the pair as one write of the run: ItemDatesFitEvent's checks of the
    // pair itself (false, with why into reason, where they fail), the dates worked out, and
    // where the event would stand were they written alone.
    bool ProposeItemDates(ZLEvent* event, const ZLSyncFieldValues& start, const ZLSyncFieldValues& end,
                          bool hasStart, bool hasEnd, std::string* reason, DateWrite& write) const;
    // Orders the writes as they are made (parents before their children, predecessors before
    // their successors) and judges each set of writes that move the same events in one
    // settled placement: taken when each written event stands where its item has it and every
    // other linked event it moves has an item unchanged since the last sync in the dates that
    // move (then brought level) or already giving where it will stand; else every write of the
    // set is refused, with why. A refused set is judged once more without its writes that would
    // not stand where their items have them even alone, which keep their own reasons.
    void JudgeDateWrites(DateWritePlan& plan) const;
    // The writes gathered while every status was recomputed, judged: an item in conflict over
    // another field writes none of them, and each refused write's row becomes a conflict, as
    // does the row of an event moved in the timeline since that a refused set would move again.
    void JudgeGatheredDateWrites(DateWritePlan& plan);
    // The taken writes in their order, the links recording what the items give, then the items
    // brought level; each counted in the write record.
    void ApplyDateWrites(const DateWritePlan& plan);
    // The rows of the links given that would write the item's dates into their events now,
    // judged together; every such link's date pair is left out of WriteValues meanwhile.
    void GatherRunDateWrites(const std::vector<std::pair<ZLSyncLink*, std::string>>& links, DateWritePlan& plan);
    // The links of the given whose date rows the user gave a side, with their events.
    std::vector<std::pair<const ZLSyncLink*, const ZLEvent*>> ChosenDateRows(
        const std::vector<std::pair<ZLSyncLink*, std::string>>& links) const;
    // The links of the rows given a side by the user (either side) whose events a date typed in
    // the project and not chosen would move once written: settled now, the choice would last
    // until the next sync writes that date. Such a choice is not written; its row stays a
    // conflict.
    std::set<const ZLSyncLink*> ChoicesTypedDatesWouldMove(
        const std::vector<std::pair<ZLSyncLink*, std::string>>& links);
    // Whether item and event hold the same dates, which differ from what the link recorded
    // (or the item, left empty toward the event, was given them): both sides changed alike.
    bool DatesAgreedSinceSync(const ZLSyncFieldValues& start, const ZLSyncFieldValues& end, bool hasStart,
                              bool hasEnd) const;
    // Whether the item's text of the side is what the link last synced, as the comparison takes
    // it: a date left empty toward the event is, a date typed or emptied since is not.
    bool ItemDateUnchanged(const ZLSyncFieldValues& side, bool isEnd) const;
    // The text of one end of the range value as the project's field holds it.
    std::string DateFieldText(ZLRangeValue* value, bool isEnd, const std::string& fieldKey) const;
    // While every status is recomputed, the date rows that take the item's side gather here,
    // to be judged together once all are known.
    DateWritePlan* gatheringDateWrites = nullptr;
    // The links whose date pairs the run's writes take care of: WriteValues leaves them.
    std::set<const ZLSyncLink*> datePairsOfRun;
    // The date the item's text of one side asks of the event: the text read whole, or, in a
    // date field that shows no time, the event's own date moved by as many days as the user
    // moved the day the field shows, keeping what the field does not show (the time of day, a
    // month's or a year's precision). A day other than a month's or a year's first is a day the
    // user learnt: the date becomes that day, at day precision. Null where the text reads as no
    // date; null with why in refusal where the event's date cannot move so.
    std::unique_ptr<ZLRangePosition> ItemDateOf(ZLEvent* event, const ZLSyncFieldValues& side, bool isEnd,
                                                std::string& refusal) const;
    // Whether the side's field is a project date field without the time of day that showed the
    // event's date at the last sync: what it holds is the day alone.
    bool ShowsOnlyTheDay(const ZLSyncFieldValues& side) const;
    // Whether the start's text is a day typed over the text of a time the link recorded, of an
    // event whose time goes with its links: it moves the start by whole days and keeps its time,
    // so the synced time's own day is no change. Elsewhere a day is the date, at day precision.
    bool DayTypedOverTime(const ZLSyncFieldValues& side) const;
    // Whether the event's time of day goes with the events linked to it: a parent's start is its
    // first child's, so its time is the child's, not one typed for the parent.
    bool TimeGoesWithLinks(ZLEvent* event) const;
    // Whether the item's start is such a day, and the very day of the synced time.
    bool DayOfSyncedTime(const ZLSyncFieldValues& side) const;
    // Whether the item's start is such a day, and names the event's start: that day at the
    // synced time of day and precision.
    bool DayNamesEventsTime(const ZLSyncFieldValues& side) const;
    // The end the pair asks of the event once its start moves to itemStart: where the end's
    // field shows only its day and the user left it as it was, the end keeps the event's
    // length as long as it then stays on that day; else itemEnd (ItemDateOf) as it is.
    std::unique_ptr<ZLRangePosition> ItemEndWithStart(ZLEvent* event, const ZLSyncFieldValues& end,
                                                      const ZLRangePosition* itemStart,
                                                      std::unique_ptr<ZLRangePosition> itemEnd) const;
    // Why the pair may not be written as the resolution says because a project date field of it
    // cannot hold the event's date there exactly (a date before year 1 would lose its era, one
    // the project would cut its end); empty where it may. The event's dates never go into such
    // a field; for the item's side (2) or none (0), the field's dates stay out of the event too
    // once it held a synced date (which it may have shown without its era, or cut), or where
    // one would carry the event across an era.
    std::string DateFieldsRefusal(ZLEvent* event, const ZLSyncFieldValues& start, const ZLSyncFieldValues& end,
                                  bool hasStart, bool hasEnd, ZLSyncResolution resolution,
                                  const ZLSyncLink* link) const;
    // Why a role's row is a conflict however the sides changed, or empty: a name the item
    // holds and the link records that the event lacks, while the role's type has no entity of
    // it and another type has. Syncs that could not make such a name recorded it all the same
    // (the event never held it), and a user may have removed it from the event: the sync
    // cannot tell which, so it writes neither way and says why.
    std::string RoleNamesInDoubt(ZLEvent* event, const ZLSyncFieldValues& values) const;
    // GetFieldKind with the date keys made once by the caller, for loops over every field.
    ZLSyncFieldKind FieldKindWith(const std::string& timelineKey, const std::string& startKey,
                                  const std::string& endKey) const;
    // What a link's status shares however its rows are judged: the record headed with the
    // item and the event, one row per mapped field and one for the date pair, folded.
    template <class FieldRow, class DateRow>
    ZLSyncStatus ComputeLinkRows(ZLSyncLink* link, const FieldRow& fieldRow, const DateRow& dateRow);

    ZLDocument* document;
    ZLTimeline* timeline;
    FMLibrary::FMUndoManager* undoManager;
    ZLSyncData* syncData = nullptr;
    bool statusesDirty = false;
    bool settingsConfigured = false;
    std::map<std::string, std::string> activeFieldMap;
    std::string projectPath;
    std::unique_ptr<ZLSyncProject> project;
    bool lastProjectLeftUnsaved = false;
    std::function<std::string()> projectCommitCheck;
    std::vector<std::pair<std::string, std::string>> fileTypes;
};
