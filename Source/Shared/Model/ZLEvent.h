#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Library/FMObserver.h"
#include "Library/Guid.h"
#include "Model/Ranges/ZLDateRangeValue_Auto.h"
#include "Model/Ranges/ZLIntegerRangeValue_Auto.h"
#include "Model/ZLEvent_Auto.h"
#include "Model/ZLSaveableJsonModel.h"

namespace FMLibrary {
class FMData;
}

struct ErrorReport;
class ZLDateRangeValue;
class ZLEntityType;
class ZLEventDependency;
class ZLIntegerRangeValue;
class ZLProperty;
class ZLRangePosition;
class ZLRangeProperty;
class ZLRangeSpan;
class ZLRole;
class ZLTimeline;

// One event of a timeline. It listens to its own children and values and to the range values
// it holds, so that what it derives from them (placement, calculated values, fading) follows
// every change through the undoable setters, undo included. The dependencies it takes part in
// are listed per range property; the timeline owns them.
class ZLEvent : public ZLEvent_Auto,
                public ZLSaveableJsonModel,
                public FMLibrary::FMObserver<ZLEvent, ZLEventKeys>,
                public FMLibrary::FMObserver<ZLDateRangeValue, ZLDateRangeValueKeys>,
                public FMLibrary::FMObserver<ZLIntegerRangeValue, ZLIntegerRangeValueKeys> {
public:
    using DependencyList = std::vector<ZLEventDependency*>;

    ZLEvent();
    ~ZLEvent() override;

    // ---- File forms (ZLEventCoding.cpp) ----
    // The timeline gives the template, the entities, the tag list and the legacy numbers; the
    // document path and the attachment folder go to the link and attachment readers. Failures
    // give code 3 (JSON) or 4 (XML). A read event has a range value on every range property of
    // the template (zero ones where the file had none) and, when the template has colours, a
    // colour: the default one where the file names none that the template holds.
    static std::unique_ptr<ZLEvent> FromJson(const Json::Value& json, ZLTimeline* timeline,
                                             const std::string& documentPath, const std::string& attachmentFolder,
                                             int fileVersion, ErrorReport& error);
    // FromJson made together with its shared owner in one allocation, for the timeline reader,
    // which shares every event it reads; null where FromJson gives null.
    static std::shared_ptr<ZLEvent> SharedFromJson(const Json::Value& json, ZLTimeline* timeline,
                                                   const std::string& documentPath,
                                                   const std::string& attachmentFolder, int fileVersion,
                                                   ErrorReport& error);
    static std::unique_ptr<ZLEvent> FromXml(const FMLibrary::FMXmlElement& element, ZLTimeline* timeline,
                                            const std::string& documentPath, const std::string& attachmentFolder,
                                            int fileVersion, ErrorReport& error);
    // "Event" without the image and the attachments, which only the package carries.
    std::unique_ptr<FMLibrary::FMXmlElement> ToXml(const std::string& documentPath = std::string()) override;
    // Its members, then the ones a reader kept because it does not know them.
    Json::Value ToJson(const std::string& documentPath = std::string()) override;

    // ---- Reading ----
    // The parent as a file names it, kept until every event is read.
    const FMLibrary::Guid& GetPendingParentId() const { return pendingParentId; }
    void SetPendingParentId(const FMLibrary::Guid& id) { pendingParentId = id; }
    // The parent's number in an older XML file; -1 when none.
    int GetLegacyParentId() const { return legacyParentId; }
    void SetLegacyParentId(int id) { legacyParentId = id; }
    // Links the event to the parent the file named, once all events are read; a parent the
    // timeline does not hold leaves the event top-level.
    void ResolveParent(ZLTimeline* timeline);

    // ---- Lookups ----
    // First in property-Guid order whose property's name equals byte for byte.
    ZLValue* FindValueByPropertyName(const std::string& name) const;
    ZLRangeValue* FindRangeValueByPropertyName(const std::string& name) const;
    ZLExternalLink* FindExternalLink(const FMLibrary::Guid& id) const;
    ZLAttachment* FindAttachment(const FMLibrary::Guid& id) const;
    // In entity-Guid order.
    std::vector<ZLRelationship*> GetRelationshipsForRole(const ZLRole* role) const;
    std::vector<ZLRelationship*> GetRelationshipsForEntityType(const ZLEntityType* entityType) const;
    // Whether the event or one of its ancestors has the Id.
    bool IsSameOrDescendantOf(const FMLibrary::Guid& id) const;

    // ---- Page form ----
    // The event for the inspector (keys by Guid, stored values, no children) or the clipboard
    // (keys by name, display texts, the whole subtree). Relationship ages are taken on the
    // range property. Children write their values in the same form as the event, so a pasted
    // child's list value finds its option by label.
    void ToUiJson(Json::Value& out, ZLRangeProperty* rangeProperty, bool keysByName, bool withChildren,
                  bool valuesAsText);

    // ---- Tags, compared ignoring case ----
    bool HasTag(const std::string& text) const;
    // Adds the text as given unless an equal tag is there.
    void AddTag(const std::string& text);
    // Removes the first equal tag in its stored spelling.
    void RemoveTag(const std::string& text);

    // ---- Title search ----
    // 0.95 when the title begins with the query; else the share of the words found in the
    // title, at most 0.9.
    double TitleMatchScore(const std::string& query, const std::vector<std::string>& words) const;

    // ---- Start order and display ids ----
    // What CompareByStart reads of an event, for callers that read places once and sort
    // many: no place on the range property after any place, then start, end and title.
    struct StartKey {
        bool placed = false;
        std::int64_t start = 0;
        std::int64_t end = 0;
        const std::string* title = nullptr;

        // Places the key at the start and end positions (no end: ends where it starts); no
        // start leaves it unplaced.
        void Place(const ZLRangePosition* startPosition, const ZLRangePosition* endPosition);
    };
    static bool StartKeyLess(const StartKey& a, const StartKey& b);
    // An event with its key and its place among those sorted: equal keys keep that order.
    struct StartEntry {
        StartKey key;
        std::size_t index = 0;
        ZLEvent* event = nullptr;
    };
    static bool StartEntryLess(const StartEntry& a, const StartEntry& b);
    // Strict order on the range property: start, then end, then title byte by byte.
    static bool CompareByStart(const ZLEvent* a, const ZLEvent* b, const FMLibrary::Guid& rangePropertyId);
    // Puts the events in CompareByStart's order, reading each event's place once; equal
    // events keep their order.
    static void SortByStart(std::vector<ZLEvent*>& events, const FMLibrary::Guid& rangePropertyId);
    // Readers store the text with the generated one-argument form.
    using ZLEvent_Auto::SetDisplayId;
    // Sets the display id when it differs, then numbers the children from it.
    void SetDisplayId(const std::string& text, const FMLibrary::Guid& rangePropertyId);
    // The children in start order become "<id>.1", "<id>.2", ..., recursively.
    void NumberChildren(const FMLibrary::Guid& rangePropertyId);

    // ---- Calculated values and fading ----
    // Replaces the value of a calculated property by the roll-up of the children's values.
    void RecalculateValue(ZLProperty* property);
    void RecalculateParentValue(ZLProperty* property);
    // Faded when the value of the fading property says so; null unfades.
    void UpdateFading(ZLProperty* property);
    // Converts the stored value after the property changed from the old kind to its current one.
    void ConvertValueForPropertyType(ZLProperty* property, int oldKind);
    // The roll-up modes, each over the children in Guid order.
    static FMLibrary::FMData CalculateSum(const ZLEvent* event, const ZLProperty* property);
    static FMLibrary::FMData CalculateAverage(const ZLEvent* event, const ZLProperty* property);
    static FMLibrary::FMData CalculateMax(const ZLEvent* event, const ZLProperty* property);
    static FMLibrary::FMData CalculateMin(const ZLEvent* event, const ZLProperty* property);
    static FMLibrary::FMData CalculateAll(const ZLEvent* event, const ZLProperty* property);
    static FMLibrary::FMData CalculateAny(const ZLEvent* event, const ZLProperty* property);
    static FMLibrary::FMData CalculateWeightedPercentage(const ZLEvent* event, const ZLProperty* property);
    // The weight of an event in a weighted percentage: its children's total, else its length
    // (1 for a zero length).
    static std::int64_t GetDuration(const ZLEvent* event, const ZLRangeProperty* rangeProperty);

    // ---- Dependencies and placement ----
    // Copies of the lists for the range property; empty when none.
    DependencyList GetPredecessorDependencies(const ZLRangeProperty* rangeProperty) const;
    DependencyList GetPredecessorDependencies(const FMLibrary::Guid& rangePropertyId) const;
    DependencyList GetSuccessorDependencies(const ZLRangeProperty* rangeProperty) const;
    DependencyList GetSuccessorDependencies(const FMLibrary::Guid& rangePropertyId) const;
    ZLEventDependency* FindPredecessorDependency(const ZLRangeProperty* rangeProperty,
                                                 const ZLEvent* predecessor) const;
    ZLEventDependency* FindSuccessorDependency(const ZLRangeProperty* rangeProperty, const ZLEvent* successor) const;
    // Undoable ("Event Dependency"). The predecessor side re-places the event and notifies
    // RangeValues; the successor side only keeps the list.
    void AddPredecessorDependency(ZLEventDependency* dependency);
    void RemovePredecessorDependency(ZLEventDependency* dependency);
    void AddSuccessorDependency(ZLEventDependency* dependency);
    void RemoveSuccessorDependency(ZLEventDependency* dependency);
    // Starts at the latest of the predecessors' points plus offsets, and spans the children.
    void ApplyDependencies(ZLRangeProperty* rangeProperty);
    // The steps of that placement, for whoever works out where the event would stand before
    // changing it. The predecessor dependency that places the start, with that start; null
    // when no placed predecessor does.
    ZLEventDependency* FindPlacingPredecessor(ZLRangeProperty* rangeProperty,
                                              std::unique_ptr<ZLRangePosition>& start) const;
    // The earliest start and the latest end of the children placed on the range property;
    // false when none is.
    bool FindChildrenBounds(ZLRangeProperty* rangeProperty, std::unique_ptr<ZLRangePosition>& earliest,
                            std::unique_ptr<ZLRangePosition>& latest) const;
    // The start the event keeps of the one given: never before a parent its predecessors place.
    std::unique_ptr<ZLRangePosition> StartWithinParent(std::unique_ptr<ZLRangePosition> position,
                                                       ZLRangeProperty* rangeProperty) const;
    // Moves the start and keeps the span; with moveChildren, children without predecessors
    // move by the same amount. Successors and the parent are re-placed.
    void SetStart(std::unique_ptr<ZLRangePosition> position, ZLRangeProperty* rangeProperty, bool moveChildren);
    // An end before the start makes a zero-length event.
    void SetEnd(std::unique_ptr<ZLRangePosition> position, ZLRangeProperty* rangeProperty);
    // A negative span is refused.
    void SetSpan(std::unique_ptr<ZLRangeSpan> span, ZLRangeProperty* rangeProperty);
    // Re-places the successors and the parent after a change of this event.
    void PropagateRangeChange(ZLRangeProperty* rangeProperty);
    // Moves the children that have no predecessors of their own by the offset.
    void ShiftChildren(const ZLRangeSpan* offset, ZLRangeProperty* rangeProperty);
    // Placed by predecessors on the range property, or by children on any.
    bool IsPositionDerived(const FMLibrary::Guid& rangePropertyId) const;
    // Whether the event reaches the other through successor dependencies on the range property.
    bool HasSuccessorChainTo(const ZLEvent* event, const FMLibrary::Guid& rangePropertyId) const;

    // ---- Placing parents once ----
    // While a batch is open (on this thread), an event whose children change only takes
    // note. When the outermost batch ends, each noted event is placed by its children and
    // recalculates its values once, deeper events first; until its turn, no child re-places
    // it. Attaching n children to one parent so costs n steps instead of n squared.
    static void BeginChildrenBatch();
    // True when the outermost batch ended and placed at least one event.
    static bool EndChildrenBatch();
    class ChildrenBatch {
    public:
        ChildrenBatch() { BeginChildrenBatch(); }
        ~ChildrenBatch() { EndChildrenBatch(); }
        ChildrenBatch(const ChildrenBatch&) = delete;
        ChildrenBatch& operator=(const ChildrenBatch&) = delete;
    };
    // Waiting for the end of a batch to be placed by its children.
    bool IsWaitingForChildrenBatch() const { return childrenChangePending; }

    // ---- Observation ----
    void ObservableChanged(ZLEvent* object, ZLEventKeys key) override;
    void ObservableChanged(ZLDateRangeValue* object, ZLDateRangeValueKeys key) override;
    void ObservableChanged(ZLIntegerRangeValue* object, ZLIntegerRangeValueKeys key) override;
    void ObservableDestroyed(ZLEvent* object) override;
    void ObservableDestroyed(ZLDateRangeValue* object) override;
    void ObservableDestroyed(ZLIntegerRangeValue* object) override;

    // The range values the event listens to: exactly those it holds.
    const std::vector<ZLDateRangeValue*>& GetObservedDateRangeValues() const { return observedDateRangeValues; }
    const std::vector<ZLIntegerRangeValue*>& GetObservedIntegerRangeValues() const
    {
        return observedIntegerRangeValues;
    }

protected:
    // Starts the observation and the fading; run once, last, by Init or by a reader.
    void FinishInit() override;

private:
    // The placement rules read the dependency lists in place.
    friend class ZLEventPlacementRules;

    // Fills this new event from its JSON object (ZLEventCoding.cpp); false where the event is refused.
    bool ReadJson(const Json::Value& json, ZLTimeline* timeline, const std::string& documentPath,
                  const std::string& attachmentFolder, int fileVersion, ErrorReport& error);
    // Moves the observation to the range values held now: one replaced or removed (kept alive
    // by its undo item) is left at once, one brought back is heard again.
    void ObserveHeldRangeValues();
    void StopObservingRangeValues();
    void OnValuesChanged();
    void OnChildrenChanged();
    void AddDependencyTo(std::map<FMLibrary::Guid, DependencyList>& lists, ZLEventDependency* dependency);
    // False when there is no list for the dependency's range property.
    bool RemoveDependencyFrom(std::map<FMLibrary::Guid, DependencyList>& lists, ZLEventDependency* dependency);

    std::map<FMLibrary::Guid, DependencyList> predecessorDependencies;
    std::map<FMLibrary::Guid, DependencyList> successorDependencies;
    // Itself from FinishInit until told of its own end.
    ZLEvent* observedEvent = nullptr;
    std::vector<ZLDateRangeValue*> observedDateRangeValues;
    std::vector<ZLIntegerRangeValue*> observedIntegerRangeValues;
    FMLibrary::Guid pendingParentId;
    int legacyParentId = -1;
    // Noted by an open children batch.
    bool childrenChangePending = false;
};
