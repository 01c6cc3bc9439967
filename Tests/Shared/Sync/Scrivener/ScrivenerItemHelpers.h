#pragma once

// Opening fixture projects and reading back what a save wrote, for the binder item tests.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Library/ErrorReport.h"
#include "Library/FMStringUtilities.h"
#include "Library/FMXmlDocument.h"
#include "Library/FMXmlElement.h"
#include "Support/ScrivenerFixtures.h"
#include "Sync/Scrivener/ZLScrivenerDocument.h"
#include "Sync/Scrivener/ZLScrivenerProject.h"
#include "Sync/ZLSyncItem.h"

namespace ScrivenerTest {

using FMLibrary::FMXmlDocument;
using FMLibrary::FMXmlElement;

// Ids of the items fixture "Items": Draft > [Chapter 1 > [Scene], Untitled, Bare], Research, Trash.
inline const std::string kDraft = "A1000000-0000-4000-8000-000000000001";
inline const std::string kChapter = "A1000000-0000-4000-8000-000000000002";
inline const std::string kScene = "A1000000-0000-4000-8000-000000000003";
inline const std::string kUntitled = "A1000000-0000-4000-8000-000000000004";
inline const std::string kBare = "A1000000-0000-4000-8000-000000000005";
inline const std::string kResearch = "A1000000-0000-4000-8000-000000000006";
inline const std::string kTrash = "A1000000-0000-4000-8000-000000000007";

inline std::unique_ptr<ZLScrivenerProject> Open(const std::string& path)
{
    ErrorReport error;
    auto project = ZLScrivenerProject::Create(nullptr, path, error);
    EXPECT_TRUE(project) << path << ": " << error.message;
    return project;
}

// A fresh copy of the items fixture, opened.
inline std::unique_ptr<ZLScrivenerProject> OpenItems(const std::string& folder, std::string* package = nullptr)
{
    const std::string copy = ZellTest::CopyScrivenerFixture("Items", folder);
    if (package)
        *package = copy;
    return Open(copy);
}

inline std::unique_ptr<FMXmlDocument> ReadBack(const std::string& package, const std::string& name = "Items")
{
    ErrorReport error;
    auto document = FMXmlDocument::LoadFile(package + "/" + name + ".scrivx", error);
    EXPECT_TRUE(document) << error.message;
    return document;
}

// The BinderItem with the UUID anywhere below the element; null when none.
inline const FMXmlElement* FindBinderItem(const FMXmlElement& element, const std::string& uuid)
{
    for (const auto& child : element.GetChildren()) {
        const auto* attribute = child->GetAttribute("UUID");
        if (child->GetName() == "BinderItem" && attribute && attribute->GetValue() == uuid)
            return child.get();
        if (const FMXmlElement* found = FindBinderItem(*child, uuid))
            return found;
    }
    return nullptr;
}

// The text at a "/"-separated path of child names; "<none>" when a step is missing.
inline std::string TextAt(const FMXmlElement* element, const std::string& path)
{
    for (const std::string& step : FMLibrary::SplitString(path, "/")) {
        element = element ? element->GetChild(step) : nullptr;
    }
    return element ? element->GetValue() : std::string("<none>");
}

inline std::string AttributeOf(const FMXmlElement* element, const std::string& name)
{
    const auto* attribute = element ? element->GetAttribute(name) : nullptr;
    return attribute ? attribute->GetValue() : std::string("<none>");
}

// The Value of the item's MetaDataItem for the field; "<none>" when it has none.
inline std::string CustomValue(const FMXmlElement* item, const std::string& fieldId)
{
    const FMXmlElement* custom = item ? item->GetChild("MetaData") : nullptr;
    custom = custom ? custom->GetChild("CustomMetaData") : nullptr;
    if (!custom)
        return "<none>";
    for (const FMXmlElement* entry : custom->GetChildren("MetaDataItem")) {
        if (TextAt(entry, "FieldID") == fieldId)
            return TextAt(entry, "Value");
    }
    return "<none>";
}

inline std::vector<std::string> Ids(const std::vector<ZLSyncItem*>& items)
{
    std::vector<std::string> ids;
    for (const ZLSyncItem* item : items)
        ids.push_back(item->GetId());
    return ids;
}

// UUIDs of the BinderItem children of a Binder or Children element, "?" for one without.
inline std::vector<std::string> ElementIds(const FMXmlElement* list)
{
    std::vector<std::string> ids;
    if (!list)
        return ids;
    for (const FMXmlElement* item : list->GetChildren("BinderItem"))
        ids.push_back(item->GetAttribute("UUID") ? item->GetAttribute("UUID")->GetValue() : "?");
    return ids;
}

// Whether every item's element sits in its parent's Children element (or the Binder for the
// roots) in the item order, all the way down.
inline bool SameShape(const std::vector<ZLSyncItem*>& items, const FMXmlElement* list)
{
    std::vector<const FMXmlElement*> listed;
    if (list) {
        for (const FMXmlElement* element : list->GetChildren("BinderItem"))
            listed.push_back(element);
    }
    size_t next = 0;
    for (ZLSyncItem* item : items) {
        const FMXmlElement* element = static_cast<ZLScrivenerDocument*>(item)->GetElement();
        // Elements without an item (skipped when read) may sit between.
        while (next < listed.size() && listed[next] != element)
            ++next;
        if (next == listed.size())
            return false;
        ++next;
        if (!SameShape(item->GetChildren(), element->GetChild("Children")))
            return false;
    }
    return true;
}

}
