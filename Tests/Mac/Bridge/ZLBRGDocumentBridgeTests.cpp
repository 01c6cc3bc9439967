/*
 * Checks how a document bridge is created, saved, questioned and released, using real files in the
 * test's own folder and a window that records what it is sent. Three creation calls cover ordinary
 * files, version-1 files and templates. They give either a bridge or null with a filled-in error,
 * and a good open has already sent its first update when it returns. Saving takes two paths, one
 * to write to and one to take the document's name from. Errors from opening and from saving are
 * shaped differently, and the tests pin down both forms.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <json/json.h>
#include <memory>

#include "Bridge/ZLBRGDocumentBridge.h"
#include "Library/FMData.h"
#include "Library/FMStringUtilities.h"
#include "Library/ZLMemoryUserPreferenceDelegate.h"
#include "Mac/Bridge/RecordingWindow.h"
#include "Platform/PlatformError.h"
#include "Shared/Document/DocumentFixture.h"

namespace {

class ZLBRGDocumentBridgeTest : public ZellTest::DocumentTest {
protected:
    std::shared_ptr<RecordingWindow> window = std::make_shared<RecordingWindow>();

    // A failed open is recorded with its reason, but null is still returned, so callers assert on
    // the result before they use it.
    std::shared_ptr<ZLBRGDocumentBridge> OpenPackage(const std::string& path)
    {
        PlatformError error;
        auto bridge = ZLBRGDocumentBridge::initWithDocument_fileURL_error(window, path, &error);
        EXPECT_TRUE(bridge) << error.userInfo[kLocalizedFailureReasonKey];
        return bridge;
    }
};

TEST_F(ZLBRGDocumentBridgeTest, FilesThatDoNotOpenGiveNullAndTheErrorOfTheirKind)
{
    // This file exists but does not hold a package, which separates unreadable content from the
    // missing files in the table.
    const std::string damaged = PathFor("damaged.zellzip");
    std::ofstream(damaged) << "not a package";

    struct Case {
        std::string path;
        int kind;  // 0 file URL, 1 version-1 URL, 2 template
        std::int64_t code;
        const char* description;
    };
    const Case cases[] = {
        {PathFor("missing.zellzip"), 0, 101, "The document could not be opened."},
        {damaged, 0, 101, "The document could not be opened."},
        {PathFor("missing.zellxml"), 1, 101, "The document could not be opened."},
        {PathFor("missing.zelltemplate"), 2, 102, "The template could not be opened."},
    };
    for (const Case& c : cases) {
        // Adds the path to any failure message, since all cases share the same checks.
        SCOPED_TRACE(c.path);
        PlatformError error;
        std::shared_ptr<ZLBRGDocumentBridge> bridge;
        if (c.kind == 0)
            bridge = ZLBRGDocumentBridge::initWithDocument_fileURL_error(window, c.path, &error);
        else if (c.kind == 1)
            bridge = ZLBRGDocumentBridge::initWithDocument_version1FileURL_error(window, c.path, &error);
        else
            bridge = ZLBRGDocumentBridge::initWithDocument_templatePath_error(window, c.path, &error);
        EXPECT_EQ(bridge, nullptr);
        EXPECT_EQ(error.domain, "ZellTimeline");
        EXPECT_EQ(error.code, c.code);
        EXPECT_EQ(error.userInfo.size(), 2u);
        EXPECT_EQ(error.userInfo[kLocalizedDescriptionKey], c.description);
        EXPECT_FALSE(error.userInfo[kLocalizedFailureReasonKey].empty());
        // The failure is reported through the error alone. A window that also got a message would
        // hear about a document that does not exist.
        EXPECT_TRUE(window->messages.empty());
    }
    // No place for the error: the same null.
    EXPECT_EQ(ZLBRGDocumentBridge::initWithDocument_fileURL_error(window, PathFor("missing.zellzip"), nullptr), nullptr);
}

// The update must be there as soon as the call returns, so the test reads it at once, with no
// flush or wait in between.
TEST_F(ZLBRGDocumentBridgeTest, AGoodOpenHandsTheWindowTheFirstUpdateBeforeItReturns)
{
    const std::string templatePath = WriteTemplateFile("start.zelltemplate");
    const std::string package = WritePackage("Voyage.zellzip");
    for (int kind = 0; kind < 3; ++kind) {
        SCOPED_TRACE(kind);
        // A new window for each way of opening, so that the front of its list is the first update
        // of this open and not one from the round before.
        window = std::make_shared<RecordingWindow>();
        // The version-1 call gets the same package as the ordinary one and must open it too.
        std::shared_ptr<ZLBRGDocumentBridge> bridge =
            kind == 0 ? ZLBRGDocumentBridge::initWithDocument_fileURL_error(window, package, nullptr)
            : kind == 1 ? ZLBRGDocumentBridge::initWithDocument_version1FileURL_error(window, package, nullptr)
                        : ZLBRGDocumentBridge::initWithDocument_templatePath_error(window, templatePath, nullptr);
        ASSERT_TRUE(bridge);
        ASSERT_FALSE(window->updates.empty());
        // An entry in the list can be empty, so this has to hold before the text is dereferenced
        // below.
        ASSERT_TRUE(window->updates.front().has_value());
        Json::Value update;
        std::istringstream text(FMLibrary::Base64Decode(*window->updates.front()));
        ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), text, &update, nullptr));
        EXPECT_EQ(update["_class"].asString(), "ZLTimelineUpdates");
    }
}

TEST_F(ZLBRGDocumentBridgeTest, AnUnchangedDocumentsBackupAnswersTrueAndWritesNothing)
{
    const std::string backups = PathFor("Backups");
    std::filesystem::create_directories(backups);
    // Points the backup at an empty folder made for this test, where a single written file would
    // show.
    ZellTest::TestPreferences().SetValue("BackupDirectory", FMLibrary::FMData(backups));
    auto bridge = OpenPackage(WritePackage("Voyage.zellzip"));
    ASSERT_TRUE(bridge);
    // True means that nothing went wrong, not that a file was written.
    EXPECT_TRUE(bridge->saveBackup());
    EXPECT_TRUE(std::filesystem::is_empty(backups));
}

TEST_F(ZLBRGDocumentBridgeTest, SavesToTheTemporaryPathAndReportsAFailureInTheMessagesDomain)
{
    auto bridge = OpenPackage(WritePackage("Voyage.zellzip"));
    ASSERT_TRUE(bridge);

    const std::string temporary = PathFor("saving.zellzip");
    const std::string final = PathFor("Renamed.zellzip");
    PlatformError error;
    // The bytes go to the first path and the name comes from the second, so the document is called
    // "Renamed" and not "saving".
    EXPECT_TRUE(bridge->saveToTemporaryFileURL_finalFileURL_error(temporary, final, &error));
    EXPECT_TRUE(std::filesystem::exists(temporary));
    EXPECT_EQ(bridge->fileName(), "Renamed");
    // Opening the written file again shows that it is a complete package. The empty weak pointer
    // shows that opening works without a window.
    EXPECT_TRUE(ZLBRGDocumentBridge::initWithDocument_fileURL_error(std::weak_ptr<RecordingWindow>(), temporary, nullptr));

    // The parent folders do not exist, so the write must fail. Unlike an open error, this one has
    // a domain other than ZellTimeline and no user info, so code that shows it cannot count on a
    // reason text.
    EXPECT_FALSE(bridge->saveToTemporaryFileURL_finalFileURL_error(PathFor("missing/folder/x.zellzip"), final, &error));
    EXPECT_FALSE(error.domain.empty());
    EXPECT_NE(error.domain, "ZellTimeline");
    EXPECT_EQ(error.code, 101);
    EXPECT_TRUE(error.userInfo.empty());
    EXPECT_FALSE(bridge->saveToTemporaryFileURL_finalFileURL_error(PathFor("missing/folder/x.zellzip"), final, nullptr));

    // Here the content comes back as text for the caller to write.
    const std::optional<std::string> xml = bridge->documentContentsToSaveToFinalFileURL_error(PathFor("x.zell2"), &error);
    ASSERT_TRUE(xml.has_value());
    EXPECT_NE(xml->find("<?xml"), std::string::npos);
}

TEST_F(ZLBRGDocumentBridgeTest, UtilitiesAnswerFromTheDocumentAndTheLibrary)
{
    auto bridge = OpenPackage(WritePackage("Voyage.zellzip"));
    ASSERT_TRUE(bridge);
    EXPECT_EQ(bridge->fileName(), "Voyage");
    // The name follows the path at once, without a save.
    bridge->setFilePath(PathFor("Other.zell2"));
    EXPECT_EQ(bridge->fileName(), "Other");
    EXPECT_TRUE(bridge->allExternalFilePaths().empty());
    EXPECT_EQ(bridge->displaySkin(), "dark");
    EXPECT_TRUE(bridge->isValidUtf8String("Grüße"));
    // 0xC3 starts a two-byte UTF-8 sequence, and the second byte is missing.
    EXPECT_FALSE(bridge->isValidUtf8String("\xc3"));
    // The byte 0xFF never occurs in UTF-8. The temporary stream closes with the statement, so the
    // file is complete before it is checked.
    std::ofstream(PathFor("bad.csv")) << "a,\xff\n";
    EXPECT_FALSE(bridge->isValidUtf8File(PathFor("bad.csv")));
    EXPECT_FALSE(bridge->isValidUtf8File(PathFor("missing.csv")));

    const std::string guid = ZLBRGDocumentBridge::newGuidString();
    // 32 hexadecimal digits and four hyphens make 36 characters.
    EXPECT_EQ(guid.size(), 36u);
    EXPECT_NE(guid, ZLBRGDocumentBridge::newGuidString());
    // Four bytes give eight characters: the first three bytes become four, and the one left over
    // becomes two plus "==" as padding.
    EXPECT_EQ(ZLBRGDocumentBridge::convertToBase64("Zell"), "WmVsbA==");
}

TEST_F(ZLBRGDocumentBridgeTest, ReleasingTheBridgeDeletesTheDocumentWithoutMessages)
{
    auto bridge = OpenPackage(WritePackage("Voyage.zellzip"));
    ASSERT_TRUE(bridge);
    // Discards what opening sent, so that the last check sees messages from the release alone.
    window->TakeMessages();
    bridge.reset();
    EXPECT_TRUE(window->messages.empty());
}

}
