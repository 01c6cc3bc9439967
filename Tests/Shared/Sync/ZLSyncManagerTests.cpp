/*
 * Checks which paths the sync manager refuses to open, with the code and message each refusal
 * reports. One manager takes every attempt in turn, so the closing checks also show that a run of
 * failed openings leaves it with no project open and free to close.
 */
#include <gtest/gtest.h>

#include <string>

#include "Library/ErrorReport.h"
#include "Support/TestServices.h"
#include "Sync/ZLSyncManager.h"

namespace {

TEST(SyncManagerTest, OpeningRefusesAnEmptyPathAndFilesOfNoProjectKind)
{
    ZellTest::ResetTestServices();
    ZLSyncManager manager(nullptr, nullptr);
    struct Case {
        const char* path;
        int code;
        const char* message;
    };
    // The kind is judged before existence: /p/notes.txt gives 16, not 14, though nothing need be
    // there. A trailing slash is dropped before the last element is taken, so /p/Novel.scriv/
    // counts as .scriv and gets as far as 14.
    const Case cases[] = {
        {"", 13, "No sync project selected"},
        {"/p/notes.txt", 16, "Zell Timeline does not recognise the selected project file with extension .txt."},
        // Letter case counts for the extension; it is that of the last path element alone.
        {"/p/Novel.SCRIV", 16, "Zell Timeline does not recognise the selected project file with extension .SCRIV."},
        {"/p/notes", 16, "Zell Timeline does not recognise the selected project \"notes\", which has no extension."},
        {"/p/plain/", 16, "Zell Timeline does not recognise the selected project \"plain\", which has no extension."},
        {"/p/folder.dot/plain", 16,
         "Zell Timeline does not recognise the selected project \"plain\", which has no extension."},
        {"/p/folder.dot/notes.txt", 16,
         "Zell Timeline does not recognise the selected project file with extension .txt."},
        {"/p/Novel.scriv/", 14, "The selected project no longer exists at that location."},
    };
    for (const Case& c : cases) {
        // A fresh report for each path, so a code left by the case before cannot satisfy this one.
        ErrorReport error;
        EXPECT_FALSE(manager.OpenProject(c.path, error)) << c.path;
        EXPECT_EQ(error.code, c.code) << c.path;
        EXPECT_EQ(error.message, c.message) << c.path;
    }
    // A Scrivener project that is not there is gone, not unrecognised.
    for (const char* path : {"/p/Novel.scriv", "/p/Novel.scrivx"}) {
        // Code 14 holds only while the machine running the test has no such project under /p.
        ErrorReport error;
        EXPECT_FALSE(manager.OpenProject(path, error)) << path;
        EXPECT_EQ(error.code, 14) << path;
        EXPECT_EQ(error.message, "The selected project no longer exists at that location.") << path;
    }
    // Ulysses is known: without an answer from it the opening waits for its version.
    for (const char* path : {"ulysses", "Ulysses"}) {
        ErrorReport error;
        EXPECT_FALSE(manager.OpenProject(path, error)) << path;
        EXPECT_EQ(error.code, 18) << path;
        // Only the absence of the refusal's wording is checked; the rest of the message may change
        // freely.
        EXPECT_EQ(error.message.find("does not recognise"), std::string::npos) << path;
    }
    EXPECT_FALSE(manager.IsProjectOpen());
    EXPECT_TRUE(manager.CanClose());
    EXPECT_FALSE(manager.AreSettingsConfigured());
    // ASSERT stops the test here on a wrong count, since front() on an empty list is undefined.
    ASSERT_EQ(manager.GetFileTypes().size(), 1u);
    EXPECT_EQ(manager.GetFileTypes().front().second, "*.scriv;*.scrivx");
}

}
