#include "Model/SyncRecords/ZLSyncData.h"

#include <json/value.h>

#include <algorithm>
#include <string_view>

#include <utility>
#include <vector>

#include "Library/ErrorReport.h"
#include "Library/FMXmlElement.h"
#include "Model/ZLJsonMembers.h"
#include "Model/SyncRecords/ZLSyncLink.h"

using FMLibrary::FMXmlElement;
using FMLibrary::Guid;

namespace {

// An independent copy of the element with its attributes and children. Walked with a list
// of pending pairs rather than recursion, so no depth of a stored tree can exhaust the stack.
std::unique_ptr<FMXmlElement> CopyElement(const FMXmlElement& source)
{
    auto root = FMXmlElement::Create(source.GetName());
    std::vector<std::pair<const FMXmlElement*, FMXmlElement*>> pending{{&source, root.get()}};
    while (!pending.empty()) {
        const auto [from, to] = pending.back();
        pending.pop_back();
        to->SetValue(from->GetValue());
        to->SetRaw(from->IsRaw());
        for (const auto& attribute : from->GetAttributes())
            to->AddAttribute(attribute->GetName(), attribute->GetValue());
        for (const auto& child : from->GetChildren())
            pending.emplace_back(child.get(), to->AddChild(child->GetName()));
    }
    return root;
}

// One link that does not read must not keep the whole file from opening: it is left out, and
// why goes into the details, with anything the link's reader noted.
void KeepLinkErrorAsDetail(const ErrorReport& linkError, ErrorReport& error)
{
    error.details.insert(error.details.end(), linkError.details.begin(), linkError.details.end());
    if (linkError.code != 0) {
        error.details.push_back(linkError.message + "; the link has been left out");
    }
}

}

ZLSyncData::ZLSyncData(std::string uniqueId) : uniqueId(std::move(uniqueId)) {}

ZLSyncData::~ZLSyncData() = default;

std::unique_ptr<ZLSyncData> ZLSyncData::Create(const std::string& uniqueId)
{
    return std::unique_ptr<ZLSyncData>(new ZLSyncData(uniqueId));
}

namespace {

// The members the JSON writer writes (or removes); a file's others are kept.
constexpr std::string_view kWrittenKeys[] = {"lastProjectPath", "links", "uniqueId"};
static_assert(std::ranges::is_sorted(kWrittenKeys), "in byte order, as the JSON library keeps members");

}

std::unique_ptr<ZLSyncData> ZLSyncData::FromJson(const Json::Value& json, ZLTimeline* timeline, ErrorReport& error)
{
    std::string uniqueId;
    if (!ZLJsonMembers::ReadString(json, "uniqueId", uniqueId)) {
        return error.Fail(3, "Sync Data missing uniqueId");
    }
    auto data = Create(uniqueId);
    data->KeepUnknownMembers(json, kWrittenKeys);
    ZLJsonMembers::ReadString(json, "lastProjectPath", data->lastProjectPath);
    if (const Json::Value* links = ZLJsonMembers::Find(json, "links"); links && links->isArray()) {
        for (const Json::Value& item : *links) {
            ErrorReport linkError;
            if (auto link = ZLSyncLink::FromJson(item, timeline, linkError)) {
                data->links.push_back(std::move(link));
            }
            KeepLinkErrorAsDetail(linkError, error);
        }
    }
    return data;
}

std::unique_ptr<ZLSyncData> ZLSyncData::FromXml(const FMXmlElement& element, ZLTimeline* timeline, ErrorReport& error)
{
    const FMXmlElement* name = element.GetChild("Name");
    if (name == nullptr) {
        return error.Fail(1, "ZLSyncData missing Name element");
    }
    auto data = Create(name->GetValue().empty() ? "ulysses" : name->GetValue());
    if (const FMXmlElement* path = element.GetChild("LastProjectPath")) {
        data->lastProjectPath = path->GetValue();
    }
    if (const FMXmlElement* links = element.GetChild("EventItemLinks")) {
        for (const FMXmlElement* item : links->GetChildren("Link")) {
            ErrorReport linkError;
            if (auto link = ZLSyncLink::FromXml(*item, timeline, linkError)) {
                data->links.push_back(std::move(link));
            }
            KeepLinkErrorAsDetail(linkError, error);
        }
    }
    data->keptXml = CopyElement(element);
    for (const char* read : {"Name", "LastProjectPath", "EventItemLinks"}) {
        while (FMXmlElement* child = data->keptXml->GetChild(read)) {
            data->keptXml->RemoveChild(child);
        }
    }
    return data;
}

std::unique_ptr<ZLSyncData> ZLSyncData::FromVersion1Xml(const FMXmlElement&, ZLTimeline*)
{
    return nullptr;
}

std::unique_ptr<FMXmlElement> ZLSyncData::ToXml(const std::string&)
{
    auto element = keptXml ? CopyElement(*keptXml) : FMXmlElement::Create("SyncData");
    element->SetName("SyncData");
    // The links go where the file keeps them: after the ignore lists, before the settings
    // and the expanded items.
    int linksIndex = static_cast<int>(element->GetChildCount());
    for (int index = 0; index < static_cast<int>(element->GetChildCount()); ++index) {
        const std::string& childName = element->GetChildren()[index]->GetName();
        if (childName == "Settings" || childName == "ExpandedItemsPerTab") {
            linksIndex = index;
            break;
        }
    }
    auto linkElements = FMXmlElement::Create("EventItemLinks");
    for (const auto& link : links) {
        linkElements->AddChild(link->ToXml());
    }
    element->InsertChild(std::move(linkElements), linksIndex);
    element->InsertChild(FMXmlElement::Create("LastProjectPath", lastProjectPath), 0);
    element->InsertChild(FMXmlElement::Create("Name", uniqueId), 0);
    return element;
}

Json::Value ZLSyncData::ToJson(const std::string& documentPath)
{
    using ZLJsonMembers::Member;
    Json::Value json(Json::objectValue);
    Member(json, "uniqueId") = uniqueId;
    Member(json, "lastProjectPath") = lastProjectPath;
    Json::Value list(Json::arrayValue);
    for (const auto& link : links) {
        list.append(link->ToJson(documentPath));
    }
    Member(json, "links") = std::move(list);
    AddKeptMembers(json);
    return json;
}

std::vector<ZLSyncLink*> ZLSyncData::GetLinks() const
{
    std::vector<ZLSyncLink*> list;
    list.reserve(links.size());
    for (const auto& link : links) {
        list.push_back(link.get());
    }
    return list;
}

ZLSyncLink* ZLSyncData::FindLinkByItemId(const std::string& itemId) const
{
    for (const auto& link : links) {
        if (link->GetItemId() == itemId) {
            return link.get();
        }
    }
    return nullptr;
}

ZLSyncLink* ZLSyncData::FindLinkByEventId(const Guid& eventId) const
{
    for (const auto& link : links) {
        if (link->GetEventId() == eventId) {
            return link.get();
        }
    }
    return nullptr;
}

bool ZLSyncData::AddLink(const std::string& itemId, const Guid& eventId)
{
    links.push_back(ZLSyncLink::Create(itemId, eventId));
    return true;
}
