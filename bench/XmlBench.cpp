// Parsing and writing a 10 MB document of about 200,000 elements, against the bare XML
// library on the same text: the tree's validation, repair, building and own writer
// should cost at most twice the library's own parse and print. A parsed document's memory
// must go back to the allocator when the document goes, also when a thread that ended
// parsed it.
#include <chrono>
#include <string>
#include <thread>

#include <malloc.h>

#include <benchmark/benchmark.h>
#include <tinyxml2.h>

#include "Library/FMXmlDocument.h"
#include "Library/FMXmlElement.h"
#include "Library/ErrorReport.h"
#include "BenchFloor.h"

using FMLibrary::FMXmlDocument;
using FMLibrary::FMXmlElement;

namespace {

using ZellBench::Seconds;
using ZellBench::RunAgainstBare;

// 40,000 events of five elements each (about 11 MB), with attributes, escaped text and UTF-8.
const std::string& DocumentText()
{
    static const std::string text = [] {
        FMXmlDocument document;
        FMXmlElement* events = document.GetRoot()->AddChild("Events");
        for (int i = 0; i < 40000; ++i) {
            FMXmlElement* event = events->AddChild("Event");
            event->AddAttribute("id", i);
            event->AddAttribute("guid", "6F9619FF-8B86-D011-B42D-00C04FC964FF");
            event->AddChild("Title", "Meeting at the caf\xC3\xA9 & the \"old\" bridge #" + std::to_string(i));
            event->AddChild("Start", 1234567.0 + i);
            event->AddChild("Color", "0.250000 0.500000 0.750000 1.000000");
            event->AddChild("Notes", std::string(20, 'n'));
        }
        return document.ToString();
    }();
    return text;
}

size_t BytesInUse()
{
    const struct mallinfo2 info = ::mallinfo2();
    return info.uordblks + info.hblkhd;
}

void ParseAndDrop(const std::string& text)
{
    ErrorReport error;
    auto document = FMXmlDocument::Parse(text, error);
    benchmark::DoNotOptimize(document.get());
}

// Megabytes still taken from the allocator after a thread parsed a document, freed it
// and ended; a fresh thread starts with nothing cached, so whatever stays was kept.
double RetainedMegabytes(const std::string& text)
{
    const size_t before = BytesInUse();
    std::thread([&text] { ParseAndDrop(text); }).join();
    const size_t after = BytesInUse();
    return after > before ? static_cast<double>(after - before) / (1024.0 * 1024.0) : 0.0;
}

void BM_XmlParse(benchmark::State& state)
{
    const std::string& text = DocumentText();
    const double ratio = RunAgainstBare(
        state,
        [&text] {
            tinyxml2::XMLDocument bare(true, tinyxml2::PRESERVE_WHITESPACE);
            bare.Parse(text.data(), text.size());
            benchmark::DoNotOptimize(bare.RootElement());
        },
        [&text] { ParseAndDrop(text); });
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.counters["bytes"] = static_cast<double>(text.size());
    state.counters["ratio"] = ratio;
    state.counters["retained_MB"] = RetainedMegabytes(text);
}
BENCHMARK(BM_XmlParse)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_XmlWrite(benchmark::State& state)
{
    const std::string& text = DocumentText();
    ErrorReport error;
    auto document = FMXmlDocument::Parse(text, error);
    tinyxml2::XMLDocument bare(true, tinyxml2::PRESERVE_WHITESPACE);
    bare.Parse(text.data(), text.size());
    state.counters["ratio"] = RunAgainstBare(
        state,
        [&bare] {
            tinyxml2::XMLPrinter printer;
            bare.Print(&printer);
            benchmark::DoNotOptimize(printer.CStr());
        },
        [&document] {
            std::string written = document->ToString();
            benchmark::DoNotOptimize(written.data());
        });
}
BENCHMARK(BM_XmlWrite)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}
