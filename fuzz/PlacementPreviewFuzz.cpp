// Random timelines of nested events tied by dependencies on both axes, then random new starts
// and ends. Before each change, a preview says where every event would stand; the change made
// live must put every event exactly there (start and end, value and precision), the preview
// must have changed nothing, and one undo must give every place back (a redo the live ones).
//
// The input is read byte by byte (zero once it runs out): the number of events, then per
// event its parent and its places on "Pages" and "Date", then the dependencies, then the moves.
#include "FuzzFiles.h"
#include "FuzzBytes.h"
#include "FuzzInput.h"
#include "FuzzTimeline.h"

#include "Library/FMData.h"
#include "Library/FMUndoManager.h"
#include "Model/Calendar/ZLCalendar.h"
#include "Model/Calendar/ZLDatePrecision.h"
#include "Model/Ranges/ZLDateRangeProperty.h"
#include "Model/Ranges/ZLRangePosition.h"
#include "Model/Ranges/ZLRangeProperty.h"
#include "Model/Ranges/ZLRangeSpan.h"
#include "Model/Ranges/ZLRangeValue.h"
#include "Model/Template/ZLEntityType.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/ZLEvent.h"
#include "Model/ZLEventDependency.h"
#include "Model/ZLEventPlacementPreview.h"
#include "Model/ZLNamedColor.h"
#include "Model/ZLProperty.h"
#include "Model/ZLPropertyType.h"
#include "Model/ZLTimeline.h"
#include "Model/ZLValue.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kMaxEvents = 10;
constexpr int kMaxDependencies = 8;
constexpr int kMaxMoves = 8;
constexpr int kPercentageKind = 2;

using ZellFuzz::Bytes;

// A start and an end: value and precision, -1 precision standing for none.
struct Place {
    // The defaults are what an event without a value or position on the axis shows. Equality takes
    // in the precision, so the same timestamp at year and at day precision makes two different
    // places.
    std::int64_t start = 0;
    int startPrecision = -1;
    std::int64_t end = 0;
    int endPrecision = -1;
    bool operator==(const Place& other) const
    {
        return start == other.start && startPrecision == other.startPrecision && end == other.end &&
               endPrecision == other.endPrecision;
    }
    bool operator!=(const Place& other) const { return !(*this == other); }
};

// Either pointer may be null, and that side then keeps 0 and -1. Live and previewed positions both
// pass through here, so they are compared in the same form.
Place PlaceOf(const ZLRangePosition* start, const ZLRangePosition* end)
{
    Place place;
    if (start) {
        place.start = start->GetValue();
        place.startPrecision = start->GetPrecision();
    }
    if (end) {
        place.end = end->GetValue();
        place.endPrecision = end->GetPrecision();
    }
    return place;
}

// The value is looked up by the axis id. An event with no value on the axis gives the default
// Place, the same as PlaceOf with two nulls.
Place LivePlace(const ZLEvent* event, const ZLRangeProperty* axis)
{
    const ZLRangeValue* value = event->GetRangeValue(axis->GetId());
    return value ? PlaceOf(value->GetPosition(), value->GetEndPosition()) : Place();
}

// One timeline for the whole run (a calendar is costly to build); each input brings its own
// events, dependencies and undo manager, and takes them away again.
struct World {
    std::unique_ptr<ZLTimeline> timeline;
    // Points to a local of LLVMFuzzerTestOneInput, so it is valid only while one input runs and is
    // null in between.
    FMLibrary::FMUndoManager* manager = nullptr;
    // Not owned: the timeline holds the events. The index is the order of making, which Places and
    // the checks in Move rely on, and also the number in the title ("E3" is events[3]).
    std::vector<ZLEvent*> events;
    ZLProperty* done = nullptr;
    ZLRangeProperty* pages = nullptr;
    ZLRangeProperty* dates = nullptr;
    std::int64_t year1850 = 0;
};

World* shared = nullptr;

World* MakeWorld()
{
    auto* world = new World();
    std::vector<std::unique_ptr<ZLProperty>> properties;
    properties.push_back(ZLProperty_Auto::Create(false, true, false, 0, FMLibrary::Guid::NewGuid(), "Done",
                                                 ZLPropertyType{kPercentageKind, "percentage", ""},
                                                 "weightedPercentage", "", {}));
    // The raw pointer is taken before the vector is moved into the template; moving a unique_ptr
    // leaves the property itself at its address.
    world->done = properties.front().get();
    world->timeline = std::make_unique<ZLTimeline>();
    world->timeline->SetMetaTemplate(
        ZLTemplate_Auto::Create("Fuzz", "", {}, {}, std::move(properties), ZellFuzz::FuzzAxes()));
    ZLTemplate* metaTemplate = world->timeline->GetMetaTemplate();
    // The axes are found by id, so these two ids have to match those that ZellFuzz::FuzzAxes
    // gives.
    world->pages = metaTemplate->GetRangeProperty(FMLibrary::Guid("10000000-0000-4000-8000-000000000001"));
    world->dates = metaTemplate->GetRangeProperty(FMLibrary::Guid("20000000-0000-4000-8000-000000000002"));
    // The cast relies on the second axis being a date axis, since the calendar is reached through
    // that type. The result is the base in seconds to which DatePosition adds its offset.
    world->year1850 = static_cast<ZLDateRangeProperty*>(world->dates)
                          ->GetCalendar()
                          ->TimestampFromComponents(1, 1850, 1, 1, 0, 0, 0);
    world->timeline->SetRecordUndo(true);
    return world;
}

// Every event's place on both axes, in the order made.
std::vector<Place> Places(const World& world)
{
    std::vector<Place> places;
    for (const ZLEvent* event : world.events) {
        // Two entries per event, Pages first: event i has its pages at 2 * i and its dates at 2 *
        // i + 1. Move indexes by this layout.
        places.push_back(LivePlace(event, world.pages));
        places.push_back(LivePlace(event, world.dates));
    }
    return places;
}

// The trap ends the process, which the fuzzer reports as a crash of the current input; the printed
// title tells which event broke the rule.
[[noreturn]] void Fail(const char* what, const ZLEvent* event)
{
    std::fprintf(stderr, "Placement preview: %s (%s)\n", what, event ? event->GetTitle().c_str() : "-");
    __builtin_trap();
}

void Check(bool condition, const char* what, const ZLEvent* event = nullptr)
{
    if (!condition)
        Fail(what, event);
}

// The modulo maps a byte onto the whole range from year to second, both included. A zero byte, and
// so an exhausted input, gives year.
int PrecisionOf(Bytes& bytes)
{
    return ZLDatePrecisionYear + bytes.Next() % (ZLDatePrecisionSecond - ZLDatePrecisionYear + 1);
}

std::unique_ptr<ZLRangePosition> PagePosition(World& world, Bytes& bytes)
{
    // Page positions have the fixed precision 0; only dates draw one from the input.
    return world.pages->CreatePositionFromTimestamp(bytes.Signed(60), 0);
}

// Within some ten years of 1850, at any precision.
std::unique_ptr<ZLRangePosition> DatePosition(World& world, Bytes& bytes)
{
    const std::int64_t days = bytes.Signed(120) * 30 + bytes.Signed(15);
    // At most 255 * 337 = 85935 seconds, less than the 86400 of a day, so the time never runs over
    // into the next day.
    const std::int64_t seconds = static_cast<std::int64_t>(bytes.Next()) * 337;
    return world.dates->CreatePositionFromTimestamp(world.year1850 + days * 86400 + seconds, PrecisionOf(bytes));
}

std::unique_ptr<ZLRangeSpan> Offset(World& world, ZLRangeProperty* axis, Bytes& bytes)
{
    if (axis == world.pages)
        return world.pages->CreateSpanFromSeconds(bytes.Signed(6));
    return world.dates->CreateSpanFromCount(bytes.Signed(6), PrecisionOf(bytes));
}

// Runs before the undo manager is enabled, so that setting up stays out of what Move undoes. It
// expects world.events to be empty, as indexes below count serve as indexes into it.
void Build(World& world, Bytes& bytes)
{
    // Gives 2 to 10 events: byte 0 makes 2, byte 8 makes 10, byte 9 makes 2 again.
    const int count = 2 + bytes.Next() % (kMaxEvents - 1);
    for (int n = 0; n < count; ++n) {
        // The index runs from 0 to n, where n itself means no parent. For E3, byte 6 gives 6 % 4 =
        // 2 and so parent E2, while byte 7 gives 3 and a top-level event. Parents are always made
        // earlier, so the nesting cannot form a cycle.
        const int parentIndex = bytes.Next() % (n + 1);
        std::vector<std::unique_ptr<ZLRangeValue>> values;
        values.push_back(world.pages->CreateValue(PagePosition(world, bytes),
                                                  world.pages->CreateSpanFromSeconds(bytes.Next() % 20), -1.0));
        // Position, span precision and span count are read in separate steps, because C++ does not
        // fix the order in which arguments are evaluated and the bytes must keep their meaning.
        std::unique_ptr<ZLRangePosition> date = DatePosition(world, bytes);
        const int spanPrecision = PrecisionOf(bytes);
        values.push_back(world.dates->CreateValue(
            std::move(date), world.dates->CreateSpanFromCount(bytes.Next() % 20, spanPrecision), -1.0));
        std::vector<std::unique_ptr<ZLValue>> own;
        own.push_back(ZLValue_Auto::Create(world.done, FMLibrary::FMData(bytes.Next() % 2 ? 100 : 0)));
        auto created = ZLEvent_Auto::Create(nullptr, false, nullptr, false, 500, FMLibrary::Guid::NewGuid(),
                                            "E" + std::to_string(n), "", nullptr, {}, std::move(own),
                                            std::move(values), {}, {}, {}, {});
        ZLEvent* event = created.get();
        world.timeline->AddEvent(std::move(created));
        if (parentIndex < n) {
            ZLEvent* parent = world.events[parentIndex];
            // The link is held on both sides, so both calls are needed.
            event->SetParent(parent);
            parent->AddChild(event);
        }
        world.events.push_back(event);
    }

    // Only dependencies that keep placement settling, as the timeline's own operation adds them.
    const int dependencies = bytes.Next() % (kMaxDependencies + 1);
    for (int i = 0; i < dependencies; ++i) {
        ZLEvent* predecessor = world.events[bytes.Next() % count];
        ZLEvent* successor = world.events[bytes.Next() % count];
        ZLRangeProperty* axis = bytes.Next() % 2 ? world.dates : world.pages;
        const bool addToEnd = bytes.Next() % 2;
        // Read before the check below, so a refused dependency uses up the same bytes as an
        // accepted one and the rest of the input keeps its meaning.
        std::unique_ptr<ZLRangeSpan> offset = Offset(world, axis, bytes);
        // Both events may be the same one or already be tied, so the timeline is asked first; the
        // second test keeps out a repeat for the same pair on the same axis. A refused draw is not
        // replaced, so fewer dependencies than drawn may result.
        if (!world.timeline->CanAddDependency(predecessor->GetId(), successor->GetId(), axis->GetId()) ||
            predecessor->FindSuccessorDependency(axis, successor))
            continue;
        auto created = ZLEventDependency_Auto::Create(predecessor, successor, axis, addToEnd, std::move(offset));
        ZLEventDependency* dependency = created.get();
        // Both events get a plain pointer, and the timeline then takes ownership.
        successor->AddPredecessorDependency(dependency);
        predecessor->AddSuccessorDependency(dependency);
        world.timeline->AddEventDependency(std::move(created));
    }
}

// Makes one change and checks it against its preview. The next move starts from the new places if
// the redo ran, otherwise from the old ones.
void Move(World& world, Bytes& bytes)
{
    ZLEvent* event = world.events[bytes.Next() % world.events.size()];
    ZLRangeProperty* axis = bytes.Next() % 2 ? world.dates : world.pages;
    const int edges = bytes.Next() % 3;  // the start, the end, or both
    auto position = [&] { return axis == world.pages ? PagePosition(world, bytes) : DatePosition(world, bytes); };
    std::unique_ptr<ZLRangePosition> start = edges != 1 ? position() : nullptr;
    std::unique_ptr<ZLRangePosition> end = edges != 0 ? position() : nullptr;
    const bool redo = bytes.Next() % 2;

    const std::vector<Place> before = Places(world);
    const int steps = world.manager->GetUndoCount();
    // The preview gets copies, as the originals are handed over to SetStart and SetEnd below. It
    // is built before the live change, since it has to start from the unchanged timeline.
    const ZLEventPlacementPreview preview(*event, axis, start ? axis->CopyPosition(start.get()) : nullptr,
                                          end ? axis->CopyPosition(end.get()) : nullptr);
    Check(Places(world) == before, "the preview moved an event");
    Check(world.manager->GetUndoCount() == steps, "the preview recorded an undo step");

    // The group joins the changes of start and end into one undo step, so that a single Undo has
    // to bring back both.
    world.manager->BeginGroup("Move");
    if (start)
        event->SetStart(std::move(start), axis, true);
    if (end)
        event->SetEnd(std::move(end), axis);
    world.manager->EndGroup();

    for (std::size_t i = 0; i < world.events.size(); ++i) {
        const ZLEvent* each = world.events[i];
        // Every event is compared, not just the moved one, since parents, children and dependents
        // may follow.
        const Place live = LivePlace(each, axis);
        Check(live == PlaceOf(preview.GetStart(each), preview.GetEnd(each)), "the live place differs", each);
        // For event 3 on the dates this is before[7], and the other axis below is before[6].
        const Place& was = before[2 * i + (axis == world.dates ? 1 : 0)];
        // Holds in both directions: an event that moved must be listed, and one that stayed must
        // not be.
        Check((preview.FindMove(each) != nullptr) == (live != was), "the preview's moves differ", each);
        const Place& other = before[2 * i + (axis == world.dates ? 0 : 1)];
        Check(LivePlace(each, axis == world.dates ? world.pages : world.dates) == other, "the other axis moved", each);
    }

    const std::vector<Place> after = Places(world);
    // Without a new step, Undo would take back an earlier move that had been redone, and the
    // comparison with before would be wrong.
    if (world.manager->GetUndoCount() == steps)
        return;
    world.manager->Undo();
    Check(Places(world) == before, "undo left an event moved");
    if (!redo)
        return;
    world.manager->Redo();
    Check(Places(world) == after, "redo put an event elsewhere");
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ZellFuzz::InstallFuzzHostServices(ZellFuzz::ScratchFolder("zell-placement-preview-fuzz"), "ZellPlacementPreviewFuzz");
    shared = MakeWorld();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    World& world = *shared;
    FMLibrary::FMUndoManager manager;
    world.manager = &manager;
    world.timeline->SetUndoManager(&manager);
    Bytes bytes(data, size);
    Build(world, bytes);
    manager.Enable();
    // From 1 to 8 moves. An empty input reads as zeros: it builds E0 with E1 as its child and
    // moves the start of E0 on Pages.
    const int moves = 1 + bytes.Next() % kMaxMoves;
    for (int i = 0; i < moves; ++i)
        Move(world, bytes);
    // Nothing of this input is kept for undo: what goes is gone.
    manager.Disable();
    // The dependencies go first because they refer to the events by pointer.
    world.timeline->SetEventDependencies({});
    world.timeline->SetEvents({});
    // The manager dies with this call while the timeline lives on, so it has to be detached. The
    // event pointers are dropped below for the same reason: their events are gone.
    world.timeline->SetUndoManager(nullptr);
    world.events.clear();
    world.manager = nullptr;
    return 0;
}
