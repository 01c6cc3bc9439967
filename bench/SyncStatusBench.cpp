// Recomputing every item status of an outside project of 5,000 items, 2,000 of them linked,
// over six mapped fields with 2 KB notes (what one edit of an unlinked event costs), against
// a loop that reads the same 2,000 x 6 values and compares them bare: the goal is 3 times the
// bare loop with nothing changed and 10 times with a tenth of the links changed.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "Library/Guid.h"
#include "Model/SyncRecords/ZLSyncData.h"
#include "Model/SyncRecords/ZLSyncLink.h"
#include "Model/SyncRecords/ZLSyncSettings.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/Ranges/ZLRangeValue.h"
#include "Model/ZLAttachment.h"
#include "Model/ZLEvent.h"
#include "Model/ZLExternalLink.h"
#include "Model/ZLNamedColor.h"
#include "Model/ZLRelationship.h"
#include "Model/ZLProperty.h"
#include "Model/ZLTimeline.h"
#include "Model/ZLValue.h"
#include "Sync/ZLSyncManager.h"
#include "../Tests/Shared/Sync/FakeSyncProject.h"
#include "../fuzz/FuzzInput.h"
#include "BenchFloor.h"

namespace {

// The first kLinks items are linked; the remaining 3,000 have only an id and a title. Item
// statuses are recomputed for these as well, while the bare loop leaves them out.
constexpr int kItems = 5000;
constexpr int kLinks = 2000;

void InstallServicesOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        ZellFuzz::InstallHostServicesIn("/tmp/zell-sync-status-bench", "ZellSyncStatusBench");
    });
}

// A timeline with one event per link and a project whose linked items agree with their
// events on six fields (title, colour, tags and three text properties, one of 2 KB notes),
// but for every tenth link when the changed flag is set.
struct Setup {
    // Declared before the manager, which holds a plain pointer to it: members are destroyed in
    // reverse order, so the manager goes first.
    std::unique_ptr<ZLTimeline> timeline = ZLTimeline::CreateNew();
    std::unique_ptr<ZLSyncManager> manager;
    // Not owned. The object belongs to the manager once the constructor has attached it.
    ZellTest::FakeSyncProject* project = nullptr;
    // These three run parallel, one entry for each link: the item's present values, the event's,
    // and those last synced. They are copies, so the bare loop pays only for lookups and
    // comparisons.
    std::vector<std::map<std::string, std::string>> bareItems;
    std::vector<std::map<std::string, std::string>> bareEvents;
    std::vector<std::map<std::string, std::string>> bareLast;

    explicit Setup(bool changed)
    {
        InstallServicesOnce();
        manager = std::make_unique<ZLSyncManager>(nullptr, timeline.get());
        ZLTemplate* metaTemplate = timeline->GetMetaTemplate();
        std::vector<std::string> propertyKeys;
        for (int i = 0; i < 3; ++i) {
            const FMLibrary::Guid id = FMLibrary::Guid::NewGuid();
            metaTemplate->AddProperty(ZLProperty_Auto::Create(false, false, false, i, id, "Text " + std::to_string(i),
                                                              ZLPropertyType{i == 0 ? 5 : 7, "k", "K"}, "", "", {}));
            // The key is kept as text because the field mapping needs strings; SetEventValue below
            // turns it back into a Guid.
            propertyKeys.push_back(id.ToString());
        }
        const std::string notes(2048, 'n');
        auto made = std::make_unique<ZellTest::FakeSyncProject>(manager.get(), "bench");
        // Taken before the unique_ptr is moved away; the move changes the owner but not the
        // address.
        project = made.get();
        const std::vector<std::string> fields{"Title", "Label", "Keywords", "Notes", "Synopsis", "Status"};
        for (const std::string& field : fields)
            project->DeclareField(field, field);
        // Keys are the project's fields and values name what they map to on the event: built-in
        // names for title, colour and tags, property ids for the rest. Key 0 carries the long
        // notes, so the order of propertyKeys matters here and in the SetEventValue calls.
        std::map<std::string, std::string> mapping{{"Title", "title"},           {"Label", "color"},
                                                   {"Keywords", "tags"},         {"Notes", propertyKeys[0]},
                                                   {"Synopsis", propertyKeys[1]}, {"Status", propertyKeys[2]}};
        ZLSyncData* data = timeline->GetSyncData("bench", true);
        data->SetSettings(ZLSyncSettings::Create(mapping, "", false));
        // The event is created with this same colour, so the Label value agrees with it by name.
        const std::string colour = metaTemplate->GetDefaultColor()->GetName();
        for (int i = 0; i < kItems; ++i) {
            const std::string id = "item-" + std::to_string(i);
            ZLSyncItem* item = project->AddItem(id, "Scene " + std::to_string(i));
            if (i >= kLinks)
                continue;
            const FMLibrary::Guid eventId = FMLibrary::Guid::NewGuid();
            timeline->AddEvent(ZLEvent_Auto::Create(metaTemplate->GetDefaultColor(), false, nullptr, false, 500,
                                                    eventId, "Scene " + std::to_string(i), "", nullptr, {}, {}, {}, {},
                                                    {"draft", "act " + std::to_string(i % 3)}, {}, {}));
            timeline->SetEventValue(eventId, FMLibrary::Guid(propertyKeys[0]), notes);
            timeline->SetEventValue(eventId, FMLibrary::Guid(propertyKeys[1]), "Synopsis " + std::to_string(i));
            timeline->SetEventValue(eventId, FMLibrary::Guid(propertyKeys[2]), "Draft");
            data->AddLink(id, eventId);
            ZLSyncLink* link = data->GetLinks().back();
            // These must say the same as the event made above, or links would count as changed in
            // the unchanged run. Tags become one string with a line break between them, in the
            // event's order: for i = 4 the tags draft and act 1 give "draft\nact 1".
            std::map<std::string, std::string> values{{"Title", "Scene " + std::to_string(i)},
                                                      {"Label", colour},
                                                      {"Keywords", "draft\nact " + std::to_string(i % 3)},
                                                      {"Notes", notes},
                                                      {"Synopsis", "Synopsis " + std::to_string(i)},
                                                      {"Status", "Draft"}};
            // Item and link get the same value, so at this point neither side differs from the
            // last sync.
            for (const auto& [field, value] : values) {
                item->SetProperty(field, value);
                link->SetSyncValue(field, value);
            }
            // Changes 200 of the 2,000 links, on the item's side only: event and last-synced value
            // keep the old title. It has to come before the item's properties are copied below, so
            // that the bare loop sees the revised title too.
            if (changed && i % 10 == 0)
                item->SetProperty("Title", "Scene " + std::to_string(i) + " revised");
            bareItems.push_back(item->GetProperties());
            bareLast.push_back(values);
            bareEvents.push_back(values);
        }
        // Comes last, so the manager receives a project whose items, links and settings are
        // already complete.
        manager->AttachProject(std::move(made));
    }
};

void Run(benchmark::State& state, bool changed)
{
    // Built outside the timed rounds and shared by them; neither side edits a title or value, so
    // each round meets the same data.
    Setup setup(changed);
    state.counters["ratio"] = ZellBench::RunAgainstBare(
        state,
        [&] {
            int differences = 0;
            for (size_t i = 0; i < setup.bareItems.size(); ++i) {
                // Walks the last-synced values and looks up the same field in the other two maps,
                // 2 * 6 * 2,000 = 24,000 comparisons in a round. Equal notes have to be compared
                // to their end, twice for each link, which makes about 8 MB of text.
                for (const auto& [field, last] : setup.bareLast[i]) {
                    const std::string& item = setup.bareItems[i][field];
                    const std::string& event = setup.bareEvents[i][field];
                    differences += (item != last) + (event != last);
                }
            }
            // Uses the count, as otherwise the compiler could remove the whole loop.
            benchmark::DoNotOptimize(differences);
        },
        [&] { setup.manager->RefreshAllItemStatuses(); });
}

// The case with nothing to report: equal strings must be compared in full to find that out.
void BM_SyncStatusesUnchanged(benchmark::State& state) { Run(state, false); }
BENCHMARK(BM_SyncStatusesUnchanged)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Here 200 titles differ from their last-synced value, so the extra cost over the unchanged run is
// that of handling changed links.
void BM_SyncStatusesTenthChanged(benchmark::State& state) { Run(state, true); }
BENCHMARK(BM_SyncStatusesTenthChanged)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}
