// Cost of the undoable setter path (undo registration plus one observer notice) and of
// undoing one large group, each against a floor measured in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <vector>

#include "Library/FMObservable.h"
#include "Library/FMUndoAccess.h"
#include "Library/FMUndoManager.h"
#include "Library/Guid.h"
#include "Model/ZLBookmark.h"
#include "BenchFloor.h"

namespace {

using ZellBench::Seconds;

using Clock = std::chrono::steady_clock;

enum class CellKeys { Value = 0 };

// Shaped like a generated record: observable by key, reaching the manager through FMUndoAccess.
class Cell final : public FMLibrary::FMObservable<Cell, CellKeys>, public FMLibrary::FMUndoAccess {
public:
    void SetValue(int newValue)
    {
        RegisterUndo([this, old = value] { SetValue(old); }, "Cell Value");
        value = newValue;
        NotifyObservers(CellKeys::Value);
    }
    int value = 0;
};

class Counter final : public FMLibrary::FMObserver<Cell, CellKeys> {
public:
    void ObservableChanged(Cell*, CellKeys) override { ++changes; }
    void ObservableDestroyed(Cell*) override {}
    long changes = 0;
};

constexpr int kBatch = 1000;

// The floor: what any recorded, notified change needs at least, a std::function stored with
// push_back and one std::function call, built and released the same number of times.
Clock::duration FloorBatch(std::vector<std::function<void()>>& actions, std::function<void(int)>& notice, int& value)
{
    auto start = Clock::now();
    for (int i = 0; i < kBatch; ++i) {
        actions.push_back([&value, old = value] { value = old; });
        value = i;
        notice(i);
    }
    actions.clear();
    benchmark::ClobberMemory();
    return Clock::now() - start;
}

// One setter call per item inside an open group; the batch's group is released afterwards.
template <class SetItem>
Clock::duration SetterBatch(FMLibrary::FMUndoManager& manager, const SetItem& setItem)
{
    auto start = Clock::now();
    manager.BeginGroup("Group");
    for (int i = 0; i < kBatch; ++i) {
        setItem(i);
    }
    manager.EndGroup();
    manager.RemoveItemsWithContext(0);
    benchmark::ClobberMemory();
    return Clock::now() - start;
}

// Setter batches and floor batches in turn; reports each per item and their ratio.
template <class SetItem>
void RunAgainstFloor(benchmark::State& state, FMLibrary::FMUndoManager& manager, const SetItem& setItem)
{
    std::vector<std::function<void()>> actions;
    long floorNotices = 0;
    std::function<void(int)> notice = [&floorNotices](int) { ++floorNotices; };
    int floorValue = 0;

    Clock::duration floorTime{};
    Clock::duration setterTime{};
    for (auto _ : state) {
        floorTime += FloorBatch(actions, notice, floorValue);
        setterTime += SetterBatch(manager, setItem);
    }
    double items = static_cast<double>(state.iterations()) * kBatch;
    state.counters["setter_ns"] = Seconds(setterTime) * 1e9 / items;
    state.counters["floor_ns"] = Seconds(floorTime) * 1e9 / items;
    state.counters["ratio"] = Seconds(setterTime) / Seconds(floorTime);
    benchmark::DoNotOptimize(floorNotices);
}

// A cell under an enabled undo manager, with one observer of its value.
struct ObservedCell {
    ObservedCell()
    {
        manager.Enable();
        cell.SetUndoManager(&manager);
        cell.AddObserver(&counter, CellKeys::Value);
    }
    ~ObservedCell() { cell.RemoveObserver(&counter); }

    FMLibrary::FMUndoManager manager;
    Counter counter;
    Cell cell;
};

void BM_UndoableSetterVsFloor(benchmark::State& state)
{
    ObservedCell observed;
    Cell& cell = observed.cell;
    RunAgainstFloor(state, observed.manager, [&cell](int i) { cell.SetValue(i); });
    benchmark::DoNotOptimize(observed.counter.changes);
}
BENCHMARK(BM_UndoableSetterVsFloor)->Unit(benchmark::kMicrosecond);

class BookmarkCounter final : public FMLibrary::FMObserver<ZLBookmark, ZLBookmarkKeys> {
public:
    void ObservableChanged(ZLBookmark*, ZLBookmarkKeys) override { ++changes; }
    void ObservableDestroyed(ZLBookmark*) override {}
    long changes = 0;
};

// The same step through a generated record's setter.
void BM_RecordSetterVsFloor(benchmark::State& state)
{
    FMLibrary::FMUndoManager manager;
    manager.Enable();
    BookmarkCounter counter;
    std::unique_ptr<ZLBookmark> bookmark = ZLBookmark::Create(0, 1.0, FMLibrary::Guid::NewGuid(), "Mark");
    bookmark->SetUndoManager(&manager);
    bookmark->AddObserver(&counter, ZLBookmarkKeys::Timestamp);
    RunAgainstFloor(state, manager, [&bookmark](int i) { bookmark->SetTimestamp(i); });
    benchmark::DoNotOptimize(counter.changes);
    bookmark->RemoveObserver(&counter);
}
BENCHMARK(BM_RecordSetterVsFloor)->Unit(benchmark::kMicrosecond);

// Undo of one step of n setter calls; only the undo itself is timed.
Clock::duration TimeUndoOfGroup(int n)
{
    ObservedCell observed;
    FMLibrary::FMUndoManager& manager = observed.manager;
    manager.BeginGroup("Group");
    for (int i = 0; i < n; ++i) {
        observed.cell.SetValue(i);
    }
    manager.EndGroup();

    auto start = Clock::now();
    manager.Undo();
    auto elapsed = Clock::now() - start;
    benchmark::DoNotOptimize(observed.cell.value);
    return elapsed;
}

// Per-item cost at 100,000 items against that at 10,000, in one run: a ratio near 1 means
// the group undo is linear.
void BM_GroupUndoLinearity(benchmark::State& state)
{
    constexpr int kSmall = 10000;
    constexpr int kLarge = 100000;
    Clock::duration small{};
    Clock::duration large{};
    for (auto _ : state) {
        small += TimeUndoOfGroup(kSmall);
        large += TimeUndoOfGroup(kLarge);
    }
    double runs = static_cast<double>(state.iterations());
    double smallPerItem = Seconds(small) * 1e9 / (runs * kSmall);
    double largePerItem = Seconds(large) * 1e9 / (runs * kLarge);
    state.counters["undo_ns_per_item_10k"] = smallPerItem;
    state.counters["undo_ns_per_item_100k"] = largePerItem;
    state.counters["linearity"] = largePerItem / smallPerItem;
}
BENCHMARK(BM_GroupUndoLinearity)->Unit(benchmark::kMillisecond)->Iterations(5);

}
