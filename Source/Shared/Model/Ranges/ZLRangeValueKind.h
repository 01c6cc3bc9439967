#pragma once

#include "Library/FMObservable.h"
#include "Library/FMObserver.h"
#include "Model/Ranges/ZLRangeValue.h"
#include "Model/ZLSaveableJsonModel.h"

struct ErrorReport;
class ZLTimeline;

namespace ZLRangeKinds {
struct FoundValueMembers;
}

// What the two kinds of range value share, written once: the kept end, the observer that keeps
// it, the setters of the interface, the file forms and the steps of the readers. Value is the
// concrete class (ZLDateRangeValue, ZLIntegerRangeValue), Auto its generated base; the bases
// come in the order generated base, JSON coding, range value interface, observer.
//
// Value names its kind with two constants: kTypeName (the range property's type name, "date")
// and kElementName (its XML element, "DateRangeValue").
template <class Value, class Auto, class Keys, class Property, class Position, class Span>
class ZLRangeValueKind : public Auto,
                         public ZLSaveableJsonModel,
                         public ZLRangeValue,
                         public FMLibrary::FMObserver<Value, Keys> {
public:
    ~ZLRangeValueKind() override;

    // "Position", "Span", "RangeProperty" (the axis's name) and "MinimumZoom" (six decimals).
    std::unique_ptr<FMLibrary::FMXmlElement> ToXml(const std::string& documentPath = std::string()) override;
    // "rangeProperty" (the axis's Guid), "position", "span" and "minimumZoom", then the members
    // a reader kept because it does not know them.
    Json::Value ToJson(const std::string& documentPath = std::string()) override;

    // ---- ZLRangeValue ----
    void SetUndoManager(FMLibrary::FMUndoManager* manager) override { Auto::SetUndoManager(manager); }
    Property* GetRangeProperty() const override { return Auto::GetRangeProperty(); }
    Position* GetPosition() const override { return Auto::GetPosition(); }
    // Null before FinishInit.
    Position* GetEndPosition() const override { return endPosition.get(); }
    Span* GetSpan() const override { return Auto::GetSpan(); }
    void SetPosition(std::unique_ptr<ZLRangePosition> position) override;
    void SetEndPosition(std::unique_ptr<ZLRangePosition> position) override;
    void SetSpan(std::unique_ptr<ZLRangeSpan> span) override;
    double GetMinimumZoom() const override { return Auto::GetMaxUnitScale(); }

    // SharedFromJson's steps over the members a dispatching reader found and the axis they
    // name, already known to be of this kind.
    static std::shared_ptr<Value> SharedFromFoundJson(const Json::Value& json,
                                                      const ZLRangeKinds::FoundValueMembers& found,
                                                      Property* property, ZLTimeline* timeline, int fileVersion,
                                                      ErrorReport& error);
    // ReadXml's steps once a dispatching reader found the axis the element names, already
    // known to be of this kind.
    static std::unique_ptr<Value> FromXmlOnAxis(const FMLibrary::FMXmlElement& element, Property* property,
                                                ZLTimeline* timeline, int fileVersion, ErrorReport& error);

    // Position or span changed, by a setter, undo or redo: the end follows.
    void ObservableChanged(Value* object, Keys key) override;
    void ObservableDestroyed(Value* object) override;

protected:
    ZLRangeValueKind() = default;

    // Watches its own position and span and computes the end.
    void FinishInit() override;
    void UpdateEndPosition();

    // The readers' shared steps: find the axis, check its kind, read position, span and
    // minimum zoom, fill the value with recording off, finish it, then record.
    static std::unique_ptr<Value> ReadJson(const Json::Value& json, ZLTimeline* timeline, int fileVersion,
                                           ErrorReport& error);
    static std::unique_ptr<Value> ReadXml(const FMLibrary::FMXmlElement& element, ZLTimeline* timeline,
                                          int fileVersion, ErrorReport& error);

private:
    // ReadJson's steps once the members are found and the axis is known to be of this kind.
    // Holder is std::unique_ptr<Value> or std::shared_ptr<Value>; a shared value and its parts
    // are made together with their shared owners.
    template <class Holder>
    static Holder ReadFoundJson(const Json::Value& json, const ZLRangeKinds::FoundValueMembers& found,
                                Property* property, ZLTimeline* timeline, int fileVersion, ErrorReport& error);
    // Fills a read value and runs the steps every reader ends with.
    template <class Holder, class PositionHolder, class SpanHolder>
    static Holder Assemble(Property* property, PositionHolder position, SpanHolder span, double minimumZoom,
                           const Json::Value* keptJson);

    std::unique_ptr<Position> endPosition;
    // Its own observable part once initialised (still alive while this part is destroyed);
    // null when told that the watched value is dying.
    FMLibrary::FMObservable<Value, Keys>* observedValue = nullptr;
};
