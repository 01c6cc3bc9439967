// Opening and saving a package of 10,000 events and 1,000 entities through the document,
// against the bare libraries on the same content: opening should cost at most 1.5 times
// inflating "timeline.json" and parsing it with jsoncpp, saving less time than jsoncpp's
// styled write plus deflating the text plus the safe write of the deflated bytes. An open
// document should hold at most six times the size of its "timeline.json".
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include <benchmark/benchmark.h>
#include <json/json.h>
#include <malloc.h>
#include <sys/resource.h>
#include <zlib.h>

#include "../fuzz/FuzzDocument.h"
#include "Document/ZLDocumentJson.h"
#include "Library/ErrorReport.h"
#include "Library/FMXmlDocument.h"
#include "Library/FMSafeFile.h"
#include "Library/FMXmlElement.h"
#include "Library/FMZipArchive.h"
#include "Model/Ranges/ZLRangePosition.h"
#include "Model/Ranges/ZLRangeProperty.h"
#include "Model/Ranges/ZLRangeValue.h"
#include "Model/Template/ZLEntityType.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/ZLAttachment.h"
#include "Model/ZLEntity.h"
#include "Model/ZLEntityEventDependency.h"
#include "Model/ZLEvent.h"
#include "Model/ZLExternalLink.h"
#include "Model/ZLNamedColor.h"
#include "Model/ZLRelationship.h"
#include "Model/ZLTimeline.h"
#include "Model/ZLValue.h"
#include "../fuzz/FuzzInput.h"
#include "BenchFloor.h"

namespace {

using ZellBench::Seconds;

const std::string kScratch = "/tmp/zell-document-bench";

using BenchDocument = ZellFuzz::QuietDocument;

void InstallServicesOnce()
{
    static bool installed = false;
    if (installed) {
        return;
    }
    installed = true;
    std::error_code error;
    std::filesystem::remove_all(kScratch, error);
    std::filesystem::create_directories(kScratch, error);
    ZellFuzz::InstallHostServicesIn(kScratch, "Zell Timeline");
}

// The generated package, made once: the built-in template, 1,000 entities spread over its
// entity types and 10,000 events, each on every axis, with a title and two tags.
const std::string& PackagePath()
{
    static const std::string path = [] {
        InstallServicesOnce();
        const std::string templatePath = kScratch + "/start.xml";
        ErrorReport error;
        FMLibrary::FMXmlDocument::Create(ZLTemplate::CreateDefault()->ToXml())->SaveFile(templatePath, error);
        BenchDocument document(templatePath, true, error);
        ZLTimeline* timeline = document.GetTimeline();
        ZLTemplate* metaTemplate = document.GetMetaTemplate();
        ZLNamedColor* color = metaTemplate->GetColors().begin()->second;
        std::vector<ZLEntityType*> types;
        for (const auto& [id, type] : metaTemplate->GetTypes()) {
            types.push_back(type);
        }
        for (int i = 0; i < 1000; ++i) {
            timeline->AddEntity(ZLEntity_Auto::Create(types[i % types.size()], i, FMLibrary::Guid::NewGuid(),
                                                      "Entity " + std::to_string(i), "Notes of entity", "", "",
                                                      nullptr, nullptr, nullptr, nullptr, {}));
        }
        for (int i = 0; i < 10000; ++i) {
            std::vector<std::unique_ptr<ZLRangeValue>> rangeValues;
            for (const auto& [id, rangeProperty] : metaTemplate->GetRangeProperties()) {
                rangeValues.push_back(rangeProperty->CreateValueFromTimestamp(std::int64_t(i) * 3600, 7200));
            }
            auto event = ZLEvent_Auto::Create(color, false, nullptr, false, 500, FMLibrary::Guid::NewGuid(),
                                              "Meeting at the caf\xC3\xA9 #" + std::to_string(i), "", nullptr, {}, {},
                                              std::move(rangeValues), {}, {"act one", "draft"}, {}, {});
            timeline->AddEvent(std::move(event));
        }
        const std::string package = kScratch + "/Bench.zellzip";
        document.SaveAs(package, package, error);
        return package;
    }();
    return path;
}

// The page faults of this process so far: each a page touched for the first time.
long PageFaults()
{
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

// While it lives, memory the process frees stays with it instead of going back to the system.
// Two sides that take turns in one heap otherwise pay for each other's memory: whichever
// grows the heap after the other gave memory back touches fresh pages, and on a virtual
// machine each such fault can cost tens of microseconds, more than the work measured. Kept,
// both sides start every turn from the same warm heap, as a program saving again does.
class KeptFreedMemory {
public:
    // Blocks up to 32 MB, the most the library allows, come from the heap rather than from
    // maps of their own, which would go back on every free.
    KeptFreedMemory()
    {
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        mallopt(M_TRIM_THRESHOLD, 1 << 30);
    }
    // The library's starting values again, and the kept memory given back.
    ~KeptFreedMemory()
    {
        mallopt(M_TRIM_THRESHOLD, kDefaultThreshold);
        mallopt(M_MMAP_THRESHOLD, kDefaultThreshold);
        malloc_trim(0);
    }

private:
    static constexpr int kDefaultThreshold = 128 * 1024;
};

// The package's "timeline.json" inflated and parsed by the bare libraries.
void BareOpen(const std::string& package)
{
    const std::string folder = kScratch + "/bare-open";
    FMLibrary::ExtractZipFile(package, folder);
    bool ok = false;
    std::string text = gFileSystemDelegate->ReadFile(folder + "/timeline.json", ok);
    Json::Value json;
    std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    std::string errors;
    reader->parse(text.data(), text.data() + text.size(), &json, &errors);
    benchmark::DoNotOptimize(json);
}

void BM_DocumentOpen(benchmark::State& state)
{
    const std::string& package = PackagePath();
    double ours = 0;
    double floor = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        BareOpen(package);
        auto middle = std::chrono::steady_clock::now();
        ErrorReport error;
        auto document = std::make_unique<BenchDocument>(package, false, error);
        benchmark::DoNotOptimize(document->GetTimeline());
        auto end = std::chrono::steady_clock::now();
        // Closing is not part of opening.
        document.reset();
        floor += Seconds(middle - start);
        ours += Seconds(end - middle);
        state.SetIterationTime(Seconds(end - middle));
    }
    state.counters["ratio"] = floor > 0 ? ours / floor : 0;
}
BENCHMARK(BM_DocumentOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_DocumentSave(benchmark::State& state)
{
    const std::string& package = PackagePath();
    ErrorReport error;
    BenchDocument document(package, false, error);
    const std::string target = kScratch + "/Saved.zellzip";
    const Json::Value json = document.GetTimeline()->ToJson(target);
    // The floor: the same text written by jsoncpp, deflated whole and saved safely.
    auto bareSave = [&json] {
        std::string text = StyledJsonText(json);
        uLongf size = compressBound(text.size());
        std::string deflated(size, '\0');
        compress2(reinterpret_cast<Bytef*>(deflated.data()), &size, reinterpret_cast<const Bytef*>(text.data()),
                  text.size(), Z_DEFAULT_COMPRESSION);
        deflated.resize(size);
        FMLibrary::WriteFileSafely(kScratch + "/bare-save.bin", deflated);
    };
    auto ourSave = [&document, &target] {
        ErrorReport saveError;
        document.WriteTimelineFile(target, saveError);
    };
    const KeptFreedMemory kept;
    // A turn of each before any is timed, so that the heap already holds what both need.
    bareSave();
    ourSave();
    double ours = 0;
    double floor = 0;
    long ourFaults = 0;
    long floorFaults = 0;
    for (auto _ : state) {
        const long startFaults = PageFaults();
        auto start = std::chrono::steady_clock::now();
        bareSave();
        auto middle = std::chrono::steady_clock::now();
        const long middleFaults = PageFaults();
        ourSave();
        auto end = std::chrono::steady_clock::now();
        floorFaults += middleFaults - startFaults;
        ourFaults += PageFaults() - middleFaults;
        floor += Seconds(middle - start);
        ours += Seconds(end - middle);
        state.SetIterationTime(Seconds(end - middle));
    }
    state.counters["ratio"] = floor > 0 ? ours / floor : 0;
    // Near zero on both sides once the heap is warm: the ratio compares work, not faults.
    const double saves = std::max<double>(static_cast<double>(state.iterations()), 1.0);
    state.counters["faults"] = static_cast<double>(ourFaults) / saves;
    state.counters["floor_faults"] = static_cast<double>(floorFaults) / saves;
}
BENCHMARK(BM_DocumentSave)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

size_t BytesInUse()
{
    const struct mallinfo2 info = ::mallinfo2();
    return info.uordblks + info.hblkhd;
}

// What an open document holds, over the size of its "timeline.json" text.
void BM_OpenDocumentMemory(benchmark::State& state)
{
    const std::string& package = PackagePath();
    double held = 0;
    double textSize = 0;
    for (auto _ : state) {
        malloc_trim(0);
        const size_t before = BytesInUse();
        ErrorReport error;
        auto document = std::make_unique<BenchDocument>(package, false, error);
        const size_t after = BytesInUse();
        bool ok = false;
        textSize = static_cast<double>(gFileSystemDelegate->ReadFile(document->TimelineJsonPath(), ok).size());
        held = after > before ? static_cast<double>(after - before) : 0.0;
        document.reset();
    }
    state.counters["held_MB"] = held / (1024.0 * 1024.0);
    state.counters["json_MB"] = textSize / (1024.0 * 1024.0);
    state.counters["ratio"] = textSize > 0 ? held / textSize : 0;
}
BENCHMARK(BM_OpenDocumentMemory)->Unit(benchmark::kMillisecond)->Iterations(2);

}
