// Arbitrary condition text compiled against a small fixed timeline (one property of every
// kind, entity types with roles, a date and an integer range property, nested events), as
// the current filter, its items and a saved filter make it. Nothing may crash or take time
// beyond the size of the text; the description of every tree must compile again, and the
// filter's file forms must read back.
#include "FuzzFiles.h"
#include "FuzzInput.h"
#include "Library/ErrorReport.h"
#include "Library/FMXmlElement.h"
#include "Library/Guid.h"
#include "Model/Filter/ZLConditionParser.h"
#include "Model/Filter/ZLFilter.h"
#include "Model/Filter/ZLPredicate.h"

#include "../Tests/Support/ConditionTimeline.h"

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

ZellTest::ConditionTimeline* fixture = nullptr;

// Events that give every kind of condition something to find, a family of three among them.
void AddEvents(ZellTest::ConditionTimeline& t)
{
    ZLEvent* trip = t.AddEvent("Trip to Paris", "Red");
    trip->AddTag("travel");
    t.Relate(trip, t.anna, t.participant);
    t.Relate(trip, t.paris, t.location);
    t.SetDates(trip, t.Timestamp(1985), t.Timestamp(1995));
    t.SetPages(trip, 10, 20);
    for (const auto& [property, value] : std::initializer_list<std::pair<const char*, const char*>>{
             {"Cost", "1234567.1"}, {"Weight", "0.1"}, {"Share", "50"}, {"Price", "-3"}, {"Done", "1"},
             {"Summary", "a(b)"}, {"Body", ""}, {"Notes", "sketch"}, {"Stage", "s1"}})
        t.SetValue(trip, property, value);
    ZLEvent* sketch = t.AddEvent("sketch", "Green", trip);
    t.Relate(sketch, t.bob, t.observer);
    t.SetDates(sketch, t.Timestamp(1990, 6, 1), t.Timestamp(1990, 6, 1));
    t.SetValue(sketch, "Stage", "s9");
    ZLEvent* note = t.AddEvent("Note", "Blue", sketch);
    note->AddTag("a(b)");
    t.AddEvent("Undated", "none");
}

void Ask(const ZLFilter& filter, const ZLTimeline& timeline)
{
    for (const auto& [id, event] : timeline.GetEvents())
        filter.Matches(event);
}

void Compile(const std::string& text)
{
    ZLTimeline* timeline = fixture->timeline.get();
    auto filter = ZLFilter::Create("Current Filter", text, timeline);
    Ask(*filter, *timeline);

    // Saving stores the description; loading compiles it again.
    auto saved = ZLFilter::Create("Saved", filter->GetDescription(timeline), timeline);
    Ask(*saved, *timeline);
    ZLFilter::Create("Current Filter", saved->GetDescription(timeline), timeline);

    // The page edits the items, which rewrite the text.
    filter->AddItem(ZLFilterItem("AND", "NOT", text, text, FMLibrary::Guid()), timeline);
    Ask(*filter, *timeline);
    if (!filter->GetItems().empty())
        filter->RemoveItem(filter->GetItems().front().id, timeline);

    ErrorReport error;
    auto fromJson = ZLFilter::FromJson(filter->ToJson(), timeline, error);
    auto fromXml = ZLFilter::FromXml(*filter->ToXml(), timeline, error);
    if (!fromJson || !fromXml || fromJson->GetConditions() != filter->GetConditions() ||
        fromXml->GetConditions() != filter->GetConditions())
        __builtin_trap();

    // Without a timeline only the fixed names resolve.
    CompileConditions(text, nullptr)->Describe(nullptr);
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ZellFuzz::InstallFuzzHostServices(ZellFuzz::ScratchFolder("zell-condition-fuzz"), "ZellConditionFuzz");
    fixture = new ZellTest::ConditionTimeline();
    AddEvents(*fixture);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Compile(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
