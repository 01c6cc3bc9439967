#include "Support/TestServices.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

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

// Made by InstallTestServices and never freed: the core may call them until the process ends.
ZLStandardFileSystemDelegate* gTestFileSystem = nullptr;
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
    if (gTestFileSystem)
        return;

    std::error_code error;
    TestRoot() = std::filesystem::temp_directory_path(error) / ("zell-test-" + std::to_string(getpid()));
    std::filesystem::remove_all(TestRoot(), error);
    std::filesystem::create_directories(TestRoot() / "Bundle", error);
    std::atexit(RemoveTestRoot);

    ZLStandardFileSystemDelegate::Folders folders;
    const char* data = std::getenv("ZELL_TEST_DATA");
    folders.bundle = data && *data ? std::string(data) : (TestRoot() / "Bundle").string();
    folders.appSupport = (TestRoot() / "Application Support").string();
    folders.cache = (TestRoot() / "Caches").string();

    gTestFileSystem = new ZLStandardFileSystemDelegate(folders);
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

void ResetTestServices()
{
    gTestDateFormat->SetShortDateFormat(kShortDateFormat);
    gTestDateFormat->SetLongDateFormat(kLongDateFormat);
    gTestPreferences->Clear();
    gTestClipboard->Clear();
    gTestApplication->ClearLoggedLines();
}

std::string MakeTestFolder(const std::string& name)
{
    const std::filesystem::path folder = TestRoot() / "Files" / name;
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    std::filesystem::create_directories(folder, error);
    return folder.string();
}

}
