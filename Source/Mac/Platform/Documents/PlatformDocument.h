#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Clock.h"
#include "Platform/Shell/Responder.h"
#include "Platform/Shell/Window.h"

class PlatformDocumentController;
struct PlatformError;
struct PlatformServices;

namespace FMLibrary {
class FMSafeFileSet;
class FMSaveLock;
}

// The platform's document: one file shown in one window. It knows its file (path, type,
// modification date), counts unsaved changes, saves through a temporary file beside the
// target, and runs its sheets, panels and saves one after another as activities. Subclasses
// read and write the content. Held by a shared pointer (the controller keeps it open). Main
// thread only.
class PlatformDocument : public Responder,
                         public WindowDelegate,
                         public std::enable_shared_from_this<PlatformDocument> {
public:
    enum class SaveOperation { Save, SaveAs, SaveTo, AutosaveInPlace };
    // The kinds of updateChangeCount.
    static constexpr int ChangeDone = 0;
    static constexpr int ChangeUndone = 1;
    static constexpr int ChangeCleared = 2;
    static constexpr int ChangeRedone = 5;

    using ActivityBlock = std::function<void(std::function<void()> activityCompletionHandler)>;
    using SaveCompletion = std::function<void(const PlatformError* error)>;

    explicit PlatformDocument(PlatformServices& services);
    ~PlatformDocument() override;
    PlatformDocument(const PlatformDocument&) = delete;
    PlatformDocument& operator=(const PlatformDocument&) = delete;

    PlatformServices& services() const { return m_services; }

    // ---- The file ----
    // The path of the document's file; none for an untitled document.
    const std::optional<std::string>& fileURL() const { return m_fileURL; }
    virtual void setFileURL(std::optional<std::string> path);
    const std::string& fileType() const { return m_fileType; }
    void setFileType(std::string type) { m_fileType = std::move(type); }
    // What tells one state of a file on disk from another. Size and modification time alone
    // miss a writer that keeps the size and puts the time back (a copy keeping times, a sync
    // client) or writes within the file system's tick: the inode change time, which no writer
    // can set, and the file's identity, which a replace by rename changes, do not.
    struct FileStamp {
        Clock::TimePoint modified;
        std::uint64_t size = 0;
        Clock::TimePoint statusChanged;
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        bool operator==(const FileStamp&) const = default;
    };
    // The file's modification date when it was read or last saved.
    std::optional<Clock::TimePoint> fileModificationDate() const { return m_fileModificationDate; }
    void setFileModificationDate(std::optional<Clock::TimePoint> date) { m_fileModificationDate = date; }
    // The file's stamp when it was read or last saved; a save in place that finds it changed
    // on disk asks before it replaces another writer's work.
    const std::optional<FileStamp>& fileStamp() const { return m_fileStamp; }
    void setFileStamp(std::optional<FileStamp> stamp) { m_fileStamp = stamp; }
    // Takes the modification date and the stamp of the file at the path as the document's
    // (none of either when it cannot be read).
    void noteFileOnDisk(const std::optional<std::string>& path);
    // The file's name without its folder, or "Untitled".
    std::string displayName() const;
    // The modification time and the stamp of a file; none when they cannot be read.
    static std::optional<Clock::TimePoint> ModificationDateOfFile(const std::string& path);
    static std::optional<FileStamp> StampOfFile(const std::string& path);
    // Whether the document's file is there with another stamp than the one recorded (with
    // another modification date, when only that was recorded); false for a file that is gone
    // or a document that recorded nothing.
    bool fileChangedOnDisk() const;

    // ---- Changes ----
    virtual void updateChangeCount(int change);
    bool isDocumentEdited() const { return m_changeCount != 0; }

    // ---- Reading and writing, for subclasses ----
    virtual bool readFromURL_ofType_error(const std::string& path, const std::string& type, PlatformError* error);
    virtual bool writeToURL_ofType_error(const std::string& path, const std::string& type, PlatformError* error);
    // Replaces the target as the system replaces every user's file: a read-only or irregular
    // target is refused before anything is written; otherwise writeToURL_ofType_error writes a
    // new file beside it (beside the file a link names), which gets the earlier file's mode,
    // owner, group and extended attributes (a save that cannot give it the access list fails),
    // is flushed to the disk and renamed over it, so the target is either the old or the whole
    // new file and a link stays a link. Nothing is left beside it. While a save is staged
    // (stageSaveInPlace) the new file waits beside the target instead.
    virtual bool writeSafelyToURL_ofType_forSaveOperation_error(const std::string& path, const std::string& type,
                                                                SaveOperation operation, PlatformError* error);
    virtual bool autosavesInPlace() const { return false; }
    // The extension a file of the type gets ("zellzip"); "" when the type has none.
    virtual std::string fileNameExtensionForType_saveOperation(const std::string& type, SaveOperation operation) const;
    // The types the document can write under a new name; the default is its own type only.
    virtual std::vector<std::string> writableTypesForSaveOperation(SaveOperation operation) const;

    // ---- Saving ----
    // Saves as one activity. After a save other than SaveTo the document stands for the
    // written file and counts as unchanged. The handler gets the error of a failed save.
    // A save in place (Save, AutosaveInPlace) over a file that another program changed since
    // it was read or saved first asks "The file has been changed by another application. Save
    // anyway?"; the cautious answer writes nothing, keeps the edits and fails the save. Where no
    // person answers the questions (AlertPresenter::asksAPerson) the save fails so without
    // asking. The question comes before the writer's lock of the file's folder (FMSaveLock) is
    // taken, so that no save waits on it; under the lock the file is looked at again, and one
    // that another save changed meanwhile is asked about in turn. Every save holds the lock from
    // that check to its commit, so that another save of the file, in any process, waits for it
    // (a bounded wait, then a failure that says so); and just before its new file takes the
    // place, a save in place finds the file as it checked it, or fails with that reason.
    void saveToURL_ofType_forSaveOperation_completionHandler(const std::string& path, const std::string& type,
                                                             SaveOperation operation, SaveCompletion handler);
    // A titled document saves in place; an untitled one asks for a place first.
    void saveDocument(void* sender);
    void saveDocumentAs(void* sender);
    // Saves an edited document that has a file in place, presenting a failure; true when
    // nothing had to be saved or the save worked.
    bool saveInPlaceIfEdited();
    // The error a save in place would end with before any work (a read-only file, or none that
    // can be replaced); none when it would go on. For work that must not begin when its
    // result cannot be saved.
    std::optional<PlatformError> saveInPlaceRefusal() const;
    // A save in place in two steps, for a file that must change together with another or not
    // at all. stageSaveInPlace writes the document as it stands whole beside its file, as a
    // save in place would (asking first over another writer's change), and leaves the file as
    // it is; a folder that takes no new file refuses it. commitStagedSave puts the new file in
    // place, and the document then counts as saved; abandonStagedSave takes it away, the file
    // and the edits staying as they were. The writer's lock is held from the stage to the commit
    // or abandon; the commit refuses a file that changed on disk since the stage checked it.
    // The steps present nothing: a failed one gives its error. Closing the document abandons
    // what is staged.
    bool stageSaveInPlace(PlatformError* error);
    bool commitStagedSave(PlatformError* error);
    void abandonStagedSave();
    // Why the staged save may not commit now (nothing is staged, or another program changed the
    // file since the stage checked it); none while it may. Asked just before work that must be
    // written only together with it commits.
    std::optional<PlatformError> stagedSaveRefusal() const;
    void presentError(const PlatformError& error);

    // ---- Activities ----
    // Runs the block once every earlier activity has ended; the activity lasts until the
    // block calls the handler it is given.
    void performActivityWithSynchronousWaiting_usingBlock(bool waitSynchronously, ActivityBlock block);

    // ---- Window ----
    // Makes the window (windowControllerWillLoadNib, then windowControllerDidLoadNib).
    void makeWindowControllers();
    void showWindows();
    Window* window() const { return m_window.get(); }
    virtual std::string windowNibName() const { return std::string(); }

    // ---- Closing ----
    // Closes the window and leaves the controller, without asking or saving.
    virtual void close();
    // The close button: asks the window's delegate, saves an edited titled document, closes.
    void performClose(void* sender);
    bool isClosed() const { return m_closed; }

    PlatformDocumentController* documentController() const { return m_controller; }
    void setDocumentController(PlatformDocumentController* controller) { m_controller = controller; }

    bool respondsToSelector(const std::string& action) const override;
    bool performSelector_withObject(const std::string& action, void* sender) override;

protected:
    // The error of a save whose new file could not take the target's place, or was refused
    // there, by the system's error number: "The document “NAME” could not be saved." with the
    // system's reason. A subclass may tell it in its own words.
    virtual PlatformError replaceError(int number) const;
    // replaceError for a save of the file at the path, told in the user's terms where the
    // system's reason alone would puzzle: another user's file in a folder with the sticky bit
    // (EPERM), which only its owner may replace there.
    PlatformError replaceErrorFor(const std::string& path, int number) const;
    // For a document that has just read its own file: removes what saves of it stopped part-way
    // left beside it (beside the file a link names). A file that is gone or did not read keeps
    // them, as they may be all that is left of it.
    void removeLeftoversOfStoppedSaves();
    // Before and after the window's contents exist: subclasses make and connect their views.
    virtual void windowControllerWillLoadNib(Window* window);
    virtual void windowControllerDidLoadNib(Window* window);

private:
    void runActivities();
    void closeFromWindow();
    // Asks whether to save over the file changed on disk; true to go ahead.
    bool confirmSaveOverChangedFile();
    // Whether a file of that stamp is another one than the one recorded; false for none.
    bool changedFrom(const std::optional<FileStamp>& stamp) const;
    // The file a save in place found at its path, as the user let the save go on over it: just
    // before the new file takes its place it must still be there so.
    struct CheckedFile {
        std::optional<FileStamp> stamp;
    };
    // Whether a save over the path may go ahead; false, with the error of a save the user did
    // not go on with, when the file changed on disk and the user keeps it. checked gets the file
    // a save in place is to find again.
    bool confirmSaveInPlace(const std::string& path, SaveOperation operation, PlatformError& error,
                            std::optional<CheckedFile>& checked);
    // confirmSaveInPlace, then the writer's lock of the path's folder, under which the file must
    // still be as checked; one changed meanwhile is confirmed again with the lock let go. False,
    // with the error, when the save may not go on; the lock is then not held.
    bool confirmAndTakeWriterLock(const std::string& path, SaveOperation operation, FMLibrary::FMSaveLock& lock,
                                  PlatformError& error, std::optional<CheckedFile>& checked);
    // Whether the file at the path is no longer as checked; a save left nothing checked passes.
    static bool changedSinceChecked(const std::string& path, const std::optional<CheckedFile>& checked);
    // Takes the writer's lock of the path's folder, waiting for another process's save; false,
    // with the error saying another save is under way, when it could not be had.
    bool takeWriterLock(const std::string& path, FMLibrary::FMSaveLock& lock, PlatformError& error) const;
    // The error of a save that found the file changed on disk and left it so.
    PlatformError changedOnDiskError() const;
    // What a save other than SaveTo makes of the document: it stands for the written file.
    void noteSaved(const std::string& path, const std::string& type);

    PlatformServices& m_services;
    PlatformDocumentController* m_controller = nullptr;
    std::unique_ptr<Window> m_window;
    std::optional<std::string> m_fileURL;
    std::string m_fileType;
    std::optional<Clock::TimePoint> m_fileModificationDate;
    std::optional<FileStamp> m_fileStamp;
    std::int64_t m_changeCount = 0;
    // The new file of a staged save, the writer's lock it holds and the file it found; the set a
    // staging write fills meanwhile; the file the save in place running now found.
    std::unique_ptr<FMLibrary::FMSafeFileSet> m_stagedSave;
    std::unique_ptr<FMLibrary::FMSaveLock> m_stagedLock;
    std::optional<CheckedFile> m_stagedCheck;
    FMLibrary::FMSafeFileSet* m_staging = nullptr;
    std::optional<CheckedFile> m_savingCheck;
    std::deque<ActivityBlock> m_activities;
    std::uint64_t m_activityNumber = 0;
    bool m_activityRunning = false;
    bool m_dispatchingActivities = false;
    bool m_closed = false;
};
