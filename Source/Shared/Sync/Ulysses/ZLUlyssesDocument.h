#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Sync/ZLSyncItem.h"

// A group, folder or sheet of the Ulysses library. Ulysses keeps no file we could edit, so
// the item remembers what writing it back needs: the sheet's change token and title type, its
// keywords and which note holds each property, and the properties changed here and not yet
// confirmed by Ulysses.
class ZLUlyssesDocument : public ZLSyncItem {
public:
    using PropertyMap = std::map<std::string, std::string>;

    // Loaded items are up to date; the others wait for their sheet content. Every non-empty
    // property given counts as changed.
    static std::unique_ptr<ZLUlyssesDocument> Create(const std::string& id, const std::string& type,
                                                     const PropertyMap& properties, bool loaded,
                                                     bool writeBackSuppressed);
    ~ZLUlyssesDocument() override;

    void UpdateXmlElement(ZLSyncProject* project) override;
    bool IsLoaded() override { return loaded; }
    // Records the key as changed unless the stored value (trimmed) is already this one.
    void SetProperty(const std::string& key, const std::string& value) override;
    void AppendChild(std::unique_ptr<ZLSyncItem> child) override;
    void InsertChild(std::unique_ptr<ZLSyncItem> child, int index) override;
    // Ulysses items have no element; the one given is dropped.
    void InsertChild(std::unique_ptr<ZLSyncItem> child, std::unique_ptr<FMLibrary::FMXmlElement> element,
                     int index) override;
    // The element is always null; both are null for a child that is not ours.
    std::pair<std::unique_ptr<FMLibrary::FMXmlElement>, std::unique_ptr<ZLSyncItem>>
    RemoveChild(ZLSyncItem* child) override;
    void SetWriteBackSuppressed(bool suppressed) override { writeBackSuppressed = suppressed; }

    // Ulysses confirmed writing this value: the key is no longer pending, unless it changed
    // again meanwhile.
    void MarkSynced(const std::string& key, const std::string& value);
    std::set<std::string> GetChangedProperties() const { return changedProperties; }

    // A read sheet's notes and keywords. A note whose first line starts with a name and a
    // colon holds that property; with takeValues the properties are read from the notes
    // (and "Keywords" from the keywords), otherwise only the note positions change.
    void SetSheetContent(const std::vector<std::string>& notes, const std::vector<std::string>& sheetKeywords,
                         bool takeValues);
    // The position of the note that holds the key; -1 when none does.
    int GetNoteIndex(const std::string& key) const;
    std::vector<std::string> GetKeywords() const { return keywords; }

    void SetChangeToken(const std::string& token) { changeToken = token; }
    std::string GetChangeToken() const { return changeToken; }
    void SetTitleType(const std::string& type) { titleType = type; }
    std::string GetTitleType() const { return titleType; }
    // Not loaded also means loading again.
    void SetLoaded(bool isLoaded);
    bool IsWriteBackSuppressed() const { return writeBackSuppressed; }
    // Ulysses counts sheets and groups apart: the child's position among the children of its
    // type; -1 when it is no child.
    int IndexAmongSameType(const ZLSyncItem* child) const;

private:
    ZLUlyssesDocument();

    std::map<std::string, int> noteIndexByKey;
    std::vector<std::string> keywords;
    std::string changeToken;
    std::string titleType;
    std::set<std::string> changedProperties;
    bool loaded = false;
    bool writeBackSuppressed = false;
};
