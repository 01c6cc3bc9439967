// What the page sees besides the change records: display settings, the axis calendar and the
// full message.
#include <gtest/gtest.h>

#include "Library/ZLMemoryUserPreferenceDelegate.h"
#include "Model/ZLAttachment.h"
#include "Support/TestServices.h"
#include "ViewFixture.h"

using FMLibrary::FMData;
using FMLibrary::Guid;
using ZellTest::ViewFixture;

namespace {

using Names = std::vector<std::string>;

// Keeps the stored order as well as duplicates and empty names, so a comparison with a braced list
// checks all of these at once.
Names StoredNames(const FMData& stored)
{
    Names names;
    for (const FMData& item : stored.GetArray()) {
        names.push_back(item.GetString());
    }
    return names;
}

// For the texts the view hands out Base64-encoded, the calendar and the messages. The display
// settings JSON is plain text and must not go through here.
Json::Value Decoded(const std::string& base64)
{
    return ZellTest::ParseJson(FMLibrary::Base64Decode(base64));
}

}

// ---- Display settings ----

TEST_F(ViewFixture, DisplaySettingsDefaultWithoutStoredKeys)
{
    MakeView();
    Json::Value settings = ZellTest::ParseJson(view->GetDisplaySettingsJson());
    EXPECT_EQ(settings["showEventId"], true);
    EXPECT_EQ(settings["showEventDate"], true);
    EXPECT_EQ(settings["showDependencies"], true);
    EXPECT_EQ(settings["showTodayLine"], false);
    EXPECT_EQ(settings["showDurationInTitle"], false);
    EXPECT_EQ(settings["permanentExpandEvents"], false);
    EXPECT_EQ(settings["skin"], "dark");
    EXPECT_EQ(settings["scrollingBehaviour"], "bounce");
    EXPECT_EQ(settings["layout"], "cascade");
    EXPECT_EQ(settings["size"], 100);
    EXPECT_EQ(settings["moreInfoLeftColumn"].size(), 0u);
    // The first message carries them.
    EXPECT_TRUE(Message().isMember("displayTemplate"));
    // Building the message took everything that was pending, the settings included.
    EXPECT_FALSE(view->HasPendingUpdates());
}

TEST_F(ViewFixture, StoredSkinsAndSizes)
{
    // Pairs of the stored text and the skin read from it. Both spellings that begin with "ios" in
    // some case read as "dark", while an empty stored text stays empty and does not fall back to
    // the default skin.
    const std::vector<std::tuple<std::string, std::string>> skins{
        {"iOSwhatever", "dark"}, {"ios", "dark"}, {"light", "light"}, {"", ""}};
    for (const auto& [stored, read] : skins) {
        // Stored before the view is made, because a new view picks the settings up from the UI
        // state. Each pass therefore needs its own view.
        Timeline()->SetUIStateValue("DisplaySkin", FMData(stored));
        Timeline()->SetUIStateValue("DisplaySize", FMData("big"));
        MakeView();
        EXPECT_EQ(view->GetDisplaySettings().skin, read) << stored;
        EXPECT_EQ(view->GetSkin(), read);
        // "big" holds no number and reads as 0. The default of 100 applies only when the key is
        // missing.
        EXPECT_EQ(view->GetDisplaySettings().size, 0);
    }
}

TEST_F(ViewFixture, OlderLeftColumnKeyResolvesPropertyRoleAndBuiltIn)
{
    // Gives a property the same name as an existing role, so the stored name "Location" could mean
    // either.
    model.Property("Stage")->SetName("Location");
    Timeline()->SetUIStateValue("DisplayEventMoreInfoOptions",
                                FMData(FMData::List{FMData("Tags"), FMData("Location"), FMData("Nothing")}));
    MakeView();
    const auto& left = view->GetDisplaySettings().moreInfoLeftColumn;
    // Three names are stored, but "Nothing" matches no property, role or built-in and is dropped.
    ASSERT_EQ(left.size(), 2u);
    // A built-in entry has no object behind it, hence the empty id; its name and type are what
    // identify it.
    EXPECT_EQ(left[0].id, "");
    EXPECT_EQ(left[0].name, "Tags");
    EXPECT_EQ(left[0].type, "tags");
    // A property named like the role Location wins over it.
    EXPECT_EQ(left[1].id, model.Property("Location")->GetId().ToString());
    EXPECT_EQ(left[1].type, "list");

    Timeline()->SetUIStateValue("DisplayEventMoreInfoRightColumn", FMData(FMData::List{FMData("Observer")}));
    // Reads the stored keys into the existing view again, so the right column appears without
    // making a new view.
    view->ReadDisplaySettings();
    ASSERT_EQ(view->GetDisplaySettings().moreInfoRightColumn.size(), 1u);
    EXPECT_EQ(view->GetDisplaySettings().moreInfoRightColumn[0].type, "role");
    EXPECT_EQ(view->GetDisplaySettings().moreInfoRightColumn[0].id, model.observer->GetId().ToString());
}

TEST_F(ViewFixture, SettingsFromThePageAreStoredWithHiddenEntriesKept)
{
    MakeQuietView();
    // The left column mixes a shown entry, a hidden one, a bare string and an object whose members
    // have the wrong types. Only the bare string is skipped when storing: the number 5 gives an
    // empty name, so four entries become the three stored names "Tags", "Links" and "".
    view->SetDisplaySettings(R"({"showEventId": false, "showTodayLine": true, "skin": "light", "layout": "list",
        "scrollingBehaviour": "smooth",
        "moreInfoLeftColumn": [{"optionId": "", "name": "Tags", "show": true, "type": "tags"},
                               {"optionId": "", "name": "Links", "show": false, "type": "links"},
                               "not an entry", {"name": 5, "show": "yes"}]})");
    // Flags read back from the UI state as the texts "0" and "1", not as JSON booleans.
    EXPECT_EQ(Timeline()->GetUIStateValue("DisplayShowEventId").GetString(), "0");
    EXPECT_EQ(Timeline()->GetUIStateValue("DisplayTodayLine").GetString(), "1");
    EXPECT_EQ(Timeline()->GetUIStateValue("DisplaySkin").GetString(), "light");
    // No "size": 0.
    EXPECT_EQ(Timeline()->GetUIStateValue("DisplaySize").GetString(), "0");
    EXPECT_EQ(StoredNames(Timeline()->GetUIStateValue("DisplayEventMoreInfoLeftColumn")),
              (Names{"Tags", "Links", ""}));
    // The page gets only the entries to be shown. Links has "show": false, and the entry with the
    // wrong types is left out as well.
    Json::Value shown = Message()["displayTemplate"]["moreInfoLeftColumn"];
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]["name"], "Tags");
    // Read again, every stored name that resolves is shown.
    view->ReadDisplaySettings();
    // Only names are stored, not whether they were shown. Links therefore returns with Tags, while
    // the empty name resolves to nothing: three stored, two shown.
    EXPECT_EQ(view->GetDisplaySettings().moreInfoLeftColumn.size(), 2u);
}

TEST_F(ViewFixture, SettingsTextThatIsNoJsonEmptiesOnlyTheColumns)
{
    // Both values are stored first, so the loop can tell what the unusable text clears from what
    // it leaves alone.
    Timeline()->SetUIStateValue("DisplayEventMoreInfoLeftColumn", FMData(FMData::List{FMData("Tags")}));
    Timeline()->SetUIStateValue("DisplaySkin", FMData("light"));
    MakeQuietView();
    // Malformed JSON, valid JSON that is an array instead of an object, and no text at all are
    // handled alike.
    for (const char* text : {"{not json", "[1, 2]", ""}) {
        view->SetDisplaySettings(text);
        EXPECT_TRUE(view->GetDisplaySettings().moreInfoLeftColumn.empty());
        EXPECT_EQ(view->GetDisplaySettings().skin, "light");
        // Only the columns held by the view are emptied. The stored list survives, so a bad text
        // from the page does not cost the user the saved choice.
        EXPECT_EQ(StoredNames(Timeline()->GetUIStateValue("DisplayEventMoreInfoLeftColumn")), Names{"Tags"});
    }
}

// ---- Calendar ----

TEST_F(ViewFixture, DefaultCalendarForThePage)
{
    // The preference wins over the short date pattern, which reads day-month-year here.
    ZellTest::TestPreferences().SetValue("PreferredDateOrder", FMData(1));
    // The preference has to be set before this, since the calendar is built when the view gets its
    // axis.
    MakeView();
    Json::Value calendar = Decoded(view->GetCalendarJson());
    EXPECT_EQ(calendar["dateOrder"], 1);
    ZellTest::TestPreferences().SetValue("PreferredDateOrder", FMData(2));
    // Setting the same axis again builds the calendar anew, which is how the changed preference
    // gets in.
    view->SetRangeProperty(model.dates);
    calendar = Decoded(view->GetCalendarJson());
    // Reset before the ASSERT lines: a failing one leaves the test at once, and the preference
    // would then still be set for later tests. The decoded calendar is already a copy.
    ZellTest::ResetTestServices();
    EXPECT_EQ(calendar["dateOrder"], 2);
    EXPECT_EQ(calendar["hoursInDay"], 24);
    EXPECT_EQ(calendar["dayNameFormat"], "%A");
    ASSERT_EQ(calendar["eras"].size(), 2u);
    EXPECT_EQ(calendar["eras"][0]["isBackwards"], true);
    EXPECT_EQ(calendar["eras"][0]["hasLeap"], false);
    EXPECT_EQ(calendar["eras"][1]["isBackwards"], false);
    EXPECT_EQ(calendar["eras"][1]["hasLeap"], true);
    ASSERT_EQ(calendar["months"].size(), 12u);
    // Months count from 0, so index 1 is February.
    EXPECT_EQ(calendar["months"][1]["normalDuration"], 28);
    EXPECT_EQ(calendar["months"][1]["leapDuration"], 29);
    EXPECT_EQ(calendar["weekdays"].size(), 7u);
    EXPECT_EQ(Message()["calendar"], calendar);
}

TEST_F(ViewFixture, CalendarStaysWhenTheAxisBecomesIntegerAndAfterItsMessage)
{
    // Made directly, without an axis, to see the state before any calendar exists: the JSON value
    // null and the writer's newline.
    view = std::make_unique<ZLViewManager>(Timeline());
    EXPECT_EQ(FMLibrary::Base64Decode(view->GetCalendarJson()), "null\n");
    view->SetRangeProperty(model.dates);
    const std::string calendar = view->GetCalendarJson();
    // Builds a message and drops it. Sending the calendar must not clear the text the view keeps.
    Message();
    EXPECT_EQ(view->GetCalendarJson(), calendar);
    view->SetRangeProperty(model.pages);
    EXPECT_EQ(view->GetCalendarJson(), calendar);
    Json::Value message = Message();
    // The date calendar is still kept at this point, but with an integer axis it is not sent.
    EXPECT_FALSE(message.isMember("calendar"));
    EXPECT_EQ(message["timelineType"], "integer");
}

// ---- Full message ----

TEST_F(ViewFixture, FullMessageOmitsCollapsedLanesAndRepeatsInTheNextMessage)
{
    AddDatedEvent("A", 2000);
    FMData::Map collapsed;
    // The null Guid stands for the lane without an entity. With Anna's lane also collapsed, only
    // Bob's stays open.
    collapsed[Guid().ToString()] = FMData(true);
    collapsed[model.anna->GetId().ToString()] = FMData(true);
    Timeline()->SetUIStateValue("CollapsedLanes", FMData(collapsed));
    MakeQuietView();
    view->SetLaneEntityType(model.person, true);
    // Empties the pending changes, so what the full message holds cannot come from them.
    Message();
    Json::Value full = Decoded(view->BuildFullUpdatesJson("light", true, false, "", 120.7, ""));
    // Three lanes exist, those of Anna, Bob and the null Guid; the two collapsed ones move from
    // "lanes" to "omittedLanes".
    EXPECT_EQ(full["omittedLanes"].size(), 2u);
    EXPECT_EQ(Names(full["lanes"].getMemberNames()), Names{model.bob->GetId().ToString()});
    EXPECT_EQ(full["displayTemplate"]["skin"], "light");
    // The fraction is cut off, not rounded: 120.7 gives 120, not 121.
    EXPECT_EQ(full["displayTemplate"]["size"], 120);
    EXPECT_EQ(full["eventUpdates"].size(), 1u);
    // Omitting a lane does not omit its entity, so Anna is still among the three records.
    EXPECT_EQ(full["entityUpdates"].size(), 3u);
    // The stored settings are back, and the next incremental message repeats everything.
    EXPECT_EQ(view->GetDisplaySettings().skin, "dark");
    Json::Value next = Message();
    EXPECT_EQ(next["eventUpdates"].size(), 1u);
    // The incremental message lists the collapsed lanes too, so the count is back to three.
    EXPECT_EQ(next["lanes"].size(), 3u);
}

TEST_F(ViewFixture, FullMessageForExportRewritesTheWorkingFolder)
{
    ZLEvent* event = AddDatedEvent("A", 2000);
    event->AddExternalLink(ZLExternalLink_Auto::Create(Guid::NewGuid(), "/srv/documents/folder/x/pic.png", "", "Pic", ""));
    MakeQuietView();
    // The folder is cut from the absolute path the link reports, not written out, because that
    // path need not equal the text passed to Create. A path ending in "/folder/x/pic.png" gives
    // everything up to "/folder".
    const std::string folder = event->GetExternalLink(0)->GetAbsolutePath().substr(
        0, event->GetExternalLink(0)->GetAbsolutePath().find("/x/pic.png"));
    const std::string text = FMLibrary::Base64Decode(view->BuildFullUpdatesJson("", false, true, folder, 0, "attachments"));
    // Searching the whole text instead of one member catches the folder wherever a path is
    // written.
    EXPECT_EQ(text.find(folder), std::string::npos);
    EXPECT_NE(text.find("attachments/x/pic.png"), std::string::npos);
}
