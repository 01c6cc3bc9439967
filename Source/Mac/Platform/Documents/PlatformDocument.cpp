#include "Platform/Documents/PlatformDocument.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

#include "Library/FMSafeFile.h"
#include "Library/FMSafeFileSet.h"
#include "Library/FMSafeWriteLeftovers.h"
#include "Library/FMSaveLock.h"
#include "Platform/Documents/PlatformDocumentController.h"
#include "Platform/PlatformError.h"
#include "Platform/PlatformServices.h"
#include "Platform/Shell/AlertPresenter.h"
#include "Platform/Shell/FilePanels.h"
#include "Platform/Shell/PlatformApplication.h"

namespace fs = std::filesystem;

namespace {

std::string ParentFolder(const std::string& path)
{
    const std::string parent = fs::path(path).parent_path().string();
    return parent.empty() ? "." : parent;
}

// The platform's number for an operation the user chose not to go on with.
constexpr std::int64_t kUserCancelledCode = 3072;

bool SameFile(const std::string& first, const std::string& second)
{
    std::error_code error;
    return first == second || fs::equivalent(first, second, error);
}

Clock::TimePoint TimePointOf(const struct timespec& time)
{
    const auto sinceEpoch = std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec);
    return Clock::TimePoint(std::chrono::duration_cast<Clock::Duration>(sinceEpoch));
}

}

PlatformDocument::PlatformDocument(PlatformServices& services)
    : m_services(services)
{
}

PlatformDocument::~PlatformDocument() = default;

void PlatformDocument::setFileURL(std::optional<std::string> path)
{
    // A staged save belongs to the file it was written for.
    if (path != m_fileURL)
        abandonStagedSave();
    m_fileURL = std::move(path);
    if (m_window)
        m_window->setTitle(displayName());
}

std::string PlatformDocument::displayName() const
{
    if (!m_fileURL)
        return "Untitled";
    return fs::path(*m_fileURL).filename().string();
}

std::optional<Clock::TimePoint> PlatformDocument::ModificationDateOfFile(const std::string& path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return std::nullopt;
    return TimePointOf(status.st_mtim);
}

std::optional<PlatformDocument::FileStamp> PlatformDocument::StampOfFile(const std::string& path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return std::nullopt;
    return FileStamp{TimePointOf(status.st_mtim), static_cast<std::uint64_t>(status.st_size),
                     TimePointOf(status.st_ctim), static_cast<std::uint64_t>(status.st_dev),
                     static_cast<std::uint64_t>(status.st_ino)};
}

void PlatformDocument::noteFileOnDisk(const std::optional<std::string>& path)
{
    const std::optional<FileStamp> stamp = path ? StampOfFile(*path) : std::nullopt;
    setFileModificationDate(stamp ? std::optional(stamp->modified) : std::nullopt);
    setFileStamp(stamp);
}

bool PlatformDocument::fileChangedOnDisk() const
{
    return m_fileURL && changedFrom(StampOfFile(*m_fileURL));
}

bool PlatformDocument::changedFrom(const std::optional<FileStamp>& stamp) const
{
    // A file that is gone holds nobody's work: saving puts the document back.
    if (!stamp || (!m_fileModificationDate && !m_fileStamp))
        return false;
    if (m_fileStamp)
        return *stamp != *m_fileStamp;
    return stamp->modified != *m_fileModificationDate;
}

bool PlatformDocument::confirmSaveOverChangedFile()
{
    AlertPresenter* alerts = m_services.alerts.get();
    // Only a person who has read the question may let a save replace another's work; an answer
    // given in advance never does.
    if (!alerts || !alerts->asksAPerson())
        return false;
    Alert alert;
    alert.style = Alert::Style::Warning;
    alert.messageText = "The file has been changed by another application. Save anyway?";
    alert.informativeText = "“" + displayName() + "” was changed on disk since it was opened or last saved. "
                            "Saving replaces those changes with this document; not saving keeps both: the file as "
                            "it is, and the changes in this window.";
    alert.buttons = {"Save Anyway", "Cancel"};
    int choice = AlertPresenter::SecondButtonReturn;
    alerts->beginSheetModalForWindow_completionHandler(alert, m_window.get(), [&choice](int answer) { choice = answer; });
    return choice == AlertPresenter::FirstButtonReturn;
}

void PlatformDocument::updateChangeCount(int change)
{
    switch (change) {
    case ChangeDone:
    case ChangeRedone:
        ++m_changeCount;
        break;
    case ChangeUndone:
        --m_changeCount;
        break;
    case ChangeCleared:
        m_changeCount = 0;
        break;
    default:
        break;
    }
}

bool PlatformDocument::readFromURL_ofType_error(const std::string&, const std::string&, PlatformError*)
{
    return false;
}

bool PlatformDocument::writeToURL_ofType_error(const std::string&, const std::string&, PlatformError*)
{
    return false;
}

std::string PlatformDocument::fileNameExtensionForType_saveOperation(const std::string&, SaveOperation) const
{
    return std::string();
}

std::vector<std::string> PlatformDocument::writableTypesForSaveOperation(SaveOperation) const
{
    return {m_fileType};
}

PlatformError PlatformDocument::replaceError(int number) const
{
    return PlatformError{"NSPOSIXErrorDomain",
                         number,
                         {{kLocalizedDescriptionKey, "The document \u201C" + displayName() + "\u201D could not be saved."},
                          {kLocalizedFailureReasonKey, std::strerror(number)}}};
}

PlatformError PlatformDocument::replaceErrorFor(const std::string& path, int number) const
{
    PlatformError error = replaceError(number);
    if (number != EPERM || !FMLibrary::IsKeptByStickyFolder(path))
        return error;
    // The file a link names is the one replaced, in its own folder.
    std::error_code ignored;
    const fs::path target =
        fs::is_symlink(fs::symlink_status(path, ignored)) ? fs::canonical(path, ignored) : fs::path(path);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::string& reason = error.userInfo[kLocalizedFailureReasonKey];
    reason += std::string(reason.empty() ? "" : "\n") + "Only the owner of a file may replace it in the folder \u201C" +
              folder.string() + "\u201D (its sticky bit is set), and \u201C" + target.filename().string() +
              "\u201D belongs to another user.";
    return error;
}

void PlatformDocument::removeLeftoversOfStoppedSaves()
{
    const std::optional<FileStamp> before = m_fileURL ? StampOfFile(*m_fileURL) : std::nullopt;
    if (!before || FMLibrary::RemoveSafeWriteLeftovers({*m_fileURL}, FMLibrary::FMSafeTarget::Document).empty())
        return;
    // Removing the earlier file that a stopped save kept as a second name of the file changes the
    // file's status time, not what was read: the stamp follows, unless another writer came first.
    if (m_fileStamp == before)
        noteFileOnDisk(m_fileURL);
}

bool PlatformDocument::writeSafelyToURL_ofType_forSaveOperation_error(const std::string& path, const std::string& type,
                                                                      SaveOperation, PlatformError* error)
{
    if (fs::path(path).filename().empty()) {
        if (error)
            *error = replaceError(EISDIR);
        return false;
    }
    // The system's one way of replacing a user's file: a read-only target is refused before
    // anything is written, the new file keeps the earlier one's mode, owner, group and access
    // list, and a link stays a link to the file it names, which is replaced whole or not at all.
    bool writerFailed = false;
    const auto write = [&](const std::string& temporaryPath) {
        writerFailed = !writeToURL_ofType_error(temporaryPath, type, error);
        return !writerFailed;
    };
    FMLibrary::FMSafeFileSet own;
    FMLibrary::FMSafeFileSet& set = m_staging ? *m_staging : own;
    FMLibrary::FMSafeWriteResult result = set.StageWith(path, write);
    int number = set.GetError();
    if (result == FMLibrary::FMSafeWriteResult::Written && !m_staging) {
        // Whatever another program wrote while this save wrote is kept: the new file goes.
        if (changedSinceChecked(path, m_savingCheck)) {
            set.Abandon();
            if (error)
                *error = changedOnDiskError();
            return false;
        }
        if (!set.Commit()) {
            result = FMLibrary::FMSafeWriteResult::CouldNotWrite;
            number = set.GetError();
        }
    }
    if (result == FMLibrary::FMSafeWriteResult::Written)
        return true;
    // The writer told its own failure.
    if (!writerFailed && error)
        *error = replaceErrorFor(path, number != 0 ? number : EIO);
    return false;
}

void PlatformDocument::saveToURL_ofType_forSaveOperation_completionHandler(const std::string& path,
                                                                           const std::string& type,
                                                                           SaveOperation operation,
                                                                           SaveCompletion handler)
{
    // Saves run at once, not queued as activities: every caller waits for the answer, and a
    // save asked for inside a sheet's activity could otherwise never start.
    PlatformError error;
    FMLibrary::FMSaveLock writerLock;
    std::optional<CheckedFile> checked;
    if (!confirmAndTakeWriterLock(path, operation, writerLock, error, checked)) {
        if (handler)
            handler(&error);
        return;
    }
    m_savingCheck = checked;
    const bool saved = writeSafelyToURL_ofType_forSaveOperation_error(path, type, operation, &error);
    m_savingCheck.reset();
    // Under the lock still: the stamp taken is this save's own file.
    if (saved && operation != SaveOperation::SaveTo)
        noteSaved(path, type);
    writerLock.Release();
    if (handler)
        handler(saved ? nullptr : &error);
}

bool PlatformDocument::confirmSaveInPlace(const std::string& path, SaveOperation operation, PlatformError& error,
                                          std::optional<CheckedFile>& checked)
{
    checked.reset();
    const bool inPlace = (operation == SaveOperation::Save || operation == SaveOperation::AutosaveInPlace) &&
                         m_fileURL && SameFile(path, *m_fileURL);
    if (!inPlace)
        return true;
    const std::optional<FileStamp> found = StampOfFile(path);
    if (!changedFrom(found)) {
        checked = CheckedFile{found};
        return true;
    }
    if (confirmSaveOverChangedFile()) {
        // The user chose to replace the file as it stands now.
        checked = CheckedFile{StampOfFile(path)};
        return true;
    }
    // Nothing is written: the other program's file stays, the edits stay here, and the caller
    // hears that this save did not happen.
    error = changedOnDiskError();
    return false;
}

bool PlatformDocument::confirmAndTakeWriterLock(const std::string& path, SaveOperation operation,
                                                FMLibrary::FMSaveLock& lock, PlatformError& error,
                                                std::optional<CheckedFile>& checked)
{
    // The question comes first: while it is open, other saves in the folder go on. Only a file
    // that another process's save changed while this one waited for the lock starts another
    // round, with the lock let go again: that change is then asked about in turn (or refused
    // where no person answers).
    for (;;) {
        if (!confirmSaveInPlace(path, operation, error, checked) || !takeWriterLock(path, lock, error))
            return false;
        if (!changedSinceChecked(path, checked))
            return true;
        lock.Release();
    }
}

bool PlatformDocument::changedSinceChecked(const std::string& path, const std::optional<CheckedFile>& checked)
{
    return checked && StampOfFile(path) != checked->stamp;
}

bool PlatformDocument::takeWriterLock(const std::string& path, FMLibrary::FMSaveLock& lock, PlatformError& error) const
{
    const int number = lock.Take(FMLibrary::SaveLockFolder(path));
    if (number == 0)
        return true;
    error = replaceError(number);
    if (number == EBUSY) {
        std::string& reason = error.userInfo[kLocalizedFailureReasonKey];
        reason += std::string(reason.empty() ? "" : "\n") + "Another save of \u201C" + fs::path(path).filename().string() +
                  "\u201D, or of another file in its folder, is under way and did not end within " +
                  std::to_string(FMLibrary::kSaveLockWaitSeconds) + " seconds: save again once it has ended.";
    }
    return false;
}

PlatformError PlatformDocument::changedOnDiskError() const
{
    return PlatformError{"NSCocoaErrorDomain",
                         kUserCancelledCode,
                         {{kLocalizedDescriptionKey, "The document “" + displayName() + "” could not be saved."},
                          {kLocalizedFailureReasonKey, "The file has been changed by another application."}}};
}

void PlatformDocument::noteSaved(const std::string& path, const std::string& type)
{
    setFileURL(path);
    setFileType(type);
    // This save's own file: the next save in place must not take it for another writer's.
    noteFileOnDisk(path);
    updateChangeCount(ChangeCleared);
    if (m_controller)
        m_controller->noteNewRecentDocumentURL(path);
}

bool PlatformDocument::stageSaveInPlace(PlatformError* error)
{
    abandonStagedSave();
    // An untitled document has no file to stage beside.
    PlatformError failure = replaceError(ENOENT);
    auto lock = std::make_unique<FMLibrary::FMSaveLock>();
    std::optional<CheckedFile> checked;
    if (m_fileURL && confirmAndTakeWriterLock(*m_fileURL, SaveOperation::Save, *lock, failure, checked)) {
        auto staged = std::make_unique<FMLibrary::FMSafeFileSet>();
        m_staging = staged.get();
        // Also when the writer throws: the set it fills goes away with this call.
        const struct StagingEnds {
            FMLibrary::FMSafeFileSet*& staging;
            ~StagingEnds() { staging = nullptr; }
        } ends{m_staging};
        if (writeSafelyToURL_ofType_forSaveOperation_error(*m_fileURL, m_fileType, SaveOperation::Save, &failure)) {
            m_stagedSave = std::move(staged);
            m_stagedLock = std::move(lock);
            m_stagedCheck = checked;
            return true;
        }
    }
    if (error)
        *error = failure;
    return false;
}

bool PlatformDocument::commitStagedSave(PlatformError* error)
{
    if (const std::optional<PlatformError> refusal = stagedSaveRefusal()) {
        abandonStagedSave();
        if (error)
            *error = *refusal;
        return false;
    }
    // The lock goes after the stamp of the committed file is taken.
    const std::unique_ptr<FMLibrary::FMSaveLock> lock = std::move(m_stagedLock);
    const std::unique_ptr<FMLibrary::FMSafeFileSet> staged = std::move(m_stagedSave);
    m_stagedCheck.reset();
    int number = ENOENT;
    if (staged && !staged->IsEmpty() && m_fileURL) {
        if (staged->Commit()) {
            noteSaved(*m_fileURL, m_fileType);
            return true;
        }
        number = staged->GetError() != 0 ? staged->GetError() : EIO;
    }
    if (error)
        *error = replaceError(number);
    return false;
}

void PlatformDocument::abandonStagedSave()
{
    // The set takes its waiting file away as it goes, and the lock goes after it.
    m_stagedSave.reset();
    m_stagedLock.reset();
    m_stagedCheck.reset();
}

std::optional<PlatformError> PlatformDocument::stagedSaveRefusal() const
{
    if (!m_stagedSave || m_stagedSave->IsEmpty() || !m_fileURL)
        return replaceError(ENOENT);
    if (changedSinceChecked(*m_fileURL, m_stagedCheck))
        return changedOnDiskError();
    return std::nullopt;
}

void PlatformDocument::saveDocument(void* sender)
{
    if (!m_fileURL) {
        saveDocumentAs(sender);
        return;
    }
    saveToURL_ofType_forSaveOperation_completionHandler(*m_fileURL, m_fileType, SaveOperation::Save,
                                                        [this](const PlatformError* error) {
                                                            if (error)
                                                                presentError(*error);
                                                        });
}

void PlatformDocument::saveDocumentAs(void*)
{
    if (!m_services.panels)
        return;
    // The panel offers every type the document can write; a name with the extension of one
    // of them is saved as that type, any other name gets the document's own extension.
    std::vector<std::pair<std::string, std::string>> types;
    SavePanelOptions options;
    for (const std::string& type : writableTypesForSaveOperation(SaveOperation::SaveAs)) {
        const std::string extension = fileNameExtensionForType_saveOperation(type, SaveOperation::SaveAs);
        types.emplace_back(type, extension);
        if (!extension.empty())
            options.allowedTypes.push_back(extension);
    }
    options.nameFieldStringValue = m_fileURL ? fs::path(*m_fileURL).stem().string() : displayName();
    if (m_fileURL)
        options.directory = ParentFolder(*m_fileURL);
    std::weak_ptr<PlatformDocument> weakSelf = weak_from_this();
    performActivityWithSynchronousWaiting_usingBlock(true, [weakSelf, options, types](std::function<void()> done) {
        auto self = weakSelf.lock();
        if (!self) {
            done();
            return;
        }
        const std::optional<std::string> chosen = self->m_services.panels->runSavePanel(options);
        done();
        if (!chosen)
            return;
        std::string path = *chosen;
        std::string type = self->m_fileType;
        std::string extension = fs::path(path).extension().string();
        for (char& character : extension)
            character = static_cast<char>(std::tolower(static_cast<unsigned char>(character)));
        bool known = false;
        for (const auto& [candidate, candidateExtension] : types) {
            if (!candidateExtension.empty() && extension == "." + candidateExtension) {
                type = candidate;
                known = true;
            }
        }
        if (!known) {
            const std::string own = self->fileNameExtensionForType_saveOperation(type, SaveOperation::SaveAs);
            if (!own.empty())
                path += "." + own;
        }
        PlatformDocument* document = self.get();
        document->saveToURL_ofType_forSaveOperation_completionHandler(path, type, SaveOperation::SaveAs,
                                                                      [document](const PlatformError* error) {
                                                                          if (error)
                                                                              document->presentError(*error);
                                                                      });
    });
}

bool PlatformDocument::saveInPlaceIfEdited()
{
    if (!m_fileURL || !isDocumentEdited())
        return true;
    bool saved = false;
    saveToURL_ofType_forSaveOperation_completionHandler(*m_fileURL, m_fileType, SaveOperation::AutosaveInPlace,
                                                        [&](const PlatformError* error) {
                                                            saved = error == nullptr;
                                                            if (error)
                                                                presentError(*error);
                                                        });
    return saved;
}

std::optional<PlatformError> PlatformDocument::saveInPlaceRefusal() const
{
    if (!m_fileURL)
        return std::nullopt;
    const int number = FMLibrary::SafeWriteRefusal(*m_fileURL);
    if (number == 0)
        return std::nullopt;
    return replaceErrorFor(*m_fileURL, number);
}

void PlatformDocument::presentError(const PlatformError& error)
{
    AlertPresenter* alerts = m_services.alerts.get();
    if (!alerts)
        return;
    std::weak_ptr<PlatformDocument> weakSelf = weak_from_this();
    const bool owned = !weakSelf.expired();
    PlatformDocument* self = this;
    performActivityWithSynchronousWaiting_usingBlock(true, [alerts, error, weakSelf, owned,
                                                            self](std::function<void()> done) {
        if (owned && weakSelf.expired()) {
            done();
            return;
        }
        alerts->beginSheetModalForWindow_completionHandler(AlertPresenter::AlertForError(error), self->window(),
                                                           [done](int) { done(); });
    });
}

void PlatformDocument::performActivityWithSynchronousWaiting_usingBlock(bool, ActivityBlock block)
{
    if (!block)
        return;
    m_activities.push_back(std::move(block));
    runActivities();
}

void PlatformDocument::runActivities()
{
    // Activities started from inside one wait for it to end: the loop below, not the
    // nested call, runs them.
    if (m_dispatchingActivities)
        return;
    m_dispatchingActivities = true;
    while (!m_activityRunning && !m_activities.empty()) {
        ActivityBlock block = std::move(m_activities.front());
        m_activities.pop_front();
        m_activityRunning = true;
        const std::uint64_t number = ++m_activityNumber;
        std::weak_ptr<PlatformDocument> weakSelf = weak_from_this();
        const bool owned = !weakSelf.expired();
        PlatformDocument* self = this;
        block([weakSelf, owned, self, number] {
            // A handler called after its document went ends nothing.
            if ((owned && weakSelf.expired()) || self->m_activityNumber != number || !self->m_activityRunning)
                return;
            self->m_activityRunning = false;
            self->runActivities();
        });
    }
    m_dispatchingActivities = false;
}

void PlatformDocument::makeWindowControllers()
{
    if (m_window)
        return;
    m_window = std::make_unique<Window>(m_services.application.get());
    m_window->setDelegate(this);
    m_window->setNextResponder(this);
    m_window->setTitle(displayName());
    std::weak_ptr<PlatformDocument> weakSelf = weak_from_this();
    m_window->setCloseRequestHandler([weakSelf] {
        if (auto self = weakSelf.lock())
            self->closeFromWindow();
    });
    windowControllerWillLoadNib(m_window.get());
    windowControllerDidLoadNib(m_window.get());
}

void PlatformDocument::showWindows()
{
    if (m_window)
        m_window->makeKeyAndOrderFront(this);
}

void PlatformDocument::windowControllerWillLoadNib(Window*) {}

void PlatformDocument::windowControllerDidLoadNib(Window*) {}

void PlatformDocument::close()
{
    if (m_closed)
        return;
    m_closed = true;
    abandonStagedSave();
    // Kept alive to the end: leaving the controller may drop the last owner.
    std::shared_ptr<PlatformDocument> self = weak_from_this().lock();
    if (m_window)
        m_window->close();
    if (m_controller)
        m_controller->removeDocument(this);
}

void PlatformDocument::performClose(void* sender)
{
    if (m_window) {
        m_window->performClose(sender);
        return;
    }
    if (!windowShouldClose(sender))
        return;
    closeFromWindow();
}

void PlatformDocument::closeFromWindow()
{
    if (!saveInPlaceIfEdited())
        return;
    close();
}

bool PlatformDocument::respondsToSelector(const std::string& action) const
{
    return action == "saveDocument:" || action == "saveDocumentAs:" || action == "performClose:";
}

bool PlatformDocument::performSelector_withObject(const std::string& action, void* sender)
{
    if (action == "saveDocument:")
        saveDocument(sender);
    else if (action == "saveDocumentAs:")
        saveDocumentAs(sender);
    else if (action == "performClose:")
        performClose(sender);
    else
        return false;
    return true;
}
