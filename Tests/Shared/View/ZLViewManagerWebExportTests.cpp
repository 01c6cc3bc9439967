// The script an exported web page runs to load the timeline.
#include <gtest/gtest.h>

#include "Model/ZLAttachment.h"
#include "ViewFixture.h"

using ZellTest::ViewFixture;

namespace {

// The expected script is kStart, the data, a closing "');", any relationship view calls and then
// kEnd. kStart stops just inside an open single-quoted string, so the quote that ends the data
// belongs to neither constant.
const std::string kStart =
    "function loadTimelineData() { mainApp.timelineView.holdRendering(); mainApp.loadNewData('";
// Order matters here: rendering is released only after the data and view calls, and the finished
// function is called last, once the app is built and configured.
const std::string kEnd = "mainApp.timelineView.releaseRendering();}; window.buildApp(); window.configureWebExport(); "
                         "loadTimelineData();";
const std::string kFolder = "/srv/exports/Work Folder";

// The data argument of the script, decoded.
std::string EmbeddedData(const std::string& script)
{
    // The script has to begin with kStart, hence the test against 0 below. If kStart is not found,
    // the second search starts at npos and fails as well. Base64 text holds no quote, so the first
    // "');" is the end of the data.
    const std::size_t from = script.find(kStart);
    const std::size_t to = script.find("');", from);
    if (from != 0 || to == std::string::npos) {
        ADD_FAILURE() << "no data load in " << script.substr(0, 200);
        return {};
    }
    return FMLibrary::Base64Decode(script.substr(kStart.size(), to - kStart.size()));
}

}

TEST_F(ViewFixture, WebExportWithoutRelationshipViewIsTheDataLoadAlone)
{
    AddDatedEvent("A", 2000);
    MakeQuietView();
    // This text is already Base64, as the last check shows by decoding it, so it can stand between
    // the quotes unescaped.
    const std::string full = view->BuildFullUpdatesJson("", false, true, kFolder, 0, "attachments");
    // With the relationship view off, all four flag pairs must give the same script, and the
    // inspector template passed in must not appear in it.
    for (bool flatten : {false, true}) {
        for (bool offsets : {false, true}) {
            const std::string script = view->BuildWebExportScript("SU5TUEVDVE9S", false, flatten, offsets, kFolder);
            EXPECT_EQ(script, kStart + full + "');" + kEnd);
        }
    }
    EXPECT_EQ(ZellTest::ParseJson(FMLibrary::Base64Decode(full))["_class"], "ZLTimelineUpdates");
}

TEST_F(ViewFixture, WebExportSwitchesToTheRelationshipView)
{
    AddDatedEvent("A", 2000);
    MakeQuietView();
    const std::string full = view->BuildFullUpdatesJson("", false, true, kFolder, 0, "attachments");
    const std::string inspector = "SU5TUEVDVE9S";
    // The template is set before the switch to the view, and the two flag calls follow the switch.
    const std::string calls = "window.mainApp.setInspectorTemplate('" + inspector +
                              "');window.mainApp.switchToRelationshipView();";
    // Flags are written as 0 or 1. The two mixed cases would catch swapped arguments: false, true
    // must give 0 for flattened and 1 for offsets.
    const std::vector<std::tuple<bool, bool, std::string>> cases{
        {false, false, "window.mainApp.setRelationshipViewTreeFlattened(0);window.mainApp.setRelationshipViewShowOffsets(0);"},
        {false, true, "window.mainApp.setRelationshipViewTreeFlattened(0);window.mainApp.setRelationshipViewShowOffsets(1);"},
        {true, false, "window.mainApp.setRelationshipViewTreeFlattened(1);window.mainApp.setRelationshipViewShowOffsets(0);"},
    };
    for (const auto& [flatten, offsets, flags] : cases) {
        const std::string script = view->BuildWebExportScript(inspector, true, flatten, offsets, kFolder);
        EXPECT_EQ(script, kStart + full + "');" + calls + flags + kEnd) << flatten << offsets;
        EXPECT_EQ(script.find('\n'), std::string::npos);
    }
}

TEST_F(ViewFixture, WebExportReferencesAttachmentsInsteadOfTheWorkingFolder)
{
    // The second folder is one the JSON writer escapes (a user name with an accent).
    for (const std::string& folder : {kFolder, std::string("/Users/Jos\xC3\xA9 \"Q\"/Caches/Open")}) {
        // A new timeline for each folder keeps the first pass's paths out of the second pass's
        // search.
        ZellTest::ConditionTimeline timeline;
        ZLEvent* event = timeline.AddEvent("A");
        timeline.SetDates(event, timeline.Timestamp(2000), timeline.Timestamp(2001));
        auto attachment = ZLAttachment_Auto::Create(FMLibrary::Guid::NewGuid(), "notes.pdf", "Notes", "");
        attachment->SetFolder(folder);
        event->AddAttachment(std::move(attachment));
        // The link stores a full path inside the folder, while the attachment has its folder and
        // file name set apart, so both ways of naming a file are covered.
        event->AddExternalLink(ZLExternalLink_Auto::Create(FMLibrary::Guid::NewGuid(), folder + "/linked/pic.png", "",
                                                           "Pic", ""));
        ZLViewManager exporter(timeline.timeline.get());
        exporter.SetRangeProperty(timeline.dates);
        const Json::Value data =
            ZellTest::ParseJson(EmbeddedData(exporter.BuildWebExportScript("", false, false, true, folder)));
        // Writing the parsed data out again lets one search cover every field. Each pass has one
        // telling search: "/srv/" for the first folder, "Caches" for the second.
        const std::string decoded = ZLWriteCompactJson(data);
        EXPECT_EQ(decoded.find("Caches"), std::string::npos) << folder;
        EXPECT_EQ(decoded.find("/srv/"), std::string::npos) << folder;
        const Json::Value& record = data["eventUpdates"][0];
        EXPECT_EQ(record["attachments"][0]["path"].asString(), "attachments/notes.pdf") << decoded;
        // The part below the folder is kept: folder + "/linked/pic.png" becomes
        // "attachments/linked/pic.png".
        EXPECT_NE(decoded.find("attachments/linked/pic.png"), std::string::npos) << decoded;
    }
}

TEST_F(ViewFixture, WebExportTextsCannotEndTheStringOrTheScript)
{
    // The apostrophe, backslash and newline could break a quoted string, and "</script>" would end
    // the HTML element even inside one. The two three-byte sequences are U+2028 and U+2029, which
    // older JavaScript treats as line ends.
    const std::string hostile = "It's a \\ back</script><script>alert(1)</script>\xE2\x80\xA8 and \xE2\x80\xA9\nnext";
    AddDatedEvent(hostile, 2000);
    model.anna->SetName(hostile);
    MakeQuietView();
    // A template text that is not Base64 is escaped rather than trusted.
    const std::string script = view->BuildWebExportScript(hostile, true, false, true, kFolder);
    EXPECT_EQ(script.find("</script"), std::string::npos);
    EXPECT_EQ(script.find("\xE2\x80\xA8"), std::string::npos);
    EXPECT_EQ(script.find("\xE2\x80\xA9"), std::string::npos);
    EXPECT_EQ(script.find('\n'), std::string::npos);
    EXPECT_NE(script.find("setInspectorTemplate('It\\'s a \\\\ back\\x3C/script>\\x3Cscript>alert(1)\\x3C/script>"
                          "\\u2028 and \\u2029\\nnext');"),
              std::string::npos);

    // Escaping must not change the data itself: once decoded, the title and the name equal the
    // original text exactly.
    const Json::Value data = ZellTest::ParseJson(EmbeddedData(script));
    bool titleFound = false;
    for (const Json::Value& record : data["eventUpdates"]) {
        titleFound = titleFound || record["title"].asString() == hostile;
    }
    EXPECT_TRUE(titleFound);
    bool nameFound = false;
    for (const Json::Value& record : data["entityUpdates"]) {
        nameFound = nameFound || record["name"].asString() == hostile;
    }
    EXPECT_TRUE(nameFound);
}
