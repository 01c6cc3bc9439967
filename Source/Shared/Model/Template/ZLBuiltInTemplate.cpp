// The template that mirrors the fixed content of a version-1 timeline. The version-1 reader finds
// its items by name, and sync settings and stored files refer to some of them by Guid, so names
// and the written-out Guids never change.

#include "Model/Template/ZLTemplate.h"

#include "Library/FMColor.h"
#include "Model/Calendar/ZLCalendar.h"
#include "Model/Ranges/ZLDateRangeProperty.h"
#include "Model/Template/ZLEntityType.h"
#include "Model/Template/ZLRole.h"
#include "Model/ZLNamedColor.h"
#include "Model/ZLProperty.h"

#include <utility>
#include <vector>

using FMLibrary::Guid;

namespace {

// A fixed Guid, or a new one on every call for items nothing refers to.
Guid FixedOrNew(const char* text)
{
    return text != nullptr ? Guid(text) : Guid::NewGuid();
}

struct RoleRow {
    const char* name;
    const char* guid;
    const char* icon;
    bool mandatoryForEvent;
    bool allowsMultipleForEvent;
};

struct TypeRow {
    const char* name;
    const char* guid;
    const char* icon;
    const char* color;
    bool persistent;
    std::vector<RoleRow> roles;
};

// The ordinary role: one per entity type, named after it, several per event and per entity.
RoleRow OwnRole(const char* name, const char* guid = nullptr)
{
    return {name, guid, "circle filled", false, true};
}

// In building order; an entity type's sort order is its position, a role's its position in its type.
std::vector<TypeRow> TypeRows()
{
    return {
        {"Arc", "CE37D960-077A-4CE4-BB64-5452417B8DB4", "book", "iconGreen", true,
         {{"Arc", "EF87D9B5-F0B8-49D1-8E06-0241822F6E64", "circle filled", true, false}}},
        {"Person", "6C857017-8B69-43D5-BD6A-B4A9B0A4A2EF", "person", "iconRed", false,
         {OwnRole("Participant", "CD053561-6E09-4A43-9D2C-A138F5719C9E"),
          {"Observer", "20CDEE90-ADF2-44DF-8CF7-9482B606A797", "circle", false, true}}},
        {"Object", nullptr, "cube", "iconPurple", false, {OwnRole("Object")}},
        {"Organisation", nullptr, "organisation", "iconYellow", false, {OwnRole("Organisation")}},
        {"Place", "3975A244-F199-4179-8361-DCF782167C1D", "map", "iconOrange", false,
         {OwnRole("Place", "AC7F1F36-1417-4010-BBC8-B2CD81AEC94B")}},
        {"Project", nullptr, "folder", "iconGreen", false, {OwnRole("Project")}},
        {"Technology", nullptr, "bulb", "iconYellow", false, {OwnRole("Technology")}},
        {"Theory", nullptr, "bulb", "iconOrange", false, {OwnRole("Theory")}},
        {"Time Span", nullptr, "star", "iconYellow", false, {OwnRole("Time Span")}},
    };
}

std::vector<std::unique_ptr<ZLEntityType>> BuiltInTypes()
{
    std::vector<std::unique_ptr<ZLEntityType>> types;
    for (const TypeRow& row : TypeRows()) {
        auto type = ZLEntityType_Auto::Create(row.persistent, static_cast<int>(types.size()), FixedOrNew(row.guid),
                                              row.name, row.icon, row.color, {});
        int roleOrder = 0;
        for (const RoleRow& role : row.roles) {
            type->AddRole(ZLRole_Auto::Create(type.get(), role.mandatoryForEvent, false, role.allowsMultipleForEvent,
                                              true, false, roleOrder++, FixedOrNew(role.guid), role.name,
                                              role.icon));
        }
        types.push_back(std::move(type));
    }
    return types;
}

// One colour per interface colour of the palette, in name order, named by its palette name.
std::vector<std::unique_ptr<ZLNamedColor>> BuiltInColors()
{
    std::vector<std::unique_ptr<ZLNamedColor>> colors;
    for (const auto& entry : FMLibrary::UiColorHexes()) {
        const std::string& name = entry.first;
        colors.push_back(ZLNamedColor_Auto::Create(static_cast<int>(colors.size()), Guid::NewGuid(), name, name));
    }
    return colors;
}

std::vector<std::unique_ptr<ZLProperty>> BuiltInProperties()
{
    std::vector<std::unique_ptr<ZLProperty>> properties;
    properties.push_back(ZLProperty_Auto::Create(false, false, false, 0,
                                                 Guid("47672450-D415-4E2A-B6B2-769C7F216A90"), "Notes",
                                                 ZLPropertyTypes.at("multitext"), "default", "tag", {}));
    properties.push_back(ZLProperty_Auto::Create(false, false, true, 1, Guid("B496E829-6C14-4E85-A506-76A442F19708"),
                                                 "Complete", ZLPropertyTypes.at("boolean"), "default", "tag", {}));
    return properties;
}

std::vector<std::unique_ptr<ZLRangeProperty>> BuiltInRangeProperties()
{
    std::vector<std::unique_ptr<ZLRangeProperty>> rangeProperties;
    rangeProperties.push_back(ZLDateRangeProperty_Auto::Create(true, 0, Guid("B327CAD3-1CE1-475E-8F7A-C709D294EF2E"),
                                                               "Date", "hour", "thousand", "year",
                                                               ZLCalendar::CreateDefault()));
    return rangeProperties;
}

}

std::unique_ptr<ZLTemplate> ZLTemplate::CreateDefault()
{
    auto result = std::make_unique<ZLTemplate>();
    result->Init("Zell Timeline 1.x Template", "A default template that mirrors the contents of an Zell Timeline 1.0 file",
                 BuiltInTypes(), BuiltInColors(), BuiltInProperties(), BuiltInRangeProperties());
    // Every item already has its number; run as every template source does.
    result->RenumberSortOrders();
    return result;
}
