/*
 * Reads and writes a role in the JSON and XML file forms. Both readers collect the parts first and
 * then pass them to MakeRole, the one place that fills a new role, and they switch undo recording
 * on only once the role is complete. The five flags travel in a Flags value, and one table gives
 * their names in both forms, so the readers and writers loop over the same rows. JSON falls back
 * to defaults for all but the Guid and the name, while XML also insists on every flag. Members
 * that the JSON reader does not know are kept and added back by the JSON writer.
 */
#include "Model/Template/ZLRole.h"

#include <json/value.h>

#include <array>
#include <algorithm>
#include <string_view>

#include "Library/ErrorReport.h"
#include "Library/FMStringUtilities.h"
#include "Library/FMXmlElement.h"
#include "Model/Template/ZLTemplateItemCoding.h"
#include "Model/ZLJsonMembers.h"

using FMLibrary::FMXmlElement;

namespace {

// These defaults matter to the JSON reader, where a flag may be absent. The XML reader replaces
// all five, because it fails on a missing one.
struct Flags {
    bool mandatoryForEvent = false;
    bool mandatoryForEntity = false;
    bool allowsMultipleForEvent = true;
    bool allowsMultipleForEntity = true;
    bool allowsPercentAllocated = false;
};

// The flags in key order, with the names both file forms give them.
struct FlagField {
    // Also has to appear in kWrittenKeys, or the reader would keep the flag as an unknown member
    // as well.
    const char* jsonKey;
    const char* xmlChild;
    // Points to a member, not to a value: flags.*flag.field reaches that flag in whichever Flags
    // object the loop works on.
    bool Flags::*field;
};

// A new flag needs a member in Flags, a row here, a line each in MakeRole and FlagsOf, and its
// JSON key in kWrittenKeys. The row order is also the order of the XML children and of the check
// for missing ones: if the first and the last are both absent, the error names MandatoryForEvent.
constexpr std::array<FlagField, 5> kFlagFields = {{
    {"mandatoryForEvent", "MandatoryForEvent", &Flags::mandatoryForEvent},
    {"mandatoryForEntity", "MandatoryForEntity", &Flags::mandatoryForEntity},
    {"allowsMultipleForEvent", "AllowsMultipleForEvent", &Flags::allowsMultipleForEvent},
    {"allowsMultipleForEntity", "AllowsMultipleForEntity", &Flags::allowsMultipleForEntity},
    {"allowsPercentAllocated", "AllowsPercentAllocated", &Flags::allowsPercentAllocated},
}};

// The members ZLRole::ToJson writes; a file's others are kept.
constexpr std::string_view kWrittenKeys[] = {"allowsMultipleForEntity", "allowsMultipleForEvent",
                                             "allowsPercentAllocated", "guid", "icon", "mandatoryForEntity",
                                             "mandatoryForEvent", "name", "sortOrder"};
// Stops the build when a key is added out of order. Byte order puts "allowsMultipleForEntity"
// before "allowsMultipleForEvent", since 'n' comes before 'v'.
static_assert(std::ranges::is_sorted(kWrittenKeys), "in byte order, as the JSON library keeps members");

// Observers and witnesses watch an event rather than take part: a hollow circle.
std::string DefaultIconForName(const std::string& name)
{
    // The whole name is compared, so "witness" gives the hollow circle but "Observers" gives the
    // filled one.
    const bool watches = FMLibrary::EqualsIgnoreCase(name, "Observer") || FMLibrary::EqualsIgnoreCase(name, "Witness");
    return watches ? "circle" : "circle filled";
}

// The role icons of the current set stay; the two older hollow shapes map onto theirs, and
// any other icon shows the role as a circle with its text.
std::string XmlIcon(const std::string& icon, const std::string& name)
{
    // An absent Icon element and an empty one both arrive here as empty text, so in XML both get
    // the icon chosen by name, unlike in JSON.
    if (icon.empty())
        return DefaultIconForName(name);
    // The match is exact, including case: "Circle" is not in the list and ends as "circle text".
    for (const char* kept : {"circle text", "circle filled", "square text", "circle filled text", "square filled",
                             "square filled text", "circle", "square"}) {
        if (icon == kept)
            return icon;
    }
    if (icon == "circle-o")
        return "circle";
    if (icon == "square-o")
        return "square";
    return "circle text";
}

// Returns the role with undo recording still off. The caller has to call FinishInit and then
// switch recording on, so that filling in the role does not become undo steps.
std::unique_ptr<ZLRole> MakeRole(const FMLibrary::Guid& id, const std::string& name, ZLEntityType* entityType,
                                 const std::string& icon, const Flags& flags, int sortOrder)
{
    auto role = std::make_unique<ZLRole>();
    role->SetRecordUndo(false);
    role->SetId(id);
    role->SetName(name);
    role->SetType(entityType);
    role->SetIcon(icon);
    role->SetMandatoryForEvent(flags.mandatoryForEvent);
    role->SetMandatoryForEntity(flags.mandatoryForEntity);
    role->SetAllowsMultipleForEvent(flags.allowsMultipleForEvent);
    role->SetAllowsMultipleForEntity(flags.allowsMultipleForEntity);
    role->SetAllowsPercentAllocated(flags.allowsPercentAllocated);
    role->SetSortOrder(sortOrder);
    return role;
}

// The reverse of the flag setters in MakeRole. It gathers the flags into one value so that the
// writers can go through kFlagFields.
Flags FlagsOf(const ZLRole& role)
{
    Flags flags;
    flags.mandatoryForEvent = role.IsMandatoryForEvent();
    flags.mandatoryForEntity = role.IsMandatoryForEntity();
    flags.allowsMultipleForEvent = role.AllowsMultipleForEvent();
    flags.allowsMultipleForEntity = role.AllowsMultipleForEntity();
    flags.allowsPercentAllocated = role.AllowsPercentAllocated();
    return flags;
}

}

// Only the Guid and the name are required. A role holding just those, with the name "Witness",
// gets the icon "circle", sort order -1 and the flag defaults.
std::unique_ptr<ZLRole> ZLRole::FromJson(const Json::Value& json, ZLTimeline*, ZLEntityType* entityType, int,
                                         ErrorReport& error)
{
    FMLibrary::Guid id;
    std::string name;
    if (!ZLTemplateItemCoding::ReadJsonGuidAndName(json, "Role", id, name, error))
        return nullptr;
    // An icon given as empty text stays empty; only a missing one is chosen by the name.
    std::string icon;
    if (!ZLJsonMembers::ReadString(json, "icon", icon))
        icon = DefaultIconForName(name);
    // Stands for "no number yet"; ZLTemplate::RenumberSortOrders later replaces it with a real
    // one.
    int sortOrder = -1;
    ZLJsonMembers::ReadInt(json, "sortOrder", sortOrder);
    Flags flags;
    // The results are not checked: an absent flag is no error and leaves the default in place.
    for (const FlagField& flag : kFlagFields)
        ZLJsonMembers::ReadBool(json, flag.jsonKey, flags.*flag.field);

    auto role = MakeRole(id, name, entityType, icon, flags, sortOrder);
    // Everything outside kWrittenKeys is kept for AddKeptMembers, so saving the role as JSON does
    // not lose members this code does not know.
    role->KeepUnknownMembers(json, kWrittenKeys);
    role->FinishInit();
    role->SetRecordUndo(true);
    return role;
}

// Needs an id, a Name and all five flag children; only Icon and SortOrder may be absent. No
// unknown children are kept.
std::unique_ptr<ZLRole> ZLRole::FromXml(const FMXmlElement& element, ZLTimeline* timeline, ZLEntityType* entityType,
                                        int, ErrorReport& error)
{
    const auto id = ZLTemplateItemCoding::ReadXmlId(element, timeline, "ZLRole", error);
    if (!id)
        return nullptr;
    const FMXmlElement* name = element.GetChild("Name");
    if (name == nullptr) {
        ZLTemplateItemCoding::FailMissingXmlChild("ZLRole", "Name", error);
        return nullptr;
    }
    const FMXmlElement* icon = element.GetChild("Icon");
    // The name goes along because it decides the icon when the element gives none.
    const std::string iconName = XmlIcon(icon != nullptr ? icon->GetValue() : std::string(), name->GetValue());
    Flags flags;
    for (const FlagField& flag : kFlagFields) {
        const FMXmlElement* child = element.GetChild(flag.xmlChild);
        if (child == nullptr) {
            ZLTemplateItemCoding::FailMissingXmlChild("ZLRole", flag.xmlChild, error);
            return nullptr;
        }
        // Any number other than 0 sets the flag, so 1 and 2 mean the same.
        flags.*flag.field = child->GetInt() != 0;
    }
    const FMXmlElement* sortOrder = element.GetChild("SortOrder");

    auto role = MakeRole(*id, name->GetValue(), entityType, iconName, flags,
                         sortOrder != nullptr ? sortOrder->GetInt() : -1);
    role->FinishInit();
    role->SetRecordUndo(true);
    return role;
}

// Members kept from a JSON file are not written here, so they do not pass into the XML form.
std::unique_ptr<FMXmlElement> ZLRole::ToXml(const std::string&)
{
    auto element = FMXmlElement::Create("Role");
    element->AddChild("GUID", GetId());
    element->AddChild("Name", GetName());
    element->AddChild("Icon", GetIcon());
    const Flags flags = FlagsOf(*this);
    // Writes all five flags even when they equal their defaults, because FromXml fails on a
    // missing one.
    for (const FlagField& flag : kFlagFields)
        element->AddChild(flag.xmlChild, flags.*flag.field);
    element->AddChild("SortOrder", GetSortOrder());
    return element;
}

Json::Value ZLRole::ToJson(const std::string&)
{
    using ZLJsonMembers::Member;
    Json::Value json(Json::objectValue);
    Member(json, "guid") = GetId().ToString();
    Member(json, "name") = GetName();
    Member(json, "icon") = GetIcon();
    Member(json, "sortOrder") = GetSortOrder();
    const Flags flags = FlagsOf(*this);
    // StaticString lets the JSON value hold the key's pointer instead of a copy, which relies on
    // the table's literals living as long as the program.
    for (const FlagField& flag : kFlagFields)
        json[Json::StaticString(flag.jsonKey)] = flags.*flag.field;
    AddKeptMembers(json);
    return json;
}
