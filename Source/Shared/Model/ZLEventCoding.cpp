// The event's two file forms: its object in "timeline.json" and its element in the timeline
// XML. Neither stores what is derived (the faded flag, the children); parents and
// dependencies are linked by the timeline reader once every event is read.

#include "Model/ZLEvent.h"

#include <json/value.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "Library/ErrorReport.h"
#include "Library/FMStringUtilities.h"
#include "Library/FMXmlElement.h"
#include "Model/Ranges/ZLRangeProperty.h"
#include "Model/Ranges/ZLRangeValue.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/ZLAttachment.h"
#include "Model/ZLEntity.h"
#include "Model/ZLExternalLink.h"
#include "Model/ZLJsonMembers.h"
#include "Model/ZLNamedColor.h"
#include "Model/ZLRelationship.h"
#include "Model/ZLTimeline.h"
#include "Model/ZLValue.h"

using FMLibrary::FMXmlElement;
using FMLibrary::Guid;

namespace {

constexpr int kJsonCode = 3;
constexpr int kXmlCode = 4;
constexpr int kDefaultPriority = 500;

template <class Item>
using Items = std::vector<std::unique_ptr<Item>>;

ZLTemplate* TemplateOf(const ZLTimeline* timeline)
{
    return timeline != nullptr ? timeline->GetMetaTemplate() : nullptr;
}

int ClampPriority(double priority)
{
    if (priority <= 0)
        return 1;
    if (priority > 1000)
        return 1000;
    return static_cast<int>(priority);
}

// Each range property of the template the file gave no value gets a zero one, so that
// everything placing, drawing or filtering an event finds a value on every axis.
template <class IsHeld, class Add>
void AddMissingRangeValues(const ZLTimeline* timeline, const IsHeld& isHeld, const Add& add)
{
    const ZLTemplate* metaTemplate = TemplateOf(timeline);
    if (metaTemplate == nullptr)
        return;
    for (const auto& entry : metaTemplate->GetRangeProperties()) {
        ZLRangeProperty* rangeProperty = entry.second;
        if (!isHeld(rangeProperty))
            add(rangeProperty->CreateValueFromTimestamp(0, 0));
    }
}

void AddMissingRangeValues(Items<ZLRangeValue>& rangeValues, const ZLTimeline* timeline)
{
    AddMissingRangeValues(
        timeline,
        [&rangeValues](const ZLRangeProperty* rangeProperty) {
            return std::any_of(rangeValues.begin(), rangeValues.end(), [rangeProperty](const auto& value) {
                return value->GetRangeProperty() == rangeProperty;
            });
        },
        [&rangeValues](std::unique_ptr<ZLRangeValue> value) { rangeValues.push_back(std::move(value)); });
}

// The spelling ZLTimeline::FindTag gives: the list's first entry equal to the text ignoring
// case, else the text. An entry of another length never matches, and a text listed in its very
// spelling needs only the entries before it compared: a file's every tag passes here.
std::string_view ListedSpelling(const ZLTimeline& timeline, std::string_view text)
{
    const std::vector<std::string>& listed = timeline.GetTags();
    const auto exact = std::find(listed.begin(), listed.end(), text);
    for (auto entry = listed.begin(); entry != exact; ++entry) {
        if (entry->size() == text.size() && FMLibrary::EqualsIgnoreCase(*entry, text))
            return *entry;
    }
    return text;
}

// The tag in the spelling the timeline's list has, unless the event has it already in any case.
// The text is taken in place (a JSON tag is read without a copy); only a tag kept is copied.
void AddTagOnce(std::vector<std::string>& tags, std::string_view text, const ZLTimeline* timeline)
{
    const std::string_view tag = timeline != nullptr ? ListedSpelling(*timeline, text) : text;
    const bool known = std::any_of(tags.begin(), tags.end(), [tag](const std::string& listed) {
        return FMLibrary::EqualsIgnoreCase(listed, tag);
    });
    if (!known)
        tags.emplace_back(tag);
}

// The members ZLEvent::ToJson writes (or removes); a file's others are kept.
constexpr std::string_view kWrittenKeys[] = {"attachments", "color", "displayId", "guid", "image", "links",
                                             "locked", "parent", "priority", "rangeValues", "relationships",
                                             "tags", "title", "values"};
static_assert(std::ranges::is_sorted(kWrittenKeys), "in byte order, as the JSON library keeps members");
// The place of each key in the list.
enum Member {
    kAttachments, kColor, kDisplayId, kGuid, kImage, kLinks, kLocked,
    kParent, kPriority, kRangeValues, kRelationships, kTags, kTitle, kValues,
};
static_assert(kValues + 1 == std::size(kWrittenKeys));

}

std::unique_ptr<ZLEvent> ZLEvent::FromJson(const Json::Value& json, ZLTimeline* timeline,
                                           const std::string& documentPath, const std::string& attachmentFolder,
                                           int fileVersion, ErrorReport& error)
{
    auto event = std::make_unique<ZLEvent>();
    if (!event->ReadJson(json, timeline, documentPath, attachmentFolder, fileVersion, error))
        return nullptr;
    return event;
}

std::shared_ptr<ZLEvent> ZLEvent::SharedFromJson(const Json::Value& json, ZLTimeline* timeline,
                                                 const std::string& documentPath,
                                                 const std::string& attachmentFolder, int fileVersion,
                                                 ErrorReport& error)
{
    auto event = std::make_shared<ZLEvent>();
    if (!event->ReadJson(json, timeline, documentPath, attachmentFolder, fileVersion, error))
        return nullptr;
    return event;
}

bool ZLEvent::ReadJson(const Json::Value& json, ZLTimeline* timeline, const std::string& documentPath,
                       const std::string& attachmentFolder, int fileVersion, ErrorReport& error)
{
    ZLEvent* event = this;
    event->SetRecordUndo(false);
    // Every member found in one walk of the object; the others are kept for the writer.
    const Json::Value* members[std::size(kWrittenKeys)];
    if (ZLJsonMembers::FindEach(json, kWrittenKeys, members))
        event->KeepUnknownMembers(json, kWrittenKeys);
    auto member = [&members](Member key) { return members[key]; };
    auto array = [&members](Member key) {
        const Json::Value* list = members[key];
        return list != nullptr && list->isArray() ? list : nullptr;
    };

    std::string_view guidText;
    if (!ZLJsonMembers::ReadText(member(kGuid), guidText))
        return error.Fail(kJsonCode, "Event does not have guid");
    const Guid id(guidText);
    if (id.IsNull())
        return error.Fail(kJsonCode, "Event does not have valid guid");
    event->SetId(id);

    // The range values go first of the parts: they are the one part whose failure refuses the
    // event, and it must be refused before its relationships are filed with their entities.
    const Json::Value* rangeValueList = array(kRangeValues);
    if (rangeValueList == nullptr)
        return error.Fail(kJsonCode, "Event does not have range value");
    if (rangeValueList->empty())
        return error.Fail(kJsonCode, "Event does not have valid value");
    // Each made together with its shared owner and filed by its axis, as SetRangeValues files
    // them (a later value on the same axis in the earlier one's place).
    std::map<Guid, std::shared_ptr<ZLRangeValue>> readRangeValues;
    for (const Json::Value& element : *rangeValueList) {
        auto rangeValue = ZLRangeValue::SharedFromJson(element, timeline, fileVersion, error);
        if (!rangeValue)
            return error.Fail(kJsonCode, "Event has an invalid range value");
        const Guid key = rangeValue->GetRangeProperty()->GetId();
        readRangeValues[key] = std::move(rangeValue);
    }
    AddMissingRangeValues(
        timeline,
        [&readRangeValues](const ZLRangeProperty* rangeProperty) {
            return readRangeValues.count(rangeProperty->GetId()) != 0;
        },
        [&readRangeValues](std::unique_ptr<ZLRangeValue> value) {
            const Guid key = value->GetRangeProperty()->GetId();
            readRangeValues[key] = std::move(value);
        });
    ReplaceRangeValues(std::move(readRangeValues));

    // The texts go straight into the fields of the new event, which nothing observes yet:
    // one copy out of the file's text instead of two.
    std::string_view text;
    event->title = ZLJsonMembers::ReadText(member(kTitle), text) ? text : std::string_view("No title");
    if (ZLJsonMembers::ReadText(member(kDisplayId), text))
        event->displayId = text;

    if (const ZLTemplate* metaTemplate = TemplateOf(timeline)) {
        std::string_view colorText;
        ZLNamedColor* color = nullptr;
        if (ZLJsonMembers::ReadText(member(kColor), colorText))
            color = metaTemplate->GetColor(Guid(colorText));
        event->SetColor(color != nullptr ? color : metaTemplate->GetDefaultColor());
    }

    bool locked = false;
    ZLJsonMembers::ReadBool(member(kLocked), locked);
    event->SetLockedInPlace(locked);
    double priority = kDefaultPriority;
    ZLJsonMembers::ReadDouble(member(kPriority), priority);
    event->SetPriority(ClampPriority(priority));

    std::string_view parentText;
    event->pendingParentId = ZLJsonMembers::ReadText(member(kParent), parentText) ? Guid(parentText) : Guid();
    event->legacyParentId = -1;

    // A part that does not read is left out, its reader's error kept; the event still loads.
    Items<ZLValue> values;
    if (const Json::Value* list = array(kValues)) {
        for (const Json::Value& element : *list) {
            if (auto value = ZLValue::FromJson(element, timeline, fileVersion, error))
                values.push_back(std::move(value));
        }
    }
    std::vector<std::string> tags;
    if (const Json::Value* list = array(kTags)) {
        for (const Json::Value& element : *list) {
            if (ZLJsonMembers::ReadText(&element, text))
                AddTagOnce(tags, text, timeline);
        }
    }
    if (const Json::Value* image = member(kImage))
        event->SetImage(ZLAttachment::FromJson(*image, timeline, documentPath, attachmentFolder, fileVersion, error,
                                               true));
    Items<ZLAttachment> attachments;
    if (const Json::Value* list = array(kAttachments)) {
        for (const Json::Value& element : *list) {
            if (auto attachment = ZLAttachment::FromJson(element, timeline, documentPath, attachmentFolder,
                                                         fileVersion, error, false))
                attachments.push_back(std::move(attachment));
        }
    }
    Items<ZLExternalLink> links;
    if (const Json::Value* list = array(kLinks)) {
        for (const Json::Value& element : *list) {
            if (auto link = ZLExternalLink::FromJson(element, timeline, documentPath, attachmentFolder, fileVersion,
                                                     error))
                links.push_back(std::move(link));
        }
    }
    // Filed by entity, as SetRelationships files them (a later one for the same entity in the
    // earlier one's place), each made together with its shared owner.
    std::map<Guid, std::shared_ptr<ZLRelationship>> readRelationships;
    if (const Json::Value* list = array(kRelationships)) {
        for (const Json::Value& element : *list) {
            auto relationship = ZLRelationship::SharedFromJson(element, timeline, event, fileVersion, error);
            if (!relationship)
                continue;
            const Guid key = relationship->GetEntity()->GetId();
            readRelationships[key] = std::move(relationship);
        }
    }
    ReplaceRelationships(std::move(readRelationships));
    event->SetValues(std::move(values));
    event->tags = std::move(tags);
    event->SetExternalLinks(std::move(links));
    event->SetAttachments(std::move(attachments));
    event->FinishInit();
    event->SetRecordUndo(true);
    return true;
}

std::unique_ptr<ZLEvent> ZLEvent::FromXml(const FMXmlElement& element, ZLTimeline* timeline,
                                          const std::string& documentPath, const std::string& attachmentFolder,
                                          int fileVersion, ErrorReport& error)
{
    auto event = std::make_unique<ZLEvent>();
    event->SetRecordUndo(false);

    // Every child this reader knows, found in one walk, listed in the order the writer puts them.
    enum Child { kTitle, kColor, kGuid, kDisplayId, kPriority, kLocked, kParentGuid, kRelationships, kValues,
                 kRangeValues, kTags, kLinks, kNumber, kParentNumber, kChildCount };
    static constexpr std::string_view kNames[kChildCount] = {
        "Title", "Color", "GUID", "DisplayId", "Priority", "LockedInPlace", "ParentGUID", "Relationships",
        "Values", "RangeValues", "Tags", "ExternalLinks", "Id", "Parent"};
    const FMXmlElement* children[kChildCount];
    element.FindChildren(kNames, children);

    const FMXmlElement* title = children[kTitle];
    if (title == nullptr)
        return error.Fail(kXmlCode, "ZLEvent missing Title element");
    event->SetTitle(title->GetValue());

    // A colour name the template lacks takes the default colour, as in the package, so that
    // a file written with a colour the template no longer names still opens.
    const FMXmlElement* colorName = children[kColor];
    if (colorName == nullptr)
        return error.Fail(kXmlCode, "ZLEvent missing Color element");
    const ZLTemplate* metaTemplate = TemplateOf(timeline);
    ZLNamedColor* color = nullptr;
    if (metaTemplate != nullptr) {
        color = metaTemplate->FindColorByName(colorName->GetValue());
        if (color == nullptr)
            color = metaTemplate->GetDefaultColor();
    }
    if (color == nullptr)
        return error.Fail(kXmlCode, "ZLEvent contains non-existent Color element");
    event->SetColor(color);

    // Older files number their events instead; a Guid text that does not read is given a new
    // Guid too, so that two such events never take each other's place.
    Guid id;
    if (const FMXmlElement* guid = children[kGuid]) {
        id = guid->GetGuid();
        if (id.IsNull())
            id = Guid::NewGuid();
    } else if (const FMXmlElement* number = children[kNumber]) {
        id = Guid::NewGuid();
        if (timeline != nullptr)
            timeline->SetEventGuidForLegacyId(number->GetInt(), id);
    } else {
        return error.Fail(kXmlCode, "ZLEvent missing Guid and Id element");
    }
    event->SetId(id);

    const FMXmlElement* displayId = children[kDisplayId];
    event->SetDisplayId(displayId != nullptr ? displayId->GetValue() : std::string());
    const FMXmlElement* priority = children[kPriority];
    event->SetPriority(priority != nullptr ? ClampPriority(priority->GetInt()) : kDefaultPriority);
    const FMXmlElement* locked = children[kLocked];
    event->SetLockedInPlace(locked != nullptr && locked->GetInt() != 0);

    // A value the value reader refuses with a message fails the event; one whose property the
    // template does not hold is dropped quietly by that reader and left out here.
    // The lists are walked in place: no list of matches is built per event.
    Items<ZLValue> values;
    if (const FMXmlElement* list = children[kValues]) {
        for (const auto& owned : list->GetChildren()) {
            if (owned->GetName() != "Value")
                continue;
            const FMXmlElement* child = owned.get();
            ErrorReport valueError;
            auto value = ZLValue::FromXml(*child, timeline, fileVersion, valueError);
            if (value) {
                values.push_back(std::move(value));
            } else if (valueError.code != 0) {
                error.code = kXmlCode;
                error.message = valueError.message;
                return nullptr;
            }
        }
    }

    const FMXmlElement* rangeValueList = children[kRangeValues];
    if (rangeValueList == nullptr)
        return error.Fail(kXmlCode, "ZLEvent missing rangeValues element");
    Items<ZLRangeValue> rangeValues;
    for (const auto& owned : rangeValueList->GetChildren()) {
        if (owned->GetName() != "RangeValue")
            continue;
        const FMXmlElement* child = owned.get();
        auto rangeValue = ZLRangeValue::FromXml(*child, timeline, fileVersion, error);
        if (!rangeValue)
            return error.Fail(kXmlCode, "ZLEvent contains invalid RangeValue element");
        rangeValues.push_back(std::move(rangeValue));
    }
    AddMissingRangeValues(rangeValues, timeline);

    std::vector<std::string> tags;
    if (const FMXmlElement* list = children[kTags]) {
        for (const auto& child : list->GetChildren()) {
            if (child->GetName() == "Tag")
                AddTagOnce(tags, child->GetValue(), timeline);
        }
    }

    Items<ZLExternalLink> links;
    if (const FMXmlElement* list = children[kLinks]) {
        for (const auto& owned : list->GetChildren()) {
            if (owned->GetName() != "ExternalLink")
                continue;
            const FMXmlElement* child = owned.get();
            auto link = ZLExternalLink::FromXml(*child, timeline, documentPath, attachmentFolder, fileVersion, error);
            if (!link)
                return error.Fail(kXmlCode, "ZLEvent contains invalid ExternalLink element");
            links.push_back(std::move(link));
        }
    }

    if (const FMXmlElement* parent = children[kParentGuid]) {
        event->pendingParentId = parent->GetGuid();
        event->legacyParentId = -1;
    } else if (const FMXmlElement* number = children[kParentNumber]) {
        event->pendingParentId = Guid();
        event->legacyParentId = number->GetInt();
    } else {
        event->pendingParentId = Guid();
        event->legacyParentId = -1;
    }

    // Relationships last: the reader files each with its entity, so nothing may refuse the
    // event after it.
    Items<ZLRelationship> relationships;
    if (const FMXmlElement* list = children[kRelationships]) {
        for (const auto& owned : list->GetChildren()) {
            if (owned->GetName() != "Relationship")
                continue;
            const FMXmlElement* child = owned.get();
            if (auto relationship = ZLRelationship::FromXml(*child, timeline, event.get()))
                relationships.push_back(std::move(relationship));
        }
    }

    event->SetRelationships(std::move(relationships));
    event->SetValues(std::move(values));
    event->SetRangeValues(std::move(rangeValues));
    event->tags = std::move(tags);
    event->SetExternalLinks(std::move(links));
    event->FinishInit();
    event->SetRecordUndo(true);
    return event;
}

namespace {

template <class Map>
Json::Value JsonArrayOf(const Map& items, const std::string& documentPath)
{
    Json::Value list(Json::arrayValue);
    for (const auto& [key, item] : items)
        list.append(item->ToJson(documentPath));
    return list;
}

template <class List>
Json::Value JsonListOf(const List& items, const std::string& documentPath)
{
    Json::Value list(Json::arrayValue);
    for (const auto& item : items)
        list.append(item->ToJson(documentPath));
    return list;
}

// Each item's element under the container, renamed as the event form names it.
template <class Map>
void AddXmlItems(FMXmlElement& parent, const char* container, const char* childName, const Map& items,
                 const std::string& documentPath)
{
    FMXmlElement* list = parent.AddChild(container);
    for (const auto& [key, item] : items) {
        auto child = item->ToXml(documentPath);
        child->SetName(childName);
        list->AddChild(std::move(child));
    }
}

}

Json::Value ZLEvent::ToJson(const std::string& documentPath)
{
    using ZLJsonMembers::Member;
    Json::Value json(Json::objectValue);
    Member(json, "guid") = GetId().ToString();
    Member(json, "title") = GetTitle();
    Member(json, "color") = (GetColor() != nullptr ? GetColor()->GetId() : Guid()).ToString();
    Member(json, "displayId") = GetDisplayId();
    Member(json, "priority") = GetPriority();
    Member(json, "locked") = IsLockedInPlace();
    if (GetParent() != nullptr)
        Member(json, "parent") = GetParent()->GetId().ToString();
    Member(json, "relationships") = JsonArrayOf(GetRelationships(), documentPath);
    Member(json, "values") = JsonArrayOf(GetValues(), documentPath);
    Member(json, "rangeValues") = JsonArrayOf(GetRangeValues(), documentPath);
    Json::Value& tags = Member(json, "tags") = Json::Value(Json::arrayValue);
    for (const std::string& tag : GetTags())
        tags.append(tag);
    Member(json, "links") = JsonListOf(GetExternalLinks(), documentPath);
    Member(json, "attachments") = JsonListOf(GetAttachments(), documentPath);
    if (GetImage() != nullptr)
        Member(json, "image") = GetImage()->ToJson(documentPath);
    AddKeptMembers(json);
    return json;
}

std::unique_ptr<FMXmlElement> ZLEvent::ToXml(const std::string& documentPath)
{
    auto element = FMXmlElement::Create("Event");
    element->AddChild("Title", GetTitle());
    element->AddChild("Color", GetColor() != nullptr ? GetColor()->GetName() : std::string());
    element->AddChild("GUID", GetId());
    element->AddChild("DisplayId", GetDisplayId());
    element->AddChild("Priority", GetPriority());
    element->AddChild("LockedInPlace", IsLockedInPlace());
    if (GetParent() != nullptr)
        element->AddChild("ParentGUID", GetParent()->GetId());
    AddXmlItems(*element, "Relationships", "Relationship", GetRelationships(), documentPath);
    AddXmlItems(*element, "Values", "Value", GetValues(), documentPath);
    AddXmlItems(*element, "RangeValues", "RangeValue", GetRangeValues(), documentPath);
    FMXmlElement* tags = element->AddChild("Tags");
    for (const std::string& tag : GetTags())
        tags->AddChild("Tag", tag);
    FMXmlElement* links = element->AddChild("ExternalLinks");
    for (const auto& link : GetExternalLinks())
        links->AddChild(link->ToXml(documentPath));
    return element;
}
