/*
 * Checks the view settings that pass through the bridge: panel flags and widths, scroll position,
 * scale, filters, lanes and node states. Values are set through the bridge and read back through
 * it or, to see where they ended up, from the timeline, axis or view manager behind it. Reading a
 * setting can itself write, since a first read stores the default. The tests therefore check
 * defaults before they change anything. Changes to lanes, columns and nodes must leave the undo
 * history alone.
 */
#include "Mac/Bridge/BridgeFixture.h"

#include <functional>
#include <limits>

#include "Library/FMData.h"
#include "Model/Filter/ZLFilter.h"

namespace {

class BridgeViewTest : public ZellTest::BridgeTest {
protected:
    // Reads the timeline's stored value directly, because the bridge's getters may store a default
    // while answering. An absent key gives "(none)", which cannot be confused with a stored empty
    // text.
    std::string Stored(const std::string& key) const
    {
        const FMLibrary::FMData value = document->GetTimeline()->GetUIStateValue(key);
        return value.HasValue() ? value.GetString() : std::string("(none)");
    }
};

TEST_F(BridgeViewTest, GettersAnswerAndStoreTheirDefaultsAndSettersChangeThem)
{
    OpenBridge();
    // Pairs a getter with its setter so that one loop can test all the flags. The name is there
    // for failure messages.
    struct Flag {
        const char* name;
        std::function<bool()> get;
        std::function<void(bool)> set;
        bool byDefault;
    };
    const std::vector<Flag> flags = {
        {"inspectorIsOpen", [&] { return bridge->inspectorIsOpen(); }, [&](bool on) { bridge->setInspectorIsOpen(on); },
            true},
        {"isSideBarExpanded", [&] { return bridge->isSideBarExpanded(); },
            [&](bool on) { bridge->setSideBarExpanded(on); }, true},
        {"shouldRelationshipViewShowOffsets", [&] { return bridge->shouldRelationshipViewShowOffsets(); },
            [&](bool on) { bridge->setRelationshipViewShowOffsets(on); }, true},
        {"isRelationshipViewMode", [&] { return bridge->isRelationshipViewMode(); },
            [&](bool on) { bridge->setRelationshipViewMode(on); }, false},
        {"isRelationshipEventColumnExpanded", [&] { return bridge->isRelationshipEventColumnExpanded(); },
            [&](bool on) { bridge->setRelationshipEventColumnExpanded(on); }, false},
        {"isRelationshipViewTreeFlattened", [&] { return bridge->isRelationshipViewTreeFlattened(); },
            [&](bool on) { bridge->setRelationshipViewFlattenTree(on); }, false},
    };
    for (const Flag& flag : flags) {
        // The default has to be read before the setter runs. Setting the opposite value afterwards
        // means that a setter without effect fails, whichever default the flag has.
        EXPECT_EQ(flag.get(), flag.byDefault) << flag.name;
        flag.set(!flag.byDefault);
        EXPECT_EQ(flag.get(), !flag.byDefault) << flag.name;
    }

    EXPECT_EQ(bridge->inspectorWidth(), 350.0);
    // The test has not set a width yet, so the text found here was written by the getter one line
    // above.
    EXPECT_EQ(Stored("InspectorWidth"), "350") << "the first read stores the default";
    EXPECT_EQ(bridge->syncBinderWidth(), 350.0);
    // The fraction in 420.5 shows that widths are not rounded to whole numbers on their way
    // through storage.
    bridge->setInspectorWidth(420.5);
    bridge->setSyncBinderWidth(200.0);
    EXPECT_EQ(bridge->inspectorWidth(), 420.5);
    EXPECT_EQ(bridge->syncBinderWidth(), 200.0);

    bridge->setScrollPosition_yPosition(1200, 7);
    // The first call stores x 1200 and y 7. This one replaces y with 40 and leaves x at 1200,
    // because the smallest 64-bit value means that there is no x to store.
    bridge->setScrollPosition_yPosition(std::numeric_limits<std::int64_t>::min(), 40);
    EXPECT_EQ(Stored("ScrollPosition"), "1200") << "the smallest x is no horizontal position";
    EXPECT_EQ(Stored("ScrollPositionY"), "40");
    bridge->setUnitScale(2.5);
    // The scale is read from the axis itself, to show that the setter reaches it.
    EXPECT_EQ(Axis()->GetUnitScale(), 2.5);
}

TEST_F(BridgeViewTest, PositionTextsReadAsTimestampsAndAlwaysWriteTheirFlag)
{
    OpenBridge();
    // Starts at true so that the false expected for the unreadable text must have been written by
    // the call.
    bool valid = true;
    EXPECT_EQ(bridge->timestampForPositionString_stringIsValid("no date at all", &valid), 0);
    EXPECT_FALSE(valid);
    const std::int64_t first = bridge->timestampForPositionString_stringIsValid("1 May 2000", &valid);
    EXPECT_TRUE(valid);
    bool again = false;
    // The document's own conversion is the reference, so the test does not depend on a fixed
    // number for the date.
    EXPECT_EQ(document->TimestampForPositionString("1 May 2000", again), first);
    EXPECT_EQ(bridge->timestampForPositionString_stringIsValid("1 May 2000", nullptr), first) << "no flag wanted";
}

TEST_F(BridgeViewTest, FiltersAreBuiltSavedAndListedInNameOrder)
{
    OpenBridge();
    EXPECT_EQ(bridge->filterItemCount(), 0);
    EXPECT_TRUE(bridge->savedFilterNames().empty());
    // The first item has nothing before it to be joined to, so its logic is empty. The second is
    // joined with AND.
    bridge->addFilterItemWithLogic_scope_value("", "Tag", "war");
    bridge->addFilterItemWithLogic_scope_value("AND", "Tag", "peace");
    EXPECT_EQ(bridge->filterItemCount(), 2);
    const ZLFilter* filter = document->GetTimeline()->GetCurrentFilter();
    // Needed before the pointer is used here and again further down, when an item is removed.
    ASSERT_NE(filter, nullptr);
    // All three arguments are strings, so the compiler would not notice if two were swapped on the
    // way. A swap would put "Tag" or "peace" here.
    EXPECT_EQ(filter->GetItems().back().logic, "AND") << "logic, scope, value in that order";

    // Saved as b and then a, so a list in the order of saving would fail the next check.
    bridge->saveCurrentFilterWithName("b");
    bridge->saveCurrentFilterWithName("a");
    EXPECT_EQ(bridge->savedFilterNames(), (std::vector<std::string>{"a", "b"}));
    bridge->removeSavedFilter("a");
    EXPECT_EQ(bridge->savedFilterNames(), std::vector<std::string>{"b"});

    // Removing an item takes the current filter from two items to one. Loading "b" brings back
    // two, which shows that the saved filter did not change along with the current one.
    bridge->removeFilterItemWithId(filter->GetItems().front().id.ToString());
    EXPECT_EQ(bridge->filterItemCount(), 1);
    bridge->loadSavedFilter("b");
    EXPECT_EQ(bridge->filterItemCount(), 2);
    bridge->setCurrentFilterString("");
    EXPECT_EQ(bridge->filterItemCount(), 0);

    bridge->setFilterIsActive(true);
    EXPECT_TRUE(bridge->filterIsActive());
    bridge->changeLanesToType("Person");
    // Showing all events must also switch the filter off, since an active filter could still hide
    // some of them.
    bridge->showAllEvents();
    EXPECT_FALSE(bridge->filterIsActive());
    EXPECT_EQ(bridge->entityLaneId(), "");
}

TEST_F(BridgeViewTest, LaneColumnAndNodeStatesAreKeptWithTheTimelineAndNeverUndone)
{
    OpenBridge();
    ZLEvent* event = Place("Event", 0);
    const ZLEntity* ann = MakeEntity("Ann", "Person");
    const std::string annId = ann->GetId().ToString();
    // Counted after the event and the entity exist, so undo steps from making them do not matter.
    const int undoBefore = UndoCount();
    bridge->setLaneForEntityId_isCollapsed(annId, true);
    // Read from the view manager, so the check does not rely on the bridge's own account of the
    // state.
    EXPECT_TRUE(document->GetViewManager()->IsLaneCollapsed(ann->GetId()));
    bridge->setLaneForEntityId_isCollapsed(annId, false);
    EXPECT_FALSE(document->GetViewManager()->IsLaneCollapsed(ann->GetId()));
    // The first list names the visible entities and the second the hidden ones, so Ann is hidden
    // here.
    bridge->setColumnStateForVisibleEntityIds_hiddenEntityIds("", annId);
    bridge->setEntityColumnType(TypeNamed("Person")->GetId().ToString());
    bridge->setNodeForEvent_inLane_isShowingMoreInfo(Id(event), annId, true);
    bridge->setParentNodeForEvent_inLane_isExpanded(Id(event), annId, true);
    EXPECT_EQ(UndoCount(), undoBefore);
}

}
