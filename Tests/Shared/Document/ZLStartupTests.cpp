/*
 * Runs the startup cleaning on folders made in the cache: OpenDocuments, Downloads and TempSaving
 * must go, with whatever they hold, and another folder must stay.
 */
#include <gtest/gtest.h>

#include "Document/ZLStartup.h"
#include "Library/ZLFileSystemDelegate.h"

namespace {

TEST(Startup, ClearsTheCacheFoldersOfEarlierRunsAndNothingElse)
{
    std::string cache = gFileSystemDelegate->GetCacheDirectory();
    // OpenDocuments gets a subfolder, so the removal must cope with a folder that is not empty.
    for (const char* name : {"OpenDocuments/X", "Downloads", "TempSaving", "Kept"}) {
        ASSERT_TRUE(gFileSystemDelegate->CreateDirectories(cache + "/" + name));
    }
    ClearStartupCacheFolders();
    EXPECT_FALSE(gFileSystemDelegate->DirectoryExists(cache + "/OpenDocuments"));
    EXPECT_FALSE(gFileSystemDelegate->DirectoryExists(cache + "/Downloads"));
    EXPECT_FALSE(gFileSystemDelegate->DirectoryExists(cache + "/TempSaving"));
    EXPECT_TRUE(gFileSystemDelegate->DirectoryExists(cache + "/Kept"));
    // Nothing to clear is no failure.
    ClearStartupCacheFolders();
}

}
