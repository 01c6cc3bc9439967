/*
 * Checks the records around an entity: the entity itself, its relationships, and the role, colour,
 * property and value records. Objects start without an undo manager, get the probe's, and then
 * have their setters called, each with the key and label expected. Beyond the labels, the tests
 * cover three links that are easy to break: the entity's watch on its type, the manager passed
 * down to owned children, and the filing of relationships by event id.
 */
#include <gtest/gtest.h>

#include "Model/Template/ZLEntityType.h"
#include "Model/Template/ZLRole.h"
#include "Model/ZLAttachment.h"
#include "Model/ZLEntity.h"
#include "Model/ZLEntityEventDependency.h"
#include "Model/ZLEvent.h"
#include "Model/ZLExternalLink.h"
#include "Model/Ranges/ZLIntegerRangePosition.h"
#include "Model/ZLNamedColor.h"
#include "Model/ZLProperty.h"
#include "Model/Ranges/ZLRangeSpan.h"
#include "Model/Ranges/ZLRangeValue.h"
#include "Model/ZLRelationship.h"
#include "Model/ZLValue.h"
#include "Shared/Model/RecordProbe.h"

using FMLibrary::Guid;
using ZellTest::ExpectRecorded;
using ZellTest::KeyRecorder;
using ZellTest::UndoProbe;

namespace {

// The caller picks the id because relationships are filed under it.
std::unique_ptr<ZLEvent> MakeEvent(const Guid& id)
{
    return ZLEvent_Auto::Create(nullptr, false, nullptr, false, 0, id, "", "", nullptr, {}, {}, {}, {}, {}, {}, {});
}

// Two calls give types with different ids, though alike in the rest, as the test that switches
// types needs.
std::unique_ptr<ZLEntityType> MakeType()
{
    return ZLEntityType_Auto::Create(true, 1, Guid::NewGuid(), "Person", "person", "blue", {});
}

// The text fields get different values, so a mix-up between two of them in Create would show.
// Positions and events start as null.
std::unique_ptr<ZLEntity> MakeEntity(ZLEntityType* type)
{
    return ZLEntity_Auto::Create(type, 2, Guid::NewGuid(), "Ann", "Notes", "icon", "red", nullptr, nullptr, nullptr,
                                 nullptr, {});
}

}

TEST(EntityRecords, EntityCreateFillsFieldsAndWatchesItsType)
{
    auto type = MakeType();
    auto entity = MakeEntity(type.get());
    EXPECT_EQ(entity->GetEntityType(), type.get());
    EXPECT_EQ(entity->GetSortOrder(), 2);
    EXPECT_EQ(entity->GetName(), "Ann");
    EXPECT_EQ(entity->GetNotes(), "Notes");
    EXPECT_EQ(entity->GetIcon(), "icon");
    EXPECT_EQ(entity->GetColor(), "red");
    EXPECT_EQ(entity->GetCreateRangePosition(), nullptr);
    // The watch is a link of its own beside the type field, and Create has to set both.
    EXPECT_EQ(entity->GetObservedEntityType(), type.get());
    EXPECT_TRUE(entity->IsRecordingUndo());

    // The type dying first is heard; the entity then outlives it safely.
    type.reset();
    EXPECT_EQ(entity->GetObservedEntityType(), nullptr);
}

TEST(EntityRecords, ChangingTheTypeMovesTheWatchToTheNewType)
{
    UndoProbe probe;
    auto first = MakeType();
    auto second = MakeType();
    auto entity = MakeEntity(first.get());
    // The manager must be in place before the type changes, or there would be no step to undo.
    entity->SetUndoManager(&probe.manager);
    entity->SetEntityType(second.get());
    EXPECT_EQ(entity->GetObservedEntityType(), second.get());
    // Undo and redo have to move the watch together with the type. If they restored the field
    // alone, the entity would go on listening to a type it no longer has.
    probe.manager.Undo();
    EXPECT_EQ(entity->GetObservedEntityType(), first.get());
    probe.manager.Redo();
    // The earlier type no longer holds the entity: it may die first without calling it.
    first.reset();
    EXPECT_EQ(entity->GetObservedEntityType(), second.get());
    // The opposite order from the first type's: here the watcher goes first, and the type that
    // dies after it must no longer hold it.
    entity.reset();
    second.reset();
}

TEST(EntityRecords, EveryEntitySetterRecordsItsLabel)
{
    UndoProbe probe;
    auto type = MakeType();
    auto entity = MakeEntity(type.get());
    entity->SetUndoManager(&probe.manager);
    using K = ZLEntityKeys;
    // Many of the values passed here equal the current ones, such as the same id, "Ann" and sort
    // order 2; a step is expected even so.
    ExpectRecorded(probe, *entity, K::Id, "Entity Id", [&] { entity->SetId(entity->GetId()); });
    ExpectRecorded(probe, *entity, K::Name, "Entity Name", [&] { entity->SetName("Ann"); });
    ExpectRecorded(probe, *entity, K::Notes, "Entity Notes", [&] { entity->SetNotes("x"); });
    ExpectRecorded(probe, *entity, K::Icon, "Entity Icon", [&] { entity->SetIcon("x"); });
    ExpectRecorded(probe, *entity, K::Color, "Entity Color", [&] { entity->SetColor("x"); });
    ExpectRecorded(probe, *entity, K::EntityType, "Entity EntityType", [&] { entity->SetEntityType(type.get()); });
    ExpectRecorded(probe, *entity, K::SortOrder, "Entity SortOrder", [&] { entity->SetSortOrder(2); });
    // This position has to stay in place until the manager checks at the end of the test.
    ExpectRecorded(probe, *entity, K::CreateRangePosition, "Entity CreateRangePosition",
                   [&] { entity->SetCreateRangePosition(ZLIntegerRangePosition_Auto::Create(nullptr, 1)); });
    // Replacing null with null still counts as a recorded change.
    ExpectRecorded(probe, *entity, K::DestroyRangePosition, "Entity DestroyRangePosition",
                   [&] { entity->SetDestroyRangePosition(nullptr); });
    // The generated setters themselves; the entity's own also drop the stored position.
    ExpectRecorded(probe, *entity, K::CreateEvent, "Entity CreateEvent", [&] {
        // The qualified call goes past ZLEntity's own setter. That one would drop the position set
        // above, and the checks below would then find none.
        entity->ZLEntity_Auto::SetCreateEvent(ZLEntityEventDependency_Auto::Create(nullptr, nullptr, false, nullptr));
    });
    ExpectRecorded(probe, *entity, K::DestroyEvent, "Entity DestroyEvent",
                   [&] { entity->ZLEntity_Auto::SetDestroyEvent(nullptr); });

    // Owned children get the entity's manager as they arrive and when it changes.
    EXPECT_EQ(entity->GetCreateEvent()->GetUndoManager(), &probe.manager);
    auto* position = static_cast<ZLIntegerRangePosition*>(entity->GetCreateRangePosition());
    EXPECT_EQ(position->GetUndoManager(), &probe.manager);
    // Taking the manager away must reach the children too, or they would go on recording into a
    // manager their owner has left.
    entity->SetUndoManager(nullptr);
    EXPECT_EQ(position->GetUndoManager(), nullptr);
    EXPECT_EQ(entity->GetCreateEvent()->GetUndoManager(), nullptr);
}

TEST(EntityRecords, RelationshipsAreFiledUnderTheirEventsId)
{
    UndoProbe probe;
    auto type = MakeType();
    auto entity = MakeEntity(type.get());
    entity->SetUndoManager(&probe.manager);
    const Guid eventId = Guid::NewGuid();
    auto event = MakeEvent(eventId);
    // Both belong to the same event and so compete for one place in the entity. The entity is
    // given plain pointers; the test keeps ownership of the two.
    auto first = ZLRelationship_Auto::Create(event.get(), entity.get(), nullptr, 50.0f);
    auto second = ZLRelationship_Auto::Create(event.get(), entity.get(), nullptr, 25.0f);

    // Filing under a free id is labelled "Remove Relationship", while putting another in a taken
    // place gives "Change Relationship".
    ExpectRecorded(probe, *entity, ZLEntityKeys::Relationships, "Remove Relationship",
                   [&] { entity->AddRelationship(first.get()); });
    EXPECT_EQ(entity->GetRelationship(eventId), first.get());
    ExpectRecorded(probe, *entity, ZLEntityKeys::Relationships, "Change Relationship",
                   [&] { entity->AddRelationship(second.get()); });
    EXPECT_EQ(entity->GetRelationship(eventId), second.get());
    // Undoing the replacement files the earlier relationship again rather than leaving the place
    // empty.
    probe.manager.Undo();
    EXPECT_EQ(entity->GetRelationship(eventId), first.get());

    // Removing by another relationship of the same event removes the filed one; undo files the one asked for.
    ExpectRecorded(probe, *entity, ZLEntityKeys::Relationships, "Remove Relationship",
                   [&] { entity->RemoveRelationship(second.get()); });
    EXPECT_EQ(entity->GetRelationship(eventId), nullptr);
    probe.manager.Undo();
    EXPECT_EQ(entity->GetRelationship(eventId), second.get());

    // Nothing filed for the event: nothing happens.
    auto elsewhere = MakeEvent(Guid::NewGuid());
    auto stray = ZLRelationship_Auto::Create(elsewhere.get(), entity.get(), nullptr, 0.0f);
    // Created only now, so the keys heard come from the calls below and not from the changes
    // above.
    KeyRecorder<ZLEntity, ZLEntityKeys> keys(*entity, {ZLEntityKeys::Relationships});
    // An empty label means that no undo step was recorded.
    EXPECT_EQ(probe.LabelOf([&] { entity->RemoveRelationship(stray.get()); }), "");
    // The second relationship is still filed at this point, so the list really is emptied, yet
    // without a step or a key. Code that needs undo has to go through AddRelationship and
    // RemoveRelationship.
    EXPECT_EQ(probe.LabelOf([&] { entity->SetRelationships({}); }), "");
    EXPECT_TRUE(entity->GetRelationships().empty());
    EXPECT_TRUE(keys.heard.empty());
}

TEST(EntityRecords, RelationshipColourPropertyAndValueFields)
{
    UndoProbe probe;
    auto type = MakeType();
    auto role = ZLRole_Auto::Create(type.get(), true, false, true, false, true, 3, Guid::NewGuid(), "Lead", "star");
    // A relationship can be built with neither event nor entity, so its setters are tested without
    // filing it anywhere.
    auto relationship = ZLRelationship_Auto::Create(nullptr, nullptr, role.get(), 12.5f);
    EXPECT_EQ(relationship->GetRole(), role.get());
    // Exact comparison works because 12.5 has an exact binary form.
    EXPECT_EQ(relationship->GetPercentAllocated(), 12.5f);
    relationship->SetUndoManager(&probe.manager);
    using R = ZLRelationshipKeys;
    ExpectRecorded(probe, *relationship, R::Event, "Relationship Event", [&] { relationship->SetEvent(nullptr); });
    ExpectRecorded(probe, *relationship, R::Entity, "Relationship Entity", [&] { relationship->SetEntity(nullptr); });
    ExpectRecorded(probe, *relationship, R::Role, "Relationship Role", [&] { relationship->SetRole(role.get()); });
    ExpectRecorded(probe, *relationship, R::PercentAllocated, "Relationship PercentAllocated",
                   [&] { relationship->SetPercentAllocated(12.5f); });

    // The colour is plain text that comes back unchanged, and the setter records a step for "x"
    // just as well.
    auto color = ZLNamedColor_Auto::Create(5, Guid::NewGuid(), "Sky", "0.1 0.2 0.3 1");
    EXPECT_EQ(color->GetSortOrder(), 5);
    EXPECT_EQ(color->GetColor(), "0.1 0.2 0.3 1");
    color->SetUndoManager(&probe.manager);
    ExpectRecorded(probe, *color, ZLNamedColorKeys::Color, "NamedColor Color", [&] { color->SetColor("x"); });
    ExpectRecorded(probe, *color, ZLNamedColorKeys::SortOrder, "NamedColor SortOrder", [&] { color->SetSortOrder(5); });

    // Made without Create, to show the type a property has by default: kind 7 with an empty key
    // and label.
    ZLProperty bare;
    EXPECT_EQ(bare.GetType().kind, 7);
    EXPECT_TRUE(bare.GetType().key.empty());
    EXPECT_TRUE(bare.GetType().label.empty());

    // The three flags alternate, so swapping two neighbours in Create would be noticed.
    auto property = ZLProperty_Auto::Create(true, false, true, 9, Guid::NewGuid(), "Cost", ZLPropertyType{3, "currency", "Currency"},
                                            "sum", "coin", {{"a", "Alpha"}});
    EXPECT_TRUE(property->IsMandatory());
    EXPECT_FALSE(property->GetCalculateFromChildren());
    EXPECT_TRUE(property->GetUseForFadingEvents());
    EXPECT_EQ(property->GetSortOrder(), 9);
    EXPECT_EQ(property->GetType().key, "currency");
    property->SetUndoManager(&probe.manager);
    // A copy of the list: adding to it leaves the property as it was until SetListOptions is
    // called, which gives undo an old list to return to.
    ZLPropertyOptionList longer = property->GetListOptions();
    longer.emplace_back("b", "Beta");
    ExpectRecorded(probe, *property, ZLPropertyKeys::ListOptions, "Property OptionsList",
                   [&] { property->SetListOptions(longer); });
    ExpectRecorded(probe, *property, ZLPropertyKeys::Type, "Property Type",
                   [&] { property->SetType(ZLPropertyType{8, "list", "List of options"}); });
    // Steps come back in reverse order: the first undo restores the type, set last, and the second
    // the list with "Alpha" alone.
    probe.manager.Undo();
    EXPECT_EQ(property->GetType(), (ZLPropertyType{3, "currency", "Currency"}));
    probe.manager.Undo();
    EXPECT_EQ(property->GetListOptions(), (ZLPropertyOptionList{{"a", "Alpha"}}));

    auto value = ZLValue_Auto::Create(property.get(), FMLibrary::FMData("12.5"));
    EXPECT_EQ(value->GetProperty(), property.get());
    value->SetUndoManager(&probe.manager);
    ExpectRecorded(probe, *value, ZLValueKeys::Value, "Value Value", [&] { value->SetValue(FMLibrary::FMData("7")); });
    ExpectRecorded(probe, *value, ZLValueKeys::Property, "Value Property", [&] { value->SetProperty(property.get()); });
    // Two undos are needed: the latest step is the property, set to the one it already had, and
    // beneath it lies the change from "12.5" to "7".
    probe.manager.Undo();
    probe.manager.Undo();
    EXPECT_EQ(value->GetValue(), FMLibrary::FMData("12.5"));
}
