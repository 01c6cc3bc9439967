#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "Library/FMColor.h"
#include "Library/FMDocument.h"
#include "Sync/ZLSyncStatus.h"

class ZLDocument;
class ZLEvent;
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

    // A project object exists and is open.
    bool IsProjectOpen() const;
    // The open project's unique id; empty without a project.
    std::string GetProjectId() const;
    ZLSyncProject* GetProject() const { return project.get(); }
    ZLSyncData* GetSyncData() const { return syncData; }
    // The project's sync data already held settings when it was opened.
    bool IsSettingsConfigured() const { return settingsConfigured; }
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
    ZLSyncFieldStatus CompareListValues(const ZLSyncFieldValues& values) const;
    // Both sides changed alike: the link's last value becomes it.
    ZLSyncFieldStatus CompareSingleValues(const ZLSyncFieldValues& values, ZLSyncLink* link) const;
    ZLSyncFieldStatus CompareDateValues(const ZLSyncFieldValues& start, const ZLSyncFieldValues& end, bool hasStart,
                                        bool hasEnd, bool endIsDateField, ZLSyncLink* link) const;
    bool SameStartDate(const std::string& a, const std::string& b, bool& aParsed, bool& bParsed) const;
    bool SameEndDate(const std::string& a, const std::string& b, bool& aParsed, bool& bParsed) const;
    bool IsValidDateText(const std::string& text) const;
    ZLSyncStatus FoldFieldStatuses(ZLSyncItemStatus& record) const;
    ZLSyncStatus ComputeLinkStatus(ZLSyncLink* link);
    void BuildItemOnlyRows(ZLSyncItem* item);
    // A link just made, without last values.
    ZLSyncStatus ComputeNewLinkStatus(ZLSyncLink* link, bool preferItem);
    // The template colour of the name (letter case counts); grey when there is none.
    FMLibrary::FMColor GetColorForName(const std::string& name) const;

    // ---- Undoable sync actions (ZLSyncManagerActions.cpp) ----
    // The one pattern of every user action on links, items and values: nothing without a
    // project; the inverse registered before the change, in the sync undo context (so that
    // closing the project drops it); then the change, which recomputes the touched statuses
    // at once; last the sync panel notice. The inverse is a member of this class bound to
    // copies of its arguments (ids, Guids, numbers, texts): an entry never holds an item,
    // link or project pointer, which may be gone when it runs. It registers its own inverse
    // under the same name when it runs, which makes redo work. False, with nothing done,
    // without a project or its sync data.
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

    // Leaves the event out of sync, removing its link first; undone by UnignoreEvent.
    void IgnoreEvent(const FMLibrary::Guid& eventId);
    void UnignoreEvent(const FMLibrary::Guid& eventId);
    // ---- End of undoable sync actions ----

private:
    // Item id -> the first link naming it, made once per full refresh.
    struct LinkIndex;
    void RefreshItemStatus(ZLSyncItem* item, LinkIndex* index);
    ZLSyncLink* FindLink(const std::string& itemId, LinkIndex* index) const;
    // Closes and destroys the project: answers still on their way must not reach it.
    void DropProject();
    // The steps after a project opened: sync data, last path, settings, statuses.
    void FinishAttach(const std::string& path);
    void StoreLastSyncProject(const std::string& path);
    // "Start_" and "End_" with the Guid text of the timeline's date axis; empty without one.
    std::string StartKey() const;
    std::string EndKey() const;
    // GetFieldKind with the date keys made once by the caller, for loops over every field.
    ZLSyncFieldKind FieldKindWith(const std::string& timelineKey, const std::string& startKey,
                                  const std::string& endKey) const;

    ZLDocument* document;
    ZLTimeline* timeline;
    FMLibrary::FMUndoManager* undoManager;
    ZLSyncData* syncData = nullptr;
    bool statusesDirty = false;
    bool settingsConfigured = false;
    std::map<std::string, std::string> activeFieldMap;
    std::string projectPath;
    std::unique_ptr<ZLSyncProject> project;
    std::vector<std::pair<std::string, std::string>> fileTypes;
};
