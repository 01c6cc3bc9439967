/*
 * Checks how a document keeps its view settings: panel states and widths, scale, scroll position,
 * lanes, columns and the window frame. Most values live as keyed UI state on the timeline, and the
 * tests compare what the document's getters return with what is stored there. A getter may itself
 * write its default, so the stored value has to be looked at before the getter is called. Changing
 * these settings must not add undo steps, which the tests verify by comparing undo counts.
 */
#include "Shared/Document/Events/EventOperationsFixture.h"

#include <cmath>
#include <functional>
#include <limits>

#include "Library/FMData.h"

namespace {

using FMLibrary::FMData;
using FMLibrary::Guid;
using ZellTest::EventOperationsTest;

class ViewSettingsTest : public EventOperationsTest {
protected:
    // Reads the timeline's state directly, since going through the document's getters could store
    // a default and hide that nothing was there. "(none)" keeps a missing key apart from a stored
    // empty text.
    static std::string Stored(const ZLDocument& document, const std::string& key)
    {
        const FMData value = document.GetTimeline()->GetUIStateValue(key);
        return value.HasValue() ? value.GetString() : std::string("(none)");
    }
};

TEST_F(ViewSettingsTest, GettersStoreTheirDefaultsOnFirstRead)
{
    auto document = NewDocument();
    const int undoBefore = UndoCount(*document);
    // One row per getter. Flags and widths share the double result, so true is compared as 1 and
    // false as 0.
    struct Case {
        const char* key;
        std::function<double()> read;
        double value;
        const char* stored;
    };
    // The readers capture the document by reference, so it has to outlive this table.
    const std::vector<Case> cases = {
        {"RelationshipViewMode", [&] { return document->IsRelationshipViewMode(); }, 0, "0"},
        {"SideBarExpanded", [&] { return document->IsSideBarExpanded(); }, 1, "1"},
        {"RelationshipEventColumnExpanded", [&] { return document->IsRelationshipEventColumnExpanded(); }, 0, "0"},
        {"RelationshipViewFlattenTree", [&] { return document->IsRelationshipViewTreeFlattened(); }, 0, "0"},
        {"RelationshipViewShowOffsets", [&] { return document->ShouldRelationshipViewShowOffsets(); }, 1, "1"},
        {"InspectorOpen", [&] { return document->IsInspectorOpen(); }, 1, "1"},
        {"InspectorWidth", [&] { return document->GetInspectorWidth(); }, 350.0, "350"},
        {"SyncBinderWidth", [&] { return document->GetSyncBinderWidth(); }, 350.0, "350"},
    };
    for (const Case& c : cases) {
        // Must come before the read below, which creates the stored value.
        EXPECT_EQ(Stored(*document, c.key), "(none)") << c.key;
        EXPECT_EQ(c.read(), c.value) << c.key;
        EXPECT_EQ(Stored(*document, c.key), c.stored) << c.key;
        // The value reads back as text such as "350" but has to keep the type "number".
        EXPECT_EQ(document->GetTimeline()->GetUIStateValue(c.key).GetType(), "number") << c.key;
    }
    // Storing a default is a side effect of reading, so it must not show up as something the user
    // can undo.
    EXPECT_EQ(UndoCount(*document), undoBefore);

    // What is stored wins, also a width that is no number.
    document->GetTimeline()->SetUIStateValue("InspectorWidth", FMData("wide"));
    // The result is 0 and not the default 350, because the default applies only while nothing is
    // stored.
    EXPECT_EQ(document->GetInspectorWidth(), 0.0);
    document->SetSideBarExpanded(false);
    EXPECT_FALSE(document->IsSideBarExpanded());
    EXPECT_EQ(document->GetDisplaySkin(), document->GetViewManager()->GetSkin());
}

TEST_F(ViewSettingsTest, SettersStoreWithoutUndoAndRefuseWhatIsNoNumber)
{
    auto document = NewDocument();
    const int undoBefore = UndoCount(*document);
    ZLRangeProperty* axis = Axis(*document);
    const double scaleBefore = axis->GetUnitScale();
    const double nan = std::nan("");
    const double infinity = std::numeric_limits<double>::infinity();
    // A scale has to be a finite number above zero. A refused one changes neither the stored value
    // nor the axis, so the two cannot drift apart.
    for (double refused : {0.0, -1.0, nan, infinity}) {
        document->SetUnitScale(refused);
        EXPECT_EQ(Stored(*document, "UnitScale"), "(none)") << refused;
        EXPECT_EQ(axis->GetUnitScale(), scaleBefore) << refused;
    }
    document->SetUnitScale(2.5);
    // The scale is stored with six decimals, so 2.5 becomes "2.500000".
    EXPECT_EQ(Stored(*document, "UnitScale"), "2.500000");
    EXPECT_EQ(axis->GetUnitScale(), 2.5);

    document->SetScrollPosition(1200, 7);
    // The smallest 64-bit value means that the horizontal position is left as it is: 1200 stays,
    // while the vertical one goes from 7 to 40.
    document->SetScrollPosition(std::numeric_limits<std::int64_t>::min(), 40);
    EXPECT_EQ(Stored(*document, "ScrollPosition"), "1200");
    EXPECT_EQ(Stored(*document, "ScrollPositionY"), "40");

    // A refused width leaves the key missing instead of storing a replacement.
    document->SetInspectorWidth(nan);
    document->SetSyncBinderWidth(-infinity);
    EXPECT_EQ(Stored(*document, "InspectorWidth"), "(none)");
    EXPECT_EQ(Stored(*document, "SyncBinderWidth"), "(none)");
    document->SetInspectorWidth(420.5);
    document->SetSyncBinderWidth(200);
    EXPECT_EQ(document->GetInspectorWidth(), 420.5);
    EXPECT_EQ(document->GetSyncBinderWidth(), 200.0);

    document->SetRelationshipViewMode(true);
    document->SetRelationshipEventColumnExpanded(true);
    document->SetRelationshipViewFlattenTree(true);
    document->SetRelationshipViewShowOffsets(false);
    document->SetInspectorOpen(false);
    EXPECT_TRUE(document->IsRelationshipViewMode());
    EXPECT_TRUE(document->IsRelationshipEventColumnExpanded());
    EXPECT_TRUE(document->IsRelationshipViewTreeFlattened());
    EXPECT_FALSE(document->ShouldRelationshipViewShowOffsets());
    EXPECT_FALSE(document->IsInspectorOpen());
    // The count was taken before the first setter, so this one comparison covers the refused calls
    // as well as the accepted ones.
    EXPECT_EQ(UndoCount(*document), undoBefore) << "no setter adds an undo step";
}

TEST_F(ViewSettingsTest, LaneNodeAndColumnStateGoesToTheView)
{
    auto document = NewDocument();
    const ZLEntity* a = MakeEntity(*document, "A", "Person");
    const ZLEntity* b = MakeEntity(*document, "B", "Person");
    const ZLEntity* c = MakeEntity(*document, "C", "Person");
    const ZLEvent* event = Place(*document, "E", 0, kDay);
    ZLViewManager& view = *document->GetViewManager();
    const std::string ids = a->GetId().ToString() + "," + b->GetId().ToString();

    // The first list names the entities to turn into columns, the second those to turn back, each
    // as ids joined by commas. A, B and C are added, then A and B removed, which must leave C.
    document->SetColumnState(ids + "," + c->GetId().ToString(), "");
    document->SetColumnState("", ids);
    EXPECT_FALSE(view.IsEntityColumn(a->GetId()));
    EXPECT_FALSE(view.IsEntityColumn(b->GetId()));
    EXPECT_TRUE(view.IsEntityColumn(c->GetId())) << "no other column is touched";

    document->SetLaneCollapsed(a->GetId().ToString(), true);
    EXPECT_TRUE(view.IsLaneCollapsed(a->GetId()));
    // Node state belongs to an event together with an entity, so the same event may differ from
    // one entity to another.
    document->SetNodeShowingMoreInfo(Id(event), a->GetId().ToString(), true);
    document->SetParentNodeExpanded(Id(event), a->GetId().ToString(), true);
    EXPECT_EQ(view.ReadShowMoreNodes().size(), 1u);
    EXPECT_NE(Stored(*document, "ExpandedParentNodesPerLaneGuid"), "(none)");
    const std::string person = TypeNamed(*document, "Person")->GetId().ToString();
    document->SetEntityColumnType(person);
    // The column type is stored as the id of the entity type, not as its name.
    EXPECT_EQ(Stored(*document, "IOS_EntityColumnType"), person);
}

TEST_F(ViewSettingsTest, TheWindowFrameIsReadOnlyWhenWhole)
{
    auto document = NewDocument();
    // The -1 values make it visible if a failed read writes to its output arguments.
    int x = -1, y = -1, width = -1, height = -1;
    EXPECT_FALSE(document->GetWindowFrame(x, y, width, height));
    EXPECT_EQ(x, -1);
    document->SetWindowFrame(10, 20, 800, 600);
    ASSERT_TRUE(document->GetWindowFrame(x, y, width, height));
    // Comparing the four parts in order also catches swapped ones, such as width and height.
    EXPECT_EQ(std::vector<int>({x, y, width, height}), std::vector<int>({10, 20, 800, 600}));
    EXPECT_EQ(Stored(*document, "Width"), "800");
}

}
