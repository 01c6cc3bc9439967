/*
 * Loads event dependencies from JSON or XML, and writes them back to either form or to the page's
 * JSON. Both readers resolve the range property and the two events in the timeline, ask the loop
 * guard, and only then register the result with the events. Registration puts raw pointers in the
 * events' lists and may move the successor, so it comes after each check that can refuse the
 * record. JSON names the range property by Guid, XML by name. Members that the JSON reader does
 * not know are carried through to the JSON writer.
 */
#include "Model/ZLEventDependency.h"

#include <json/value.h>

#include <algorithm>
#include <string_view>

#include "Library/ErrorReport.h"
#include "Library/FMConsole.h"
#include "Library/FMXmlElement.h"
#include "Model/Ranges/ZLRangeProperty.h"
#include "Model/Ranges/ZLRangeSpan.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/ZLDependencyOffset.h"
#include "Model/ZLEvent.h"
#include "Model/ZLJsonMembers.h"
#include "Model/ZLTimeline.h"

using FMLibrary::FMXmlElement;
using FMLibrary::Guid;

namespace {

// The loop guard of both readers; a refusal is not an error of the file.
bool PassesLoopGuard(ZLTimeline* timeline, const ZLEvent* predecessor, const ZLEvent* successor,
                     const ZLRangeProperty* rangeProperty)
{
    // The timeline is dereferenced without a check: both readers have returned by now if it was
    // null, since no range property could be found. The candidate is not in either event's list
    // yet, so the question concerns only the dependencies accepted before it.
    if (timeline->CanAddDependency(predecessor->GetId(), successor->GetId(), rangeProperty->GetId()))
        return true;
    FMLibrary::WriteConsoleLine("Prevented dependency loop being loaded by timeline");
    return false;
}

// Both events list the accepted dependency; recording starts last.
std::unique_ptr<ZLEventDependency> Register(std::unique_ptr<ZLEventDependency> dependency)
{
    // Range property, offset and flag must be set before this, because the lists are keyed by the
    // range property's Guid. The lists hold the raw pointer; moving the unique_ptr out to the
    // caller leaves the object at the same address.
    dependency->GetPredecessor()->AddSuccessorDependency(dependency.get());
    // This call also places the successor, reading the predecessor's point, the flag and the
    // offset. If the predecessor ends at 100, addToEnd is set and the offset is 20, the candidate
    // start is 120; the latest candidate among all the successor's predecessors is taken.
    dependency->GetSuccessor()->AddPredecessorDependency(dependency.get());
    dependency->SetRecordUndo(true);
    return dependency;
}

ZLRangeProperty* RangePropertyWithId(ZLTimeline* timeline, const Guid& id)
{
    // Null for a missing timeline, a missing template or an unknown Guid alike, so the caller has
    // a single failure to test.
    ZLTemplate* metaTemplate = timeline ? timeline->GetMetaTemplate() : nullptr;
    return metaTemplate ? metaTemplate->GetRangeProperty(id) : nullptr;
}

ZLEvent* EventWithId(ZLTimeline* timeline, const std::string& text)
{
    return timeline ? timeline->GetEvent(Guid(text)) : nullptr;
}

// The Guid child, else the legacy number child translated by the timeline; false when neither.
bool ReadEventGuid(const FMXmlElement& element, const char* guidName, const char* legacyName, ZLTimeline* timeline,
                   Guid& out)
{
    // When both children are present the Guid one wins and the number is not looked at.
    if (const FMXmlElement* child = element.GetChild(guidName)) {
        out = Guid(child->GetString());
        return true;
    }
    if (const FMXmlElement* child = element.GetChild(legacyName)) {
        // True means only that an element was there. Without a timeline the Guid stays empty, and
        // whether the event exists is settled by the caller's lookup.
        out = timeline ? timeline->GetEventGuidForLegacyId(child->GetInt()) : Guid();
        return true;
    }
    return false;
}

// The members the JSON writer writes (or removes); a file's others are kept.
constexpr std::string_view kWrittenKeys[] = {"addToEnd", "offset", "predecessor", "rangeProperty",
                                             "successor"};
// A key added out of order, such as "successor" before "predecessor", stops the build.
static_assert(std::ranges::is_sorted(kWrittenKeys), "in byte order, as the JSON library keeps members");

}

std::unique_ptr<ZLEventDependency> ZLEventDependency::FromJson(const Json::Value& json, ZLTimeline* timeline,
                                                               int fileVersion, ErrorReport& error)
{
    auto dependency = std::make_unique<ZLEventDependency>();
    // Whatever is kept here comes out again through AddKeptMembers in ToJson, so a key that ToJson
    // starts to write must also join kWrittenKeys.
    dependency->KeepUnknownMembers(json, kWrittenKeys);

    std::string predecessorText;
    std::string successorText;
    std::string rangePropertyText;
    // All three texts are read before any is looked up, so a record without a successor reports
    // that even if its predecessor is also unknown.
    if (!ZLJsonMembers::ReadString(json, "predecessor", predecessorText))
        return error.Fail(3, "EventDependency does not have a predecessor");
    if (!ZLJsonMembers::ReadString(json, "successor", successorText))
        return error.Fail(3, "EventDependency does not have a successor");
    if (!ZLJsonMembers::ReadString(json, "rangeProperty", rangePropertyText))
        return error.Fail(3, "EventDependency does not have a rangeProperty");

    // Resolved first because the offset below is read against it; this is also the step that stops
    // a null timeline.
    ZLRangeProperty* rangeProperty = RangePropertyWithId(timeline, Guid(rangePropertyText));
    if (!rangeProperty)
        return error.Fail(3, "EventDependency has an invalid rangeProperty");
    dependency->SetRangeProperty(rangeProperty);
    ZLEvent* predecessor = EventWithId(timeline, predecessorText);
    if (!predecessor)
        return error.Fail(3, "EventDependency has an invalid predecessor");
    dependency->SetPredecessor(predecessor);
    ZLEvent* successor = EventWithId(timeline, successorText);
    if (!successor)
        return error.Fail(3, "EventDependency has an invalid successor");
    dependency->SetSuccessor(successor);

    // True is the value used when the member gives none, whereas the XML reader refuses a record
    // without its flag.
    bool addToEnd = true;
    ZLJsonMembers::ReadBool(json, "addToEnd", addToEnd);
    dependency->SetAddToEnd(addToEnd);

    // An offset that does not read becomes zero; its reader's code stays in the record.
    std::unique_ptr<ZLRangeSpan> offset;
    if (const Json::Value* offsetJson = ZLJsonMembers::Find(json, "offset"))
        offset = ZLDependencyOffset::FromJson(*offsetJson, rangeProperty, timeline, fileVersion, error);
    // A record with no offset member also gets the zero span, so the successor is placed at the
    // predecessor's own point.
    dependency->SetOffset(offset ? std::move(offset) : ZLDependencyOffset::Zero(rangeProperty));

    // On refusal the dependency is simply destroyed; neither event lists it yet, so no pointer to
    // it is left behind.
    if (!PassesLoopGuard(timeline, predecessor, successor, rangeProperty))
        return nullptr;
    return Register(std::move(dependency));
}

// Stricter than FromJson about the record itself: a missing flag, or a missing or unreadable
// offset, fails it with code 4. It is milder about events the timeline does not hold, which add a
// detail line and set no code.
std::unique_ptr<ZLEventDependency> ZLEventDependency::FromXml(const FMXmlElement& element, ZLTimeline* timeline,
                                                              int fileVersion, ErrorReport& error)
{
    auto dependency = std::make_unique<ZLEventDependency>();

    const FMXmlElement* rangePropertyChild = element.GetChild("RangeProperty");
    if (!rangePropertyChild)
        return error.Fail(4, "ZLEventDependency missing RangeProperty element");
    ZLTemplate* metaTemplate = timeline ? timeline->GetMetaTemplate() : nullptr;
    ZLRangeProperty* rangeProperty =
        metaTemplate ? metaTemplate->FindRangePropertyByName(rangePropertyChild->GetString()) : nullptr;
    if (!rangeProperty)
        return error.Fail(4, "ZLEventDependency invalid RangeProperty element");
    const FMXmlElement* addToEndChild = element.GetChild("AddToEnd");
    if (!addToEndChild)
        return error.Fail(4, "ZLEventDependency missing AddToEnd element");
    const FMXmlElement* offsetChild = element.GetChild("Offset");
    if (!offsetChild)
        return error.Fail(4, "ZLEventDependency missing Offset element");

    // The span readers' own messages are replaced by this record's.
    ErrorReport spanError;
    // A local report collects the span reader's errors and is dropped, so a bad offset reaches the
    // caller as one message under this record's code.
    std::unique_ptr<ZLRangeSpan> offset =
        ZLDependencyOffset::FromXml(*offsetChild, rangeProperty, timeline, fileVersion, spanError);
    if (!offset)
        return error.Fail(4, "ZLEventDependency contains invalid Offset element");

    Guid predecessorId;
    if (!ReadEventGuid(element, "PredecessorGUID", "Predecessor", timeline, predecessorId))
        return error.Fail(4, "ZLEventDependency missing Predecessor element");
    Guid successorId;
    if (!ReadEventGuid(element, "SuccessorGUID", "Successor", timeline, successorId))
        return error.Fail(4, "ZLEventDependency missing Successor element");
    // Both lookups are made before either is judged, so one detail line covers a missing
    // predecessor, a missing successor or both.
    ZLEvent* predecessor = timeline ? timeline->GetEvent(predecessorId) : nullptr;
    ZLEvent* successor = timeline ? timeline->GetEvent(successorId) : nullptr;
    if (!predecessor || !successor) {
        // The file still opens without it.
        error.details.push_back("ZLEventDependency names an event the timeline does not hold");
        return nullptr;
    }

    if (!PassesLoopGuard(timeline, predecessor, successor, rangeProperty))
        return nullptr;
    dependency->SetOffset(std::move(offset));
    dependency->SetPredecessor(predecessor);
    dependency->SetSuccessor(successor);
    dependency->SetRangeProperty(rangeProperty);
    dependency->SetAddToEnd(addToEndChild->GetBool());
    return Register(std::move(dependency));
}

// Events are written by Guid only; the legacy number elements are read but not produced. The range
// property goes out by name because FromXml looks it up by name.
std::unique_ptr<FMXmlElement> ZLEventDependency::ToXml(const std::string& documentPath)
{
    auto element = FMXmlElement::Create("EventDependency");
    ZLDependencyOffset::AddElement(*element, GetOffset(), documentPath);
    element->AddChild("PredecessorGUID", GetPredecessor() ? GetPredecessor()->GetId().ToString() : Guid().ToString());
    element->AddChild("SuccessorGUID", GetSuccessor() ? GetSuccessor()->GetId().ToString() : Guid().ToString());
    element->AddChild("RangeProperty", GetRangeProperty() ? GetRangeProperty()->GetName() : std::string());
    element->AddChild("AddToEnd", GetAddToEnd());
    return element;
}

Json::Value ZLEventDependency::ToJson(const std::string& documentPath)
{
    using ZLJsonMembers::Member;
    Json::Value json(Json::objectValue);
    Member(json, "predecessor") = (GetPredecessor() ? GetPredecessor()->GetId() : Guid()).ToString();
    Member(json, "successor") = (GetSuccessor() ? GetSuccessor()->GetId() : Guid()).ToString();
    Member(json, "rangeProperty") = (GetRangeProperty() ? GetRangeProperty()->GetId() : Guid()).ToString();
    // A null offset leaves the member out, and FromJson turns that absence into a zero offset.
    if (ZLRangeSpan* offset = GetOffset())
        Member(json, "offset") = offset->ToJson(documentPath);
    Member(json, "addToEnd") = GetAddToEnd();
    AddKeptMembers(json);
    return json;
}

namespace {

// Display id "3" and title "Launch" give "3. Launch"; a missing event gives an empty string.
std::string PageTitle(const ZLEvent* event)
{
    return event ? event->GetDisplayId() + ". " + event->GetTitle() : std::string();
}

}  // namespace

void ZLEventDependency::ToUiJson(Json::Value& object)
{
    // JsonCpp allows access by key only on an object or on null, which then becomes an object. Any
    // other value is left as it was.
    if (!object.isObject() && !object.isNull())
        return;
    object["predecessorId"] = (GetPredecessor() ? GetPredecessor()->GetId() : Guid()).ToString();
    object["successorId"] = (GetSuccessor() ? GetSuccessor()->GetId() : Guid()).ToString();
    object["predecessorTitle"] = PageTitle(GetPredecessor());
    object["successorTitle"] = PageTitle(GetSuccessor());
    object["rangePropertyId"] = (GetRangeProperty() ? GetRangeProperty()->GetId() : Guid()).ToString();
    // The span fills this array; with no offset it stays empty, so the page finds an "offset"
    // member either way.
    Json::Value offset(Json::arrayValue);
    if (ZLRangeSpan* span = GetOffset())
        span->ToUiJson(offset);
    object["offset"] = offset;
    object["addToEnd"] = GetAddToEnd();
}
