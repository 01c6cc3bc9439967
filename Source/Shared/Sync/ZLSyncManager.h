#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

class ZLDocument;
class ZLSyncData;
struct ErrorReport;
class ZLTimeline;

namespace FMLibrary {
class FMUndoManager;
}

// Links one document's timeline with the outside project open for it (at most one). Every
// document owns one, made when it finishes loading. No outside project kind opens yet: the
// manager answers as one without a project, so the document's hub runs its steps unchanged
// once projects come.
class ZLSyncManager {
public:
    ZLSyncManager(ZLDocument* document, ZLTimeline* timeline);
    ~ZLSyncManager();
    ZLSyncManager(const ZLSyncManager&) = delete;
    ZLSyncManager& operator=(const ZLSyncManager&) = delete;

    // Opens the project at the path ("Ulysses" for the Ulysses library); false with the
    // error filled when it does not open.
    bool OpenProject(const std::string& path, ErrorReport& error);
    // Asks the project to read its items again; nothing without a project.
    void Refresh();
    // Whether the project may close now; true without a project.
    bool CanClose() const;
    // The open project's stored sync data already held settings when it opened.
    bool AreSettingsConfigured() const { return settingsConfigured; }

    // A project object exists and is open.
    bool IsProjectOpen() const;
    // The open project's unique id; empty without a project.
    std::string GetProjectId() const;

    // Item statuses are to be recomputed at the end of the current event group.
    void MarkStatusesDirty() { statusesDirty = true; }
    bool AreStatusesDirty() const { return statusesDirty; }
    // With a project and the request set, recomputes every item's status.
    void RefreshIfNeeded();
    // The open project's next queued background task; nothing without a project.
    void RunBackgroundTask();
    // The valid part of the stored field mapping; empty without sync data or settings.
    void RebuildFieldMap();
    const std::map<std::string, std::string>& GetActiveFieldMap() const { return activeFieldMap; }
    // Removes the sync undo items (context 1), closes the project and forgets its sync data.
    void CloseProject();

    const std::vector<std::pair<std::string, std::string>>& GetFileTypes() const { return fileTypes; }

private:
    ZLDocument* document;
    ZLTimeline* timeline;
    FMLibrary::FMUndoManager* undoManager;
    ZLSyncData* syncData = nullptr;
    bool statusesDirty = false;
    bool settingsConfigured = false;
    std::map<std::string, std::string> activeFieldMap;
    std::string projectPath;
    std::vector<std::pair<std::string, std::string>> fileTypes;
};
