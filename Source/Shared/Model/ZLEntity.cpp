/*
 * Keeps an entity in step with its type's icon and with the events that its create and destroy
 * ties name. After FinishInit the entity observes itself, so a changed type or tie comes back
 * through ObservableChanged, which moves the registration to the new object. Plain pointers
 * remember which objects are observed and are cleared when one of them reports its destruction.
 * When a tied event changes its range values, the entity's own observers are told that its create
 * or destroy position changed.
 */
#include "Model/ZLEntity.h"

#include <json/value.h>

#include "Library/FMUndoManager.h"
#include "Library/FMXmlElement.h"
#include "Model/Ranges/ZLRangePosition.h"
#include "Model/Ranges/ZLRangeProperty.h"
#include "Model/Ranges/ZLRangeValue.h"
#include "Model/ZLEntityEventDependency.h"
#include "Model/ZLEvent.h"
#include "Model/ZLTimeline.h"

ZLEntity::ZLEntity() = default;

ZLEntity::~ZLEntity()
{
    // The type and the events live on; they must not call an entity that is gone.
    if (observedEntityType)
        observedEntityType->RemoveObserver(this);
    if (observedCreateEvent)
        observedCreateEvent->RemoveObserver(this);
    // Both ties may name one event, which the step above has then already left.
    if (observedDestroyEvent && observedDestroyEvent != observedCreateEvent)
        observedDestroyEvent->RemoveObserver(this);
    RemoveObserver(this);
}

void ZLEntity::FinishInit()
{
    // Tie events are not observed from here; ObserveLifespanEvents does that for ties already in
    // place.
    observedCreateEvent = nullptr;
    observedDestroyEvent = nullptr;
    AddObserver(this, ZLEntityKeys::CreateEvent);
    AddObserver(this, ZLEntityKeys::DestroyEvent);
    AddObserver(this, ZLEntityKeys::EntityType);
    ObserveEntityType();
}

void ZLEntity::ObserveEntityType()
{
    // Returning early for an unchanged type avoids registering with it a second time.
    if (observedEntityType == GetEntityType())
        return;
    if (observedEntityType)
        observedEntityType->RemoveObserver(this);
    observedEntityType = GetEntityType();
    if (observedEntityType)
        observedEntityType->AddObserver(this, ZLEntityTypeKeys::Icon);
}

// ---- Lifespan ties ----

ZLRangePosition* ZLEntity::GetCreatePosition() const
{
    // A tie wins over the entity's own range position, even when the tie has no position to give.
    if (ZLEntityEventDependency* tie = GetCreateEvent())
        return tie->GetPosition();
    return GetCreateRangePosition();
}

ZLRangePosition* ZLEntity::GetDestroyPosition() const
{
    if (ZLEntityEventDependency* tie = GetDestroyEvent())
        return tie->GetPosition();
    return GetDestroyRangePosition();
}

// Clears the entity's own create position after storing the tie, and does so for an empty tie too,
// so removing a tie does not bring an earlier position back.
void ZLEntity::SetCreateEvent(std::shared_ptr<ZLEntityEventDependency> tie)
{
    ZLEntity_Auto::SetCreateEvent(std::move(tie));
    SetCreateRangePosition(std::shared_ptr<ZLRangePosition>());
}

void ZLEntity::SetDestroyEvent(std::shared_ptr<ZLEntityEventDependency> tie)
{
    ZLEntity_Auto::SetDestroyEvent(std::move(tie));
    SetDestroyRangePosition(std::shared_ptr<ZLRangePosition>());
}

void ZLEntity::ObserveLifespanEvents()
{
    ObserveTieEvent(GetCreateEvent(), observedCreateEvent, observedDestroyEvent);
    ObserveTieEvent(GetDestroyEvent(), observedDestroyEvent, observedCreateEvent);
}

// Moves one tie's observation from the remembered event to its present one and updates the
// caller's pointer through the reference. The old event is left only if the other tie does not use
// it, because RemoveObserver names no key and would end the observation for both. If both ties
// stand on A and the create tie moves to B, A stays observed for the destroy tie.
void ZLEntity::ObserveTieEvent(const ZLEntityEventDependency* tie, ZLEvent*& remembered, ZLEvent* other)
{
    ZLEvent* now = tie ? tie->GetEvent() : nullptr;
    if (remembered && remembered != now && remembered != other)
        remembered->RemoveObserver(this);
    if (now)
        now->AddObserver(this, ZLEventKeys::RangeValues);
    remembered = now;
}

void ZLEntity::ObservableChanged(ZLEvent* object, ZLEventKeys key)
{
    if (key != ZLEventKeys::RangeValues || !object)
        return;
    // Both ties may name the moving event.
    const ZLEntityEventDependency* start = GetCreateEvent();
    // Events are matched by id, and the two checks are independent so that one event can move both
    // ends.
    if (start && start->GetEvent() && start->GetEvent()->GetId() == object->GetId())
        NotifyObservers(ZLEntityKeys::CreateRangePosition);
    const ZLEntityEventDependency* end = GetDestroyEvent();
    if (end && end->GetEvent() && end->GetEvent()->GetId() == object->GetId())
        NotifyObservers(ZLEntityKeys::DestroyRangePosition);
}

// Both pointers may hold the dying event, so each is checked; one left behind would be called
// later by the destructor or by ObserveTieEvent.
void ZLEntity::ObservableDestroyed(ZLEvent* object)
{
    if (object == observedCreateEvent)
        observedCreateEvent = nullptr;
    if (object == observedDestroyEvent)
        observedDestroyEvent = nullptr;
}

void ZLEntity::ObservableChanged(ZLEntity*, ZLEntityKeys key)
{
    // A new type (set by the user or by undo) is the one whose icon the entity follows.
    if (key == ZLEntityKeys::EntityType)
        ObserveEntityType();
    // A new tie (set, replaced or undone) moves the observation to its event.
    if (key == ZLEntityKeys::CreateEvent)
        ObserveTieEvent(GetCreateEvent(), observedCreateEvent, observedDestroyEvent);
    if (key == ZLEntityKeys::DestroyEvent)
        ObserveTieEvent(GetDestroyEvent(), observedDestroyEvent, observedCreateEvent);
}

void ZLEntity::ObservableDestroyed(ZLEntity*)
{
}

void ZLEntity::ObservableChanged(ZLEntityType* object, ZLEntityTypeKeys key)
{
    if (key != ZLEntityTypeKeys::Icon || object == nullptr)
        return;
    // Undo and redo replay the entity's own icon step beside the type's, which brings back
    // an icon of the entity's own that differed from the type's; following here would
    // overwrite it.
    if (const FMLibrary::FMUndoManager* manager = GetUndoManager();
        manager != nullptr && (manager->IsUndoing() || manager->IsRedoing()))
        return;
    // Outside undo and redo, a change of the type's icon replaces whatever icon the entity had.
    SetIcon(object->GetIcon());
}

void ZLEntity::ObservableDestroyed(ZLEntityType* object)
{
    if (object == observedEntityType)
        observedEntityType = nullptr;
}

// Returns null when the entity has no event on this axis. An event that is found must hold a value
// for rangeProperty, since the position is read from it directly.
ZLRangePosition* ZLEntity::GetFirstEventPosition(const ZLRangeProperty* rangeProperty) const
{
    const ZLEvent* first = ZLTimeline::FindFirstEventOfEntity(this, rangeProperty);
    return first != nullptr ? first->GetRangeValue(rangeProperty->GetId())->GetPosition() : nullptr;
}
