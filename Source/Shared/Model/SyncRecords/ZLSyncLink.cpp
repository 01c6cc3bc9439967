/*
 * Reads and writes one link between a project item and a timeline event, together with the values
 * last synced and the texts last seen for the item. FromJson, FromXml and FromVersion1Xml first
 * establish the two ids, give up without them, and then fill in the optional parts on a link made
 * by Create. The last-seen texts run through one table that both writers and two of the readers
 * share, so the formats stay in step. Version-1 data passes through a table of its own, and its
 * dates are converted with the calendar of the timeline, whose template must therefore be in place
 * beforehand.
 */
#include "Model/SyncRecords/ZLSyncLink.h"

#include <json/value.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <optional>
#include <string_view>
#include <utility>

#include "Library/ErrorReport.h"
#include "Library/FMStringUtilities.h"
#include "Library/FMXmlAttribute.h"
#include "Library/FMDataDictionary.h"
#include "Library/FMXmlElement.h"
#include "Model/Calendar/ZLCalendar.h"
#include "Model/Calendar/ZLDate.h"
#include "Model/Ranges/ZLDateRangeProperty.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/ZLJsonMembers.h"
#include "Model/ZLTimeline.h"

using FMLibrary::FMXmlElement;
using FMLibrary::Guid;

namespace {

// The four last-seen texts under their JSON and XML names.
struct LastSeenField {
    // The key goes into the JSON object without being copied, so it must be a string that lives as
    // long as the program, as the literals of the table do.
    const char* jsonKey;
    const char* xmlName;
    // Pointers to the link's own setter and getter, which let one loop handle every field.
    void (ZLSyncLink::*set)(const std::string&);
    const std::string& (ZLSyncLink::*get)() const;
};

// A new row is picked up by FromJson, FromXml, ToXml and ToJson at once. Its JSON key must also go
// into kWrittenKeys, or the reader would keep the member as an unknown one as well.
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
constexpr std::string_view kWrittenKeys[] = {"conflictsShown",   "eventId",      "itemId",
                                             "itemLeftEmpty",    "lastItemFullPath", "lastItemName",
                                             "lastItemOpenPath", "lastItemQuicklookPath", "syncValues"};
static_assert(std::ranges::is_sorted(kWrittenKeys), "in byte order, as the JSON library keeps members");

// The version-1 dictionary keys of the last-synced values, in the order they are read.
struct Version1Value {
    const char* dictionaryKey;
    // The key under which the value lands in syncValues, and under which GetSyncValue finds it.
    const char* syncKey;
    // A date is converted by Version1DateText; the other values are taken over as they are.
    bool isDate;
};

constexpr Version1Value kVersion1Values[] = {
    {"SCRIV_LAST_SYNC_LABEL", "zelllabel", false},
    {"SCRIV_LAST_SYNC_TITLE", "zellevent", false},
    {"SCRIV_LAST_SYNC_ARC", "zellarc", false},
    {"SCRIV_LAST_SYNC_RELATIONSHIPS", "zellrelationships", false},
    {"SCRIV_LAST_SYNC_END_DATE", "zellenddate", true},
    {"SCRIV_LAST_SYNC_DATE", "zelldate", true},
};

// Each piece reads as std::stoi and std::stoll read numbers (leading digits, the rest
// ignored); a piece without digits or out of range does not read.
bool ReadPiece(const std::string& text, int& value)
{
    // The value is meaningful only when this returns true.
    return FMLibrary::ReadLeadingInt(text, value) == FMLibrary::IntReadResult::Ok;
}

// The year has a reader of its own because it is kept in 64 bits, where the other pieces are plain
// ints. std::stoll throws both for text without digits and for a number out of range; catching
// that here makes either case a plain false.
bool ReadYear(const std::string& text, std::int64_t& value)
{
    try {
        value = std::stoll(text);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Version 1 kept a date as seven numbers (era, year, month, day, hour, minute, second); they
// become the date text of the timeline's date axis. Nothing when a piece does not read, when
// there are not exactly seven, or when the axis is no calendar.
std::optional<std::string> Version1DateText(const std::string& text, ZLTimeline* timeline)
{
    const std::vector<std::string> pieces = FMLibrary::SplitString(text, " ");
    // The count is checked before anything is stored, which keeps the index within the seven slots
    // of numbers.
    if (pieces.size() != 7 || timeline == nullptr || timeline->GetMetaTemplate() == nullptr)
        return std::nullopt;
    int numbers[7] = {};
    std::int64_t year = 0;
    for (size_t i = 0; i < pieces.size(); ++i) {
        // The second piece goes to year, so numbers[1] stays 0 and is not used. "1 2014 3 5 14 30
        // 0" gives year 2014 and numbers 1, 0, 3, 5, 14, 30, 0, and the calendar receives 1, 2014,
        // 3, 5, 14, 30, 0.
        const bool read = i == 1 ? ReadYear(pieces[i], year) : ReadPiece(pieces[i], numbers[i]);
        if (!read)
            return std::nullopt;
    }
    // The cast gives null both for an axis of another kind and for a template without a range
    // property, so one test covers the two.
    auto* axis = dynamic_cast<ZLDateRangeProperty*>(timeline->GetMetaTemplate()->GetFirstRangeProperty());
    if (axis == nullptr || axis->GetCalendar() == nullptr)
        return std::nullopt;
    const ZLCalendar& calendar = *axis->GetCalendar();
    constexpr int kPrecisionSecond = 8;
    const ZLDate date = calendar.DateFromComponents(numbers[0], year, numbers[2], numbers[3], numbers[4], numbers[5],
                                                    numbers[6], kPrecisionSecond);
    // The text is formatted by the same calendar that built the date, so it has the form that this
    // timeline's axis uses.
    return calendar.FormatDate(date);
}

}  // namespace

ZLSyncLink::ZLSyncLink(std::string itemId, const Guid& eventId) : itemId(std::move(itemId)), eventId(eventId) {}

ZLSyncLink::~ZLSyncLink() = default;

std::unique_ptr<ZLSyncLink> ZLSyncLink::Create(const std::string& itemId, const Guid& eventId)
{
    return std::unique_ptr<ZLSyncLink>(new ZLSyncLink(itemId, eventId));
}

// The timeline is not needed, since JSON names the event by its GUID. Both ids must be there as
// texts; everything after them is optional.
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
    // Keeps the members that ToJson does not write itself, so that they return on the next save.
    link->KeepUnknownMembers(json, kWrittenKeys);
    for (const LastSeenField& field : kLastSeenFields) {
        // A member that is absent or does not read as a string leaves the field as Create made it.
        std::string text;
        if (ZLJsonMembers::ReadString(json, field.jsonKey, text)) {
            (link.get()->*field.set)(text);
        }
    }
    if (const Json::Value* values = ZLJsonMembers::Find(json, "syncValues"); values && values->isObject()) {
        for (auto it = values->begin(); it != values->end(); ++it) {
            // Entries that are no text are passed over one by one, and the others still read.
            if (it->isString()) {
                link->syncValues[it.name()] = it->asString();
            }
        }
    }
    // A file without the member marks no field; entries that are no text are left out.
    if (const Json::Value* fields = ZLJsonMembers::Find(json, "itemLeftEmpty"); fields && fields->isArray()) {
        for (const Json::Value& field : *fields) {
            if (field.isString())
                link->itemLeftEmpty.insert(field.asString());
        }
    }
    // So for the conflicts shown; what is shown of a row is a text.
    if (const Json::Value* shown = ZLJsonMembers::Find(json, "conflictsShown"); shown && shown->isObject()) {
        for (auto it = shown->begin(); it != shown->end(); ++it) {
            if (it->isString())
                link->conflictsShown[it.name()] = it->asString();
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
    // The GUID wins when an element carries both forms. The integer "EventId" is looked at only
    // without it, and the link fails only when neither is present.
    if (const FMXmlElement* guid = element.GetChild("EventGuid")) {
        eventId = Guid(guid->GetValue());
    } else if (const FMXmlElement* legacy = element.GetChild("EventId")) {
        int number = 0;
        if (FMLibrary::ReadLeadingInt(legacy->GetValue(), number) != FMLibrary::IntReadResult::Ok) {
            number = 0;
        }
        // A number that does not read is looked up as 0. Without a timeline the link is still
        // made, with the default Guid as its event.
        eventId = timeline ? timeline->GetEventGuidForLegacyId(number) : Guid();
    } else {
        return error.Fail(1, "ZLSyncLink missing EventId element");
    }
    auto link = Create(itemId->GetValue(), eventId);
    if (const FMXmlElement* values = element.GetChild("SyncValues")) {
        for (const FMXmlElement* property : values->GetChildren("Property")) {
            // A value without a key could never be asked for: it is left out.
            if (const auto* name = property->GetAttribute("Name")) {
                // If a name occurs twice, the later property replaces the earlier one.
                link->syncValues[name->GetValue()] = property->GetValue();
            }
        }
    }
    for (const LastSeenField& field : kLastSeenFields) {
        // A child that is present but empty still sets its field, to the empty text.
        if (const FMXmlElement* child = element.GetChild(field.xmlName)) {
            (link.get()->*field.set)(child->GetValue());
        }
    }
    if (const FMXmlElement* fields = element.GetChild("ItemLeftEmpty")) {
        for (const FMXmlElement* field : fields->GetChildren("Field"))
            link->itemLeftEmpty.insert(field->GetValue());
    }
    if (const FMXmlElement* shown = element.GetChild("ConflictsShown")) {
        for (const FMXmlElement* field : shown->GetChildren("Field")) {
            // A row without a key could never be asked for: it is left out.
            if (const auto* key = field->GetAttribute("Key"))
                link->conflictsShown[key->GetValue()] = field->GetValue();
        }
    }
    return link;
}

// Null when the dictionary, the event or the item id is missing. There is no report to fill, and
// ZLSyncData::FromVersion1Xml simply goes on to the next element.
std::unique_ptr<ZLSyncLink> ZLSyncLink::FromVersion1Xml(const FMXmlElement& element, ZLTimeline* timeline)
{
    const FMXmlElement* dictionaryElement = element.GetChild("ExportDictionary");
    const FMXmlElement* event = element.GetChild("Event");
    if (dictionaryElement == nullptr || event == nullptr)
        return nullptr;
    FMLibrary::FMDataDictionary dictionary;
    dictionary.FromXml(*dictionaryElement);
    const FMLibrary::FMData itemId = dictionary.GetValue("SCRIV_DOC_ID");
    if (!itemId.HasValue())
        return nullptr;
    int eventNumber = 0;
    if (FMLibrary::ReadLeadingInt(event->GetValue(), eventNumber) != FMLibrary::IntReadResult::Ok)
        eventNumber = 0;
    // Version-1 numbers have a look-up of their own, apart from the one FromXml uses for
    // "EventId"; the two must not be exchanged.
    const Guid eventId = timeline ? timeline->GetEventGuidForVersion1Id(eventNumber) : Guid();
    auto link = Create(itemId.GetString(), eventId);
    for (const Version1Value& entry : kVersion1Values) {
        const FMLibrary::FMData value = dictionary.GetValue(entry.dictionaryKey);
        // A value the dictionary lacks gets no entry at all, and GetSyncValue then answers with
        // the empty text.
        if (!value.HasValue())
            continue;
        if (!entry.isDate) {
            link->syncValues[entry.syncKey] = value.GetString();
        } else if (auto text = Version1DateText(value.GetString(), timeline)) {
            // A date that cannot be converted is dropped, not stored in its old form, and the link
            // keeps its other values.
            link->syncValues[entry.syncKey] = *text;
        }
    }
    return link;
}

// The event is written as a GUID whatever form it was read from, so a link with an integer id
// changes over at the next save. The last-seen texts are written even when empty.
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
        // AddChild returns the new element, so the key can be attached to it directly.
        values->AddChild("Property", value)->AddAttribute("Name", key);
    }
    // Only where a field is marked, so that a link without marks is written as before.
    if (!itemLeftEmpty.empty()) {
        FMXmlElement* fields = element->AddChild("ItemLeftEmpty");
        for (const std::string& field : itemLeftEmpty)
            fields->AddChild("Field", field);
    }
    if (!conflictsShown.empty()) {
        FMXmlElement* shown = element->AddChild("ConflictsShown");
        for (const auto& [key, what] : conflictsShown)
            shown->AddChild("Field", what)->AddAttribute("Key", key);
    }
    return element;
}

// The document path is not used for a link.
Json::Value ZLSyncLink::ToJson(const std::string&)
{
    using ZLJsonMembers::Member;
    Json::Value json(Json::objectValue);
    Member(json, "itemId") = itemId;
    Member(json, "eventId") = eventId.ToString();
    for (const LastSeenField& field : kLastSeenFields) {
        // StaticString makes the JSON object refer to the key without copying it, which the
        // literals of the table allow. The keys of syncValues below belong to this link and may
        // vanish before the JSON does, so they go in as ordinary strings and are copied.
        json[Json::StaticString(field.jsonKey)] = (this->*field.get)();
    }
    Json::Value& values = Member(json, "syncValues") = Json::Value(Json::objectValue);
    for (const auto& [key, value] : syncValues) {
        values[key] = value;
    }
    // Left out when empty, as in ToXml; FromJson takes a missing member as no marks, so nothing is
    // lost.
    if (!itemLeftEmpty.empty()) {
        Json::Value& fields = Member(json, "itemLeftEmpty") = Json::Value(Json::arrayValue);
        for (const std::string& field : itemLeftEmpty)
            fields.append(field);
    }
    if (!conflictsShown.empty()) {
        Json::Value& shown = Member(json, "conflictsShown") = Json::Value(Json::objectValue);
        for (const auto& [key, what] : conflictsShown)
            shown[key] = what;
    }
    // Comes last, when the members the link writes itself are already in place.
    AddKeptMembers(json);
    return json;
}

// Marking a field twice, or clearing one that is not marked, changes nothing. Once the last mark
// is cleared, the writers leave the whole list out.
void ZLSyncLink::SetItemLeftEmpty(const std::string& key, bool leftEmpty)
{
    if (leftEmpty)
        itemLeftEmpty.insert(key);
    else
        itemLeftEmpty.erase(key);
}

// A missing key and an empty value look the same to the caller. Only the returned copy is trimmed;
// the stored text keeps its white space and is written back with it.
std::string ZLSyncLink::GetSyncValue(const std::string& key) const
{
    auto found = syncValues.find(key);
    return found == syncValues.end() ? std::string() : FMLibrary::TrimString(found->second, "\r\n\t ");
}
