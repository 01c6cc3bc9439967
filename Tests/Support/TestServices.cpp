/*
 * Gives the tests one process-wide set of host services and the folder their files live in.
 * InstallTestServices makes the services and hands them to ZLInstallHostServices; the accessors,
 * ServeUrl and ResetTestServices dereference the same global pointers, so installation must come
 * first. Downloads pass through a file system subclass that logs each request and swaps in local
 * files. The folder name holds the process id, which keeps test processes running side by side
 * apart.
 */
#include "Support/TestServices.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <system_error>
#include <utility>

#include "Library/ZLHostServices.h"
#include "Library/ZLMemoryClipboardDelegate.h"
#include "Library/ZLMemoryUserPreferenceDelegate.h"
#include "Library/ZLSettableDateFormatDelegate.h"
#include "Library/ZLStandardApplicationDelegate.h"
#include "Library/ZLStandardFileSystemDelegate.h"

namespace ZellTest {

namespace {

const char* const kShortDateFormat = "%d/%m/%Y";
const char* const kLongDateFormat = "%d %B %Y";

// The standard file system, with web addresses served from local files the test names.
class ScriptedFileSystemDelegate final : public ZLStandardFileSystemDelegate {
public:
    using ZLStandardFileSystemDelegate::ZLStandardFileSystemDelegate;

    std::string DownloadUrl(const DownloadList& downloads, std::function<void()> completion) override
    {
        DownloadList local;
        requested.insert(requested.end(), downloads.begin(), downloads.end());
        for (const auto& [url, destination] : downloads) {
            const auto found = served.find(url);
            local.emplace_back(found == served.end() ? url : found->second, destination);
        }
        return ZLStandardFileSystemDelegate::DownloadUrl(local, std::move(completion));
    }

    // Web address to local path; serving an address again replaces its path.
    std::map<std::string, std::string> served;
    DownloadList requested;
};

// Made by InstallTestServices and never freed: the core may call them until the process ends.
ScriptedFileSystemDelegate* gTestFileSystem = nullptr;
ZLStandardApplicationDelegate* gTestApplication = nullptr;
ZLMemoryClipboardDelegate* gTestClipboard = nullptr;
ZLSettableDateFormatDelegate* gTestDateFormat = nullptr;
ZLMemoryUserPreferenceDelegate* gTestPreferences = nullptr;

std::filesystem::path& TestRoot()
{
    static std::filesystem::path root;
    return root;
}

void RemoveTestRoot()
{
    std::error_code error;
    std::filesystem::remove_all(TestRoot(), error);
}

}

void InstallTestServices()
{
    // A second call keeps the services and the folder already in use.
    if (gTestFileSystem)
        return;

    std::error_code error;
    TestRoot() = std::filesystem::temp_directory_path(error) / ("zell-test-" + std::to_string(getpid()));
    std::filesystem::remove_all(TestRoot(), error);
    std::filesystem::create_directories(TestRoot() / "Bundle", error);
    // Registered after the first use of TestRoot(), so at exit the handler runs before that static
    // path is destroyed.
    std::atexit(RemoveTestRoot);

    ZLStandardFileSystemDelegate::Folders folders;
    const char* data = std::getenv("ZELL_TEST_DATA");
    // Without test data, or with an empty variable, the bundle is the empty folder made above.
    folders.bundle = data && *data ? std::string(data) : (TestRoot() / "Bundle").string();
    folders.appSupport = (TestRoot() / "Application Support").string();
    folders.cache = (TestRoot() / "Caches").string();

    gTestFileSystem = new ScriptedFileSystemDelegate(folders);
    gTestApplication = new ZLStandardApplicationDelegate("ZellTimeline2-Test", "2.0-test", false);
    gTestClipboard = new ZLMemoryClipboardDelegate();
    gTestDateFormat = new ZLSettableDateFormatDelegate(kShortDateFormat, kLongDateFormat);
    gTestPreferences = new ZLMemoryUserPreferenceDelegate();
    gTestFileSystem->CreateDirectories(folders.appSupport);
    gTestFileSystem->CreateDirectories(folders.cache);

    ZLInstallHostServices({gTestFileSystem, gTestApplication, gTestClipboard, gTestDateFormat, gTestPreferences});
}

ZLStandardFileSystemDelegate& TestFileSystem()
{
    return *gTestFileSystem;
}

ZLStandardApplicationDelegate& TestApplication()
{
    return *gTestApplication;
}

ZLMemoryClipboardDelegate& TestClipboard()
{
    return *gTestClipboard;
}

ZLSettableDateFormatDelegate& TestDateFormat()
{
    return *gTestDateFormat;
}

ZLMemoryUserPreferenceDelegate& TestPreferences()
{
    return *gTestPreferences;
}

// The swap happens when DownloadUrl is called, so an address must be served before the download is
// requested, not merely before it runs.
void ServeUrl(const std::string& url, const std::string& localPath)
{
    gTestFileSystem->served[url] = localPath;
}

std::vector<std::pair<std::string, std::string>> RequestedDownloads()
{
    return gTestFileSystem->requested;
}

void ResetTestServices()
{
    gTestFileSystem->served.clear();
    gTestFileSystem->requested.clear();
    gTestDateFormat->SetShortDateFormat(kShortDateFormat);
    gTestDateFormat->SetLongDateFormat(kLongDateFormat);
    gTestPreferences->Clear();
    gTestClipboard->Clear();
    gTestApplication->ClearLoggedLines();
}

// Asking for the same name again empties the folder, so a test that needs its earlier files must
// choose another name.
std::string MakeTestFolder(const std::string& name)
{
    const std::filesystem::path folder = TestRoot() / "Files" / name;
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    std::filesystem::create_directories(folder, error);
    return folder.string();
}

}
