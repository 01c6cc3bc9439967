/*
 * Checks how an event record keeps its fields and collections and how changes to them are undone.
 * Fixture builds a full event without an undo manager. A test of changes then gives the event the
 * manager of an UndoProbe, makes a change inside ExpectRecorded with the key and undo label it
 * should produce, and steps through that same manager to compare the result. Pointers taken before
 * a change are compared after Undo, which shows that the earlier object itself returns and not a
 * copy. The probe is declared before the Fixture, so the manager outlives the records that point
 * to it.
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
#include "Model/Ranges/ZLIntegerRangeProperty.h"
#include "Model/Ranges/ZLIntegerRangeSpan.h"
#include "Model/Ranges/ZLIntegerRangeValue.h"
#include "Model/ZLNamedColor.h"
#include "Model/ZLProperty.h"
#include "Model/ZLRelationship.h"
#include "Model/ZLValue.h"
#include "Shared/Model/RecordProbe.h"

using FMLibrary::Guid;
using ZellTest::ExpectRecorded;
using ZellTest::KeyRecorder;
using ZellTest::UndoProbe;

namespace {

// The fresh Guid matters because an event looks up its children by id: two events sharing one
// would compete for the same place among a parent's children.
std::unique_ptr<ZLEvent> MakeEvent(const std::string& title = "Event")
{
    return ZLEvent_Auto::Create(nullptr, false, nullptr, false, 0, Guid::NewGuid(), title, "", nullptr, {}, {}, {}, {},
                                {}, {}, {});
}

// The new id lets a second property stand beside the fixture's own although both are named "Cost",
// since an event finds its values by property id.
std::unique_ptr<ZLProperty> MakeProperty()
{
    return ZLProperty_Auto::Create(false, false, false, 0, Guid::NewGuid(), "Cost", ZLPropertyType{0, "number", "Number"},
                                   "", "", {});
}

std::unique_ptr<ZLAttachment> MakeAttachment(const std::string& name)
{
    return ZLAttachment_Auto::Create(Guid::NewGuid(), name, name, "");
}

// Everything an event owns, built once for the tests that need a full event.
struct Fixture {
    Fixture()
    {
        property = MakeProperty();
        axis = ZLIntegerRangeProperty_Auto::Create(false, 0, Guid::NewGuid(), "Axis", 1, 1, 1);
        type = ZLEntityType_Auto::Create(false, 0, Guid::NewGuid(), "Person", "", "", {});
        entity = ZLEntity_Auto::Create(type.get(), 0, Guid::NewGuid(), "Ann", "", "", "", nullptr, nullptr, nullptr,
                                       nullptr, {});
        color = ZLNamedColor_Auto::Create(0, Guid::NewGuid(), "Red", "1 0 0 1");
        parent = MakeEvent("Parent");
        child = MakeEvent("Child");

        // The vectors are filled with push_back because an initializer list offers its elements as
        // const, and a unique_ptr cannot be moved out of one.
        std::vector<std::unique_ptr<ZLValue>> values;
        values.push_back(ZLValue_Auto::Create(property.get(), FMLibrary::FMData("3")));
        std::vector<std::unique_ptr<ZLRangeValue>> rangeValues;
        rangeValues.push_back(ZLIntegerRangeValue_Auto::Create(axis.get(), 1.0,
                                                               ZLIntegerRangePosition_Auto::Create(axis.get(), 4),
                                                               ZLIntegerRangeSpan_Auto::Create(2)));
        std::vector<std::unique_ptr<ZLRelationship>> relationships;
        // The event is created further down, so there is no pointer to pass as the first argument
        // yet; the test that replaces this relationship passes &e there.
        relationships.push_back(ZLRelationship_Auto::Create(nullptr, entity.get(), nullptr, 100.0f));
        std::vector<std::unique_ptr<ZLExternalLink>> links;
        links.push_back(ZLExternalLink_Auto::Create(Guid::NewGuid(), "https://example.org", "", "Site", ""));
        std::vector<std::unique_ptr<ZLAttachment>> attachments;
        attachments.push_back(MakeAttachment("one.pdf"));
        attachments.push_back(MakeAttachment("two.pdf"));
        // Color, parent and child go in as raw pointers and stay owned by the fixture, while the
        // image and the vectors are moved into the event. The doubled "war" gives the tag test a
        // duplicate to work on.
        event = ZLEvent_Auto::Create(color.get(), true, parent.get(), true, 7, Guid::NewGuid(), "Battle", "E-1",
                                     MakeAttachment("image.png"), {child.get()}, std::move(values),
                                     std::move(rangeValues), std::move(relationships), {"war", "war", "peace"},
                                     std::move(links), std::move(attachments));
    }

    // Members are destroyed in reverse order, so the event goes first, while the property, axis,
    // entity, color, parent and child it points to still exist. A new member that the event refers
    // to belongs above it, just as the type stands above the entity.
    std::unique_ptr<ZLProperty> property;
    std::unique_ptr<ZLIntegerRangeProperty> axis;
    std::unique_ptr<ZLEntityType> type;
    std::unique_ptr<ZLEntity> entity;
    std::unique_ptr<ZLNamedColor> color;
    std::unique_ptr<ZLEvent> parent;
    std::unique_ptr<ZLEvent> child;
    std::unique_ptr<ZLEvent> event;
};

}

TEST(EventRecords, CreateFillsEveryFieldAndCollection)
{
    Fixture f;
    ZLEvent& event = *f.event;
    EXPECT_EQ(event.GetColor(), f.color.get());
    EXPECT_TRUE(event.IsLockedInPlace());
    EXPECT_EQ(event.GetParent(), f.parent.get());
    EXPECT_TRUE(event.IsFaded());
    EXPECT_EQ(event.GetPriority(), 7);
    EXPECT_EQ(event.GetTitle(), "Battle");
    EXPECT_EQ(event.GetDisplayId(), "E-1");
    EXPECT_EQ(event.GetImage()->GetFilename(), "image.png");
    EXPECT_EQ(event.GetChild(f.child->GetId()), f.child.get());
    EXPECT_EQ(event.GetValue(f.property->GetId())->GetValue(), FMLibrary::FMData("3"));
    EXPECT_NE(event.GetRangeValue(f.axis->GetId()), nullptr);
    EXPECT_NE(event.GetRelationship(f.entity->GetId()), nullptr);
    EXPECT_EQ(event.GetTags(), (std::vector<std::string>{"war", "war", "peace"}));
    EXPECT_EQ(event.GetExternalLink(0)->GetTitle(), "Site");
    ASSERT_EQ(event.GetAttachments().size(), 2u);
    EXPECT_EQ(event.GetAttachment(1)->GetFilename(), "two.pdf");
    // Recording is on straight after Create, although no manager has been set; this is why the
    // other tests have to call just SetUndoManager before making changes.
    EXPECT_TRUE(event.IsRecordingUndo());
}

TEST(EventRecords, EveryFieldSetterRecordsItsLabel)
{
    UndoProbe probe;
    Fixture f;
    ZLEvent& e = *f.event;
    e.SetUndoManager(&probe.manager);
    using K = ZLEventKeys;
    // The id, title, display id, lock and priority are set to the values they already hold, so a
    // setter is expected to record and notify even when nothing changes.
    ExpectRecorded(probe, e, K::Id, "Event Id", [&] { e.SetId(e.GetId()); });
    ExpectRecorded(probe, e, K::Title, "Event Title", [&] { e.SetTitle("Battle"); });
    ExpectRecorded(probe, e, K::DisplayId, "Event DisplayId", [&] { e.SetDisplayId("E-1"); });
    ExpectRecorded(probe, e, K::Color, "Event Color", [&] { e.SetColor(nullptr); });
    ExpectRecorded(probe, e, K::LockedInPlace, "Event LockedInPlace", [&] { e.SetLockedInPlace(true); });
    ExpectRecorded(probe, e, K::Parent, "Event Parent", [&] { e.SetParent(nullptr); });
    ExpectRecorded(probe, e, K::IsFaded, "Event IsFaded", [&] { e.SetIsFaded(false); });
    ExpectRecorded(probe, e, K::Priority, "Event Priority", [&] { e.SetPriority(7); });

    ZLAttachment* image = e.GetImage();
    ExpectRecorded(probe, e, K::Image, "Event Image", [&] { e.SetImage(MakeAttachment("new.png")); });
    // The replacement was created without a manager, so it must have received the event's own when
    // it was set. Otherwise later edits to the new image would not be undoable.
    EXPECT_EQ(e.GetImage()->GetUndoManager(), &probe.manager);
    probe.manager.Undo();
    EXPECT_EQ(e.GetImage(), image);
}

TEST(EventRecords, ValuesAreKeyedByPropertyAndReplacedUndoably)
{
    UndoProbe probe;
    Fixture f;
    ZLEvent& e = *f.event;
    e.SetUndoManager(&probe.manager);
    ZLValue* old = e.GetValue(f.property->GetId());

    // The fixture already holds "3" for this property, so adding "9" replaces it: the count stays
    // at 1 and the label says Change, where a new property would give Remove.
    ExpectRecorded(probe, e, ZLEventKeys::Values, "Change Value",
                   [&] { e.AddValue(ZLValue_Auto::Create(f.property.get(), FMLibrary::FMData("9"))); });
    EXPECT_EQ(e.GetValues().size(), 1u);
    EXPECT_EQ(e.GetValue(f.property->GetId())->GetValue(), FMLibrary::FMData("9"));
    EXPECT_EQ(e.GetValue(f.property->GetId())->GetUndoManager(), &probe.manager);
    probe.manager.Undo();
    EXPECT_EQ(e.GetValue(f.property->GetId()), old);

    // A second property is needed to reach the case of a true addition. Its label is "Remove
    // Value" because the label names what undoing does to the new value.
    auto other = MakeProperty();
    ExpectRecorded(probe, e, ZLEventKeys::Values, "Remove Value",
                   [&] { e.AddValue(ZLValue_Auto::Create(other.get(), FMLibrary::FMData("1"))); });
    // Taking a value out carries the same label as adding one, so the label alone does not tell
    // the two apart; the lookups below do. The single Undo reverts this removal and leaves the
    // value of the other property in place.
    ExpectRecorded(probe, e, ZLEventKeys::Values, "Remove Value", [&] { e.RemoveValue(old); });
    EXPECT_EQ(e.GetValue(f.property->GetId()), nullptr);
    probe.manager.Undo();
    EXPECT_EQ(e.GetValue(f.property->GetId()), old);

    // Relationships: one per entity, a second for the same entity replaces the first.
    ExpectRecorded(probe, e, ZLEventKeys::Relationships, "Change Relationship",
                   [&] { e.AddRelationship(ZLRelationship_Auto::Create(&e, f.entity.get(), nullptr, 10.0f)); });
    // The relationship of 100 percent built by the fixture is gone, as both name the same entity;
    // adding by entity id therefore cannot produce duplicates.
    EXPECT_EQ(e.GetRelationships().size(), 1u);
    EXPECT_EQ(e.GetRelationship(f.entity->GetId())->GetPercentAllocated(), 10.0f);
    // The fixture's value on this axis has position 4 and span 2. The new one, at 0 with span 1,
    // has the same axis id and so counts as a change, not an addition.
    ExpectRecorded(probe, e, ZLEventKeys::RangeValues, "Change RangeValue", [&] {
        e.AddRangeValue(ZLIntegerRangeValue_Auto::Create(f.axis.get(), 1.0, ZLIntegerRangePosition_Auto::Create(f.axis.get(), 0),
                                                         ZLIntegerRangeSpan_Auto::Create(1)));
    });
}

TEST(EventRecords, ChildrenAreIndexedNotOwned)
{
    UndoProbe probe;
    Fixture f;
    ZLEvent& e = *f.event;
    e.SetUndoManager(&probe.manager);
    // Parent and child are merely pointed to, so the manager given to the event must not spread to
    // them; they would get theirs from whoever owns them.
    EXPECT_EQ(f.child->GetUndoManager(), nullptr);
    EXPECT_EQ(f.parent->GetUndoManager(), nullptr);

    auto other = MakeEvent("Other");
    ExpectRecorded(probe, e, ZLEventKeys::Children, "Remove Child", [&] { e.AddChild(other.get()); });
    EXPECT_EQ(other->GetUndoManager(), nullptr);
    // The same child again is recorded as a change of its entry and not as a second one. The count
    // goes from 2 to 1 when the fixture's child is removed next, which would fail if the entry had
    // doubled.
    ExpectRecorded(probe, e, ZLEventKeys::Children, "Change Child", [&] { e.AddChild(other.get()); });
    ExpectRecorded(probe, e, ZLEventKeys::Children, "Remove Child", [&] { e.RemoveChild(f.child.get()); });
    EXPECT_EQ(e.GetChildren().size(), 1u);
    probe.manager.Undo();
    EXPECT_EQ(e.GetChild(f.child->GetId()), f.child.get());

    // The recorder is created after the earlier changes, so it hears just what follows: removing
    // an event that is not a child must leave neither an undo label nor a notification.
    KeyRecorder<ZLEvent, ZLEventKeys> keys(e, {ZLEventKeys::Children});
    auto stranger = MakeEvent("Stranger");
    EXPECT_EQ(probe.LabelOf([&] { e.RemoveChild(stranger.get()); }), "");
    EXPECT_TRUE(keys.heard.empty());
}

TEST(EventRecords, TagsKeepDuplicatesAndSetTagsIsSilent)
{
    // The generated list itself; the event's own tag operations compare ignoring case.
    UndoProbe probe;
    Fixture f;
    ZLEvent& e = *f.event;
    e.SetUndoManager(&probe.manager);
    // The qualified name calls the base class version directly, past the event's own. One call
    // takes out one match, so of war, war, peace a single "war" remains.
    ExpectRecorded(probe, e, ZLEventKeys::Tags, "Remove Tag", [&] { e.ZLEvent_Auto::RemoveTag("war"); });
    EXPECT_EQ(e.GetTags(), (std::vector<std::string>{"war", "peace"}));
    probe.manager.Undo();
    // The removed tag is back in its place.
    EXPECT_EQ(e.GetTags(), (std::vector<std::string>{"war", "war", "peace"}));
    // This level compares tags exactly, so "WAR" matches nothing and an empty label is expected,
    // meaning that no step was recorded.
    EXPECT_EQ(probe.LabelOf([&] { e.ZLEvent_Auto::RemoveTag("WAR"); }), "");
    ExpectRecorded(probe, e, ZLEventKeys::Tags, "Remove Tag", [&] { e.ZLEvent_Auto::AddTag("peace"); });
    EXPECT_EQ(e.GetTag(3), "peace");
    // Inserting at index 1 shifts the later tags by one place. Undo takes back the insertion alone
    // and keeps the "peace" that was appended in the step before.
    e.InsertTag(1, "truce");
    EXPECT_EQ(e.GetTags(), (std::vector<std::string>{"war", "truce", "war", "peace", "peace"}));
    probe.manager.Undo();
    EXPECT_EQ(e.GetTags(), (std::vector<std::string>{"war", "war", "peace", "peace"}));

    KeyRecorder<ZLEvent, ZLEventKeys> keys(e, {ZLEventKeys::Tags});
    // Unlike SetValues, replacing the whole tag list records no undo step and sends no
    // notification, so a caller that needs either must provide for it separately.
    EXPECT_EQ(probe.LabelOf([&] { e.SetTags({"only"}); }), "");
    EXPECT_TRUE(keys.heard.empty());
    EXPECT_EQ(e.GetTags(), (std::vector<std::string>{"only"}));
}

TEST(EventRecords, RemovedAttachmentComesBackInItsPlace)
{
    UndoProbe probe;
    Fixture f;
    ZLEvent& e = *f.event;
    e.SetUndoManager(&probe.manager);
    ZLAttachment* first = e.GetAttachment(0);
    ExpectRecorded(probe, e, ZLEventKeys::Attachments, "Remove Attachment", [&] { e.RemoveAttachment(first); });
    EXPECT_EQ(e.GetAttachments().size(), 1u);
    probe.manager.Undo();
    // The size is asserted first because the next line reads index 0. The attachment must return
    // there, ahead of "two.pdf", and not at the end of the list.
    ASSERT_EQ(e.GetAttachments().size(), 2u);
    EXPECT_EQ(e.GetAttachment(0), first);
    ExpectRecorded(probe, e, ZLEventKeys::ExternalLinks, "Remove ExternalLink",
                   [&] { e.AddExternalLink(ZLExternalLink_Auto::Create(Guid::NewGuid(), "/a", "", "", "")); });
}

TEST(EventRecords, UndoManagerReachesEverythingTheEventOwns)
{
    UndoProbe probe;
    Fixture f;
    ZLEvent& e = *f.event;
    e.SetUndoManager(&probe.manager);
    EXPECT_EQ(e.GetImage()->GetUndoManager(), &probe.manager);
    EXPECT_EQ(e.GetValue(f.property->GetId())->GetUndoManager(), &probe.manager);
    // The cast is unchecked and holds because the fixture puts a ZLIntegerRangeValue on this axis.
    // It gives access to the position, which lies one level deeper and must receive the manager
    // too.
    auto* rangeValue = static_cast<ZLIntegerRangeValue*>(e.GetRangeValue(f.axis->GetId()));
    EXPECT_EQ(rangeValue->GetUndoManager(), &probe.manager);
    EXPECT_EQ(rangeValue->GetPosition()->GetUndoManager(), &probe.manager);
    EXPECT_EQ(e.GetRelationship(f.entity->GetId())->GetUndoManager(), &probe.manager);
    EXPECT_EQ(e.GetExternalLink(0)->GetUndoManager(), &probe.manager);
    for (ZLAttachment* attachment : e.GetAttachments())
        EXPECT_EQ(attachment->GetUndoManager(), &probe.manager);
}

TEST(EventRecords, ReplacingTheValuesIsOneStepThatBringsBackTheEarlierValues)
{
    UndoProbe probe;
    Fixture f;
    ZLEvent& e = *f.event;
    e.SetUndoManager(&probe.manager);
    ZLValue* earlier = e.GetValue(f.property->GetId());
    // This edit inside the value is a step of its own, made before the replacement, so the history
    // holds "3" to "4" and then "4" to "9".
    earlier->SetValue(FMLibrary::FMData("4"));

    std::vector<std::unique_ptr<ZLValue>> values;
    values.push_back(ZLValue_Auto::Create(f.property.get(), FMLibrary::FMData("9")));
    ExpectRecorded(probe, e, ZLEventKeys::Values, "Event Values", [&] { e.SetValues(std::move(values)); });
    EXPECT_EQ(e.GetValue(f.property->GetId())->GetValue().GetString(), "9");
    probe.manager.Undo();
    EXPECT_EQ(e.GetValue(f.property->GetId()), earlier);
    // The second Undo acts on the value that the first one brought back. It reaches "3" because
    // the replaced object was kept alive along with its own history.
    probe.manager.Undo();
    EXPECT_EQ(earlier->GetValue().GetString(), "3");
    // Two redos repeat both steps in order, first the edit to "4" and then the replacement, and
    // end at "9" again.
    probe.manager.Redo();
    probe.manager.Redo();
    EXPECT_EQ(e.GetValue(f.property->GetId())->GetValue().GetString(), "9");
}
