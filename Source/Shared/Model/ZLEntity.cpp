#include "Model/ZLEntity.h"

#include <json/value.h>

#include "Library/FMXmlElement.h"
#include "Model/ZLEvent.h"

ZLEntity::ZLEntity() = default;

ZLEntity::~ZLEntity()
{
    // The type and the events live on; they must not call an entity that is gone.
    if (observedEntityType)
        observedEntityType->RemoveObserver(this);
    if (observedCreateEvent)
        observedCreateEvent->RemoveObserver(this);
    if (observedDestroyEvent && observedDestroyEvent != observedCreateEvent)
        observedDestroyEvent->RemoveObserver(this);
    RemoveObserver(this);
}

void ZLEntity::FinishInit()
{
    observedCreateEvent = nullptr;
    observedDestroyEvent = nullptr;
    AddObserver(this, ZLEntityKeys::CreateEvent);
    AddObserver(this, ZLEntityKeys::DestroyEvent);
    AddObserver(this, ZLEntityKeys::EntityType);
    ObserveEntityType();
}

void ZLEntity::ObserveEntityType()
{
    if (observedEntityType == GetEntityType())
        return;
    if (observedEntityType)
        observedEntityType->RemoveObserver(this);
    observedEntityType = GetEntityType();
    if (observedEntityType)
        observedEntityType->AddObserver(this, ZLEntityTypeKeys::Icon);
}

void ZLEntity::ObservableChanged(ZLEvent*, ZLEventKeys)
{
}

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
}

void ZLEntity::ObservableDestroyed(ZLEntity*)
{
}

void ZLEntity::ObservableChanged(ZLEntityType*, ZLEntityTypeKeys)
{
}

void ZLEntity::ObservableDestroyed(ZLEntityType* object)
{
    if (object == observedEntityType)
        observedEntityType = nullptr;
}

// The file forms are written by the entity's reader and writer code; until then the record
// writes its bare element and the object it was read from.
std::unique_ptr<FMLibrary::FMXmlElement> ZLEntity::ToXml(const std::string&)
{
    return FMLibrary::FMXmlElement::Create("Entity");
}

Json::Value ZLEntity::ToJson(const std::string&)
{
    return GetKeptJson();
}
