// The template's two file forms. Both readers hand the timeline and the file version unchanged
// to every item reader, which record legacy ids in the timeline; the writers hand the document
// path on to every item writer.

#include "Model/Template/ZLTemplate.h"

#include "Library/ErrorReport.h"
#include "Library/FMXmlElement.h"
#include "Model/Ranges/ZLRangeProperty.h"
#include "Model/Template/ZLEntityType.h"
#include "Model/ZLJsonMembers.h"
#include "Model/ZLNamedColor.h"
#include "Model/ZLProperty.h"

#include <json/value.h>

#include <map>
#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

using FMLibrary::FMXmlElement;

namespace {

// Owns the items until they are moved into the template, so a reader that gives up midway frees
// what it has read so far.
template <class Item>
using Items = std::vector<std::unique_ptr<Item>>;

// Every element of the member's array that its reader takes; the others are skipped, their
// reader's error staying in the record. A member that is absent or no array gives none.
template <class Item>
Items<Item> ReadJsonItems(const Json::Value& json, const char* key, ZLTimeline* timeline, int fileVersion,
                          ErrorReport& error)
{
    Items<Item> items;
    const Json::Value* list = ZLJsonMembers::Find(json, key);
    if (list == nullptr || !list->isArray())
        return items;
    for (const Json::Value& element : *list) {
        // A reader's null result only drops that element, so one bad item does not cost the rest
        // of the list.
        if (auto item = Item::FromJson(element, timeline, fileVersion, error))
            items.push_back(std::move(item));
    }
    return items;
}

// The children of the named container in document order; false, with the message of the
// failing part, when the container is absent or one child does not read.
template <class Item>
bool ReadXmlItems(const FMXmlElement& element, const char* container, const char* childName,
                  const char* missingMessage, const char* invalidMessage, ZLTimeline* timeline, int fileVersion,
                  ErrorReport& error, Items<Item>& items)
{
    const FMXmlElement* list = element.GetChild(container);
    // Only an absent container fails. An empty one succeeds with no items, so an XML template may
    // come without colours, which the JSON reader refuses.
    if (list == nullptr) {
        error.Fail(4, missingMessage);
        return false;
    }
    for (const FMXmlElement* child : list->GetChildren(childName)) {
        auto item = Item::FromXml(*child, timeline, fileVersion, error);
        if (item == nullptr) {
            // The item's own reader has already reported its error; this call adds which kind of
            // item was at fault. Items read before it stay in the caller's list, which the caller
            // then discards.
            error.Fail(4, invalidMessage);
            return false;
        }
        items.push_back(std::move(item));
    }
    return true;
}

// Writes the items in Guid order, in the container and child names that ReadXmlItems looks for.
template <class Item>
void WriteXmlItems(FMXmlElement& parent, const char* container, const char* childName,
                   const std::map<FMLibrary::Guid, Item*>& items, const std::string& documentPath)
{
    // Added before the loop so that an empty collection still leaves its container, without which
    // the file would not read back.
    FMXmlElement* list = parent.AddChild(container);
    for (const auto& entry : items) {
        auto child = entry.second->ToXml(documentPath);
        // Replaces the name the item chose for itself: an entity type writes "EntityType" but is
        // read back as "Type".
        child->SetName(childName);
        list->AddChild(std::move(child));
    }
}

// The members ZLTemplate::ToJson writes; a file's others (its onboarding steps among them)
// are kept.
constexpr std::string_view kWrittenKeys[] = {"colors", "name", "properties", "rangeProperties", "types"};
static_assert(std::ranges::is_sorted(kWrittenKeys), "in byte order, as the JSON library keeps members");

// An empty collection gives an empty array rather than null, so the member keeps its array form.
template <class Item>
Json::Value WriteJsonItems(const std::map<FMLibrary::Guid, Item*>& items, const std::string& documentPath)
{
    Json::Value list(Json::arrayValue);
    for (const auto& entry : items)
        list.append(entry.second->ToJson(documentPath));
    return list;
}

}

// Types and properties may be empty, but at least one colour and one range property must read.
// Undo recording stays off from creation until everything is in place, so that loading does not
// become undo steps.
std::unique_ptr<ZLTemplate> ZLTemplate::FromJson(const Json::Value& json, ZLTimeline* timeline, int fileVersion,
                                                 ErrorReport& error)
{
    auto result = std::make_unique<ZLTemplate>();
    result->SetRecordUndo(false);
    result->KeepUnknownMembers(json, kWrittenKeys);

    // This preset stands when the file has no name; the XML reader fails in that case.
    std::string name = "Timeline Template";
    ZLJsonMembers::ReadString(json, "name", name);
    result->SetName(name);
    result->SetTypes(ReadJsonItems<ZLEntityType>(json, "types", timeline, fileVersion, error));

    auto colors = ReadJsonItems<ZLNamedColor>(json, "colors", timeline, fileVersion, error);
    // Counts the colours that were read, not those in the file: an array of three that all fail is
    // treated like a missing one. The result of Fail converts to a null pointer here and to false
    // in functions that return bool.
    if (colors.empty())
        return error.Fail(3, "Template does not have any colors");
    result->SetColors(std::move(colors));
    result->SetProperties(ReadJsonItems<ZLProperty>(json, "properties", timeline, fileVersion, error));

    auto rangeProperties = ReadJsonItems<ZLRangeProperty>(json, "rangeProperties", timeline, fileVersion, error);
    if (rangeProperties.empty())
        return error.Fail(3, "Template does not have any rangeProperties");
    result->SetRangeProperties(std::move(rangeProperties));
    // Has to follow all four setters, because new numbers continue from the largest already in
    // each collection.
    result->RenumberSortOrders();

    const Json::Value* onboarding = ZLJsonMembers::Find(json, "onboarding");
    if (onboarding != nullptr && onboarding->isArray()) {
        for (const Json::Value& step : *onboarding) {
            // Entries that are not text are passed over; the others keep the file's order.
            if (step.isString())
                result->onboardingSteps.push_back(step.asString());
        }
    }
    result->SetRecordUndo(true);
    return result;
}

std::unique_ptr<ZLTemplate> ZLTemplate::FromXml(const FMXmlElement& element, ZLTimeline* timeline, int fileVersion,
                                                ErrorReport& error)
{
    const FMXmlElement* name = element.GetChild("Name");
    if (name == nullptr)
        return error.Fail(4, "ZLTemplate missing Name element");
    Items<ZLEntityType> types;
    Items<ZLNamedColor> colors;
    Items<ZLProperty> properties;
    Items<ZLRangeProperty> rangeProperties;
    // The chain stops at the first list that fails, so the error belongs to the earliest one: with
    // both Colors and Properties absent it reports the missing colors element, and Properties is
    // never looked at.
    const bool read =
        ReadXmlItems(element, "Types", "Type", "ZLTemplate missing types element",
                     "ZLTemplate contains invalid Type element", timeline, fileVersion, error, types) &&
        ReadXmlItems(element, "Colors", "Color", "ZLTemplate missing colors element",
                     "ZLTemplate contains invalid Color element", timeline, fileVersion, error, colors) &&
        ReadXmlItems(element, "Properties", "Property", "ZLTemplate missing properties element",
                     "ZLTemplate contains invalid Property element", timeline, fileVersion, error, properties) &&
        ReadXmlItems(element, "RangeProperties", "RangeProperty", "ZLTemplate missing rangeProperties element",
                     "ZLTemplate contains invalid RangeProperty element", timeline, fileVersion, error,
                     rangeProperties);
    if (!read)
        return nullptr;

    // Created only after every list has read, so no half-filled template exists on the failing
    // paths.
    auto result = std::make_unique<ZLTemplate>();
    result->SetRecordUndo(false);
    result->SetName(name->GetValue());
    result->SetTypes(std::move(types));
    result->SetColors(std::move(colors));
    result->SetProperties(std::move(properties));
    result->SetRangeProperties(std::move(rangeProperties));
    result->RenumberSortOrders();
    // Optional, unlike the four item lists: without the element the steps stay empty.
    if (const FMXmlElement* onboarding = element.GetChild("Onboarding")) {
        for (const FMXmlElement* task : onboarding->GetChildren("Task"))
            result->onboardingSteps.push_back(task->GetValue());
    }
    result->SetRecordUndo(true);
    return result;
}

// Writes the name and all four containers, each of which FromXml requires.
std::unique_ptr<FMXmlElement> ZLTemplate::ToXml(const std::string& documentPath)
{
    auto element = FMXmlElement::Create("Template");
    element->AddChild("Name", GetName());
    WriteXmlItems(*element, "Types", "Type", GetTypes(), documentPath);
    WriteXmlItems(*element, "Colors", "Color", GetColors(), documentPath);
    WriteXmlItems(*element, "Properties", "Property", GetProperties(), documentPath);
    WriteXmlItems(*element, "RangeProperties", "RangeProperty", GetRangeProperties(), documentPath);
    return element;
}

Json::Value ZLTemplate::ToJson(const std::string& documentPath)
{
    using ZLJsonMembers::Member;
    Json::Value json(Json::objectValue);
    Member(json, "name") = GetName();
    Member(json, "types") = WriteJsonItems(GetTypes(), documentPath);
    Member(json, "colors") = WriteJsonItems(GetColors(), documentPath);
    Member(json, "properties") = WriteJsonItems(GetProperties(), documentPath);
    Member(json, "rangeProperties") = WriteJsonItems(GetRangeProperties(), documentPath);
    // Comes after the template's own members and brings back what KeepUnknownMembers set aside in
    // FromJson.
    AddKeptMembers(json);
    return json;
}
