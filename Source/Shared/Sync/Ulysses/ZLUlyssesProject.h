#pragma once

#include <json/forwards.h>

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Sync/Ulysses/ZLUlyssesBackgroundQueue.h"
#include "Sync/ZLSyncProject.h"

class ZLUlyssesDocument;
namespace FMLibrary {
class FMXmlElement;
}

// The Ulysses library as an outside project. Nothing is read from disk: every read and change
// is an action sent to Ulysses through the process's callback-URL client, answered later.
// Work that needs a request waits in the project's task queue, which runs one task whenever
// no answer is awaited. The API version and the access token belong to the process: every
// document's project shares them.
class ZLUlyssesProject : public ZLSyncProject {
public:
    using AnswerParameters = std::map<std::string, std::string>;
    using ActionParameters = std::vector<std::pair<std::string, std::string>>;
    // (success, the answer's parameters)
    using AnswerHandler = std::function<void(bool, const AnswerParameters&)>;

    static std::unique_ptr<ZLUlyssesProject> Create(ZLSyncManager* manager);
    ~ZLUlyssesProject() override;

    // Adds the access token (not to "authorize") and silent mode, and sends the action.
    void SendAction(const std::string& action, ActionParameters parameters, AnswerHandler handler);
    // Where every answer to this project's actions arrives.
    void ReceiveXCallbackResponse(const std::string& action, const AnswerHandler& handler,
                                  const std::string& requestId, bool success, const AnswerParameters& answer);
    void RequestApiVersion();
    void RequestAuthorization();
    void RequestRootItems();
    void OnLevelFinished(int level);
    void OnTaskProgress(int level, bool flag, int done, int total);

    // ---- The library listing and the sheets ----
    // Rebuilds the tree from the "items" array; items that keep their id keep their object.
    void BuildRootItems(const Json::Value& listing);
    void BuildChildItems(const Json::Value& element, ZLUlyssesDocument* item);
    // Reads the sheet's notes and keywords; with apply they become its property values. The
    // completion runs whatever the answer.
    void ReadSheet(const std::string& id, bool apply, std::function<void()> completion);

    // ---- Writing local changes to Ulysses ----
    void WriteItemChanges(ZLSyncItem* item) override;
    void WriteBackItem(const std::string& id);
    void WriteChangedProperties(const std::string& id);
    void WriteTitle(ZLUlyssesDocument* item);
    void WriteKeywords(ZLUlyssesDocument* item);
    void WriteNoteProperty(ZLUlyssesDocument* item, const std::string& name);
    void SendNewSheet(const std::string& temporaryId);
    void SendNewGroup(const std::string& temporaryId);
    void SendMove(const std::string& id, const std::string& oldParentId, int oldIndex);
    void SendTrash(const std::string& id);
    // False, keeping nothing, when the parent id names no item.
    bool InsertDetachedItem(std::unique_ptr<ZLSyncItem> item, std::unique_ptr<FMLibrary::FMXmlElement> element,
                            const std::string& parentId, int index);

    bool Open(const std::string& projectPath, ErrorReport& error) override;
    bool Refresh() override;
    bool Save() override;
    void Close() override;
    bool CanClose() override;
    std::unique_ptr<ZLSyncSettings> CreateDefaultSettings() override;
    int GetProjectKind() override { return 1; }
    std::string GetProjectTypeName() override { return "Ulysses"; }
    bool HasPendingRequests() override { return !pendingRequestIds.empty(); }
    bool RunBackgroundTask() override;
    Json::Value GetProgressJson() override;
    int GetFieldMaxLength(const std::string& key) override;

    void SetItemTitle(ZLSyncItem* item, const std::string& itemTitle) override;
    void SetItemProperty(ZLSyncItem* item, const std::string& key, const std::string& value) override;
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
    FMLibrary::FMColor GetLabelColor(int label) override;
    FMLibrary::FMColor GetLabelColorForName(const std::string& labelName) override;
    std::string GetFieldDisplayName(const std::string& key) override { return key; }
    bool HasField(const std::string&) override { return true; }
    bool IsMappableField(const std::string&) override { return true; }
    int GetFieldType(const std::string&) override { return 0; }
    std::string GetItemFullPath(ZLSyncItem*) override { return {}; }
    std::string GetItemOpenUrl(ZLSyncItem*) override { return {}; }
    ZLSyncItem* CreateInboxItem() override { return nullptr; }

    ZLUlyssesBackgroundQueue& GetBackgroundQueue() { return backgroundQueue; }
    // The last error the project reported for the document (text, still in progress); it
    // reaches the document through the sync manager.
    const std::pair<std::string, bool>& GetLastReportedError() const { return lastReportedError; }

    static int GetApiVersion();
    static bool IsAuthorized();
    // Forgets the process-wide version, authorization and token (tests start from nothing).
    static void ResetClassState();

private:
    explicit ZLUlyssesProject(ZLSyncManager* manager);

    void ReceiveApiVersion(bool success, const AnswerParameters& answer);
    void ReceiveAuthorization(bool success, const AnswerParameters& answer);
    void ReceiveRootItems(bool success, const AnswerParameters& answer);
    void QueueAuthorization();
    void QueueRootItems();
    void ReportError(const std::string& message, bool inProgress);
    void FinishOpening();
    // Not a lookup through the remapped ids: answers name the item as it was sent.
    ZLUlyssesDocument* FindDocument(const std::string& id) const;
    bool IsItemLinked(const std::string& id) const;
    bool IsWriteBackQueued(const std::string& id) const;
    bool IsItemIgnored(const std::string& id);
    // The project and the timeline's sync data follow the id Ulysses gave a new item.
    void RemapItem(const std::string& temporaryId, const std::string& newId);
    void ReceiveCreation(const std::string& temporaryId, bool success, const AnswerParameters& answer);
    void CreateLocalItem(const PropertyMap& properties, const std::string& parentId, int index, bool folder,
                         const ItemCompletion& completion);
    // Enters or removes the ids of the item and everything below it.
    void IndexSubtree(ZLSyncItem* item, bool enter);
    // The answer's JSON value, decoded once more; false when it does not read.
    static bool ParseAnswerJson(const AnswerParameters& answer, const std::string& key, Json::Value& value);

    std::list<std::string> pendingRequestIds;
    std::map<std::string, std::unique_ptr<ZLSyncItem>> trashedItems;
    ZLUlyssesBackgroundQueue backgroundQueue;
    bool refreshNeeded = false;
    bool progressChanged = false;
    bool rootItemsRequested = false;
    int titleMaxLength = 256;
    // The first container titled "Inbox" met while the tree is rebuilt.
    ZLSyncItem* firstInboxSeen = nullptr;
    std::pair<std::string, bool> lastReportedError;
    // Answers hold this weakly: one may arrive after the project is gone.
    std::shared_ptr<ZLUlyssesProject*> self;
};
