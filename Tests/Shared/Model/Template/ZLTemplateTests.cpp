/*
 * Checks the behaviour ZLTemplate adds on top of storing its items: numbering sort orders, finding
 * items by name or Guid, and choosing a default colour and a first range property. Small helpers
 * build items from short integer ids, which G turns into Guids, and MakeTemplate moves them into a
 * template. The template then owns them, so the tests fetch them back by Guid. Items are often
 * pushed out of Guid order, so that a result depending on insertion order would show. A sort order
 * of -1 marks an item as not yet numbered.
 */
#include <gtest/gtest.h>

#include "Model/Calendar/ZLCalendar.h"
#include "Model/Ranges/ZLDateRangeProperty.h"
#include "Model/Ranges/ZLIntegerRangeProperty.h"
#include "Model/Template/ZLEntityType.h"
#include "Model/Template/ZLRole.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/ZLNamedColor.h"
#include "Model/ZLProperty.h"
#include "Shared/Model/RecordProbe.h"

#include <climits>
#include <cstdio>

using FMLibrary::Guid;

namespace {

// The Guid whose first byte is n, so that the order of items is the order of their numbers.
Guid G(int n)
{
    // The text is 36 characters plus the terminator, which fits in 40. %02X gives two digits for n
    // from 0 to 255, so G(9) starts with 09; a larger n would add a digit and break the Guid's
    // shape.
    char text[40];
    std::snprintf(text, sizeof text, "%02X000000-0000-4000-8000-000000000000", n);
    return Guid(text);
}

// The role gets no owning type, because it is built before the type that will hold it.
std::unique_ptr<ZLRole> MakeRole(int id, const std::string& name, int sortOrder)
{
    return ZLRole_Auto::Create(nullptr, false, false, false, false, false, sortOrder, G(id), name, "");
}

// Ids need to be distinct only within one map, so a type, a role and a colour may all use 1.
std::unique_ptr<ZLEntityType> MakeType(int id, const std::string& name, int sortOrder,
                                       std::vector<std::unique_ptr<ZLRole>> roles = {})
{
    return ZLEntityType_Auto::Create(true, sortOrder, G(id), name, "", "", std::move(roles));
}

std::unique_ptr<ZLNamedColor> MakeColor(int id, const std::string& name, int sortOrder)
{
    return ZLNamedColor_Auto::Create(sortOrder, G(id), name, "red");
}

std::unique_ptr<ZLProperty> MakeProperty(int id, const std::string& name, int sortOrder)
{
    return ZLProperty_Auto::Create(false, false, false, sortOrder, G(id), name, ZLPropertyType{}, "", "", {});
}

std::unique_ptr<ZLTemplate> MakeTemplate(std::vector<std::unique_ptr<ZLEntityType>> types,
                                         std::vector<std::unique_ptr<ZLNamedColor>> colors = {},
                                         std::vector<std::unique_ptr<ZLProperty>> properties = {},
                                         std::vector<std::unique_ptr<ZLRangeProperty>> ranges = {})
{
    return ZLTemplate_Auto::Create("Story", "", std::move(types), std::move(colors), std::move(properties),
                                   std::move(ranges));
}

// The map iterates by key, so the result lists the orders by ascending Guid, whatever the order of
// insertion. Expected lists must be written the same way.
template <typename Item>
std::vector<int> SortOrders(const std::map<Guid, Item*>& items)
{
    std::vector<int> orders;
    for (const auto& [id, item] : items)
        orders.push_back(item->GetSortOrder());
    return orders;
}

}

TEST(ZLTemplate, RenumberGivesUnnumberedItemsTheNextNumbersInGuidOrder)
{
    std::vector<std::unique_ptr<ZLRole>> personRoles;
    // Pushed as 3, 1, 2 but numbered by Guid: Rival keeps 4, then Extra (2) gets 5 and Lead (3)
    // gets 6.
    personRoles.push_back(MakeRole(3, "Lead", -1));
    personRoles.push_back(MakeRole(1, "Rival", 4));
    personRoles.push_back(MakeRole(2, "Extra", -1));
    std::vector<std::unique_ptr<ZLRole>> placeRoles;
    placeRoles.push_back(MakeRole(5, "Setting", -1));
    std::vector<std::unique_ptr<ZLEntityType>> types;
    types.push_back(MakeType(1, "Person", 5, std::move(personRoles)));
    // Person's 5 is the largest type number, so Place gets 6 and Arc gets 7.
    types.push_back(MakeType(2, "Place", -1, std::move(placeRoles)));
    types.push_back(MakeType(3, "Arc", -1));
    std::vector<std::unique_ptr<ZLNamedColor>> colors;
    colors.push_back(MakeColor(1, "a", -1));
    colors.push_back(MakeColor(2, "b", -1));
    colors.push_back(MakeColor(3, "c", -1));
    std::vector<std::unique_ptr<ZLProperty>> properties;
    properties.push_back(MakeProperty(1, "p", 2));
    properties.push_back(MakeProperty(2, "q", 2));
    properties.push_back(MakeProperty(3, "r", -1));
    auto model = MakeTemplate(std::move(types), std::move(colors), std::move(properties));

    model->RenumberSortOrders();
    EXPECT_EQ(SortOrders(model->GetTypes()), (std::vector<int>{5, 6, 7}));
    // Roles count per entity type: after their own largest number, or from 0.
    EXPECT_EQ(SortOrders(model->GetType(G(1))->GetRoles()), (std::vector<int>{4, 5, 6}));
    EXPECT_EQ(SortOrders(model->GetType(G(2))->GetRoles()), (std::vector<int>{0}));
    // With no colour numbered beforehand, the count starts at 0.
    EXPECT_EQ(SortOrders(model->GetColors()), (std::vector<int>{0, 1, 2}));
    // Numbers already set stay, duplicates included.
    EXPECT_EQ(SortOrders(model->GetProperties()), (std::vector<int>{2, 2, 3}));

    // Nothing left to number: a second run changes nothing.
    model->RenumberSortOrders();
    EXPECT_EQ(SortOrders(model->GetTypes()), (std::vector<int>{5, 6, 7}));
}

TEST(ZLTemplate, RenumberIsUndoableAndNeverOverflows)
{
    std::vector<std::unique_ptr<ZLNamedColor>> colors;
    // The next number after INT_MAX would overflow, so the unnumbered colour is held at INT_MAX
    // and shares it.
    colors.push_back(MakeColor(1, "a", INT_MAX));
    colors.push_back(MakeColor(2, "b", -1));
    std::vector<std::unique_ptr<ZLEntityType>> types;
    types.push_back(MakeType(1, "Person", -1));
    auto model = MakeTemplate(std::move(types), std::move(colors));
    ZellTest::UndoProbe probe;
    // Attached once the template is built, so that the undo count below covers only the
    // renumbering.
    model->SetUndoManager(&probe.manager);

    model->RenumberSortOrders();
    EXPECT_EQ(SortOrders(model->GetColors()), (std::vector<int>{INT_MAX, INT_MAX}));
    EXPECT_EQ(model->GetType(G(1))->GetSortOrder(), 0);
    // One entry for the colour and one for the type that were at -1; the colour already numbered
    // adds none. They are separate steps, so restoring both takes two Undo calls.
    EXPECT_EQ(probe.manager.GetUndoCount(), 2);
    probe.manager.Undo();
    probe.manager.Undo();
    EXPECT_EQ(model->GetColor(G(2))->GetSortOrder(), -1);
    EXPECT_EQ(model->GetType(G(1))->GetSortOrder(), -1);
}

TEST(ZLTemplate, FindersCompareNamesExactlyAndTakeTheLowestGuid)
{
    std::vector<std::unique_ptr<ZLRole>> lowRoles;
    // The ids are crossed on purpose: the lower type (4) holds the higher role (9), and the higher
    // type (8) holds role 2 of the same name. This separates searching type by type from searching
    // for the lowest role Guid.
    lowRoles.push_back(MakeRole(9, "Lead", 0));
    std::vector<std::unique_ptr<ZLRole>> highRoles;
    highRoles.push_back(MakeRole(2, "Lead", 0));
    highRoles.push_back(MakeRole(3, "Setting", 0));
    std::vector<std::unique_ptr<ZLEntityType>> types;
    types.push_back(MakeType(8, "Arc", 0, std::move(highRoles)));
    types.push_back(MakeType(4, "Arc", 0, std::move(lowRoles)));
    types.push_back(MakeType(6, "", 0));
    std::vector<std::unique_ptr<ZLNamedColor>> colors;
    colors.push_back(MakeColor(7, "Plot", 0));
    colors.push_back(MakeColor(5, "Plot", 0));
    std::vector<std::unique_ptr<ZLProperty>> properties;
    properties.push_back(MakeProperty(3, "Cost", 0));
    auto model = MakeTemplate(std::move(types), std::move(colors), std::move(properties));

    // Type 8 was pushed first, but type 4 has the lower Guid and is found.
    EXPECT_EQ(model->FindEntityTypeByName("Arc"), model->GetType(G(4)));
    EXPECT_EQ(model->FindEntityTypeByName("arc"), nullptr);
    // A trailing space counts as a difference; names are not trimmed.
    EXPECT_EQ(model->FindEntityTypeByName("Arc "), nullptr);
    // An empty name is searched for like any other and finds the type whose name is empty.
    EXPECT_EQ(model->FindEntityTypeByName(""), model->GetType(G(6)));
    EXPECT_EQ(model->FindColorByName("Plot"), model->GetColor(G(5)));
    EXPECT_EQ(model->FindColorByName("plot"), nullptr);
    EXPECT_EQ(model->FindPropertyByName("Cost"), model->GetProperty(G(3)));
    EXPECT_EQ(model->FindPropertyByName("COST"), nullptr);

    // Roles of every type are found; of two roles named alike, the one of the lower type wins.
    EXPECT_EQ(model->FindRoleById(G(3)), model->GetType(G(8))->GetRole(G(3)));
    EXPECT_EQ(model->FindRoleById(G(9)), model->GetType(G(4))->GetRole(G(9)));
    EXPECT_EQ(model->FindRoleById(G(1)), nullptr);
    // Role 9 wins over role 2, because the types are taken in Guid order before their roles are
    // looked at.
    EXPECT_EQ(model->FindRoleByName("Lead"), model->GetType(G(4))->GetRole(G(9)));
    EXPECT_EQ(model->FindRoleByName("Setting"), model->GetType(G(8))->GetRole(G(3)));
    EXPECT_EQ(model->FindRoleByName("lead"), nullptr);
}

TEST(ZLTemplate, DefaultColourIsTheLowestSortOrderAndTheFirstOfEquals)
{
    std::vector<std::unique_ptr<ZLNamedColor>> colors;
    colors.push_back(MakeColor(1, "three", 3));
    // Colours 4 and 2 share the lowest order, 1. Colour 2 is pushed later but comes first by Guid,
    // so it is the default.
    colors.push_back(MakeColor(4, "one later", 1));
    colors.push_back(MakeColor(2, "one", 1));
    auto model = MakeTemplate({}, std::move(colors));
    EXPECT_EQ(model->GetDefaultColor(), model->GetColor(G(2)));

    EXPECT_EQ(MakeTemplate({})->GetDefaultColor(), nullptr);

    // A colour at INT_MAX is not chosen even when it is the only one, so a null default does not
    // prove that the template has no colours.
    std::vector<std::unique_ptr<ZLNamedColor>> unordered;
    unordered.push_back(MakeColor(1, "max", INT_MAX));
    EXPECT_EQ(MakeTemplate({}, std::move(unordered))->GetDefaultColor(), nullptr);
}

TEST(ZLTemplate, RangePropertiesAreNumberedFoundByNameAndTheLowestGuidIsTheFirst)
{
    EXPECT_EQ(MakeTemplate({})->GetFirstRangeProperty(), nullptr);
    std::vector<std::unique_ptr<ZLRangeProperty>> ranges;
    // Integer and date ranges share one map, so their ids must differ from each other.
    ranges.push_back(ZLIntegerRangeProperty_Auto::Create(false, -1, G(9), "Pages", 1, 1, 1));
    ranges.push_back(ZLDateRangeProperty_Auto::Create(true, 4, G(3), "Date", "day", "year", "month",
                                                      ZLCalendar::CreateDefault()));
    ranges.push_back(ZLIntegerRangeProperty_Auto::Create(false, -1, G(5), "Date", 1, 1, 1));
    auto model = MakeTemplate({}, {}, {}, std::move(ranges));
    ASSERT_NE(model->GetFirstRangeProperty(), nullptr);
    // First means lowest Guid, not lowest sort order: this one has 4 while the others are still at
    // -1.
    EXPECT_EQ(model->GetFirstRangeProperty()->GetId(), G(3));

    EXPECT_EQ(model->FindRangePropertyByName("Date"), model->GetRangeProperty(G(3)));
    EXPECT_EQ(model->FindRangePropertyByName("Pages"), model->GetRangeProperty(G(9)));
    EXPECT_EQ(model->FindRangePropertyByName("pages"), nullptr);

    model->RenumberSortOrders();
    // G(3) keeps 4, then G(5) gets 5 and G(9) gets 6, across both kinds of range.
    EXPECT_EQ(SortOrders(model->GetRangeProperties()), (std::vector<int>{4, 5, 6}));
}

TEST(ZLTemplate, OnboardingStepsAreHandedOutAsACopy)
{
    auto model = MakeTemplate({});
    // Repeats are kept along with the order: both "a" entries come back.
    model->SetOnboardingSteps({"a", "b", "a"});
    std::vector<std::string> steps = model->GetOnboardingSteps();
    steps.clear();
    EXPECT_EQ(model->GetOnboardingSteps(), (std::vector<std::string>{"a", "b", "a"}));
}
