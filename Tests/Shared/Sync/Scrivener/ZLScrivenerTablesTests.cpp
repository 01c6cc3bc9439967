/*
 * Opens Scrivener packages made for the tests and checks what the project reads from them, what it
 * adds and what it writes back. Outside the GUID test, a test resets the shared services, puts a
 * package under a folder name of its own, opens it through OpenProject and asks the project for
 * names, ids, items or synopses. Tests of writing then look at the project file or the synopsis
 * files on disk. The steps inside a test depend on their order, since an entry made by one lookup
 * is found by the next and moves the next free id.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "Library/ErrorReport.h"
#include "Library/FMColor.h"
#include "Library/FMXmlDocument.h"
#include "Library/FMXmlElement.h"
#include "Support/ScrivenerFixtures.h"
#include "Support/TestServices.h"
#include "Support/XmlFixtures.h"
#include "Sync/Scrivener/ZLScrivenerDocument.h"
#include "Sync/Scrivener/ZLScrivenerPackage.h"
#include "Sync/Scrivener/ZLScrivenerProject.h"
#include "Sync/ZLSyncItem.h"

namespace fs = std::filesystem;
using FMLibrary::FMColor;
using ZellTest::FileText;

namespace {

const char* const kChapterId = "6E1C2A4B-0D3F-4A5B-9C7D-1E2F3A4B5C6D";
const char* const kSceneId = "8A3E4C6D-2F51-4C7D-9E9F-3A4B5C6D7E8F";

// A failed open is recorded with the path and the error text but does not stop the test: the null
// pointer is returned, so callers assert on it before using the project.
std::unique_ptr<ZLScrivenerProject> OpenProject(const std::string& path)
{
    ErrorReport error;
    auto project = ZLScrivenerProject::Create(nullptr, path, error);
    EXPECT_TRUE(project) << path << ": " << error.message;
    return project;
}

void WriteText(const std::string& path, const std::string& text)
{
    // An output stream makes no folders, so the parents must exist first. The stream is a
    // temporary, closed at the end of its statement, so the text is on disk when the function
    // returns.
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The project file as it is on disk after the project saved it.
std::string SavedText(ZLScrivenerProject& project)
{
    // Saving comes first because the entries made by lookups are looked for in the file, not in
    // memory. The file carries the project's name inside the package folder.
    EXPECT_TRUE(project.Save());
    return FileText(project.GetPath() + "/" + project.GetName() + ".scrivx");
}

TEST(ScrivenerTablesTest, LabelsAreFoundByExactNameAndNewOnesAreAppendedOnce)
{
    ZellTest::ResetTestServices();
    auto project = OpenProject(ZellTest::CopyScrivenerFixture("Novel", "Tables/labels"));
    ASSERT_TRUE(project);
    EXPECT_EQ(project->GetLabelName(1), "Red");
    // Here -1 is the id of a real entry in the table. It is also what a failed lookup by name
    // returns, as "blue" shows below, so the number alone does not tell the two apart.
    EXPECT_EQ(project->GetLabelName(-1), "No Label");
    EXPECT_EQ(project->GetLabelName(42), "");
    EXPECT_EQ(project->GetLabelId("Blue", false), 2);
    EXPECT_EQ(project->GetLabelId("blue", false), -1);
    // The label field shows the title the project gives it, while the status field here shows
    // under its own key.
    EXPECT_EQ(project->GetFieldDisplayName("Label"), "Colour");
    EXPECT_EQ(project->GetFieldDisplayName("Status"), "Status");

    // The first call appends the label with id 8 and the second finds it again. Since names must
    // match in case, "blue" is not the existing "Blue" with id 2 and becomes a new label with id
    // 9.
    EXPECT_EQ(project->GetLabelId("New", true), 8);
    EXPECT_EQ(project->GetLabelId("New", true), 8);
    EXPECT_EQ(project->GetLabelId("blue", true), 9);
    // A label made by a lookup gets mid grey. The file holds it as three fractions with six
    // decimals and no alpha.
    EXPECT_EQ(project->GetLabelColor(8), FMColor(0.5f, 0.5f, 0.5f, 1.0f));
    const std::string saved = SavedText(*project);
    EXPECT_NE(saved.find("<Label ID=\"8\" Color=\"0.500000 0.500000 0.500000\">New</Label>"), std::string::npos);
    // The first and the last match are at the same place only when the text occurs once. The check
    // before it rules out that both searches failed.
    EXPECT_EQ(saved.find(">New</Label>"), saved.rfind(">New</Label>"));
    EXPECT_NE(saved.find("<Label ID=\"9\" Color=\"0.500000 0.500000 0.500000\">blue</Label>"), std::string::npos);
}

TEST(ScrivenerTablesTest, LabelColoursReadThreeFractionsAndFallBackToGreyOrBlack)
{
    ZellTest::ResetTestServices();
    auto project = OpenProject(ZellTest::CopyScrivenerFixture("Novel", "Tables/colours"));
    ASSERT_TRUE(project);
    // Grey stands for a label that exists but whose colour cannot be read as three numbers; black
    // stands for an id without a label.
    const FMColor grey(0.5f, 0.5f, 0.5f, 1.0f);
    EXPECT_EQ(project->GetLabelColor(1), FMColor(1, 0, 0, 1));
    EXPECT_EQ(project->GetLabelColor(2), FMColor(0, 0.5f, 1, 1));  // a fourth number is no alpha
    EXPECT_EQ(project->GetLabelColor(3), grey);                    // two numbers
    EXPECT_EQ(project->GetLabelColor(4), grey);                    // words
    EXPECT_EQ(project->GetLabelColor(5), grey);                    // no attribute
    EXPECT_EQ(project->GetLabelColor(99), FMColor(0, 0, 0, 1));    // no label
    EXPECT_EQ(project->GetLabelColorForName("Green"), FMColor(0, 1, 0, 1));
    // An unknown name asks for label -1, here the project's "No Label" without a colour.
    EXPECT_EQ(project->GetLabelColorForName("green"), grey);
}

TEST(ScrivenerTablesTest, StatusesAndKeywordsAreReadWithNestingAndExtended)
{
    ZellTest::ResetTestServices();
    auto project = OpenProject(ZellTest::CopyScrivenerFixture("Novel", "Tables/statuses"));
    ASSERT_TRUE(project);
    EXPECT_EQ(project->GetStatusName(1), "First Draft");
    // Status names must match in case, as label names must. Keyword titles below are compared
    // without regard to case, so the two lookups cannot share one comparison.
    EXPECT_EQ(project->GetStatusId("first draft", false), -1);
    EXPECT_EQ(project->GetStatusId("Without Id", false), -1);
    EXPECT_EQ(project->GetStatusId("Revised", true), 2);

    // Nested keywords are found by id like those at the top, also below a keyword without a title.
    EXPECT_EQ(project->GetKeywordTitle(4), "Nested");
    EXPECT_EQ(project->GetKeywordTitle(9), "Under untitled");
    EXPECT_EQ(project->GetKeywordId("alice", false), 1);
    // Asking to create changes nothing when a title matches: "ALICE" gives keyword 1 again, so
    // "Bob" is the only keyword added and gets 10.
    EXPECT_EQ(project->GetKeywordId("ALICE", true), 1);
    EXPECT_EQ(project->GetKeywordId("Bob", true), 10);
    // Empty names are looked up and made like any other.
    EXPECT_EQ(project->GetStatusId("", true), 3);

    // The XML declaration is cut off by its length before parsing, which relies on the saved file
    // starting with exactly this line.
    auto saved = ZellTest::ParseXml(SavedText(*project).substr(std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n").size()));
    ASSERT_TRUE(saved);
    const auto keywords = saved->GetRoot()->GetChild("Keywords")->GetChildren("Keyword");
    // Only direct children of "Keywords" are counted, so the nested ones are left out. The new
    // keyword stands third, at the top level.
    ASSERT_EQ(keywords.size(), 3u);
    EXPECT_EQ(keywords[2]->GetAttribute("ID")->GetValue(), "10");
    EXPECT_EQ(keywords[2]->GetChild("Title")->GetValue(), "Bob");
    // A keyword keeps its colour in a child element with short fractions, unlike a label, which
    // has an attribute with six decimals.
    EXPECT_EQ(keywords[2]->GetChild("Color")->GetValue(), "0.5 0.5 0.5");
    const auto statuses = saved->GetRoot()->GetChild("StatusSettings")->GetChild("StatusItems")->GetChildren("Status");
    // The four statuses already there keep their places. "Revised" follows at index 4 with id 2,
    // and the empty name comes last with id 3.
    ASSERT_EQ(statuses.size(), 6u);
    EXPECT_EQ(statuses[4]->GetValue(), "Revised");
    EXPECT_EQ(statuses[4]->GetAttribute("ID")->GetValue(), "2");
}

TEST(ScrivenerTablesTest, AProjectWithoutTablesStartsItsIdsAtOne)
{
    ZellTest::ResetTestServices();
    auto project = OpenProject(
        ZellTest::WriteScrivenerPackage("Tables/bare", "Bare", ZellTest::ScrivenerProjectText("Version=\"2.0\"")));
    ASSERT_TRUE(project);
    // Each of the three tables counts its own ids, so the same name gets 1 in all of them although
    // none existed before.
    EXPECT_EQ(project->GetLabelId("First", true), 1);
    EXPECT_EQ(project->GetStatusId("First", true), 1);
    EXPECT_EQ(project->GetKeywordId("First", true), 1);
    // The largest id there is: nothing wraps round onto ids in use.
    auto crowded = OpenProject(ZellTest::WriteScrivenerPackage(
        "Tables/crowded", "Crowded",
        ZellTest::ScrivenerProjectText("Version=\"2.0\"",
                                       "<LabelSettings><Labels><Label ID=\"2147483647\">Last</Label></Labels></LabelSettings>\n")));
    ASSERT_TRUE(crowded);
    // The id after 2147483647 does not fit a 32-bit int, so no label is made and the caller gets
    // -1.
    EXPECT_EQ(crowded->GetLabelId("More", true), -1);
    // This is the smallest int, the value a wrapped id would have; no label may be found there. It
    // is written as a subtraction because 2147483648 alone is too large for an int literal.
    EXPECT_EQ(crowded->GetLabelName(-2147483647 - 1), "");
}

TEST(ScrivenerTablesTest, CustomFieldsHaveKindsTimesAndListOptions)
{
    ZellTest::ResetTestServices();
    auto project = OpenProject(ZellTest::CopyScrivenerFixture("Novel", "Tables/fields"));
    ASSERT_TRUE(project);
    // Expected answers for one field key. Type 0 is text, 1 a date and 3 a list, but 0 is also the
    // answer for a key that is no usable field, so only the mappable flag tells "place" from
    // "nothing".
    struct Case {
        const char* key;
        int type;
        bool showsTime;
        bool mappable;
    };
    // "relative" and "untyped" fall back to type 0 and cannot be mapped, while "odd" counts as a
    // text field and can. "Title" and "Synopsis" are mappable without being custom fields.
    const Case cases[] = {
        {"place", 0, false, true},   {"notes", 0, false, true},  {"when", 1, true, true},
        {"day", 1, false, true},     {"clock", 1, true, true},   {"long", 1, true, true},
        {"relative", 0, false, false}, {"untyped", 0, false, false}, {"done", 2, false, true},
        {"mood", 3, false, true},    {"empty", 3, false, true},  {"odd", 0, false, true},
        {"Title", 0, false, true},   {"Synopsis", 0, false, true}, {"nothing", 0, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(project->GetFieldType(c.key), c.type) << c.key;
        EXPECT_EQ(project->FieldShowsTime(c.key), c.showsTime) << c.key;
        EXPECT_EQ(project->IsMappableField(c.key), c.mappable) << c.key;
    }
    EXPECT_EQ(project->GetFieldDisplayName("odd"), "Odd title");
    // A field that is left out has no display name either, just like an unknown key.
    EXPECT_EQ(project->GetFieldDisplayName("relative"), "");
    const auto& tables = project->GetTables();
    // The lists divide the fields more finely than the type numbers: "notes" has type 0 as well
    // but stands among the wrapping fields. The four dates are "when", "day", "clock" and "long";
    // the two lists are "mood" and "empty".
    EXPECT_EQ(tables.GetTextFields().size(), 2u);  // place, odd
    ASSERT_EQ(tables.GetWrappingTextFields().size(), 1u);
    EXPECT_EQ(tables.GetWrappingTextFields()[0].id, "notes");
    EXPECT_EQ(tables.GetDateFields().size(), 4u);
    EXPECT_EQ(tables.GetListFields().size(), 2u);

    EXPECT_EQ(project->GetListOptionName("mood", 2), "Sad");
    // Id 3 is still free here; "Calm" takes it a few lines below. A text field such as "place" has
    // no options, so any id gives an empty name there.
    EXPECT_EQ(project->GetListOptionName("mood", 3), "");
    EXPECT_EQ(project->GetListOptionName("place", 1), "");
    EXPECT_EQ(project->GetListOptionId("mood", "happy", false), 1);
    EXPECT_EQ(project->GetListOptionId("mood", "Calm", true), 3);
    // An empty option name is refused even when creation is asked for, unlike an empty status
    // name. A field that is not a list gets -1 too.
    EXPECT_EQ(project->GetListOptionId("mood", "", true), -1);
    EXPECT_EQ(project->GetListOptionId("place", "x", true), -1);
    // A list without options starts its ids at 1, and the new option can be read back by that id
    // at once.
    EXPECT_EQ(project->GetListOptionId("empty", "New", true), 1);
    EXPECT_EQ(project->GetListOptionName("empty", 1), "New");
    const std::string saved = SavedText(*project);
    // The match includes the line break and four tabs, so it also proves that the option is the
    // first child of its list element and is indented.
    EXPECT_NE(saved.find("<ListOptions>\n\t\t\t\t<Option ID=\"1\">New</Option>"), std::string::npos) << saved;
    EXPECT_NE(saved.find("<Option ID=\"3\">Calm</Option>"), std::string::npos);
}

// A custom date format shows a time when its pattern holds an hour of any letter and width, the
// usual 12-hour "h" among them; letters in quoted literal text are no pattern. Such a field's
// values carry the time of day, as those of a type that names a time do.
TEST(ScrivenerTablesTest, ACustomDateFormatWithAnHourOfAnyLetterShowsTheTime)
{
    ZellTest::ResetTestServices();
    // In "yyyy-MM-dd'T'HH:mm:ss" the quotes close before the hour, so it counts. In 'o''clock,
    // hour' the doubled quote stands for a quote character and the literal goes on, so the "h" of
    // "hour" does not count.
    const struct {
        const char* format;
        bool showsTime;
    } cases[] = {
        {"MMM d, yyyy h:mm a", true},
        {"dd/MM/yyyy h:mm", true},
        {"dd/MM/yyyy hh:mm", true},
        {"dd/MM/yyyy H:mm", true},
        {"dd/MM/yyyy HH:mm", true},
        {"k:mm", true},
        {"kk:mm", true},
        {"K:mm a", true},
        {"KK:mm a", true},
        {"d MMMM yyyy 'at' h", true},
        {"yyyy-MM-dd'T'HH:mm:ss", true},
        {"dd/MM/yyyy", false},
        {"MMM d, yyyy", false},
        {"EEEE, d MMMM yyyy", false},
        {"d MMMM yyyy 'at noon'", false},
        {"d MMMM yyyy 'o''clock, hour'", false},
        {"", false},
    };
    std::string fields;
    for (std::size_t index = 0; index < std::size(cases); ++index) {
        // The position in the table becomes the field id, "f0" onwards, which the checks below
        // build again. The pattern goes into the XML unescaped, so a new case must not contain "<"
        // or "&".
        fields += "<MetaDataField ID=\"f" + std::to_string(index) +
                  "\" Type=\"Date\" Absolute=\"Yes\" DateType=\"Custom\"><Title>F</Title><DateFormat>" +
                  cases[index].format + "</DateFormat></MetaDataField>";
    }
    const std::string package = ZellTest::WriteScrivenerPackage(
        "Tables/formats", "Formats",
        ZellTest::ScrivenerProjectText("Version=\"2.0\"", "<CustomMetaDataSettings>" + fields +
                                                               "</CustomMetaDataSettings>\n"));
    auto project = OpenProject(package);
    ASSERT_TRUE(project);
    for (std::size_t index = 0; index < std::size(cases); ++index) {
        const std::string key = "f" + std::to_string(index);
        // Names the pattern in the output of a failed check, since the key alone says little.
        SCOPED_TRACE(cases[index].format);
        EXPECT_EQ(project->GetFieldType(key), 1);
        EXPECT_EQ(project->FieldShowsTime(key), cases[index].showsTime);
        // The length must follow the same decision as the time flag: 19 characters for a date with
        // a time, 10 for a date alone.
        EXPECT_EQ(project->GetTables().DateFieldLength(key), cases[index].showsTime ? 19 : 10);
    }
}

TEST(ScrivenerTablesTest, AnOldProjectHasNoTypedFields)
{
    ZellTest::ResetTestServices();
    auto project = OpenProject(ZellTest::CopyScrivenerFixture("Old", "Tables/old"));
    ASSERT_TRUE(project);
    EXPECT_FLOAT_EQ(project->GetFormatVersion(), 1.5f);
    // In the version 2 fixture "when" is a date with a time. Here it has only a title, so it is
    // read as plain text.
    EXPECT_EQ(project->GetFieldType("when"), 0);
    EXPECT_FALSE(project->FieldShowsTime("when"));
    EXPECT_EQ(project->GetFieldDisplayName("when"), "When");
}

TEST(ScrivenerBinderTest, TheBinderIsReadIntoItemsWithItsSpecialFoldersAndInbox)
{
    ZellTest::ResetTestServices();
    const std::string package = ZellTest::CopyScrivenerFixture("Novel", "Binder/novel");
    auto project = OpenProject(package);
    ASSERT_TRUE(project);
    const auto roots = project->GetRootItems();
    ASSERT_EQ(roots.size(), 3u);
    EXPECT_EQ(roots[0]->GetType(), "draft");
    // The first and the last root are special folders. An ordinary folder is not, and the empty id
    // must not match anything.
    EXPECT_TRUE(project->IsSpecialItem(roots[0]->GetId()));
    EXPECT_TRUE(project->IsSpecialItem(roots[2]->GetId()));
    EXPECT_FALSE(project->IsSpecialItem(kChapterId));
    EXPECT_FALSE(project->IsSpecialItem(""));
    // The map holds items of all depths, not just the three roots.
    EXPECT_EQ(project->GetItemsById().size(), 6u);
    ZLSyncItem* chapter = project->FindItem(kChapterId);
    ASSERT_TRUE(chapter);
    EXPECT_EQ(chapter->GetParent(), roots[0]);
    // Items of this format are known by their UUID alone, so the number is -1; in the old format
    // it is a real one, such as 12.
    EXPECT_EQ(chapter->GetBinderId(), -1);
    EXPECT_EQ(chapter->GetPropertyValue("Synopsis"), "The first chapter.");
    ZLSyncItem* scene = project->FindItem(kSceneId);
    ASSERT_TRUE(scene);
    EXPECT_EQ(scene->GetFullTitlePath(), "Draft > Untitled > Scene");
    EXPECT_EQ(scene->GetParent()->GetType(), "folder");
    // The inbox is an ordinary folder inside the draft, the one that holds the scene, and not a
    // root.
    EXPECT_EQ(project->GetInboxItem(), scene->GetParent());
    EXPECT_EQ(project->GetProjectTypeName(), "Scrivener");
    EXPECT_TRUE(project->Refresh());
}

TEST(ScrivenerBinderTest, OldItemsWithoutNumbersAreSkippedAndMadeUuidsAreSaved)
{
    ZellTest::ResetTestServices();
    const std::string package = ZellTest::CopyScrivenerFixture("Old", "Binder/old");
    auto project = OpenProject(package);
    ASSERT_TRUE(project);
    // The element without ID and the item below it give no items.
    EXPECT_EQ(project->GetItemsById().size(), 5u);
    // With no root item, at() throws and the test fails, where an index would read past the end.
    const auto draft = project->GetRootItems().at(0);
    ASSERT_EQ(draft->GetChildren().size(), 2u);
    // The number 12 leads to this item's synopsis file, while the id, checked below, is a made
    // GUID.
    EXPECT_EQ(draft->GetChildren()[0]->GetBinderId(), 12);
    EXPECT_EQ(draft->GetChildren()[0]->GetPropertyValue("Synopsis"), "Twelve in Docs.");
    EXPECT_EQ(draft->GetChildren()[1]->GetPropertyValue("Synopsis"), "Thirteen in the old place.");
    // The id is copied out because it is needed after the project is closed.
    const std::string id = draft->GetChildren()[0]->GetId();
    EXPECT_TRUE(ZLScrivenerPackage::IsGuidText(id));
    // Links keep items by these ids: closing writes them.
    project->Close();
    // The file is read directly here: SavedText would save the project itself and hide whether
    // closing did. The version must still be 1.5, so writing the ids does not convert the project.
    EXPECT_NE(FileText(package + "/Old.scrivx").find("UUID=\"" + id + "\""), std::string::npos);
    EXPECT_NE(FileText(package + "/Old.scrivx").find("Version=\"1.5\""), std::string::npos);
}

TEST(ScrivenerSynopsisTest, SynopsisFilesLiveByFormatAndEmptyTextMakesNone)
{
    ZellTest::ResetTestServices();
    const std::string package = ZellTest::CopyScrivenerFixture("Novel", "Synopsis/novel");
    auto project = OpenProject(package);
    ASSERT_TRUE(project);
    ZLSyncItem* scene = project->FindItem(kSceneId);
    ASSERT_TRUE(scene);
    const std::string scenePath = package + "/Files/Data/" + kSceneId + "/synopsis.txt";
    EXPECT_EQ(project->GetSynopsisPath(scene, true), scenePath);
    EXPECT_EQ(project->ReadSynopsis(scene), "");
    // An empty text for an item without a synopsis file must not leave an empty file behind.
    project->WriteSynopsis(scene, "");
    EXPECT_FALSE(fs::exists(scenePath));
    project->EnsureItemFolder(scene);
    project->WriteSynopsis(scene, "A scene.");
    EXPECT_EQ(FileText(scenePath), "A scene.");
    EXPECT_EQ(project->ReadSynopsis(scene), "A scene.");
    // An empty text empties an existing synopsis.
    project->WriteSynopsis(scene, "");
    // The file stays with no content; emptying a synopsis does not delete it.
    EXPECT_TRUE(fs::exists(scenePath));
    EXPECT_EQ(FileText(scenePath), "");

    // Old format: Docs first, the old place when only that exists, for reading and writing.
    const std::string old = ZellTest::CopyScrivenerFixture("Old", "Synopsis/old");
    auto oldProject = OpenProject(old);
    ASSERT_TRUE(oldProject);
    const auto children = oldProject->GetRootItems().at(0)->GetChildren();
    // The flag chooses between the file in use and the standard place. Item 13 has its file
    // directly under "Files", so true gives that path and false gives the one in "Docs".
    EXPECT_EQ(oldProject->GetSynopsisPath(children[0], true), old + "/Files/Docs/12_synopsis.txt");
    EXPECT_EQ(oldProject->GetSynopsisPath(children[1], true), old + "/Files/13_synopsis.txt");
    EXPECT_EQ(oldProject->GetSynopsisPath(children[1], false), old + "/Files/Docs/13_synopsis.txt");
    // The text goes to the file that already exists. A second one in "Docs" would be preferred on
    // the next read and leave two differing copies.
    oldProject->WriteSynopsis(children[1], "Thirteen again.");
    EXPECT_EQ(FileText(old + "/Files/13_synopsis.txt"), "Thirteen again.");
    EXPECT_FALSE(fs::exists(old + "/Files/Docs/13_synopsis.txt"));
}

TEST(ScrivenerSynopsisTest, IdsThatAreNoGuidAndLinksOutOfThePackageReachNoFile)
{
    ZellTest::ResetTestServices();
    const std::string outside = ZellTest::MakeTestFolder("Synopsis/outside");
    // A known text at the place the ids point to; it must come back neither as a synopsis nor
    // changed at the end.
    WriteText(outside + "/synopsis.txt", "secret");
    const std::string text = ZellTest::ScrivenerProjectText(
        "Version=\"2.0\"",
        "");
    // Items whose ids climb out of the package, and one whose folder is a link leading out.
    std::string binder = "<BinderItem UUID=\"../../../Synopsis/outside\" Type=\"Text\"><Title>Climb</Title></BinderItem>\n"
                         "<BinderItem UUID=\"/etc\" Type=\"Text\"><Title>Absolute</Title></BinderItem>\n"
                         "<BinderItem UUID=\"9B4F5D7E-3062-4D8E-AFA0-4B5C6D7E8F90\" Type=\"Text\"><Title>Linked</Title></BinderItem>\n";
    std::string projectText = text;
    // The items go in just before the closing tag, so they become roots of the binder. Were the
    // tag not found, insert would throw.
    projectText.insert(projectText.find("</Binder>"), binder);
    const std::string package = ZellTest::WriteScrivenerPackage("Synopsis/hostile", "Novel", projectText);
    // The folder must exist first, since creating a link makes no parents.
    fs::create_directories(package + "/Files/Data");
    // The id of this item is a well-formed GUID, so a check of its form lets it through; only
    // looking at where the folder really leads keeps the file out of reach.
    fs::create_symlink(outside, package + "/Files/Data/9B4F5D7E-3062-4D8E-AFA0-4B5C6D7E8F90");

    auto project = OpenProject(package);
    ASSERT_TRUE(project);
    for (const char* id : {"../../../Synopsis/outside", "/etc", "9B4F5D7E-3062-4D8E-AFA0-4B5C6D7E8F90"}) {
        // Such items still appear in the project under their ids; only their files are out of
        // reach. Reading gives an empty text, and the two writing calls must have no effect
        // outside.
        ZLSyncItem* item = project->FindItem(id);
        ASSERT_TRUE(item) << id;
        EXPECT_EQ(item->GetPropertyValue("Synopsis"), "") << id;
        EXPECT_EQ(project->ReadSynopsis(item), "") << id;
        project->EnsureItemFolder(item);
        project->WriteSynopsis(item, "overwritten");
    }
    EXPECT_EQ(FileText(outside + "/synopsis.txt"), "secret");
    // One entry means that nothing was added beside the original file.
    EXPECT_EQ(ZellTest::FolderSnapshot(outside).size(), 1u);
    // An absolute id must not be turned into a folder inside the package either.
    EXPECT_FALSE(fs::exists(package + "/Files/etc"));
}

TEST(ScrivenerPackageTest, GuidTextsAreExactlyTheThirtySixCharacterForm)
{
    EXPECT_TRUE(ZLScrivenerPackage::IsGuidText("6E1C2A4B-0D3F-4A5B-9C7D-1E2F3A4B5C6D"));
    EXPECT_TRUE(ZLScrivenerPackage::IsGuidText("6e1c2a4b-0d3f-4a5b-9c7d-1e2f3a4b5c6d"));
    // The cases are an empty text, 32 digits without hyphens, one character too few, one too many,
    // a slash in place of a hyphen, a letter beyond F and a path.
    for (const char* text : {"", "6E1C2A4B0D3F4A5B9C7D1E2F3A4B5C6D", "6E1C2A4B-0D3F-4A5B-9C7D-1E2F3A4B5C6",
                             "6E1C2A4B-0D3F-4A5B-9C7D-1E2F3A4B5C6D0", "6E1C2A4B-0D3F-4A5B-9C7D/1E2F3A4B5C6D",
                             "6E1C2A4B-0D3F-4A5B-9C7D-1E2F3A4B5C6G", "../../../../../../../../../etc/passwd"})
        EXPECT_FALSE(ZLScrivenerPackage::IsGuidText(text)) << text;
}

}
