/*
 * Pins down the template that ZLTemplate::CreateDefault builds: which Guids stay the same from
 * call to call, what its types, roles, colours and properties hold, and what is left after writing
 * it to XML and reading it back. Each test creates its own templates, so no state passes between
 * them. The expected values are spelled out here and not taken from the code under test, which
 * means that a change to the default content has to be made in both places.
 */
#include "Library/ErrorReport.h"
#include "Library/FMXmlElement.h"
#include "Model/Calendar/ZLCalendar.h"
#include "Model/Ranges/ZLDateRangeProperty.h"
#include "Model/Template/ZLEntityType.h"
#include "Model/Template/ZLRole.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/ZLNamedColor.h"
#include "Model/ZLProperty.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using FMLibrary::Guid;

namespace {

// The list is compared as an exact set with the Guids that two fresh templates share. A listed
// Guid that turns random fails the test, and so does a constant one that is not listed.
const char* const kFixedGuids[] = {
    "CE37D960-077A-4CE4-BB64-5452417B8DB4", // Arc
    "6C857017-8B69-43D5-BD6A-B4A9B0A4A2EF", // Person
    "3975A244-F199-4179-8361-DCF782167C1D", // Place
    "EF87D9B5-F0B8-49D1-8E06-0241822F6E64", // Arc role
    "CD053561-6E09-4A43-9D2C-A138F5719C9E", // Participant
    "20CDEE90-ADF2-44DF-8CF7-9482B606A797", // Observer
    "AC7F1F36-1417-4010-BBC8-B2CD81AEC94B", // Place role
    "47672450-D415-4E2A-B6B2-769C7F216A90", // Notes
    "B496E829-6C14-4E85-A506-76A442F19708", // Complete
    "B327CAD3-1CE1-475E-8F7A-C709D294EF2E", // Date
};

// Every Guid of the template's items, roles included.
std::set<Guid> AllGuids(const ZLTemplate& t)
{
    // A set drops duplicates, so its size also proves uniqueness: two items with the same Guid
    // would bring the count below the expected 42.
    std::set<Guid> guids;
    // Roles are stored inside their types, so they need the inner loop; the other items hang
    // directly on the template.
    for (const auto& [id, type] : t.GetTypes()) {
        guids.insert(id);
        for (const auto& entry : type->GetRoles())
            guids.insert(entry.first);
    }
    for (const auto& entry : t.GetColors())
        guids.insert(entry.first);
    for (const auto& entry : t.GetProperties())
        guids.insert(entry.first);
    for (const auto& entry : t.GetRangeProperties())
        guids.insert(entry.first);
    return guids;
}

}

TEST(ZLBuiltInTemplateTests, FixedItemsKeepTheirGuidsAndTheOthersAreNewEachTime)
{
    auto first = ZLTemplate::CreateDefault();
    auto second = ZLTemplate::CreateDefault();
    const std::set<Guid> a = AllGuids(*first);
    const std::set<Guid> b = AllGuids(*second);
    // 9 types, 10 roles, 20 colours, 2 properties, 1 range property.
    EXPECT_EQ(a.size(), 42u);
    // New Guids differ between the two templates, so the overlap consists of the fixed ones: 10 of
    // the 42, which leaves 32 that are made anew by each call.
    std::vector<Guid> shared;
    for (const Guid& id : a)
        if (b.count(id))
            shared.push_back(id);
    std::set<Guid> fixed;
    for (const char* text : kFixedGuids)
        fixed.insert(Guid(text));
    EXPECT_EQ(std::set<Guid>(shared.begin(), shared.end()), fixed);

    ZLRangeProperty* date = first->GetRangeProperty(Guid("B327CAD3-1CE1-475E-8F7A-C709D294EF2E"));
    ASSERT_NE(date, nullptr);
    EXPECT_EQ(first->GetFirstRangeProperty(), date);
    EXPECT_EQ(date->GetName(), "Date");
    EXPECT_EQ(date->GetTypeName(), "date");
    // The template hands out the general range type, so the cast proves that the property really
    // is a date range before its units and calendar are read.
    auto* dated = dynamic_cast<ZLDateRangeProperty*>(date);
    ASSERT_NE(dated, nullptr);
    // Naming the class in the call picks the getter of ZLDateRangeProperty_Auto itself and
    // switches off virtual dispatch, so an override with the same name would not be used.
    EXPECT_EQ(dated->ZLDateRangeProperty_Auto::GetMinUnitScale(), "hour");
    EXPECT_EQ(dated->ZLDateRangeProperty_Auto::GetMaxUnitScale(), "thousand");
    EXPECT_EQ(dated->ZLDateRangeProperty_Auto::GetDefaultUnitScale(), "year");
    EXPECT_TRUE(dated->IsMandatory());
    EXPECT_NE(dated->GetCalendar(), nullptr);
}

TEST(ZLBuiltInTemplateTests, HoldsTheVersion1ContentByName)
{
    auto t = ZLTemplate::CreateDefault();
    EXPECT_EQ(t->GetName(), "Zell Timeline 1.x Template");
    EXPECT_EQ(t->GetNotes(), "A default template that mirrors the contents of an Zell Timeline 1.0 file");
    EXPECT_TRUE(t->GetOnboardingSteps().empty());
    // The template is built in code and not read from JSON, so there are no source members to
    // carry along. Undo recording must already be on when the caller gets it.
    EXPECT_FALSE(t->HasKeptJson());
    EXPECT_TRUE(t->IsRecordingUndo());

    struct TypeRow {
        const char* name;
        const char* icon;
        const char* color;
        bool persistent;
        int sortOrder;
    };
    // Sort orders run from 0 to 8 in the order of this table, and Arc is the single persistent
    // type.
    const TypeRow types[] = {
        {"Arc", "book", "iconGreen", true, 0},          {"Person", "person", "iconRed", false, 1},
        {"Object", "cube", "iconPurple", false, 2},     {"Organisation", "organisation", "iconYellow", false, 3},
        {"Place", "map", "iconOrange", false, 4},       {"Project", "folder", "iconGreen", false, 5},
        {"Technology", "bulb", "iconYellow", false, 6}, {"Theory", "bulb", "iconOrange", false, 7},
        {"Time Span", "star", "iconYellow", false, 8},
    };
    // The count is needed besides the lookups below, which would not notice an extra type.
    EXPECT_EQ(t->GetTypes().size(), 9u);
    for (const TypeRow& row : types) {
        ZLEntityType* type = t->FindEntityTypeByName(row.name);
        ASSERT_NE(type, nullptr) << row.name;
        EXPECT_EQ(type->GetIcon(), row.icon);
        EXPECT_EQ(type->GetColor(), row.color);
        EXPECT_EQ(type->IsPersistent(), row.persistent);
        EXPECT_EQ(type->GetSortOrder(), row.sortOrder);
        // Person has two roles and each other type has one, which gives the 10 roles counted in
        // the first test.
        const std::size_t roles = std::string(row.name) == "Person" ? 2u : 1u;
        ASSERT_EQ(type->GetRoles().size(), roles) << row.name;
        for (const auto& [id, role] : type->GetRoles()) {
            // A role points back to the type that holds it, and both ways must agree.
            EXPECT_EQ(role->GetType(), type);
            EXPECT_FALSE(role->IsMandatoryForEntity());
            EXPECT_TRUE(role->AllowsMultipleForEntity());
            EXPECT_FALSE(role->AllowsPercentAllocated());
            // The Arc role alone is mandatory for an event and allows only one per event.
            const bool arc = role->GetName() == "Arc";
            EXPECT_EQ(role->IsMandatoryForEvent(), arc);
            EXPECT_EQ(role->AllowsMultipleForEvent(), !arc);
        }
    }

    // The search by name covers the whole template, so the role's owner is checked to be Person.
    ZLRole* observer = t->FindRoleByName("Observer");
    ASSERT_NE(observer, nullptr);
    EXPECT_EQ(observer->GetType(), t->FindEntityTypeByName("Person"));
    EXPECT_EQ(observer->GetIcon(), "circle");
    EXPECT_EQ(observer->GetSortOrder(), 1);
    ZLRole* arc = t->FindRoleById(Guid("EF87D9B5-F0B8-49D1-8E06-0241822F6E64"));
    ASSERT_NE(arc, nullptr);
    EXPECT_EQ(arc->GetName(), "Arc");
    EXPECT_EQ(arc->GetIcon(), "circle filled");

    ASSERT_EQ(t->GetColors().size(), 20u);
    ASSERT_NE(t->GetDefaultColor(), nullptr);
    EXPECT_EQ(t->GetDefaultColor()->GetName(), "apple");
    ZLNamedColor* fuschia = t->FindColorByName("fuschia");
    ASSERT_NE(fuschia, nullptr);
    EXPECT_EQ(fuschia->GetColor(), "fuschia");
    EXPECT_EQ(fuschia->GetSortOrder(), 6);
    // Twenty colours counted from 0 end at 19, the place of yellow.
    EXPECT_EQ(t->FindColorByName("yellow")->GetSortOrder(), 19);

    ZLProperty* notes = t->FindPropertyByName("Notes");
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(notes->GetType(), ZLPropertyTypes.at("multitext"));
    EXPECT_FALSE(notes->GetUseForFadingEvents());
    EXPECT_EQ(notes->GetSortOrder(), 0);
    ZLProperty* complete = t->FindPropertyByName("Complete");
    ASSERT_NE(complete, nullptr);
    EXPECT_EQ(complete->GetType().kind, 4);
    EXPECT_TRUE(complete->GetUseForFadingEvents());
    EXPECT_EQ(complete->GetSortOrder(), 1);
    // Notes and Complete differ in type, fading and sort order; the settings checked here are the
    // same for both.
    for (ZLProperty* property : {notes, complete}) {
        EXPECT_EQ(property->GetCalculationMode(), "default");
        EXPECT_EQ(property->GetIcon(), "tag");
        EXPECT_TRUE(property->GetListOptions().empty());
        EXPECT_FALSE(property->IsMandatory());
        EXPECT_FALSE(property->GetCalculateFromChildren());
    }
}

TEST(ZLBuiltInTemplateTests, XmlRoundTripKeepsEntityTypesAndRolesButNotNotes)
{
    auto t = ZLTemplate::CreateDefault();
    ErrorReport error;
    // The null timeline is enough here because the written XML carries Guids, so no older id has
    // to be recorded.
    auto back = ZLTemplate::FromXml(*t->ToXml(), nullptr, 0, error);
    ASSERT_NE(back, nullptr) << error.message;
    // Notes do not travel through XML, so they come back empty and are the exception to the
    // comparisons that follow.
    EXPECT_EQ(back->GetNotes(), "");
    EXPECT_EQ(back->GetName(), t->GetName());
    ASSERT_EQ(back->GetTypes().size(), t->GetTypes().size());
    for (const auto& [id, type] : t->GetTypes()) {
        // Types and roles are paired by Guid, so the comparison does not depend on the order in
        // which they were read.
        ZLEntityType* read = back->GetType(id);
        ASSERT_NE(read, nullptr) << type->GetName();
        EXPECT_EQ(read->GetName(), type->GetName());
        EXPECT_EQ(read->GetIcon(), type->GetIcon());
        EXPECT_EQ(read->GetColor(), type->GetColor());
        EXPECT_EQ(read->IsPersistent(), type->IsPersistent());
        EXPECT_EQ(read->GetSortOrder(), type->GetSortOrder());
        ASSERT_EQ(read->GetRoles().size(), type->GetRoles().size());
        for (const auto& [roleId, role] : type->GetRoles()) {
            ZLRole* readRole = read->GetRole(roleId);
            ASSERT_NE(readRole, nullptr) << role->GetName();
            EXPECT_EQ(readRole->GetName(), role->GetName());
            EXPECT_EQ(readRole->GetIcon(), role->GetIcon());
            EXPECT_EQ(readRole->IsMandatoryForEvent(), role->IsMandatoryForEvent());
            EXPECT_EQ(readRole->AllowsMultipleForEvent(), role->AllowsMultipleForEvent());
            EXPECT_EQ(readRole->AllowsMultipleForEntity(), role->AllowsMultipleForEntity());
            EXPECT_EQ(readRole->GetSortOrder(), role->GetSortOrder());
            // The back pointer must lead to the type that was just read, not to the one in the
            // first template.
            EXPECT_EQ(readRole->GetType(), read);
        }
    }
    EXPECT_EQ(back->GetColors().size(), 20u);
    EXPECT_EQ(back->GetDefaultColor()->GetName(), "apple");
    // Writing the result again must give the same text. This covers whatever the writer puts out
    // beyond the fields compared above.
    EXPECT_EQ(back->ToXml()->ToString(0), t->ToXml()->ToString(0));
}
