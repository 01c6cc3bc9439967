// Saving the template editor's object as a custom template file.
#include <gtest/gtest.h>

#include <json/json.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "Document/ZLDocumentJson.h"
#include "Library/FMData.h"
#include "Library/FMStringUtilities.h"
#include "Model/Ranges/ZLDateRangeProperty.h"
#include "Model/Ranges/ZLIntegerRangeProperty.h"
#include "Model/Template/ZLEntityType.h"
#include "Model/Template/ZLRole.h"
#include "Model/ZLProperty.h"
#include "Support/JsonFixtures.h"
#include "../DocumentFixture.h"

using FMLibrary::FMData;
using ZellTest::DocumentTest;

namespace {

// Gives each test an open document and an empty folder for custom templates. A test takes the
// editor's object from EditorObject, changes it if needed, writes it with Save and looks at the
// result through ReadBack. What is saved comes from the JSON, except for the layout columns, which
// come from the open document's timeline.
class CustomTemplateTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        customFolder = ZellTest::TestFileSystem().GetAppSupportSubdirectory("CustomTemplates", true);
        // Files left by an earlier test would spoil the checks that nothing was written, so the
        // folder is removed and made anew.
        std::filesystem::remove_all(customFolder);
        std::filesystem::create_directories(customFolder);
        document = NewDocument();
    }

    // The editor's object as the page gets it, with one more list property, a numeric and an
    // "integer" range, and items the writer skips.
    Json::Value EditorObject() const
    {
        Json::Value object = ZellTest::ParseJson(FMLibrary::Base64Decode(document->TemplateJsonForDisplay()));
        Json::Value stage(Json::objectValue);
        stage["propertyId"] = FMLibrary::Guid::NewGuid().ToString();
        stage["type"] = "list";
        stage["name"] = "Stage";
        stage["useForFadingEvents"] = true;
        for (const char* label : {"Draft", "Final"}) {
            Json::Value option(Json::objectValue);
            option["uuid"] = FMLibrary::Guid::NewGuid().ToString();
            option["name"] = label;
            // The first append turns the still missing "options" member into an array, so it needs
            // no setting up.
            stage["options"].append(option);
        }
        object["properties"].append(stage);
        // No property kind has this name, so the writer leaves the item out and the saved template
        // gains only "Stage".
        Json::Value unknownKind(Json::objectValue);
        unknownKind["type"] = "colour";
        unknownKind["name"] = "Skipped";
        object["properties"].append(unknownKind);
        // The bounds are sent the wrong way round, 100 before 0, to be put in order by the writer.
        // The item has an id of its own, which must not turn up in the saved file.
        object["rangeProperties"].append(ZellTest::ParseJson(R"({"type":"numeric","name":"Pages",
            "minUnitScale":100,"maxUnitScale":0,"rangePropertyId":"0F000000-0000-4000-8000-00000000000F"})"));
        // These bounds are texts, not numbers, so neither 7 nor 9 is taken and the default bounds
        // apply. The item also has no id, which must not keep it from being saved.
        object["rangeProperties"].append(ZellTest::ParseJson(R"({"type":"integer","name":"Steps",
            "minUnitScale":"7","maxUnitScale":"9"})"));
        object["rangeProperties"].append(ZellTest::ParseJson(R"({"type":"hierarchy","name":"Levels"})"));
        return object;
    }

    // The path is returned whether or not a file was written, so that a call can be passed
    // straight to ReadBack, which reports a file that is missing.
    std::string Save(const Json::Value& object, const std::string& name)
    {
        const std::string path = customFolder + "/" + name;
        document->SaveCustomTemplate(StyledJsonText(object), path);
        return path;
    }

    // The file read back as the welcome screen reads a template.
    std::unique_ptr<ZLTimeline> ReadBack(const std::string& path) const
    {
        ErrorReport error;
        auto xml = FMLibrary::FMXmlDocument::LoadFile(path, error);
        EXPECT_TRUE(xml) << error.message;
        // EXPECT does not end the function, so without this return a failed load would go on to
        // use a null document.
        if (!xml) {
            return nullptr;
        }
        auto timeline = ZLTimeline::FromTemplateXmlDocument(*xml, path, error);
        EXPECT_TRUE(timeline) << error.message;
        return timeline;
    }

    // Gathers the ids of types, roles, colours, properties, list options and range properties as
    // texts, ready to be compared with those of another template. A further kind of part with an
    // id has to be added here, or the checks for fresh ids would pass over it.
    static std::set<std::string> Identifiers(const ZLTemplate& meta)
    {
        std::set<std::string> ids;
        for (const auto& [id, type] : meta.GetTypes()) {
            ids.insert(id.ToString());
            for (const auto& [roleId, role] : type->GetRoles()) {
                ids.insert(roleId.ToString());
            }
        }
        for (const auto& [id, color] : meta.GetColors()) {
            ids.insert(id.ToString());
        }
        for (const auto& [id, property] : meta.GetProperties()) {
            ids.insert(id.ToString());
            for (const auto& [optionId, label] : property->GetListOptions()) {
                // Option ids are kept as texts already, unlike the other ids, and go in as they
                // are.
                ids.insert(optionId);
            }
        }
        for (const auto& [id, rangeProperty] : meta.GetRangeProperties()) {
            ids.insert(id.ToString());
        }
        return ids;
    }

    // Lists the names directly in the folder, hidden files and subfolders included, so anything
    // that a refused save left there shows up.
    std::vector<std::string> FilesInCustomFolder() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(customFolder)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    std::string customFolder;
    std::unique_ptr<ZellTest::RecordingDocument> document;
};

std::vector<std::string> Texts(const FMData& list)
{
    std::vector<std::string> texts;
    for (const FMData& item : list.GetArray()) {
        texts.push_back(item.GetString());
    }
    return texts;
}

// Every identifier text the editor's object carries.
void CollectIdentifiers(const Json::Value& value, std::set<std::string>& ids)
{
    // Objects and arrays are searched to any depth. Other values end the search, as they can hold
    // no further ids.
    if (value.isObject()) {
        for (const std::string& key : value.getMemberNames()) {
            // The ending is matched with its capital letter, which finds "propertyId" and
            // "rangePropertyId". List options use "uuid" and need the first test. The value under
            // such a key has to be a plain one, since asString raises an error for an object or
            // array.
            if (key == "uuid" || key.ends_with("Id")) {
                ids.insert(value[key].asString());
            }
            CollectIdentifiers(value[key], ids);
        }
    } else if (value.isArray()) {
        for (const Json::Value& element : value) {
            CollectIdentifiers(element, ids);
        }
    }
}

}

TEST_F(CustomTemplateTest, SavesAFreshTemplateNamedAfterItsFile)
{
    const Json::Value object = EditorObject();
    // The open timeline is written out before and after the save. Equal texts show that saving
    // works on the JSON alone and leaves the open document as it was.
    const std::string before = StyledJsonText(document->GetTimeline()->ToJson());
    const std::string path = Save(object, "Family History.xml");
    EXPECT_EQ(StyledJsonText(document->GetTimeline()->ToJson()), before);

    auto timeline = ReadBack(path);
    ASSERT_TRUE(timeline);
    const ZLTemplate& saved = *timeline->GetMetaTemplate();
    const ZLTemplate& open = *document->GetMetaTemplate();
    // The name is that of the file without its extension, not the name of the template the object
    // came from.
    EXPECT_EQ(saved.GetName(), "Family History");
    EXPECT_EQ(saved.GetTypes().size(), open.GetTypes().size());
    EXPECT_EQ(saved.GetColors().size(), open.GetColors().size());
    // The one more is "Stage". The property of kind "colour" would make it two if it were not
    // skipped.
    EXPECT_EQ(saved.GetProperties().size(), open.GetProperties().size() + 1);
    // Date, Pages and Steps; the hierarchy is skipped.
    EXPECT_EQ(saved.GetRangeProperties().size(), open.GetRangeProperties().size() + 2);

    std::set<std::string> editorIds;
    CollectIdentifiers(object, editorIds);
    const std::set<std::string> savedIds = Identifiers(saved);
    // None of the editor's ids may come back, neither those of the open template nor the ones that
    // EditorObject added.
    for (const std::string& id : editorIds) {
        EXPECT_EQ(savedIds.count(id), 0u) << id;
    }

    const ZLProperty* stage = saved.FindPropertyByName("Stage");
    ASSERT_TRUE(stage);
    ASSERT_EQ(stage->GetListOptions().size(), 2u);
    EXPECT_EQ(stage->GetListOptions()[0].second, "Draft");
    // Reading the text as a Guid and writing it again gives the same text only if it is a proper
    // id in the usual spelling, so this checks the new option id without knowing its value.
    EXPECT_TRUE(FMLibrary::Guid(stage->GetListOptions()[1].first).ToString() == stage->GetListOptions()[1].first);
    EXPECT_TRUE(stage->GetUseForFadingEvents());

    // Numbers are taken as sent and put in order, with no lower bound; words are not numbers.
    for (const auto& [id, rangeProperty] : saved.GetRangeProperties()) {
        // Both the "numeric" and the "integer" item read back as this class. The cast gives null
        // for the date, which is passed over. The count above makes sure that two range properties
        // were added, so the loop cannot go through without meeting them.
        const auto* integer = dynamic_cast<const ZLIntegerRangeProperty*>(rangeProperty);
        if (integer && integer->GetName() == "Pages") {
            // 100 and 0 have changed places, and the default follows the larger one. The 0 is kept
            // although it lies below 0.025, the lower bound used when none is sent.
            EXPECT_EQ(integer->GetMinUnitScale(), 0.0);
            EXPECT_EQ(integer->GetMaxUnitScale(), 100.0);
            EXPECT_EQ(integer->GetDefaultUnitScale(), 100.0);
        } else if (integer) {
            EXPECT_EQ(integer->GetName(), "Steps");
            EXPECT_EQ(integer->GetMinUnitScale(), 0.025);
            EXPECT_EQ(integer->GetMaxUnitScale(), 2500000.0);
        }
    }
}

TEST_F(CustomTemplateTest, DateUnitsAreOrderedByTheCalendar)
{
    Json::Value object = EditorObject();
    // A reference, so that the changes below reach the object that is saved. It counts on the date
    // being the first range property, which the next line checks.
    Json::Value& date = object["rangeProperties"][0];
    ASSERT_EQ(date["type"], "date");
    date["minUnitScale"] = "year";
    date["maxUnitScale"] = "second";
    auto timeline = ReadBack(Save(object, "Units.xml"));
    ASSERT_TRUE(timeline);
    const ZLDateRangeProperty* saved = nullptr;
    for (const auto& [id, rangeProperty] : timeline->GetMetaTemplate()->GetRangeProperties()) {
        // Keeps the first date range found: once it is set, later ones do not replace it.
        saved = saved ? saved : dynamic_cast<const ZLDateRangeProperty*>(rangeProperty);
    }
    ASSERT_TRUE(saved);
    // The class name in front picks the base class's getters, past any of the same name in the
    // derived class, and these give the unit names as texts. The units went in as "year" and
    // "second" and come out in order, with the default at the larger one.
    EXPECT_EQ(saved->ZLDateRangeProperty_Auto::GetMinUnitScale(), "second");
    EXPECT_EQ(saved->ZLDateRangeProperty_Auto::GetMaxUnitScale(), "year");
    EXPECT_EQ(saved->ZLDateRangeProperty_Auto::GetDefaultUnitScale(), "year");
}

// The same object is saved twice, so ids worked out from the editor's ids, or made once and kept,
// would turn up in both files. They have to be made anew for each save.
TEST_F(CustomTemplateTest, TwoSavesShareNoIdentifiers)
{
    const Json::Value object = EditorObject();
    auto first = ReadBack(Save(object, "One.xml"));
    auto second = ReadBack(Save(object, "Two.xml"));
    ASSERT_TRUE(first && second);
    const std::set<std::string> firstIds = Identifiers(*first->GetMetaTemplate());
    for (const std::string& id : Identifiers(*second->GetMetaTemplate())) {
        EXPECT_EQ(firstIds.count(id), 0u) << id;
    }
}

TEST_F(CustomTemplateTest, ColumnsComeFromTheOpenTimelineAndReadBackUnchanged)
{
    // These texts hold marks that mean something in XML, and "]]>" would end a CDATA section. Each
    // has to be escaped on writing to come back unchanged and in its place.
    const FMData left(FMData::List{FMData("Tags"), FMData("<a&b>\""), FMData("]]>")});
    const FMData right(FMData::List{FMData("Notes")});
    // The editor's object has no say in the columns. They are read from the timeline when the
    // template is saved, so they have to be set before the call to Save.
    document->GetTimeline()->SetUIStateValue("DisplayEventMoreInfoLeftColumn", left);
    document->GetTimeline()->SetUIStateValue("DisplayEventMoreInfoRightColumn", right);
    auto timeline = ReadBack(Save(EditorObject(), "Columns.xml"));
    ASSERT_TRUE(timeline);
    EXPECT_EQ(Texts(timeline->GetUIStateValue("DisplayEventMoreInfoLeftColumn")),
              (std::vector<std::string>{"Tags", "<a&b>\"", "]]>"}));
    EXPECT_EQ(Texts(timeline->GetUIStateValue("DisplayEventMoreInfoRightColumn")), std::vector<std::string>{"Notes"});
}

TEST_F(CustomTemplateTest, EmptyListsWriteAnEmptyTemplateWithItsLayout)
{
    // The object has all four lists but nothing in them, which is still a template to be written
    // and not an error.
    const std::string path = Save(ZellTest::ParseJson(R"({"properties":[],"rangeProperties":[],"types":[],"colors":[]})"),
                                  "Empty.xml");
    ErrorReport error;
    auto xml = FMLibrary::FMXmlDocument::LoadFile(path, error);
    ASSERT_TRUE(xml) << error.message;
    const FMLibrary::FMXmlElement* root = xml->GetRoot();
    ASSERT_TRUE(root);
    EXPECT_EQ(root->GetName(), "Template");
    // This has to end the test on failure, because back() must not be called on an empty list. The
    // layout is looked for there because it comes after all other children.
    ASSERT_FALSE(root->GetChildren().empty());
    const FMLibrary::FMXmlElement* layout = root->GetChildren().back().get();
    EXPECT_EQ(layout->GetName(), "DefaultLayout");
    EXPECT_TRUE(layout->GetChild("LeftColumn"));
    EXPECT_TRUE(layout->GetChild("RightColumn"));
}

TEST_F(CustomTemplateTest, WritesNothingOutsideTheCustomTemplatesFolder)
{
    // The same object is saved without trouble in the other tests, so a refusal here can only come
    // from the path.
    const std::string text = StyledJsonText(EditorObject());
    const std::string outside = folder + "/Outside.xml";
    // The refused paths lie outside the folder, pass through "..", name a subfolder, start the
    // file name with a dot, have another extension, hold a backslash, or name no file at all. A
    // way out and back in through ".." is refused too, although it ends in the right folder. The
    // path with the zero byte is built with its length of 13, or the string would stop after
    // "/Cut".
    const std::vector<std::string> paths{
        outside,
        customFolder + "/../Escaped.xml",
        customFolder + "/../CustomTemplates/Again.xml",
        customFolder + "/sub/Deeper.xml",
        customFolder + "/.Hidden.xml",
        customFolder + "/.xml",
        customFolder + "/..",
        customFolder + "/Plain.txt",
        customFolder + "/Back\\slash.xml",
        customFolder + std::string("/Cut\0.txt.xml", 13),
        customFolder + "/",
        customFolder,
        "Relative.xml",
        "",
    };
    for (const std::string& path : paths) {
        // GoogleTest allows one capture of the output at a time, so each one is ended below before
        // the next path is tried.
        testing::internal::CaptureStdout();
        document->SaveCustomTemplate(text, path);
        const std::string said = testing::internal::GetCapturedStdout();
        // The refusal is reported on the standard output and names the whole path, including what
        // follows a zero byte.
        EXPECT_NE(said.find(path), std::string::npos) << path;
    }
    // The listing covers the paths that end in the folder itself, such as the hidden file and
    // "Again.xml". Files that would land elsewhere need the separate checks below.
    EXPECT_TRUE(FilesInCustomFolder().empty());
    EXPECT_FALSE(std::filesystem::exists(outside));
    EXPECT_FALSE(std::filesystem::exists(customFolder + "/../Escaped.xml"));
    EXPECT_FALSE(std::filesystem::exists("Relative.xml"));

    // Text that is no JSON writes nothing either, quietly.
    document->SaveCustomTemplate("{\"types\": [", customFolder + "/Broken.xml");
    EXPECT_TRUE(FilesInCustomFolder().empty());
}
