/*
 * Checks two kinds of lookup on a timeline: the maps from numeric ids to Guids, and the searches
 * for entities by name and by type. Both tests fill a bare timeline that has no template, so the
 * entity types are made and owned by the test itself.
 */
#include <gtest/gtest.h>

#include "Model/Ranges/ZLRangePosition.h"
#include "Model/Template/ZLEntityType.h"
#include "Model/Template/ZLRole.h"
#include "Model/ZLEntityEventDependency.h"
#include "Model/ZLEntity.h"
#include "Model/ZLTimeline.h"

using FMLibrary::Guid;

namespace {

ZLEntity* AddEntity(ZLTimeline& timeline, const Guid& id, const std::string& name, ZLEntityType* type)
{
    timeline.AddEntity(ZLEntity_Auto::Create(type, 0, id, name, "", "", "", nullptr, nullptr, nullptr, nullptr, {}));
    // The new entity was handed over as a temporary, so the pointer that tests compare with is
    // fetched back by id.
    return timeline.GetEntity(id);
}

}  // namespace

TEST(ZLTimelineIdMaps, UnrecordedNumbersGiveTheNullGuidAndALaterRecordReplacesAnEarlier)
{
    ZLTimeline timeline;
    EXPECT_TRUE(timeline.GetTemplateGuidForLegacyId(7).IsNull());
    EXPECT_TRUE(timeline.GetEventGuidForLegacyId(7).IsNull());
    EXPECT_TRUE(timeline.GetEventGuidForVersion1Id(7).IsNull());

    Guid first = Guid::NewGuid(), second = Guid::NewGuid();
    timeline.SetTemplateGuidForLegacyId(7, first);
    timeline.SetTemplateGuidForLegacyId(7, second);
    // The same number 7 now stands for different Guids in the template and event maps, which shows
    // that neither map writes into another.
    timeline.SetEventGuidForLegacyId(7, first);
    EXPECT_EQ(timeline.GetTemplateGuidForLegacyId(7), second);
    EXPECT_EQ(timeline.GetEventGuidForLegacyId(7), first);
    EXPECT_TRUE(timeline.GetEventGuidForVersion1Id(7).IsNull());
}

TEST(ZLTimelineIdMaps, EntitiesAreFoundByExactNameInGuidOrderAndByType)
{
    // Both types are declared before the timeline, so they are destroyed after the entities that
    // point to them.
    auto person = ZLEntityType_Auto::Create(false, 0, Guid::NewGuid(), "Person", "", "", {});
    auto place = ZLEntityType_Auto::Create(false, 0, Guid::NewGuid(), "Place", "", "", {});
    ZLTimeline timeline;
    ZLEntity* low = AddEntity(timeline, Guid("00000000-0000-0000-0000-000000000002"), "Ann", person.get());
    AddEntity(timeline, Guid("00000000-0000-0000-0000-000000000009"), "Ann", place.get());
    ZLEntity* paris = AddEntity(timeline, Guid("00000000-0000-0000-0000-000000000005"), "Paris", place.get());

    EXPECT_EQ(timeline.FindEntityByName("Ann"), low);
    EXPECT_EQ(timeline.FindEntityByName("ann"), nullptr);
    EXPECT_EQ(timeline.FindEntityByName("Paris"), paris);

    EXPECT_EQ(timeline.GetEntitiesOfType(person.get()).size(), 1u);
    EXPECT_EQ(timeline.GetEntitiesOfType(place.get()).size(), 2u);
    // One person and two places give 3, and asking for no types at all gives an empty list.
    EXPECT_EQ(timeline.GetEntitiesOfTypes({person.get(), place.get()}).size(), 3u);
    EXPECT_TRUE(timeline.GetEntitiesOfTypes({}).empty());
}
