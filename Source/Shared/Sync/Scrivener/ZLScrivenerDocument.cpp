#include "Sync/Scrivener/ZLScrivenerDocument.h"

#include <algorithm>
#include <iostream>

#include "Library/FMDataNumberText.h"
#include "Library/FMXmlElement.h"
#include "Library/Guid.h"
#include "Sync/Scrivener/ZLScrivenerLayout.h"
#include "Sync/Scrivener/ZLScrivenerProject.h"

using FMLibrary::FMXmlElement;
namespace Layout = ZLScrivenerLayout;

namespace {

// Binder Type texts and item types, row by row.
const std::pair<const char*, const char*> kTypes[] = {
    {"DraftFolder", "draft"}, {"ResearchFolder", "research"}, {"TrashFolder", "trash"},
    {"Folder", "folder"},     {"Text", "document"},           {"Image", "image"},
    {"PDF", "pdf"},           {"Media", "media"},             {"WebArchive", "archive"},
    {"Other", "other"},
};

const char* const kUntitled = "Untitled";

}

std::string ZLScrivenerDocument::TypeForBinderType(const std::string& binderType)
{
    for (const auto& [binder, item] : kTypes) {
        if (binderType == binder)
            return item;
    }
    return "document";
}

std::string ZLScrivenerDocument::BinderTypeForType(const std::string& itemType)
{
    for (const auto& [binder, item] : kTypes) {
        if (itemType == item)
            return binder;
    }
    return "Text";
}

std::unique_ptr<ZLScrivenerDocument> ZLScrivenerDocument::FromElement(FMXmlElement* element, ZLScrivenerProject* project)
{
    if (!element || !project)
        return nullptr;
    std::unique_ptr<ZLScrivenerDocument> item(new ZLScrivenerDocument());
    item->element = element;
    if (!element->GetAttribute(Layout::kUuidAttribute)) {
        element->AddAttribute(Layout::kUuidAttribute, FMLibrary::Guid::NewGuidString());
        // Links keep the item by this id, so it must reach the disk with the next save.
        project->MarkChanged();
    }
    if (project->GetFormatVersion() < Layout::kTypedFormatVersion) {
        const auto* number = element->GetAttribute(Layout::kIdAttribute);
        if (!number)
            return nullptr;
        item->binderId = FMLibrary::NumberText::IntOr0(number->GetValue());
    } else {
        item->binderId = -1;
    }
    item->SetId(element->GetAttribute(Layout::kUuidAttribute)->GetValue());
    item->status.status = 11;
    const FMXmlElement* title = element->GetChild(Layout::kTitleElement);
    item->title = title && !title->GetValue().empty() ? title->GetValue() : std::string(kUntitled);
    const auto* binderType = element->GetAttribute(Layout::kTypeAttribute);
    item->type = TypeForBinderType(binderType ? binderType->GetValue() : std::string());
    item->properties["Title"] = item->title;
    item->properties["Synopsis"] = project->ReadSynopsis(item.get());
    return item;
}

std::unique_ptr<ZLScrivenerDocument> ZLScrivenerDocument::Create(const std::string& id, int number,
                                                                 const std::map<std::string, std::string>& properties,
                                                                 FMXmlElement* element)
{
    std::unique_ptr<ZLScrivenerDocument> item(new ZLScrivenerDocument());
    item->SetId(id);
    item->binderId = number;
    item->properties = properties;
    item->title = item->properties["Title"];
    item->type = "document";
    item->status.status = 7;
    item->element = element;
    return item;
}

void ZLScrivenerDocument::UpdateXmlElement(ZLSyncProject* project)
{
    // Writing the item's own fields back comes with the binder items' write-back; the children
    // are still visited so that every element of the tree is reached.
    for (ZLSyncItem* child : children)
        child->UpdateXmlElement(project);
}

void ZLScrivenerDocument::AppendChild(std::unique_ptr<ZLSyncItem> child)
{
    if (!child)
        return;
    child->SetParent(this);
    children.push_back(child.get());
    ownedChildren.push_back(std::move(child));
}

void ZLScrivenerDocument::InsertChild(std::unique_ptr<ZLSyncItem>, int)
{
    std::cout << "ZLScrivenerDocument::InsertChild() called without xmlElement. Should never happen." << std::endl;
}

void ZLScrivenerDocument::InsertChild(std::unique_ptr<ZLSyncItem> child, std::unique_ptr<FMXmlElement> childElement,
                                      int index)
{
    if (!child || !childElement || !element)
        return;
    child->SetParent(this);
    FMXmlElement* list = element->GetOrAddChild(Layout::kChildrenElement);
    if (index < 0 || index >= static_cast<int>(children.size())) {
        children.push_back(child.get());
        ownedChildren.push_back(std::move(child));
        list->AddChild(std::move(childElement));
        return;
    }
    children.insert(children.begin() + index, child.get());
    ownedChildren.insert(ownedChildren.begin() + index, std::move(child));
    list->InsertChild(std::move(childElement), index);
}

std::pair<std::unique_ptr<FMXmlElement>, std::unique_ptr<ZLSyncItem>> ZLScrivenerDocument::RemoveChild(ZLSyncItem* child)
{
    if (!child || child->GetParent() != this)
        return {};
    const auto found = std::find(children.begin(), children.end(), child);
    if (found == children.end())
        return {};
    children.erase(found);
    auto owned = std::find_if(ownedChildren.begin(), ownedChildren.end(),
                              [&](const std::unique_ptr<ZLSyncItem>& entry) { return entry.get() == child; });
    std::unique_ptr<ZLSyncItem> item = std::move(*owned);
    ownedChildren.erase(owned);
    std::unique_ptr<FMXmlElement> childElement;
    FMXmlElement* list = element ? element->GetChild(Layout::kChildrenElement) : nullptr;
    auto* scrivenerChild = dynamic_cast<ZLScrivenerDocument*>(child);
    if (list && scrivenerChild && scrivenerChild->element)
        childElement = list->RemoveChild(scrivenerChild->element);
    return {std::move(childElement), std::move(item)};
}
