// The sync panel's JSON of an outside project of 2,000 items in 20 folders, 1,000 of them
// linked with events (the whole project tree, and the warnings tree alone), each against a
// bare walk of the same item tree that writes each item's id and title into jsoncpp: the goal
// is at most 3 times the bare walk.
#include <memory>
#include <mutex>
#include <string>

#include <benchmark/benchmark.h>
#include <json/value.h>

#include "Library/Guid.h"
#include "Model/Ranges/ZLRangeValue.h"
#include "Model/SyncRecords/ZLSyncData.h"
#include "Model/SyncRecords/ZLSyncSettings.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/ZLAttachment.h"
#include "Model/ZLEvent.h"
#include "Model/ZLExternalLink.h"
#include "Model/ZLRelationship.h"
#include "Model/ZLTimeline.h"
#include "Model/ZLValue.h"
#include "Sync/ZLSyncManager.h"
#include "../Tests/Shared/Sync/FakeSyncProject.h"
#include "../fuzz/FuzzInput.h"
#include "BenchFloor.h"

namespace {

constexpr int kFolders = 20;
constexpr int kItems = 2000;
constexpr int kLinks = 1000;

void InstallServicesOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        ZellFuzz::InstallHostServicesIn("/tmp/zell-sync-tree-bench", "ZellSyncTreeBench");
    });
}

// Every other document linked with its own event; a further 200 events stay unlinked.
struct Setup {
    std::unique_ptr<ZLTimeline> timeline = ZLTimeline::CreateNew();
    std::unique_ptr<ZLSyncManager> manager;
    ZellTest::FakeSyncProject* project = nullptr;

    Setup()
    {
        InstallServicesOnce();
        manager = std::make_unique<ZLSyncManager>(nullptr, timeline.get());
        auto made = std::make_unique<ZellTest::FakeSyncProject>(manager.get(), "bench");
        project = made.get();
        project->DeclareField("Title", "Title");
        ZLSyncData* data = timeline->GetSyncData("bench", true);
        data->SetSettings(ZLSyncSettings::Create({{"Title", "title"}}, "", false));
        ZLTemplate* metaTemplate = timeline->GetMetaTemplate();
        auto addEvent = [&](const std::string& title) {
            const FMLibrary::Guid id = FMLibrary::Guid::NewGuid();
            timeline->AddEvent(ZLEvent_Auto::Create(metaTemplate->GetDefaultColor(), false, nullptr, false, 500, id,
                                                    title, "", nullptr, {}, {}, {}, {}, {}, {}, {}));
            return id;
        };
        int linked = 0;
        for (int folder = 0; folder < kFolders; ++folder) {
            const std::string folderId = "folder-" + std::to_string(folder);
            project->AddItem(folderId, "Chapter " + std::to_string(folder), "", "folder");
            for (int i = 1; i < kItems / kFolders; ++i) {
                const std::string id = folderId + "-" + std::to_string(i);
                const std::string title = "Scene " + std::to_string(folder) + "." + std::to_string(i);
                project->AddItem(id, title, folderId);
                if (i % 2 == 0 && linked < kLinks) {
                    data->AddLink(id, addEvent(title));
                    ++linked;
                }
            }
        }
        for (int i = 0; i < 200; ++i)
            addEvent("Loose " + std::to_string(i));
        manager->AttachProject(std::move(made));
    }
};

Json::Value BareNode(const ZLSyncItem& item)
{
    Json::Value node(Json::objectValue);
    node["id"] = item.GetId();
    node["text"] = item.GetTitle();
    Json::Value children(Json::arrayValue);
    for (const ZLSyncItem* child : item.GetChildren())
        children.append(BareNode(*child));
    node["children"] = std::move(children);
    return node;
}

// The manager's JSON against the bare walk, both over the same project, in one run.
template <class Ours>
void Run(benchmark::State& state, const Ours& ours)
{
    Setup setup;
    state.counters["ratio"] = ZellBench::RunAgainstBare(
        state,
        [&] {
            Json::Value tree(Json::arrayValue);
            for (const ZLSyncItem* root : setup.project->GetRootItems())
                tree.append(BareNode(*root));
            benchmark::DoNotOptimize(tree);
        },
        [&] {
            Json::Value json = ours(*setup.manager);
            benchmark::DoNotOptimize(json);
        });
}

// The whole panel: the project's tree with warnings, events, linked events and expanded items.
void BM_SyncProjectTreeJson(benchmark::State& state)
{
    Run(state, [](ZLSyncManager& manager) { return manager.BuildTreeJson(); });
}
BENCHMARK(BM_SyncProjectTreeJson)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_SyncWarningsTreeJson(benchmark::State& state)
{
    Run(state, [](ZLSyncManager& manager) { return manager.BuildWarningsTreeJson(); });
}
BENCHMARK(BM_SyncWarningsTreeJson)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}
