#pragma once

#include <json/forwards.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Sync/ZLSyncStatus.h"

class ZLSyncProject;
namespace FMLibrary {
class FMXmlElement;
}

// One item of an outside project (a document, folder or sheet) that can be linked with a
// timeline event. Items own their children; the project owns the root items.
class ZLSyncItem {
public:
    // 0, 1
    virtual ~ZLSyncItem();
    ZLSyncItem(const ZLSyncItem&) = delete;
    ZLSyncItem& operator=(const ZLSyncItem&) = delete;

    // 2: writes the item into its element of the project file; nothing for a project without one.
    virtual void UpdateXmlElement(ZLSyncProject* project) = 0;
    // 3: false while the item's content has not arrived.
    virtual bool IsLoaded();
    // 4: "Title" (exactly) also sets the title.
    virtual void SetProperty(const std::string& key, const std::string& value);
    // 5
    virtual void SetParent(ZLSyncItem* item);
    // 6 to 9: the concrete item keeps its project file element in step.
    virtual void AppendChild(std::unique_ptr<ZLSyncItem> child) = 0;
    virtual void InsertChild(std::unique_ptr<ZLSyncItem> child, int index) = 0;
    virtual void InsertChild(std::unique_ptr<ZLSyncItem> child, std::unique_ptr<FMLibrary::FMXmlElement> element,
                             int index) = 0;
    // Detaches the child and hands back its element (when it has one) and the child itself.
    virtual std::pair<std::unique_ptr<FMLibrary::FMXmlElement>, std::unique_ptr<ZLSyncItem>>
    RemoveChild(ZLSyncItem* child) = 0;
    // 10: an item written back later stops or resumes its write-back.
    virtual void SetWriteBackSuppressed(bool suppressed);

    const std::string& GetId() const { return id; }
    const std::string& GetType() const { return type; }
    ZLSyncItem* GetParent() const { return parent; }
    const std::string& GetTitle() const { return title; }
    int32_t GetBinderId() const { return binderId; }
    std::map<std::string, std::string> GetProperties() const { return properties; }
    std::vector<ZLSyncItem*> GetChildren() const { return children; }

    // Also the status record's item id.
    void SetId(const std::string& newId);
    void SetType(const std::string& newType) { type = newType; }
    // Also the "Title" property, through the virtual SetProperty.
    void SetTitle(const std::string& newTitle);
    // Empties the properties but for "Title".
    void ResetProperties();
    // Hands the owned children to the caller and empties both child lists.
    std::vector<std::unique_ptr<ZLSyncItem>> TakeChildren();
    // Position of the first child with that child's id; -1 when none.
    int IndexOfChild(const ZLSyncItem* child) const;
    ZLSyncItemStatus& GetStatus() { return status; }
    const ZLSyncItemStatus& GetStatus() const { return status; }

    // The value without leading and trailing line breaks, tabs and blanks; empty when absent.
    // Every comparison reads item values through here.
    std::string GetPropertyValue(const std::string& key) const;
    // The titles from the root down, joined by " > ".
    std::string GetFullTitlePath() const;
    // The object of the page's project tree.
    static Json::Value ToTreeJson(const ZLSyncItem& item, bool includeChildren);
    // One node of the panel's trees, items and events alike, with no children yet.
    static Json::Value TreeNodeJson(const std::string& id, const std::string& itemId, ZLSyncStatus status,
                                    const std::string& text, const std::string& type);

protected:
    ZLSyncItem();

    int32_t binderId = 0;
    std::string title;
    std::string type = "item";
    std::map<std::string, std::string> properties;
    std::string id;
    ZLSyncItemStatus status;
    ZLSyncItem* parent = nullptr;
    std::vector<std::unique_ptr<ZLSyncItem>> ownedChildren;
    std::vector<ZLSyncItem*> children;
};
