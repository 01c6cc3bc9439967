/*
 * Opens timelines and templates from packages, XML files and plain text, and checks the resulting
 * document, or the error code and message when opening fails. Input is written to the test's
 * folder first: WriteArchive uses the library's own zip writer, while RawZip assembles the bytes
 * by hand. The path then goes to Open or to the document's constructor, which fill an ErrorReport.
 * A failed load leaves the timeline null, so successful cases check the report before using it.
 * Several tests start from a good timeline and damage one spot, so that the failure has a single
 * cause.
 */
#include "DocumentFixture.h"

#include "Document/ZLDocumentJson.h"
#include "Document/ZLOnboarding.h"
#include "Library/FMData.h"
#include "Library/FMZipArchive.h"
#include "Library/ZLMemoryUserPreferenceDelegate.h"
#include "Model/Ranges/ZLRangeProperty.h"
#include "Model/SyncRecords/ZLSyncData.h"
#include "Model/SyncRecords/ZLSyncLink.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/ZLTimeline.h"
#include "Sync/ZLSyncManager.h"
#include "View/ZLViewManager.h"

#include <json/value.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>

namespace {

// Writes the low byte first, as the zip format requires: 0x0403 becomes the bytes 03 04. Bits
// above the lowest 16 are dropped.
void Put16(std::string& out, unsigned value)
{
    out += char(value & 0xff);
    out += char((value >> 8) & 0xff);
}

// Low half first, so 0x04034b50 becomes 50 4b 03 04, the "PK" mark that begins a zip entry.
void Put32(std::string& out, unsigned long value)
{
    Put16(out, value & 0xffff);
    Put16(out, (value >> 16) & 0xffff);
}

// A stored (uncompressed) zip archive written byte by byte, so that entry names our own
// writer would refuse can be tried on the reader.
std::string RawZip(const std::vector<std::pair<std::string, std::string>>& entries)
{
    std::string archive;
    // The central directory comes after all entries but needs the offset of each, so it is built
    // alongside and appended at the end.
    std::string directory;
    for (const auto& [name, content] : entries) {
        unsigned long crc = crc32(0, reinterpret_cast<const Bytef*>(content.data()), content.size());
        // Taken before the header is written, so it points at the entry's first byte. With
        // "timeline.json" holding "{}" as first entry, the second starts at 30 + 13 + 2 = 45.
        unsigned long offset = archive.size();
        Put32(archive, 0x04034b50);
        // Version needed, flags, method 0 for stored, time and date; 0x21 is the first day of
        // 1980, the earliest date the format can express.
        for (unsigned value : {20u, 0u, 0u, 0u, 0x21u}) {
            Put16(archive, value);
        }
        Put32(archive, crc);
        // Compressed and uncompressed size are the same because the content is stored as it is.
        Put32(archive, content.size());
        Put32(archive, content.size());
        Put16(archive, name.size());
        Put16(archive, 0);
        archive += name + content;

        Put32(directory, 0x02014b50);
        // Has one value more than the local header, the version that made the archive; the
        // remaining five must agree with it.
        for (unsigned value : {20u, 20u, 0u, 0u, 0u, 0x21u}) {
            Put16(directory, value);
        }
        Put32(directory, crc);
        Put32(directory, content.size());
        Put32(directory, content.size());
        // The name length, then zero for the extra field, comment, disk number and internal
        // attributes.
        for (unsigned value : {unsigned(name.size()), 0u, 0u, 0u, 0u}) {
            Put16(directory, value);
        }
        Put32(directory, 0);
        Put32(directory, offset);
        directory += name;
    }
    // Has to be read before the directory is appended, or it would point past the directory's
    // start.
    unsigned long directoryOffset = archive.size();
    archive += directory;
    Put32(archive, 0x06054b50);
    // Two disk numbers, then the entry count twice: on this disk and in total, equal for an
    // archive in one piece.
    for (unsigned value : {0u, 0u, unsigned(entries.size()), unsigned(entries.size())}) {
        Put16(archive, value);
    }
    Put32(archive, directory.size());
    Put32(archive, directoryOffset);
    Put16(archive, 0);
    return archive;
}

using ZellTest::DocumentTest;
using ZellTest::RecordingDocument;

class LoadingTest : public DocumentTest {
protected:
    // A zip archive holding the given (entry name, content) pairs.
    std::string WriteArchive(const std::string& name, const std::vector<std::pair<std::string, std::string>>& entries)
    {
        std::vector<FMLibrary::FMZipSource> sources;
        for (const auto& [entry, content] : entries) {
            // The prefix keeps the loose source file apart from the entry name, which alone goes
            // into the archive.
            std::string source = PathFor("source-" + entry);
            // EXPECT rather than ASSERT, because a GoogleTest ASSERT returns without a value and
            // cannot be used in a function returning a string.
            EXPECT_TRUE(gFileSystemDelegate->WriteFile(source, content));
            sources.push_back({source, entry});
        }
        std::string path = PathFor(name);
        EXPECT_TRUE(FMLibrary::WriteZipArchive(sources, path));
        return path;
    }
};

TEST_F(LoadingTest, FileKindFollowsTheExtensionInAnyCase)
{
    // Kind 1 stands for ".zell2", 2 for ".zellxml" and 0 for anything else, also a missing or
    // empty extension. The last path has its dot in a folder name, which must not count as the
    // file's extension.
    struct Case {
        const char* path;
        int kind;
    } cases[] = {
        {"/a/Plan.zellzip", 0}, {"/a/Plan.ZELLZIP", 0}, {"/a/Plan.vornex", 0}, {"/a/Plan.txt", 0},
        {"/a/Plan", 0},         {"/a/Plan.", 0},        {"/a/Plan.zell2", 1},  {"/a/Plan.Zell2", 1},
        {"/a/Plan.zellxml", 2}, {"/a/Plan.ZellXML", 2}, {"/a/b.zell2/Plan", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZLDocument::FileKindForPath(c.path), c.kind) << c.path;
    }
}

TEST_F(LoadingTest, APackageOpensWithItsManagersAndAxis)
{
    std::string path = WritePackage("Plan.zellzip");
    ErrorReport error;
    auto document = Open(path, false, error);
    ASSERT_EQ(error.code, 0) << error.message;
    ASSERT_NE(document->GetTimeline(), nullptr);
    ASSERT_NE(document->GetViewManager(), nullptr);
    EXPECT_NE(document->GetSyncManager(), nullptr);
    EXPECT_EQ(document->GetFilePath(), path);
    EXPECT_FALSE(document->IsUntitled());
    EXPECT_TRUE(document->GetIsLoaded());
    ASSERT_NE(document->GetViewManager()->GetRangeProperty(), nullptr);
    EXPECT_EQ(document->GetViewManager()->GetRangeProperty()->GetName(), "Date");
    // What the document reported to its observers while loading has to cover the whole template,
    // hence the comparison of counts with the model.
    EXPECT_EQ(document->ObservedTemplate, document->GetMetaTemplate());
    EXPECT_EQ(document->ObservedRangeProperties.size(), document->GetMetaTemplate()->GetRangeProperties().size());
    EXPECT_EQ(document->ObservedEntityTypes.size(), document->GetMetaTemplate()->GetTypes().size());
    EXPECT_FALSE(document->ObservedNamedColors.empty());
    // The unpacked "timeline.json" stays on disk in the working folder while the document is open.
    EXPECT_TRUE(gFileSystemDelegate->FileExists(document->TimelineJsonPath()));
}

TEST_F(LoadingTest, AnyExtensionButTheXmlOnesIsAPackage)
{
    std::string package = WritePackage("Plan.zellzip");
    for (const char* name : {"Copy.ZELLZIP", "Copy.vornex", "Copy.other", "Copy"}) {
        std::string path = PathFor(name);
        // The same bytes under each name, so a different result could come only from the
        // extension.
        ASSERT_TRUE(gFileSystemDelegate->CopyFile(package, path));
        ErrorReport error;
        auto document = Open(path, false, error);
        EXPECT_EQ(error.code, 0) << name << ": " << error.message;
        EXPECT_NE(document->GetTimeline(), nullptr) << name;
    }
}

TEST_F(LoadingTest, BrokenPackagesReportTheirCodeAndLeaveNoTimeline)
{
    // The archives are written while this table is initialised, so they exist before the loop
    // runs. The 5000 open brackets must end in the ordinary error for invalid JSON, not in an
    // exhausted stack. An empty message means that the text is not checked for that case.
    struct Case {
        std::string path;
        int code;
        std::string message;
    } cases[] = {
        {WriteArchive("NoJson.zellzip", {{"other.txt", "x"}}), 7, "Could not read contents of file"},
        {WriteArchive("BadJson.zellzip", {{"timeline.json", "{ \"template\": "}}), 2, "Json file not valid"},
        {WriteArchive("Deep.zellzip", {{"timeline.json", std::string(5000, '[')}}), 2, "Json file not valid"},
        {WriteArchive("NoTemplate.zellzip", {{"timeline.json", "{}"}}), 3, ""},
        {PathFor("missing.zellzip"), 9, "Could not decompress file to temporary directory"},
    };
    ASSERT_TRUE(gFileSystemDelegate->WriteFile(PathFor("NotZip.zellzip"), "plain text"));
    cases[4].path = PathFor("NotZip.zellzip");
    for (const Case& c : cases) {
        // A new report for each case, so a code left by the one before cannot pass for this one's.
        ErrorReport error;
        RecordingDocument document(c.path, false, error);
        EXPECT_EQ(error.code, c.code) << c.path;
        if (!c.message.empty()) {
            EXPECT_EQ(error.message, c.message) << c.path;
        }
        EXPECT_EQ(document.GetTimeline(), nullptr) << c.path;
        EXPECT_EQ(document.GetViewManager(), nullptr) << c.path;
        EXPECT_EQ(document.GetSyncManager(), nullptr) << c.path;
    }
}

TEST_F(LoadingTest, AnArchiveEntryLeavingTheFolderRefusesThePackage)
{
    std::string cache = gFileSystemDelegate->GetCacheDirectory();
    // A relative climb, an absolute path, a climb with a backslash and a drive letter: four ways
    // in which a name can point outside the folder being unpacked into.
    for (const char* name : {"../../escaped.txt", "/tmp/zell-escaped.txt", "..\\escaped.txt", "C:escaped.txt"}) {
        std::string path = PathFor("Evil.zellzip");
        // The good entry comes first, so one bad name later in the archive must still refuse the
        // whole package.
        ASSERT_TRUE(gFileSystemDelegate->WriteFile(path, RawZip({{"timeline.json", "{}"}, {name, "x"}})));
        ErrorReport error;
        RecordingDocument document(path, false, error);
        // Code 9 is the failure to unpack. Had unpacking gone through, the empty "{}" would have
        // given 3, the code for a missing template.
        EXPECT_EQ(error.code, 9) << name;
        EXPECT_EQ(document.GetTimeline(), nullptr);
        EXPECT_FALSE(gFileSystemDelegate->FileExists(cache + "/escaped.txt")) << name;
        EXPECT_FALSE(gFileSystemDelegate->FileExists(cache + "/../escaped.txt")) << name;
        EXPECT_FALSE(gFileSystemDelegate->FileExists("/tmp/zell-escaped.txt")) << name;
    }
    // The same archive with harmless names opens as far as its content allows.
    std::string path = PathFor("Fine.zellzip");
    // Shows that the handwritten archive is readable as such: with plain names it gets as far as
    // code 3, so the names alone caused the refusals above.
    ASSERT_TRUE(gFileSystemDelegate->WriteFile(path, RawZip({{"timeline.json", "{}"}, {"escaped.txt", "x"}})));
    ErrorReport error;
    RecordingDocument document(path, false, error);
    EXPECT_EQ(error.code, 3);
}

TEST_F(LoadingTest, TwoDocumentsOfOnePackageUnpackIntoTheirOwnFolders)
{
    std::string path = WritePackage("Plan.zellzip");
    ErrorReport first;
    ErrorReport second;
    auto a = Open(path, false, first);
    auto b = Open(path, false, second);
    ASSERT_EQ(first.code + second.code, 0);
    EXPECT_NE(a->GetWorkingFolder(), b->GetWorkingFolder());
    EXPECT_NE(a->GetDocumentGuid(), b->GetDocumentGuid());
    EXPECT_NE(a->GetUniqueId(), b->GetUniqueId());
    // Copied before the document is destroyed, since its folder has to be looked up afterwards.
    std::string folder = a->GetWorkingFolder();
    EXPECT_NE(folder.find("OpenDocuments/" + a->GetDocumentGuid().ToString()), std::string::npos);
    // Closing one document removes its own folder and must leave the other's unpacked files in
    // place.
    a.reset();
    EXPECT_FALSE(gFileSystemDelegate->DirectoryExists(folder));
    EXPECT_TRUE(gFileSystemDelegate->FileExists(b->TimelineJsonPath()));
}

// One sync link that cannot be read must not lock the user out of the whole file.
TEST_F(LoadingTest, ASyncLinkWithoutItemOrEventIdIsLeftOutAndTheFileOpens)
{
    const FMLibrary::Guid eventId = FMLibrary::Guid::NewGuid();
    std::string json;
    {
        auto document = NewDocument();
        // With true the record for the project is made when missing; the lookup after reopening
        // passes false, so it finds only what was loaded.
        ZLSyncData* data = document->GetTimeline()->GetSyncData("project-1", true);
        ASSERT_TRUE(data->AddLink("kept", eventId));
        ASSERT_TRUE(data->AddLink("no-item", eventId));
        ASSERT_TRUE(data->AddLink("no-event", eventId));
        // Saved with three complete links; the damage is done in the JSON, past the model's own
        // checks.
        json = SavedJson(*document);
    }
    Json::Value timeline;
    ASSERT_TRUE(ParseJsonText(json, timeline));
    // Bound by reference, so the removals change the parsed timeline itself.
    for (Json::Value& link : timeline["syncData"][0]["links"]) {
        if (link["itemId"] == "no-item")
            link.removeMember("itemId");
        if (link["itemId"] == "no-event")
            link.removeMember("eventId");
    }
    ErrorReport error;
    auto reopened = Open(WriteArchive("Linked.zellzip", {{"timeline.json", StyledJsonText(timeline)}}), false, error);
    // Links left out do not make the open fail: the code stays 0 and the notes go into the
    // details, in the order of the links.
    ASSERT_EQ(error.code, 0) << error.message;
    ZLSyncData* data = reopened->GetTimeline()->GetSyncData("project-1", false);
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->GetLinks().size(), 1u);
    EXPECT_EQ(data->GetLinks()[0]->GetItemId(), "kept");
    EXPECT_EQ(error.details, (std::vector<std::string>{"Sync link missing itemId; the link has been left out",
                                                      "Sync link missing eventId; the link has been left out"}));
}

TEST_F(LoadingTest, TimelineXmlOpensUnderBothXmlExtensions)
{
    auto source = NewDocument();
    for (const char* name : {"Plan.zell2", "Plan.ZELLXML"}) {
        ErrorReport error;
        std::string path = PathFor(name);
        // The same source is written under both names, the second in capitals, so both extensions
        // have to lead to a reader that takes the current form.
        ASSERT_EQ(source->WriteTimelineFile(path, error), 0) << error.message;
        auto document = Open(path, false, error);
        EXPECT_EQ(error.code, 0) << name << ": " << error.message;
        // An error text left behind by a reader that gave up before another succeeded would show
        // here.
        EXPECT_EQ(error.message, "") << name;
        EXPECT_NE(document->GetTimeline(), nullptr) << name;
        EXPECT_EQ(document->GetFilePath(), path);
    }
}

TEST_F(LoadingTest, XmlThatNoReaderTakesReportsTheReadersError)
{
    // Well-formed XML with an unknown root element: it gets through the parser, so it is the
    // timeline readers that must turn it down.
    ASSERT_TRUE(gFileSystemDelegate->WriteFile(PathFor("Bad.zellxml"), "<?xml version=\"1.0\"?>\n<Nothing/>"));
    ASSERT_TRUE(gFileSystemDelegate->WriteFile(PathFor("Bad.zell2"), "<?xml version=\"1.0\"?>\n<Nothing/>"));
    ErrorReport version1Error;
    RecordingDocument version1(PathFor("Bad.zellxml"), false, version1Error);
    EXPECT_NE(version1Error.code, 0);
    // Searching backwards from position 0 finds the text only at the very start, so this tests for
    // a prefix.
    EXPECT_EQ(version1Error.message.rfind("Old timeline format", 0), 0u) << version1Error.message;
    EXPECT_EQ(version1.GetTimeline(), nullptr);

    ErrorReport xmlError;
    RecordingDocument xml(PathFor("Bad.zell2"), false, xmlError);
    EXPECT_EQ(xmlError.code, 4);
    EXPECT_EQ(xml.GetTimeline(), nullptr);

    // A file that is not there gives code 7 and names its path, distinct from the code 4 of
    // content that cannot be read.
    ErrorReport missingError;
    RecordingDocument missing(PathFor("Missing.zell2"), false, missingError);
    EXPECT_EQ(missingError.code, 7);
    EXPECT_EQ(missingError.message, "Could not open file for reading: " + PathFor("Missing.zell2"));
}

TEST_F(LoadingTest, ATimelinePastItsBoundsIsRefusedBeforeItIsReadWhole)
{
    // One timeline in each form with one title far longer than any a person writes; the
    // package holding it takes a few kilobytes.
    auto source = NewDocument();
    ZellTest::AddEvent(*source, "Long", 0);
    // 17 shifted by 20 bits is 17,825,792 bytes, one MiB above the limit for a single text.
    const std::string title(std::size_t(17) << 20, 'x');
    std::string json = SavedJson(*source);
    // The quotes belong to the six characters replaced, so only a value that is exactly "Long"
    // matches, and the JSON stays valid. The XML below uses the enclosing angle brackets in the
    // same way.
    json.replace(json.find("\"Long\""), 6, "\"" + title + "\"");
    ErrorReport written;
    ASSERT_EQ(source->WriteTimelineFile(PathFor("Short.zell2"), written), 0) << written.message;
    bool ok = false;
    std::string xml = gFileSystemDelegate->ReadFile(PathFor("Short.zell2"), ok);
    xml.replace(xml.find(">Long<"), 6, ">" + title + "<");
    for (const char* name : {"Long.zell2", "Long.zellxml"}) {
        ASSERT_TRUE(gFileSystemDelegate->WriteFile(PathFor(name), xml));
    }
    const std::string package = WriteArchive("Long.zellzip", {{"timeline.json", json}});
    // One repeated letter compresses to almost nothing, so the size of the package gives no hint
    // of the 17 MiB inside; the bound has to apply to the unpacked text.
    EXPECT_LT(gFileSystemDelegate->GetFileSize(package), 1 << 20);
    // Sparse: six hundred mebibytes that take no room.
    for (const char* name : {"Large.zelltemplate", "Large.json"}) {
        std::ofstream(PathFor(name)).close();
        // 600 MiB is above the 512 MiB allowed for a whole timeline. The files hold no valid
        // content, so the size must be noticed before any parsing, or another error would come
        // out.
        std::filesystem::resize_file(PathFor(name), std::uint64_t(600) << 20);
    }

    const std::string longText = "holds a text of 17 MiB; one text may hold at most 16 MiB";
    struct Case {
        std::string path;
        bool isTemplate;
        std::string message;
    } cases[] = {
        {package, false, "The timeline " + longText},
        {PathFor("Long.zell2"), false, "The timeline " + longText},
        {PathFor("Long.zellxml"), false, "The timeline " + longText},
        {PathFor("Large.zelltemplate"), true, "The template is 600 MiB; a timeline may hold at most 512 MiB"},
    };
    for (const Case& c : cases) {
        ErrorReport error;
        RecordingDocument document(c.path, c.isTemplate, error);
        EXPECT_EQ(error.code, ErrorReport::kPastBound) << c.path;
        EXPECT_EQ(error.message, c.message) << c.path;
        EXPECT_EQ(document.GetTimeline(), nullptr) << c.path;
    }
    RecordingDocument document;
    ErrorReport error;
    // Calls the JSON loader directly on a loose file, which gives the same bound with the word
    // "timeline" where the template case says "template".
    EXPECT_FALSE(document.LoadTimelineJson(PathFor("Large.json"), package, error));
    EXPECT_EQ(error.message, "The timeline is 600 MiB; a timeline may hold at most 512 MiB");
}

TEST_F(LoadingTest, ATemplateMakesAnUntitledDocument)
{
    ErrorReport error;
    auto document = Open(WriteTemplateFile("Plan.zelltemplate"), true, error);
    ASSERT_EQ(error.code, 0) << error.message;
    // The template's own path must not become the document's, or a save would go to the template.
    // Loading also leaves no undo step behind.
    EXPECT_TRUE(document->IsUntitled());
    EXPECT_EQ(document->GetFilePath(), "");
    EXPECT_FALSE(document->IsModified());
    EXPECT_FALSE(document->CanUndo());
}

TEST_F(LoadingTest, ATemplateWithoutRangePropertyIsRefused)
{
    auto metaTemplate = ZLTemplate::CreateDefault();
    auto root = metaTemplate->ToXml();
    // The element itself stays and only its children go, so the file is a valid template in every
    // other respect.
    if (auto* ranges = root->GetChild("RangeProperties")) {
        ranges->RemoveAllChildren();
    }
    std::string path = PathFor("NoRange.zelltemplate");
    ErrorReport error;
    // The XML document takes over the root here, so root must not be used afterwards.
    ASSERT_TRUE(FMLibrary::FMXmlDocument::Create(std::move(root))->SaveFile(path, error));
    RecordingDocument document(path, true, error);
    EXPECT_EQ(error.code, 4);
    EXPECT_EQ(document.GetTimeline(), nullptr);
    EXPECT_EQ(document.GetViewManager(), nullptr);
}

TEST_F(LoadingTest, AnIncompleteTemplateOffersItsStepsAndCompletesItsCreateStep)
{
    ErrorReport error;
    auto document = Open(WriteTemplateFile("Pm.zelltemplate", {"pm_create_timeline", "pm_add_employee"}), true, error);
    ASSERT_EQ(error.code, 0) << error.message;
    ZLTimeline* timeline = document->GetTimeline();
    // Both steps are offered, though opening the template already completes the create step. That
    // completion is also written to the preferences, where later documents find it.
    EXPECT_EQ(timeline->GetSuggestionCount(), 2);
    EXPECT_TRUE(timeline->IsSuggestionComplete("pm_create_timeline"));
    EXPECT_FALSE(timeline->IsSuggestionComplete("pm_add_employee"));
    EXPECT_EQ(ReadOnboardingStepsComplete(), "pm_create_timeline");
    // Suggestions made while loading do not make a new document modified.
    EXPECT_FALSE(document->IsModified());
}

TEST_F(LoadingTest, ACompletedTemplateOffersNothing)
{
    // Set before opening, because the load consults it. The names are in another order than in the
    // template, so the order must not matter.
    ZellTest::TestPreferences().SetValue("OnboardingStepsComplete",
                                         FMLibrary::FMData("pm_add_employee,pm_create_timeline"));
    ErrorReport error;
    auto document = Open(WriteTemplateFile("Pm.zelltemplate", {"pm_create_timeline", "pm_add_employee"}), true, error);
    ASSERT_EQ(error.code, 0) << error.message;
    EXPECT_EQ(document->GetTimeline()->GetSuggestionCount(), 0);
}

TEST_F(LoadingTest, TimelinesAndTemplatesLoadFromText)
{
    auto source = NewDocument();
    // Given no path, the contents come back as XML text, which can be loaded without a file in
    // between.
    const std::string timelineXml = source->DocumentContentsToSave("").text;
    bool ok = false;
    const std::string templateXml = gFileSystemDelegate->ReadFile(WriteTemplateFile("t.zelltemplate", {"a"}), ok);

    RecordingDocument timeline;
    ErrorReport error;
    ASSERT_TRUE(timeline.LoadTimelineXmlText(timelineXml, error)) << error.message;
    EXPECT_NE(timeline.GetViewManager(), nullptr);
    // Text has no path to remember, so the document counts as untitled.
    EXPECT_TRUE(timeline.IsUntitled());

    RecordingDocument fromTemplate;
    ASSERT_TRUE(fromTemplate.LoadTemplateXmlText(templateXml, error)) << error.message;
    EXPECT_TRUE(fromTemplate.GetTimeline()->HasSuggestion("a"));

    RecordingDocument broken;
    // The root element is never closed. The load has to return false, set a code and leave no
    // half-built timeline.
    EXPECT_FALSE(broken.LoadTimelineXmlText("<?xml version=\"1.0\"?>\n<Timeline>", error));
    EXPECT_NE(error.code, 0);
    EXPECT_EQ(broken.GetTimeline(), nullptr);
}

}
