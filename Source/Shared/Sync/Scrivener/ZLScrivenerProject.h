#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Sync/Scrivener/ZLScrivenerCustomField.h"
#include "Sync/Scrivener/ZLScrivenerPackage.h"
#include "Sync/Scrivener/ZLScrivenerTables.h"
#include "Sync/ZLSyncProject.h"

namespace FMLibrary {
class FMXmlDocument;
class FMXmlElement;
}

// A Scrivener project on disk: a ".scriv" package with one ".scrivx" project file. While open
// the project holds its own lock file in the package and keeps the project file in memory;
// every sync change edits that copy (synopses wait beside it), and Save writes it back through
// the safe-save path, only when something changed, and all or nothing: only when no other
// program wrote the file meanwhile and the file read could be given back as it was.
class ZLScrivenerProject : public ZLSyncProject {
public:
    // The project opened at the path, or null with the report saying why.
    static std::unique_ptr<ZLScrivenerProject> Create(ZLSyncManager* manager, const std::string& path,
                                                      ErrorReport& error);

    explicit ZLScrivenerProject(ZLSyncManager* manager);
    // Removes this program's lock when Close did not run; never saves.
    ~ZLScrivenerProject() override;

    bool Open(const std::string& projectPath, ErrorReport& error) override;
    // The in-memory file stays the truth while open: nothing is read again.
    bool Refresh() override;
    // True when the project file was written.
    bool Save() override;
    // Saves and gives up the lock; a failed save is reported to the manager, which takes back
    // what the sync counted as written. A lock that cannot be removed is reported as well,
    // naming the file and the system's reason: until it goes, Scrivener and the next sync
    // take the project to be open elsewhere.
    void Close() override;
    // Gives up the lock without saving (only under its own lock does a project save), reporting
    // a lock that cannot be removed as Close does.
    void CloseUnwritten() override;

    bool WriteLockFile();
    // Removes this program's lock; the system's error number when it is still there, 0 when it
    // is gone (or was never this program's).
    int RemoveLockFile();
    bool LockFileExists() const;
    float GetFormatVersion() const { return static_cast<float>(formatVersion); }

    // Something in the in-memory file must reach the disk with the next save. Every edit of
    // the file (items, binder, own block) marks it; the tables mark their own additions. An
    // unmarked project is never written, so opening and closing it changes no byte.
    void MarkChanged() { changed = true; }

    // Tables (labels, statuses, keywords, custom fields).
    void ReadLabelsStatusesKeywords();
    void ReadKeyword(const FMLibrary::FMXmlElement& keyword);
    void ReadCustomMetaDataSettings(FMLibrary::FMXmlElement& settings);
    std::string GetLabelName(int id) const;
    std::string GetStatusName(int id) const;
    std::string GetKeywordTitle(int id) const;
    int GetLabelId(const std::string& labelName, bool create);
    int GetStatusId(const std::string& statusName, bool create);
    int GetKeywordId(const std::string& keywordTitle, bool create);
    std::string GetListOptionName(const std::string& fieldId, int optionId) const;
    int GetListOptionId(const std::string& fieldId, const std::string& text, bool create);
    const ZLScrivenerTables& GetTables() const { return tables; }

    FMLibrary::FMColor GetLabelColor(int label) override;
    FMLibrary::FMColor GetLabelColorForName(const std::string& labelName) override;
    bool IsMappableField(const std::string& key) override;
    int GetFieldType(const std::string& key) override;
    bool FieldShowsTime(const std::string& key) override;

    // Synopsis files of binder items.
    void EnsureItemFolder(ZLSyncItem* item);
    std::string GetSynopsisPath(ZLSyncItem* item, bool lookInOldPlace);
    std::string ReadSynopsis(ZLSyncItem* item);
    void WriteSynopsis(ZLSyncItem* item, const std::string& text);
    // The synopsis is written (its folder made) by the next save that writes the project.
    void QueueSynopsis(ZLSyncItem* item, const std::string& text);

    // Binder items, field options and settings: the parts other than opening and saving.
    std::unique_ptr<ZLSyncSettings> CreateDefaultSettings() override;
    int GetProjectKind() override { return 0; }
    std::string GetProjectTypeName() override { return "Scrivener"; }
    // A value the project file cannot hold (a control character, broken UTF-8) is refused for
    // that item and reported; the item keeps its value.
    void SetItemTitle(ZLSyncItem* item, const std::string& itemTitle) override;
    void SetItemProperty(ZLSyncItem* item, const std::string& key, const std::string& value) override;
    std::string CheckItemValue(ZLSyncItem* item, const std::string& key, const std::string& value) override;
    std::string GetValueRefusal(const std::string& key, const std::string& value) override;
    void RestoreItem(const std::string& id, int binderId, const std::string& parentId, int index,
                     const std::string& type, const PropertyMap& properties) override;
    void CreateItemAt(const PropertyMap& properties, const std::string& parentId, int index,
                      ItemCompletion completion) override;
    void CreateItem(const PropertyMap& properties, const std::string& parentId, ItemCompletion completion) override;
    void CreateFolder(const PropertyMap& properties, const std::string& parentId, ItemCompletion completion) override;
    void MoveItem(const std::string& id, const std::string& parentId, int index) override;
    void MoveItemToTrash(const std::string& id) override;
    void RestoreFromTrash(const std::string& id, const std::string& parentId, int index) override;
    void DeleteItem(const std::string& id) override;
    ZLSyncItem* GetItemLocation(const std::string& id, std::string& parentId, int& index) override;
    std::unique_ptr<ZLSyncSettings> CreateSettingsFromJson(const Json::Value& json) override;
    FieldOptions GetTitleFieldOptions(const std::string& key, const std::string& displayName) override;
    FieldOptions GetColorFieldOptions(const std::string& key, const std::string& displayName) override;
    FieldOptions GetTextFieldOptions(const std::string& key, const std::string& displayName) override;
    FieldOptions GetNumberFieldOptions(const std::string& key, const std::string& displayName) override;
    FieldOptions GetBooleanFieldOptions(const std::string& key, const std::string& displayName) override;
    FieldOptions GetListFieldOptions(const std::string& key, const std::string& displayName) override;
    FieldOptions GetNotesFieldOptions(const std::string& key, const std::string& displayName) override;
    FieldOptions GetTagsFieldOptions(const std::string& key, const std::string& displayName) override;
    FieldOptions GetLinksFieldOptions(const std::string& key, const std::string& displayName) override;
    FieldOptions GetDateFieldOptions(bool gregorianAbsolute, const std::string& key,
                                     const std::string& displayName) override;
    FieldOptions GetMultiEntityRoleFieldOptions(const std::string& key, const std::string& displayName) override;
    FieldOptions GetEntityRoleFieldOptions(const std::string& key, const std::string& displayName) override;
    bool IsSpecialItem(const std::string& id) override;
    bool IsLinkableItem(const std::string& id) override;
    std::string GetItemFullPath(ZLSyncItem* item) override;
    std::string GetItemOpenUrl(ZLSyncItem* item) override;
    ZLSyncItem* CreateInboxItem() override;

    // The next binder ID number, above every number read or handed out.
    int NextBinderId();
    // Places an item with its element under the parent (the root when the id names none),
    // before the item now at the index; an index out of range appends.
    void InsertItem(std::unique_ptr<ZLSyncItem> item, std::unique_ptr<FMLibrary::FMXmlElement> element,
                    const std::string& parentId, int index);
    void InsertRootItem(std::unique_ptr<ZLSyncItem> item, std::unique_ptr<FMLibrary::FMXmlElement> element, int index);
    // Both empty when the item is not a root item.
    std::pair<std::unique_ptr<FMLibrary::FMXmlElement>, std::unique_ptr<ZLSyncItem>> DetachRootItem(ZLSyncItem* item);
    // A new custom metadata field for a timeline field (display name, field kind); its id.
    std::string CreateCustomField(const std::string& displayName, int kind);

    // The message Close reports when the project could not be written back, before the reason.
    static constexpr const char* kSaveFailedMessage = "The selected project could not be saved.";
    // Why the last save wrote nothing; empty after one that succeeded.
    const std::string& GetSaveFailure() const { return saveFailure; }

private:
    enum class SaveResult { Written, Unchanged, Failed };
    SaveResult SaveIfChanged();
    // The text the save writes, when the project file may be written at all.
    bool ProjectFileText(std::string& text);
    // Names the item by its title in the project file on disk, which Scrivener shows: a title
    // the sync gave it is not there until the save goes through. The system's error number of
    // the step that failed, when one did, gives the reason.
    std::string SynopsisRefusal(const ZLSyncItem& item, int number = 0) const;
    std::string TitleOnDisk(const ZLSyncItem& item) const;
    SaveResult Refuse(std::string reason);
    void ReportRefusal(const std::string& message) const;
    // Tells the user of a lock that RemoveLockFile could not remove (its error number; nothing
    // for 0), and whether the project was written before.
    void ReportLockLeft(int number, bool written) const;
    void LogLine(const std::string& line) const;
    // Why no lock could be written; empty when it was.
    std::string LockProblem();
    // Refuses a project that holds a lock, naming the lock file.
    bool FailLocked(ErrorReport& error) const;
    // Steps of Open after the project file was chosen.
    bool LocateProjectFile(const std::string& projectPath, ErrorReport& error);
    void ReadOwnBlock();
    void ReadBinder();
    void ReadBinderChildren(FMLibrary::FMXmlElement& element, ZLSyncItem& parentItem);
    // Removes the files a save of ours left beside the project file, the backup and the
    // synopses when it was stopped half-way; nothing else.
    void RemoveSaveLeftovers();
    void TakeItem(ZLSyncItem& item);
    // Takes the item with its element out of its parent or the root; both empty when it
    // cannot be taken out whole.
    std::pair<std::unique_ptr<FMLibrary::FMXmlElement>, std::unique_ptr<ZLSyncItem>> DetachItem(ZLSyncItem* item);
    // The item's own file below the package, by format; empty when there is none to name.
    std::string ItemContentFile(const ZLSyncItem& item) const;
    // The folder of the item's files and its synopsis file, relative to the package; empty
    // when the item's id cannot name one inside it.
    std::string ItemFolder(const ZLSyncItem& item) const;
    std::string SynopsisFile(const ZLSyncItem& item, bool lookInOldPlace) const;
    // The synopsis file to write (empty when there is nothing to write); false when its place is
    // no plain file of the package (a link on the way, a folder).
    bool SynopsisPlace(const ZLSyncItem& item, const std::string& text, std::string& file) const;
    // InspectBelow for a folder, answered from the listing of the item folders while the
    // binder is read.
    ZLScrivenerPackage::EntryState InspectFolder(const std::string& folder) const;

    std::unique_ptr<FMLibrary::FMXmlDocument> xmlDocument;
    FMLibrary::FMXmlElement* rootElement = nullptr;
    FMLibrary::FMXmlElement* binderElement = nullptr;
    FMLibrary::FMXmlElement* ownBlockElement = nullptr;
    std::string trashFolderId;
    std::string draftFolderId;
    std::string researchFolderId;
    // Labels, statuses, keywords and custom fields with their elements.
    ZLScrivenerTables tables;
    std::string lockFilePath;
    std::string scrivxPath;
    std::vector<std::string> reservedFieldIds;
    int maxBinderId = -1;
    bool lockWritten = false;
    double formatVersion = -1.0;
    bool typedFields = false;
    // The item folders' listing, only while Open reads the binder and sweeps the package.
    const ZLScrivenerPackage::FolderListing* itemFolders = nullptr;

    // Save bookkeeping: whether the in-memory file was edited since it was read or written,
    // the project file's stamp and bytes as last read or written (the bytes become the
    // backup), the synopses waiting for the next save (item id to text) and why the last save
    // failed.
    bool changed = false;
    ZLScrivenerPackage::FileStamp savedStamp;
    std::string fileOnDisk;
    std::map<std::string, std::string> queuedSynopses;
    std::string saveFailure;
};
