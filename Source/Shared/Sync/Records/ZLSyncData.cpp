/*
 * Carries a sync record through load and save while interpreting nothing but its unique id. The
 * rest is kept as it was read, as a JSON object or as a copied XML tree, and the matching writer
 * puts it out again with the current id. The two forms are not converted into each other: a record
 * read from XML and written as JSON takes only its id along.
 */
#include "Sync/Records/ZLSyncData.h"

#include <json/value.h>

#include <utility>
#include <vector>

#include "Library/ErrorReport.h"
#include "Library/FMXmlElement.h"
#include "Model/ZLJsonMembers.h"

using FMLibrary::FMXmlElement;

namespace {

// An independent copy of the element with its attributes and children. Walked with a list
// of pending pairs rather than recursion, so no depth of a stored tree can exhaust the stack.
std::unique_ptr<FMXmlElement> CopyElement(const FMXmlElement& source)
{
    auto root = FMXmlElement::Create(source.GetName());
    // Each pair holds a source element and its copy, which so far has only a name. The copies
    // belong to the tree under root, so the plain pointers here own nothing.
    std::vector<std::pair<const FMXmlElement*, FMXmlElement*>> pending{{&source, root.get()}};
    while (!pending.empty()) {
        const auto [from, to] = pending.back();
        pending.pop_back();
        to->SetValue(from->GetValue());
        to->SetRaw(from->IsRaw());
        for (const auto& attribute : from->GetAttributes())
            to->AddAttribute(attribute->GetName(), attribute->GetValue());
        // A child is attached to its parent at once and only filled later. Taking pairs from the
        // back of the list therefore does not change the order of the children in the copy.
        for (const auto& child : from->GetChildren())
            pending.emplace_back(child.get(), to->AddChild(child->GetName()));
    }
    return root;
}

}

ZLSyncData::ZLSyncData(std::string uniqueId) : uniqueId(std::move(uniqueId)) {}

ZLSyncData::~ZLSyncData() = default;

std::unique_ptr<ZLSyncData> ZLSyncData::Create(const std::string& uniqueId)
{
    return std::unique_ptr<ZLSyncData>(new ZLSyncData(uniqueId));
}

std::unique_ptr<ZLSyncData> ZLSyncData::FromJson(const Json::Value& json, ZLTimeline*, ErrorReport& error)
{
    std::string uniqueId;
    if (!ZLJsonMembers::ReadString(json, "uniqueId", uniqueId)) {
        error.code = 3;
        error.message = "Sync Data missing uniqueId";
        return nullptr;
    }
    auto data = Create(uniqueId);
    data->SetKeptJson(json);
    return data;
}

std::unique_ptr<ZLSyncData> ZLSyncData::FromXml(const FMXmlElement& element, ZLTimeline*, ErrorReport& error)
{
    const FMXmlElement* name = element.GetChild("Name");
    if (name == nullptr) {
        error.code = 1;
        error.message = "ZLSyncData missing Name element";
        return nullptr;
    }
    // An empty Name is replaced by a fixed id, whereas a missing Name element is a failure.
    auto data = Create(name->GetValue().empty() ? "ulysses" : name->GetValue());
    // The record needs a tree of its own, as the element passed in belongs to the caller.
    data->keptXml = CopyElement(element);
    // ToXml makes a new Name from uniqueId; leaving the old one in the kept tree would write it
    // twice.
    data->keptXml->RemoveChild(data->keptXml->GetChild("Name"));
    return data;
}

// Gives no record and, having no error parameter, reports nothing.
std::unique_ptr<ZLSyncData> ZLSyncData::FromVersion1Xml(const FMXmlElement&, ZLTimeline*)
{
    return nullptr;
}

std::unique_ptr<FMXmlElement> ZLSyncData::ToXml(const std::string&)
{
    // Writes from a copy because the caller becomes the owner of the result, while the kept tree
    // is needed again for the next save.
    auto element = keptXml ? CopyElement(*keptXml) : FMXmlElement::Create("SyncData");
    // The copy has the name under which the element was read, which may differ from the one
    // written.
    element->SetName("SyncData");
    element->InsertChild(FMXmlElement::Create("Name", uniqueId), 0);
    return element;
}

Json::Value ZLSyncData::ToJson(const std::string&)
{
    Json::Value& json = GetKeptJsonObject();
    json["uniqueId"] = uniqueId;
    return json;
}
