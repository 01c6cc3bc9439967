// "Sync all" over 1,000 links with six mapped fields (title, colour, tags and three text
// properties) on a project of 2,000 items, three fields changed in the item and three in the
// event for every link, against the same writes made directly in one event group with the
// document's operations and the project's SetItemProperty: the goal is at most 2 times that.
// Both end in the same hub, which recomputes every item status once.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include <benchmark/benchmark.h>

#include "../Tests/Shared/Sync/FakeSyncProject.h"
#include "../fuzz/FuzzDocument.h"
#include "Library/ErrorReport.h"
#include "Library/FMUndoManager.h"
#include "Library/FMXmlDocument.h"
#include "Library/FMXmlElement.h"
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
#include "Model/ZLProperty.h"
#include "Model/ZLRelationship.h"
#include "Model/ZLTimeline.h"
#include "Model/ZLValue.h"
#include "Sync/ZLSyncManager.h"
#include "../fuzz/FuzzInput.h"
#include "BenchFloor.h"

namespace {

using ZellBench::Seconds;

// Emptied once per process by InstallServicesOnce; the template file that the document opens is
// written here as well.
const std::string kScratch = "/tmp/zell-sync-update-all-bench";
constexpr int kItems = 2000;
constexpr int kLinks = 1000;

// The static flag matters when the benchmark function runs again in the same process: a second
// Setup would otherwise delete the directory under the services already installed in it.
void InstallServicesOnce()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    // With an error_code the filesystem calls report failure instead of throwing, and a directory
    // that does not exist yet is no error for remove_all.
    std::error_code error;
    std::filesystem::remove_all(kScratch, error);
    std::filesystem::create_directories(kScratch, error);
    ZellFuzz::InstallHostServicesIn(kScratch, "ZellSyncUpdateAllBench");
}

// Both pointers are borrowed, so a Pair is usable only while the Setup that made it is alive.
struct Pair {
    ZLEvent* event;
    ZLSyncItem* item;
};

// A document with the project attached: one event per link, and as many unlinked items again.
struct Setup {
    std::unique_ptr<ZellFuzz::QuietDocument> document;
    // Borrowed: the constructor hands the owning pointer to the sync manager in its last step.
    ZellTest::FakeSyncProject* project = nullptr;
    std::vector<Pair> pairs;
    // Notes, synopsis and status properties.
    std::vector<FMLibrary::Guid> properties;
    // Holds at most two. Prepare indexes it with version % 2, so the template has to supply at
    // least two colours.
    std::vector<ZLNamedColor*> colours;

    Setup()
    {
        InstallServicesOnce();
        // The document is opened from a path, so the default template has to be on disk before it
        // is constructed.
        const std::string templatePath = kScratch + "/start.xml";
        ErrorReport error;
        FMLibrary::FMXmlDocument::Create(ZLTemplate::CreateDefault()->ToXml())->SaveFile(templatePath, error);
        document = std::make_unique<ZellFuzz::QuietDocument>(templatePath, true, error);
        ZLTimeline* timeline = document->GetTimeline();
        ZLTemplate* metaTemplate = document->GetMetaTemplate();
        for (int i = 0; i < 3; ++i) {
            const FMLibrary::Guid id = FMLibrary::Guid::NewGuid();
            metaTemplate->AddProperty(ZLProperty_Auto::Create(false, false, false, 10 + i, id,
                                                              "Text " + std::to_string(i),
                                                              ZLPropertyType{i == 0 ? 5 : 7, "k", "K"}, "", "", {}));
            // The order of insertion counts: the mapping below and both write methods pick the
            // properties by index 0, 1 and 2.
            properties.push_back(id);
        }
        for (const auto& [id, colour] : metaTemplate->GetColors()) {
            if (colours.size() < 2)
                colours.push_back(colour);
        }
        auto made = std::make_unique<ZellTest::FakeSyncProject>(document->GetSyncManager(), "bench");
        // Taken before the std::move below, which leaves made empty.
        project = made.get();
        // Maps each project field to its key on the event side: a fixed word for the built-in
        // fields, the property's id as text for the other three.
        const std::map<std::string, std::string> mapping{
            {"Title", "title"},
            {"Label", "color"},
            {"Keywords", "tags"},
            {"Notes", properties[0].ToString()},
            {"Synopsis", properties[1].ToString()},
            {"Status", properties[2].ToString()}};
        for (const auto& [field, key] : mapping)
            project->DeclareField(field, field);
        ZLSyncData* data = timeline->GetSyncData("bench", true);
        data->SetSettings(ZLSyncSettings::Create(mapping, "", false));
        for (int i = 0; i < kItems; ++i) {
            ZLSyncItem* item = project->AddItem("item-" + std::to_string(i), "Scene " + std::to_string(i));
            // Items 0 to 999 get an event and a link; items 1000 to 1999 exist in the project
            // alone, so they add to the status work but not to the writes.
            if (i >= kLinks)
                continue;
            const FMLibrary::Guid eventId = FMLibrary::Guid::NewGuid();
            timeline->AddEvent(ZLEvent_Auto::Create(colours[0], false, nullptr, false, 500, eventId,
                                                    "Scene " + std::to_string(i), "", nullptr, {}, {}, {}, {}, {}, {},
                                                    {}));
            data->AddLink(item->GetId(), eventId);
            pairs.push_back({timeline->GetEvent(eventId), item});
        }
        // The project is attached only after its items, the settings and the links exist. The
        // group stays open until the constructor returns.
        auto group = document->OpenEventGroup();
        document->GetSyncManager()->AttachProject(std::move(made));
    }

    // Version v of the values: the item changed title, synopsis and status, the event its
    // notes, colour and tags, each since the last sync; statuses computed. Undo is off, so
    // that getting ready leaves no history and costs nothing the runs measure.
    void Prepare(int version)
    {
        FMLibrary::FMUndoManager* undo = document->GetUndoManager();
        // Must be paired with the Enable at the end; an early return in between would leave undo
        // off for the timed run.
        undo->Disable();
        ZLTimeline* timeline = document->GetTimeline();
        ZLSyncData* data = timeline->GetSyncData("bench", false);
        const std::string v = std::to_string(version);
        for (size_t i = 0; i < pairs.size(); ++i) {
            const auto& [event, item] = pairs[i];
            const std::string n = std::to_string(i);
            ZLSyncLink* link = data->FindLinkByItemId(item->GetId());
            // The baseline for title and colour is whatever the event holds now, since the
            // previous run changed both. For pair 3 at version 2 the title baseline is "Scene 3
            // v1", and the item then moves on to "Scene 3 v2".
            const std::map<std::string, std::string> last{
                {"Title", event->GetTitle()},
                {"Label", event->GetColor()->GetName()},
                {"Keywords", "draft\nold"},
                {"Notes", "Old notes"},
                {"Synopsis", "Old synopsis"},
                {"Status", "Old"}};
            // Link and item both get the baseline first, so that only the writes further down
            // count as changes.
            for (const auto& [field, value] : last) {
                link->SetSyncValue(field, value);
                item->SetProperty(field, value);
            }
            event->SetTags({"draft", "old"});
            // Synopsis and status must match the baseline on the event side too, or they would
            // look changed in both places. Notes need no reset because the event gets a new value
            // below.
            timeline->SetEventValue(event->GetId(), properties[1], "Old synopsis");
            timeline->SetEventValue(event->GetId(), properties[2], "Old");
            item->SetProperty("Title", "Scene " + n + " v" + v);
            item->SetProperty("Synopsis", "Synopsis " + n + " v" + v);
            item->SetProperty("Status", "Status v" + v);
            timeline->SetEventValue(event->GetId(), properties[0], "Notes " + n + " v" + v);
            // Consecutive versions alternate between the two colours. Two calls in a row with
            // versions of the same parity would leave the colour equal to its baseline, and so
            // unchanged.
            event->SetColor(colours[static_cast<size_t>(version) % 2]);
            event->SetTags({"draft", "act " + v});
        }
        document->GetSyncManager()->RefreshAllItemStatuses();
        undo->Enable();
    }

    // The same writes, made directly.
    void WriteDirectly()
    {
        // Closes when the method returns, before the caller reads the clock, so the work done on
        // closing is part of the floor.
        auto group = document->OpenEventGroup();
        ZLSyncData* data = document->GetTimeline()->GetSyncData("bench", false);
        for (const auto& [event, item] : pairs) {
            const std::string id = event->GetId().ToString();
            document->SetEventsTitle(id, item->GetPropertyValue("Title"));
            document->SetEventsValueFromText(id, item->GetPropertyValue("Synopsis"), properties[1].ToString());
            document->SetEventsValueFromText(id, item->GetPropertyValue("Status"), properties[2].ToString());
            const std::string notes = document->GetSyncManager()->GetEventValueText(event, properties[0].ToString(),
                                                                                    0, false, 0);
            project->SetItemProperty(item, "Notes", notes);
            project->SetItemProperty(item, "Label", event->GetColor()->GetName());
            // back() needs a non-empty tag list, which Prepare guarantees.
            project->SetItemProperty(item, "Keywords", "draft\n" + event->GetTags().back());
            ZLSyncLink* link = data->FindLinkByItemId(item->GetId());
            // Comes after the writes in both directions, when the item holds the final value of
            // all six fields and can serve as the new baseline.
            for (const char* field : {"Title", "Synopsis", "Status", "Notes", "Label", "Keywords"})
                link->SetSyncValue(field, item->GetPropertyValue(field));
        }
    }
};

void BM_SyncUpdateAll(benchmark::State& state)
{
    Setup setup;
    int version = 0;
    double ours = 0;
    double floor = 0;
    for (auto _ : state) {
        setup.Prepare(++version);
        auto start = std::chrono::steady_clock::now();
        setup.WriteDirectly();
        floor += Seconds(std::chrono::steady_clock::now() - start);

        // The direct pass left both sides in agreement, so without new changes the sync would have
        // nothing to write. Over five iterations the direct pass gets the odd versions 1 to 9 and
        // the sync the even ones 2 to 10.
        setup.Prepare(++version);
        start = std::chrono::steady_clock::now();
        setup.document->SyncUpdateAll();
        const double elapsed = Seconds(std::chrono::steady_clock::now() - start);
        ours += elapsed;
        // Only the sync pass is reported as the benchmark's time; the direct pass shows up solely
        // in the ratio.
        state.SetIterationTime(elapsed);
    }
    // Every link must have been written, or the ratio would flatter.
    for (const auto& [event, item] : setup.pairs) {
        // Sees the state after the last SyncUpdateAll, as each iteration ends with one. The title
        // travels from item to event, so equality shows that this direction was written.
        if (event->GetTitle() != item->GetTitle() || item->GetStatus().status != 7) {
            state.SkipWithError("a link was left unwritten");
            break;
        }
    }
    // A ratio of summed times, not a mean of ratios: 150 ms against 100 ms in total gives 1.5.
    state.counters["ratio"] = floor > 0 ? ours / floor : 0;
}
BENCHMARK(BM_SyncUpdateAll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}
