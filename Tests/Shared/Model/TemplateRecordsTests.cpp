/*
 * Checks how the template, its entity types and its roles store their items and report changes for
 * undo. MakeTemplate builds one filled template, and the tests look items up by Guid or take the
 * first in Guid order. For the undo checks an UndoProbe's manager is attached to the top record
 * first, and each change then runs inside ExpectRecorded, together with the key and the label
 * expected for it. Changes stay in effect afterwards, so a test can look at the new state and then
 * call Undo to see the old one return.
 */
#include <gtest/gtest.h>

#include "Model/Template/ZLEntityType.h"
#include "Model/Template/ZLRole.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/Ranges/ZLDateRangeProperty.h"
#include "Model/Ranges/ZLIntegerRangeProperty.h"
#include "Model/ZLNamedColor.h"
#include "Model/ZLProperty.h"
#include "Model/Calendar/ZLCalendar.h"
#include "Model/Calendar/ZLEra.h"
#include "Shared/Model/RecordProbe.h"

using FMLibrary::Guid;
using ZellTest::ExpectRecorded;
using ZellTest::UndoProbe;

namespace {

// kLow sorts before kHigh by its first digit, 0 against F, which settles which item begin()
// returns.
const Guid kLow("00000000-0000-4000-8000-000000000001");
const Guid kHigh("F0000000-0000-4000-8000-000000000001");

std::unique_ptr<ZLRole> MakeRole(ZLEntityType* type, const Guid& id, const std::string& name)
{
    return ZLRole_Auto::Create(type, false, false, false, false, false, 0, id, name, "");
}

std::unique_ptr<ZLEntityType> MakeType(const Guid& id, const std::string& name, const std::string& roleName)
{
    std::vector<std::unique_ptr<ZLRole>> roles;
    // The role comes before its type, so there is no type to point it to yet. Its Guid is random,
    // so tests reach it through GetRoles().begin().
    roles.push_back(MakeRole(nullptr, Guid::NewGuid(), roleName));
    return ZLEntityType_Auto::Create(false, 0, id, name, "icon", "blue", std::move(roles));
}

std::unique_ptr<ZLTemplate> MakeTemplate()
{
    std::vector<std::unique_ptr<ZLEntityType>> types;
    // The high Guid is pushed first, so a map that kept insertion order would show Place at the
    // front.
    types.push_back(MakeType(kHigh, "Place", "Setting"));
    types.push_back(MakeType(kLow, "Person", "Lead"));
    std::vector<std::unique_ptr<ZLNamedColor>> colors;
    colors.push_back(ZLNamedColor_Auto::Create(0, Guid::NewGuid(), "Red", "1 0 0 1"));
    std::vector<std::unique_ptr<ZLProperty>> properties;
    // kLow also names a type and a range property here. This works because each kind of item has
    // its own map.
    properties.push_back(ZLProperty_Auto::Create(false, false, false, 0, kLow, "Cost", ZLPropertyType{}, "", "", {}));
    std::vector<std::unique_ptr<ZLRangeProperty>> ranges;
    ranges.push_back(ZLIntegerRangeProperty_Auto::Create(false, 0, kLow, "Pages", 1, 1, 1));
    // The date range must stay under kHigh: a later test fetches it by that Guid and casts it to
    // ZLDateRangeProperty.
    ranges.push_back(ZLDateRangeProperty_Auto::Create(true, 1, kHigh, "Dates", "day", "year", "month",
                                                      ZLCalendar::CreateDefault()));
    return ZLTemplate_Auto::Create("Story", "Notes", std::move(types), std::move(colors), std::move(properties),
                                   std::move(ranges));
}

}

TEST(TemplateRecords, CreateFillsMapsInGuidOrder)
{
    auto model = MakeTemplate();
    EXPECT_EQ(model->GetName(), "Story");
    EXPECT_EQ(model->GetNotes(), "Notes");
    ASSERT_EQ(model->GetTypes().size(), 2u);
    EXPECT_EQ(model->GetTypes().begin()->second->GetName(), "Person");
    EXPECT_EQ(model->GetType(kHigh)->GetName(), "Place");
    // A Guid that is not in the map gives null.
    EXPECT_EQ(model->GetType(Guid::NewGuid()), nullptr);
    EXPECT_EQ(model->GetColors().size(), 1u);
    EXPECT_EQ(model->GetProperty(kLow)->GetName(), "Cost");
    EXPECT_EQ(model->GetRangeProperties().size(), 2u);
    EXPECT_TRUE(model->GetOnboardingSteps().empty());
    EXPECT_TRUE(model->IsRecordingUndo());

    // The flags alternate between true and false, so swapping two neighbouring arguments would
    // fail one of the checks below. The role is only pointed at the type, not added to it.
    auto role = ZLRole_Auto::Create(model->GetType(kLow), true, false, true, false, true, 6, kHigh, "Rival", "sword");
    EXPECT_EQ(role->GetType(), model->GetType(kLow));
    EXPECT_TRUE(role->IsMandatoryForEvent());
    EXPECT_FALSE(role->IsMandatoryForEntity());
    EXPECT_TRUE(role->AllowsMultipleForEvent());
    EXPECT_FALSE(role->AllowsMultipleForEntity());
    EXPECT_TRUE(role->AllowsPercentAllocated());
    EXPECT_EQ(role->GetSortOrder(), 6);
    EXPECT_EQ(role->GetIcon(), "sword");
}

TEST(TemplateRecords, ManagerReachesRolesThroughTypesAndCalendarsThroughRanges)
{
    UndoProbe probe;
    auto model = MakeTemplate();
    // One call on the template has to pass the manager down through types to their roles, and
    // through a date range to its calendar and eras.
    model->SetUndoManager(&probe.manager);
    for (const auto& [id, type] : model->GetTypes()) {
        EXPECT_EQ(type->GetUndoManager(), &probe.manager);
        for (const auto& [roleId, role] : type->GetRoles())
            EXPECT_EQ(role->GetUndoManager(), &probe.manager);
    }
    EXPECT_EQ(model->GetColors().begin()->second->GetUndoManager(), &probe.manager);
    EXPECT_EQ(model->GetProperty(kLow)->GetUndoManager(), &probe.manager);
    // The cast is unchecked and depends on MakeTemplate storing a date range under kHigh.
    auto* dates = static_cast<ZLDateRangeProperty*>(model->GetRangeProperty(kHigh));
    EXPECT_EQ(dates->GetCalendar()->GetEra(0)->GetUndoManager(), &probe.manager);

    // A role added later gets the type's manager at once; its Type is left alone.
    ZLEntityType* person = model->GetType(kLow);
    // Adding under a new Guid is labelled "Remove Role", whereas replacing an existing item is
    // labelled "Change", as the next test shows.
    ExpectRecorded(probe, *person, ZLEntityTypeKeys::Roles, "Remove Role",
                   [&] { person->AddRole(MakeRole(nullptr, kHigh, "Late")); });
    EXPECT_EQ(person->GetRole(kHigh)->GetUndoManager(), &probe.manager);
    EXPECT_EQ(person->GetRole(kHigh)->GetType(), nullptr);
}

TEST(TemplateRecords, KeyedReplacementAndRemovalGoByTheId)
{
    UndoProbe probe;
    auto model = MakeTemplate();
    model->SetUndoManager(&probe.manager);
    // These raw pointers are kept across the replacement so that the test can compare identity,
    // not just content. After Undo the very same type and role must be back, so the replaced type
    // has to stay alive while its change can be undone.
    ZLEntityType* earlier = model->GetType(kLow);
    ZLRole* earlierRole = earlier->GetRoles().begin()->second;

    // kLow is already taken by Person, so the add replaces it and the label reads "Change Type".
    ExpectRecorded(probe, *model, ZLTemplateKeys::Types, "Change Type",
                   [&] { model->AddType(MakeType(kLow, "Human", "Hero")); });
    EXPECT_EQ(model->GetType(kLow)->GetName(), "Human");
    probe.manager.Undo();
    EXPECT_EQ(model->GetType(kLow), earlier);
    EXPECT_EQ(earlier->GetRoles().begin()->second, earlierRole);

    // The integer range takes the place of the date range under kHigh; the kind of range plays no
    // part in the match.
    ExpectRecorded(probe, *model, ZLTemplateKeys::RangeProperties, "Change RangeProperty",
                   [&] { model->AddRangeProperty(ZLIntegerRangeProperty_Auto::Create(false, 0, kHigh, "X", 1, 1, 1)); });
    EXPECT_EQ(model->GetRangeProperty(kHigh)->GetId(), kHigh);

    // A different object with the same Id removes the stored one.
    auto twin = ZLProperty_Auto::Create(false, false, false, 0, kLow, "Twin", ZLPropertyType{}, "", "", {});
    // The twin is still owned by the test and only supplies the Guid; the stored "Cost" is what
    // leaves the map and returns on Undo.
    ExpectRecorded(probe, *model, ZLTemplateKeys::Properties, "Remove Property",
                   [&] { model->RemoveProperty(twin.get()); });
    EXPECT_EQ(model->GetProperty(kLow), nullptr);
    probe.manager.Undo();
    EXPECT_EQ(model->GetProperty(kLow)->GetName(), "Cost");

    // The template's one colour has a random Guid, so kLow is new here and the label is the one
    // for an added item.
    ExpectRecorded(probe, *model, ZLTemplateKeys::Colors, "Remove Color",
                   [&] { model->AddColor(ZLNamedColor_Auto::Create(0, kLow, "Blue", "0 0 1 1")); });
    // The name is already "Story": setting an equal value is expected to be recorded too.
    ExpectRecorded(probe, *model, ZLTemplateKeys::Name, "Template Name", [&] { model->SetName("Story"); });
    ExpectRecorded(probe, *model, ZLTemplateKeys::Notes, "Template Notes", [&] { model->SetNotes(""); });
}

TEST(TemplateRecords, TypeAndRoleSettersRecordTheirLabels)
{
    UndoProbe probe;
    auto type = MakeType(kLow, "Person", "Lead");
    // Set on the type before the role is fetched; the role's own changes below depend on the
    // manager having been passed on to it.
    type->SetUndoManager(&probe.manager);
    using T = ZLEntityTypeKeys;
    // The type's setters are given the values it already holds, so they must record without first
    // comparing old and new.
    ExpectRecorded(probe, *type, T::Id, "EntityType Id", [&] { type->SetId(kLow); });
    ExpectRecorded(probe, *type, T::Name, "EntityType Name", [&] { type->SetName("Person"); });
    ExpectRecorded(probe, *type, T::Icon, "EntityType Icon", [&] { type->SetIcon("icon"); });
    ExpectRecorded(probe, *type, T::Color, "EntityType Color", [&] { type->SetColor("blue"); });
    ExpectRecorded(probe, *type, T::Persistent, "EntityType Persistent", [&] { type->SetPersistent(type->IsPersistent()); });
    ExpectRecorded(probe, *type, T::SortOrder, "EntityType SortOrder", [&] { type->SetSortOrder(0); });

    ZLRole* role = type->GetRoles().begin()->second;
    using R = ZLRoleKeys;
    // The role was created without a type, so this changes null to its owner.
    ExpectRecorded(probe, *role, R::Type, "Role Type", [&] { role->SetType(type.get()); });
    // From here on the values really change: each flag goes from false to true, and the sort order
    // from 0 to 1.
    ExpectRecorded(probe, *role, R::MandatoryForEvent, "Role MandatoryForEvent", [&] { role->SetMandatoryForEvent(true); });
    ExpectRecorded(probe, *role, R::MandatoryForEntity, "Role MandatoryForEntity", [&] { role->SetMandatoryForEntity(true); });
    ExpectRecorded(probe, *role, R::AllowsMultipleForEvent, "Role AllowsMultipleForEvent",
                   [&] { role->SetAllowsMultipleForEvent(true); });
    ExpectRecorded(probe, *role, R::AllowsMultipleForEntity, "Role AllowsMultipleForEntity",
                   [&] { role->SetAllowsMultipleForEntity(true); });
    ExpectRecorded(probe, *role, R::AllowsPercentAllocated, "Role AllowsPercentAllocated",
                   [&] { role->SetAllowsPercentAllocated(true); });
    ExpectRecorded(probe, *role, R::SortOrder, "Role SortOrder", [&] { role->SetSortOrder(1); });
}
