// The settings dialog's JSON: one row per timeline field in a fixed order, each with the
// project field mapped to it and the project's choices for its kind.
#include <gtest/gtest.h>

#include <json/value.h>

#include <map>
#include <string>
#include <vector>

#include "Model/SyncRecords/ZLSyncData.h"
#include "Model/SyncRecords/ZLSyncSettings.h"
#include "Shared/Sync/FakeSyncProject.h"
#include "Support/ConditionTimeline.h"
#include "Support/TestServices.h"
#include "Sync/ZLSyncManager.h"

namespace {

using FMLibrary::Guid;

// Answers each choice list with one option that names the list and the arguments it was asked with.
class ChoiceRecordingProject : public ZellTest::FakeSyncProject {
public:
    using FakeSyncProject::FakeSyncProject;

    // The option's value names the list that was asked, and its display name joins both arguments:
    // asking for titles with "title" and "Title" gives value "title" and text "title|Title". One
    // look at a row therefore shows which method the manager called and with what.
    static FieldOptions Named(const std::string& list, const std::string& key, const std::string& displayName)
    {
        return {{list, key + "|" + displayName}};
    }
    FieldOptions GetTitleFieldOptions(const std::string& k, const std::string& d) override { return Named("title", k, d); }
    FieldOptions GetColorFieldOptions(const std::string& k, const std::string& d) override { return Named("color", k, d); }
    FieldOptions GetTextFieldOptions(const std::string& k, const std::string& d) override { return Named("text", k, d); }
    FieldOptions GetNumberFieldOptions(const std::string& k, const std::string& d) override
    {
        return Named("number", k, d);
    }
    FieldOptions GetBooleanFieldOptions(const std::string& k, const std::string& d) override
    {
        return Named("boolean", k, d);
    }
    FieldOptions GetListFieldOptions(const std::string& k, const std::string& d) override { return Named("list", k, d); }
    FieldOptions GetNotesFieldOptions(const std::string& k, const std::string& d) override { return Named("notes", k, d); }
    FieldOptions GetTagsFieldOptions(const std::string& k, const std::string& d) override { return Named("tags", k, d); }
    // The flag is folded into the list name, so a test can tell a Gregorian request from another
    // date request, although both arrive through this one method.
    FieldOptions GetDateFieldOptions(bool gregorian, const std::string& k, const std::string& d) override
    {
        return Named(gregorian ? "gregorianDate" : "date", k, d);
    }
    FieldOptions GetMultiEntityRoleFieldOptions(const std::string& k, const std::string& d) override
    {
        return Named("roles", k, d);
    }
    FieldOptions GetEntityRoleFieldOptions(const std::string& k, const std::string& d) override
    {
        return Named("role", k, d);
    }
};

// The manager works on the timeline inside the fixture member, so that member must be declared
// first and is destroyed last. The project pointer is borrowed: it is null before Attach and no
// longer valid once the project is closed.
struct SettingsFixture : ::testing::Test {
    ZellTest::ConditionTimeline fixture;
    ZLSyncManager manager{nullptr, fixture.timeline.get()};
    ChoiceRecordingProject* project = nullptr;

    // Only these four fields exist in the project, so a mapping from another name points at
    // nothing. The settings go into the timeline's record for "fake" before the project is
    // attached under the same id; with another id the manager would not find them.
    void Attach(const ZLSyncSettings::MappingTable& mapping, bool autoIgnore)
    {
        auto made = std::make_unique<ChoiceRecordingProject>(&manager, "fake");
        project = made.get();
        for (const char* field : {"Title", "Synopsis", "Status", "Words"})
            project->DeclareField(field, std::string("Field ") + field);
        fixture.timeline->GetSyncData("fake", true)->SetSettings(ZLSyncSettings::Create(mapping, "%Y", autoIgnore));
        ASSERT_TRUE(manager.AttachProject(std::move(made)));
    }
};

TEST_F(SettingsFixture, RowsFollowTheTemplateInOrderWithKindsAndChoices)
{
    // This flag decides a role's row: several entities give type 8 and the "roles" list, a single
    // one gives type 9 and "role". All three are set here so the expected rows don't depend on the
    // fixture's defaults.
    fixture.participant->SetAllowsMultipleForEvent(true);
    fixture.observer->SetAllowsMultipleForEvent(false);
    fixture.location->SetAllowsMultipleForEvent(false);
    const std::string notesId = fixture.Property("Notes")->GetId().ToString();
    const std::string costId = fixture.Property("Cost")->GetId().ToString();
    // "Gone" is no field of the project; "Synopsis" and "Status" both map to the notes, and
    // the first in the table's order is the one shown.
    Attach({{"Title", "title"}, {"Status", notesId}, {"Synopsis", notesId}, {"Gone", costId}}, true);

    const Json::Value json = manager.BuildSettingsJson();
    // The date format arrives as a number, 0 for the "%Y" that Attach stores, and not as the
    // format text.
    EXPECT_EQ(json["dateFormat"], 0);
    EXPECT_EQ(json["autoIgnoreNonText"], true);
    const Json::Value& rows = json["fields"];

    struct Row {
        std::string displayName, name;
        int type;
        std::string list;
    };
    // Type 2 needs an axis that is both Gregorian and absolute; with either missing, the row is
    // type 3 and uses the plain date list. The expectation is worked out from the axis, so it
    // holds whatever the fixture sets up.
    const std::string dateKind = fixture.dates->IsGregorian() && fixture.dates->IsAbsolute() ? "gregorianDate" : "date";
    const std::string dateId = ZellTest::ConditionTimeline::kDateId.ToString();
    const std::string pagesId = ZellTest::ConditionTimeline::kPagesId.ToString();
    std::vector<Row> expected = {
        {"Title", "title", 0, "title"},
        {"Color", "color", 1, "color"},
        {"Start Date", "Start_" + dateId, dateKind == "gregorianDate" ? 2 : 3, dateKind},
        {"End Date", "End_" + dateId, dateKind == "gregorianDate" ? 2 : 3, dateKind},
        {"Start Pages", "Start_" + pagesId, 3, "date"},
        {"End Pages", "End_" + pagesId, 3, "date"},
    };
    // Types that share a choice list share a number, as the four numeric properties do with 4. The
    // lookup below uses at(), which throws on a property not named here, so a property added to
    // the fixture's template needs an entry in this table.
    const std::map<std::string, std::pair<int, std::string>> propertyKinds = {
        {"Cost", {4, "number"}},   {"Weight", {4, "number"}}, {"Share", {4, "number"}},
        {"Price", {4, "number"}},  {"Done", {5, "boolean"}},  {"Summary", {6, "notes"}},
        {"Body", {6, "notes"}},    {"Notes", {7, "text"}},    {"Stage", {11, "list"}}};
    // Property rows are expected in the order in which the template's own container yields them,
    // so the loop walks that container instead of a fixed list.
    for (const auto& [id, property] : fixture.Template()->GetProperties()) {
        const auto& [type, list] = propertyKinds.at(property->GetName());
        expected.push_back({property->GetName(), id.ToString(), type, list});
    }
    for (ZLRole* role : {fixture.participant, fixture.observer})
        expected.push_back({role->GetName(), role->GetId().ToString(), role == fixture.participant ? 8 : 9,
                            role == fixture.participant ? "roles" : "role"});
    // Roles go by their Guid within the type; the fixture's are random.
    if (fixture.observer->GetId() < fixture.participant->GetId())
        std::swap(expected[expected.size() - 1], expected[expected.size() - 2]);
    // The location role comes after the other two whatever its Guid, because Guids order roles
    // only within one entity type. Tags close the list.
    expected.push_back({"Location", fixture.location->GetId().ToString(), 9, "role"});
    expected.push_back({"Tags", "tags", 10, "tags"});

    // The loop below indexes both lists by the same number, so a difference in length has to stop
    // the test here.
    ASSERT_EQ(rows.size(), expected.size());
    for (Json::ArrayIndex i = 0; i < rows.size(); ++i) {
        const Row& row = expected[i];
        EXPECT_EQ(rows[i]["displayName"], row.displayName) << i;
        EXPECT_EQ(rows[i]["name"], row.name) << i;
        EXPECT_EQ(rows[i]["type"], row.type) << row.name;
        ASSERT_EQ(rows[i]["options"].size(), 1u) << row.name;
        EXPECT_EQ(rows[i]["options"][0]["value"], row.list) << row.name;
        EXPECT_EQ(rows[i]["options"][0]["displayName"], row.name + "|" + row.displayName) << row.name;
        // Only two rows carry a value. "title" shows "Title", and the notes show "Status", which
        // precedes "Synopsis". Cost is mapped from "Gone", which the project does not declare, so
        // its row must lack the member altogether, not hold an empty text.
        const char* value = row.name == "title" ? "Title" : row.name == notesId ? "Status" : nullptr;
        if (value)
            EXPECT_EQ(rows[i]["value"], value) << row.name;
        else
            EXPECT_FALSE(rows[i].isMember("value")) << row.name;
    }
}

// Without an attached project the manager has no current sync data, both before the first attach
// and after closing. The record itself stays in the timeline, which is how the last line can check
// that the page's update did not reach it.
TEST_F(SettingsFixture, NoSyncDataGivesAnEmptyObjectAndNoChange)
{
    EXPECT_EQ(manager.BuildSettingsJson(), Json::Value(Json::objectValue));
    EXPECT_FALSE(manager.IsSyncDataMissing());
    EXPECT_FALSE(manager.AreSettingsConfigured());
    // The flag is stored as false so that the true sent after closing would be noticed if it were
    // written.
    Attach({{"Title", "title"}}, false);
    EXPECT_TRUE(manager.AreSettingsConfigured());
    manager.CloseProject();
    EXPECT_EQ(manager.BuildSettingsJson(), Json::Value(Json::objectValue));
    Json::Value page(Json::objectValue);
    page["autoIgnoreNonText"] = true;
    manager.UpdateSettings(page);
    EXPECT_FALSE(fixture.timeline->GetSyncData("fake", false)->GetSettings()->GetAutoIgnoreNonText());
}

}
