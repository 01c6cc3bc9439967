#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "Sync/ZLSyncItem.h"

class ZLScrivenerProject;

// One item of a Scrivener binder (folder, text, image...), read from its BinderItem element
// in the project's in-memory file. The element belongs to that document, never to the item.
class ZLScrivenerDocument : public ZLSyncItem {
public:
    // Null for an old-format element without an ID number. An element without a UUID is given
    // one first.
    static std::unique_ptr<ZLScrivenerDocument> FromElement(FMLibrary::FMXmlElement* element,
                                                            ZLScrivenerProject* project);
    // A new item for the element; "document" until the caller says otherwise. Its first write
    // fills the element with every property.
    static std::unique_ptr<ZLScrivenerDocument> Create(const std::string& id, int number,
                                                       const std::map<std::string, std::string>& properties,
                                                       FMLibrary::FMXmlElement* element);

    // Writes only what changed since the item was read or last written, so that values this
    // program cannot read back exactly (a date's zone, an unknown type or list option, a
    // missing status) stay as the file had them. Children first.
    void UpdateXmlElement(ZLSyncProject* project) override;
    void AppendChild(std::unique_ptr<ZLSyncItem> child) override;
    void InsertChild(std::unique_ptr<ZLSyncItem> child, int index) override;
    void InsertChild(std::unique_ptr<ZLSyncItem> child, std::unique_ptr<FMLibrary::FMXmlElement> childElement,
                     int index) override;
    std::pair<std::unique_ptr<FMLibrary::FMXmlElement>, std::unique_ptr<ZLSyncItem>>
    RemoveChild(ZLSyncItem* child) override;

    FMLibrary::FMXmlElement* GetElement() const { return element; }

    // The item type of a binder Type text, and back.
    static std::string TypeForBinderType(const std::string& binderType);
    static std::string BinderTypeForType(const std::string& itemType);

private:
    ZLScrivenerDocument() = default;

    // Writes the item's own fields; true when the element or a file changed.
    bool WriteOwnFields(ZLScrivenerProject* project);
    bool Changed(const std::string& key) const;

    FMLibrary::FMXmlElement* element = nullptr;
    // The properties and type as last read from or written to the element.
    std::map<std::string, std::string> writtenProperties;
    std::string writtenType;
    // The element is new: everything is written into it once.
    bool writeAll = false;
};
