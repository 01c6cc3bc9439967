#include "Sync/Scrivener/ZLScrivenerProject.h"

#include <unistd.h>

#include <charconv>
#include <cmath>

#include "Library/DateTimeStamp.h"
#include "Library/ErrorReport.h"
#include "Library/FMDataNumberText.h"
#include "Library/FMSafeFile.h"
#include "Library/FMStringUtilities.h"
#include "Library/FMXmlDocument.h"
#include "Library/FMXmlElement.h"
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
const char* const kProjectLocked =
    "The selected project is currently open in another application.<br />If the problem persists, please open "
    "and close the project in Scrivener.";
const char* const kProjectCorrupt =
    "The selected project appears to be corrupt and could not be opened.<br />If the problem persists, please "
    "open and close the project in Scrivener.";
const char* const kProjectInvalid =
    "The selected project does not appear to be a valid Scrivener 2.0 project.<br />If the problem persists, "
    "please open and close the project in Scrivener.";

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
        return error.Fail(15, kProjectLocked);

    if (!LocateProjectFile(projectPath, error))
        return false;
    if (!gFileSystemDelegate->FileExists(scrivxPath))
        return error.Fail(14, kProjectGone);

    lockFilePath = Join(path, Layout::kLockFile);
    ZLScrivenerFileAccess access(path);
    if (!WriteLockFile())
        return error.Fail(15, kProjectLocked);

    savedStamp = Package::StampOf(scrivxPath);
    ErrorReport loadError;
    xmlDocument = FMLibrary::FMXmlDocument::LoadFile(scrivxPath, loadError);
    if (!xmlDocument) {
        RemoveLockFile();
        return error.Fail(17, kProjectCorrupt);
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
    ReadBinder();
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
    uniqueId = uniqueIdElement->GetValue();
    if (uniqueId.empty()) {
        const FMXmlElement* syncName = ownBlockElement->GetChild(Layout::kSyncNameElement);
        // An empty name would key every such project's sync data alike: a new id instead.
        uniqueId = syncName && !syncName->GetValue().empty() ? syncName->GetValue()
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
        return SaveResult::Failed;
    ZLScrivenerFileAccess access(path);
    for (ZLSyncItem* item : rootItems)
        item->UpdateXmlElement(this);
    if (tables.TakeChanged())
        changed = true;
    if (!changed)
        return SaveResult::Unchanged;
    // Another program wrote the file since we read or wrote it: its work is not overwritten.
    if (Package::StampOf(scrivxPath) != savedStamp)
        return SaveResult::Failed;

    const std::string now = FMLibrary::DateTimeStamp().ToString();
    ownBlockElement->GetOrAddChild(Layout::kLastSyncDateElement)->SetValue(now);
    rootElement->GetOrAddAttribute(Layout::kModIdAttribute)->SetValue(FMLibrary::Guid::NewGuidString());
    rootElement->GetOrAddAttribute(Layout::kVersionAttribute)->SetValue(VersionText(formatVersion));
    rootElement->GetOrAddAttribute(Layout::kCreatorAttribute)->SetValue(gApplicationDelegate->GetAppNameAndVersion());
    rootElement->GetOrAddAttribute(Layout::kModifiedAttribute)->SetValue(now);
    rootElement->GetOrAddAttribute(Layout::kDeviceAttribute)->SetValue(gApplicationDelegate->GetHostName());

    // The backup of the file as it stands comes first; without it the file is not replaced.
    // Its folder must be the package's own (a link at the backup itself is replaced).
    if (Package::InspectBelow(path, Layout::kFilesFolder) != Package::EntryState::Present ||
        !Package::WriteBackup(scrivxPath, Join(path, Layout::kBinderBackup)))
        return SaveResult::Failed;
    ErrorReport writeError;
    if (!xmlDocument->SaveFile(scrivxPath, writeError))
        return SaveResult::Failed;
    changed = false;
    savedStamp = Package::StampOf(scrivxPath);
    return SaveResult::Written;
}

bool ZLScrivenerProject::Save()
{
    return SaveIfChanged() == SaveResult::Written;
}

void ZLScrivenerProject::Close()
{
    if (!lockWritten)
        return;
    if (SaveIfChanged() == SaveResult::Failed) {
        if (gApplicationDelegate)
            gApplicationDelegate->Log(kSaveFailedMessage);
        if (manager)
            manager->ReportSyncError(kSaveFailedMessage, false);
    }
    RemoveLockFile();
}

bool ZLScrivenerProject::LockFileExists() const
{
    return !lockFilePath.empty() && Package::PathEntryExists(lockFilePath);
}

bool ZLScrivenerProject::WriteLockFile()
{
    if (lockFilePath.empty() || LockFileExists())
        return false;
    ZLScrivenerFileAccess access(path);
    // A "Files" folder that links out of the package gets no lock written through it.
    if (Package::InspectBelow(path, Layout::kFilesFolder) != Package::EntryState::Present)
        return false;
    if (!Package::CreateExclusiveFile(lockFilePath, Layout::kLockFileText))
        return false;
    lockWritten = true;
    return true;
}

void ZLScrivenerProject::RemoveLockFile()
{
    if (lockWritten) {
        ZLScrivenerFileAccess access(path);
        // unlink takes away a file or a link, never a folder someone put in its place.
        unlink(lockFilePath.c_str());
    }
    lockWritten = false;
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
    if (file.empty() || Package::InspectBelow(path, FMLibrary::GetParentPath(file)) != Package::EntryState::Present)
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
    const std::string file = SynopsisFile(*item, true);
    if (file.empty())
        return;
    const Package::EntryState state = Package::InspectBelow(path, file);
    // An empty synopsis empties the file that holds one and makes none where there is none.
    if (state == Package::EntryState::Linked || (state == Package::EntryState::Missing && text.empty()))
        return;
    if (state == Package::EntryState::Present && !gFileSystemDelegate->IsRegularFile(Join(path, file)))
        return;
    FMLibrary::WriteFileSafely(Join(path, file), text);
}

// ---- Binder items, field options and settings -------------------------------------------
// Opening and saving need only what follows to read items; creating, moving and offering
// fields come with the binder operations.

std::unique_ptr<ZLSyncSettings> ZLScrivenerProject::CreateDefaultSettings()
{
    // A project seen for the first time maps its titles and labels.
    return ZLSyncSettings::Create({{"Title", "title"}, {"Label", "color"}}, "yyyy-mm-dd", true);
}

void ZLScrivenerProject::SetItemTitle(ZLSyncItem* item, const std::string& itemTitle)
{
    if (!item)
        return;
    item->SetTitle(itemTitle);
    MarkChanged();
}

void ZLScrivenerProject::SetItemProperty(ZLSyncItem* item, const std::string& key, const std::string& value)
{
    if (!item)
        return;
    item->SetProperty(key, value);
    MarkChanged();
}

void ZLScrivenerProject::RestoreItem(const std::string&, int, const std::string&, int, const std::string&,
                                     const PropertyMap&)
{
}

void ZLScrivenerProject::CreateItemAt(const PropertyMap&, const std::string&, int, ItemCompletion) {}

void ZLScrivenerProject::CreateItem(const PropertyMap&, const std::string&, ItemCompletion) {}

void ZLScrivenerProject::CreateFolder(const PropertyMap&, const std::string&, ItemCompletion) {}

void ZLScrivenerProject::MoveItem(const std::string&, const std::string&, int) {}

void ZLScrivenerProject::MoveItemToTrash(const std::string&) {}

void ZLScrivenerProject::RestoreFromTrash(const std::string&, const std::string&, int) {}

void ZLScrivenerProject::DeleteItem(const std::string&) {}

ZLSyncItem* ZLScrivenerProject::GetItemLocation(const std::string&, std::string&, int&)
{
    return nullptr;
}

std::unique_ptr<ZLSyncSettings> ZLScrivenerProject::CreateSettingsFromJson(const Json::Value&)
{
    return nullptr;
}

#define ZL_NO_FIELD_OPTIONS(Name)                                                                    \
    ZLSyncProject::FieldOptions ZLScrivenerProject::Name(const std::string&, const std::string&)   \
    {                                                                                                \
        return {};                                                                                   \
    }
ZL_NO_FIELD_OPTIONS(GetTitleFieldOptions)
ZL_NO_FIELD_OPTIONS(GetColorFieldOptions)
ZL_NO_FIELD_OPTIONS(GetTextFieldOptions)
ZL_NO_FIELD_OPTIONS(GetNumberFieldOptions)
ZL_NO_FIELD_OPTIONS(GetBooleanFieldOptions)
ZL_NO_FIELD_OPTIONS(GetListFieldOptions)
ZL_NO_FIELD_OPTIONS(GetNotesFieldOptions)
ZL_NO_FIELD_OPTIONS(GetTagsFieldOptions)
ZL_NO_FIELD_OPTIONS(GetLinksFieldOptions)
ZL_NO_FIELD_OPTIONS(GetMultiEntityRoleFieldOptions)
ZL_NO_FIELD_OPTIONS(GetEntityRoleFieldOptions)
#undef ZL_NO_FIELD_OPTIONS

ZLSyncProject::FieldOptions ZLScrivenerProject::GetDateFieldOptions(bool, const std::string&, const std::string&)
{
    return {};
}

bool ZLScrivenerProject::IsSpecialItem(const std::string& id)
{
    return !id.empty() && (id == draftFolderId || id == researchFolderId || id == trashFolderId);
}

bool ZLScrivenerProject::IsLinkableItem(const std::string& id)
{
    return !IsSpecialItem(id);
}

std::string ZLScrivenerProject::GetItemFullPath(ZLSyncItem*)
{
    return {};
}

std::string ZLScrivenerProject::GetItemOpenUrl(ZLSyncItem*)
{
    return {};
}

ZLSyncItem* ZLScrivenerProject::CreateInboxItem()
{
    return nullptr;
}
