#include "Sync/Scrivener/ZLScrivenerProject.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <set>

#include <json/value.h>

#include "Library/DateTimeStamp.h"
#include "Library/ErrorReport.h"
#include "Library/FMDataNumberText.h"
#include "Library/FMSafeFile.h"
#include "Library/FMSafeFileSet.h"
#include "Library/FMSafeWriteLeftovers.h"
#include "Library/FMStringUtilities.h"
#include "Library/FMXmlDocument.h"
#include "Library/FMXmlElement.h"
#include "Library/FMXmlEscape.h"
#include "Library/Guid.h"
#include "Library/ZLApplicationDelegate.h"
#include "Library/ZLFileSystemDelegate.h"
#include "Model/SyncRecords/ZLSyncSettings.h"
#include "Sync/Scrivener/ZLScrivenerDocument.h"
#include "Sync/Scrivener/ZLScrivenerLayout.h"
#include "Sync/ZLSyncItem.h"
#include "Sync/ZLSyncManager.h"

using FMLibrary::FMXmlElement;
namespace Layout = ZLScrivenerLayout;
namespace Package = ZLScrivenerPackage;

namespace {

const char* const kNoProjectFile =
    "The selected project does not have an internal scrivx file.<br />Please try opening the project with "
    "Scrivener to resolve the issue.";
const char* const kManyProjectFiles =
    "The selected project has multiple scrivx files within.<br />Please try opening the project with Scrivener "
    "to resolve the issue.";
const char* const kProjectGone = "The selected project no longer exists at that location.";
// The first sentence is what callers know a locked project by. The lock file follows on a line
// of its own, the way out also where no other program runs that could open and close it.
const char* const kProjectLocked =
    "The selected project is currently open in another application.<br />Once no program has it open, the lock "
    "file that says so may be removed:";
const char* const kProjectCorrupt =
    "The selected project appears to be corrupt and could not be opened.<br />If the problem persists, please "
    "open and close the project in Scrivener.";
const char* const kProjectInvalid =
    "The selected project does not appear to be a valid Scrivener 2.0 project.<br />If the problem persists, "
    "please open and close the project in Scrivener.";
// Why no lock could be taken, when another application's lock is not the reason.
const char* const kNoFilesFolder =
    "The selected project has no Files folder, so it cannot be synced.<br />Please try opening the project with "
    "Scrivener to resolve the issue.";
const char* const kLinkedFilesFolder =
    "The selected project's Files folder is a link to another place, which the sync does not write through.<br />"
    "Please try opening the project with Scrivener to resolve the issue.";
// Why a save wrote nothing.
const char* const kChangedElsewhere =
    "Another application changed the project file after it was opened; its changes were kept.";
const char* const kUnkeepableText =
    "The project file holds text that cannot be kept (a control character or broken UTF-8), so it was not "
    "written back.";
const char* const kNoFilesFolderToWrite = "The project's Files folder is missing or is a link.";
const char* const kProjectFileUnwritable = "The project file cannot be written: ";
const char* const kPackageUnwritable = "The saved files could not take their places in the project: ";
const char* const kBackupFailed =
    "The project file was saved without a new backup: Files/binder.autosave could not be written and keeps the "
    "earlier one.";
const char* const kFirstBackupFailed =
    "The project file was saved without a backup: Files/binder.autosave could not be written.";
const char* const kBackupSkipped =
    "The project file was saved without a backup: something other than a file stands at Files/binder.autosave.";
const char* const kUnholdable = "a control character or broken UTF-8, which the project file cannot hold";

std::string Join(const std::string& folder, std::string_view relative)
{
    return folder + "/" + std::string(relative);
}

// "2.0", "1.5", "3.0": fixed notation with one decimal, whatever the locale says.
std::string VersionText(double version)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, version, std::chars_format::fixed, 1);
    return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string("2.0");
}

std::string WithoutTrailingSeparators(std::string path)
{
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\'))
        path.pop_back();
    return path;
}

}

std::unique_ptr<ZLScrivenerProject> ZLScrivenerProject::Create(ZLSyncManager* manager, const std::string& path,
                                                               ErrorReport& error)
{
    auto project = std::make_unique<ZLScrivenerProject>(manager);
    if (!project->Open(path, error))
        return nullptr;
    return project;
}

ZLScrivenerProject::ZLScrivenerProject(ZLSyncManager* manager)
    : ZLSyncProject(manager),
      reservedFieldIds{"title",          "label",       "status",          "createdDate",
                       "modifiedDate",   "words",       "characters",      "includeInExport",
                       "pageBreakBefore", "compileAsIs", "targetCount",     "targetCountType",
                       "progress",       "totalWords",  "totalCharacters", "allKeywords"}
{
    // New labels take the template's colour of the same name.
    tables.SetColorForName([this](const std::string& labelName) {
        return this->manager ? this->manager->GetColorForName(labelName) : FMLibrary::FMColor(0.5f, 0.5f, 0.5f, 1.0f);
    });
}

ZLScrivenerProject::~ZLScrivenerProject()
{
    // The items point into the document: they go first, the lock last.
    itemsById.clear();
    rootItems.clear();
    ownedRootItems.clear();
    RemoveLockFile();
}

bool ZLScrivenerProject::LocateProjectFile(const std::string& projectPath, ErrorReport& error)
{
    const std::string given = WithoutTrailingSeparators(projectPath);
    const std::string component = FMLibrary::GetLastPathComponent(given);
    const size_t dot = component.rfind('.');
    const std::string extension = dot == std::string::npos ? std::string() : component.substr(dot + 1);
    name = dot == std::string::npos ? component : component.substr(0, dot);
    const std::string fileName = name + "." + extension;

    if (extension == Layout::kPackageExtension) {
        path = given;
        if (!gFileSystemDelegate->DirectoryExists(path))
            return error.Fail(14, kProjectGone);
        scrivxPath = Join(path, fileName + "x");
        if (gFileSystemDelegate->FileExists(scrivxPath))
            return true;
        const auto candidates = gFileSystemDelegate->ListFilesMatching(path, std::string(Layout::kProjectFilePattern));
        if (candidates.empty())
            return error.Fail(16, kNoProjectFile);
        if (candidates.size() > 1)
            return error.Fail(16, kManyProjectFiles);
        scrivxPath = Join(path, candidates.front());
        return true;
    }
    if (extension == Layout::kProjectFileExtension) {
        const size_t separator = given.find_last_of("/\\");
        path = separator == std::string::npos ? std::string(".") : given.substr(0, separator);
        if (path.empty())
            path = "/";
        scrivxPath = given;
        return true;
    }
    return error.Fail(16, "The selected project has an invalid file extension (" + extension + ").");
}

bool ZLScrivenerProject::Open(const std::string& projectPath, ErrorReport& error)
{
    maxBinderId = -1;
    formatVersion = -1.0;
    typedFields = false;
    isOpen = false;
    changed = false;
    // A project object opens once; a second Open never takes over a lock it did not make.
    if (lockWritten)
        return FailLocked(error);

    if (!LocateProjectFile(projectPath, error))
        return false;
    if (!gFileSystemDelegate->FileExists(scrivxPath))
        return error.Fail(14, kProjectGone);
    // Saving through a link would write wherever it leads, outside the package.
    if (Package::IsLink(scrivxPath)) {
        error.Fail(17, kProjectCorrupt);
        error.details.push_back("The project file " + scrivxPath + " is a link to another file.");
        return false;
    }

    lockFilePath = Join(path, Layout::kLockFile);
    ZLScrivenerFileAccess access(path);
    if (const std::string problem = LockProblem(); !problem.empty())
        return problem == kProjectLocked ? FailLocked(error) : error.Fail(15, problem);

    savedStamp = Package::StampOf(scrivxPath);
    ErrorReport loadError;
    bool opened = false;
    if (FMLibrary::ReadRegularFile(scrivxPath, fileOnDisk, opened))
        xmlDocument = FMLibrary::FMXmlDocument::Parse(fileOnDisk, loadError);
    else
        loadError.details.push_back("The project file " + scrivxPath + " could not be read.");
    // What the tree would not write back as it was read (an internal DTD subset, an entity it
    // cannot resolve, another encoding) is refused now rather than broken at the first save.
    if (xmlDocument && !xmlDocument->NotKeptWhenRead().empty()) {
        loadError.details = xmlDocument->NotKeptWhenRead();
        xmlDocument.reset();
    }
    if (!xmlDocument) {
        RemoveLockFile();
        error.Fail(17, kProjectCorrupt);
        error.details.insert(error.details.end(), loadError.details.begin(), loadError.details.end());
        return false;
    }
    rootElement = xmlDocument->GetRoot();
    binderElement = rootElement && rootElement->GetName() == Layout::kRootElement
                        ? rootElement->GetChild(Layout::kBinderElement)
                        : nullptr;
    if (!binderElement) {
        xmlDocument.reset();
        rootElement = nullptr;
        RemoveLockFile();
        return error.Fail(17, kProjectInvalid);
    }

    double version = 0;
    const auto* versionAttribute = rootElement->GetAttribute(Layout::kVersionAttribute);
    if (!versionAttribute || !FMLibrary::NumberText::ToDouble(versionAttribute->GetValue(), version))
        version = 0;
    // A version that is no finite number would be written back as such: it counts as old.
    if (!std::isfinite(version) || version < Layout::kTypedFormatVersion) {
        formatVersion = Layout::kOldFormatVersion;
        typedFields = false;
    } else {
        formatVersion = version;
        typedFields = true;
    }

    ReadOwnBlock();
    ReadLabelsStatusesKeywords();
    ClearFieldDisplayNames();
    SetFieldDisplayName("Title", "Title");
    SetFieldDisplayName("Keywords", "Keywords");
    SetFieldDisplayName("Synopsis", "Synopsis");
    SetFieldDisplayName("Status", tables.GetStatusTitle());
    SetFieldDisplayName("Label", tables.GetLabelTitle());
    ReadCustomMetaDataSettings(*rootElement->GetOrAddChild(Layout::kCustomMetaDataSettingsElement));
    // Every item looks for its synopsis in its own folder, and so does the sweep for what a
    // stopped save left: one listing answers for all of them.
    std::optional<Package::FolderListing> listing;
    if (formatVersion >= Layout::kTypedFormatVersion && !path.empty()) {
        ZLScrivenerFileAccess access(path);
        listing.emplace(path, Layout::kDataFolder);
    }
    itemFolders = listing && listing->IsListed() ? &*listing : nullptr;
    ReadBinder();
    // Removing the earlier file that a stopped commit kept as a second name of the project file
    // changes the file's status time, not the text read: the stamp follows it, unless another
    // writer came first.
    const Package::FileStamp beforeSweep = Package::StampOf(scrivxPath);
    RemoveSaveLeftovers();
    if (beforeSweep == savedStamp)
        savedStamp = Package::StampOf(scrivxPath);
    itemFolders = nullptr;
    if (const FMXmlElement* inbox = ownBlockElement->GetChild(Layout::kSyncInboxElement))
        inboxItem = FindItem(inbox->GetValue());

    // Elements made empty for missing tables are no change of their own; what Open had to
    // make up (an id, an item UUID) is, and was marked.
    tables.TakeChanged();
    isOpen = true;
    return true;
}

void ZLScrivenerProject::ReadOwnBlock()
{
    ownBlockElement =
        rootElement->GetOrAddChild(Layout::kUserProjectDataElement)->GetOrAddChild(Layout::kOwnBlockElement);
    FMXmlElement* uniqueIdElement = ownBlockElement->GetOrAddChild(Layout::kUniqueSyncIdElement);
    // Blanks alone, which the reader keeps as an element's text, are no id either.
    const auto isBlank = [](const std::string& text) { return text.find_first_not_of(" \t\r\n") == std::string::npos; };
    uniqueId = uniqueIdElement->GetValue();
    if (isBlank(uniqueId)) {
        const FMXmlElement* syncName = ownBlockElement->GetChild(Layout::kSyncNameElement);
        // An empty name would key every such project's sync data alike: a new id instead.
        uniqueId = syncName && !isBlank(syncName->GetValue()) ? syncName->GetValue()
                                                              : FMLibrary::Guid::NewGuidString();
        uniqueIdElement->SetValue(uniqueId);
        MarkChanged();
    }

    lastSyncDate = FMLibrary::DateTimeStamp(1900, 1, 1, 0, 0, 0);
    const auto lastSync =
        FMLibrary::DateTimeStamp::TryParse(ownBlockElement->GetOrAddChild(Layout::kLastSyncDateElement)->GetValue());
    if (lastSync) {
        lastSyncDate = *lastSync;
        return;
    }
    const auto oldSync =
        FMLibrary::DateTimeStamp::TryParse(ownBlockElement->GetOrAddChild(Layout::kOldSyncDateElement)->GetValue());
    if (oldSync)
        lastSyncDate = *oldSync;
}

void ZLScrivenerProject::ReadBinder()
{
    itemsById.clear();
    rootItems.clear();
    ownedRootItems.clear();
    draftFolderId.clear();
    researchFolderId.clear();
    trashFolderId.clear();
    for (FMXmlElement* element : binderElement->GetChildren(Layout::kBinderItemElement)) {
        std::unique_ptr<ZLScrivenerDocument> item = ZLScrivenerDocument::FromElement(element, this);
        if (!item)
            continue;
        if (item->GetType() == "draft")
            draftFolderId = item->GetId();
        else if (item->GetType() == "research")
            researchFolderId = item->GetId();
        else if (item->GetType() == "trash")
            trashFolderId = item->GetId();
        TakeItem(*item);
        ZLSyncItem& parent = *item;
        rootItems.push_back(item.get());
        ownedRootItems.push_back(std::move(item));
        ReadBinderChildren(*element, parent);
    }
}

void ZLScrivenerProject::RemoveSaveLeftovers()
{
    // Only under our own lock, so that no save of ours is under way in the package.
    if (!lockWritten)
        return;
    ZLScrivenerFileAccess access(path);
    std::vector<std::string> targets = {scrivxPath};
    if (Package::InspectBelow(path, Layout::kFilesFolder) == Package::EntryState::Present)
        targets.push_back(Join(path, Layout::kBinderBackup));
    if (formatVersion < Layout::kTypedFormatVersion) {
        // Below format 2 the synopses share two folders, each listed once; neither is walked
        // through a link.
        const bool docs = Package::InspectBelow(path, Layout::kDocsFolder) == Package::EntryState::Present;
        const bool files = Package::InspectBelow(path, Layout::kFilesFolder) == Package::EntryState::Present;
        for (const auto& [id, item] : itemsById) {
            const std::string fileName =
                FMLibrary::IntToString(static_cast<int>(item->GetBinderId())) + std::string(Layout::kSynopsisSuffix);
            if (docs)
                targets.push_back(Join(path, std::string(Layout::kDocsFolder) + "/" + fileName));
            if (files)
                targets.push_back(Join(path, std::string(Layout::kFilesFolder) + "/" + fileName));
        }
        FMLibrary::RemoveSafeWriteLeftovers(targets, FMLibrary::FMSafeTarget::OwnFile, path);
        return;
    }
    // From format 2 every synopsis has a folder of its own, and listing them all would cost an
    // open as much again. A save writes a synopsis only with the project file (every item change
    // marks the file changed), which it stages first, and stages the backup before the first
    // rename: while a synopsis has files of a save beside it, so has the project file or the
    // backup (all but an instant at the end of a commit that had no backup to write). So the
    // item folders are swept after such a save only.
    if (FMLibrary::RemoveSafeWriteLeftovers(targets, FMLibrary::FMSafeTarget::OwnFile, path).empty())
        return;
    targets.clear();
    for (const auto& [id, item] : itemsById) {
        const std::string folder = ItemFolder(*item);
        if (!folder.empty() && InspectFolder(folder) == Package::EntryState::Present)
            targets.push_back(Join(path, folder + "/" + std::string(Layout::kSynopsisFile)));
    }
    FMLibrary::RemoveSafeWriteLeftovers(targets, FMLibrary::FMSafeTarget::OwnFile, path);
}

void ZLScrivenerProject::ReadBinderChildren(FMXmlElement& element, ZLSyncItem& parentItem)
{
    FMXmlElement* list = element.GetChild(Layout::kChildrenElement);
    if (!list)
        return;
    for (FMXmlElement* childElement : list->GetChildren(Layout::kBinderItemElement)) {
        std::unique_ptr<ZLScrivenerDocument> item = ZLScrivenerDocument::FromElement(childElement, this);
        if (!item)
            continue;
        TakeItem(*item);
        ZLSyncItem& child = *item;
        parentItem.AppendChild(std::move(item));
        ReadBinderChildren(*childElement, child);
    }
}

void ZLScrivenerProject::TakeItem(ZLSyncItem& item)
{
    itemsById[item.GetId()] = &item;
    maxBinderId = std::max(maxBinderId, static_cast<int>(item.GetBinderId()));
}

bool ZLScrivenerProject::Refresh()
{
    return true;
}

ZLScrivenerProject::SaveResult ZLScrivenerProject::SaveIfChanged()
{
    if (!xmlDocument || !rootElement || !ownBlockElement)
        return Refuse("The project is not open.");
    ZLScrivenerFileAccess access(path);
    // In memory only: the synopses wait for the checks below.
    for (ZLSyncItem* item : rootItems)
        item->UpdateXmlElement(this);
    if (tables.TakeChanged())
        changed = true;
    if (!changed && queuedSynopses.empty()) {
        saveFailure.clear();
        return SaveResult::Unchanged;
    }
    // Everything that could refuse the save is checked before anything is written, so a
    // refused save leaves the package as it was. Another program wrote the file since we read
    // or wrote it, or put something in its place: its work is not overwritten.
    if (Package::StampOf(scrivxPath) != savedStamp)
        return Refuse(kChangedElsewhere);
    std::string text;
    if (changed && !ProjectFileText(text))
        return SaveResult::Failed;
    for (const auto& [id, synopsis] : queuedSynopses) {
        const ZLSyncItem* item = FindItem(id);
        std::string file;
        if (item && !SynopsisPlace(*item, synopsis, file))
            return Refuse(SynopsisRefusal(*item));
    }
    // Every file is written in full beside its place first; only when all of them are there do
    // they take their places, the project file first. Until then a failure (a full disk, an
    // I/O error) takes away what was written and made, and the package is as it was.
    // Folders made for new synopses go last, once the files written into them are gone.
    Package::MadeFolders madeFolders;
    // Held under the package's writer's lock, which the sweeps of its leftovers take too.
    FMLibrary::FMSafeFileSet files(path);
    // The project file is staged first: a read-only file or folder, the common reason a write
    // fails, is refused there with the system's reason before the first byte is written.
    if (changed && files.Stage(scrivxPath, text) != FMLibrary::FMSafeWriteResult::Written)
        return Refuse(std::string(kProjectFileUnwritable) + std::strerror(files.GetError()) + ".");
    for (const auto& [id, synopsis] : queuedSynopses) {
        // An item deleted meanwhile has no synopsis left to write.
        ZLSyncItem* item = FindItem(id);
        std::string file;
        if (!item)
            continue;
        if (!SynopsisPlace(*item, synopsis, file))
            return Refuse(SynopsisRefusal(*item));
        if (file.empty())
            continue;
        std::vector<std::string> missing;
        if (Package::InspectBelow(path, ItemFolder(*item), &missing) == Package::EntryState::Missing) {
            EnsureItemFolder(item);
            madeFolders.Add(missing);
        }
        if (files.Stage(Join(path, file), synopsis) != FMLibrary::FMSafeWriteResult::Written)
            return Refuse(SynopsisRefusal(*item, files.GetError()));
    }
    // The backup of the file as it stands (the stamp says it is the one read or written last)
    // is the other application's: it is replaced only when the save goes through, and one that
    // cannot be written leaves the old one and does not hold the save up.
    FMLibrary::FMSafeFileSet backup(path);
    const Package::BackupResult backupStaged =
        changed ? Package::StageBackup(backup, fileOnDisk, Join(path, Layout::kBinderBackup), scrivxPath)
                : Package::BackupResult::Skipped;
    // Writing took a while: a writer that came meanwhile still wins, as does one that changed
    // a file that must be saved together with the project (the sync's timeline).
    if (changed && Package::StampOf(scrivxPath) != savedStamp)
        return Refuse(kChangedElsewhere);
    if (const std::string refusal = manager ? manager->ProjectCommitRefusal() : std::string(); !refusal.empty())
        return Refuse(refusal);
    if (!files.Commit()) {
        // Putting the earlier files back touched the project file's own record on disk.
        if (changed)
            savedStamp = Package::StampOf(scrivxPath);
        return Refuse(std::string(kPackageUnwritable) + std::strerror(files.GetError()) + ".");
    }
    madeFolders.Keep();
    queuedSynopses.clear();
    if (!changed) {
        saveFailure.clear();
        return SaveResult::Unchanged;
    }
    savedStamp = Package::StampOf(scrivxPath);
    if (backupStaged == Package::BackupResult::Skipped)
        LogLine(kBackupSkipped);
    else if (backupStaged == Package::BackupResult::Failed || !backup.Commit()) {
        // A backup that failed leaves its place as it was: with the earlier one, or with none.
        const bool earlier = Package::PathEntryExists(Join(path, Layout::kBinderBackup));
        LogLine(std::string(earlier ? kBackupFailed : kFirstBackupFailed) + " " + std::strerror(backup.GetError()) +
                ".");
    }
    changed = false;
    fileOnDisk = std::move(text);
    saveFailure.clear();
    return SaveResult::Written;
}

void ZLScrivenerProject::LogLine(const std::string& line) const
{
    if (gApplicationDelegate)
        gApplicationDelegate->Log(line);
}

bool ZLScrivenerProject::ProjectFileText(std::string& text)
{
    // Written back, the repaired text would replace what the user's file holds.
    if (xmlDocument->WasRepairedWhenRead()) {
        Refuse(kUnkeepableText);
        return false;
    }
    // The backup goes into the package's own Files folder.
    if (Package::InspectBelow(path, Layout::kFilesFolder) != Package::EntryState::Present) {
        Refuse(kNoFilesFolderToWrite);
        return false;
    }
    const std::string now = FMLibrary::DateTimeStamp().ToString();
    ownBlockElement->GetOrAddChild(Layout::kLastSyncDateElement)->SetValue(now);
    rootElement->GetOrAddAttribute(Layout::kModIdAttribute)->SetValue(FMLibrary::Guid::NewGuidString());
    rootElement->GetOrAddAttribute(Layout::kVersionAttribute)->SetValue(VersionText(formatVersion));
    rootElement->GetOrAddAttribute(Layout::kCreatorAttribute)->SetValue(gApplicationDelegate->GetAppNameAndVersion());
    rootElement->GetOrAddAttribute(Layout::kModifiedAttribute)->SetValue(now);
    rootElement->GetOrAddAttribute(Layout::kDeviceAttribute)->SetValue(gApplicationDelegate->GetHostName());
    ErrorReport textError;
    if (!xmlDocument->TextToSave(scrivxPath, text, textError)) {
        Refuse(textError.message);
        return false;
    }
    return true;
}

std::string ZLScrivenerProject::SynopsisRefusal(const ZLSyncItem& item, int number) const
{
    return "The synopsis of the item \"" + FMLibrary::SanitizeUtf8(TitleOnDisk(item)) + "\" could not be written" +
           (number != 0 ? std::string(": ") + std::strerror(number) : std::string()) + ".";
}

namespace {

// The item's element in the binder of a project file; null when the file holds none for it.
// An item of the old format that the file keeps without a UUID (one is made at open) is
// found by its binder ID number.
const FMXmlElement* FindBinderElement(const FMXmlElement& list, const ZLSyncItem& item, bool byNumber)
{
    for (const FMXmlElement* element : list.GetChildren(Layout::kBinderItemElement)) {
        const auto* uuid = element->GetAttribute(Layout::kUuidAttribute);
        const auto* number = element->GetAttribute(Layout::kIdAttribute);
        if (uuid ? uuid->GetValue() == item.GetId()
                 : byNumber && number && FMLibrary::NumberText::IntOr0(number->GetValue()) == item.GetBinderId())
            return element;
        const FMXmlElement* children = element->GetChild(Layout::kChildrenElement);
        if (const FMXmlElement* found = children ? FindBinderElement(*children, item, byNumber) : nullptr)
            return found;
    }
    return nullptr;
}

}

std::string ZLScrivenerProject::TitleOnDisk(const ZLSyncItem& item) const
{
    // Read again only for a message: the file as last read or written is what Scrivener shows.
    ErrorReport ignored;
    const auto onDisk = FMLibrary::FMXmlDocument::Parse(fileOnDisk, ignored);
    const FMXmlElement* root = onDisk ? onDisk->GetRoot() : nullptr;
    const FMXmlElement* binder = root ? root->GetChild(Layout::kBinderElement) : nullptr;
    const FMXmlElement* element =
        binder ? FindBinderElement(*binder, item, formatVersion < Layout::kTypedFormatVersion) : nullptr;
    const FMXmlElement* title = element ? element->GetChild(Layout::kTitleElement) : nullptr;
    return title && !title->GetValue().empty() ? title->GetValue() : item.GetTitle();
}

ZLScrivenerProject::SaveResult ZLScrivenerProject::Refuse(std::string reason)
{
    saveFailure = std::move(reason);
    return SaveResult::Failed;
}

bool ZLScrivenerProject::Save()
{
    return SaveIfChanged() == SaveResult::Written;
}

void ZLScrivenerProject::Close()
{
    if (!lockWritten)
        return;
    const SaveResult saved = SaveIfChanged();
    if (saved == SaveResult::Failed) {
        const std::string message = std::string(kSaveFailedMessage) + "<br />" + saveFailure;
        if (gApplicationDelegate)
            gApplicationDelegate->Log(message);
        if (manager)
            manager->ProjectNotSaved(message);
    }
    // The lock goes last, once the project's files are written.
    ReportLockLeft(RemoveLockFile(), saved == SaveResult::Written);
}

void ZLScrivenerProject::CloseUnwritten()
{
    ReportLockLeft(RemoveLockFile(), false);
}

void ZLScrivenerProject::ReportLockLeft(int number, bool written) const
{
    if (number == 0)
        return;
    // A lock left behind shuts Scrivener and every later sync out of a project nobody has open,
    // so it is never left in silence.
    ReportRefusal(std::string(written ? "The project was saved, but its lock file " : "The project's lock file ") +
                  lockFilePath + " could not be removed: " + std::strerror(number) +
                  ".<br />Until it is removed, Scrivener and the next sync take the project to be open in another "
                  "application: remove it by hand once no application has the project open.");
}

void ZLScrivenerProject::ReportRefusal(const std::string& message) const
{
    if (gApplicationDelegate)
        gApplicationDelegate->Log(message);
    if (manager)
        manager->ReportSyncError(message, false);
}

bool ZLScrivenerProject::LockFileExists() const
{
    return !lockFilePath.empty() && Package::PathEntryExists(lockFilePath);
}

bool ZLScrivenerProject::FailLocked(ErrorReport& error) const
{
    error.Fail(15, kProjectLocked);
    error.details.push_back(lockFilePath);
    return false;
}

bool ZLScrivenerProject::WriteLockFile()
{
    return LockProblem().empty();
}

std::string ZLScrivenerProject::LockProblem()
{
    if (lockFilePath.empty() || LockFileExists())
        return kProjectLocked;
    ZLScrivenerFileAccess access(path);
    // A "Files" folder that links out of the package gets no lock written through it.
    switch (Package::InspectBelow(path, Layout::kFilesFolder)) {
    case Package::EntryState::Missing:
        return kNoFilesFolder;
    case Package::EntryState::Linked:
        return kLinkedFilesFolder;
    case Package::EntryState::Present:
        break;
    }
    if (!Package::CreateExclusiveFile(lockFilePath, Layout::kLockFileText)) {
        if (errno == EEXIST)
            return kProjectLocked;
        return "The selected project cannot be written to (" + std::string(std::strerror(errno)) +
               "), so it cannot be synced.<br />Please make sure the project is not read-only.";
    }
    lockWritten = true;
    return {};
}

int ZLScrivenerProject::RemoveLockFile()
{
    int number = 0;
    if (lockWritten) {
        ZLScrivenerFileAccess access(path);
        // unlink takes away a file or a link, never a folder someone put in its place. A lock
        // that is already gone is no lock left.
        if (unlink(lockFilePath.c_str()) != 0 && errno != ENOENT)
            number = errno;
    }
    lockWritten = false;
    return number;
}

// ---- Tables ---------------------------------------------------------------------------

void ZLScrivenerProject::ReadLabelsStatusesKeywords()
{
    if (rootElement)
        tables.ReadLabelsStatusesKeywords(*rootElement);
}

void ZLScrivenerProject::ReadKeyword(const FMXmlElement& keyword)
{
    tables.ReadKeyword(keyword);
}

void ZLScrivenerProject::ReadCustomMetaDataSettings(FMXmlElement& settings)
{
    tables.ReadCustomMetaDataSettings(settings, typedFields, [this](const std::string& key, const std::string& title) {
        SetFieldDisplayName(key, title);
    });
}

std::string ZLScrivenerProject::GetLabelName(int id) const
{
    return tables.GetLabelName(id);
}

std::string ZLScrivenerProject::GetStatusName(int id) const
{
    return tables.GetStatusName(id);
}

std::string ZLScrivenerProject::GetKeywordTitle(int id) const
{
    return tables.GetKeywordTitle(id);
}

int ZLScrivenerProject::GetLabelId(const std::string& labelName, bool create)
{
    return tables.GetLabelId(labelName, create);
}

int ZLScrivenerProject::GetStatusId(const std::string& statusName, bool create)
{
    return tables.GetStatusId(statusName, create);
}

int ZLScrivenerProject::GetKeywordId(const std::string& keywordTitle, bool create)
{
    return tables.GetKeywordId(keywordTitle, create);
}

std::string ZLScrivenerProject::GetListOptionName(const std::string& fieldId, int optionId) const
{
    return tables.GetListOptionName(fieldId, optionId);
}

int ZLScrivenerProject::GetListOptionId(const std::string& fieldId, const std::string& text, bool create)
{
    return tables.GetListOptionId(fieldId, text, create);
}

FMLibrary::FMColor ZLScrivenerProject::GetLabelColor(int label)
{
    return tables.GetLabelColor(label);
}

FMLibrary::FMColor ZLScrivenerProject::GetLabelColorForName(const std::string& labelName)
{
    return tables.GetLabelColorForName(labelName);
}

bool ZLScrivenerProject::IsMappableField(const std::string& key)
{
    return fieldDisplayNames.count(key) > 0;
}

int ZLScrivenerProject::GetFieldType(const std::string& key)
{
    return tables.GetFieldType(key);
}

bool ZLScrivenerProject::FieldShowsTime(const std::string& key)
{
    return tables.FieldShowsTime(key);
}

// ---- Synopsis files -------------------------------------------------------------------

std::string ZLScrivenerProject::ItemFolder(const ZLSyncItem& item) const
{
    if (formatVersion < Layout::kTypedFormatVersion)
        return std::string(Layout::kDocsFolder);
    // Only a Guid names a folder: any other id could lead out of the package.
    if (!Package::IsGuidText(item.GetId()))
        return {};
    return std::string(Layout::kDataFolder) + "/" + item.GetId();
}

std::string ZLScrivenerProject::SynopsisFile(const ZLSyncItem& item, bool lookInOldPlace) const
{
    const std::string folder = ItemFolder(item);
    if (folder.empty())
        return {};
    if (formatVersion >= Layout::kTypedFormatVersion)
        return folder + "/" + std::string(Layout::kSynopsisFile);
    const std::string fileName = FMLibrary::IntToString(static_cast<int>(item.GetBinderId())) +
                                 std::string(Layout::kSynopsisSuffix);
    const std::string current = folder + "/" + fileName;
    if (!lookInOldPlace || Package::PathEntryExists(Join(path, current)))
        return current;
    const std::string old = std::string(Layout::kFilesFolder) + "/" + fileName;
    return gFileSystemDelegate->FileExists(Join(path, old)) ? old : current;
}

Package::EntryState ZLScrivenerProject::InspectFolder(const std::string& folder) const
{
    const std::string_view data = Layout::kDataFolder;
    if (itemFolders && folder.size() > data.size() + 1 && folder.compare(0, data.size(), data) == 0 &&
        folder[data.size()] == '/' && folder.find('/', data.size() + 1) == std::string::npos)
        return itemFolders->StateOf(folder.substr(data.size() + 1));
    return Package::InspectBelow(path, folder);
}

void ZLScrivenerProject::EnsureItemFolder(ZLSyncItem* item)
{
    if (!item || path.empty())
        return;
    const std::string folder = ItemFolder(*item);
    if (folder.empty())
        return;
    ZLScrivenerFileAccess access(path);
    // Only a missing folder is made, and only below folders that are no links.
    if (Package::InspectBelow(path, folder) != Package::EntryState::Missing)
        return;
    gFileSystemDelegate->CreateDirectories(Join(path, folder));
}

std::string ZLScrivenerProject::GetSynopsisPath(ZLSyncItem* item, bool lookInOldPlace)
{
    if (!item || path.empty())
        return {};
    const std::string file = SynopsisFile(*item, lookInOldPlace);
    return file.empty() ? std::string() : Join(path, file);
}

std::string ZLScrivenerProject::ReadSynopsis(ZLSyncItem* item)
{
    if (!item || path.empty())
        return {};
    ZLScrivenerFileAccess access(path);
    const std::string file = SynopsisFile(*item, true);
    // The folders on the way are walked; the file itself is opened refusing a link.
    if (file.empty() || InspectFolder(FMLibrary::GetParentPath(file)) != Package::EntryState::Present)
        return {};
    std::string text;
    Package::ReadPlainFile(Join(path, file), text);
    return text;
}

void ZLScrivenerProject::WriteSynopsis(ZLSyncItem* item, const std::string& text)
{
    if (!item || path.empty())
        return;
    ZLScrivenerFileAccess access(path);
    std::string file;
    if (SynopsisPlace(*item, text, file) && !file.empty())
        FMLibrary::WriteFileSafely(Join(path, file), text);
}

bool ZLScrivenerProject::SynopsisPlace(const ZLSyncItem& item, const std::string& text, std::string& file) const
{
    file = SynopsisFile(item, true);
    // An item whose id names no place in the package has no synopsis file to write.
    if (file.empty())
        return true;
    const Package::EntryState state = Package::InspectBelow(path, file);
    // An empty synopsis empties the file that holds one and makes none where there is none.
    if (state == Package::EntryState::Missing && text.empty()) {
        file.clear();
        return true;
    }
    return state != Package::EntryState::Linked &&
           (state != Package::EntryState::Present || gFileSystemDelegate->IsRegularFile(Join(path, file)));
}

void ZLScrivenerProject::QueueSynopsis(ZLSyncItem* item, const std::string& text)
{
    if (item)
        queuedSynopses[item->GetId()] = text;
}

// ---- Binder operations -------------------------------------------------------------------
// Every operation changes the item tree and the element tree together, in memory only; the
// next save writes the binder. An id that names no item changes nothing.

namespace {

const char* const kNone = "None";
const char* const kNewCustomField = "New Custom Field";

FMXmlElement* ElementOf(const ZLSyncItem* item)
{
    const auto* document = dynamic_cast<const ZLScrivenerDocument*>(item);
    return document ? document->GetElement() : nullptr;
}

// Position of the element among its parent's children; -1 when it is not there.
int ElementIndex(const FMXmlElement& list, const FMXmlElement* element)
{
    const auto& children = list.GetChildren();
    for (size_t index = 0; index < children.size(); ++index) {
        if (children[index].get() == element)
            return static_cast<int>(index);
    }
    return -1;
}

bool IsWithin(const ZLSyncItem* candidate, const ZLSyncItem* ancestor)
{
    for (const ZLSyncItem* item = candidate; item; item = item->GetParent()) {
        if (item == ancestor)
            return true;
    }
    return false;
}

void AddChoices(ZLSyncProject::FieldOptions& options, const ZLScrivenerTables::FieldList& fields)
{
    for (const ZLScrivenerCustomField& field : fields)
        options.emplace_back(field.id, field.title);
}

ZLSyncProject::FieldOptions Choices(std::initializer_list<const char*> plain)
{
    ZLSyncProject::FieldOptions options;
    for (const char* text : plain)
        options.emplace_back(text, text);
    return options;
}

std::string JsonText(const Json::Value& object, const char* key)
{
    const Json::Value& value = object[key];
    return value.isString() ? value.asString() : std::string();
}

int JsonInt(const Json::Value& object, const char* key)
{
    const Json::Value& value = object[key];
    return value.isInt() ? value.asInt() : 0;
}

}

std::unique_ptr<ZLSyncSettings> ZLScrivenerProject::CreateDefaultSettings()
{
    // A project seen for the first time maps its titles and labels.
    return ZLSyncSettings::Create({{"Title", "title"}, {"Label", "color"}}, "yyyy-mm-dd", true);
}

void ZLScrivenerProject::SetItemTitle(ZLSyncItem* item, const std::string& itemTitle)
{
    // The same title again is no change: an untouched project is never written.
    if (!item || (item->GetTitle() == itemTitle && item->GetProperties().count("Title")))
        return;
    if (const std::string refusal = CheckItemValue(item, "Title", itemTitle); !refusal.empty()) {
        ReportRefusal(refusal);
        return;
    }
    item->SetTitle(itemTitle);
    MarkChanged();
}

void ZLScrivenerProject::SetItemProperty(ZLSyncItem* item, const std::string& key, const std::string& value)
{
    if (!item)
        return;
    const auto properties = item->GetProperties();
    const auto found = properties.find(key);
    if (found != properties.end() && found->second == value)
        return;
    if (const std::string refusal = CheckItemValue(item, key, value); !refusal.empty()) {
        ReportRefusal(refusal);
        return;
    }
    item->SetProperty(key, value);
    MarkChanged();
}

std::string ZLScrivenerProject::CheckItemValue(ZLSyncItem* item, const std::string& key, const std::string& value)
{
    const std::string refusal = GetValueRefusal(key, value);
    if (refusal.empty())
        return {};
    const std::string field = GetFieldDisplayName(key).empty() ? key : GetFieldDisplayName(key);
    const std::string itemName = item ? "the item \"" + FMLibrary::SanitizeUtf8(item->GetTitle()) + "\"" : "a new item";
    const std::string why = FMLibrary::XmlTextNeedsRepair(value) ? std::string("it holds ") + kUnholdable : refusal;
    return "The " + FMLibrary::SanitizeUtf8(field) + " of " + itemName + " was not written: " + why + ".";
}

std::string ZLScrivenerProject::GetValueRefusal(const std::string& key, const std::string& value)
{
    // The project file would refuse the whole save for it; the synopsis file would hold bytes
    // Scrivener cannot read.
    if (FMLibrary::XmlTextNeedsRepair(value))
        return FMLibrary::IsValidUtf8(value) ? "it holds a control character" : "it holds broken UTF-8";
    // A date field's value is read back cut to its date (and time): a longer one, such as a
    // year past 9999, would come back another.
    if (GetFieldType(key) == Layout::kDateField && value.size() > tables.DateFieldLength(key))
        return "it is longer than a date field keeps";
    return {};
}

int ZLScrivenerProject::NextBinderId()
{
    if (maxBinderId < INT32_MAX)
        ++maxBinderId;
    return maxBinderId;
}

void ZLScrivenerProject::InsertItem(std::unique_ptr<ZLSyncItem> item, std::unique_ptr<FMXmlElement> element,
                                    const std::string& parentId, int index)
{
    if (ZLSyncItem* parent = FindItem(parentId)) {
        parent->InsertChild(std::move(item), std::move(element), index);
        return;
    }
    InsertRootItem(std::move(item), std::move(element), index);
}

void ZLScrivenerProject::InsertRootItem(std::unique_ptr<ZLSyncItem> item, std::unique_ptr<FMXmlElement> element,
                                       int index)
{
    if (!item || !element || !binderElement)
        return;
    item->SetParent(nullptr);
    MarkChanged();
    if (index < 0 || index >= static_cast<int>(rootItems.size())) {
        rootItems.push_back(item.get());
        ownedRootItems.push_back(std::move(item));
        binderElement->AddChild(std::move(element));
        return;
    }
    // Before the element of the root item now at that place: elements that are no item
    // (skipped when read) keep their place.
    binderElement->InsertChild(std::move(element), ElementIndex(*binderElement, ElementOf(rootItems[index])));
    rootItems.insert(rootItems.begin() + index, item.get());
    ownedRootItems.insert(ownedRootItems.begin() + index, std::move(item));
}

std::pair<std::unique_ptr<FMXmlElement>, std::unique_ptr<ZLSyncItem>> ZLScrivenerProject::DetachRootItem(ZLSyncItem* item)
{
    if (!item || item->GetParent() || !binderElement)
        return {};
    const auto found = std::find(rootItems.begin(), rootItems.end(), item);
    if (found == rootItems.end())
        return {};
    const size_t index = static_cast<size_t>(found - rootItems.begin());
    rootItems.erase(found);
    std::unique_ptr<ZLSyncItem> owned = std::move(ownedRootItems[index]);
    ownedRootItems.erase(ownedRootItems.begin() + static_cast<std::ptrdiff_t>(index));
    MarkChanged();
    return {binderElement->RemoveChild(ElementOf(item)), std::move(owned)};
}

std::pair<std::unique_ptr<FMXmlElement>, std::unique_ptr<ZLSyncItem>> ZLScrivenerProject::DetachItem(ZLSyncItem* item)
{
    FMXmlElement* element = ElementOf(item);
    if (!element || !element->GetParent())
        return {};
    ZLSyncItem* parent = item->GetParent();
    // Only an item whose element sits where its place in the tree says is taken out, so that
    // the item and its element always travel together.
    FMXmlElement* expected = parent ? ElementOf(parent) : binderElement;
    if (parent && expected)
        expected = expected->GetChild(Layout::kChildrenElement);
    if (!expected || element->GetParent() != expected)
        return {};
    MarkChanged();
    return parent ? parent->RemoveChild(item) : DetachRootItem(item);
}

void ZLScrivenerProject::CreateItemAt(const PropertyMap& properties, const std::string& parentId, int index,
                                      ItemCompletion completion)
{
    if (!binderElement)
        return;
    // A value the project file cannot hold is left out of the new item, with a report.
    PropertyMap holdable;
    for (const auto& [key, value] : properties) {
        if (const std::string refusal = CheckItemValue(nullptr, key, value); !refusal.empty())
            ReportRefusal(refusal);
        else
            holdable[key] = value;
    }
    auto element = FMXmlElement::Create(Layout::kBinderItemElement);
    const int number = NextBinderId();
    const std::string id = FMLibrary::Guid::NewGuidString();
    std::unique_ptr<ZLScrivenerDocument> item = ZLScrivenerDocument::Create(id, number, holdable, element.get());
    item->SetType("document");
    itemsById[id] = item.get();
    InsertItem(std::move(item), std::move(element), parentId, index);
    MarkChanged();
    if (completion)
        completion(id);
}

void ZLScrivenerProject::CreateItem(const PropertyMap& properties, const std::string& parentId,
                                    ItemCompletion completion)
{
    const ZLSyncItem* parent = FindItem(parentId);
    // Last among a parent's children; at the root before the last item, normally the trash.
    const int index = parent ? static_cast<int>(parent->GetChildren().size()) : static_cast<int>(rootItems.size()) - 1;
    CreateItemAt(properties, parentId, index, std::move(completion));
}

void ZLScrivenerProject::CreateFolder(const PropertyMap& properties, const std::string& parentId,
                                      ItemCompletion completion)
{
    std::string made;
    CreateItem(properties, parentId, [&made](const std::string& id) { made = id; });
    if (ZLSyncItem* folder = FindItem(made))
        folder->SetType("folder");
    if (completion && !made.empty())
        completion(made);
}

void ZLScrivenerProject::RestoreItem(const std::string& id, int number, const std::string& parentId, int index,
                                     const std::string& itemType, const PropertyMap& itemProperties)
{
    // An id still in use would leave two items answering to it.
    if (id.empty() || FindItem(id) || !binderElement)
        return;
    auto element = FMXmlElement::Create(Layout::kBinderItemElement);
    std::unique_ptr<ZLScrivenerDocument> item = ZLScrivenerDocument::Create(id, number, itemProperties, element.get());
    item->SetType(itemType);
    itemsById[id] = item.get();
    InsertItem(std::move(item), std::move(element), parentId, index);
    MarkChanged();
}

void ZLScrivenerProject::MoveItem(const std::string& id, const std::string& parentId, int index)
{
    ZLSyncItem* item = FindItem(id);
    if (!item || IsSpecialItem(id) || IsSpecialItem(item->GetId()))
        return;
    ZLSyncItem* parent = FindItem(parentId);
    // Under itself or one of its own descendants the item would leave the tree.
    if (parent && IsWithin(parent, item))
        return;
    auto [element, owned] = DetachItem(item);
    if (!element || !owned)
        return;
    if (parent)
        parent->InsertChild(std::move(owned), std::move(element), index);
    else
        InsertRootItem(std::move(owned), std::move(element), index);
}

void ZLScrivenerProject::MoveItemToTrash(const std::string& id)
{
    MoveItem(id, trashFolderId, -1);
}

void ZLScrivenerProject::RestoreFromTrash(const std::string& id, const std::string& parentId, int index)
{
    MoveItem(id, parentId, index);
}

void ZLScrivenerProject::DeleteItem(const std::string& id)
{
    ZLSyncItem* item = FindItem(id);
    if (!item || IsSpecialItem(id) || IsSpecialItem(item->GetId()))
        return;
    auto [element, owned] = DetachItem(item);
    if (!owned)
        return;
    // No id of the subtree may stay usable once its items are gone.
    std::vector<const ZLSyncItem*> pending{owned.get()};
    while (!pending.empty()) {
        const ZLSyncItem* current = pending.back();
        pending.pop_back();
        const auto found = itemsById.find(current->GetId());
        if (found != itemsById.end() && found->second == current)
            itemsById.erase(found);
        if (inboxItem == current)
            inboxItem = nullptr;
        for (const ZLSyncItem* child : current->GetChildren())
            pending.push_back(child);
    }
    owned.reset();
    element.reset();
}

ZLSyncItem* ZLScrivenerProject::GetItemLocation(const std::string& id, std::string& parentId, int& index)
{
    return LocateItem(id, parentId, index);
}

bool ZLScrivenerProject::IsSpecialItem(const std::string& id)
{
    return !id.empty() && (id == draftFolderId || id == researchFolderId || id == trashFolderId);
}

bool ZLScrivenerProject::IsLinkableItem(const std::string& id)
{
    return !IsSpecialItem(id);
}

ZLSyncItem* ZLScrivenerProject::CreateInboxItem()
{
    if (!ownBlockElement)
        return nullptr;
    std::string made;
    CreateFolder({{"Title", "Inbox"}}, "-1", [this, &made](const std::string& id) {
        ownBlockElement->GetOrAddChild(Layout::kSyncInboxElement)->SetValue(id);
        made = id;
    });
    return FindItem(made);
}

std::string ZLScrivenerProject::ItemContentFile(const ZLSyncItem& item) const
{
    if (formatVersion >= Layout::kTypedFormatVersion) {
        const std::string folder = ItemFolder(item);
        return folder.empty() ? std::string() : Join(path, folder + "/content.rtf");
    }
    const std::string fileName = FMLibrary::IntToString(static_cast<int>(item.GetBinderId())) + ".rtf";
    const std::string current = Join(path, std::string(Layout::kDocsFolder) + "/" + fileName);
    if (gFileSystemDelegate->FileExists(current))
        return current;
    return Join(path, std::string(Layout::kFilesFolder) + "/" + fileName);
}

std::string ZLScrivenerProject::GetItemFullPath(ZLSyncItem* item)
{
    if (!item || path.empty())
        return {};
    ZLScrivenerFileAccess access(path);
    const std::string file = ItemContentFile(*item);
    return !file.empty() && gFileSystemDelegate->FileExists(file) ? "file://" + file : std::string();
}

std::string ZLScrivenerProject::GetItemOpenUrl(ZLSyncItem* item)
{
    if (!item)
        return {};
    const std::string itemId = formatVersion < Layout::kTypedFormatVersion
                                   ? FMLibrary::IntToString(static_cast<int>(item->GetBinderId()))
                                   : item->GetId();
    return "x-scrivener-item://" + path + "?id=" + itemId;
}

// ---- Field choices and settings from the page -------------------------------------------

ZLSyncProject::FieldOptions ZLScrivenerProject::GetTitleFieldOptions(const std::string&, const std::string&)
{
    FieldOptions options = Choices({kNone, kNewCustomField, "Title"});
    AddChoices(options, tables.GetTextFields());
    return options;
}

ZLSyncProject::FieldOptions ZLScrivenerProject::GetColorFieldOptions(const std::string&, const std::string&)
{
    FieldOptions options = Choices({kNone, kNewCustomField});
    options.emplace_back("Label", GetFieldDisplayName("Label"));
    AddChoices(options, tables.GetTextFields());
    return options;
}

ZLSyncProject::FieldOptions ZLScrivenerProject::GetTextFieldOptions(const std::string&, const std::string&)
{
    FieldOptions options = Choices({kNone, kNewCustomField, "Title"});
    options.emplace_back("Label", GetFieldDisplayName("Label"));
    options.emplace_back("Status", GetFieldDisplayName("Status"));
    AddChoices(options, tables.GetTextFields());
    return options;
}

ZLSyncProject::FieldOptions ZLScrivenerProject::GetNumberFieldOptions(const std::string&, const std::string&)
{
    FieldOptions options = Choices({kNone, kNewCustomField});
    AddChoices(options, tables.GetTextFields());
    return options;
}

ZLSyncProject::FieldOptions ZLScrivenerProject::GetBooleanFieldOptions(const std::string&, const std::string&)
{
    FieldOptions options = Choices({kNone, kNewCustomField});
    AddChoices(options, tables.GetCheckboxFields());
    AddChoices(options, tables.GetTextFields());
    return options;
}

ZLSyncProject::FieldOptions ZLScrivenerProject::GetListFieldOptions(const std::string&, const std::string&)
{
    FieldOptions options = Choices({kNone, kNewCustomField});
    if (typedFields)
        AddChoices(options, tables.GetListFields());
    AddChoices(options, tables.GetTextFields());
    return options;
}

ZLSyncProject::FieldOptions ZLScrivenerProject::GetNotesFieldOptions(const std::string&, const std::string&)
{
    FieldOptions options = Choices({kNone, kNewCustomField, "Synopsis"});
    AddChoices(options, tables.GetWrappingTextFields());
    return options;
}

ZLSyncProject::FieldOptions ZLScrivenerProject::GetTagsFieldOptions(const std::string&, const std::string&)
{
    return Choices({kNone, "Keywords"});
}

ZLSyncProject::FieldOptions ZLScrivenerProject::GetLinksFieldOptions(const std::string&, const std::string&)
{
    return Choices({kNone, "External Links"});
}

ZLSyncProject::FieldOptions ZLScrivenerProject::GetDateFieldOptions(bool gregorianAbsolute, const std::string&,
                                                                    const std::string&)
{
    FieldOptions options = Choices({kNone, kNewCustomField});
    if (typedFields && gregorianAbsolute)
        AddChoices(options, tables.GetDateFields());
    AddChoices(options, tables.GetTextFields());
    return options;
}

ZLSyncProject::FieldOptions ZLScrivenerProject::GetMultiEntityRoleFieldOptions(const std::string&, const std::string&)
{
    FieldOptions options = Choices({kNone, kNewCustomField});
    AddChoices(options, tables.GetWrappingTextFields());
    return options;
}

ZLSyncProject::FieldOptions ZLScrivenerProject::GetEntityRoleFieldOptions(const std::string&, const std::string&)
{
    FieldOptions options = Choices({kNone, kNewCustomField});
    AddChoices(options, tables.GetTextFields());
    AddChoices(options, tables.GetWrappingTextFields());
    AddChoices(options, tables.GetListFields());
    return options;
}

std::unique_ptr<ZLSyncSettings> ZLScrivenerProject::CreateSettingsFromJson(const Json::Value& json)
{
    ZLSyncSettings::MappingTable mapping;
    // The page's answer is outside input: only rows that are objects with a text value count.
    const Json::Value fields = json.isObject() ? json["fields"] : Json::Value();
    if (fields.isArray()) {
        for (const Json::Value& row : fields) {
            if (!row.isObject() || !row["value"].isString())
                continue;
            const std::string value = row["value"].asString();
            if (value == kNone)
                continue;
            std::string projectField;
            if (value == kNewCustomField) {
                projectField = CreateCustomField(JsonText(row, "displayName"), JsonInt(row, "type"));
                if (projectField.empty())
                    continue;
            } else {
                projectField = value;
                const auto titled = [&value](const ZLScrivenerCustomField& field) { return field.title == value; };
                const auto& wrapping = tables.GetWrappingTextFields();
                const auto& text = tables.GetTextFields();
                if (auto found = std::find_if(wrapping.begin(), wrapping.end(), titled); found != wrapping.end())
                    projectField = found->id;
                else if (auto plain = std::find_if(text.begin(), text.end(), titled); plain != text.end())
                    projectField = plain->id;
            }
            mapping[projectField] = JsonText(row, "name");
        }
    }
    const Json::Value autoIgnore = json.isObject() ? json["autoIgnoreNonText"] : Json::Value();
    return ZLSyncSettings::Create(mapping, "%d %b %Y", autoIgnore.isBool() && autoIgnore.asBool());
}

std::string ZLScrivenerProject::CreateCustomField(const std::string& displayName, int kind)
{
    if (!rootElement)
        return {};
    if (FMLibrary::XmlTextNeedsRepair(displayName)) {
        ReportRefusal("The custom field \"" + FMLibrary::SanitizeUtf8(displayName) +
                      "\" was not made: its name holds " + kUnholdable + ".");
        return {};
    }
    FMXmlElement* settings = rootElement->GetOrAddChild(Layout::kCustomMetaDataSettingsElement);
    std::string base = "zell" + displayName;
    base.erase(std::remove(base.begin(), base.end(), ' '), base.end());
    std::set<std::string> taken(reservedFieldIds.begin(), reservedFieldIds.end());
    for (const FMXmlElement* field : settings->GetChildren(Layout::kMetaDataFieldElement)) {
        if (const auto* idAttribute = field->GetAttribute(Layout::kIdAttribute))
            taken.insert(idAttribute->GetValue());
    }
    std::string fieldId = base;
    for (int counter = 1; taken.count(fieldId); ++counter)
        fieldId = base + FMLibrary::IntToString(counter);

    ZLScrivenerCustomField field;
    field.id = fieldId;
    field.title = "Event " + displayName;
    field.element = settings->AddChild(Layout::kMetaDataFieldElement);
    field.element->AddAttribute(Layout::kIdAttribute, fieldId);
    const bool wraps = kind == 6 || kind == 8;
    if (typedFields) {
        field.element->AddChild(Layout::kTitleElement, field.title);
        if (kind == 2) {
            field.element->AddAttribute(Layout::kTypeAttribute, std::string("Date"));
            field.element->AddAttribute(Layout::kDateTypeAttribute, std::string("Long+Time"));
            field.element->AddAttribute(Layout::kAbsoluteAttribute, std::string("Yes"));
            field.kind = Layout::kDateField;
            field.showsTime = true;
        } else if (kind == 5) {
            field.element->AddAttribute(Layout::kTypeAttribute, std::string("Checkbox"));
            field.kind = Layout::kCheckboxField;
        } else if (kind == 9 || kind == 11) {
            field.element->AddAttribute(Layout::kTypeAttribute, std::string("List"));
            field.element->AddChild(Layout::kListOptionsElement)->AddAttribute("None", std::string("None"));
            field.kind = Layout::kListField;
        } else {
            field.element->AddAttribute(Layout::kTypeAttribute, std::string("Text"));
            field.element->AddAttribute(Layout::kWrapsAttribute, std::string(wraps ? "Yes" : "No"));
            field.wraps = wraps;
        }
    } else {
        field.element->SetValue(field.title);
        if (wraps)
            field.element->AddAttribute(Layout::kWrapsAttribute, std::string("Yes"));
        field.wraps = wraps;
    }
    SetFieldDisplayName(fieldId, field.title);
    tables.AddCustomField(std::move(field));
    MarkChanged();
    return fieldId;
}
