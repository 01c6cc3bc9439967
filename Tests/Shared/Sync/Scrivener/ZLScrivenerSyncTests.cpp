// A timeline synced with a Scrivener project on disk, through the document as the window does
// it: what reaches the project file, and that a save the project refuses loses no edit.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "Library/FMStringUtilities.h"
#include "Model/Ranges/ZLRangePosition.h"
#include "Model/Ranges/ZLRangeProperty.h"
#include "Model/Ranges/ZLRangeValue.h"
#include "Model/SyncRecords/ZLSyncData.h"
#include "Model/SyncRecords/ZLSyncLink.h"
#include "Model/SyncRecords/ZLSyncSettings.h"
#include "Model/ZLEvent.h"
#include "Model/ZLNamedColor.h"
#include "Model/ZLProperty.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/ZLPropertyType.h"
#include "Shared/Document/DocumentFixture.h"
#include "Support/ScrivenerFixtures.h"
#include "Sync/ZLSyncItem.h"
#include "Sync/ZLSyncManager.h"
#include "Sync/ZLSyncProject.h"

namespace fs = std::filesystem;

namespace {

using ZellTest::FileText;

// The UUID of the generated item numbered n.
std::string ItemUuid(int number)
{
    char text[40];
    std::snprintf(text, sizeof text, "B0000000-0000-4000-8000-%012d", number);
    return text;
}

// A format-2 novel: Draft > parts > chapters > scenes (each scene with a synopsis file),
// Research and Trash. Items are numbered from 1 in binder order; titles say where they stand.
struct Novel {
    std::string text;
    std::map<std::string, std::string> titles;   // UUID -> title of every part, chapter and scene
    std::map<std::string, std::string> synopses;  // UUID -> synopsis of every scene
    // With role fields: UUID -> field id -> the text of every scene's field that has one.
    std::map<std::string, std::map<std::string, std::string>> fields;
    int items = 0;                                // binder items in all
};

// The novel's own text fields naming the people and places of each scene, as a writer types
// them: names in the writer's order, one written twice, an empty line between two; the first
// scene names one person both as participant and as observer.
const char* const kRoleFields[] = {"participant", "observer", "location"};

std::map<std::string, std::string> SceneRoleTexts(int scene)
{
    if (scene == 1)
        return {{"participant", "Raefe\nAlice"}, {"observer", "Raefe"}, {"location", "Cambridge\nLondon"}};
    static const char* const participants[] = {"Mallory\nTrent\nAlice", "Dave\nDave", "Carol\n\nEve", "Trent"};
    static const char* const observers[] = {"", "Mallory", "Bob", "Carol"};
    static const char* const locations[] = {"Cambridge\nLondon", "London", "", "Paris\nCambridge"};
    std::map<std::string, std::string> texts;
    for (const auto& [field, values] : {std::pair{"participant", participants}, std::pair{"observer", observers},
                                        std::pair{"location", locations}}) {
        if (*values[scene % 4])
            texts[field] = values[scene % 4];
    }
    return texts;
}

Novel MakeNovel(int parts, int chapters, int scenes, bool withRoles = false)
{
    Novel novel;
    int number = 0;
    const auto open = [&](const std::string& type, const std::string& title) {
        const std::string id = ItemUuid(++number);
        novel.text += "<BinderItem UUID=\"" + id + "\" Type=\"" + type + "\"><Title>" + title + "</Title>";
        return id;
    };
    novel.text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ScrivenerProject Version=\"2.0\">\n<Binder>\n";
    open("DraftFolder", "Draft");
    novel.text += "<Children>";
    for (int part = 1; part <= parts; ++part) {
        const std::string partTitle = "Part " + std::to_string(part);
        novel.titles[open("Folder", partTitle)] = partTitle;
        novel.text += "<Children>";
        for (int chapter = 1; chapter <= chapters; ++chapter) {
            const std::string chapterTitle = "Chapter " + std::to_string(part) + "." + std::to_string(chapter);
            novel.titles[open("Folder", chapterTitle)] = chapterTitle;
            novel.text += "<Children>";
            for (int scene = 1; scene <= scenes; ++scene) {
                const std::string sceneTitle = "Scene " + std::to_string(part) + "." + std::to_string(chapter) + "." +
                                               std::to_string(scene);
                const std::string id = open("Text", sceneTitle);
                novel.titles[id] = sceneTitle;
                novel.synopses[id] = "What happens in " + sceneTitle + ".";
                if (withRoles) {
                    novel.fields[id] = SceneRoleTexts(static_cast<int>(novel.fields.size()) + 1);
                    novel.text += "<MetaData><CustomMetaData>";
                    for (const auto& [field, value] : novel.fields[id]) {
                        novel.text += "<MetaDataItem><FieldID>" + field + "</FieldID><Value>" + value +
                                      "</Value></MetaDataItem>";
                    }
                    novel.text += "</CustomMetaData></MetaData>";
                }
                novel.text += "</BinderItem>";
            }
            novel.text += "</Children></BinderItem>";
        }
        novel.text += "</Children></BinderItem>";
    }
    novel.text += "</Children></BinderItem>\n";
    open("ResearchFolder", "Research");
    novel.text += "</BinderItem>\n";
    open("TrashFolder", "Trash");
    novel.text += "</BinderItem>\n</Binder>\n";
    if (withRoles) {
        novel.text += "<CustomMetaDataSettings>";
        for (const char* field : kRoleFields) {
            std::string title = field;
            title[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(title[0])));
            novel.text += std::string("<MetaDataField ID=\"") + field + "\" Type=\"Text\" Wraps=\"Yes\"><Title>" +
                          title + "</Title></MetaDataField>";
        }
        novel.text += "</CustomMetaDataSettings>\n";
    }
    novel.text += "</ScrivenerProject>\n";
    novel.items = number;
    return novel;
}

std::string WriteNovel(const std::string& folder, const Novel& novel)
{
    const std::string package = ZellTest::WriteScrivenerPackage(folder, "Novel", novel.text);
    for (const auto& [id, synopsis] : novel.synopses) {
        fs::create_directories(package + "/Files/Data/" + id);
        std::ofstream(package + "/Files/Data/" + id + "/synopsis.txt", std::ios::binary) << synopsis;
    }
    return package;
}

// A format-2 project of the draft's items given, then the settings elements given.
std::string DraftProjectText(const std::string& items, const std::string& settings)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ScrivenerProject Version=\"2.0\">\n<Binder>\n"
           "<BinderItem UUID=\"" + ItemUuid(1) + "\" Type=\"DraftFolder\"><Title>Draft</Title><Children>" + items +
           "</Children></BinderItem>\n</Binder>\n" + settings + "</ScrivenerProject>\n";
}

// The custom date field "When" of a date without time.
const char* const kWhenField = "<MetaDataField ID=\"when\" Type=\"Date\" Absolute=\"Yes\" DateType=\"Custom\">"
                               "<Title>When</Title><DateFormat>yyyy-MM-dd</DateFormat></MetaDataField>";

class ScrivenerSyncTest : public ZellTest::DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        document = NewDocument();
    }
    void TearDown() override
    {
        document.reset();
        DocumentTest::TearDown();
    }

    void OpenProject(const std::string& package)
    {
        ErrorReport error;
        ASSERT_TRUE(document->LoadSyncProject(package, error)) << error.message;
        document->FlushPendingUpdates();
    }

    ZLSyncProject* Project() const { return document->GetSyncManager()->GetProject(); }
    ZLSyncData* Data() const { return document->GetSyncManager()->GetSyncData(); }

    // An event made and linked for every part, chapter and scene, as the panel's action does.
    void LinkEveryItem(const Novel& novel)
    {
        std::vector<std::string> ids;
        for (const auto& [id, title] : novel.titles)
            ids.push_back(id);
        document->CreateEventsFromSyncItems(FMLibrary::JoinStrings(ids, ","), "5", "");
        document->FlushPendingUpdates();
    }

    ZLEvent* EventOf(const std::string& itemId) const
    {
        const ZLSyncLink* link = Data() ? Data()->FindLinkByItemId(itemId) : nullptr;
        return link ? document->GetTimeline()->GetEvent(link->GetEventId()) : nullptr;
    }

    void SyncAll()
    {
        document->SyncUpdateAll();
        document->FlushPendingUpdates();
    }

    // The sync errors the document was sent since the last call.
    std::vector<std::string> SyncErrors()
    {
        std::vector<std::string> errors;
        for (const std::string& notice : document->TakeNotices()) {
            if (notice.rfind("SyncError ", 0) == 0 && notice.size() > 10)
                errors.push_back(notice.substr(10));
        }
        return errors;
    }

    std::unique_ptr<ZellTest::RecordingDocument> document;
};

TEST_F(ScrivenerSyncTest, ARenameSurvivesARefusedSaveAndTheNextSyncWritesIt)
{
    const Novel novel = MakeNovel(1, 1, 2);
    const std::string package = WriteNovel("refused", novel);
    const std::string scrivx = package + "/Novel.scrivx";
    const std::string scene = ItemUuid(4);
    OpenProject(package);
    LinkEveryItem(novel);
    document->CloseSyncProject();
    ASSERT_EQ(Data(), nullptr);

    // Renamed in the timeline; the sync writes the rename into the item, and then another
    // program writes the project file before the project is closed.
    OpenProject(package);
    ZLEvent* event = EventOf(scene);
    ASSERT_NE(event, nullptr);
    document->SetEventsTitle(event->GetId().ToString(), "Renamed");
    SyncAll();
    ASSERT_EQ(Project()->FindItem(scene)->GetTitle(), "Renamed");
    ASSERT_EQ(Data()->FindLinkByItemId(scene)->GetSyncValue("Title"), "Renamed");
    const std::string theirs = FileText(scrivx) + "<!-- theirs -->\n";
    std::ofstream(scrivx, std::ios::binary) << theirs;
    const auto before = ZellTest::FolderSnapshot(package);
    const std::string projectId = document->GetSyncManager()->GetProjectId();
    ErrorReport saveError;
    ASSERT_EQ(document->SaveAs(PathFor("novel.zellzip"), PathFor("novel.zellzip"), saveError), 0) << saveError.message;
    ASSERT_FALSE(document->IsModified());
    SyncErrors();
    document->CloseSyncProject();

    // Nothing of the project was written, the user was told, and the link claims nothing the
    // project lacks; the timeline is to be saved again.
    auto after = ZellTest::FolderSnapshot(package);
    after.erase("Files/user.lock");
    auto expected = before;
    expected.erase("Files/user.lock");
    EXPECT_EQ(after, expected);
    const std::vector<std::string> errors = SyncErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "The selected project could not be saved.<br />Another application changed the project "
                         "file after it was opened; its changes were kept.");
    EXPECT_EQ(document->GetTimeline()->GetSyncData(projectId, false)->FindLinkByItemId(scene)->GetSyncValue("Title"),
              "Scene 1.1.1");
    EXPECT_TRUE(document->IsModified());

    // The next sync finds the rename still to be written, and writes it.
    OpenProject(package);
    EXPECT_EQ(Data()->FindLinkByItemId(scene)->GetSyncValue("Title"), "Scene 1.1.1");
    SyncAll();
    EXPECT_EQ(EventOf(scene)->GetTitle(), "Renamed");
    EXPECT_EQ(Project()->FindItem(scene)->GetTitle(), "Renamed");
    document->CloseSyncProject();
    EXPECT_NE(FileText(scrivx).find("<Title>Renamed</Title>"), std::string::npos);
    EXPECT_NE(FileText(scrivx).find("<!-- theirs -->"), std::string::npos);
    EXPECT_TRUE(SyncErrors().empty());
}

TEST_F(ScrivenerSyncTest, AValueTheProjectFileCannotHoldIsRefusedForItsItemAlone)
{
    const Novel novel = MakeNovel(1, 1, 2);
    const std::string package = WriteNovel("unholdable", novel);
    const std::string bad = ItemUuid(4);
    const std::string good = ItemUuid(5);
    OpenProject(package);
    LinkEveryItem(novel);
    document->SetEventsTitle(EventOf(bad)->GetId().ToString(), "Bad\x01name");
    document->SetEventsTitle(EventOf(good)->GetId().ToString(), "Good");
    SyncErrors();
    SyncAll();

    // The item keeps its title and the link its last value, so the next sync tries again; the
    // user learns which item it is.
    EXPECT_EQ(SyncErrors(), std::vector<std::string>{"The Title of the item \"Scene 1.1.1\" was not written: it holds "
                                                     "a control character or broken UTF-8, which the project file "
                                                     "cannot hold."});
    EXPECT_EQ(Project()->FindItem(bad)->GetTitle(), "Scene 1.1.1");
    EXPECT_EQ(Data()->FindLinkByItemId(bad)->GetSyncValue("Title"), "Scene 1.1.1");
    EXPECT_EQ(EventOf(bad)->GetTitle(), "Bad\x01name");
    EXPECT_EQ(Project()->FindItem(good)->GetTitle(), "Good");

    // The rest of the project is written.
    document->CloseSyncProject();
    EXPECT_TRUE(SyncErrors().empty());
    const std::string written = FileText(package + "/Novel.scrivx");
    EXPECT_NE(written.find("<Title>Good</Title>"), std::string::npos);
    EXPECT_NE(written.find("<Title>Scene 1.1.1</Title>"), std::string::npos);
    EXPECT_EQ(written.find('\x01'), std::string::npos);
}

TEST_F(ScrivenerSyncTest, EventsMadeFromItemsAddNoLabelAndLeaveTextsTheEventCannotHold)
{
    // No "No Label" entry: an item without a LabelID has no label, as has one without MetaData.
    const auto item = [](const char* id, const char* title, const std::string& metaData) {
        return std::string("<BinderItem UUID=\"") + id + "\" Type=\"Text\"><Title>" + title + "</Title>" + metaData +
               "</BinderItem>";
    };
    const auto participant = [](const char* value) {
        return std::string("<CustomMetaData><MetaDataItem><FieldID>participant</FieldID><Value>") + value +
               "</Value></MetaDataItem></CustomMetaData>";
    };
    const std::string bare = ItemUuid(11), raefe = ItemUuid(12), agreed = ItemUuid(13);
    const std::string text = DraftProjectText(
        item(bare.c_str(), "Bare", "") +
            item(raefe.c_str(), "Unlabelled",
                 "<MetaData><StatusID>1</StatusID>" + participant("Raefe") + "</MetaData>") +
            item(agreed.c_str(), "Agreed", "<MetaData><LabelID>1</LabelID>" + participant("yes") + "</MetaData>"),
        "<LabelSettings><Labels><Label ID=\"1\" Color=\"0 0 1\">Blue</Label></Labels></LabelSettings>\n"
        "<StatusSettings><StatusItems><Status ID=\"1\">First Draft</Status></StatusItems></StatusSettings>\n"
        "<CustomMetaDataSettings><MetaDataField ID=\"participant\" Type=\"Text\" Wraps=\"No\">"
        "<Title>Participant</Title></MetaDataField></CustomMetaDataSettings>\n");
    const std::string package = ZellTest::WriteScrivenerPackage("unlabelled", "Novel", text);
    const std::string scrivx = package + "/Novel.scrivx";
    // The text field mapped to the template's yes/no property "Complete", beside the defaults.
    const std::string complete = "B496E829-6C14-4E85-A506-76A442F19708";
    OpenProject(package);
    Data()->SetSettings(ZLSyncSettings::Create({{"Title", "title"}, {"Label", "color"}, {"participant", complete}},
                                               "", true));
    document->GetSyncManager()->RebuildFieldMap();
    document->CreateEventsFromSyncItems(bare + "," + raefe + "," + agreed, "5", "");
    SyncAll();
    EXPECT_EQ(Project()->FindItem(bare)->GetStatus().status, 7);
    EXPECT_EQ(Project()->FindItem(raefe)->GetStatus().status, 6);
    EXPECT_EQ(Project()->FindItem(raefe)->GetStatus().fields[complete].status, 6);
    EXPECT_EQ(Project()->FindItem(raefe)->GetStatus().fields["color"].status, 7);
    EXPECT_EQ(EventOf(agreed)->GetColor()->GetName(), "Blue");
    document->CloseSyncProject();

    // Every later sync leaves them so too.
    for (int sync = 1; sync <= 2; ++sync) {
        SCOPED_TRACE(sync);
        // Compared without the writer's indentation.
        std::string written = FileText(scrivx);
        std::erase_if(written, [](char c) { return c == '\n' || c == '\t'; });
        EXPECT_EQ(written.find("<Label ID"), written.rfind("<Label ID")) << "no label was made";
        EXPECT_NE(written.find(item(bare.c_str(), "Bare", "")), std::string::npos);
        EXPECT_NE(written.find("<StatusID>1</StatusID>" + participant("Raefe") + "</MetaData>"), std::string::npos);
        EXPECT_NE(written.find("<LabelID>1</LabelID>" + participant("Yes")), std::string::npos);
        OpenProject(package);
        SyncAll();
        document->CloseSyncProject();
    }
    EXPECT_TRUE(SyncErrors().empty());
}

TEST_F(ScrivenerSyncTest, AValueWrittenIntoAnItemWithoutMetaDataLeavesItUnlabelled)
{
    const std::string package = ZellTest::CopyScrivenerFixture("Novel", "metadata");
    const std::string scene = "8A3E4C6D-2F51-4C7D-9E9F-3A4B5C6D7E8F";
    const std::string notesId = "47672450-D415-4E2A-B6B2-769C7F216A90";
    OpenProject(package);
    Data()->SetSettings(
        ZLSyncSettings::Create({{"Title", "title"}, {"Label", "color"}, {"notes", notesId}}, "", true));
    document->GetSyncManager()->RebuildFieldMap();
    document->CreateEventsFromSyncItems(scene, "5", "");
    const std::string color = EventOf(scene)->GetColor()->GetName();
    document->SetEventsValueFromText(EventOf(scene)->GetId().ToString(), "At dusk", notesId);
    SyncAll();
    ASSERT_EQ(Project()->FindItem(scene)->GetPropertyValue("notes"), "At dusk");
    document->CloseSyncProject();

    // The notes made the item's MetaData; its label still reads as none, for every later sync.
    for (int sync = 1; sync <= 2; ++sync) {
        SCOPED_TRACE(sync);
        OpenProject(package);
        EXPECT_EQ(Project()->FindItem(scene)->GetPropertyValue("Label"), "");
        EXPECT_EQ(Project()->FindItem(scene)->GetStatus().status, 7);
        SyncAll();
        EXPECT_EQ(EventOf(scene)->GetColor()->GetName(), color);
        document->CloseSyncProject();
    }
    const std::string written = FileText(package + "/Novel.scrivx");
    const std::size_t item = written.find("<Title>Scene</Title>");
    ASSERT_NE(item, std::string::npos);
    EXPECT_EQ(written.substr(item, written.find("</BinderItem>", item) - item).find("LabelID"), std::string::npos);
    EXPECT_TRUE(SyncErrors().empty());
}

// Two novels of nested parts, chapters and scenes, each scene with its own text fields naming
// its participants, observers and places, mapped to the built-in template's two roles of
// persons and its role of places. Titles and names change on both sides; every field keeps what
// the user wrote, in the user's order, and the one person named both as participant and as
// observer stays the event's participant, the scene's observer a conflict that says why.
TEST_F(ScrivenerSyncTest, NovelsWithNestedPartsSyncBothWaysWithNothingLost)
{
    const std::map<std::string, std::string> roles = {{"participant", "CD053561-6E09-4A43-9D2C-A138F5719C9E"},
                                                      {"observer", "20CDEE90-ADF2-44DF-8CF7-9482B606A797"},
                                                      {"location", "AC7F1F36-1417-4010-BBC8-B2CD81AEC94B"}};
    struct Case {
        int parts, chapters, scenes, items;
    };
    for (const Case& c : {Case{7, 3, 5, 136}, Case{3, 6, 9, 186}}) {
        SCOPED_TRACE(c.items);
        document = NewDocument();
        const Novel novel = MakeNovel(c.parts, c.chapters, c.scenes, true);
        ASSERT_EQ(novel.items, c.items);
        const std::string package = WriteNovel("novel" + std::to_string(c.items), novel);
        const std::string scrivx = package + "/Novel.scrivx";
        OpenProject(package);
        ZLSyncSettings::MappingTable mapping = Data()->GetSettings()->GetMappedProperties();
        mapping.insert(roles.begin(), roles.end());
        Data()->SetSettings(ZLSyncSettings::Create(mapping, "", true));
        document->GetSyncManager()->RebuildFieldMap();
        LinkEveryItem(novel);
        ASSERT_EQ(Data()->GetLinks().size(), novel.titles.size());
        document->CloseSyncProject();

        // Each field's names as the event holds them, and as the item holds them, sorted.
        const auto names = [](const std::string& text) {
            std::vector<std::string> lines = FMLibrary::SplitLines(text);
            std::sort(lines.begin(), lines.end());
            lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
            return lines;
        };
        const std::string firstScene = novel.fields.begin()->first;
        std::map<std::string, std::map<std::string, std::string>> expectedFields = novel.fields;
        const auto expectRoles = [&] {
            for (const auto& [id, texts] : expectedFields) {
                SCOPED_TRACE(novel.titles.at(id));
                const ZLSyncItem* item = Project()->FindItem(id);
                ASSERT_NE(item, nullptr);
                for (const auto& [field, key] : roles) {
                    const auto typed = texts.find(field);
                    const std::string text = typed == texts.end() ? "" : typed->second;
                    EXPECT_EQ(item->GetPropertyValue(field), text) << field;
                    const std::string held =
                        document->GetSyncManager()->GetEventValueText(EventOf(id), key, 0, false, 0);
                    EXPECT_EQ(names(held), names(id == firstScene && field == "observer" ? "" : text)) << field;
                }
                const ZLSyncItemStatus& status = Project()->FindItem(id)->GetStatus();
                if (id == firstScene) {
                    EXPECT_EQ(status.status, 6);
                    EXPECT_EQ(status.fields.at(roles.at("observer")).reason,
                              "Raefe is already the event's Participant");
                } else {
                    EXPECT_EQ(status.status, 7);
                }
            }
        };
        OpenProject(package);
        expectRoles();

        // Every seventh item renamed in the timeline, every eleventh in the project meanwhile;
        // every third scene's event gains a participant, every fifth scene's place is typed first.
        std::map<std::string, std::string> expected = novel.titles;
        int index = 0;
        for (const auto& [id, title] : novel.titles) {
            if (++index % 7 == 0) {
                expected[id] = title + " (timeline)";
                document->SetEventsTitle(EventOf(id)->GetId().ToString(), expected[id]);
            }
        }
        index = 0;
        for (auto& [id, texts] : expectedFields) {
            if (++index % 3 != 0 || id == firstScene)
                continue;
            document->AddRelationshipToNewEntity(EventOf(id)->GetId().ToString(), "Zed", roles.at("participant"), 1);
            texts["participant"] += "\nZed";
        }
        document->CloseSyncProject();
        std::string text = FileText(scrivx);
        index = 0;
        for (const auto& [id, title] : novel.titles) {
            if (++index % 11 == 0 && index % 7 != 0) {
                expected[id] = title + " (project)";
                FMLibrary::ReplaceAll(text, "<Title>" + title + "</Title>", "<Title>" + expected[id] + "</Title>");
            }
        }
        index = 0;
        for (auto& [id, texts] : expectedFields) {
            if (++index % 5 != 0 || !texts.count("location"))
                continue;
            // The scene's own place field.
            const std::size_t scene = text.find("UUID=\"" + id + "\"");
            const std::size_t field = text.find("<FieldID>location</FieldID>", scene);
            const std::size_t value = text.find("<Value>", field) + 7;
            ASSERT_LT(field, text.find("</BinderItem>", scene));
            ASSERT_EQ(text.substr(value, texts["location"].size()), texts["location"]);
            text.insert(value, "Oslo\n");
            texts["location"] = "Oslo\n" + texts["location"];
        }
        std::ofstream(scrivx, std::ios::binary) << text;

        OpenProject(package);
        SyncAll();
        for (const auto& [id, title] : expected) {
            EXPECT_EQ(EventOf(id)->GetTitle(), title);
            EXPECT_EQ(Project()->FindItem(id)->GetTitle(), title);
        }
        expectRoles();
        document->CloseSyncProject();
        EXPECT_TRUE(SyncErrors().empty());

        // Read back: every item in its place with its title and its fields, every synopsis as it
        // was; a sync with no edit changes nothing.
        for (int sync = 1; sync <= 2; ++sync) {
            SCOPED_TRACE(sync);
            OpenProject(package);
            EXPECT_EQ(Project()->GetItemsById().size(), static_cast<size_t>(novel.items));
            for (const auto& [id, title] : expected) {
                const ZLSyncItem* item = Project()->FindItem(id);
                ASSERT_NE(item, nullptr);
                EXPECT_EQ(item->GetTitle(), title);
                EXPECT_EQ(EventOf(id)->GetTitle(), title);
            }
            expectRoles();
            for (int number = 2; number < novel.items - 1; ++number) {
                const ZLSyncItem* item = Project()->FindItem(ItemUuid(number));
                ASSERT_NE(item, nullptr);
                ASSERT_NE(item->GetParent(), nullptr) << number;
            }
            for (const auto& [id, synopsis] : novel.synopses)
                EXPECT_EQ(FileText(package + "/Files/Data/" + id + "/synopsis.txt"), synopsis);
            SyncAll();
            document->CloseSyncProject();
        }
        EXPECT_TRUE(SyncErrors().empty());
    }
}

// What the user empties in the project is a change like any other: it empties the event's
// field where an event can be without it, and otherwise leaves the item empty toward the
// event's value; the event's later changes reach the item, and a keyword the user removed
// never comes back. Emptied while the event changed too, it is a conflict that writes nothing.
TEST_F(ScrivenerSyncTest, ValuesEmptiedInTheProjectReachTheEventOrStayEmptyAndLaterChangesFlow)
{
    const std::string notesId = "47672450-D415-4E2A-B6B2-769C7F216A90";
    const std::string countId = "0C1D2E3F-4A5B-4C6D-8E7F-8091A2B3C4D5";
    const std::string dateId = "B327CAD3-1CE1-475E-8F7A-C709D294EF2E";
    const std::string startKey = "Start_" + dateId;
    const std::string emptied = ItemUuid(11), conflicting = ItemUuid(12);
    const auto scene = [](const std::string& id, const char* title) {
        return "<BinderItem UUID=\"" + id + "\" Type=\"Text\"><Title>" + title +
               "</Title><Keywords><KeywordID>1</KeywordID></Keywords><MetaData><LabelID>1</LabelID>"
               "<CustomMetaData><MetaDataItem><FieldID>when</FieldID><Value>1850-03-04 00:00:00 +0000</Value>"
               "</MetaDataItem><MetaDataItem><FieldID>count</FieldID><Value>3</Value></MetaDataItem>"
               "</CustomMetaData></MetaData></BinderItem>";
    };
    const std::string text = DraftProjectText(
        scene(emptied, "Emptied") + scene(conflicting, "Conflicting"),
        "<LabelSettings><Labels><Label ID=\"1\" Color=\"0 0 1\">Blue</Label></Labels></LabelSettings>\n"
        "<Keywords><Keyword ID=\"1\"><Title>Alice</Title></Keyword></Keywords>\n"
        "<CustomMetaDataSettings>" + std::string(kWhenField) +
            "<MetaDataField ID=\"count\" Type=\"Text\" Wraps=\"No\"><Title>Count</Title></MetaDataField>"
            "</CustomMetaDataSettings>\n");
    const std::string package = ZellTest::WriteScrivenerPackage("emptied", "Novel", text);
    const std::string scrivx = package + "/Novel.scrivx";
    const auto synopsis = [&](const std::string& id) { return package + "/Files/Data/" + id + "/synopsis.txt"; };
    for (const std::string& id : {emptied, conflicting}) {
        fs::create_directories(package + "/Files/Data/" + id);
        std::ofstream(synopsis(id), std::ios::binary) << "The old synopsis.";
    }
    {
        auto group = document->OpenEventGroup();
        document->GetMetaTemplate()->AddProperty(ZLProperty_Auto::Create(false, false, false, 0,
                                                                         FMLibrary::Guid(countId), "Count",
                                                                         ZLPropertyTypes.at("number"), "default",
                                                                         "tag", {}));
    }
    const std::map<std::string, std::string> mapping = {{"Title", "title"},   {"Synopsis", notesId},
                                                        {"Label", "color"},   {"Keywords", "tags"},
                                                        {"when", startKey},   {"count", countId}};
    OpenProject(package);
    Data()->SetSettings(ZLSyncSettings::Create(mapping, "", true));
    document->GetSyncManager()->RebuildFieldMap();
    document->CreateEventsFromSyncItems(emptied + "," + conflicting, "5", "");
    SyncAll();
    ZLSyncManager& manager = *document->GetSyncManager();
    const auto eventText = [&](const std::string& id, const std::string& key) {
        const int fieldType = key == startKey ? 1 : 0;
        return manager.GetEventValueText(EventOf(id), key, fieldType, false, 0);
    };
    for (const std::string& id : {emptied, conflicting}) {
        ASSERT_EQ(Project()->FindItem(id)->GetStatus().status, 7);
        ASSERT_EQ(eventText(id, notesId), "The old synopsis.");
        ASSERT_EQ(eventText(id, "tags"), "Alice");
        ASSERT_EQ(eventText(id, startKey), "1850-03-04");
        ASSERT_EQ(eventText(id, countId), "3");
    }
    const std::string colour = eventText(emptied, "color");
    const std::string first = EventOf(emptied)->GetId().ToString();
    const std::string other = EventOf(conflicting)->GetId().ToString();
    document->CloseSyncProject();

    // The user empties every field of both items in the project, and changes every field of
    // the second one's event in the timeline meanwhile.
    std::string edited = FileText(scrivx);
    FMLibrary::ReplaceAll(edited, "<KeywordID>1</KeywordID>", "");
    FMLibrary::ReplaceAll(edited, "<LabelID>1</LabelID>", "");
    FMLibrary::ReplaceAll(edited, "1850-03-04 00:00:00 +0000", "");
    FMLibrary::ReplaceAll(edited, "<Value>3</Value>", "<Value></Value>");
    std::ofstream(scrivx, std::ios::binary) << edited;
    for (const std::string& id : {emptied, conflicting})
        std::ofstream(synopsis(id), std::ios::binary | std::ios::trunc);
    document->SetEventsValueFromText(other, "Rewritten in the timeline.", notesId);
    document->SetEventsColor(other, "darkBlue");
    document->SetEventsTags(other, {"Alice", "Bob"});
    document->SetEventsStartFromText(other, "1860-01-02", dateId);
    document->SetEventsValueFromText(other, "9", countId);

    OpenProject(package);
    ZLSyncItem* item = Project()->FindItem(emptied);
    ZLSyncItem* both = Project()->FindItem(conflicting);
    EXPECT_EQ(item->GetStatus().status, 4);
    EXPECT_EQ(both->GetStatus().status, 6);
    SyncAll();
    // Emptied where an event's field can be empty; a colour and a date, which an event cannot
    // be without, stay in the event while the item stays empty.
    EXPECT_EQ(eventText(emptied, notesId), "");
    EXPECT_EQ(eventText(emptied, "tags"), "");
    EXPECT_EQ(eventText(emptied, countId), "");
    EXPECT_EQ(eventText(emptied, "color"), colour);
    EXPECT_EQ(eventText(emptied, startKey), "1850-03-04");
    for (const char* field : {"Synopsis", "Label", "Keywords", "when", "count"})
        EXPECT_EQ(item->GetPropertyValue(field), "") << field;
    EXPECT_EQ(item->GetStatus().status, 7);
    // Both sides changed: a conflict, and nothing of either side is written. The keywords
    // would merge what each side did: the user removed Alice, the timeline added Bob.
    for (const auto& [key, status] : std::map<std::string, int>{
             {notesId, 6}, {"color", 6}, {dateId, 6}, {countId, 6}, {"tags", 5}})
        EXPECT_EQ(both->GetStatus().fields[key].status, status) << key;
    EXPECT_EQ(eventText(conflicting, notesId), "Rewritten in the timeline.");
    EXPECT_EQ(eventText(conflicting, "color"), "darkBlue");
    EXPECT_EQ(eventText(conflicting, startKey), "1860-01-02");
    EXPECT_EQ(eventText(conflicting, countId), "9");
    EXPECT_EQ(eventText(conflicting, "tags"), "Alice\nBob");
    for (const char* field : {"Synopsis", "Label", "Keywords", "when", "count"})
        EXPECT_EQ(both->GetPropertyValue(field), "") << field;
    document->CloseSyncProject();

    // Later changes of the first event reach its item, and the removed keyword stays removed.
    document->SetEventsValueFromText(first, "A new synopsis.", notesId);
    document->SetEventsColor(first, "darkBlue");
    document->SetEventsTags(first, {"Bob"});
    document->SetEventsStartFromText(first, "1860-01-02", dateId);
    document->SetEventsValueFromText(first, "4", countId);
    for (int sync = 1; sync <= 2; ++sync) {
        SCOPED_TRACE(sync);
        OpenProject(package);
        SyncAll();
        item = Project()->FindItem(emptied);
        EXPECT_EQ(item->GetPropertyValue("Synopsis"), "A new synopsis.");
        EXPECT_EQ(item->GetPropertyValue("Label"), "darkBlue");
        EXPECT_EQ(item->GetPropertyValue("Keywords"), "Bob");
        EXPECT_EQ(item->GetPropertyValue("when"), "1860-01-02");
        EXPECT_EQ(item->GetPropertyValue("count"), "4");
        EXPECT_EQ(item->GetStatus().status, 7);
        EXPECT_EQ(Project()->FindItem(conflicting)->GetStatus().status, 6);
        document->CloseSyncProject();
    }
    EXPECT_EQ(FileText(synopsis(emptied)), "A new synopsis.");
    EXPECT_EQ(FileText(synopsis(conflicting)), "");
    EXPECT_TRUE(SyncErrors().empty());
}

// A date field holds a date of years 1 to 9999 without its era: 15 March 44 BC would be written
// as a day of 44 AD, and a day of year 10000 read back cut. Such a date is written into the
// field neither way: the date row is a conflict that says why at every sync, taking the
// timeline's side writes nothing into the field, and what the user then types into the field
// moves no event, across an era or at all.
TEST_F(ScrivenerSyncTest, ADateTheProjectsDateFieldCannotHoldIsWrittenNeitherWay)
{
    const std::string dateId = "B327CAD3-1CE1-475E-8F7A-C709D294EF2E";
    const std::string ides = ItemUuid(11), far = ItemUuid(12);
    const auto scene = [](const std::string& id, const char* title) {
        return "<BinderItem UUID=\"" + id + "\" Type=\"Text\"><Title>" + title + "</Title></BinderItem>";
    };
    const std::string text = DraftProjectText(scene(ides, "Ides") + scene(far, "Far"),
                                              "<CustomMetaDataSettings>" + std::string(kWhenField) +
                                                  "</CustomMetaDataSettings>\n");
    const std::string package = ZellTest::WriteScrivenerPackage("unholdable-dates", "Novel", text);
    const std::string scrivx = package + "/Novel.scrivx";
    ZLRangeProperty* axis = document->GetMetaTemplate()->GetFirstRangeProperty();
    const std::map<std::string, std::pair<std::string, const char*>> events = {
        {ides, {"15 March 44 BC", "the project's date field cannot hold Tue 15 Mar 44 BC"}},
        {far, {"5 May 10000", "the project's date field cannot hold Fri 5 May 10000"}},
    };
    std::map<std::string, std::int64_t> starts;
    {
        auto group = document->OpenEventGroup();
        for (const auto& [id, date] : events) {
            const ZLEvent* event = ZellTest::AddEvent(*document, id == ides ? "Ides" : "Far",
                                                      axis->ParsePosition(date.first)->GetValue());
            starts[id] = event->GetRangeValue(axis->GetId())->GetPosition()->GetValue();
        }
    }
    OpenProject(package);
    Data()->SetSettings(ZLSyncSettings::Create({{"Title", "title"}, {"when", "Start_" + dateId}}, "", true));
    document->GetSyncManager()->RebuildFieldMap();
    for (ZLEvent* event : document->GetTimeline()->GetEventsSortedByStart())
        document->LinkEventAndSyncItem(event->GetId().ToString(), event->GetTitle() == "Ides" ? ides : far);
    SyncErrors();
    const auto expectLeft = [&](const std::map<std::string, std::string>& typed) {
        for (const auto& [id, date] : events) {
            SCOPED_TRACE(date.first);
            ZLSyncItem* item = Project()->FindItem(id);
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->GetPropertyValue("when"), typed.count(id) ? typed.at(id) : "");
            const ZLSyncFieldStatus& row = item->GetStatus().fields.at(dateId);
            EXPECT_EQ(row.status, 6);
            EXPECT_EQ(row.reason, date.second);
            EXPECT_EQ(EventOf(id)->GetRangeValue(axis->GetId())->GetPosition()->GetValue(), starts[id]);
        }
    };
    for (int sync = 0; sync < 2; ++sync)
        SyncAll();
    expectLeft({});
    // The timeline's values taken for every field: the titles agree already, the dates stay out.
    document->ChooseTimelineValuesForSyncItems(ides + "," + far);
    document->FlushPendingUpdates();
    expectLeft({});
    document->CloseSyncProject();
    std::string written = FileText(scrivx);
    EXPECT_EQ(written.find("<FieldID>when</FieldID>"), std::string::npos) << written;

    // The user types a date into each item's field in the project.
    for (const auto& [id, typed] : std::map<std::string, std::string>{{ides, "0044-03-20"}, {far, "2020-05-05"}}) {
        const std::string title = id == ides ? "<Title>Ides</Title>" : "<Title>Far</Title>";
        FMLibrary::ReplaceAll(written, title,
                              title + "<MetaData><CustomMetaData><MetaDataItem><FieldID>when</FieldID><Value>" +
                                  typed + " 00:00:00 +0000</Value></MetaDataItem></CustomMetaData></MetaData>");
    }
    std::ofstream(scrivx, std::ios::binary | std::ios::trunc) << written;
    for (int sync = 1; sync <= 2; ++sync) {
        SCOPED_TRACE(sync);
        OpenProject(package);
        SyncAll();
        expectLeft({{ides, "0044-03-20"}, {far, "2020-05-05"}});
        document->CloseSyncProject();
    }
    EXPECT_NE(FileText(scrivx).find("<Value>0044-03-20 00:00:00 +0000</Value>"), std::string::npos);
    EXPECT_NE(FileText(scrivx).find("<Value>2020-05-05 00:00:00 +0000</Value>"), std::string::npos);
    EXPECT_TRUE(SyncErrors().empty());
}

}
