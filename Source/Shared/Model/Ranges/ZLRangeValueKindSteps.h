/*
 * Keeps a range value's end equal to start plus span, and reads and writes the value as XML and
 * JSON for the kind that instantiates the template. The readers check the axis, read position,
 * then span, then minimum zoom, and meet in Assemble, which fills the value, calls FinishInit and
 * only then turns undo recording on. From FinishInit on the value observes itself: a changed
 * position or span arrives in ObservableChanged, which recomputes the end through the axis.
 * Setting an end runs the other way, as a new span that comes back along the same path.
 */
#pragma once

// The bodies of ZLRangeValueKind, included by the two value kinds' source files only, each of
// which instantiates the template for its own kind.

#include "Model/Ranges/ZLRangeValueKind.h"

#include <json/value.h>

#include "Library/ErrorReport.h"
#include "Library/FMXmlElement.h"
#include "Model/Ranges/ZLRangeKinds.h"
#include "Model/ZLJsonMembers.h"

#include <string>
#include <algorithm>
#include <iterator>
#include <string_view>
#include <type_traits>

template <class Value, class Auto, class Keys, class Property, class Position, class Span>
ZLRangeValueKind<Value, Auto, Keys, Property, Position, Span>::~ZLRangeValueKind()
{
    // The Value part of the object is already destroyed here, so this must not be cast to Value
    // again; the pointer stored by FinishInit still reaches the observable base. It is null when
    // FinishInit never ran, and then there is no observer to remove.
    if (observedValue) {
        observedValue->RemoveObserver(this);
    }
}

template <class Value, class Auto, class Keys, class Property, class Position, class Span>
void ZLRangeValueKind<Value, Auto, Keys, Property, Position, Span>::FinishInit()
{
    Value* self = static_cast<Value*>(this);
    // Only these two keys are watched. A change of the axis alone does not move the end, so the
    // axis has to be set before FinishInit.
    self->AddObserver(this, Keys::Position);
    self->AddObserver(this, Keys::Span);
    observedValue = self;
    // Position and span set before this point notified nobody here, so the first end is computed
    // by hand.
    UpdateEndPosition();
}

template <class Value, class Auto, class Keys, class Property, class Position, class Span>
void ZLRangeValueKind<Value, Auto, Keys, Property, Position, Span>::ObservableChanged(Value*, Keys)
{
    // Which key changed does not matter, as the end is computed afresh from both parts. When
    // position and span are replaced one after the other, the end in between belongs to the new
    // position and the old span.
    UpdateEndPosition();
}

template <class Value, class Auto, class Keys, class Property, class Position, class Span>
void ZLRangeValueKind<Value, Auto, Keys, Property, Position, Span>::ObservableDestroyed(Value*)
{
    observedValue = nullptr;
}

template <class Value, class Auto, class Keys, class Property, class Position, class Span>
void ZLRangeValueKind<Value, Auto, Keys, Property, Position, Span>::UpdateEndPosition()
{
    Property* property = GetRangeProperty();
    // With any of the three missing the end is cleared, so that an end from earlier parts does not
    // linger.
    if (!property || !GetPosition() || !GetSpan()) {
        endPosition.reset();
        return;
    }
    // The axis does the arithmetic and answers with the general position type; Take narrows it to
    // this kind. The old end object is destroyed by the assignment, so a pointer from
    // GetEndPosition does not outlive a change of position or span.
    std::unique_ptr<ZLRangePosition> end = property->AddSpan(GetPosition(), GetSpan());
    endPosition = ZLRangeKinds::Take<Position>(end);
}

template <class Value, class Auto, class Keys, class Property, class Position, class Span>
void ZLRangeValueKind<Value, Auto, Keys, Property, Position, Span>::SetPosition(
    std::unique_ptr<ZLRangePosition> position)
{
    // The value's own observer moves the end.
    if (auto start = ZLRangeKinds::Take<Position>(position)) {
        // Reached only with a position of this kind in hand, so this setter cannot be used to
        // clear the position.
        Auto::SetPosition(std::move(start));
    }
}

template <class Value, class Auto, class Keys, class Property, class Position, class Span>
void ZLRangeValueKind<Value, Auto, Keys, Property, Position, Span>::SetSpan(std::unique_ptr<ZLRangeSpan> span)
{
    // SetEndPosition relies on this test too: when no span of this kind comes back from the axis,
    // the value stays as it was.
    if (auto length = ZLRangeKinds::Take<Span>(span)) {
        Auto::SetSpan(std::move(length));
    }
}

template <class Value, class Auto, class Keys, class Property, class Position, class Span>
void ZLRangeValueKind<Value, Auto, Keys, Property, Position, Span>::SetEndPosition(
    std::unique_ptr<ZLRangePosition> position)
{
    // Recorded as a change of the span; the given end is not kept.
    Property* property = GetRangeProperty();
    if (!property || !position) {
        return;
    }
    // On an integer axis with start 10 and span 5, giving the end 18 asks for the span 8; the
    // observer then computes the end from 10 and 8. What GetEndPosition returns is thus a new
    // object, not the one passed in.
    SetSpan(property->SpanBetween(GetPosition(), position.get()));
}

// ---- Writers ----

template <class Value, class Auto, class Keys, class Property, class Position, class Span>
std::unique_ptr<FMLibrary::FMXmlElement> ZLRangeValueKind<Value, Auto, Keys, Property, Position, Span>::ToXml(
    const std::string& documentPath)
{
    auto element = FMLibrary::FMXmlElement::Create(Value::kElementName);
    if (Position* position = GetPosition()) {
        auto child = position->ToXml(documentPath);
        // Whatever name the part gave its own element, it is replaced by its role here, because
        // FromXmlOnAxis looks for children called "Position" and "Span".
        child->SetName("Position");
        element->AddChild(std::move(child));
    }
    if (Span* span = GetSpan()) {
        auto child = span->ToXml(documentPath);
        child->SetName("Span");
        element->AddChild(std::move(child));
    }
    if (Property* property = GetRangeProperty()) {
        // XML refers to the axis by name, where ToJson writes its Id. The value can be read back
        // only on a timeline that has an axis of this name.
        element->AddChild("RangeProperty", property->GetName());
    }
    // Written without a condition, so the -1 that the readers put in for a missing zoom is saved
    // like any other value.
    element->AddChild("MinimumZoom", GetMinimumZoom());
    return element;
}

template <class Value, class Auto, class Keys, class Property, class Position, class Span>
Json::Value ZLRangeValueKind<Value, Auto, Keys, Property, Position, Span>::ToJson(const std::string& documentPath)
{
    using ZLJsonMembers::Member;
    Json::Value json(Json::objectValue);
    if (Property* property = GetRangeProperty()) {
        Member(json, "rangeProperty") = property->GetId().ToString();
    }
    if (Position* position = GetPosition()) {
        Member(json, "position") = position->ToJson(documentPath);
    }
    if (Span* span = GetSpan()) {
        Member(json, "span") = span->ToJson(documentPath);
    }
    Member(json, "minimumZoom") = GetMinimumZoom();
    // Puts back what Assemble kept from the JSON, so members unknown to this code survive a read
    // and a save. Values read from XML have none, since FromXmlOnAxis passes no JSON.
    AddKeptMembers(json);
    return json;
}

// ---- Readers ----

namespace ZLRangeValueKindDetail {

// For the type name "date" this gives "ZLRangeProperty type not 'date' as expected". ReadJson and
// ReadXml both send it with code 11.
template <class Value>
std::string KindMessage()
{
    return std::string("ZLRangeProperty type not '") + Value::kTypeName + "' as expected";
}

// The element's name as the XML reader's messages give it; made only when a message needs it.
template <class Value>
std::string XmlPrefix()
{
    // The element name "DateRangeValue" becomes "ZLDateRangeValue", to which the messages add, for
    // example, " missing Span element".
    return std::string("ZL") + Value::kElementName;
}

}

template <class Value, class Auto, class Keys, class Property, class Position, class Span>
template <class Holder, class PositionHolder, class SpanHolder>
Holder ZLRangeValueKind<Value, Auto, Keys, Property, Position, Span>::Assemble(Property* property,
                                                                               PositionHolder position,
                                                                               SpanHolder span, double minimumZoom,
                                                                               const Json::Value* keptJson)
{
    // The generated constructor leaves recording off, so filling records nothing.
    Holder value = ZLRangeKinds::Make<Holder>();
    // kValueKeys names the members this code reads itself; passing it leaves only the others to be
    // kept.
    if (keptJson) {
        value->KeepUnknownMembers(*keptJson, ZLRangeKinds::kValueKeys);
    }
    if constexpr (std::is_same_v<PositionHolder, std::shared_ptr<Position>>) {
        // Already of the kind and shared: straight into the field, as SetPosition ends.
        value->Auto::SetPosition(std::move(position));
        value->Auto::SetSpan(std::move(span));
    } else {
        // Unique parts are widened to the interface types the setters take, which narrow them
        // again with Take. Both are of this kind already, so neither is refused.
        value->SetPosition(std::unique_ptr<ZLRangePosition>(std::move(position)));
        value->SetSpan(std::unique_ptr<ZLRangeSpan>(std::move(span)));
    }
    // The axis must be in place before FinishInit, or UpdateEndPosition would find none and leave
    // the end null.
    value->Auto::SetRangeProperty(property);
    value->Auto::SetMaxUnitScale(minimumZoom);
    value->FinishInit();
    // Recording starts last, so the first thing undo can take back is a change made after reading.
    value->SetRecordUndo(true);
    return value;
}

template <class Value, class Auto, class Keys, class Property, class Position, class Span>
std::unique_ptr<Value> ZLRangeValueKind<Value, Auto, Keys, Property, Position, Span>::ReadJson(
    const Json::Value& json, ZLTimeline* timeline, int fileVersion, ErrorReport& error)
{
    const ZLRangeKinds::FoundValueMembers found = ZLRangeKinds::FindValueMembers(json);
    // Casting null gives null, so an axis that was not found and one of the other kind both end in
    // code 11.
    auto* property = dynamic_cast<Property*>(ZLRangeKinds::RangePropertyForMember(found.rangeProperty, timeline));
    if (!property) {
        error.Fail(11, ZLRangeValueKindDetail::KindMessage<Value>());
        return nullptr;
    }
    return ReadFoundJson<std::unique_ptr<Value>>(json, found, property, timeline, fileVersion, error);
}

template <class Value, class Auto, class Keys, class Property, class Position, class Span>
std::shared_ptr<Value> ZLRangeValueKind<Value, Auto, Keys, Property, Position, Span>::SharedFromFoundJson(
    const Json::Value& json, const ZLRangeKinds::FoundValueMembers& found, Property* property, ZLTimeline* timeline,
    int fileVersion, ErrorReport& error)
{
    return ReadFoundJson<std::shared_ptr<Value>>(json, found, property, timeline, fileVersion, error);
}

template <class Value, class Auto, class Keys, class Property, class Position, class Span>
template <class Holder>
Holder ZLRangeValueKind<Value, Auto, Keys, Property, Position, Span>::ReadFoundJson(
    const Json::Value& json, const ZLRangeKinds::FoundValueMembers& found, Property* property, ZLTimeline* timeline,
    int fileVersion, ErrorReport& error)
{
    // The holders of both parts follow from Holder, and Assemble in turn picks its way of setting
    // them by the type of the position's holder. The three choices have to stay in step.
    constexpr bool kShared = std::is_same_v<Holder, std::shared_ptr<Value>>;
    using PositionHolder = std::conditional_t<kShared, std::shared_ptr<Position>, std::unique_ptr<Position>>;
    using SpanHolder = std::conditional_t<kShared, std::shared_ptr<Span>, std::unique_ptr<Span>>;
    const Json::Value* positionJson = found.position;
    const Json::Value* spanJson = found.span;
    const std::string kind = Value::kTypeName;
    // Takes the parts' own codes and messages and is then dropped. The caller sees only the
    // value's message with code 3, such as "date range value has missing or invalid position".
    ErrorReport partError;
    PositionHolder position;
    SpanHolder span;
    if constexpr (kShared) {
        position = positionJson ? Position::SharedFromJson(*positionJson, property, fileVersion, partError) : nullptr;
        // The span is read only once the position stands, so when both are bad the position is the
        // one reported.
        if (position) {
            span = spanJson ? Span::SharedFromJson(*spanJson, timeline, fileVersion, partError) : nullptr;
        }
    } else {
        position = positionJson ? Position::FromJson(*positionJson, property, fileVersion, partError) : nullptr;
        if (position) {
            span = spanJson ? Span::FromJson(*spanJson, timeline, fileVersion, partError) : nullptr;
        }
    }
    if (!position) {
        error.Fail(3, kind + " range value has missing or invalid position");
        return nullptr;
    }
    if (!span) {
        error.Fail(3, kind + " range value has missing or invalid span");
        return nullptr;
    }
    // Stands when ReadDouble fills in nothing, and matches what FromXmlOnAxis uses for a missing
    // "MinimumZoom".
    double minimumZoom = -1.0;
    ZLJsonMembers::ReadDouble(found.zoom, minimumZoom);
    // The JSON is handed on only when FindValueMembers saw members beyond the known ones;
    // otherwise Assemble skips the search for them.
    return Assemble<Holder>(property, std::move(position), std::move(span), minimumZoom,
                            found.others ? &json : nullptr);
}

template <class Value, class Auto, class Keys, class Property, class Position, class Span>
std::unique_ptr<Value> ZLRangeValueKind<Value, Auto, Keys, Property, Position, Span>::ReadXml(
    const FMLibrary::FMXmlElement& element, ZLTimeline* timeline, int fileVersion, ErrorReport& error)
{
    const FMLibrary::FMXmlElement* nameChild = element.GetChild("RangeProperty");
    if (!nameChild) {
        return error.Fail(4, ZLRangeValueKindDetail::XmlPrefix<Value>() + " missing RangeProperty element");
    }
    // An unknown name and an axis of the other kind both give null here and fail with code 11;
    // only a missing child gives code 4.
    auto* property = dynamic_cast<Property*>(ZLRangeKinds::RangePropertyNamed(nameChild->GetString(), timeline));
    if (!property) {
        return error.Fail(11, ZLRangeValueKindDetail::KindMessage<Value>());
    }
    return FromXmlOnAxis(element, property, timeline, fileVersion, error);
}

template <class Value, class Auto, class Keys, class Property, class Position, class Span>
std::unique_ptr<Value> ZLRangeValueKind<Value, Auto, Keys, Property, Position, Span>::FromXmlOnAxis(
    const FMLibrary::FMXmlElement& element, Property* property, ZLTimeline* timeline, int fileVersion,
    ErrorReport& error)
{
    // Filled by the part readers and not passed on. Unlike the JSON reader, this one has separate
    // messages for a missing part and an invalid one, all with code 4.
    ErrorReport partError;
    const FMLibrary::FMXmlElement* positionChild = element.GetChild("Position");
    if (!positionChild) {
        return error.Fail(4, ZLRangeValueKindDetail::XmlPrefix<Value>() + " missing Position element");
    }
    std::unique_ptr<Position> position = Position::FromXml(*positionChild, property, fileVersion, partError);
    if (!position) {
        return error.Fail(4, ZLRangeValueKindDetail::XmlPrefix<Value>() + " contains invalid Position element");
    }
    // Looked up only after the position has been read, so a fault in the position is reported
    // before one in the span.
    const FMLibrary::FMXmlElement* spanChild = element.GetChild("Span");
    if (!spanChild) {
        return error.Fail(4, ZLRangeValueKindDetail::XmlPrefix<Value>() + " missing Span element");
    }
    std::unique_ptr<Span> span = Span::FromXml(*spanChild, timeline, fileVersion, partError);
    if (!span) {
        return error.Fail(4, ZLRangeValueKindDetail::XmlPrefix<Value>() + " contains invalid Span element");
    }
    const FMLibrary::FMXmlElement* zoomChild = element.GetChild("MinimumZoom");
    const double minimumZoom = zoomChild ? zoomChild->GetDouble() : -1.0;
    return Assemble<std::unique_ptr<Value>>(property, std::move(position), std::move(span), minimumZoom, nullptr);
}
