/*
 * Keeps what an event derives from its children and values up to date, and holds its lookups, tag
 * handling, title scoring, start order and display numbering. From FinishInit on, the event
 * observes itself and its held range values; a change comes back through ObservableChanged and
 * leads to placement, roll-ups or fading. A value change can pass up to the parent, which
 * recalculates in turn. Between BeginChildrenBatch and the matching EndChildrenBatch, changes of
 * children are noted per thread and worked off at the end, deepest events first. Sorting reads
 * each event's place into a key once, and numbering builds on that sort.
 */
#include "Model/ZLEvent.h"

#include <algorithm>
#include <utility>

#include <json/value.h>

#include "Library/FMStringUtilities.h"
#include "Library/FMXmlElement.h"
#include "Model/Ranges/ZLDateRangeValue.h"
#include "Model/Ranges/ZLIntegerRangeValue.h"
#include "Model/Ranges/ZLRangePosition.h"
#include "Model/Ranges/ZLRangeProperty.h"
#include "Model/Template/ZLEntityType.h"
#include "Model/Template/ZLRole.h"
#include "Model/ZLAttachment.h"
#include "Model/ZLEntity.h"
#include "Model/ZLExternalLink.h"
#include "Model/ZLProperty.h"
#include "Model/ZLRelationship.h"
#include "Model/ZLTimeline.h"
#include "Model/ZLValue.h"

ZLEvent::ZLEvent() = default;

namespace {

// The children batches of this thread: how deep they are nested and the events they noted,
// null where a noted event has died since.
struct ChildrenBatchState {
    int depth = 0;
    std::vector<ZLEvent*> noted;
};

// One state per thread, so a batch must be opened and closed on the thread that makes the changes;
// another thread neither sees its depth nor its noted events.
thread_local ChildrenBatchState gChildrenBatch;

// Counts the ancestors: 0 for a top-level event, 2 for a grandchild. The walk needs a parent chain
// without a cycle.
int DepthOf(const ZLEvent* event)
{
    int depth = 0;
    for (const ZLEvent* parent = event->GetParent(); parent != nullptr; parent = parent->GetParent())
        ++depth;
    return depth;
}

}  // namespace

ZLEvent::~ZLEvent()
{
    // The flag is set together with the entry in the noted list, so an event without it has
    // nothing to look for there. The entry becomes null instead of being erased, and
    // EndChildrenBatch skips nulls.
    if (childrenChangePending) {
        std::replace(gChildrenBatch.noted.begin(), gChildrenBatch.noted.end(), this, static_cast<ZLEvent*>(nullptr));
    }
    // The observed range values are still alive here (the event owns them); the event must
    // leave them before its observer parts go.
    StopObservingRangeValues();
    // Null when FinishInit did not run or when ObservableDestroyed has already reported the
    // event's own end; there is no registration left to undo then.
    if (observedEvent)
        observedEvent->RemoveObserver(this);
}

void ZLEvent::FinishInit()
{
    AddObserver(this, ZLEventKeys::Children);
    AddObserver(this, ZLEventKeys::Values);
    // Every change of the held range values (added, replaced, removed, undone) passes here.
    AddObserver(this, ZLEventKeys::RangeValues);
    observedEvent = this;
    ObserveHeldRangeValues();

    // The properties are gathered first, so the walk over the values is finished before
    // UpdateFading changes anything on the event.
    std::vector<ZLProperty*> fading;
    for (const auto& [id, value] : GetValues()) {
        if (value->GetProperty() && value->GetProperty()->GetUseForFadingEvents())
            fading.push_back(value->GetProperty());
    }
    for (ZLProperty* property : fading)
        UpdateFading(property);
}

// ---- Observation ----

namespace {

// Leaves the values no longer held and starts listening to the newly held ones. The list of
// held values becomes the observed list itself, without a copy.
template <class Value, class Keys, class Observer>
void SyncObserved(std::vector<Value*>& observed, std::vector<Value*>&& held, Observer* observer)
{
    // The usual case: a moved range value makes the event notify RangeValues, which leads back
    // here with the same values in the same order. Nothing has to be registered or removed then.
    if (held == observed)
        return;
    // With A and B observed and B and C held, A is left here, B keeps its registration and C is
    // added by the next loop.
    for (Value* value : observed) {
        if (std::find(held.begin(), held.end(), value) == held.end())
            value->RemoveObserver(observer);
    }
    for (Value* value : held) {
        // A value already listened to is passed over, or it would be registered a second time for
        // the same keys.
        if (std::find(observed.begin(), observed.end(), value) != observed.end())
            continue;
        value->AddObserver(observer, Keys::Position);
        value->AddObserver(observer, Keys::Span);
    }
    observed = std::move(held);
}

}  // namespace

// Sorts the held range values by their concrete type, since each type has its own observer
// interface and key set. A value of neither type is not listened to.
void ZLEvent::ObserveHeldRangeValues()
{
    std::vector<ZLDateRangeValue*> dates;
    std::vector<ZLIntegerRangeValue*> integers;
    for (const auto& [id, value] : GetRangeValues()) {
        if (auto* date = dynamic_cast<ZLDateRangeValue*>(value))
            dates.push_back(date);
        else if (auto* integer = dynamic_cast<ZLIntegerRangeValue*>(value))
            integers.push_back(integer);
    }
    SyncObserved<ZLDateRangeValue, ZLDateRangeValueKeys>(observedDateRangeValues, std::move(dates), this);
    SyncObserved<ZLIntegerRangeValue, ZLIntegerRangeValueKeys>(observedIntegerRangeValues, std::move(integers),
                                                               this);
}

void ZLEvent::StopObservingRangeValues()
{
    for (ZLDateRangeValue* value : observedDateRangeValues)
        value->RemoveObserver(this);
    for (ZLIntegerRangeValue* value : observedIntegerRangeValues)
        value->RemoveObserver(this);
    observedDateRangeValues.clear();
    observedIntegerRangeValues.clear();
}

void ZLEvent::ObservableChanged(ZLEvent*, ZLEventKeys key)
{
    switch (key) {
    case ZLEventKeys::Values:
        OnValuesChanged();
        break;
    case ZLEventKeys::Children:
        OnChildrenChanged();
        break;
    case ZLEventKeys::RangeValues:
        ObserveHeldRangeValues();
        break;
    default:
        break;
    }
}

// Passes a changed position or span on as a change of the event's own RangeValues, so whoever
// observes the event need not observe its range values. The event hears this notification too and
// then finds its observed list unchanged.
void ZLEvent::ObservableChanged(ZLDateRangeValue*, ZLDateRangeValueKeys)
{
    NotifyObservers(ZLEventKeys::RangeValues);
}

void ZLEvent::ObservableChanged(ZLIntegerRangeValue*, ZLIntegerRangeValueKeys)
{
    NotifyObservers(ZLEventKeys::RangeValues);
}

// Forgets the registration, so the destructor does not call RemoveObserver after the observable
// part has reported its end.
void ZLEvent::ObservableDestroyed(ZLEvent*)
{
    observedEvent = nullptr;
}

// Drops the pointer of a dying value, which SyncObserved and StopObservingRangeValues would
// otherwise still call. A value that was already left is not found, and nothing happens.
void ZLEvent::ObservableDestroyed(ZLDateRangeValue* object)
{
    auto found = std::find(observedDateRangeValues.begin(), observedDateRangeValues.end(), object);
    if (found != observedDateRangeValues.end())
        observedDateRangeValues.erase(found);
}

void ZLEvent::ObservableDestroyed(ZLIntegerRangeValue* object)
{
    auto found = std::find(observedIntegerRangeValues.begin(), observedIntegerRangeValues.end(), object);
    if (found != observedIntegerRangeValues.end())
        observedIntegerRangeValues.erase(found);
}

namespace {

// The properties of the event's values in property-Guid order, taken before anything
// recalculated can replace (and free) a value.
std::vector<ZLProperty*> PropertiesOf(const ZLEvent& event)
{
    std::vector<ZLProperty*> properties;
    for (const auto& [id, value] : event.GetValues()) {
        if (value->GetProperty())
            properties.push_back(value->GetProperty());
    }
    return properties;
}

}  // namespace

void ZLEvent::OnValuesChanged()
{
    for (ZLProperty* property : PropertiesOf(*this)) {
        // A parent waiting for the end of a batch is skipped: its own turn in EndChildrenBatch
        // rolls up every calculated property its children hold, so a recalculation now would be
        // repeated work.
        if (property->GetCalculateFromChildren() && GetParent() && !GetParent()->childrenChangePending)
            GetParent()->RecalculateValue(property);
        if (property->GetUseForFadingEvents())
            UpdateFading(property);
    }
}

void ZLEvent::BeginChildrenBatch()
{
    ++gChildrenBatch.depth;
}

bool ZLEvent::EndChildrenBatch()
{
    ChildrenBatchState& batch = gChildrenBatch;
    // An end without a begin returns here without taking the depth below zero. With two nested
    // batches the inner end goes from 2 to 1 and returns false; the outer one reaches 0 and does
    // the work.
    if (batch.depth == 0 || --batch.depth > 0)
        return false;
    // Deepest first: an event's children are placed before it, and the ones still waiting
    // keep ignoring what their placed children tell them.
    std::vector<std::pair<int, ZLEvent*>> waiting;
    waiting.reserve(batch.noted.size());
    // Depths are measured now, not when the events were noted, because parents may have been
    // linked while the batch was open.
    for (ZLEvent* event : batch.noted) {
        if (event != nullptr)
            waiting.emplace_back(DepthOf(event), event);
    }
    // Emptied before any event is placed, so a batch opened during the placing starts with an
    // empty list.
    batch.noted.clear();
    // Depths 0, 2, 1 become 2, 1, 0, so a parent reads children that are already placed. Events of
    // equal depth keep the order in which they were noted.
    std::stable_sort(waiting.begin(), waiting.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [depth, event] : waiting) {
        // Must come before the call: OnChildrenChanged returns early while the flag is set.
        event->childrenChangePending = false;
        event->OnChildrenChanged();
    }
    return !waiting.empty();
}

void ZLEvent::OnChildrenChanged()
{
    // The depth covers an open batch. The flag covers the time after it, when the depth is back to
    // 0 but this event still waits for its turn while deeper ones are placed. The inner check puts
    // an event into the noted list once, however many children change.
    if (gChildrenBatch.depth > 0 || childrenChangePending) {
        if (!childrenChangePending) {
            childrenChangePending = true;
            gChildrenBatch.noted.push_back(this);
        }
        return;
    }
    // Gathered before placing, so no walk over the range values is under way when
    // ApplyDependencies moves them.
    std::vector<ZLRangeProperty*> rangeProperties;
    for (const auto& [id, value] : GetRangeValues()) {
        if (value->GetRangeProperty())
            rangeProperties.push_back(value->GetRangeProperty());
    }
    for (ZLRangeProperty* rangeProperty : rangeProperties)
        ApplyDependencies(rangeProperty);

    // Each rolled-up property once, this event's own first, then the ones only children hold,
    // in the order first met. A roll-up reads the children only, so a repeat would give the
    // same value; and one walk over the children, without a copy of them, stays cheap when
    // there are tens of thousands.
    std::vector<ZLProperty*> rolledUp;
    // Lets through a calculated property not yet listed; null, plain and repeated ones are
    // dropped. The linear search runs over distinct properties, not over children, so the list
    // stays short.
    auto note = [&rolledUp](ZLProperty* property) {
        if (property && property->GetCalculateFromChildren() &&
            std::find(rolledUp.begin(), rolledUp.end(), property) == rolledUp.end())
            rolledUp.push_back(property);
    };
    for (ZLProperty* property : PropertiesOf(*this))
        note(property);
    // Marks where the event's own properties end. If it holds P and Q and its children hold Q and
    // R, the list becomes P, Q, R with own = 2: P and Q are recalculated before the children are
    // walked, R after.
    const std::size_t own = rolledUp.size();
    for (std::size_t i = 0; i < own; ++i)
        RecalculateValue(rolledUp[i]);
    for (const auto& [id, child] : GetChildren()) {
        for (const auto& [propertyId, value] : child->GetValues())
            note(value->GetProperty());
    }
    for (std::size_t i = own; i < rolledUp.size(); ++i)
        RecalculateValue(rolledUp[i]);
}

// ---- Reading ----

void ZLEvent::ResolveParent(ZLTimeline* timeline)
{
    // The number from an older file counts when no Guid was given, and it must be above 0, as -1
    // stands for none. The timeline must already hold all events, or a parent read later would not
    // be found.
    if (pendingParentId.IsNull() && legacyParentId > 0 && timeline)
        pendingParentId = timeline->GetEventGuidForLegacyId(legacyParentId);
    if (pendingParentId.IsNull()) {
        SetParent(nullptr);
        return;
    }
    ZLEvent* parent = timeline ? timeline->GetEvent(pendingParentId) : nullptr;
    // An event never becomes its own ancestor, whatever a file says.
    if (parent && parent->IsSameOrDescendantOf(GetId()))
        parent = nullptr;
    SetParent(parent);
    if (parent)
        parent->AddChild(this);
}

// ---- Lookups ----

ZLValue* ZLEvent::FindValueByPropertyName(const std::string& name) const
{
    for (const auto& [id, value] : GetValues()) {
        if (value->GetProperty() && value->GetProperty()->GetName() == name)
            return value;
    }
    return nullptr;
}

ZLRangeValue* ZLEvent::FindRangeValueByPropertyName(const std::string& name) const
{
    for (const auto& [id, value] : GetRangeValues()) {
        if (value->GetRangeProperty() && value->GetRangeProperty()->GetName() == name)
            return value;
    }
    return nullptr;
}

ZLExternalLink* ZLEvent::FindExternalLink(const FMLibrary::Guid& id) const
{
    for (ZLExternalLink* link : GetExternalLinks()) {
        if (link->GetId() == id)
            return link;
    }
    return nullptr;
}

ZLAttachment* ZLEvent::FindAttachment(const FMLibrary::Guid& id) const
{
    for (ZLAttachment* attachment : GetAttachments()) {
        if (attachment->GetId() == id)
            return attachment;
    }
    return nullptr;
}

std::vector<ZLRelationship*> ZLEvent::GetRelationshipsForRole(const ZLRole* role) const
{
    std::vector<ZLRelationship*> found;
    for (const auto& [id, relationship] : GetRelationships()) {
        if (relationship->GetRole() == role)
            found.push_back(relationship);
    }
    return found;
}

std::vector<ZLRelationship*> ZLEvent::GetRelationshipsForEntityType(const ZLEntityType* entityType) const
{
    std::vector<ZLRelationship*> found;
    for (const auto& [id, relationship] : GetRelationships()) {
        // A relationship without an entity is left out, even when the type asked for is null.
        if (relationship->GetEntity() && relationship->GetEntity()->GetEntityType() == entityType)
            found.push_back(relationship);
    }
    return found;
}

bool ZLEvent::IsSameOrDescendantOf(const FMLibrary::Guid& id) const
{
    // Ends at the top-level event, which relies on the parent chain having no cycle; ResolveParent
    // uses this very check to keep one from forming.
    for (const ZLEvent* event = this; event; event = event->GetParent()) {
        if (event->GetId() == id)
            return true;
    }
    return false;
}

// ---- Tags ----

bool ZLEvent::HasTag(const std::string& text) const
{
    return std::any_of(GetTags().begin(), GetTags().end(),
                       [&](const std::string& tag) { return FMLibrary::EqualsIgnoreCase(tag, text); });
}

void ZLEvent::AddTag(const std::string& text)
{
    // With "Plan" held, adding "PLAN" changes nothing and the first spelling stays.
    if (!HasTag(text))
        ZLEvent_Auto::AddTag(text);
}

void ZLEvent::RemoveTag(const std::string& text)
{
    for (const std::string& tag : GetTags()) {
        if (FMLibrary::EqualsIgnoreCase(tag, text)) {
            ZLEvent_Auto::RemoveTag(tag);
            return;
        }
    }
}

// ---- Title search ----

double ZLEvent::TitleMatchScore(const std::string& query, const std::vector<std::string>& words) const
{
    if (FMLibrary::StartsWithIgnoreCase(GetTitle(), query))
        return 0.95;
    // Without words there is no share to take; the division below would be 0 by 0.
    if (words.empty())
        return 0.0;
    int found = 0;
    for (const std::string& word : words) {
        if (FMLibrary::FindIgnoreCase(GetTitle(), word) != -1)
            ++found;
    }
    // Two of three words give about 0.67. All words found would give 1.0, and the cap of 0.9 keeps
    // that below the 0.95 of a title beginning with the query.
    return std::min(0.9, static_cast<double>(found) / static_cast<double>(words.size()));
}

// ---- Start order and display ids ----

namespace {

// An event's start key, read once: renumbering sorts every event of the timeline, and each
// comparison would otherwise look the range value up again.
ZLEvent::StartKey StartKeyOf(const ZLEvent* event, const FMLibrary::Guid& rangePropertyId)
{
    ZLEvent::StartKey key;
    // The key points at the event's own title instead of copying it, so it must not outlive the
    // event or a change of its title.
    key.title = &event->GetTitle();
    if (const ZLRangeValue* value = event->GetRangeValue(rangePropertyId))
        key.Place(value->GetPosition(), value->GetEndPosition());
    return key;
}

}

void ZLEvent::StartKey::Place(const ZLRangePosition* startPosition, const ZLRangePosition* endPosition)
{
    if (!startPosition)
        return;
    placed = true;
    start = startPosition->GetValue();
    // Without an end position the event counts as zero length: a start of 5 gives the key 5 to 5,
    // which sorts before 5 to 7.
    end = endPosition ? endPosition->GetValue() : start;
}

bool ZLEvent::StartKeyLess(const StartKey& a, const StartKey& b)
{
    // An event with a place comes before one without. Two without a place skip the start and end,
    // which are just defaults, and are ordered by title.
    if (a.placed != b.placed)
        return a.placed;
    if (a.placed) {
        if (a.start != b.start)
            return a.start < b.start;
        if (a.end != b.end)
            return a.end < b.end;
    }
    // Both titles must be set by now; a key built by hand leaves the pointer null until its caller
    // fills it.
    return *a.title < *b.title;
}

bool ZLEvent::StartEntryLess(const StartEntry& a, const StartEntry& b)
{
    if (StartKeyLess(a.key, b.key))
        return true;
    // Reached when a is not less than b; if b is not less than a either, the keys are equal and
    // the lower index wins. No two entries of one sort share an index, so the result does not
    // depend on how std::sort treats equal elements.
    return !StartKeyLess(b.key, a.key) && a.index < b.index;
}

// Reads both places anew on each call, which suits a single comparison; SortByStart is the way for
// whole lists.
bool ZLEvent::CompareByStart(const ZLEvent* a, const ZLEvent* b, const FMLibrary::Guid& rangePropertyId)
{
    return StartKeyLess(StartKeyOf(a, rangePropertyId), StartKeyOf(b, rangePropertyId));
}

void ZLEvent::SortByStart(std::vector<ZLEvent*>& events, const FMLibrary::Guid& rangePropertyId)
{
    // Equal keys keep their given order through the index, as a stable sort would keep it,
    // without the stable sort's buffer and merging.
    std::vector<StartEntry> keyed;
    keyed.reserve(events.size());
    for (std::size_t i = 0; i < events.size(); ++i)
        keyed.push_back({StartKeyOf(events[i], rangePropertyId), i, events[i]});
    std::sort(keyed.begin(), keyed.end(), StartEntryLess);
    for (std::size_t i = 0; i < keyed.size(); ++i)
        events[i] = keyed[i].event;
}

void ZLEvent::SetDisplayId(const std::string& text, const FMLibrary::Guid& rangePropertyId)
{
    // An unchanged id is not set again, but the children are numbered all the same, since their
    // order or ids may have changed under it.
    if (text != GetDisplayId())
        ZLEvent_Auto::SetDisplayId(text);
    NumberChildren(rangePropertyId);
}

void ZLEvent::NumberChildren(const FMLibrary::Guid& rangePropertyId)
{
    // The children are held in Guid order, so they are copied into a list that can be sorted by
    // start.
    std::vector<ZLEvent*> children;
    children.reserve(GetChildren().size());
    for (const auto& [id, child] : GetChildren())
        children.push_back(child);
    SortByStart(children, rangePropertyId);
    int number = 1;
    // Calls back into NumberChildren for each child, down the whole subtree. Under "2", the
    // children become "2.1" and "2.2" by start, and the first child of "2.1" becomes "2.1.1". The
    // event's own id must be set before, as each prefix is read from it.
    for (ZLEvent* child : children)
        child->SetDisplayId(GetDisplayId() + "." + std::to_string(number++), rangePropertyId);
}
