#pragma once

#include "Library/FMObserver.h"
#include "Model/Template/ZLEntityType.h"
#include "Model/ZLEntity_Auto.h"
#include "Model/ZLEvent_Auto.h"
#include "Model/ZLSaveableJsonModel.h"

#include <json/forwards.h>

struct ErrorReport;
class ZLEntityEventDependency;
class ZLEvent;
class ZLRangePosition;
class ZLRangeProperty;
class ZLTimeline;

// An entity of the timeline: a person, a place, an arc ... of one entity type. It watches
// its own start and end ties and its entity type's icon, so that what it shows follows them.
class ZLEntity : public ZLEntity_Auto,
                 public ZLSaveableJsonModel,
                 public FMLibrary::FMObserver<ZLEvent, ZLEventKeys>,
                 public FMLibrary::FMObserver<ZLEntity, ZLEntityKeys>,
                 public FMLibrary::FMObserver<ZLEntityType, ZLEntityTypeKeys> {
public:
    ZLEntity();
    ~ZLEntity() override;

    // ---- File forms ----
    // The timeline gives the template whose entity types, colours and range properties the
    // entity refers to. JSON needs "guid", "name" and a known "entityType" (code 3); a start,
    // end or tie that does not read is left out, its error kept. XML needs "GUID" or an older
    // file's "ID", "Name" and an "EntityType" naming a type of the template, and fails on any
    // part that does not read (code 4).
    // A tie wins over a stored position of the same end.
    static std::unique_ptr<ZLEntity> FromJson(const Json::Value& json, ZLTimeline* timeline, int fileVersion,
                                              ErrorReport& error);
    static std::unique_ptr<ZLEntity> FromXml(const FMLibrary::FMXmlElement& element, ZLTimeline* timeline,
                                             int fileVersion, ErrorReport& error);
    // "Entity", naming its type by name.
    std::unique_ptr<FMLibrary::FMXmlElement> ToXml(const std::string& documentPath = std::string()) override;
    // Its members, then the ones a reader kept because it does not know them.
    Json::Value ToJson(const std::string& documentPath = std::string()) override;

    // The earliest start on the range property among the related events (the first in event
    // Guid order among equals); none without such an event. Owned by that event's range value.
    ZLRangePosition* GetFirstEventPosition(const ZLRangeProperty* rangeProperty) const;

    // The entity type this entity listens to; null before Init or after the type died.
    ZLEntityType* GetObservedEntityType() const { return observedEntityType; }

    // ---- Lifespan ----
    // The effective start and end: the tie's position when tied (none when its event has no
    // place), else the stored position. A tie's result is valid until it is asked again.
    ZLRangePosition* GetCreatePosition() const;
    ZLRangePosition* GetDestroyPosition() const;
    // Ties the start (end) and drops the stored start (end); none leaves no start (end).
    // Both steps are undoable.
    virtual void SetCreateEvent(std::shared_ptr<ZLEntityEventDependency> tie);
    virtual void SetDestroyEvent(std::shared_ptr<ZLEntityEventDependency> tie);
    // Starts listening to the tied events once the ties know them (after a file is read).
    void ObserveLifespanEvents();
    // The events listened to for the start and the end; null when none.
    ZLEvent* GetObservedCreateEvent() const { return observedCreateEvent; }
    ZLEvent* GetObservedDestroyEvent() const { return observedDestroyEvent; }

    void ObservableChanged(ZLEvent* object, ZLEventKeys key) override;
    void ObservableDestroyed(ZLEvent* object) override;
    void ObservableChanged(ZLEntity* object, ZLEntityKeys key) override;
    void ObservableDestroyed(ZLEntity* object) override;
    void ObservableChanged(ZLEntityType* object, ZLEntityTypeKeys key) override;
    void ObservableDestroyed(ZLEntityType* object) override;

protected:
    // Needs the entity type to be set.
    void FinishInit() override;

private:
    // Moves the observation of one tie's event (remembered) to the event the tie has now.
    void ObserveTieEvent(const ZLEntityEventDependency* tie, ZLEvent*& remembered, ZLEvent* other);
    // Moves the icon observation to the entity type now set.
    void ObserveEntityType();

    // The events whose changes move this entity's start and end; filled when the ties resolve.
    ZLEvent* observedCreateEvent = nullptr;
    ZLEvent* observedDestroyEvent = nullptr;
    ZLEntityType* observedEntityType = nullptr;
};
