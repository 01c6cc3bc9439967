// Rebuilding the Ulysses tree from a listing of 10,000 sheets in 20 groups whose change tokens
// are all unchanged (the common refresh), against parsing the same decoded listing with the JSON
// library: matching old items by id and refreshing their titles should cost at most three
// times the parse.
#include <json/reader.h>
#include <json/value.h>
#include <json/writer.h>

#include <memory>
#include <sstream>
#include <string>

#include <benchmark/benchmark.h>

#include "BenchFloor.h"
#include "Sync/Ulysses/ZLUlyssesProject.h"

namespace {

constexpr int kGroups = 20;
constexpr int kSheetsPerGroup = 500;

std::string ListingText()
{
    Json::Value root(Json::objectValue);
    root["identifier"] = "root";
    root["type"] = "root";
    root["title"] = "iCloud";
    root["hasLifetimeIdentifier"] = true;
    root["sheets"] = Json::Value(Json::arrayValue);
    root["containers"] = Json::Value(Json::arrayValue);
    for (int g = 0; g < kGroups; ++g) {
        Json::Value group(Json::objectValue);
        group["identifier"] = "group-" + std::to_string(g);
        group["type"] = "group";
        group["title"] = "Chapter " + std::to_string(g);
        group["hasLifetimeIdentifier"] = true;
        group["sheets"] = Json::Value(Json::arrayValue);
        for (int s = 0; s < kSheetsPerGroup; ++s) {
            Json::Value sheet(Json::objectValue);
            sheet["identifier"] = "sheet-" + std::to_string(g) + "-" + std::to_string(s);
            sheet["type"] = "sheet";
            sheet["title"] = "Scene " + std::to_string(s);
            // New items start with an empty token, so the second build finds every one unchanged.
            sheet["changeToken"] = "";
            sheet["titleType"] = "heading1";
            group["sheets"].append(sheet);
        }
        root["containers"].append(group);
    }
    Json::Value listing(Json::arrayValue);
    listing.append(root);
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    return Json::writeString(writer, listing);
}

Json::Value Parse(const std::string& text)
{
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    std::istringstream stream(text);
    Json::Value value;
    std::string errors;
    Json::parseFromStream(builder, stream, &value, &errors);
    return value;
}

void BM_UlyssesRebuild(benchmark::State& state)
{
    ZLUlyssesProject::ResetClassState();
    const std::string text = ListingText();
    const Json::Value listing = Parse(text);
    const auto project = ZLUlyssesProject::Create(nullptr);
    project->BuildRootItems(listing);
    const double ratio = ZellBench::RunAgainstBare(
        state, [&] { benchmark::DoNotOptimize(Parse(text)); }, [&] { project->BuildRootItems(listing); });
    state.counters["ratio"] = ratio;
    state.counters["items"] = static_cast<double>(project->GetItemsById().size());
    ZLUlyssesProject::ResetClassState();
}
BENCHMARK(BM_UlyssesRebuild)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

}
