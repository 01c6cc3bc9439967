/*
 * Turns entity types and their roles into JSON and XML and back. The JSON reader keeps the file's
 * icon and colour nearly as they are and fills gaps, while the XML reader maps the icon through a
 * table and narrows the colour to five names. Both readers switch undo recording off while they
 * fill the new type, hand its address to the roles they read, and give it a default role when none
 * was read. A bad role is skipped in JSON but makes the XML reader reject the whole type.
 */
#include "Model/Template/ZLEntityType.h"

#include <json/value.h>

#include <algorithm>
#include <string_view>

#include <initializer_list>
#include <utility>
#include <vector>

#include "Library/ErrorReport.h"
#include "Library/FMStringUtilities.h"
#include "Library/FMXmlElement.h"
#include "Model/Template/ZLRole.h"
#include "Model/Template/ZLTemplateItemCoding.h"
#include "Model/ZLJsonMembers.h"

using FMLibrary::EqualsIgnoreCase;
using FMLibrary::FMXmlElement;

namespace {

// Compares whole names without regard to case: "PLACE" matches "Place", "Places" does not.
bool NameIsOneOf(const std::string& name, std::initializer_list<const char*> names)
{
    for (const char* candidate : names) {
        if (EqualsIgnoreCase(name, candidate))
            return true;
    }
    return false;
}

// "red" -> "iconRed": the entity colours are named like the icons' colour assets.
std::string WithIconPrefix(const std::string& colour)
{
    // The text must not be empty, as substr(1) would then throw; both callers see to that.
    return "icon" + FMLibrary::ToUpper(colour.substr(0, 1)) + colour.substr(1);
}

// Used only when the JSON has no icon text. The XML reader has defaults of its own: a type named
// "Place" gets "globe" here but "map" from XmlIcon.
std::string JsonDefaultIcon(const std::string& name)
{
    if (NameIsOneOf(name, {"Category", "Project", "Lane"}))
        return "folder";
    if (NameIsOneOf(name, {"Arc", "Story", "Source"}))
        return "book";
    if (NameIsOneOf(name, {"Location", "Place"}))
        return "globe";
    return "user";
}

std::string JsonColor(const std::string& colour)
{
    if (colour.empty())
        return "iconRed";
    // A single character is passed through, and so is a text already starting with "icon" in any
    // case. Unlike XmlColor, this does not check the result against the known colours: "blue"
    // becomes "iconBlue".
    if (colour.size() >= 2 && !FMLibrary::StartsWithIgnoreCase(colour, "icon"))
        return WithIconPrefix(colour);
    return colour;
}

struct IconChoice {
    std::string icon;
    std::string colour;  // empty: chosen by the icon once the file's own colour is known
};

// Older files named icons after a web icon font; the current set has fewer, simpler names.
// Each older name maps onto its icon with the colour such types had by default.
struct IconRow {
    std::initializer_list<const char*> read;
    // Null means that the icon keeps the name it was read under and that its colour is left to
    // XmlDefaultColourForIcon.
    const char* icon;
    const char* colour;
};

const IconRow kIconRows[] = {
    {{"folder", "folder-o", "folder-open", "folder-open-o"}, "folder", "yellow"},
    {{"globe", "map", "map-marker", "map-o", "map-signs", "street-view"}, "map", "orange"},
    {{"location-arrow"}, "cursor", "orange"},
    {{"home"}, "house", "purple"},
    {{"building", "building-o", "hospital-o"}, "organisation", "purple"},
    {{"envelope", "envelope-o"}, "mail", "purple"},
    {{"flag", "flag-o", "flag-checkered"}, "flag", "green"},
    {{"lightbulb", "bolt"}, "bulb", "yellow"},
    {{"paperclip"}, "clip", "green"},
    {{"thumbtack", "pin", "map-pin"}, "pin", "orange"},
    {{"star", "star-o"}, "star", "yellow"},
    {{"cube", "cubes"}, "cube", "green"},
    // The current names of these icons read as themselves, so a type keeps its icon through
    // a save and a read of the XML file.
    {{"puzzle-piece", "puzzle"}, "puzzle", "green"},
    {{"graduation-cap", "mortar-board", "mortar"}, "mortar", "green"},
    {{"balance-scale", "scale"}, "scale", "green"},
    {{"gavel"}, "gavel", "green"},
    {{"circle-o", "circle-thin", "circle"}, "circle", "green"},
    {{"square", "square filled"}, "square filled", "green"},
    {{"square-o"}, "square", "green"},
    {{"user", "male", "female", "blind"}, "person", "red"},
    {{"book", "bulb", "calendar", "case", "clip", "cursor", "house", "mail", "person", "organisation"}, nullptr,
     nullptr},
};

// Matches icon names exactly, case included. The type's name matters only when the icon is empty;
// a filled but unknown icon becomes a yellow star whatever the type is called.
IconChoice XmlIcon(const std::string& icon, const std::string& name)
{
    if (icon == "suitcase")
        return {"case", "yellow"};
    if (icon.empty()) {
        if (NameIsOneOf(name, {"Category", "Lane"}))
            return {"bulb", "yellow"};
        if (NameIsOneOf(name, {"Project"}))
            return {"case", "yellow"};
        if (NameIsOneOf(name, {"Arc", "Source", "Story"}))
            return {"book", "purple"};
        if (NameIsOneOf(name, {"Location", "Place"}))
            return {"map", "orange"};
        return {"person", "red"};
    }
    for (const IconRow& row : kIconRows) {
        for (const char* read : row.read) {
            // "bolt" gives "bulb" with "yellow"; "book" is in the row without an icon and comes
            // back as itself with no colour, which XmlColor turns into "iconPurple" if the file
            // names none.
            if (icon == read)
                return row.icon != nullptr ? IconChoice{row.icon, row.colour} : IconChoice{icon, ""};
        }
    }
    return {"star", "yellow"};
}

// Reached for icons that brought no colour, and also when the file has an empty "Color": a
// "folder" then ends up purple, not the yellow of its table row.
std::string XmlDefaultColourForIcon(const std::string& icon)
{
    if (icon == "bulb" || icon == "case")
        return "yellow";
    if (icon == "map" || icon == "cursor")
        return "orange";
    if (icon == "person")
        return "red";
    return "purple";
}

// After an XML read the colour is always one of the five entity colours.
std::string XmlColor(std::string colour, const std::string& icon)
{
    // The default comes first because WithIconPrefix needs at least one character.
    if (colour.empty())
        colour = XmlDefaultColourForIcon(icon);
    if (!FMLibrary::StartsWithIgnoreCase(colour, "icon"))
        colour = WithIconPrefix(colour);
    // The prefix test ignores case but this one does not, so "iconred" gets no new prefix, matches
    // nothing and ends as "iconYellow", as does "blue".
    for (const char* known : {"iconRed", "iconYellow", "iconOrange", "iconGreen", "iconPurple"}) {
        if (colour == known)
            return colour;
    }
    return "iconYellow";
}

// A type read without roles still needs one for its entities to take part in events.
std::unique_ptr<ZLRole> DefaultRole(ZLEntityType* entityType, const std::string& name)
{
    // The role is neither mandatory nor allowed several times per event. Its Guid is new on each
    // call, so reading the same file without roles twice gives two different role ids.
    return ZLRole_Auto::Create(entityType, false, false, false, true, false, 1, FMLibrary::Guid::NewGuid(), name,
                               "circle filled");
}

// The members the JSON writer writes (or removes); a file's others are kept.
constexpr std::string_view kWrittenKeys[] = {"color", "guid", "icon", "name", "persistent", "roles",
                                             "sortOrder"};
static_assert(std::ranges::is_sorted(kWrittenKeys), "in byte order, as the JSON library keeps members");

}

// Only the Guid and the name are required. Whatever else is absent falls back: the icon to one
// chosen by name, the colour to "iconRed", persistent to true, the sort order to -1.
std::unique_ptr<ZLEntityType> ZLEntityType::FromJson(const Json::Value& json, ZLTimeline* timeline, int fileVersion,
                                                     ErrorReport& error)
{
    auto entityType = std::make_unique<ZLEntityType>();
    // Off while the setters run, so building the type leaves no undo steps; it goes on again only
    // after FinishInit.
    entityType->SetRecordUndo(false);
    FMLibrary::Guid id;
    std::string name;
    if (!ZLTemplateItemCoding::ReadJsonGuidAndName(json, "Entity type", id, name, error))
        return nullptr;
    entityType->KeepUnknownMembers(json, kWrittenKeys);
    entityType->SetId(id);
    entityType->SetName(name);

    std::string icon;
    ZLJsonMembers::ReadString(json, "icon", icon);
    entityType->SetIcon(icon.empty() ? JsonDefaultIcon(name) : icon);
    std::string colour;
    ZLJsonMembers::ReadString(json, "color", colour);
    entityType->SetColor(JsonColor(colour));
    bool persistent = true;
    ZLJsonMembers::ReadBool(json, "persistent", persistent);
    entityType->SetPersistent(persistent);
    int sortOrder = -1;
    ZLJsonMembers::ReadInt(json, "sortOrder", sortOrder);
    entityType->SetSortOrder(sortOrder);

    std::vector<std::unique_ptr<ZLRole>> roles;
    const Json::Value* roleList = ZLJsonMembers::Find(json, "roles");
    if (roleList != nullptr && roleList->isArray()) {
        for (const Json::Value& roleJson : *roleList) {
            if (auto role = ZLRole::FromJson(roleJson, timeline, entityType.get(), fileVersion, error))
                roles.push_back(std::move(role));
        }
    }
    // Also covers a list whose roles were all skipped, so the type still has one role.
    if (roles.empty())
        roles.push_back(DefaultRole(entityType.get(), name));
    entityType->SetRoles(std::move(roles));
    entityType->FinishInit();
    entityType->SetRecordUndo(true);
    return entityType;
}

// Stricter than FromJson: besides the id, the elements "Name" and "Roles" must be present, and one
// unreadable role fails the type.
std::unique_ptr<ZLEntityType> ZLEntityType::FromXml(const FMXmlElement& element, ZLTimeline* timeline,
                                                    int fileVersion, ErrorReport& error)
{
    auto entityType = std::make_unique<ZLEntityType>();
    entityType->SetRecordUndo(false);
    const auto id = ZLTemplateItemCoding::ReadXmlId(element, timeline, "ZLEntityType", error);
    if (!id)
        return nullptr;
    const FMXmlElement* nameElement = element.GetChild("Name");
    if (nameElement == nullptr) {
        ZLTemplateItemCoding::FailMissingXmlChild("ZLEntityType", "Name", error);
        return nullptr;
    }
    const std::string& name = nameElement->GetValue();

    const FMXmlElement* iconElement = element.GetChild("Icon");
    IconChoice choice = XmlIcon(iconElement != nullptr ? iconElement->GetValue() : std::string(), name);
    // The file's colour replaces the icon's, even when it is empty.
    if (const FMXmlElement* colour = element.GetChild("Color"))
        choice.colour = colour->GetValue();
    // Icon "map-marker" with Color "red" gives "map" and "iconRed"; without a Color the table's
    // "orange" gives "iconOrange".
    const std::string colour = XmlColor(choice.colour, choice.icon);
    const FMXmlElement* persistent = element.GetChild("Persistent");

    const FMXmlElement* roleList = element.GetChild("Roles");
    // A missing "Roles" is an error, while an empty one passes and gets the default role below.
    if (roleList == nullptr) {
        error.code = 4;
        error.message = "ZLEntityType missing roles element";
        return nullptr;
    }
    std::vector<std::unique_ptr<ZLRole>> roles;
    for (const FMXmlElement* roleElement : roleList->GetChildren("Role")) {
        auto role = ZLRole::FromXml(*roleElement, timeline, entityType.get(), fileVersion, error);
        if (!role) {
            // Replaces whatever the role reader reported.
            error.code = 4;
            error.message = "ZLEntityType contains invalid Role element";
            return nullptr;
        }
        roles.push_back(std::move(role));
    }
    if (roles.empty())
        roles.push_back(DefaultRole(entityType.get(), name));
    const FMXmlElement* sortOrder = element.GetChild("SortOrder");

    entityType->SetId(*id);
    entityType->SetName(name);
    entityType->SetIcon(choice.icon);
    entityType->SetColor(colour);
    // An absent element counts as persistent, the same default as in FromJson.
    entityType->SetPersistent(persistent == nullptr || persistent->GetInt() != 0);
    entityType->SetRoles(std::move(roles));
    entityType->SetSortOrder(sortOrder != nullptr ? sortOrder->GetInt() : -1);
    entityType->FinishInit();
    entityType->SetRecordUndo(true);
    return entityType;
}

std::unique_ptr<FMXmlElement> ZLEntityType::ToXml(const std::string& documentPath)
{
    auto element = FMXmlElement::Create("EntityType");
    element->AddChild("GUID", GetId());
    element->AddChild("Name", GetName());
    element->AddChild("Icon", GetIcon());
    element->AddChild("Color", GetColor());
    element->AddChild("Persistent", IsPersistent());
    element->AddChild("SortOrder", GetSortOrder());
    FMXmlElement* roleList = element->AddChild("Roles");
    for (const auto& [roleId, role] : GetRoles()) {
        auto roleElement = role->ToXml(documentPath);
        // FromXml looks for children named "Role", so the element gets that name whatever the
        // role's own writer called it.
        roleElement->SetName("Role");
        roleList->AddChild(std::move(roleElement));
    }
    return element;
}

Json::Value ZLEntityType::ToJson(const std::string& documentPath)
{
    using ZLJsonMembers::Member;
    Json::Value json(Json::objectValue);
    Member(json, "guid") = GetId().ToString();
    Member(json, "name") = GetName();
    Member(json, "icon") = GetIcon();
    Member(json, "color") = GetColor();
    Member(json, "persistent") = IsPersistent();
    Member(json, "sortOrder") = GetSortOrder();
    Json::Value roleList(Json::arrayValue);
    for (const auto& [roleId, role] : GetRoles())
        roleList.append(role->ToJson(documentPath));
    Member(json, "roles") = std::move(roleList);
    AddKeptMembers(json);
    return json;
}

ZLRole* ZLEntityType::FindRoleByName(const std::string& name) const
{
    for (const auto& [roleId, role] : GetRoles()) {
        // Exact and case-sensitive, unlike NameIsOneOf. Of two roles with the same name, the first
        // in the order of GetRoles is returned.
        if (role->GetName() == name)
            return role;
    }
    return nullptr;
}
