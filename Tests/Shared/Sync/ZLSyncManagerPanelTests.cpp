// The sync panel's trees and the queries the page and the projects ask of the manager.
#include <gtest/gtest.h>

#include <json/value.h>

#include <string>
#include <vector>

#include "Library/ErrorReport.h"
#include "Library/FMStringUtilities.h"
#include "Library/Guid.h"
#include "Model/SyncRecords/ZLSyncData.h"
#include "Model/SyncRecords/ZLSyncLink.h"
#include "Model/SyncRecords/ZLSyncSettings.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/Ranges/ZLRangeValue.h"
#include "Model/ZLAttachment.h"
#include "Model/ZLEvent.h"
#include "Model/ZLExternalLink.h"
#include "Model/ZLRelationship.h"
#include "Model/ZLValue.h"
#include "Model/ZLTimeline.h"
#include "Shared/Sync/FakeSyncProject.h"
#include "Support/JsonFixtures.h"
#include "Support/TestServices.h"
#include "Sync/ZLSyncManager.h"

namespace {

using FMLibrary::Guid;
using ZellTest::FakeSyncProject;

// The manager is built from the raw timeline pointer, so the timeline has to be declared before
// it; members are destroyed in reverse, which lets the manager go first. The project and data
// pointers own nothing: they stay null until Attach, and afterwards point at what the manager and
// the timeline hold.
struct PanelFixture : ::testing::Test {
    std::unique_ptr<ZLTimeline> timeline = ZLTimeline::CreateNew();
    ZLSyncManager manager{nullptr, timeline.get()};
    FakeSyncProject* project = nullptr;
    ZLSyncData* data = nullptr;

    // The caller picks the Guid, so a test can fix the order in which events appear in a tree: an
    // event ending in 3 is expected before one ending in 4.
    Guid AddEvent(const std::string& title, const std::string& id)
    {
        ZLTemplate* metaTemplate = timeline->GetMetaTemplate();
        timeline->AddEvent(ZLEvent_Auto::Create(metaTemplate->GetDefaultColor(), false, nullptr, false, 500, Guid(id),
                                                title, "", nullptr, {}, {}, {}, {}, {}, {}, {}));
        return Guid(id);
    }

    // The raw pointer is taken before the unique_ptr is moved into the manager, since the local
    // one is empty after that. Field and mapping are in place before AttachProject, which reads
    // them. A failed ASSERT_TRUE leaves only this helper, not the calling test, and needs the
    // helper to return void.
    void Attach()
    {
        auto made = std::make_unique<FakeSyncProject>(&manager, "fake");
        project = made.get();
        project->DeclareField("Title", "Title");
        data = timeline->GetSyncData("fake", true);
        data->SetSettings(ZLSyncSettings::Create({{"Title", "title"}}, "", false));
        ASSERT_TRUE(manager.AttachProject(std::move(made)));
    }

    // Ids come back in child order, so comparing the result checks the order as well as the
    // contents. A group without children gives an empty list.
    static std::vector<std::string> ChildIds(const Json::Value& group)
    {
        std::vector<std::string> ids;
        for (const Json::Value& child : group["children"])
            ids.push_back(child["id"].asString());
        return ids;
    }
};

TEST_F(PanelFixture, WithoutAProjectEveryAnswerIsEmpty)
{
    ErrorReport error;
    // No project comes out of this path, yet the manager keeps it: the tree below still reports
    // the path and its last part, "Novel.txt", as the name.
    manager.OpenProject("/projects/Novel.txt", error);
    EXPECT_EQ(manager.BuildTreeJson(),
              ZellTest::ParseJson(R"({"binderTree": [], "linkedEvents": [], "projectName": "Novel.txt",
                                      "projectType": "", "projectPath": "/projects/Novel.txt", "expandedItems": []})"));
    EXPECT_EQ(manager.GetProgressJson(), ZellTest::ParseJson(R"({"show": false, "label": "", "progress": 1.0})"));
    // The answer has one entry for each id asked, found or not: two ids give two empty Guids, so
    // callers can match them by position.
    EXPECT_EQ(manager.EventIdsForItemIds({"A", "B"}), std::vector<Guid>(2));
    EXPECT_EQ(manager.BuildItemStatusJson("A"), Json::Value(Json::objectValue));
    EXPECT_FALSE(manager.IncludesSpecialItems({"A"}));
    EXPECT_FALSE(manager.IsItemLinked("A"));
    EXPECT_FALSE(manager.IsItemIgnored("A"));
    EXPECT_FALSE(manager.HasPendingRequests());
    // These three change state when a project is attached. Here they must do nothing, and above
    // all must not create a sync data record in the timeline, which the last check would find.
    manager.SetExpandedItems("A", 0);
    manager.IgnoreSyncItem("A");
    manager.LinkEventAndItem(Guid::NewGuid(), "A", false, false);
    EXPECT_TRUE(timeline->GetAllSyncData().empty());
}

// Status 6 goes under conflicts, 10 under deleted events, 1 and 8 under new items; 7 and 3 are no
// warnings and appear nowhere. "d" has status 1 but cannot be linked, so it is left out. "c" is
// ignored (8): it is listed but not counted, which is why "Unlinked documents (2)" has the three
// children B, a and c.
TEST_F(PanelFixture, WarningsListItemsByStatusAndCountOnlyWarnings)
{
    Attach();
    struct Item {
        const char* id;
        ZLSyncStatus status;
        bool linkable;
    };
    // Visited in byte order of the ids: "B" before "a".
    const Item items[] = {{"a", 1, true},  {"B", 1, true},  {"c", 8, true},  {"d", 1, false},
                          {"e", 6, false}, {"f", 10, true}, {"g", 7, true},  {"h", 3, true}};
    for (const Item& item : items) {
        project->AddItem(item.id, item.id);
        if (!item.linkable)
            project->unlinkableIds.insert(item.id);
    }
    // The statuses are written straight into the items, and no refresh runs before the tree is
    // built, so the groups reflect exactly these numbers.
    for (const Item& item : items)
        project->FindItem(item.id)->GetStatus().status = item.status;

    const Json::Value groups = manager.BuildWarningsTreeJson();
    ASSERT_EQ(groups.size(), 3u);
    const char* expected[][3] = {{"conflicts", "Conflicts (1)", "e"},
                                 {"deletedEvents", "Linked to deleted events (1)", "f"},
                                 {"newItems", "Unlinked documents (2)", "B,a,c"}};
    for (Json::ArrayIndex i = 0; i < 3; ++i) {
        EXPECT_EQ(groups[i]["id"], expected[i][0]);
        EXPECT_EQ(groups[i]["type"], expected[i][0]);
        EXPECT_EQ(groups[i]["text"], expected[i][1]);
        EXPECT_EQ(groups[i]["itemId"], "");
        EXPECT_EQ(groups[i]["li_attr"], ZellTest::ParseJson(R"({"class": "warning", "title": ""})"));
        EXPECT_EQ(groups[i]["data"]["status"], "warning");
        EXPECT_EQ(FMLibrary::JoinStrings(ChildIds(groups[i]), ","), expected[i][2]);
    }
}

// Four events cover the cases: one linked to an existing item, one linked to an id no item has,
// one ignored and one with no link. Only the last three are listed. The ignored one is a child of
// the unlinked group but not part of its count, hence "(1)" over two children.
TEST_F(PanelFixture, EventsWithoutALivingPartnerAreListed)
{
    const Guid linked = AddEvent("Linked", "00000000-0000-4000-8000-000000000001");
    const Guid orphan = AddEvent("Orphan", "00000000-0000-4000-8000-000000000002");
    const Guid ignored = AddEvent("Ignored", "00000000-0000-4000-8000-000000000003");
    const Guid loose = AddEvent("Loose", "00000000-0000-4000-8000-000000000004");
    Attach();
    project->AddItem("A", "A");
    data->AddLink("A", linked);
    data->AddLink("gone", orphan);
    // This link has neither an item nor an event of the timeline. It must add no node to the
    // groups, and no id to linkedEvents further down.
    data->AddLink("A2", Guid::NewGuid());
    data->SetEventIgnored(ignored, true);

    const Json::Value groups = manager.BuildEventsTreeJson();
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0]["text"], "Events linked to deleted items (1)");
    EXPECT_EQ(groups[1]["text"], "Unlinked events (1)");
    EXPECT_EQ(ChildIds(groups[0]), std::vector<std::string>{orphan.ToString()});
    EXPECT_EQ(ChildIds(groups[1]), (std::vector<std::string>{ignored.ToString(), loose.ToString()}));
    const Json::Value& node = groups[1]["children"][0];
    EXPECT_EQ(node["type"], "event");
    EXPECT_EQ(node["text"], "Ignored");
    EXPECT_EQ(node["itemId"], "");
    EXPECT_EQ(node["li_attr"]["class"], SyncStatusToCssClass(8));
    EXPECT_EQ(groups[1]["children"][1]["data"]["status"], SyncStatusToCssClass(2));
    EXPECT_EQ(groups[0]["children"][0]["data"]["status"], SyncStatusToCssClass(9));

    // The link whose event is gone names no event of the tree.
    const Json::Value tree = manager.BuildTreeJson();
    EXPECT_EQ(tree["linkedEvents"], ZellTest::ParseJson("[\"" + linked.ToString() + "\", \"" + orphan.ToString() + "\"]"));
}

TEST_F(PanelFixture, QueriesFollowLinksSpecialItemsAndRemaps)
{
    const Guid event = AddEvent("E", "00000000-0000-4000-8000-000000000001");
    Attach();
    for (const char* id : {"A", "B", "C", "root"})
        project->AddItem(id, id);
    project->specialIds.insert("root");
    data->AddLink("B", event);
    manager.RefreshAllItemStatuses();

    // Position carries the meaning: only B has a link, so its event stands in the middle and the
    // items without one give an empty Guid.
    EXPECT_EQ(manager.EventIdsForItemIds({"A", "B", "C"}), (std::vector<Guid>{Guid(), event, Guid()}));
    EXPECT_TRUE(manager.IsItemLinked("B"));
    EXPECT_FALSE(manager.IsItemLinked("A"));
    EXPECT_TRUE(manager.IncludesSpecialItems({"A", "root"}));
    EXPECT_FALSE(manager.IncludesSpecialItems({}));
    // Nobody ignored "root"; being a special item is enough to make it read as ignored.
    EXPECT_TRUE(manager.IsItemIgnored("root"));
    EXPECT_FALSE(manager.IsItemIgnored("A"));
    data->SetItemIgnored("A", true);
    EXPECT_TRUE(manager.IsItemIgnored("A"));

    // The project's new id for B: the link and the queries by the old id follow.
    manager.RemapItemId("B", "B2");
    EXPECT_EQ(data->FindLinkByItemId("B2")->GetEventId(), event);
    EXPECT_TRUE(manager.IsItemLinked("B"));
    EXPECT_EQ(manager.EventIdsForItemIds({"B"}), std::vector<Guid>{event});
    // Actions by the old id reach the item under its new one.
    manager.IgnoreSyncItem("B");
    // Ignoring by the old id "B" marks "B2" and takes its link away, so the item is no longer
    // linked under the new id either.
    EXPECT_TRUE(data->IsItemIdIgnored("B2"));
    EXPECT_FALSE(manager.IsItemLinked("B2"));
    EXPECT_TRUE(manager.IsItemIgnored("B"));

    // Empty parts of the comma list are dropped, so ",,A,B" stores just A and B. An empty string
    // still stores an empty list under its number, which is how a tree with everything collapsed
    // differs from one never reported.
    manager.SetExpandedItems(",,A,B", 0);
    manager.SetExpandedItems("", 2);
    EXPECT_EQ(manager.BuildTreeJson()["expandedItems"], ZellTest::ParseJson(R"({"0": ["A", "B"], "2": []})"));
    EXPECT_EQ(manager.BuildItemStatusJson("unknown"), Json::Value(Json::objectValue));
    const Json::Value status = manager.BuildItemStatusJson("C");
    EXPECT_EQ(status["itemId"], "C");
    EXPECT_EQ(status["status"], SyncStatusToKey(1));
    EXPECT_EQ(status["displayStatus"], SyncStatusToDisplayText(1));
    // An item without a link still gets a row for each mapped field, keyed by the timeline's key
    // "title" and not by the project's "Title".
    EXPECT_TRUE(status["fields"].isMember("title"));
    EXPECT_EQ(manager.GetProgressJson()["show"], false);
}

}
