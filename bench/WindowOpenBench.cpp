// Opening a package of 10,000 events in a headless document window, up to the first
// "window.mainApp.loadNewData('…');" the page receives, against the core's own open of the
// same package (the document's constructor and FlushPendingUpdates) in the same run. The
// window adds the bridge, the Base64 of the update, the page's readiness and the statement;
// the goal is at most 1.3 times the core's open.
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include <benchmark/benchmark.h>

#include "../fuzz/FuzzDocument.h"
#include "App/Document/ZLMACDocument.h"
#include "App/Headless/TestApp.h"
#include "Library/ErrorReport.h"
#include "Library/FMXmlDocument.h"
#include "Library/FMXmlElement.h"
#include "Model/Ranges/ZLRangeProperty.h"
#include "Model/Ranges/ZLRangeValue.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/ZLAttachment.h"
#include "Model/ZLEvent.h"
#include "Model/ZLExternalLink.h"
#include "Model/ZLNamedColor.h"
#include "Model/ZLRelationship.h"
#include "Model/ZLTimeline.h"
#include "Model/ZLValue.h"
#include "Platform/Headless/FakePage.h"
#include "BenchFloor.h"

namespace {

using ZellBench::Seconds;

const std::string kScratch = "/tmp/zell-window-bench";

// The application the windows open in, with its user's folders in the scratch folder; it
// stays for the whole run.
TestApp& App()
{
    static std::unique_ptr<TestApp> app = [] {
        std::error_code error;
        std::filesystem::remove_all(kScratch, error);
        std::filesystem::create_directories(kScratch + "/Resources/dist", error);
        return std::make_unique<TestApp>(kScratch + "/Resources", kScratch + "/home");
    }();
    return *app;
}

// The package, made once through the core: the built-in template and 10,000 events on every
// axis, each with a title and two tags.
const std::string& PackagePath()
{
    static const std::string path = [] {
        App();
        const std::string templatePath = kScratch + "/start.xml";
        ErrorReport error;
        FMLibrary::FMXmlDocument::Create(ZLTemplate::CreateDefault()->ToXml())->SaveFile(templatePath, error);
        ZellFuzz::QuietDocument document(templatePath, true, error);
        ZLTimeline* timeline = document.GetTimeline();
        ZLTemplate* metaTemplate = document.GetMetaTemplate();
        ZLNamedColor* color = metaTemplate->GetColors().begin()->second;
        for (int i = 0; i < 10000; ++i) {
            std::vector<std::unique_ptr<ZLRangeValue>> rangeValues;
            for (const auto& [id, rangeProperty] : metaTemplate->GetRangeProperties())
                rangeValues.push_back(rangeProperty->CreateValueFromTimestamp(std::int64_t(i) * 3600, 7200));
            timeline->AddEvent(ZLEvent_Auto::Create(color, false, nullptr, false, 500, FMLibrary::Guid::NewGuid(),
                                                    "Meeting at the caf\xC3\xA9 #" + std::to_string(i), "", nullptr,
                                                    {}, {}, std::move(rangeValues), {}, {"act one", "draft"}, {}, {}));
        }
        const std::string package = kScratch + "/Bench.zellzip";
        document.SaveAs(package, package, error);
        return package;
    }();
    return path;
}

bool HasUpdate(const FakePage& page)
{
    for (const std::string& statement : page.statements()) {
        if (statement.starts_with("window.mainApp.loadNewData('"))
            return true;
    }
    return false;
}

void BM_WindowOpenToFirstUpdate(benchmark::State& state)
{
    const std::string& package = PackagePath();
    TestApp& app = App();
    double ours = 0;
    double floor = 0;
    bool updated = true;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        ErrorReport error;
        auto document = std::make_unique<ZellFuzz::QuietDocument>(package, false, error);
        document->FlushPendingUpdates();
        auto middle = std::chrono::steady_clock::now();
        std::shared_ptr<ZLMACDocument> window = app.openWindow(package);
        app.makePageReady(*window);
        auto end = std::chrono::steady_clock::now();
        updated = updated && HasUpdate(app.page(*window));
        // Closing is not part of opening.
        document.reset();
        window->close();
        window.reset();
        floor += Seconds(middle - start);
        ours += Seconds(end - middle);
        state.SetIterationTime(Seconds(end - middle));
    }
    if (!updated)
        state.SkipWithError("the page got no update");
    state.counters["ratio"] = floor > 0 ? ours / floor : 0;
}
BENCHMARK(BM_WindowOpenToFirstUpdate)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

}
