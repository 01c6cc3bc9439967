// New timelines: from a template file and on the built-in template.

#include <gtest/gtest.h>

#include "Library/ErrorReport.h"
#include "Library/FMData.h"
#include "Library/FMXmlDocument.h"
#include "Library/FMXmlElement.h"
#include "Library/ZLMemoryUserPreferenceDelegate.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/ZLTimeline.h"
#include "Support/TestServices.h"
#include "Support/XmlFixtures.h"

using FMLibrary::FMData;
using FMLibrary::FMXmlElement;

namespace {

// The right column has a list without items, so the tests can tell an empty list from a value that
// was not set.
const char* const kLayout =
    "<DefaultLayout><LeftColumn><Array><ArrayItem type=\"string\">Notes</ArrayItem>"
    "<ArrayItem type=\"string\">Arc</ArrayItem></Array></LeftColumn>"
    "<RightColumn><Array></Array></RightColumn></DefaultLayout>";

// The preferences are shared by the whole test program, so the destructor resets them after each
// test; otherwise a skin or size set here would carry over into the next one.
struct FromTemplate : ::testing::Test {
    ErrorReport error;

    ~FromTemplate() override { ZellTest::ResetTestServices(); }

    // The built-in template's file with the layout added.
    std::unique_ptr<ZLTimeline> Make()
    {
        auto root = ZLTemplate::CreateDefault()->ToXml();
        std::string markup = kLayout;
        // Kept apart from the fixture's error, so that the latter holds only what FromTemplateXml
        // reports.
        ErrorReport parseError;
        root->AddChild(FMXmlElement::Parse(markup, parseError));
        return ZLTimeline::FromTemplateXml(*root, error);
    }

    static std::vector<std::string> Texts(const FMData& array)
    {
        std::vector<std::string> texts;
        for (const FMData& item : array.GetArray())
            texts.push_back(item.GetString());
        return texts;
    }
};

}

TEST_F(FromTemplate, StartsWithTheTemplateTheColumnsAndTheDisplayPreferences)
{
    auto timeline = Make();
    ASSERT_NE(timeline, nullptr) << error.message;
    EXPECT_TRUE(timeline->IsRecordingUndo());
    EXPECT_NE(timeline->GetMetaTemplate(), nullptr);
    EXPECT_TRUE(timeline->GetEvents().empty());
    EXPECT_EQ(Texts(timeline->GetUIStateValue("DisplayEventMoreInfoLeftColumn")),
              (std::vector<std::string>{"Notes", "Arc"}));
    EXPECT_EQ(timeline->GetUIStateValue("DisplayEventMoreInfoRightColumn").GetType(), "array");
    EXPECT_TRUE(timeline->GetUIStateValue("DisplayEventMoreInfoRightColumn").GetArray().empty());
    // No preference is set in this test, so these are the values used in that case.
    EXPECT_EQ(timeline->GetUIStateValue("DisplaySkin").GetString(), "dark");
    EXPECT_EQ(timeline->GetUIStateValue("DisplaySize").GetInt(), 100);
    EXPECT_EQ(timeline->GetUIStateValue("DisplayScrollingBehaviour").GetString(), "bounce");
}

TEST_F(FromTemplate, PreferencesAreLoweredAndSizesOutsideTheRangeGive100)
{
    // Upper and lower case are evened out, and an empty preference counts as dark.
    const std::vector<std::pair<const char*, const char*>> skins{{"Dark", "dark"}, {"LiGhT", "light"}, {"", "dark"}};
    for (const auto& [preference, expected] : skins) {
        ZellTest::TestPreferences().SetValue("DefaultSkin", FMData(preference));
        auto timeline = Make();
        ASSERT_NE(timeline, nullptr);
        EXPECT_EQ(timeline->GetUIStateValue("DisplaySkin").GetString(), expected) << preference;
    }
    // Sizes from 80 to 150 are taken, both ends included. Anything outside gives 100 and is not
    // moved to the nearer end: 79 does not become 80. A text that is no number gives 100 as well.
    const std::vector<std::pair<const char*, int>> sizes{{"80", 80},  {"150", 150}, {"79", 100},
                                                         {"151", 100}, {"0", 100},   {"large", 100}};
    for (const auto& [preference, expected] : sizes) {
        // Has to come before Make, since the timeline takes over the preference while it is being
        // created.
        ZellTest::TestPreferences().SetValue("DefaultFontSize", FMData(preference));
        auto timeline = Make();
        ASSERT_NE(timeline, nullptr);
        EXPECT_EQ(timeline->GetUIStateValue("DisplaySize").GetInt(), expected) << preference;
    }
}

TEST_F(FromTemplate, ABrokenTemplateFileMakesNoTimelineAndKeepsTheTemplateReadersError)
{
    // An element with the right name but nothing inside is not enough for a template. The caller
    // gets null and finds the reason in error.
    auto root = FMXmlElement::Create("Template");
    EXPECT_EQ(ZLTimeline::FromTemplateXml(*root, error), nullptr);
    EXPECT_NE(error.code, 0);
    EXPECT_FALSE(error.message.empty());

    // A file without the layout still starts, without the column keys.
    error = ErrorReport();
    // The built-in template's file has no layout of its own. The left column then has no value at
    // all, rather than an empty list, while the display preferences are still filled in.
    auto bare = ZLTimeline::FromTemplateXml(*ZLTemplate::CreateDefault()->ToXml(), error);
    ASSERT_NE(bare, nullptr) << error.message;
    EXPECT_FALSE(bare->GetUIStateValue("DisplayEventMoreInfoLeftColumn").HasValue());
    EXPECT_EQ(bare->GetUIStateValue("DisplaySkin").GetString(), "dark");
}

// Unlike a timeline from a template file, this one gets no display values, not even the default
// skin. Undo recording is on in both cases.
TEST_F(FromTemplate, CreateNewUsesTheBuiltInTemplateWithoutUserInterfaceState)
{
    auto timeline = ZLTimeline::CreateNew();
    ASSERT_NE(timeline, nullptr);
    EXPECT_TRUE(timeline->IsRecordingUndo());
    ASSERT_NE(timeline->GetMetaTemplate(), nullptr);
    EXPECT_FALSE(timeline->GetMetaTemplate()->GetRangeProperties().empty());
    EXPECT_FALSE(timeline->GetUIStateValue("DisplaySkin").HasValue());
}
