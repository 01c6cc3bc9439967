#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "App/Document/ZLMACDocument.h"
#include "App/Headless/TestApp.h"
#include "Platform/Headless/FakePage.h"
#include "Platform/Headless/ScriptedAlerts.h"
#include "Shared/Document/DocumentFixture.h"

namespace ZellTest {

// Timeline files in the test's folder, made and read back by the core.
class TimelineFilesTest : public DocumentTest {
protected:
    // A timeline with one event per title, written by the core in the format of the extension.
    std::string WriteTimeline(const std::string& name, const std::vector<std::string>& titles)
    {
        auto document = NewDocument();
        std::int64_t start = 0;
        for (const std::string& title : titles)
            AddEvent(*document, title, start += 86400);
        const std::string path = PathFor(name);
        ErrorReport error;
        EXPECT_EQ(document->WriteTimelineFile(path, error), 0) << error.message;
        return path;
    }

    // The version-1 timeline among the test data, copied under the name.
    std::string WriteVersion1Timeline(const std::string& name)
    {
        const char* data = std::getenv("ZELL_TEST_DATA");
        const std::string path = PathFor(name);
        std::filesystem::copy_file(std::string(data ? data : "") + "/Timelines/Version1.zellxml", path);
        return path;
    }

    // The titles of a timeline file's events as the core reads them, sorted; empty when it does
    // not open.
    static std::vector<std::string> EventTitles(const std::string& path)
    {
        ErrorReport error;
        RecordingDocument document(path, false, error);
        std::vector<std::string> titles;
        if (error.code != 0 || !document.GetTimeline())
            return titles;
        for (const ZLEvent* event : document.GetTimeline()->GetEventsSortedByStart())
            titles.push_back(event->GetTitle());
        std::sort(titles.begin(), titles.end());
        return titles;
    }

    // The names in the test's folder for timeline files, sorted.
    std::vector<std::string> FolderListing(const std::string& folderName = std::string()) const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folderName.empty() ? folder : PathFor(folderName))) {
            const std::string name = entry.path().filename().string();
            // The fixture's own files: the template new timelines start from, the application.
            if (name != "Resources" && name != "home" && !name.ends_with(".zelltemplate"))
                names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

};

// A headless application per test, its home and resources in the test's folder, failing the
// test on any alert or panel left unanswered.
class AppTest : public TimelineFilesTest {
protected:
    void SetUp() override
    {
        TimelineFilesTest::SetUp();
        std::filesystem::create_directories(PathFor("Resources/dist"));
        app = std::make_unique<TestApp>(PathFor("Resources"), PathFor("home"));
        app->setFailureHandler([](const std::string& message) { ADD_FAILURE() << message; });
    }

    void TearDown() override
    {
        app.reset();
        TimelineFilesTest::TearDown();
    }

    FakePage& Page(const std::shared_ptr<ZLMACDocument>& window) { return app->page(*window); }

    std::unique_ptr<TestApp> app;
};

}
