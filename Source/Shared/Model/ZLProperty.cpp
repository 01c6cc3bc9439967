/*
 * Loads and saves the definition of one property as JSON or XML, and converts property values
 * between their stored form and the text shown for them. The readers fill a new object with undo
 * recording off, call FinishInit and then switch recording on. The property's kind steers the
 * rest: it decides whether the list options are written, and how a value is converted. A list
 * value is stored as the id of its option, so the ids have to survive saving and loading.
 */
#include "Model/ZLProperty.h"

#include "Library/ErrorReport.h"
#include "Library/FMData.h"
#include "Library/FMStringUtilities.h"
#include "Library/FMXmlElement.h"
#include "Model/Template/ZLTemplateItemCoding.h"
#include "Model/ZLJsonMembers.h"
#include "Model/ZLTimeline.h"

#include <json/value.h>

#include <algorithm>
#include <string_view>

#include <optional>

using FMLibrary::FMData;
using FMLibrary::FMXmlElement;
using FMLibrary::Guid;

namespace {

// Both readers use these two defaults when the icon or the calculation mode is absent. A text that
// is present but empty is taken as it is.
const char* const kDefaultIcon = "tag";
const char* const kDefaultCalculationMode = "default";

std::unique_ptr<ZLProperty> FailMissing(const char* child, ErrorReport& error)
{
    ZLTemplateItemCoding::FailMissingXmlChild("ZLProperty", child, error);
    return nullptr;
}

// Accepts "yes", "true" and "on" in any case, and exactly "1". Everything else is a no, such as
// "0", "2" or empty text.
bool IsYesText(const std::string& text)
{
    using FMLibrary::EqualsIgnoreCase;
    return EqualsIgnoreCase(text, "yes") || EqualsIgnoreCase(text, "true") || EqualsIgnoreCase(text, "on") ||
           text == "1";
}

// One pair per element in array order; a member that is missing reads as empty text.
ZLPropertyOptionList ReadJsonOptions(const Json::Value& json)
{
    ZLPropertyOptionList options;
    const Json::Value* list = ZLJsonMembers::Find(json, "listOptions");
    if (list == nullptr || !list->isArray())
        return options;
    // An element that is no object still adds a pair of empty texts, because the look-ups just
    // find nothing in it. The list [{"guid": "a", "option": "Red"}, 5] gives ("a", "Red") and ("",
    // "").
    for (const Json::Value& item : *list) {
        std::string id;
        std::string text;
        ZLJsonMembers::ReadString(item, "guid", id);
        ZLJsonMembers::ReadString(item, "option", text);
        options.emplace_back(std::move(id), std::move(text));
    }
    return options;
}

// Options made before ids were stored get a fresh id on every read.
ZLPropertyOptionList ReadXmlOptions(const FMXmlElement& element)
{
    ZLPropertyOptionList options;
    const FMXmlElement* list = element.GetChild("ListOptions");
    if (list == nullptr)
        return options;
    for (const FMXmlElement* option : list->GetChildren("Option")) {
        const FMLibrary::FMXmlAttribute* id = option->GetAttribute("UUID");
        // Only an absent attribute gets a new id; an empty one is kept. A new id becomes lasting
        // once the property is saved, since both writers store the ids.
        options.emplace_back(id != nullptr ? id->GetValue() : Guid::NewGuidString(), option->GetValue());
    }
    return options;
}

// The fallback stands in for an absent element only; an element without content gives its own
// value.
std::string ChildText(const FMXmlElement& element, const char* name, const char* fallback)
{
    const FMXmlElement* child = element.GetChild(name);
    return child != nullptr ? child->GetValue() : std::string(fallback);
}

bool ChildFlag(const FMXmlElement& element, const char* name)
{
    const FMXmlElement* child = element.GetChild(name);
    return child != nullptr && child->GetBool();
}

// The members the JSON writer writes (or removes); a file's others are kept.
constexpr std::string_view kWrittenKeys[] = {"calcMode", "calculate", "fadeEvents", "guid", "icon",
                                             "isMandatory", "listOptions", "name", "sortOrder", "type"};
// Byte order puts capitals before small letters, so "calcMode" comes before "calculate": M is 77
// and u is 117. A key added out of order stops the build.
static_assert(std::ranges::is_sorted(kWrittenKeys), "in byte order, as the JSON library keeps members");

}

// Only the guid and the name are required here, whereas FromXml also insists on the type and the
// mandatory flag.
std::unique_ptr<ZLProperty> ZLProperty::FromJson(const Json::Value& json, ZLTimeline*, int, ErrorReport& error)
{
    Guid id;
    std::string name;
    if (!ZLTemplateItemCoding::ReadJsonGuidAndName(json, "Property", id, name, error))
        return nullptr;

    // Each value below starts at its default, and a look-up that fails leaves it untouched. The
    // results are therefore ignored: a member that is missing or of the wrong type is no error.
    std::string icon = kDefaultIcon;
    ZLJsonMembers::ReadString(json, "icon", icon);
    std::string typeKey;
    ZLJsonMembers::ReadString(json, "type", typeKey);
    int sortOrder = -1;
    ZLJsonMembers::ReadInt(json, "sortOrder", sortOrder);
    bool calculate = false;
    ZLJsonMembers::ReadBool(json, "calculate", calculate);
    std::string calculationMode = kDefaultCalculationMode;
    ZLJsonMembers::ReadString(json, "calcMode", calculationMode);
    bool fadeEvents = false;
    ZLJsonMembers::ReadBool(json, "fadeEvents", fadeEvents);
    bool isMandatory = false;
    ZLJsonMembers::ReadBool(json, "isMandatory", isMandatory);

    auto property = std::make_unique<ZLProperty>();
    property->SetRecordUndo(false);
    // "listOptions" is among the written keys, so the file's own copy is not kept as unknown. The
    // options live only in the property's option list, set below.
    property->KeepUnknownMembers(json, kWrittenKeys);
    property->SetId(id);
    property->SetName(name);
    property->SetIcon(icon);
    property->SetType(ZLPropertyType::ForKey(typeKey));
    property->SetSortOrder(sortOrder);
    property->SetCalculateFromChildren(calculate);
    property->SetCalculationMode(calculationMode);
    property->SetUseForFadingEvents(fadeEvents);
    property->SetIsMandatory(isMandatory);
    // Kept whatever the kind, so a kind changed back to list finds its options again.
    property->SetListOptions(ReadJsonOptions(json));
    property->FinishInit();
    property->SetRecordUndo(true);
    return property;
}

// All checks come before the property is created. ReadXmlId also gets the timeline, which the JSON
// reader does without.
std::unique_ptr<ZLProperty> ZLProperty::FromXml(const FMXmlElement& element, ZLTimeline* timeline, int,
                                                ErrorReport& error)
{
    const std::optional<Guid> id = ZLTemplateItemCoding::ReadXmlId(element, timeline, "ZLProperty", error);
    if (!id)
        return nullptr;
    const FMXmlElement* name = element.GetChild("Name");
    if (name == nullptr)
        return FailMissing("Name", error);
    const FMXmlElement* type = element.GetChild("Type");
    if (type == nullptr)
        return FailMissing("Type", error);
    const FMXmlElement* isMandatory = element.GetChild("IsMandatory");
    if (isMandatory == nullptr)
        return FailMissing("IsMandatory", error);

    // Looked up once, because it sets the type and also decides whether the options are read.
    const ZLPropertyType& kind = ZLPropertyType::ForKey(type->GetValue());

    auto property = std::make_unique<ZLProperty>();
    property->SetRecordUndo(false);
    property->SetId(*id);
    property->SetName(name->GetValue());
    property->SetIcon(ChildText(element, "Icon", kDefaultIcon));
    property->SetType(kind);
    // Unlike the JSON reader, this one skips the options of any other kind.
    if (kind.kind == ZLPropertyType::kListKind)
        property->SetListOptions(ReadXmlOptions(element));
    property->SetIsMandatory(isMandatory->GetBool());
    const FMXmlElement* sortOrder = element.GetChild("SortOrder");
    property->SetSortOrder(sortOrder != nullptr ? sortOrder->GetInt() : -1);
    property->SetCalculateFromChildren(ChildFlag(element, "CalculateFromChildren"));
    property->SetCalculationMode(ChildText(element, "CalculationMode", kDefaultCalculationMode));
    property->SetUseForFadingEvents(ChildFlag(element, "UseForFadingEvents"));
    property->FinishInit();
    property->SetRecordUndo(true);
    return property;
}

std::unique_ptr<FMXmlElement> ZLProperty::ToXml(const std::string&)
{
    auto element = FMXmlElement::Create("Property");
    element->AddChild("GUID", GetId());
    element->AddChild("Name", GetName());
    element->AddChild("Icon", GetIcon());
    // The type is stored as its key, the text that both readers hand to ForKey.
    element->AddChild("Type", GetType().key);
    element->AddChild("SortOrder", GetSortOrder());
    element->AddChild("CalculateFromChildren", GetCalculateFromChildren());
    element->AddChild("CalculationMode", GetCalculationMode());
    element->AddChild("UseForFadingEvents", GetUseForFadingEvents());
    if (GetType().kind == ZLPropertyType::kListKind) {
        FMXmlElement* list = element->AddChild("ListOptions");
        // Written in list order, each with its id, so that values that refer to an option by id
        // still find it after loading.
        for (const auto& [id, text] : GetListOptions())
            list->AddChild("Option", text)->AddAttribute("UUID", id);
    }
    // Always written, also when false, because FromXml refuses a property without this element.
    element->AddChild("IsMandatory", IsMandatory());
    return element;
}

Json::Value ZLProperty::ToJson(const std::string&)
{
    using ZLJsonMembers::Member;
    Json::Value json(Json::objectValue);
    Member(json, "guid") = GetId().ToString();
    Member(json, "name") = GetName();
    Member(json, "icon") = GetIcon();
    Member(json, "type") = GetType().key;
    Member(json, "sortOrder") = GetSortOrder();
    Member(json, "calculate") = GetCalculateFromChildren();
    Member(json, "calcMode") = GetCalculationMode();
    Member(json, "fadeEvents") = GetUseForFadingEvents();
    Member(json, "isMandatory") = IsMandatory();
    // For another kind the options stay in memory but are not written, so they do not outlast a
    // save and reload.
    if (GetType().kind == ZLPropertyType::kListKind) {
        // The member is made an array before the loop, so a list property without options is
        // written as an empty list and not as null.
        Json::Value& list = Member(json, "listOptions") = Json::Value(Json::arrayValue);
        for (const auto& [id, text] : GetListOptions()) {
            Json::Value option(Json::objectValue);
            option["guid"] = id;
            option["option"] = text;
            list.append(std::move(option));
        }
    }
    // Adds back the members that FromJson found in the file but does not know itself.
    AddKeptMembers(json);
    return json;
}

// Turns a stored value into the text to show; ValueFromText goes the other way. With the option
// ("a", "Red"), a list value "a" becomes "Red".
FMData ZLProperty::ValueToText(const FMData& value) const
{
    switch (GetType().kind) {
    case ZLPropertyType::kBooleanKind:
        return FMData(IsYesText(value.GetString()) ? "Yes" : "No");
    case ZLPropertyType::kListKind:
        // The first option with a matching id wins. An id that no option has, for example after
        // its option was removed, gives an empty value and not the bare id.
        for (const auto& [id, text] : GetListOptions()) {
            if (id == value.GetString())
                return FMData(text);
        }
        return FMData();
    default:
        return value;
    }
}

// Turns text into the value to store: 1 or 0 for a boolean, an option's id for a list, and the
// value unchanged for other kinds. It is not const because it can add an option to the property.
FMData ZLProperty::ValueFromText(const FMData& value, bool addMissingOption)
{
    switch (GetType().kind) {
    case ZLPropertyType::kBooleanKind:
        return FMData(IsYesText(value.GetString()) ? 1 : 0);
    case ZLPropertyType::kListKind: {
        const std::string& text = value.GetString();
        // Empty text means no choice. Leaving here also keeps an option without text from being
        // added below.
        if (text.empty())
            return FMData();
        for (const auto& [id, optionText] : GetListOptions()) {
            // The comparison is exact, case included. If "Red" is an option and "red" comes in,
            // nothing matches, and with addMissingOption set "red" becomes a second option.
            if (optionText == text)
                return FMData(id);
        }
        if (!addMissingOption)
            return FMData();
        // The list is copied, extended and handed back through the setter. Undo recording is not
        // switched off here as it is in the readers, because this changes a property in use.
        ZLPropertyOptionList options = GetListOptions();
        options.emplace_back(Guid::NewGuidString(), text);
        SetListOptions(options);
        // The new option is the last in the local copy, so its id is the value to store.
        return FMData(options.back().first);
    }
    default:
        return value;
    }
}
