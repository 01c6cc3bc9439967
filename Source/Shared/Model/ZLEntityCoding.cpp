// The entity's JSON and XML forms.

#include "Model/ZLEntity.h"

#include <json/value.h>

#include <cstdint>
#include <iterator>
#include <algorithm>
#include <string_view>

#include "Library/ErrorReport.h"
#include "Library/FMColor.h"
#include "Library/FMXmlElement.h"
#include "Model/Ranges/ZLDateRangePosition.h"
#include "Model/Ranges/ZLIntegerRangePosition.h"
#include "Model/Ranges/ZLRangePosition.h"
#include "Model/Ranges/ZLRangeProperty.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/ZLEntityEventDependency.h"
#include "Model/ZLJsonMembers.h"
#include "Model/ZLNamedColor.h"
#include "Model/ZLTimeline.h"

using FMLibrary::FMXmlElement;

namespace {

// A null timeline gives a null template, so the readers below test the template alone before they
// look anything up in it.
ZLTemplate* TemplateOf(const ZLTimeline* timeline)
{
    return timeline != nullptr ? timeline->GetMetaTemplate() : nullptr;
}

// Older files stored a colour value; a text of no known form counts as opaque black.
std::string NearestPaletteName(const std::string& colourText)
{
    return FMLibrary::NearestColorName(FMLibrary::FMColor::TryParse(colourText).value_or(FMLibrary::FMColor()));
}

// The members ZLEntity::ToJson writes (or removes); a file's others (the older "color") are
// kept.
constexpr std::string_view kWrittenKeys[] = {"createEvent", "createRangePosition", "destroyEvent",
                                             "destroyRangePosition", "entityType", "guid", "icon", "name",
                                             "notes", "sortOrder", "swatchColor"};
// A new key has to go in at its sorted place or the build stops here: "endNote", for example,
// would belong between "destroyRangePosition" and "entityType". Capitals sort before small letters
// in byte order.
static_assert(std::ranges::is_sorted(kWrittenKeys), "in byte order, as the JSON library keeps members");

// A stored JSON start or end: read on the range property its "rangePropertyGuid" names, else
// on the main one, by that property's kind. None when it does not read (the error says why)
// or when the template has no range property to read it on.
std::unique_ptr<ZLRangePosition> PositionFromJson(const Json::Value& json, ZLTimeline* timeline, int fileVersion,
                                                  ErrorReport& error)
{
    const ZLTemplate* metaTemplate = TemplateOf(timeline);
    if (metaTemplate == nullptr)
        return nullptr;
    std::string rangePropertyText;
    ZLJsonMembers::ReadString(json, "rangePropertyGuid", rangePropertyText);
    ZLRangeProperty* rangeProperty = metaTemplate->GetRangeProperty(FMLibrary::Guid(rangePropertyText));
    // A Guid this template does not know also lands here. The position is then read by the first
    // property's kind, even if it was written on a property of another kind.
    if (rangeProperty == nullptr)
        rangeProperty = metaTemplate->GetFirstRangeProperty();
    if (rangeProperty == nullptr)
        return nullptr;
    const std::string kind = rangeProperty->GetTypeName();
    // The kind's text picks the class and the cast has to confirm it. When either disagrees the
    // pointer is null and the next kind is tried, so a property of neither kind ends in the last
    // return, which gives none without touching the error.
    if (auto* dates = kind == "date" ? dynamic_cast<ZLDateRangeProperty*>(rangeProperty) : nullptr)
        return ZLDateRangePosition::FromJson(json, dates, fileVersion, error);
    if (auto* integers = kind == "integer" ? dynamic_cast<ZLIntegerRangeProperty*>(rangeProperty) : nullptr)
        return ZLIntegerRangePosition::FromJson(json, integers, fileVersion, error);
    return nullptr;
}

// The member read as a stored position, or none when absent.
std::unique_ptr<ZLRangePosition> OptionalPositionFromJson(const Json::Value& json, const char* key,
                                                          ZLTimeline* timeline, int fileVersion, ErrorReport& error)
{
    // An absent member and one that does not read both give none; the error is the only thing that
    // can tell them apart.
    const Json::Value* member = ZLJsonMembers::Find(json, key);
    return member != nullptr ? PositionFromJson(*member, timeline, fileVersion, error) : nullptr;
}

// The same rule for a tie: none both for an absent member and for one that does not read. A tie
// that comes back knows its event only by Guid and gives no position until
// ZLEntityEventDependency::ResolveEvent has found that event.
std::unique_ptr<ZLEntityEventDependency> OptionalTieFromJson(const Json::Value& json, const char* key,
                                                             ZLTimeline* timeline, int fileVersion,
                                                             ErrorReport& error)
{
    const Json::Value* member = ZLJsonMembers::Find(json, key);
    return member != nullptr ? ZLEntityEventDependency::FromJson(*member, timeline, fileVersion, error) : nullptr;
}

// Tries three sources in order. "swatchColor" is taken as it stands, without a check against the
// palette; the older "color" is turned into the nearest palette name; without either, the
// template's default colour is used, or an empty text when there is no template or no default.
std::string JsonColor(const Json::Value& json, const ZLTemplate* metaTemplate)
{
    std::string colour;
    if (ZLJsonMembers::ReadString(json, "swatchColor", colour))
        return colour;
    if (ZLJsonMembers::ReadString(json, "color", colour))
        return NearestPaletteName(colour);
    const ZLNamedColor* standard = metaTemplate != nullptr ? metaTemplate->GetDefaultColor() : nullptr;
    return standard != nullptr ? standard->GetColor() : std::string();
}

// Older XML files without colours gave entities the template's colours in turn, by their
// number: the colour at (number modulo count) in Guid order. Empty without colours.
std::string ColorForLegacyId(const ZLTemplate* metaTemplate, std::uint64_t legacyId)
{
    if (metaTemplate == nullptr || metaTemplate->GetColors().empty())
        return {};
    const auto& colours = metaTemplate->GetColors();
    auto chosen = colours.begin();
    // With 5 colours, number 12 picks position 2, the third colour. A negative number arrives here
    // as a huge unsigned one: -1 becomes 18446744073709551615, which modulo 5 is 0, the first
    // colour. A signed remainder could be negative and step back past the beginning. The test for
    // an empty list above also keeps this from dividing by zero.
    std::advance(chosen, static_cast<std::ptrdiff_t>(legacyId % colours.size()));
    return chosen->second->GetColor();
}

// A tie read from the file wins over a stored position of the same end: the tie is set
// (which clears the position), otherwise the position.
void SetStart(ZLEntity& entity, std::unique_ptr<ZLEntityEventDependency> tie, std::unique_ptr<ZLRangePosition> position)
{
    // When neither was read, the null position is what gets set, which leaves the entity without a
    // start.
    if (tie)
        entity.SetCreateEvent(std::move(tie));
    else
        entity.SetCreateRangePosition(std::shared_ptr<ZLRangePosition>(std::move(position)));
}

// The end is decided apart from the start, so an entity may have a tied start and a stored end, or
// the other way round.
void SetEnd(ZLEntity& entity, std::unique_ptr<ZLEntityEventDependency> tie, std::unique_ptr<ZLRangePosition> position)
{
    if (tie)
        entity.SetDestroyEvent(std::move(tie));
    else
        entity.SetDestroyRangePosition(std::shared_ptr<ZLRangePosition>(std::move(position)));
}

// An XML child read with the reader given, or none when absent; false when present and the
// reader gives nothing.
template <class Result, class Reader>
bool ReadOptionalXmlChild(const FMXmlElement& element, const char* name, std::unique_ptr<Result>& out, Reader read)
{
    const FMXmlElement* child = element.GetChild(name);
    // True with the result still null means absent, so callers treat only false as an error and
    // pass the null on as "no such end".
    if (child == nullptr)
        return true;
    out = read(*child);
    return out != nullptr;
}

}

// Members are read into locals, and the setters run only once guid, name and type are all there; a
// failure before that drops an entity nobody else has seen. The ties come back unresolved. Once
// their events can be looked up they have to be resolved, and only then can ObserveLifespanEvents
// start listening to those events.
std::unique_ptr<ZLEntity> ZLEntity::FromJson(const Json::Value& json, ZLTimeline* timeline, int fileVersion,
                                             ErrorReport& error)
{
    auto entity = std::make_unique<ZLEntity>();
    // Filling the entity from a file must not leave undo steps behind, so recording stays off
    // until everything is set and is switched on just before the return.
    entity->SetRecordUndo(false);
    entity->KeepUnknownMembers(json, kWrittenKeys);

    std::string guidText;
    if (!ZLJsonMembers::ReadString(json, "guid", guidText))
        return error.Fail(3, "Entity does not have guid");
    std::string name;
    if (!ZLJsonMembers::ReadString(json, "name", name))
        return error.Fail(3, "Entity does not have a name");
    std::string notes;
    ZLJsonMembers::ReadString(json, "notes", notes);
    int sortOrder = 0;
    ZLJsonMembers::ReadInt(json, "sortOrder", sortOrder);
    const ZLTemplate* metaTemplate = TemplateOf(timeline);
    std::string typeText;
    ZLEntityType* entityType = nullptr;
    // A missing template, a missing member and a Guid the template does not know all leave the
    // type null and share the one failure below.
    if (metaTemplate != nullptr && ZLJsonMembers::ReadString(json, "entityType", typeText))
        entityType = metaTemplate->GetType(FMLibrary::Guid(typeText));
    if (entityType == nullptr)
        return error.Fail(3, "Entity does not have a type");

    // These four calls may fill the error although the entity is still returned. A caller has to
    // judge success by the returned pointer and not by the error.
    auto start = OptionalPositionFromJson(json, "createRangePosition", timeline, fileVersion, error);
    auto end = OptionalPositionFromJson(json, "destroyRangePosition", timeline, fileVersion, error);
    auto startTie = OptionalTieFromJson(json, "createEvent", timeline, fileVersion, error);
    auto endTie = OptionalTieFromJson(json, "destroyEvent", timeline, fileVersion, error);
    std::string icon;
    // The type's icon is copied in as the entity's own value, and only when the file gives none.
    if (!ZLJsonMembers::ReadString(json, "icon", icon))
        icon = entityType->GetIcon();

    entity->SetId(FMLibrary::Guid(guidText));
    entity->SetName(name);
    entity->SetNotes(notes);
    entity->SetSortOrder(sortOrder);
    entity->SetEntityType(entityType);
    entity->SetColor(JsonColor(json, metaTemplate));
    entity->SetIcon(icon);
    SetStart(*entity, std::move(startTie), std::move(start));
    SetEnd(*entity, std::move(endTie), std::move(end));
    // FinishInit needs the entity type, so it has to come after SetEntityType; it still runs
    // before recording is switched on.
    entity->FinishInit();
    entity->SetRecordUndo(true);
    return entity;
}

// The children are looked up, and the positions and ties parsed, before the entity is made, so
// each failure returns with nothing half built. Unlike the JSON reader, a position or tie that is
// present but does not read fails the whole entity here.
std::unique_ptr<ZLEntity> ZLEntity::FromXml(const FMXmlElement& element, ZLTimeline* timeline, int fileVersion,
                                            ErrorReport& error)
{
    FMLibrary::Guid id;
    std::uint64_t legacyId = 0;
    // "GUID" wins when both are present, and the number is then not looked at.
    if (const FMXmlElement* guid = element.GetChild("GUID")) {
        id = guid->GetGuid();
    } else if (const FMXmlElement* number = element.GetChild("ID")) {
        // Counted as unsigned, so a negative number still picks a colour.
        legacyId = static_cast<std::uint64_t>(number->GetInt64());
        // The old number cannot serve as a Guid, so a new one is made: reading the same old file
        // twice gives the same entity two different Ids. The number is used further only to choose
        // a colour.
        id = FMLibrary::Guid::NewGuid();
    } else {
        return error.Fail(4, "ZLEntity missing ID element");
    }
    const FMXmlElement* name = element.GetChild("Name");
    if (name == nullptr)
        return error.Fail(4, "ZLEntity missing Name element");
    const FMXmlElement* notes = element.GetChild("Notes");
    const FMXmlElement* sortOrder = element.GetChild("SortOrder");
    const FMXmlElement* typeName = element.GetChild("EntityType");
    if (typeName == nullptr)
        return error.Fail(4, "ZLEntity missing EntityType element");
    const ZLTemplate* metaTemplate = TemplateOf(timeline);
    ZLEntityType* entityType = metaTemplate != nullptr ? metaTemplate->FindEntityTypeByName(typeName->GetValue())
                                                       : nullptr;
    // As in JSON, an entity needs a type of the template: without one it would lose its
    // relationships and could not be written so that it reads back.
    if (entityType == nullptr)
        return error.Fail(4, "ZLEntity contains invalid EntityType element");

    // Both lambdas hold the timeline, version and error by reference, so they are good only during
    // this call.
    const auto readPosition = [&](const FMXmlElement& child) {
        return ZLRangePosition::FromXml(child, timeline, fileVersion, error);
    };
    const auto readTie = [&](const FMXmlElement& child) {
        return ZLEntityEventDependency::FromXml(child, timeline, fileVersion, error);
    };
    std::unique_ptr<ZLRangePosition> start;
    if (!ReadOptionalXmlChild(element, "CreateRangePosition", start, readPosition))
        return error.Fail(4, "ZLEntity contains invalid CreateRangePosition element");
    std::unique_ptr<ZLRangePosition> end;
    if (!ReadOptionalXmlChild(element, "DestroyRangePosition", end, readPosition))
        return error.Fail(4, "ZLEntity contains invalid DestroyRangePosition element");
    std::unique_ptr<ZLEntityEventDependency> startTie;
    if (!ReadOptionalXmlChild(element, "CreateEvent", startTie, readTie))
        return error.Fail(4, "ZLEntity contains invalid CreateEvent element");
    std::unique_ptr<ZLEntityEventDependency> endTie;
    if (!ReadOptionalXmlChild(element, "DestroyEvent", endTie, readTie))
        return error.Fail(4, "ZLEntity contains invalid DestroyEvent element");

    // The type's icon is the starting value, and an "Icon" element replaces it even when its text
    // is empty.
    std::string icon = entityType->GetIcon();
    if (const FMXmlElement* iconElement = element.GetChild("Icon"))
        icon = iconElement->GetValue();
    const FMXmlElement* colour = element.GetChild("Color");

    auto entity = std::make_unique<ZLEntity>();
    entity->SetRecordUndo(false);
    entity->SetId(id);
    entity->SetName(name->GetValue());
    entity->SetNotes(notes != nullptr ? notes->GetValue() : std::string());
    // A file with "GUID" but without "Color" still has the number 0 here, and 0 modulo any count
    // is 0, so such entities all get the first colour in Guid order.
    entity->SetColor(colour != nullptr ? NearestPaletteName(colour->GetValue()) : ColorForLegacyId(metaTemplate, legacyId));
    entity->SetIcon(icon);
    entity->SetEntityType(entityType);
    // A missing "SortOrder" becomes -1, while the JSON reader starts from 0.
    entity->SetSortOrder(sortOrder != nullptr ? sortOrder->GetInt() : -1);
    SetStart(*entity, std::move(startTie), std::move(start));
    SetEnd(*entity, std::move(endTie), std::move(end));
    entity->FinishInit();
    entity->SetRecordUndo(true);
    return entity;
}

namespace {

// The child's element under the name the entity gives it.
void AddRenamed(FMXmlElement& parent, std::unique_ptr<FMXmlElement> child, const char* name)
{
    // A tie builds its element as "EntityEventDependency", a name FromXml does not look for. The
    // name given here is also the only thing that says whether the child belongs to the start or
    // to the end. The child must not be null.
    child->SetName(name);
    parent.AddChild(std::move(child));
}

// The stored position's JSON, naming its range property so it reads back on the same one.
void SetPositionJson(Json::Value& json, const Json::StaticString& key, ZLRangePosition* position,
                     const std::string& documentPath)
{
    if (position == nullptr)
        return;
    // The reference is to the member now stored inside json, so the Guid added next lands in the
    // document and not in a copy. A position whose JSON is not an object cannot take a named
    // member, hence the isObject test.
    Json::Value& value = json[key] = position->ToJson(documentPath);
    if (ZLRangeProperty* rangeProperty = position->GetRangeProperty(); rangeProperty != nullptr && value.isObject())
        ZLJsonMembers::Member(value, "rangePropertyGuid") = rangeProperty->GetId().ToString();
}

// Json::StaticString lets the JSON library keep the key's pointer without copying the text, so a
// key has to outlive the value; the callers pass literals. Without a tie no key is written, which
// reads back as no tie.
void SetTieJson(Json::Value& json, const Json::StaticString& key, ZLEntityEventDependency* tie,
                const std::string& documentPath)
{
    if (tie != nullptr)
        json[key] = tie->ToJson(documentPath);
}

}

// Children are written under the names FromXml looks for. Members kept from a JSON file are not
// written here, so they do not pass through the XML form.
std::unique_ptr<FMXmlElement> ZLEntity::ToXml(const std::string& documentPath)
{
    auto element = FMXmlElement::Create("Entity");
    element->AddChild("GUID", GetId());
    element->AddChild("Name", GetName());
    element->AddChild("Notes", GetNotes());
    element->AddChild("Color", GetColor());
    element->AddChild("Icon", GetIcon());
    element->AddChild("SortOrder", GetSortOrder());
    if (GetCreateEvent() != nullptr)
        AddRenamed(*element, GetCreateEvent()->ToXml(documentPath), "CreateEvent");
    if (GetDestroyEvent() != nullptr)
        AddRenamed(*element, GetDestroyEvent()->ToXml(documentPath), "DestroyEvent");
    if (GetCreateRangePosition() != nullptr)
        AddRenamed(*element, GetCreateRangePosition()->ToXml(documentPath), "CreateRangePosition");
    if (GetDestroyRangePosition() != nullptr)
        AddRenamed(*element, GetDestroyRangePosition()->ToXml(documentPath), "DestroyRangePosition");
    // The type goes out by name because FromXml finds it by name, whereas JSON uses its Guid. A
    // type renamed in the template after saving is therefore still found from JSON, but not from
    // XML.
    element->AddChild("EntityType", GetEntityType() != nullptr ? GetEntityType()->GetName() : std::string());
    return element;
}

Json::Value ZLEntity::ToJson(const std::string& documentPath)
{
    using ZLJsonMembers::Member;
    Json::Value json(Json::objectValue);
    Member(json, "guid") = GetId().ToString();
    // An entity without a type writes the default Guid, so the member is there in either case.
    Member(json, "entityType") = (GetEntityType() != nullptr ? GetEntityType()->GetId() : FMLibrary::Guid()).ToString();
    Member(json, "name") = GetName();
    Member(json, "notes") = GetNotes();
    Member(json, "swatchColor") = GetColor();
    Member(json, "icon") = GetIcon();
    Member(json, "sortOrder") = GetSortOrder();
    SetTieJson(json, Json::StaticString("createEvent"), GetCreateEvent(), documentPath);
    SetTieJson(json, Json::StaticString("destroyEvent"), GetDestroyEvent(), documentPath);
    SetPositionJson(json, Json::StaticString("createRangePosition"), GetCreateRangePosition(), documentPath);
    SetPositionJson(json, Json::StaticString("destroyRangePosition"), GetDestroyRangePosition(), documentPath);
    // The members set aside by KeepUnknownMembers come back here. The keys in kWrittenKeys were
    // withheld then, so a "createEvent" that was read and later removed does not return from the
    // old file.
    AddKeptMembers(json);
    return json;
}
