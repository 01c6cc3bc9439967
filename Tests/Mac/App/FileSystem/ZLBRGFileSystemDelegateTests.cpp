/*
 * Runs ZLBRGFileSystemDelegate against real files in a folder named after the running test, then
 * through whole documents. The first fixture builds the delegate directly with bundle, data and
 * cache folders below that folder; the XDG test and the package fixture go through
 * InstallHostServices and reach it by gFileSystemDelegate. Expected results are read back with
 * plain standard streams or std::filesystem, so a fault in the delegate cannot hide itself.
 * Failures show up as empty text, zero, false or nullopt, and for the attribute queries also as a
 * log line.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "App/FileSystem/AppFolders.h"
#include "App/FileSystem/ZLBRGFileSystemDelegate.h"
#include "App/HostServices/InstallHostServices.h"
#include "Library/ZLStandardApplicationDelegate.h"
#include "Platform/Headless/FakeClock.h"
#include "Platform/Headless/HeadlessPlatform.h"
#include "Platform/Headless/RecordingSystemLog.h"
#include "Platform/Image/ImageCodec.h"
#include "Platform/MainLoop.h"
#include "Platform/PlatformServices.h"
#include "Shared/Document/DocumentFixture.h"
#include "Support/TestServices.h"

namespace fs = std::filesystem;

namespace {

// Reads the raw bytes without the delegate. A file that cannot be opened also gives empty text, so
// comparing with "" does not prove that the file exists.
std::string Contents(const std::string& path)
{
    std::ifstream stream(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

// Replaces what the file held. The temporary stream is closed at the end of the statement, so the
// bytes are on disk before the next line runs. The parent folder must exist: a failed open goes
// unnoticed here.
void Touch(const std::string& path, const std::string& text = "x")
{
    std::ofstream(path, std::ios::binary) << text;
}

// Sets an environment variable for one scope and puts back what was there.
class ScopedVariable {
public:
    // A null value removes the variable for the scope instead of setting it.
    ScopedVariable(const char* name, const char* value)
        : m_name(name)
    {
        // Copied into a string at once, because the pointer from getenv may stop being valid when
        // the variable is changed below.
        if (const char* before = std::getenv(name))
            m_before = before;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    // An empty m_before means the variable was not set, which is different from being set to empty
    // text, so it is removed again.
    ~ScopedVariable() { m_before ? ::setenv(m_name, m_before->c_str(), 1) : ::unsetenv(m_name); }

private:
    // Only the pointer is kept, so the name must outlive the object; the callers pass literals.
    const char* m_name;
    std::optional<std::string> m_before;
};

// Gives a test its own folder and a delegate over three folders inside it. The members depend on
// their order: the loop is built on the clock and the delegate on the loop, and destruction runs
// backwards, so the delegate goes first.
class BrgFileSystemTest : public testing::Test {
protected:
    void SetUp() override
    {
        ZellTest::ResetTestServices();
        folder = ZellTest::MakeTestFolder(testing::UnitTest::GetInstance()->current_test_info()->name());
        files = std::make_unique<ZLBRGFileSystemDelegate>(
            loop, ZLStandardFileSystemDelegate::Folders{folder + "/Bundle", folder + "/Data", folder + "/Cache"});
    }

    std::deque<std::string> LogLines() { return ZellTest::TestApplication().GetLoggedLines(); }

    // A picture of one colour written in the format of the path's extension.
    void WritePicture(const std::string& path, int width, int height, RasterImage::Pixel colour = {200, 40, 40, 255})
    {
        // A failed ASSERT in here returns from this helper only. The calling test carries on
        // without the picture and then fails at its own checks.
        auto image = RasterImage::create(width, height);
        ASSERT_TRUE(image);
        image->fill(colour);
        const auto format = ImageCodec::formatForExtension(files->GetExtension(path));
        ASSERT_TRUE(format);
        const auto bytes = ImageCodec::encode(*image, *format);
        ASSERT_TRUE(bytes);
        Touch(path, *bytes);
    }

    FakeClock clock{FakeClock::RealNow()};
    MainLoop loop{clock};
    std::string folder;
    std::unique_ptr<ZLBRGFileSystemDelegate> files;
};

// The names are near misses: another case, a bare ".png" that is all name and no extension, a
// further suffix after the extension, and an X where the pattern has an underscore.
TEST_F(BrgFileSystemTest, ListingsMatchExtensionsAndWholeNamesExactly)
{
    for (const char* name : {"a.png", "b.PNG", "c.jpg", ".png", "Story_AutoBackup1.zellzip", "Story_AutoBackup12.zellzip",
                             "Story_AutoBackup1.zellzip.tmp", "StoryXAutoBackup2.zellzip"})
        Touch(folder + "/" + name);
    EXPECT_EQ(files->ListFilesWithExtensions(folder, {"png"}), std::vector<std::string>{"a.png"});
    // The expected lists are in byte order and the comparison is of whole vectors, so the order of
    // the result counts too. A missing folder gives an empty list rather than an error.
    EXPECT_EQ(files->ListFilesWithExtensions(folder, {"png", "jpg"}), (std::vector<std::string>{"a.png", "c.jpg"}));
    EXPECT_TRUE(files->ListFilesWithExtensions(folder + "/missing", {"png"}).empty());
    // The star covers one digit or two, but the match has to reach the end of the name, which
    // keeps the .tmp file out.
    EXPECT_EQ(files->ListFilesMatching(folder, "Story_AutoBackup*.zellzip"),
              (std::vector<std::string>{"Story_AutoBackup1.zellzip", "Story_AutoBackup12.zellzip"}));
    // Regex characters in a document's name are only themselves.
    Touch(folder + "/Plan (v2_AutoBackup3.zellzip");
    // The parenthesis is left unclosed on purpose: taken as a regular expression, this pattern
    // would be malformed.
    EXPECT_EQ(files->ListFilesMatching(folder, "Plan (v2_AutoBackup*.zellzip"),
              std::vector<std::string>{"Plan (v2_AutoBackup3.zellzip"});
}

// Passing false does not stop the folder from being made, so callers may write into the returned
// path straight away.
TEST_F(BrgFileSystemTest, FoldersAreMadeWhenAskedForWhateverTheFlag)
{
    EXPECT_EQ(files->GetAppSupportSubdirectory("CustomTemplates", false), folder + "/Data/CustomTemplates");
    EXPECT_TRUE(fs::is_directory(folder + "/Data/CustomTemplates"));
    EXPECT_EQ(files->GetCacheSubdirectory("Downloads", false), folder + "/Cache/Downloads");
    EXPECT_TRUE(fs::is_directory(folder + "/Cache/Downloads"));

    // An existing folder counts as success, and missing parents are made along the way. A plain
    // file at the path, or anywhere above it, is a failure.
    EXPECT_TRUE(files->CreateDirectories(folder + "/Data/CustomTemplates"));
    EXPECT_TRUE(files->CreateDirectories(folder + "/new/deeper"));
    Touch(folder + "/file");
    EXPECT_FALSE(files->CreateDirectories(folder + "/file"));
    EXPECT_FALSE(files->CreateDirectories(folder + "/file/below"));

    // A folder that cannot be made gives empty text.
    Touch(folder + "/Blocked");
    // Both paths lie below "Blocked", which is a plain file. That fails for the superuser too,
    // which a folder without write permission would not.
    ZLBRGFileSystemDelegate blocked(loop, {folder, folder + "/Blocked/Data", folder + "/Blocked/Cache"});
    EXPECT_EQ(blocked.GetAppSupportDirectory(), "");
    EXPECT_EQ(blocked.GetCacheSubdirectory("Downloads", true), "");
}

// Covers how the folders are chosen when the platform names none: from the environment, with the
// executable's name added as the last part.
TEST_F(BrgFileSystemTest, TheInstalledServiceUsesTheUsersXdgFolders)
{
    // The variables are set before the platform exists and put back after it is gone, since locals
    // are destroyed in reverse order. The temporary strings may die after the statement because
    // setenv copies its value.
    const ScopedVariable data("XDG_DATA_HOME", (folder + "/xdg-data").c_str());
    const ScopedVariable cache("XDG_CACHE_HOME", "relative/cache");
    const ScopedVariable home("HOME", (folder + "/home").c_str());
    HeadlessPlatform platform;
    ASSERT_TRUE(InstallHostServices(platform.services()));
    // Makes sure the calls below reach the class under test and not the test service that was
    // installed before.
    ASSERT_NE(dynamic_cast<ZLBRGFileSystemDelegate*>(gFileSystemDelegate), nullptr);
    const std::string executable = platform.services().executableName;
    EXPECT_EQ(gFileSystemDelegate->GetAppSupportSubdirectory("CustomTemplates", false),
              folder + "/xdg-data/" + executable + "/CustomTemplates");
    EXPECT_TRUE(fs::is_directory(folder + "/xdg-data/" + executable + "/CustomTemplates"));
    // A relative value is no location: the cache falls back below the home folder.
    EXPECT_EQ(gFileSystemDelegate->GetCacheDirectory(), folder + "/home/.cache/" + executable);
    // A default-made AppFolders works through the installed service, so its path is under the same
    // XDG folder.
    EXPECT_EQ(AppFolders().applicationSupportSubFolderWithName_createIfNeeded("Backup", false),
              folder + "/xdg-data/" + executable + "/Backup");
    // Its log lines go through the installed application service to the system log.
    EXPECT_EQ(gFileSystemDelegate->GetFileSize(folder + "/missing"), 0);
    // The whole log is compared, so this also shows that the folder calls above logged nothing.
    EXPECT_EQ(platform.log().lines(), std::vector<std::string>{"ZLBrgFileSystemDelegate: could not get fileSize"});

    // Made without a platform, the service is named after the running program.
    ZLBRGFileSystemDelegate program(loop);
    // On Linux this link leads to the running binary: its folder is the expected bundle path, its
    // file name the last part of the data folder.
    const fs::path running = fs::read_symlink("/proc/self/exe");
    EXPECT_EQ(program.GetBundlePath(), running.parent_path().string());
    EXPECT_EQ(program.GetAppSupportDirectory(), folder + "/xdg-data/" + running.filename().string());
}

TEST_F(BrgFileSystemTest, AttributeQueriesLogTheirFailures)
{
    const std::string path = folder + "/old";
    Touch(path, "12345");
    using namespace std::chrono;
    // 1900 ms after the epoch must read as 1: the time is cut to whole seconds, where rounding
    // would give 2.
    fs::last_write_time(path, file_clock::from_sys(sys_time<milliseconds>(milliseconds(1900))));
    EXPECT_EQ(files->GetModifiedTime(path), 1);
    EXPECT_EQ(files->GetFileSize(path), 5);
    EXPECT_TRUE(LogLines().empty());

    // Zero is also what a file from the epoch's first second or an empty file would give, so the
    // log line is what tells a failure apart.
    EXPECT_EQ(files->GetModifiedTime(folder + "/missing"), 0);
    EXPECT_EQ(LogLines(), std::deque<std::string>{"ZLBrgFileSystemDelegate: could not get lastModifiedTimestamp"});
    // Lines pile up until cleared; without this the next comparison would also see the timestamp
    // message.
    ZellTest::TestApplication().ClearLoggedLines();
    EXPECT_EQ(files->GetFileSize(folder + "/missing"), 0);
    EXPECT_EQ(LogLines(), std::deque<std::string>{"ZLBrgFileSystemDelegate: could not get fileSize"});
}

TEST_F(BrgFileSystemTest, PathsAndWholeFiles)
{
    // Only the last extension is removed, and a name without a dot comes back whole.
    EXPECT_EQ(files->GetFileNameWithoutExtension("/a/b/c.tar.gz"), "c.tar");
    EXPECT_EQ(files->GetFileNameWithoutExtension("/a/b/c"), "c");
    // The base is a folder URL. Its scheme is dropped, and ".." steps from /Users/x/Docs up to
    // /Users/x before img/p.png is added.
    EXPECT_EQ(files->GetAbsolutePath("file:///Users/x/Docs/", "../img/p.png"), "/Users/x/img/p.png");

    // Both reads return empty text, so the flag alone separates an empty file from a missing one.
    // It starts false, so the first read has to set it and the second has to clear it.
    bool ok = false;
    Touch(folder + "/empty", "");
    EXPECT_EQ(files->ReadFile(folder + "/empty", ok), "");
    EXPECT_TRUE(ok);
    EXPECT_EQ(files->ReadFile(folder + "/missing", ok), "");
    EXPECT_FALSE(ok);

    // Copies and moves never replace.
    Touch(folder + "/one", "1");
    Touch(folder + "/two", "2");
    // After both refusals the target keeps its "2" and the source its "1": a refused move must not
    // remove the file it was to move.
    EXPECT_FALSE(files->CopyFile(folder + "/one", folder + "/two"));
    EXPECT_FALSE(files->MoveFile(folder + "/one", folder + "/two"));
    EXPECT_EQ(Contents(folder + "/two"), "2");
    EXPECT_EQ(Contents(folder + "/one"), "1");
}

TEST_F(BrgFileSystemTest, AppFoldersListByExtensionIgnoringCaseAndTestAccess)
{
    const std::string listed = folder + "/listed";
    // A folder with a matching extension is listed like a file, which is why sub.XML turns up in
    // the results.
    fs::create_directories(listed + "/sub.XML");
    for (const char* name : {"b.xml", "a.XML", "c.json", "noextension"})
        Touch(listed + "/" + name);
    AppFolders appFolders(*files);
    EXPECT_EQ(appFolders.filenamesForContentsOfType_atPath("xml", listed),
              (std::vector<std::string>{"a.XML", "b.xml", "sub.XML"}));
    // The folder is passed with a trailing slash, and the joined paths must still hold a single
    // one.
    EXPECT_EQ(appFolders.pathsForContentsOfType_atPath("Xml", listed + "/"),
              (std::vector<std::string>{listed + "/a.XML", listed + "/b.xml", listed + "/sub.XML"}));
    // Without a type nothing is filtered: four files and one folder make five, the name without an
    // extension included.
    EXPECT_EQ(appFolders.filenamesForContentsOfType_atPath(std::nullopt, listed)->size(), 5u);
    // An existing folder without matches gives an empty list, a missing folder gives nullopt.
    // Callers can tell the two apart.
    EXPECT_EQ(appFolders.filenamesForContentsOfType_atPath("png", listed), std::vector<std::string>{});
    EXPECT_EQ(appFolders.filenamesForContentsOfType_atPath("xml", folder + "/missing"), std::nullopt);

    EXPECT_EQ(appFolders.applicationCacheSubFolderWithName_createIfNeeded("TempSaving", false),
              folder + "/Cache/TempSaving");
    EXPECT_EQ(appFolders.applicationSupportFolder(), folder + "/Data");

    const std::string readOnly = listed + "/b.xml";
    ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
    EXPECT_TRUE(AppFolders::pathHasReadAccess(readOnly));
    // The superuser may write anything.
    EXPECT_EQ(AppFolders::pathHasReadWriteAccess(readOnly), ::geteuid() == 0);
    EXPECT_TRUE(AppFolders::pathHasReadWriteAccess(listed + "/a.XML"));
    EXPECT_FALSE(AppFolders::pathHasReadAccess(listed + "/missing"));
}

TEST_F(BrgFileSystemTest, ConvertImageScalesDownInTheTargetsFormat)
{
    const std::string source = folder + "/wide.png";
    // The width needs 663 / 1326 = 0.5 and the height 519 / 519 = 1. The smaller factor is used
    // for both sides, which keeps the proportions.
    WritePicture(source, 1326, 519);
    // The mixed case in the extensions is deliberate: the format is chosen from the target's
    // extension whatever its case, and the PNG source has no say in it.
    const struct {
        const char* name;
        ImageFormat format;
    } cases[] = {
        {"thumb.png", ImageFormat::Png},  {"thumb.JPG", ImageFormat::Jpeg}, {"thumb.jpeg", ImageFormat::Jpeg},
        {"thumb.bmp", ImageFormat::Bmp},  {"thumb.Gif", ImageFormat::Gif},  {"thumb.TIFF", ImageFormat::Tiff},
    };
    for (const auto& c : cases) {
        const std::string target = folder + "/" + c.name;
        ASSERT_TRUE(files->ConvertImage(source, target, 663, 519)) << c.name;
        const std::string bytes = Contents(target);
        // Judged by the written bytes, so a PNG saved under a .jpeg name would fail.
        EXPECT_EQ(ImageCodec::formatOf(bytes), c.format) << c.name;
        auto thumbnail = ImageCodec::load(bytes);
        ASSERT_TRUE(thumbnail) << c.name;
        // A factor of 0.5: 259.5 rounds up.
        EXPECT_EQ(thumbnail->width(), 663) << c.name;
        EXPECT_EQ(thumbnail->height(), 260) << c.name;
        // JPEG is lossy and GIF works with a palette, so the red of the source may shift slightly;
        // a point well inside the picture avoids the edges.
        EXPECT_NEAR(thumbnail->pixelAt(300, 130).red, 200, 10) << c.name;
    }

    // Both sides are bounded.
    const std::string large = folder + "/large.jpg";
    // 663 / 2000 = 0.3315 is smaller than 519 / 1500 = 0.346, so the width decides, and 1500 *
    // 0.3315 = 497.25 rounds to 497.
    WritePicture(large, 2000, 1500);
    ASSERT_TRUE(files->ConvertImage(large, folder + "/large-thumb.png", 663, 519));
    auto thumbnail = ImageCodec::loadFile(folder + "/large-thumb.png");
    ASSERT_TRUE(thumbnail);
    EXPECT_EQ(thumbnail->width(), 663);
    EXPECT_EQ(thumbnail->height(), 497);
    // A sliver keeps one pixel.
    WritePicture(folder + "/sliver.png", 5000, 2);
    // The factor is 663 / 5000 = 0.1326, and 2 * 0.1326 = 0.27 would round to a height of 0, which
    // is no picture.
    ASSERT_TRUE(files->ConvertImage(folder + "/sliver.png", folder + "/sliver-thumb.png", 663, 519));
    EXPECT_EQ(ImageCodec::loadFile(folder + "/sliver-thumb.png")->height(), 1);
}

TEST_F(BrgFileSystemTest, ConvertImageWritesNothingWhenItDoesNotScale)
{
    WritePicture(folder + "/small.png", 400, 300);
    WritePicture(folder + "/wide.bmp", 1326, 519);
    Touch(folder + "/text.png", "no picture");
    Touch(folder + "/kept.png", "earlier thumbnail");
    // In order: a source already within the bounds, a target format that is not written, a target
    // without an extension, a width of zero, a source that is no picture, a missing source, and a
    // bad source with an existing target.
    const struct {
        std::string source;
        std::string target;
        int maxWidth;
    } cases[] = {
        {folder + "/small.png", folder + "/thumb.png", 663},
        {folder + "/wide.bmp", folder + "/thumb.webp", 663},
        {folder + "/wide.bmp", folder + "/thumb", 663},
        {folder + "/wide.bmp", folder + "/thumb.png", 0},
        {folder + "/text.png", folder + "/thumb.png", 663},
        {folder + "/missing.png", folder + "/thumb.png", 663},
        {folder + "/text.png", folder + "/kept.png", 663},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(files->ConvertImage(c.source, c.target, c.maxWidth, 519)) << c.source << " " << c.target;
        // Checked after each case, so a stray file is pinned to the case that wrote it.
        EXPECT_FALSE(fs::exists(folder + "/thumb.png"));
    }
    EXPECT_FALSE(fs::exists(folder + "/thumb.webp"));
    // The target must not be opened for writing before the source has been decoded, or the earlier
    // thumbnail would be lost here.
    EXPECT_EQ(Contents(folder + "/kept.png"), "earlier thumbnail");
}

// Documents opened and saved with the platform's service installed.
class BrgPackageTest : public ZellTest::DocumentTest {
protected:
    // The folders are filled in before the install, because the file service takes its paths from
    // these fields.
    void SetUp() override
    {
        DocumentTest::SetUp();
        platform.services().resourcesFolder = folder + "/Resources";
        platform.services().appSupportFolder = folder + "/Data";
        platform.services().cacheFolder = folder + "/Cache";
        ASSERT_TRUE(InstallHostServices(platform.services()));
        ASSERT_NE(dynamic_cast<ZLBRGFileSystemDelegate*>(gFileSystemDelegate), nullptr);
    }
    // The platform is a member and outlives TearDown, so its services are dropped by hand to have
    // the earlier ones back before the base class cleans up.
    void TearDown() override
    {
        platform.services().installedHostServices.reset();
        DocumentTest::TearDown();
    }

    HeadlessPlatform platform;
};

TEST_F(BrgPackageTest, APackageKeepsItsEventsAndAttachments)
{
    auto document = NewDocument();
    const std::string working = document->GetWorkingFolder();
    // The file goes into the working folder first, since the attachment made below refers to it by
    // name and folder only.
    ASSERT_TRUE(gFileSystemDelegate->WriteFile(working + "/plan.pdf", "pdf bytes"));
    {
        // The group is closed by the end of this block, so both events are complete before the
        // document is saved.
        auto group = document->OpenEventGroup();
        ZLEvent* first = ZellTest::AddEvent(*document, "First", 0);
        ZellTest::AddEvent(*document, "Second", 86400);
        auto attachment = ZLAttachment_Auto::Create(FMLibrary::Guid::NewGuid(), "plan.pdf", "The plan", "");
        attachment->SetFolder(working);
        first->AddAttachment(std::move(attachment));
    }
    const std::string path = PathFor("Plan.zellzip");
    ErrorReport error;
    ASSERT_EQ(document->SaveAs(path, path, error), 0) << error.message;

    auto reopened = Open(path, false, error);
    ASSERT_EQ(error.code, 0) << error.message;
    std::vector<std::string> titles;
    std::vector<std::string> attachments;
    for (const auto& [id, event] : reopened->GetTimeline()->GetEvents()) {
        titles.push_back(event->GetTitle());
        for (const ZLAttachment* attached : event->GetAttachments())
            attachments.push_back(attached->GetTitle() + ":" + attached->GetFilename());
    }
    // The events are walked by id, which says nothing about their titles, so sorting makes the
    // comparison independent of that order.
    std::sort(titles.begin(), titles.end());
    EXPECT_EQ(titles, (std::vector<std::string>{"First", "Second"}));
    EXPECT_EQ(attachments, std::vector<std::string>{"The plan:plan.pdf"});
    // Read from the reopened document's own working folder, which shows that the bytes travelled
    // inside the package and not just the name.
    EXPECT_EQ(Contents(reopened->GetWorkingFolder() + "/plan.pdf"), "pdf bytes");
}

// Builds a package whose second entry points above the unpacking folder, then opens it as a
// document and unpacks it directly. Both must refuse it as a whole.
TEST_F(BrgPackageTest, AnEntryLeavingTheFolderRefusesThePackageAndWritesNothing)
{
    const std::string path = PathFor("Evil.zellzip");
    zipFile archive = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(archive, nullptr);
    // The ordinary entry comes first on purpose: code that checked names while unpacking would
    // have written timeline.json before it met the second entry.
    for (const auto& [name, text] : {std::pair<std::string, std::string>{"timeline.json", "{}"}, {"../evil.txt", "evil"}}) {
        ASSERT_EQ(zipOpenNewFileInZip(archive, name.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr, 0, 0), ZIP_OK);
        ASSERT_EQ(zipWriteInFileInZip(archive, text.data(), unsigned(text.size())), ZIP_OK);
        ASSERT_EQ(zipCloseFileInZip(archive), ZIP_OK);
    }
    ASSERT_EQ(zipClose(archive, nullptr), ZIP_OK);

    ErrorReport error;
    ZellTest::RecordingDocument document(path, false, error);
    EXPECT_NE(error.code, 0);
    EXPECT_EQ(document.GetTimeline(), nullptr);
    EXPECT_FALSE(gFileSystemDelegate->UnzipFile(path, folder + "/unpacked"));
    EXPECT_FALSE(fs::exists(folder + "/unpacked/timeline.json"));
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        EXPECT_NE(entry.path().filename(), "evil.txt") << entry.path();
    // "../evil.txt" would land in the test folder when unpacked to "unpacked", but beside the test
    // folder when unpacked in the folder itself, which the walk above does not reach.
    EXPECT_FALSE(fs::exists(fs::path(folder).parent_path() / "evil.txt"));
}

}
