/*
 * Exercises how a document reaches disk: as a zip package or XML file saved by the user, as a
 * numbered backup, and as an autosave. Each test builds a document, changes it inside an event
 * group, calls a save method, and then checks the return value, the ErrorReport and the bytes or
 * names left in the folder. The SavingTest fixture gives each test its own backup folder and
 * points the BackupDirectory preference there, so that preference, the file system delegate and
 * the safe-write fault hook are state the tests share and must put back. Return values follow one
 * pattern throughout: 0 for written, 1 for nothing to write, 2 for failed or refused. Package
 * contents are checked partly by a small zip directory reader written here, so entry order is seen
 * without unpacking.
 */
#include "DocumentFixture.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <deque>
#include <iterator>
#include <cstdint>

#include "Document/ZLDocumentJson.h"
#include "Library/FMData.h"
#include "Library/FMSafeFile.h"
#include "Library/FMStringUtilities.h"
#include "Library/FMZipArchive.h"
#include "Library/ZLMemoryUserPreferenceDelegate.h"
#include "Library/ZLStandardApplicationDelegate.h"
#include "Support/AccessList.h"
#include "Support/FileModes.h"
#include "Support/OrdinaryUser.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/ZLTimeline.h"

#include <json/json.h>

namespace {

using ZellTest::DocumentTest;
using ZellTest::RecordingDocument;

// Reads four bytes as a little-endian number, the byte order zip uses: 50 4b 05 06 gives
// 0x06054b50. Each char goes through uint8_t first, because a signed char of 0x80 or more would
// otherwise spread its sign bit over the higher bytes. The caller must make sure that at + 3 lies
// inside the string.
std::uint32_t Read32(const std::string& bytes, size_t at)
{
    return std::uint32_t(std::uint8_t(bytes[at])) | std::uint32_t(std::uint8_t(bytes[at + 1])) << 8 |
           std::uint32_t(std::uint8_t(bytes[at + 2])) << 16 | std::uint32_t(std::uint8_t(bytes[at + 3])) << 24;
}

// The two-byte counterpart of Read32, with the same byte order and the same duty on the caller to
// stay inside the string: 0d 00 gives 13.
std::uint16_t Read16(const std::string& bytes, size_t at)
{
    return std::uint16_t(std::uint8_t(bytes[at]) | std::uint8_t(bytes[at + 1]) << 8);
}

// The entry names of a zip archive in the order of its central directory.
std::vector<std::string> ZipEntryNames(const std::string& path)
{
    bool ok = false;
    std::string bytes = gFileSystemDelegate->ReadFile(path, ok);
    std::vector<std::string> names;
    // The end record of a zip takes 22 bytes when it carries no comment, so anything shorter holds
    // no directory. An unreadable file gives the same empty list, which makes the comparisons in
    // the tests fail rather than crash.
    if (!ok || bytes.size() < 22) {
        return names;
    }
    size_t end = bytes.size() - 22;
    // The end record may be followed by an archive comment, so its signature is searched for
    // backwards from the last place it could start. Testing end > 0 first keeps the unsigned index
    // from wrapping round.
    while (end > 0 && Read32(bytes, end) != 0x06054b50) {
        --end;
    }
    // In the end record, offset 10 holds the total number of entries and offset 16 the place where
    // the central directory starts.
    size_t count = Read16(bytes, end + 10);
    size_t at = Read32(bytes, end + 16);
    // A directory header has 46 fixed bytes before its name. The walk ends at the stated count, or
    // earlier when a header would not fit or does not begin with its signature, so a wrong count
    // cannot lead it past the end of the bytes.
    for (size_t i = 0; i < count && at + 46 <= bytes.size() && Read32(bytes, at) == 0x02014b50; ++i) {
        size_t nameLength = Read16(bytes, at + 28);
        names.push_back(bytes.substr(at + 46, nameLength));
        // Name, extra field and entry comment follow the fixed part, and their lengths stand at
        // offsets 28, 30 and 32. An entry "timeline.json" without the other two moves on by 46 +
        // 13 = 59 bytes.
        at += 46 + nameLength + Read16(bytes, at + 30) + Read16(bytes, at + 32);
    }
    return names;
}

// Adds a backup folder to the document fixture, with helpers to make a change, plant old backup
// files and work out the names a document will give its backups.
class SavingTest : public DocumentTest {
protected:
    void SetUp() override
    {
        // MakeBackupFolder builds on the inherited folder and on the test preferences, so the base
        // fixture is set up first.
        DocumentTest::SetUp();
        backups = MakeBackupFolder();
    }

    // Creates the folder and makes it the user's chosen one through the preference. Without the
    // preference, backups would go to the standard application folder and the listings in these
    // tests would miss them.
    std::string MakeBackupFolder()
    {
        std::string path = folder + "/Backups";
        gFileSystemDelegate->CreateDirectories(path);
        ZellTest::TestPreferences().SetValue("BackupDirectory", FMLibrary::FMData(path));
        return path;
    }

    // One undoable change, as a user operation makes it.
    static void Change(RecordingDocument& document, const std::string& name = "Changed")
    {
        // The group closes when it goes out of scope at the end of the function, after the name is
        // set. Callers can therefore ask for a backup or an undo right after Change returns.
        auto group = document.OpenEventGroup();
        document.GetMetaTemplate()->SetName(name);
    }

    // Plants a file in the backup folder by name alone; its content is no real timeline, so only
    // its name can matter to the numbering. A failed ASSERT here returns from Touch, not from the
    // test that called it.
    void Touch(const std::string& name) { ASSERT_TRUE(gFileSystemDelegate->WriteFile(backups + "/" + name, "old")); }

    // Gives every name in the backup folder, other documents' files included. Tests compare the
    // result with sorted lists, so they count on its being in name order.
    std::vector<std::string> Backups() { return gFileSystemDelegate->ListFilesMatching(backups, "*"); }

    // The name the document's backup of the number has in its own series: the name of its next
    // backup, with the number put in.
    static std::string OwnBackup(RecordingDocument& document, const std::string& number)
    {
        const std::string next = FMLibrary::GetLastPathComponent(document.GetBackupPath());
        // The position just after the last "_AutoBackup", where the number begins. Searching from
        // the end keeps a document whose own name contains that text from being cut too early.
        const size_t digits = next.rfind("_AutoBackup") + std::string("_AutoBackup").size();
        // The old digits are dropped and the given text put in their place: a next name ending in
        // "_AutoBackup3.zellzip" with number 13 becomes one ending in "_AutoBackup13.zellzip".
        // This needs a character after the digits, and even an untitled document's name has one,
        // its closing dot.
        return next.substr(0, digits) + number + next.substr(next.find_first_not_of("0123456789", digits));
    }
    static std::string OwnBackup(RecordingDocument& document, int number)
    {
        return OwnBackup(document, std::to_string(number));
    }

    // Fails the test without ending it when the file cannot be read, so a check for an empty text
    // still tells an empty file from a missing one.
    std::string ReadText(const std::string& path)
    {
        bool ok = false;
        std::string text = gFileSystemDelegate->ReadFile(path, ok);
        EXPECT_TRUE(ok) << path;
        return text;
    }

    // Full path of this test's backup folder without a closing slash, set in SetUp; users of it
    // add the "/" themselves.
    std::string backups;
};

TEST_F(SavingTest, APackageHoldsTheStyledTimelineJsonAtItsTopLevel)
{
    auto document = NewDocument();
    std::string path = PathFor("Plan.zellzip");
    ErrorReport error;
    ASSERT_EQ(document->SaveAs(path, path, error), 0) << error.message;
    // Comparing with a list of exactly one name also rules out any further entry and any folder in
    // front of the name.
    EXPECT_EQ(ZipEntryNames(path), std::vector<std::string>{"timeline.json"});
    EXPECT_FALSE(document->IsModified());

    std::string unpacked = PathFor("unpacked");
    ASSERT_EQ(FMLibrary::ExtractZipFile(path, unpacked), FMLibrary::FMUnzipResult::Unpacked);
    std::string text = ReadText(unpacked + "/timeline.json");
    // The package must hold the very text that the timeline gives for this path, and the save must
    // leave the same text in the document's own JSON file.
    EXPECT_EQ(text, StyledJsonText(document->GetTimeline()->ToJson(path)));
    EXPECT_EQ(text, ReadText(document->TimelineJsonPath()));
    EXPECT_NE(text.find("\n   \""), std::string::npos) << "three blanks of indentation";
}

// Reals go out as the shortest text that reads back as the same double: a share stored from
// "0.3" is written "0.3", and no value, nor its kind, changes on the way.
TEST(StyledJsonText, WritesEachRealAsItsShortestTextAndKeepsEveryValue)
{
    Json::Value json(Json::objectValue);
    // Each value guards one risk: 0.1 + 0.2 needs 17 digits, 2.0 could turn into a whole number,
    // -0.0 could lose its sign, and 5e-324 is the smallest double there is.
    const double reals[] = {0.3, 0.1 + 0.2, 2.0, -0.0, 1e300, 5e-324, -1.5e-7, 123456789.125};
    for (double real : reals) {
        json["reals"].append(real);
    }
    // A string that looks like a real, with a quote inside, so that a shortening step that mistook
    // text for numbers, or took the escaped quote for the end of the string, would be caught.
    json["text"] = "0.29999999999999999 \" 0.1";
    json["whole"] = Json::Int64(12345678901234);
    const std::string text = StyledJsonText(json);
    // The comma is part of the check: it shows that the number ends there, which
    // "0.30000000000000004" would not satisfy. It is there because further elements follow in the
    // array.
    EXPECT_NE(text.find("0.3,"), std::string::npos) << text;
    EXPECT_NE(text.find("0.30000000000000004"), std::string::npos) << text;
    EXPECT_NE(text.find("2.0,"), std::string::npos) << text;
    EXPECT_NE(text.find("\"0.29999999999999999 \\\" 0.1\""), std::string::npos) << "strings stay as they are";

    Json::Value back;
    ASSERT_TRUE(ParseJsonText(text, back));
    ASSERT_EQ(back["reals"].size(), std::size(reals));
    for (Json::ArrayIndex i = 0; i < back["reals"].size(); ++i) {
        // A real written as "2" would be read back as an integer, so the kind is checked apart
        // from the value.
        EXPECT_EQ(back["reals"][i].type(), Json::realValue) << reals[i];
        // -0.0 and 0.0 compare equal, so the equality below cannot see a lost sign.
        EXPECT_EQ(std::signbit(back["reals"][i].asDouble()), std::signbit(reals[i]));
        EXPECT_EQ(back["reals"][i].asDouble(), reals[i]);
    }
    EXPECT_EQ(back["text"], json["text"]);
    EXPECT_EQ(back["whole"].asInt64(), 12345678901234);
    // Writing what was read must give the same text again, or a file would change by merely being
    // opened and saved.
    EXPECT_EQ(StyledJsonText(back), text);
}

// The two events carry four attachments between them: two files that exist, one that does not, and
// a second reference to plan.pdf. The package should hold each existing file once.
TEST_F(SavingTest, APackageListsEachAttachedFileThatIsThereOnceBeforeTheJson)
{
    auto document = NewDocument();
    const std::string workingFolder = document->GetWorkingFolder();
    ASSERT_TRUE(gFileSystemDelegate->WriteFile(workingFolder + "/plan.pdf", "pdf bytes"));
    ASSERT_TRUE(gFileSystemDelegate->WriteFile(workingFolder + "/notes.txt", "notes"));
    {
        auto group = document->OpenEventGroup();
        ZLEvent* first = ZellTest::AddEvent(*document, "First", 0);
        ZLEvent* second = ZellTest::AddEvent(*document, "Second", 86400);
        // No file is written for "missing.pdf", so the save must pass over it and still return 0.
        for (const char* name : {"plan.pdf", "missing.pdf", "notes.txt"}) {
            auto attachment = ZLAttachment_Auto::Create(FMLibrary::Guid::NewGuid(), name, name, "");
            attachment->SetFolder(workingFolder);
            first->AddAttachment(std::move(attachment));
        }
        // Another attachment with its own id and title but the same file name and folder; one copy
        // of the file must serve both.
        auto shared = ZLAttachment_Auto::Create(FMLibrary::Guid::NewGuid(), "plan.pdf", "Plan again", "");
        shared->SetFolder(workingFolder);
        second->AddAttachment(std::move(shared));
    }
    std::string path = PathFor("Attached.zellzip");
    ErrorReport error;
    ASSERT_EQ(document->SaveAs(path, path, error), 0) << error.message;
    std::vector<std::string> entries = ZipEntryNames(path);
    // plan.pdf, notes.txt and timeline.json. The JSON must come last, while the order of the two
    // files is left open.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries.back(), "timeline.json");
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "plan.pdf"), 1);
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "notes.txt"), 1);

    // Opened again, the files are back in the new document's own folder.
    auto reopened = Open(path, false, error);
    ASSERT_EQ(error.code, 0) << error.message;
    EXPECT_EQ(ReadText(reopened->GetWorkingFolder() + "/plan.pdf"), "pdf bytes");
    EXPECT_EQ(reopened->GetTimeline()->GetEvents().size(), 2u);
}

// Guards the round trip: whatever opening loses or alters would show as a difference between the
// JSON of the first package and that of the second.
TEST_F(SavingTest, APackageReopensAndSavesTheSameJson)
{
    auto document = NewDocument();
    std::string first = PathFor("First.zellzip");
    ErrorReport error;
    ASSERT_EQ(document->SaveAs(first, first, error), 0);
    auto reopened = Open(first, false, error);
    ASSERT_EQ(error.code, 0) << error.message;
    std::string second = PathFor("First Copy.zellzip");
    ASSERT_EQ(reopened->WriteTimelineFile(second, error), 0);
    std::string a = PathFor("a");
    std::string b = PathFor("b");
    // The JSON texts are compared, not the archives, since a zip also records things such as entry
    // times that may differ between two equal timelines.
    ASSERT_EQ(FMLibrary::ExtractZipFile(first, a), FMLibrary::FMUnzipResult::Unpacked);
    ASSERT_EQ(FMLibrary::ExtractZipFile(second, b), FMLibrary::FMUnzipResult::Unpacked);
    EXPECT_EQ(ReadText(a + "/timeline.json"), ReadText(b + "/timeline.json"));
}

TEST_F(SavingTest, XmlTargetsGetTheCurrentXml)
{
    auto document = NewDocument();
    for (const char* name : {"Plan.zell2", "Plan.zellxml"}) {
        ErrorReport error;
        ASSERT_EQ(document->WriteTimelineFile(PathFor(name), error), 0) << error.message;
        std::string text = ReadText(PathFor(name));
        // rfind with start position 0 can match only at the very beginning, so this is a test of
        // the prefix.
        EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u) << name;
        EXPECT_EQ(text, document->DocumentContentsToSave(document->GetFilePath()).text) << name;
    }
    // Contents can also be made for an empty path, as a document without a file has.
    EXPECT_EQ(document->DocumentContentsToSave("").code, 0);
}

// XML cannot carry every byte. Text it can carry (tab, line feed, carriage return, the
// printable characters, UTF-8, blanks alone) comes back from the saved file as it was; for
// another control character (DEL included) or broken UTF-8 the save is refused and the earlier
// file stays. A saved file always opens.
TEST_F(SavingTest, EveryByteOfATitleComesBackFromXmlOrTheEarlierFileStays)
{
    auto document = NewDocument();
    // The ids start out as placeholders and are filled in when the events are added, so that each
    // title can be looked up by its event after reopening.
    std::vector<std::pair<FMLibrary::Guid, std::string>> titles;
    std::vector<std::string> unstorable;
    for (int byte = 0; byte < 256; ++byte) {
        // Building the middle from a count and a char keeps the zero byte, which a C string would
        // end at; every title here is three bytes long.
        const std::string title = "a" + std::string(1, static_cast<char>(byte)) + "z";
        // This takes in 3 + 95 = 98 bytes and leaves 158 to be refused. Bytes from 0x80 up are
        // among the latter because one alone between "a" and "z" is not valid UTF-8.
        const bool storable = byte == '\t' || byte == '\n' || byte == '\r' || (byte >= 0x20 && byte < 0x7F);
        if (storable) {
            titles.emplace_back(FMLibrary::Guid(), title);
        } else {
            unstorable.push_back(title);
        }
    }
    // Titles of blanks alone could be dropped as mere layout, and an XML parser turns a raw
    // carriage return into a line feed, so both must be written in a way that survives reading.
    // The others cover UTF-8 of two, three and four bytes and the characters XML reserves.
    for (const char* title : {" ", "\t", "\r\n", "\r", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "&<>\"'"}) {
        titles.emplace_back(FMLibrary::Guid(), title);
    }
    {
        auto group = document->OpenEventGroup();
        // The binding is a reference, so the id assigned here lands in the list itself.
        for (auto& [id, title] : titles) {
            id = ZellTest::AddEvent(*document, title, 0)->GetId();
        }
    }
    const std::string path = PathFor("Plan.zell2");
    ErrorReport error;
    ASSERT_EQ(document->SaveAs(path, path, error), 0) << error.message;
    ErrorReport opening;
    auto reopened = Open(path, false, opening);
    ASSERT_EQ(opening.code, 0) << opening.message;
    for (const auto& [id, title] : titles) {
        ASSERT_NE(reopened->GetTimeline()->GetEvent(id), nullptr);
        // For a title of one character, title[1] is the string's closing null, so the message
        // shows 0 in that case.
        EXPECT_EQ(reopened->GetTimeline()->GetEvent(id)->GetTitle(), title) << int(static_cast<unsigned char>(title[1]));
    }

    // A second document with a file already saved gives the refused saves something to leave
    // untouched.
    auto small = NewDocument();
    ZLEvent* event = nullptr;
    {
        auto group = small->OpenEventGroup();
        event = ZellTest::AddEvent(*small, "kept", 0);
    }
    const std::string smallPath = PathFor("Small.zell2");
    ASSERT_EQ(small->SaveAs(smallPath, smallPath, error), 0) << error.message;
    const std::string saved = ReadText(smallPath);
    // Each round replaces the title of the same event, so every bad title is tried alone and one
    // refusal cannot hide behind another.
    for (const std::string& title : unstorable) {
        {
            auto group = small->OpenEventGroup();
            event->SetTitle(title);
        }
        ErrorReport refused;
        EXPECT_EQ(small->Save(refused), 2) << int(static_cast<unsigned char>(title[1]));
        EXPECT_EQ(refused.code, 7);
        // The details name where in the timeline the text stands, which lets a user find it, since
        // the text itself may not be printable.
        EXPECT_EQ(refused.details, std::vector<std::string>{"In Timeline > Events > Event > Title"});
        EXPECT_TRUE(small->IsModified());
    }
    EXPECT_EQ(ReadText(smallPath), saved) << "the earlier file stays";
}

// XML holds no attached files or images: the save goes ahead and names each one it left out.
TEST_F(SavingTest, AnXmlSaveNamesEachAttachedFileAndImageItLeftOut)
{
    auto document = NewDocument();
    {
        auto group = document->OpenEventGroup();
        ZLEvent* first = ZellTest::AddEvent(*document, "First", 0);
        ZLEvent* second = ZellTest::AddEvent(*document, "Second", 86400);
        for (const char* name : {"plan.pdf", "notes.txt"}) {
            first->AddAttachment(ZLAttachment_Auto::Create(FMLibrary::Guid::NewGuid(), name, name, ""));
        }
        // The second reference to plan.pdf must not give a second line in the report.
        second->AddAttachment(ZLAttachment_Auto::Create(FMLibrary::Guid::NewGuid(), "plan.pdf", "Again", ""));
        second->SetImage(ZLAttachment_Auto::Create(FMLibrary::Guid::NewGuid(), "photo.png", "Photo", ""));
    }
    const std::string path = PathFor("Plan.zell2");
    ErrorReport error;
    ASSERT_EQ(document->SaveAs(path, path, error), 0) << error.message;
    // The save succeeds with code 0 although details is not empty, so a caller that looks only at
    // the code would miss what was left out.
    EXPECT_EQ(error.code, 0);
    std::vector<std::string> details = error.details;
    // The test fixes which lines are reported but not their order, so they are sorted before
    // comparing.
    std::sort(details.begin(), details.end());
    EXPECT_EQ(details, (std::vector<std::string>{"Attached file left out of the XML file: notes.txt",
                                                 "Attached file left out of the XML file: plan.pdf",
                                                 "Image left out of the XML file: photo.png"}));
    EXPECT_EQ(ReadText(path), document->DocumentContentsToSave(path).text) << "the file is written as before";

    // A fresh report, so that the lines from the XML save cannot be mistaken for those of the
    // package.
    ErrorReport packaged;
    ASSERT_EQ(document->SaveAs(PathFor("Plan.zellzip"), PathFor("Plan.zellzip"), packaged), 0);
    EXPECT_TRUE(packaged.details.empty());
}

TEST_F(SavingTest, AFailedWriteFailsAndKeepsTheEarlierFile)
{
    auto document = NewDocument();
    std::string path = PathFor("Plan.zellzip");
    ErrorReport error;
    ASSERT_EQ(document->SaveAs(path, path, error), 0);
    std::string before = ReadText(path);
    std::vector<std::string> filesBefore = gFileSystemDelegate->ListFilesMatching(folder, "*");
    Change(*document);

    // The hook is asked at each step of a safe write; a value other than 0 makes that step fail
    // with it as the errno. Here only the Write step fails, after the earlier steps have gone
    // ahead, which is when a temporary file could be left behind.
    FMLibrary::SetSafeWriteFaultHook([](FMLibrary::FMSafeWriteStep step) {
        return step == FMLibrary::FMSafeWriteStep::Write ? 28 /* ENOSPC */ : 0;
    });
    ErrorReport failed;
    int result = document->Save(failed);
    // The hook is global, so it is taken away before any check; otherwise a later write, even in
    // another test, would fail too.
    FMLibrary::SetSafeWriteFaultHook({});
    EXPECT_EQ(result, 2);
    EXPECT_EQ(failed.code, 7);
    EXPECT_EQ(failed.message, "The timeline cannot be written: No space left on device");
    EXPECT_TRUE(document->IsModified());
    EXPECT_EQ(ReadText(path), before);
    // Comparing the whole listing with the one taken before the save shows up any stray file,
    // whatever its name.
    EXPECT_EQ(gFileSystemDelegate->ListFilesMatching(folder, "*"), filesBefore) << "no temporary file is left";
}

TEST_F(SavingTest, AnArchiveThatCannotBeWrittenIsCode8)
{
    auto document = NewDocument();
    ErrorReport error;
    // The parent folder does not exist, so the archive cannot even be started. That gives code 8,
    // while the failed Write step in the test above gives 7; the message has the same form in
    // both.
    std::string path = PathFor("no such folder/Plan.zellzip");
    EXPECT_EQ(document->SaveAs(path, path, error), 2);
    EXPECT_EQ(error.code, 8);
    EXPECT_EQ(error.message, "The timeline cannot be written: No such file or directory");
}

// Checks that the limits for reading packages also bind the writer: a package that could not be
// opened again is refused, and the earlier one stays.
TEST_F(SavingTest, APackageItsReaderWouldRefuseIsNotWrittenAndSaysWhy)
{
    auto document = NewDocument();
    std::string path = PathFor("Plan.zellzip");
    ErrorReport error;
    ASSERT_EQ(document->SaveAs(path, path, error), 0);
    const std::string before = ReadText(path);
    ZLEvent* event = ZellTest::AddEvent(*document, "Survey", 0);
    const std::string zeros = PathFor("zeros.bin");
    // 3 << 20 is 3,145,728 bytes, three times the 1 << 20 set as minimumBudget below. Zeros
    // compress to very little, so the size of the finished archive alone would not show the
    // trouble.
    ASSERT_TRUE(gFileSystemDelegate->WriteFile(zeros, std::string(3 << 20, '\0')));
    ASSERT_TRUE(document->AddAttachment(event->GetId().ToString(), zeros, "Zeros"));

    // Puts the standard limits back when the test ends, also when an ASSERT leaves it early; the
    // file system object is shared with other tests.
    struct LimitsReset {
        ~LimitsReset() { ZellTest::TestFileSystem().SetArchiveLimits(FMLibrary::FMZipLimits()); }
    } reset;
    FMLibrary::FMZipLimits small;
    small.minimumBudget = 1 << 20;
    ZellTest::TestFileSystem().SetArchiveLimits(small);
    ErrorReport refused;
    EXPECT_EQ(document->Save(refused), 2);
    EXPECT_EQ(refused.code, 8);
    EXPECT_NE(refused.message.find("too large to be kept in one package"), std::string::npos) << refused.message;
    EXPECT_TRUE(document->IsModified());
    EXPECT_EQ(ReadText(path), before);

    // Under the limits it was written with, the package opens again.
    ZellTest::TestFileSystem().SetArchiveLimits(FMLibrary::FMZipLimits());
    // The same document, refused a moment ago, is saved under the standard limits, which shows
    // that the refusal did no lasting harm to it.
    ErrorReport saved;
    ASSERT_EQ(document->Save(saved), 0) << saved.message;
    ErrorReport opened;
    RecordingDocument reopened(path, false, opened);
    EXPECT_EQ(opened.code, 0) << opened.message;
}

TEST_F(SavingTest, ATimelineItsReaderWouldRefuseIsWrittenInNeitherForm)
{
    auto document = NewDocument();
    // The two lists go in step: before[i] holds the bytes of paths[i] from a save that succeeded.
    std::vector<std::string> paths = {PathFor("Plan.zellzip"), PathFor("Plan.zell2")};
    std::vector<std::string> before;
    for (const std::string& path : paths) {
        ErrorReport error;
        ASSERT_EQ(document->WriteTimelineFile(path, error), 0) << error.message;
        before.push_back(ReadText(path));
    }
    // 17 << 20 is 17,825,792 characters, one MiB past the largest text allowed.
    ZellTest::AddEvent(*document, std::string(std::size_t(17) << 20, 'x'), 0);
    for (std::size_t index = 0; index < paths.size(); ++index) {
        ErrorReport refused;
        EXPECT_EQ(document->WriteTimelineFile(paths[index], refused), 2) << paths[index];
        // Both forms report the same code and message here, unlike write failures, where the code
        // is 7 or 8.
        EXPECT_EQ(refused.code, ErrorReport::kPastBound) << paths[index];
        EXPECT_EQ(refused.message, "The timeline holds a text of 17 MiB; one text may hold at most 16 MiB");
        EXPECT_EQ(ReadText(paths[index]), before[index]);
    }
}

TEST_F(SavingTest, BackupNumbersFollowTheHighest)
{
    auto document = NewDocument();
    document->SetFilePath(PathFor("Plan.zellzip"));
    Change(*document);
    // Only the first two count for Plan.zellzip, so the next number is 12 + 1 = 13. The 40 belongs
    // to another name and the 50 to another format. The gap between 3 and 12 is not filled.
    Touch("Plan_AutoBackup3.zellzip");
    Touch("Plan_AutoBackup12.zellzip");
    Touch("Other_AutoBackup40.zellzip");
    Touch("Plan_AutoBackup50.zell2");
    const std::string expected = OwnBackup(*document, 13);
    ErrorReport error;
    EXPECT_EQ(document->SaveBackup(error), 0) << error.message;
    EXPECT_EQ(ZipEntryNames(backups + "/" + expected), std::vector<std::string>{"timeline.json"});
    // Four planted files and the new one; five are too few for any to be removed.
    EXPECT_EQ(Backups().size(), 5u);
    EXPECT_TRUE(document->IsModified()) << "a backup does not count as saving";
}

TEST_F(SavingTest, TheTenthBackupMakesRoomOnlyAfterTheNewOneIsWritten)
{
    auto document = NewDocument();
    document->SetFilePath(PathFor("Plan.zellzip"));
    Change(*document);
    // Ten backups in the document's own series, numbered 1 to 10. The new one becomes 11 and
    // number 1 has to go, which leaves ten again.
    for (int i = 1; i <= 10; ++i) {
        Touch(OwnBackup(*document, i));
    }
    ErrorReport error;
    ASSERT_EQ(document->SaveBackup(error), 0);
    EXPECT_FALSE(gFileSystemDelegate->FileExists(backups + "/" + OwnBackup(*document, 1)));
    EXPECT_TRUE(gFileSystemDelegate->FileExists(backups + "/" + OwnBackup(*document, 11)));
    EXPECT_EQ(Backups().size(), 10u);

    // A write that fails removes nothing.
    FMLibrary::SetSafeWriteFaultHook([](FMLibrary::FMSafeWriteStep) { return 28; });
    ErrorReport failed;
    EXPECT_EQ(document->SaveBackup(failed), 2);
    FMLibrary::SetSafeWriteFaultHook({});
    EXPECT_TRUE(gFileSystemDelegate->FileExists(backups + "/" + OwnBackup(*document, 2)));
    EXPECT_EQ(Backups().size(), 10u);
}

TEST_F(SavingTest, ABackupNameWithoutDigitsCountsAsZeroAndGoesFirst)
{
    auto document = NewDocument();
    document->SetFilePath(PathFor("Plan.zellzip"));
    Change(*document);
    // Together with numbers 1 to 9 this makes ten files. Counted as zero, the "X" one ranks below
    // 1, so it is the one removed when number 10 is written.
    Touch(OwnBackup(*document, "X"));
    for (int i = 1; i <= 9; ++i) {
        Touch(OwnBackup(*document, i));
    }
    ErrorReport error;
    ASSERT_EQ(document->SaveBackup(error), 0);
    EXPECT_FALSE(gFileSystemDelegate->FileExists(backups + "/" + OwnBackup(*document, "X")));
    EXPECT_TRUE(gFileSystemDelegate->FileExists(backups + "/" + OwnBackup(*document, 1)));
    EXPECT_TRUE(gFileSystemDelegate->FileExists(backups + "/" + OwnBackup(*document, 10)));
}

TEST_F(SavingTest, NamesAreMatchedLiterallyAndFormatsKeepTheirOwnNumbers)
{
    // A document's file name, a backup already in the folder, and the name its next backup should
    // get, in which "*" stands for the tag. In the second case a "." read as a pattern would match
    // the "X" and give 8; taken literally it finds nothing and gives 1.
    struct Case {
        const char* document;
        const char* existing;
        const char* expected;
    } cases[] = {
        {"Plan (v2).zellzip", "Plan (v2)_AutoBackup4.zellzip", "Plan (v2) *_AutoBackup5.zellzip"},
        {"a.b.zellzip", "aXb_AutoBackup7.zellzip", "a.b *_AutoBackup1.zellzip"},
        {"Plan.zell2", "Plan_AutoBackup9.zellzip", "Plan *_AutoBackup1.zell2"},
        {"[x]+.vornex", "[x]+_AutoBackup2.vornex", "[x]+ *_AutoBackup3.vornex"},
    };
    std::string xmlBackup;
    for (const Case& c : cases) {
        auto document = NewDocument();
        document->SetFilePath(PathFor(c.document));
        Change(*document);
        Touch(c.existing);
        // Asked after the old backup is planted, because the number comes from the folder, and
        // before saving, because afterwards the answer would be the next name.
        const std::string backup = document->GetBackupPath();
        ErrorReport error;
        EXPECT_EQ(document->SaveBackup(error), 0) << c.document;
        EXPECT_TRUE(gFileSystemDelegate->FileExists(backup)) << c.document;
        // The name, the tag of the document's path in place of the "*", and the number.
        const std::string expected = c.expected;
        const std::string name = FMLibrary::GetLastPathComponent(backup);
        // For "Plan (v2) *_AutoBackup5.zellzip" this is 10: the first ten characters must begin
        // the name, and what follows the "*" must be its end, from "_AutoBackup" on. The tag
        // between them is left unchecked.
        const size_t tag = expected.find('*');
        EXPECT_EQ(name.substr(0, tag), expected.substr(0, tag)) << c.document;
        EXPECT_EQ(name.substr(name.find("_AutoBackup")), expected.substr(tag + 1)) << c.document;
        if (name.ends_with(".zell2")) {
            xmlBackup = backup;
        }
    }
    // The backup of a .zell2 document must itself be XML, not a package under an XML name.
    std::string xml = ReadText(xmlBackup);
    EXPECT_EQ(xml.rfind("<?xml", 0), 0u);
}

TEST_F(SavingTest, OnlyAChangeThatStaysWritesABackup)
{
    auto document = NewDocument();
    document->SetFilePath(PathFor("Plan.zellzip"));
    ErrorReport error;
    EXPECT_EQ(document->SaveBackup(error), 1) << "no change";

    Change(*document);
    // The undo takes back the only change, so the document is again as it was and nothing needs a
    // backup.
    document->Undo();
    EXPECT_EQ(document->SaveBackup(error), 1) << "a change undone";

    // Being marked as modified is not enough: the backup depends on a change in the undo history.
    document->SetModified();
    EXPECT_EQ(document->SaveBackup(error), 1) << "a change without undo item";
    EXPECT_TRUE(Backups().empty());

    // Redo brings the undone change back, and with it the reason for a backup. It gets number 1,
    // so the refused attempts above used up no number.
    document->Redo();
    const std::string expected = OwnBackup(*document, 1);
    EXPECT_EQ(document->SaveBackup(error), 0);
    EXPECT_EQ(Backups(), std::vector<std::string>{expected});
}

TEST_F(SavingTest, NeverSavedDocumentsBackUpUnderNamesOfTheirOwn)
{
    auto first = NewDocument();
    auto second = NewDocument();
    Change(*first);
    Change(*second);
    ErrorReport error;
    ASSERT_EQ(first->SaveBackup(error), 0);
    ASSERT_EQ(second->SaveBackup(error), 0);
    // Without a file path the document's unique id keeps the names apart, and the name ends in a
    // bare dot because there is no extension to take over. The content is a package all the same.
    const std::string firstName = "Untitled " + first->GetUniqueId() + "_AutoBackup1.";
    const std::string secondName = "Untitled " + second->GetUniqueId() + "_AutoBackup1.";
    std::vector<std::string> expected{firstName, secondName};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Backups(), expected);
    EXPECT_EQ(ZipEntryNames(backups + "/" + firstName), std::vector<std::string>{"timeline.json"});
}

// Ten backups of other documents, whose names a "*" or a longer name would take in, stay.
TEST_F(SavingTest, BackupsOfOneDocumentNeverTouchAnothers)
{
    // Thirty files in three series of ten, each full enough to lose its oldest if a new backup
    // were counted into it. "AB" would match "A*" as a wildcard, the second series begins like a
    // backup of Plan, and the third has no name before "_AutoBackup".
    for (int i = 1; i <= 10; ++i) {
        Touch("AB_AutoBackup" + std::to_string(i) + ".zellzip");
        Touch("Plan_AutoBackup1_AutoBackup" + std::to_string(i) + ".zellzip");
        Touch("_AutoBackup" + std::to_string(i) + ".");
    }
    const std::vector<std::string> others = Backups();
    std::vector<std::string> own;
    for (const char* name : {"A*.zellzip", "Plan.zellzip"}) {
        auto document = NewDocument();
        document->SetFilePath(PathFor(name));
        Change(*document);
        own.push_back(OwnBackup(*document, 1));
        ErrorReport error;
        ASSERT_EQ(document->SaveBackup(error), 0) << name;
    }
    auto untitled = NewDocument();
    Change(*untitled);
    ErrorReport error;
    ASSERT_EQ(untitled->SaveBackup(error), 0);

    for (const std::string& name : others) {
        EXPECT_TRUE(gFileSystemDelegate->FileExists(backups + "/" + name)) << name;
    }
    for (const std::string& name : own) {
        EXPECT_TRUE(gFileSystemDelegate->FileExists(backups + "/" + name)) << name;
    }
    // Thirty planted files plus one backup each for "A*", "Plan" and the untitled document.
    EXPECT_EQ(Backups().size(), others.size() + 3);
}

TEST_F(SavingTest, AnEmptyBackupPreferenceMeansTheStandardFolder)
{
    // Overrides the folder that SetUp chose; an empty value has to be treated as no choice.
    ZellTest::TestPreferences().SetValue("BackupDirectory", FMLibrary::FMData(""));
    auto document = NewDocument();
    document->SetFilePath(PathFor("Plan.zellzip"));
    EXPECT_EQ(gFileSystemDelegate->GetParentPath(document->GetBackupPath()),
              gFileSystemDelegate->GetAppSupportSubdirectory("Backup", true));
}

// Two timelines of one name in two folders (each book's "Timeline.zellzip") keep backups of
// their own: backups of one never rotate the other's only one away, and the same file finds
// its own again. Backups named before timelines were told apart stay, and the numbers go on
// above theirs.
TEST_F(SavingTest, TimelinesOfOneNameInTwoFoldersKeepBackupsOfTheirOwn)
{
    // A backup without a tag. It belongs to neither timeline for removal, but both start counting
    // above it, at 5.
    Touch("Timeline_AutoBackup4.zellzip");
    auto first = NewDocument();
    first->SetFilePath(PathFor("Book one/Timeline.zellzip"));
    auto second = NewDocument();
    second->SetFilePath(PathFor("Book two/Timeline.zellzip"));
    Change(*first);
    Change(*second);
    ErrorReport error;
    // Taken before saving, since GetBackupPath names the next backup and moves on once this one
    // exists.
    const std::string firstBackup = first->GetBackupPath();
    ASSERT_EQ(first->SaveBackup(error), 0) << error.message;
    std::vector<std::string> secondBackups;
    // Eleven backups get the numbers 5 to 15. The eleventh is one more than a series keeps, so
    // number 5 goes.
    for (int i = 0; i < 11; ++i) {
        secondBackups.push_back(second->GetBackupPath());
        ASSERT_EQ(second->SaveBackup(error), 0) << error.message;
    }

    EXPECT_TRUE(gFileSystemDelegate->FileExists(firstBackup));
    EXPECT_TRUE(gFileSystemDelegate->FileExists(backups + "/Timeline_AutoBackup4.zellzip"));
    EXPECT_FALSE(gFileSystemDelegate->FileExists(secondBackups.front())) << "the second's own oldest goes";
    for (size_t i = 1; i < secondBackups.size(); ++i) {
        EXPECT_TRUE(gFileSystemDelegate->FileExists(secondBackups[i])) << secondBackups[i];
    }
    // The untagged one, the first timeline's single backup and ten of the second's.
    EXPECT_EQ(Backups().size(), 12u);
    for (const std::string& backup : {firstBackup, secondBackups.front()}) {
        EXPECT_TRUE(FMLibrary::GetLastPathComponent(backup).starts_with("Timeline ")) << backup;
        EXPECT_TRUE(backup.ends_with("_AutoBackup5.zellzip")) << backup;
    }
    EXPECT_NE(firstBackup, secondBackups.front());
    EXPECT_TRUE(secondBackups.back().ends_with("_AutoBackup15.zellzip"));

    // A new document object given the first path must arrive at the same tag. Its next number is
    // 6, so the second timeline's backups up to 15 do not count for it.
    auto reopened = NewDocument();
    reopened->SetFilePath(PathFor("Book one/Timeline.zellzip"));
    EXPECT_EQ(reopened->GetBackupPath(), backups + "/" + OwnBackup(*first, 6));
}

// A backup that cannot be written leaves the save it follows as it was; the log tells, with
// the system's reason, that there is no new backup to count on.
TEST_F(SavingTest, ABackupThatCannotBeWrittenIsToldWithTheSystemsReason)
{
    const struct {
        const char* what;
        bool readOnlyFolder;
        const char* reason;
    } cases[] = {
        {"a full disk", false, "No space left on device"},
        {"a backup folder its user may not write in", true, "Permission denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The whole attempt is one callable, so that it can run either directly or as an ordinary
        // user.
        const auto backUp = [&] {
            const ZellTest::FreshAppFolders own(PathFor("home"));
            auto document = NewDocument();
            document->SetFilePath(PathFor("Plan.zellzip"));
            Change(*document);
            if (c.readOnlyFolder) {
                ::chmod(backups.c_str(), 0555);
            } else {
                FMLibrary::SetSafeWriteFaultHook(
                    [](FMLibrary::FMSafeWriteStep step) { return step == FMLibrary::FMSafeWriteStep::Write ? ENOSPC : 0; });
            }
            // Cleared after the document is set up, so that the comparison below sees just what
            // SaveBackup logs.
            ZellTest::TestApplication().ClearLoggedLines();
            ErrorReport error;
            EXPECT_EQ(document->SaveBackup(error), 2);
            // Both causes of failure are undone whichever one was used, so the next case starts
            // with a writable folder and working writes.
            FMLibrary::SetSafeWriteFaultHook({});
            ::chmod(backups.c_str(), 0755);
            EXPECT_EQ(ZellTest::TestApplication().GetLoggedLines(),
                      std::deque<std::string>{std::string("The timeline was saved without a new backup: ") + c.reason});
            EXPECT_TRUE(Backups().empty());
        };
        // Root may write in a folder whatever its mode says, so this case must run as a user for
        // whom mode 0555 means a refusal.
        if (c.readOnlyFolder) {
            EXPECT_TRUE(ZellTest::RunAsOrdinaryUser({folder}, backUp));
        } else {
            backUp();
        }
    }
}

TEST_F(SavingTest, AutosaveWritesThePackageAndPathUntilTheDocumentGoes)
{
    auto document = NewDocument();
    std::string path = PathFor("Plan.zellzip");
    ErrorReport error;
    ASSERT_EQ(document->SaveAs(path, path, error), 0);
    // Nothing has changed since the save, so there is nothing to autosave.
    EXPECT_EQ(document->AutosaveIfNeeded(error), 1);

    Change(*document);
    ASSERT_EQ(document->AutosaveIfNeeded(error), 0) << error.message;
    // Autosave files are named by the document's unique id, with the package and the path of the
    // original side by side under the same base name.
    std::string base = gFileSystemDelegate->GetAppSupportSubdirectory("Autosave", true) + "/" + document->GetUniqueId();
    EXPECT_EQ(ZipEntryNames(base + ".zellzip"), std::vector<std::string>{"timeline.json"});
    EXPECT_EQ(ReadText(base + ".path"), path);
    // The autosave just made covers the change, so a second call has nothing to do. SaveBackup
    // differs here: it writes again for the same change.
    EXPECT_EQ(document->AutosaveIfNeeded(error), 1);
    EXPECT_TRUE(document->IsModified()) << "an autosave does not count as saving";

    // Kept as a copy, like base, because the document can no longer be asked once it is destroyed.
    std::string workingFolder = document->GetWorkingFolder();
    // Destroying the document removes its autosave files and its working folder, although it still
    // has unsaved changes.
    document.reset();
    EXPECT_FALSE(gFileSystemDelegate->FileExists(base + ".zellzip"));
    EXPECT_FALSE(gFileSystemDelegate->FileExists(base + ".path"));
    EXPECT_FALSE(gFileSystemDelegate->DirectoryExists(workingFolder));
}

TEST_F(SavingTest, AnUntitledDocumentAutosavesAnEmptyPath)
{
    auto document = NewDocument();
    Change(*document);
    ErrorReport error;
    ASSERT_EQ(document->AutosaveIfNeeded(error), 0);
    std::string base = gFileSystemDelegate->GetAppSupportSubdirectory("Autosave", true) + "/" + document->GetUniqueId();
    // The file must exist and be empty: ReadText reports a missing file as a failure.
    EXPECT_EQ(ReadText(base + ".path"), "");
}

// A backup or an autosave is a copy of the timeline: it lets no one in whom the timeline's file
// keeps out, taking that file's mode and access list, in folders the program makes the
// user's alone. A never saved timeline's copies are the user's alone; a backup folder the user
// chose keeps its own mode.
TEST_F(SavingTest, ABackupOrAutosaveGrantsNoOneMoreThanItsTimeline)
{
    using ZellTest::PermissionsOf;
    const ZellTest::ScopedUmask mask;
    const ZellTest::FreshAppFolders own(PathFor("home"));
    const std::string sharedWithOne = ZellTest::ReadableByOneOtherUser();
    // The mode and access list of the timeline's file, and whether backups go to the folder the
    // user chose. A mode of 0 marks the document that has no file.
    struct Case {
        const char* what;
        mode_t mode;
        std::string accessList;
        bool chosenFolder;
    };
    const Case cases[] = {
        {"private", 0600, "", false},
        {"private, to a folder the user chose", 0600, "", true},
        {"shared with the group", 0640, "", false},
        {"shared with one other user", 0640, sharedWithOne, false},
        {"a file never saved", 0, "", false},
    };
    // The folder gets its mode through chmod, so that the umask has no say in the 0755 checked at
    // the end.
    const std::string chosen = MakeBackupFolder();
    ::chmod(chosen.c_str(), 0755);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case sets or removes the preference, so that no case inherits the folder of the one
        // before it.
        if (!c.chosenFolder)
            ZellTest::TestPreferences().RemoveValue("BackupDirectory");
        else
            ZellTest::TestPreferences().SetValue("BackupDirectory", FMLibrary::FMData(chosen));
        std::unique_ptr<RecordingDocument> document;
        if (c.mode == 0) {
            document = NewDocument();
        } else {
            const std::string timeline = WritePackage(std::string("Plan ") + c.what + ".zellzip");
            ::chmod(timeline.c_str(), c.mode);
            if (!c.accessList.empty())
                ASSERT_TRUE(ZellTest::SetAttribute(timeline, ZellTest::kAccessListAttribute, c.accessList));
            ErrorReport error;
            // The document is opened after the file has its mode and access list, so its backup
            // and autosave have those to take over.
            document = Open(timeline, false, error);
            ASSERT_EQ(error.code, 0) << error.message;
        }
        // Without a change both calls below would return 1 and write nothing.
        Change(*document);
        ErrorReport error;
        const std::string backup = document->GetBackupPath();
        ASSERT_EQ(document->SaveBackup(error), 0) << error.message;
        ASSERT_EQ(document->AutosaveIfNeeded(error), 0) << error.message;
        const std::string autosave = gFileSystemDelegate->GetAppSupportDirectory() + "/Autosave";
        // With no file to take a mode from, the copies must be readable and writable by the user
        // alone.
        const mode_t expected = c.mode == 0 ? 0600 : c.mode;
        // The .path file is checked as well, since it gives away where the timeline lies.
        for (const std::string& copy : {backup, autosave + "/" + document->GetUniqueId() + ".zellzip",
                                        autosave + "/" + document->GetUniqueId() + ".path"}) {
            EXPECT_EQ(PermissionsOf(copy), expected) << copy;
            EXPECT_EQ(ZellTest::AttributeOf(copy, ZellTest::kAccessListAttribute), c.accessList) << copy;
        }
        const std::string backupFolder = gFileSystemDelegate->GetParentPath(backup);
        // A folder the user chose keeps the 0755 given above, while the standard one must be
        // closed to everyone else.
        EXPECT_EQ(PermissionsOf(backupFolder), c.chosenFolder ? 0755u : 0700u);
        EXPECT_EQ(PermissionsOf(autosave), 0700u);
        EXPECT_EQ(PermissionsOf(gFileSystemDelegate->GetAppSupportDirectory()), 0700u);
    }
}

}
