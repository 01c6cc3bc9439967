/*
 * Checks which project fields are offered for each kind of timeline field, and how the answer
 * given on a page, as JSON, turns into sync settings. Options are pairs of a field id and a shown
 * name; the answer names a chosen field by its shown name, and the settings map the field's id to
 * the timeline property. Asking for a new custom field creates it in the project during that
 * conversion, so the options, the field types and a later save all have to reflect it. The newer
 * and the old project format are both covered, because the old one has no typed fields.
 */
#include <gtest/gtest.h>

#include <json/value.h>

#include <string>

#include "Model/SyncRecords/ZLSyncSettings.h"
#include "ScrivenerItemHelpers.h"
#include "Support/JsonFixtures.h"
#include "Support/TestServices.h"

using namespace ScrivenerTest;
using Options = ZLSyncProject::FieldOptions;
using ZellTest::ParseJson;

namespace {

// Looks only at the direct MetaDataField children of the settings element and returns null if none
// has the id. The pointer refers into the given tree, so the saved document must be kept alive
// while it is used.
const FMXmlElement* FieldElement(const FMXmlElement& root, const std::string& id)
{
    for (const FMXmlElement* field : root.GetChild("CustomMetaDataSettings")->GetChildren("MetaDataField")) {
        if (AttributeOf(field, "ID") == id)
            return field;
    }
    return nullptr;
}

TEST(ScrivenerFieldChoicesTest, EachTimelineFieldIsOfferedTheProjectFieldsThatFit)
{
    ZellTest::ResetTestServices();
    auto project = OpenItems("Choices/typed");
    ASSERT_TRUE(project);
    const Options none{{"None", "None"}, {"New Custom Field", "New Custom Field"}};
    // Builds on a copy, so the two leading entries shared by most expected lists stay unchanged
    // between calls.
    const auto with = [&none](Options more) {
        Options all = none;
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    const std::pair<std::string, std::string> place{"place", "Place"}, notes{"notes", "Notes"},
        day{"day", "Day"}, when{"when", "When"}, done{"done", "Done"}, who{"who", "Who"}, mood{"mood", "Mood"};
    struct Case {
        const char* label;
        Options options;
        Options expected;
    };
    // Order matters in these comparisons: the fixed entries come first, then built-in ones such as
    // Title or Label, then custom fields. The plain text field place is offered for most kinds,
    // whereas notes shows up only for notes and the entity roles. Tags and links offer no new
    // custom field, so their lists are written out in full.
    const Case cases[] = {
        {"title", project->GetTitleFieldOptions("title", "Title"), with({{"Title", "Title"}, place})},
        {"colour", project->GetColorFieldOptions("color", "Colour"), with({{"Label", "Colour"}, place})},
        {"text", project->GetTextFieldOptions("p", "P"),
         with({{"Title", "Title"}, {"Label", "Colour"}, {"Status", "Status"}, place})},
        {"number", project->GetNumberFieldOptions("n", "N"), with({place})},
        {"boolean", project->GetBooleanFieldOptions("b", "B"), with({done, place})},
        {"list", project->GetListFieldOptions("l", "L"), with({who, mood, place})},
        {"notes", project->GetNotesFieldOptions("n", "N"), with({{"Synopsis", "Synopsis"}, notes})},
        {"tags", project->GetTagsFieldOptions("tags", "Tags"), {{"None", "None"}, {"Keywords", "Keywords"}}},
        {"links", project->GetLinksFieldOptions("l", "L"), {{"None", "None"}, {"External Links", "External Links"}}},
        {"gregorian date", project->GetDateFieldOptions(true, "s", "S"), with({day, when, place})},
        {"other date", project->GetDateFieldOptions(false, "s", "S"), with({place})},
        {"several entities", project->GetMultiEntityRoleFieldOptions("r", "R"), with({notes})},
        {"one entity", project->GetEntityRoleFieldOptions("r", "R"), with({place, notes, who, mood})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.options, c.expected) << c.label;

    // An old-format project has no typed fields to offer.
    auto old = Open(ZellTest::WriteScrivenerPackage(
        "Choices/old", "Old",
        "<?xml version=\"1.0\"?>\n<ScrivenerProject Version=\"1.5\"><Binder/><CustomMetaDataSettings>"
        "<MetaDataField ID=\"day\" Type=\"Date\" Absolute=\"Yes\" DateType=\"Long\">Day</MetaDataField>"
        "<MetaDataField ID=\"who\" Type=\"List\">Who</MetaDataField>"
        "</CustomMetaDataSettings></ScrivenerProject>\n"));
    ASSERT_TRUE(old);
    // The Type attributes in this old-format file are ignored: the date field and the list field
    // are each offered for both kinds, as plain text would be.
    EXPECT_EQ(old->GetDateFieldOptions(true, "s", "S"), with({{"day", "Day"}, {"who", "Who"}}));
    EXPECT_EQ(old->GetListFieldOptions("l", "L"), with({{"day", "Day"}, {"who", "Who"}}));
}

TEST(ScrivenerFieldChoicesTest, ThePagesAnswerBecomesSettingsAndMakesTheNewFields)
{
    ZellTest::ResetTestServices();
    std::string package;
    auto project = OpenItems("Choices/settings", &package);
    ASSERT_TRUE(project);
    // The answer mixes existing fields, chosen by shown name, with requests for new ones. It
    // includes a repeated name, a name of spaces only and a type of 42, to see that each request
    // still gives a usable field.
    auto settings = project->CreateSettingsFromJson(ParseJson(R"({
        "dateFormat": "yyyy",
        "autoIgnoreNonText": true,
        "fields": [
            {"name": "zellStart", "displayName": "Start Date", "type": 2, "value": "New Custom Field"},
            {"name": "placeProp", "displayName": "Where", "type": 7, "value": "Place"},
            {"name": "notesProp", "displayName": "Notes", "type": 6, "value": "Notes"},
            {"name": "unmapped", "displayName": "X", "type": 7, "value": "None"},
            {"name": "tags", "displayName": "Tags", "type": 10, "value": "Keywords"},
            {"name": "end", "displayName": "Start Date", "type": 2, "value": "New Custom Field"},
            {"name": "done", "displayName": "Done?", "type": 5, "value": "New Custom Field"},
            {"name": "who", "displayName": "Who", "type": 9, "value": "New Custom Field"},
            {"name": "bio", "displayName": "Life story", "type": 8, "value": "New Custom Field"},
            {"name": "colour", "displayName": "Colour", "type": 1, "value": "New Custom Field"},
            {"name": "blank", "displayName": "   ", "type": 42, "value": "New Custom Field"}
        ]})"));
    ASSERT_TRUE(settings);
    // The "yyyy" sent in the answer does not become the date format of the settings.
    EXPECT_EQ(settings->GetDateFormat(), "%d %b %Y");
    EXPECT_TRUE(settings->GetAutoIgnoreNonText());
    // The key is the project field's id and the value is the timeline property. "Place" is
    // resolved to the id place, and "None" leaves no entry. New ids are "zell" plus the name
    // without its spaces, so "Life story" gives zellLifestory and three spaces give just zell. The
    // second "Start Date" finds its id taken and gets a 1 at the end.
    const ZLSyncSettings::MappingTable expected{
        {"zellStartDate", "zellStart"}, {"place", "placeProp"}, {"notes", "notesProp"}, {"Keywords", "tags"},
        {"zellStartDate1", "end"},      {"zellDone?", "done"},  {"zellWho", "who"},      {"zellLifestory", "bio"},
        {"zellColour", "colour"},       {"zell", "blank"},
    };
    EXPECT_EQ(settings->GetMappedProperties(), expected);

    // The new fields are offered and typed at once.
    EXPECT_EQ(project->GetFieldType("zellStartDate"), 1);
    EXPECT_TRUE(project->FieldShowsTime("zellStartDate"));
    EXPECT_EQ(project->GetFieldType("zellDone?"), 2);
    EXPECT_EQ(project->GetFieldType("zellWho"), 3);
    // Only the id is made unique; the shown name of the second field is the same as that of the
    // first.
    EXPECT_EQ(project->GetFieldDisplayName("zellStartDate1"), "Event Start Date");
    // The shown name is "Event " plus the name as given, so three spaces result in four after the
    // word. Being offered for dates at the end of the list shows that type 42 became a plain text
    // field.
    EXPECT_EQ(project->GetDateFieldOptions(true, "s", "S").back(), (std::pair<std::string, std::string>{"zell", "Event    "}));
    EXPECT_EQ(project->GetNotesFieldOptions("n", "N").back(),
              (std::pair<std::string, std::string>{"zellLifestory", "Event Life story"}));

    ASSERT_TRUE(project->Save());
    auto saved = ReadBack(package);
    ASSERT_TRUE(saved);
    const FMXmlElement& root = *saved->GetRoot();
    const FMXmlElement* start = FieldElement(root, "zellStartDate");
    ASSERT_TRUE(start);
    EXPECT_EQ(TextAt(start, "Title"), "Event Start Date");
    EXPECT_EQ(AttributeOf(start, "Type"), "Date");
    // The new date field is stored as showing time, which is what FieldShowsTime reports both
    // before the save and after reopening.
    EXPECT_EQ(AttributeOf(start, "DateType"), "Long+Time");
    EXPECT_EQ(AttributeOf(start, "Absolute"), "Yes");
    EXPECT_EQ(AttributeOf(FieldElement(root, "zellDone?"), "Type"), "Checkbox");
    const FMXmlElement* who = FieldElement(root, "zellWho");
    EXPECT_EQ(AttributeOf(who, "Type"), "List");
    EXPECT_EQ(AttributeOf(who->GetChild("ListOptions"), "None"), "None");
    // Wraps is what separates long text from short: the field made from type 8 has it on, the one
    // from type 1 has it off, though both can hold text.
    EXPECT_EQ(AttributeOf(FieldElement(root, "zellLifestory"), "Wraps"), "Yes");
    EXPECT_EQ(AttributeOf(FieldElement(root, "zellColour"), "Wraps"), "No");
    EXPECT_EQ(AttributeOf(FieldElement(root, "zellColour"), "Type"), "Text");

    // Reopened, the project reads its new fields as it made them.
    project->Close();
    project = Open(package);
    ASSERT_TRUE(project);
    EXPECT_EQ(project->GetFieldType("zellStartDate"), 1);
    EXPECT_TRUE(project->FieldShowsTime("zellStartDate"));
    EXPECT_EQ(project->GetFieldType("zellWho"), 3);
}

TEST(ScrivenerFieldChoicesTest, AnOldFormatFieldIsPlainTextTitledByItsOwnText)
{
    ZellTest::ResetTestServices();
    const std::string package = ZellTest::WriteScrivenerPackage(
        "Choices/oldfield", "Old",
        "<?xml version=\"1.0\"?>\n<ScrivenerProject Version=\"1.5\"><Binder/><CustomMetaDataSettings>"
        "<MetaDataField ID=\"zellStartDate\">Taken</MetaDataField></CustomMetaDataSettings></ScrivenerProject>\n");
    auto project = Open(package);
    ASSERT_TRUE(project);
    // The id zellStartDate is already in the file, so the new field gets the suffix 1. Ids read
    // from the file count as taken, not just those created in this session.
    EXPECT_EQ(project->CreateCustomField("Start Date", 2), "zellStartDate1");
    EXPECT_EQ(project->CreateCustomField("Notes", 6), "zellNotes");
    EXPECT_EQ(project->CreateCustomField("title", 0), "zelltitle");
    // Type 2 makes a date field in the newer format, but here the result is type 0, the same as
    // for text.
    EXPECT_EQ(project->GetFieldType("zellStartDate1"), 0);
    EXPECT_EQ(project->GetTextFieldOptions("p", "P").back(),
              (std::pair<std::string, std::string>{"zelltitle", "Event title"}));
    ASSERT_TRUE(project->Save());
    auto saved = ReadBack(package, "Old");
    ASSERT_TRUE(saved);
    const FMXmlElement* start = FieldElement(*saved->GetRoot(), "zellStartDate1");
    ASSERT_TRUE(start);
    // The name is the element's own text, with neither a Title child nor a Type attribute, unlike
    // the fields made in the newer format. Wraps is still written for notes.
    EXPECT_EQ(start->GetValue(), "Event Start Date");
    EXPECT_EQ(AttributeOf(start, "Type"), "<none>");
    EXPECT_FALSE(start->GetChild("Title"));
    EXPECT_EQ(AttributeOf(FieldElement(*saved->GetRoot(), "zellNotes"), "Wraps"), "Yes");
}

// The page's answer is outside input: what is not in its expected form is skipped.
TEST(ScrivenerFieldChoicesTest, AMalformedAnswerIsSkippedWithoutFailing)
{
    ZellTest::ResetTestServices();
    auto project = OpenItems("Choices/malformed");
    ASSERT_TRUE(project);
    struct Case {
        const char* json;
        ZLSyncSettings::MappingTable mapping;
        bool autoIgnore;
    };
    // Inputs of the wrong shape give empty settings, never a null result. A name or value that is
    // not usable text can still leave an entry: the number 7 as a name becomes "", and an empty
    // value becomes an empty key. When two properties choose Place, the later one, b, replaces a.
    // The text "yes" does not count as true for autoIgnoreNonText.
    const Case cases[] = {
        {"{}", {}, false},
        {"[1, 2]", {}, false},
        {"\"text\"", {}, false},
        {R"({"fields": {"value": "Title"}, "autoIgnoreNonText": "yes"})", {}, false},
        {R"({"fields": [3, null, [], {"name": "a"}, {"name": "b", "value": 5}], "autoIgnoreNonText": false})", {}, false},
        {R"({"fields": [{"name": 7, "value": "Title", "type": "x"}, {"name": "c", "value": ""}]})",
         {{"Title", ""}, {"", "c"}}, false},
        {R"({"fields": [{"name": "a", "value": "Place"}, {"name": "b", "value": "Place"}, {"name": "c", "value": "None"}]})",
         {{"place", "b"}}, false},
    };
    for (const Case& c : cases) {
        auto settings = project->CreateSettingsFromJson(ParseJson(c.json));
        ASSERT_TRUE(settings) << c.json;
        EXPECT_EQ(settings->GetMappedProperties(), c.mapping) << c.json;
        EXPECT_EQ(settings->GetAutoIgnoreNonText(), c.autoIgnore) << c.json;
    }
    // Defaults are not what an empty answer gives: they map the label and the title and switch
    // autoIgnoreNonText on, while "{}" leaves the mapping empty and the switch off.
    auto defaults = project->CreateDefaultSettings();
    EXPECT_EQ(defaults->GetMappedProperties(), (ZLSyncSettings::MappingTable{{"Label", "color"}, {"Title", "title"}}));
    EXPECT_EQ(defaults->GetDateFormat(), "yyyy-mm-dd");
    EXPECT_TRUE(defaults->GetAutoIgnoreNonText());
}

}
