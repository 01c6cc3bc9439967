/*
 * Works out where events would stand after some start and end changes, leaving the events
 * themselves alone. The constructor runs ZLEventPlacementRules over an OverlayPlacement, which
 * reads an event's place from its live range value until a setter copies that place into an entry.
 * Later reads and writes of that event go to the entry, so a rule sees what earlier ones left.
 * Entries that end up different from the live places become the moves, and the getters answer from
 * those, falling back to the live values.
 */
#include "Model/ZLEventPlacementPreview.h"

#include <typeinfo>
#include <utility>

#include "Model/Ranges/ZLRangePosition.h"
#include "Model/Ranges/ZLRangeProperty.h"
#include "Model/Ranges/ZLRangeSpan.h"
#include "Model/Ranges/ZLRangeValue.h"
#include "Model/ZLEvent.h"
#include "Model/ZLEventPlacementRules.h"

namespace {

const ZLRangeValue* ValueOf(const ZLEvent& event, const ZLRangeProperty* rangeProperty)
{
    return rangeProperty ? event.GetRangeValue(rangeProperty->GetId()) : nullptr;
}

const ZLRangePosition* LiveStart(const ZLEvent& event, const ZLRangeProperty* rangeProperty)
{
    const ZLRangeValue* value = ValueOf(event, rangeProperty);
    return value ? value->GetPosition() : nullptr;
}

const ZLRangePosition* LiveEnd(const ZLEvent& event, const ZLRangeProperty* rangeProperty)
{
    const ZLRangeValue* value = ValueOf(event, rangeProperty);
    return value ? value->GetEndPosition() : nullptr;
}

// A range value takes only a position or span of its own kind, which the one it holds shows.
template <class Part>
bool SameKind(const Part& given, const Part* held)
{
    return !held || typeid(given) == typeid(*held);
}

// The places of the events the rules moved, each a start and a span (its own, or still the
// range value's) with the end as their sum; every other event stands where its range value
// puts it.
class OverlayPlacement final : public ZLEventPlacementState {
public:
    // The span points either at ownSpan or at the live range value's span, which must then stay
    // unchanged while the overlay is in use. Moving an entry as the vector grows keeps the pointer
    // good, since the object ownSpan holds stays where it is on the heap.
    struct Entry {
        ZLEvent* event = nullptr;
        std::unique_ptr<ZLRangePosition> start;
        std::unique_ptr<ZLRangeSpan> ownSpan;
        const ZLRangeSpan* span = nullptr;
        std::unique_ptr<ZLRangePosition> end;
    };

    using ZLEventPlacementState::ZLEventPlacementState;

    ZLEventPlacementState::Place GetPlace(const ZLEvent& event) const override
    {
        if (const Entry* entry = Find(event))
            return {entry->start.get(), entry->end.get()};
        return {LiveStart(event, GetRangeProperty()), LiveEnd(event, GetRangeProperty())};
    }
    void SetStart(ZLEvent& event, std::unique_ptr<ZLRangePosition> start) override
    {
        Entry* place = EntryOf(event);
        // EntryOf runs before these checks, so a refused start can leave an untouched entry
        // behind; it still equals the live place, and the constructor drops it.
        if (!place || !start || !SameKind(*start, place->start.get()))
            return;
        place->start = std::move(start);
        UpdateEnd(*place);
    }
    void SetEnd(ZLEvent& event, std::unique_ptr<ZLRangePosition> end) override
    {
        // As the range value does: the span that reaches the end from the start.
        const ZLRangePosition* start = GetPlace(event).start;
        // A start here also means that the range property is not null, as entries and live starts
        // both need one; the call below relies on that.
        if (!start || !end)
            return;
        // SetSpan stores the span and derives the end again: with a start at 10 and an end at 25
        // the span is 15, and UpdateEnd puts the end at 10 + 15.
        SetSpan(event, GetRangeProperty()->SpanBetween(start, end.get()));
    }
    void SetSpan(ZLEvent& event, std::unique_ptr<ZLRangeSpan> span) override
    {
        Entry* place = EntryOf(event);
        if (!place || !span || !SameKind(*span, place->span))
            return;
        place->ownSpan = std::move(span);
        // Has to be set before UpdateEnd, which adds through span; an earlier own span was freed
        // by the assignment above.
        place->span = place->ownSpan.get();
        UpdateEnd(*place);
    }
    void RangeChanged(ZLEvent&) override {}
    void ParentPlaced(ZLEvent&, ZLEvent&) override {}

    std::vector<Entry>& GetEntries() { return entries; }

private:
    const Entry* Find(const ZLEvent& event) const
    {
        auto found = index.find(&event);
        return found == index.end() ? nullptr : &entries[found->second];
    }

    // The event's place, taken from its range value the first time; null without a start.
    Entry* EntryOf(ZLEvent& event)
    {
        auto found = index.find(&event);
        if (found != index.end())
            return &entries[found->second];
        const ZLRangeValue* value = ValueOf(event, GetRangeProperty());
        if (!value || !value->GetPosition())
            return nullptr;
        Entry place;
        place.event = &event;
        place.start = GetRangeProperty()->CopyPosition(value->GetPosition());
        place.span = value->GetSpan();
        if (value->GetEndPosition())
            place.end = GetRangeProperty()->CopyPosition(value->GetEndPosition());
        index.emplace(&event, entries.size());
        entries.push_back(std::move(place));
        // The pointer is good only until another event gets its entry, as push_back may move the
        // entries; the index holds positions in the vector for that reason.
        return &entries.back();
    }

    void UpdateEnd(Entry& place)
    {
        place.end = place.span ? GetRangeProperty()->AddSpan(place.start.get(), place.span) : nullptr;
    }

    std::vector<Entry> entries;
    std::unordered_map<const ZLEvent*, std::size_t> index;
};

}  // namespace

ZLEventPlacementPreview::ZLEventPlacementPreview(ZLEvent& event, ZLRangeProperty* rangeProperty,
                                                 std::unique_ptr<ZLRangePosition> start,
                                                 std::unique_ptr<ZLRangePosition> end, bool settled)
    : ZLEventPlacementPreview(
          [&] {
              std::vector<Change> changes;
              // A Change holds unique pointers and cannot be copied, so the vector is filled by a
              // move; a braced list would need copies.
              changes.push_back(Change{&event, std::move(start), std::move(end)});
              return changes;
          }(),
          rangeProperty, settled)
{
}

ZLEventPlacementPreview::ZLEventPlacementPreview(std::vector<Change> changes, ZLRangeProperty* rangeProperty,
                                                 bool settled)
    : rangeProperty(rangeProperty)
{
    OverlayPlacement state(rangeProperty);
    for (Change& change : changes) {
        if (!change.event)
            continue;
        if (change.start)
            ZLEventPlacementRules::SetStart(state, *change.event, std::move(change.start), true);
        if (change.end)
            ZLEventPlacementRules::SetEnd(state, *change.event, std::move(change.end));
    }
    // A second pass, so that dependencies are applied only once the changes are all in. Their
    // starts and ends have been moved out by now; only the event pointers are read.
    if (settled) {
        for (const Change& change : changes) {
            if (change.event)
                ZLEventPlacementRules::ApplyDependencies(state, *change.event);
        }
    }
    // An event the rules moved and then put back where it was is no move.
    for (OverlayPlacement::Entry& place : state.GetEntries()) {
        // Both edges must match the live ones: an event that keeps its start but gets another end
        // is still a move.
        if (SamePoint(place.start.get(), LiveStart(*place.event, rangeProperty)) &&
            SamePoint(place.end.get(), LiveEnd(*place.event, rangeProperty)))
            continue;
        moveIndex.emplace(place.event, moves.size());
        moves.push_back(Move{place.event, std::move(place.start), std::move(place.end)});
    }
}

// Defined here because the header only forward-declares ZLRangePosition, and destroying a Move
// needs the complete type.
ZLEventPlacementPreview::~ZLEventPlacementPreview() = default;
ZLEventPlacementPreview::ZLEventPlacementPreview(ZLEventPlacementPreview&&) noexcept = default;
ZLEventPlacementPreview& ZLEventPlacementPreview::operator=(ZLEventPlacementPreview&&) noexcept = default;

const ZLEventPlacementPreview::Move* ZLEventPlacementPreview::FindMove(const ZLEvent* event) const
{
    auto found = moveIndex.find(event);
    return found == moveIndex.end() ? nullptr : &moves[found->second];
}

const ZLRangePosition* ZLEventPlacementPreview::GetStart(const ZLEvent* event) const
{
    if (const Move* move = FindMove(event))
        return move->start.get();
    return event ? LiveStart(*event, rangeProperty) : nullptr;
}

const ZLRangePosition* ZLEventPlacementPreview::GetEnd(const ZLEvent* event) const
{
    if (const Move* move = FindMove(event))
        return move->end.get();
    return event ? LiveEnd(*event, rangeProperty) : nullptr;
}
