#include "Model/SyncRecords/ZLSyncLink.h"

#include <json/value.h>

#include <algorithm>
#include <string_view>
#include <utility>

#include "Library/ErrorReport.h"
#include "Library/FMStringUtilities.h"
#include "Library/FMXmlAttribute.h"
#include "Library/FMXmlElement.h"
#include "Model/ZLJsonMembers.h"
#include "Model/ZLTimeline.h"

using FMLibrary::FMXmlElement;
using FMLibrary::Guid;

namespace {

// The four last-seen texts under their JSON and XML names.
struct LastSeenField {
    const char* jsonKey;
    const char* xmlName;
    void (ZLSyncLink::*set)(const std::string&);
    const std::string& (ZLSyncLink::*get)() const;
};

constexpr LastSeenField kLastSeenFields[] = {
    {"lastItemName", "LastSyncItemName", &ZLSyncLink::SetLastItemName, &ZLSyncLink::GetLastItemName},
    {"lastItemFullPath", "LastSyncItemFullPath", &ZLSyncLink::SetLastItemFullPath,
     &ZLSyncLink::GetLastItemFullPath},
    {"lastItemQuicklookPath", "LastSyncItemQuicklookPath", &ZLSyncLink::SetLastItemQuicklookPath,
     &ZLSyncLink::GetLastItemQuicklookPath},
    {"lastItemOpenPath", "LastSyncItemOpenPath", &ZLSyncLink::SetLastItemOpenPath,
     &ZLSyncLink::GetLastItemOpenPath},
};

// The members ZLSyncLink::ToJson writes; a file's others are kept.
constexpr std::string_view kWrittenKeys[] = {"eventId", "itemId", "lastItemFullPath", "lastItemName",
                                             "lastItemOpenPath", "lastItemQuicklookPath", "syncValues"};
static_assert(std::ranges::is_sorted(kWrittenKeys), "in byte order, as the JSON library keeps members");

}  // namespace

ZLSyncLink::ZLSyncLink(std::string itemId, const Guid& eventId) : itemId(std::move(itemId)), eventId(eventId) {}

ZLSyncLink::~ZLSyncLink() = default;

std::unique_ptr<ZLSyncLink> ZLSyncLink::Create(const std::string& itemId, const Guid& eventId)
{
    return std::unique_ptr<ZLSyncLink>(new ZLSyncLink(itemId, eventId));
}

std::unique_ptr<ZLSyncLink> ZLSyncLink::FromJson(const Json::Value& json, ZLTimeline*, ErrorReport& error)
{
    std::string itemId;
    if (!ZLJsonMembers::ReadString(json, "itemId", itemId)) {
        return error.Fail(3, "Sync link missing itemId");
    }
    std::string eventText;
    if (!ZLJsonMembers::ReadString(json, "eventId", eventText)) {
        return error.Fail(3, "Sync link missing eventId");
    }
    auto link = Create(itemId, Guid(eventText));
    link->KeepUnknownMembers(json, kWrittenKeys);
    for (const LastSeenField& field : kLastSeenFields) {
        std::string text;
        if (ZLJsonMembers::ReadString(json, field.jsonKey, text)) {
            (link.get()->*field.set)(text);
        }
    }
    if (const Json::Value* values = ZLJsonMembers::Find(json, "syncValues"); values && values->isObject()) {
        for (auto it = values->begin(); it != values->end(); ++it) {
            if (it->isString()) {
                link->syncValues[it.name()] = it->asString();
            }
        }
    }
    return link;
}

std::unique_ptr<ZLSyncLink> ZLSyncLink::FromXml(const FMXmlElement& element, ZLTimeline* timeline, ErrorReport& error)
{
    const FMXmlElement* itemId = element.GetChild("SyncItemId");
    if (itemId == nullptr) {
        return error.Fail(1, "ZLSyncLink missing SyncItemId element");
    }
    Guid eventId;
    if (const FMXmlElement* guid = element.GetChild("EventGuid")) {
        eventId = Guid(guid->GetValue());
    } else if (const FMXmlElement* legacy = element.GetChild("EventId")) {
        int number = 0;
        if (FMLibrary::ReadLeadingInt(legacy->GetValue(), number) != FMLibrary::IntReadResult::Ok) {
            number = 0;
        }
        eventId = timeline ? timeline->GetEventGuidForLegacyId(number) : Guid();
    } else {
        return error.Fail(1, "ZLSyncLink missing EventId element");
    }
    auto link = Create(itemId->GetValue(), eventId);
    if (const FMXmlElement* values = element.GetChild("SyncValues")) {
        for (const FMXmlElement* property : values->GetChildren("Property")) {
            // A value without a key could never be asked for: it is left out.
            if (const auto* name = property->GetAttribute("Name")) {
                link->syncValues[name->GetValue()] = property->GetValue();
            }
        }
    }
    for (const LastSeenField& field : kLastSeenFields) {
        if (const FMXmlElement* child = element.GetChild(field.xmlName)) {
            (link.get()->*field.set)(child->GetValue());
        }
    }
    return link;
}

std::unique_ptr<FMXmlElement> ZLSyncLink::ToXml() const
{
    auto element = FMXmlElement::Create("Link");
    element->AddChild("SyncItemId", itemId);
    element->AddChild("EventGuid", eventId.ToString());
    for (const LastSeenField& field : kLastSeenFields) {
        element->AddChild(field.xmlName, (this->*field.get)());
    }
    FMXmlElement* values = element->AddChild("SyncValues");
    for (const auto& [key, value] : syncValues) {
        values->AddChild("Property", value)->AddAttribute("Name", key);
    }
    return element;
}

Json::Value ZLSyncLink::ToJson(const std::string&)
{
    using ZLJsonMembers::Member;
    Json::Value json(Json::objectValue);
    Member(json, "itemId") = itemId;
    Member(json, "eventId") = eventId.ToString();
    for (const LastSeenField& field : kLastSeenFields) {
        json[Json::StaticString(field.jsonKey)] = (this->*field.get)();
    }
    Json::Value& values = Member(json, "syncValues") = Json::Value(Json::objectValue);
    for (const auto& [key, value] : syncValues) {
        values[key] = value;
    }
    AddKeptMembers(json);
    return json;
}

std::string ZLSyncLink::GetSyncValue(const std::string& key) const
{
    auto found = syncValues.find(key);
    return found == syncValues.end() ? std::string() : FMLibrary::TrimString(found->second, "\r\n\t ");
}
