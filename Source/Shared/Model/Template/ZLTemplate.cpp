/*
 * Numbers the template's items and finds them by name, id or sort order. The small templates at
 * the top do the work for every kind of item, since each collection is a map from Guid to item
 * pointer. Walking such a map gives Guid order, which settles both who gets the next number and
 * which of several equal matches wins. Lookups are linear and return null when nothing matches.
 */
#include "Model/Template/ZLTemplate.h"

#include <algorithm>
#include <climits>
#include <map>

#include "Model/Ranges/ZLRangeProperty.h"
#include "Model/Template/ZLEntityType.h"
#include "Model/Template/ZLRole.h"
#include "Model/ZLNamedColor.h"
#include "Model/ZLProperty.h"

namespace {

template <typename Item>
int LargestSortOrder(const std::map<FMLibrary::Guid, Item*>& items)
{
    // Starting at -1 makes the first number 0 when the collection is empty or wholly unnumbered.
    int largest = -1;
    for (const auto& [id, item] : items)
        largest = std::max(largest, item->GetSortOrder());
    return largest;
}

// Gives the item the next number after the largest when it has none (-1), through its
// undoable setter. A file that already uses the largest int keeps giving it.
template <typename Item>
void NumberIfUnnumbered(Item* item, int& largest)
{
    if (item->GetSortOrder() != -1)
        return;
    if (largest < INT_MAX)
        ++largest;
    item->SetSortOrder(largest);
}

// Every item of the collection still at -1, in the collection's (Guid) order.
template <typename Item>
void NumberUnnumbered(const std::map<FMLibrary::Guid, Item*>& items)
{
    // Taken once before the loop and then raised by each numbering: sort orders 4, -1, 7, -1
    // become 4, 8, 7, 9.
    int largest = LargestSortOrder(items);
    for (const auto& [id, item] : items)
        NumberIfUnnumbered(item, largest);
}

template <typename Item>
Item* FirstNamed(const std::map<FMLibrary::Guid, Item*>& items, const std::string& name)
{
    for (const auto& [id, item] : items) {
        if (item->GetName() == name)
            return item;
    }
    return nullptr;
}

}

void ZLTemplate::RenumberSortOrders()
{
    // Roles are numbered per entity type, right after their type.
    int largestType = LargestSortOrder(GetTypes());
    // Each type's roles start from their own largest number, so roles of two types may share a
    // number.
    for (const auto& [id, entityType] : GetTypes()) {
        NumberIfUnnumbered(entityType, largestType);
        NumberUnnumbered(entityType->GetRoles());
    }
    NumberUnnumbered(GetColors());
    NumberUnnumbered(GetProperties());
    NumberUnnumbered(GetRangeProperties());
}

ZLEntityType* ZLTemplate::FindEntityTypeByName(const std::string& name) const
{
    return FirstNamed(GetTypes(), name);
}

ZLNamedColor* ZLTemplate::FindColorByName(const std::string& name) const
{
    return FirstNamed(GetColors(), name);
}

ZLProperty* ZLTemplate::FindPropertyByName(const std::string& name) const
{
    return FirstNamed(GetProperties(), name);
}

ZLRangeProperty* ZLTemplate::FindRangePropertyByName(const std::string& name) const
{
    return FirstNamed(GetRangeProperties(), name);
}

ZLRole* ZLTemplate::FindRoleById(const FMLibrary::Guid& id) const
{
    for (const auto& [typeId, entityType] : GetTypes()) {
        // A type without this role gives null, and the search goes on to the next type.
        if (ZLRole* role = entityType->GetRole(id))
            return role;
    }
    return nullptr;
}

ZLRole* ZLTemplate::FindRoleByName(const std::string& name) const
{
    for (const auto& [typeId, entityType] : GetTypes()) {
        // When two types both have a role of this name, the type with the lower Guid wins,
        // whatever their sort orders.
        if (ZLRole* role = entityType->FindRoleByName(name))
            return role;
    }
    return nullptr;
}

ZLRangeProperty* ZLTemplate::GetFirstRangeProperty() const
{
    const auto& rangeProperties = GetRangeProperties();
    // The map's first entry has the lowest Guid; the sort order plays no part.
    return rangeProperties.empty() ? nullptr : rangeProperties.begin()->second;
}

ZLNamedColor* ZLTemplate::GetDefaultColor() const
{
    ZLNamedColor* best = nullptr;
    int bound = INT_MAX;
    for (const auto& [id, color] : GetColors()) {
        // The strict comparison keeps the earlier of equals: with orders 3, 1, 1 the second colour
        // is returned.
        if (color->GetSortOrder() < bound) {
            best = color;
            bound = color->GetSortOrder();
        }
    }
    return best;
}
