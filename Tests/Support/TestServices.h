#pragma once

#include <string>
#include <utility>
#include <vector>

class ZLStandardFileSystemDelegate;
class ZLStandardApplicationDelegate;
class ZLMemoryClipboardDelegate;
class ZLSettableDateFormatDelegate;
class ZLMemoryUserPreferenceDelegate;

namespace ZellTest {

// Installs the in-memory host services every test runs against. Called once from the test main.
// Files live under a fresh folder per process (removed at exit); the bundle is the test data
// folder when ZELL_TEST_DATA names one. The short date format is "%d/%m/%Y", the long one
// "%d %B %Y"; no preference is set and the clipboard is empty.
void InstallTestServices();

// The installed services, for tests that prepare or inspect them.
ZLStandardFileSystemDelegate& TestFileSystem();
ZLStandardApplicationDelegate& TestApplication();
ZLMemoryClipboardDelegate& TestClipboard();
ZLSettableDateFormatDelegate& TestDateFormat();
ZLMemoryUserPreferenceDelegate& TestPreferences();

// Downloads of the web address copy the local file from then on (when the test runs
// TestFileSystem().RunPendingDownloads()); an address that nothing serves fails.
void ServeUrl(const std::string& url, const std::string& localPath);
// Every (address, destination) pair asked for since the last reset, in order.
std::vector<std::pair<std::string, std::string>> RequestedDownloads();

// Puts the services back as InstallTestServices made them (formats, preferences, clipboard,
// log lines, served addresses). Files are left alone.
void ResetTestServices();

// A new, empty folder for one test's files, under the process's test folder.
std::string MakeTestFolder(const std::string& name);

}
