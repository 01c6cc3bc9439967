/*
 * Reads and writes the tie between an entity's start or end and an event, and works out the point
 * the tie gives. A tie that has been read holds only the event's Guid or an older file's number,
 * and ResolveEvent has to look the event up in the timeline before GetPosition can give anything.
 * GetPosition takes the event's start or end on the tie's range property, adds the offset and
 * stores the result in the tie, which owns it. The writers need no resolved event: without one
 * they name the Guid that was read.
 */
#include "Model/ZLEntityEventDependency.h"

#include <json/value.h>

#include <algorithm>
#include <string_view>

#include "Library/ErrorReport.h"
#include "Library/FMXmlElement.h"
#include "Model/Ranges/ZLRangePosition.h"
#include "Model/Ranges/ZLRangeProperty.h"
#include "Model/Ranges/ZLRangeSpan.h"
#include "Model/Ranges/ZLRangeValue.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/ZLDependencyOffset.h"
#include "Model/ZLEvent.h"
#include "Model/ZLJsonMembers.h"
#include "Model/ZLTimeline.h"

using FMLibrary::FMXmlElement;
using FMLibrary::Guid;

// Defined here and not in the header, because the tie owns a ZLRangePosition that the header only
// declares; destroying it needs the full type.
ZLEntityEventDependency::ZLEntityEventDependency() = default;

ZLEntityEventDependency::~ZLEntityEventDependency() = default;

// The point held before is destroyed, so a pointer that GetPosition gave out earlier must not be
// used after this call.
void ZLEntityEventDependency::SetResultingPosition(std::unique_ptr<ZLRangePosition> position)
{
    resultingPosition = std::move(position);
}

namespace {

// An empty tie on the template's first range property, recording off.
std::unique_ptr<ZLEntityEventDependency> EmptyTie(ZLTimeline* timeline)
{
    auto tie = std::make_unique<ZLEntityEventDependency>();
    ZLTemplate* metaTemplate = timeline ? timeline->GetMetaTemplate() : nullptr;
    // Without a timeline or template the property is null. The tie can still be read and written,
    // but GetPosition then gives none.
    tie->SetRangeProperty(metaTemplate ? metaTemplate->GetFirstRangeProperty() : nullptr);
    return tie;
}

// The members the JSON writer writes (or removes); a file's others are kept.
constexpr std::string_view kWrittenKeys[] = {"addToEnd", "eventGuid", "offset"};
// A key added out of order stops the build here.
static_assert(std::ranges::is_sorted(kWrittenKeys), "in byte order, as the JSON library keeps members");

}

std::unique_ptr<ZLEntityEventDependency> ZLEntityEventDependency::FromJson(const Json::Value& json,
                                                                           ZLTimeline* timeline, int fileVersion,
                                                                           ErrorReport& error)
{
    auto tie = EmptyTie(timeline);
    tie->KeepUnknownMembers(json, kWrittenKeys);

    std::string eventGuid;
    if (!ZLJsonMembers::ReadString(json, "eventGuid", eventGuid)) {
        error.code = 3;
        error.message = "EntityEventDependency does not have eventGuid";
        return nullptr;
    }
    // The timeline is not asked for the event here; ResolveEvent does that later.
    tie->pendingEventId = Guid(eventGuid);

    bool addToEnd = false;
    ZLJsonMembers::ReadBool(json, "addToEnd", addToEnd);
    tie->SetAddToEnd(addToEnd);

    // A span that does not read becomes zero, silently.
    ErrorReport spanError;
    std::unique_ptr<ZLRangeSpan> offset;
    if (const Json::Value* offsetJson = ZLJsonMembers::Find(json, "offset"))
        offset = ZLDependencyOffset::FromJson(*offsetJson, tie->GetRangeProperty(), timeline, fileVersion, spanError);
    // An absent offset and one that does not read both end as a zero span on the tie's property.
    // The caller's error stays untouched, as the tie itself was read.
    tie->SetOffset(offset ? std::move(offset) : ZLDependencyOffset::Zero(tie->GetRangeProperty()));
    tie->SetRecordUndo(true);
    return tie;
}

std::unique_ptr<ZLEntityEventDependency> ZLEntityEventDependency::FromXml(const FMXmlElement& element,
                                                                          ZLTimeline* timeline, int fileVersion,
                                                                          ErrorReport& error)
{
    auto tie = EmptyTie(timeline);

    const FMXmlElement* addToEnd = element.GetChild("AddToEnd");
    if (!addToEnd)
        return error.Fail(4, "ZLEntityEventDependency missing AddToEnd element");
    const FMXmlElement* offsetChild = element.GetChild("Offset");
    if (!offsetChild)
        return error.Fail(4, "ZLEntityEventDependency missing Offset element");
    std::unique_ptr<ZLRangeSpan> offset =
        ZLDependencyOffset::FromXml(*offsetChild, tie->GetRangeProperty(), timeline, fileVersion, error);
    if (!offset)
        return error.Fail(4, "ZLEntityEventDependency contains invalid Offset element");

    if (const FMXmlElement* eventGuid = element.GetChild("EventGUID")) {
        tie->pendingEventId = Guid(eventGuid->GetString());
        // ResolveEvent uses the number only when it is above 0, so -1 keeps it out of the lookup.
        tie->legacyEventId = -1;
    } else if (const FMXmlElement* event = element.GetChild("Event")) {
        // The Guid stays null on this path, which is what makes ResolveEvent turn the number into
        // one.
        tie->legacyEventId = event->GetInt();
    } else {
        return error.Fail(4, "ZLEntityEventDependency missing Event element");
    }

    tie->SetOffset(std::move(offset));
    tie->SetAddToEnd(addToEnd->GetBool());
    tie->SetRecordUndo(true);
    return tie;
}

Guid ZLEntityEventDependency::WrittenEventId() const
{
    return GetEvent() ? GetEvent()->GetId() : pendingEventId;
}

std::unique_ptr<FMXmlElement> ZLEntityEventDependency::ToXml(const std::string& documentPath)
{
    auto element = FMXmlElement::Create("EntityEventDependency");
    ZLDependencyOffset::AddElement(*element, GetOffset(), documentPath);
    element->AddChild("EventGUID", WrittenEventId().ToString());
    element->AddChild("AddToEnd", GetAddToEnd());
    return element;
}

Json::Value ZLEntityEventDependency::ToJson(const std::string& documentPath)
{
    using ZLJsonMembers::Member;
    Json::Value json(Json::objectValue);
    Member(json, "eventGuid") = WrittenEventId().ToString();
    if (ZLRangeSpan* offset = GetOffset())
        Member(json, "offset") = offset->ToJson(documentPath);
    Member(json, "addToEnd") = GetAddToEnd();
    AddKeptMembers(json);
    return json;
}

void ZLEntityEventDependency::ResolveEvent(ZLTimeline* timeline)
{
    if (!timeline)
        return;
    // With no Guid and number 7, the timeline is asked for the Guid of event 7; numbers 0 and -1
    // skip this. The answer is stored, so the writers can name the event by Guid from then on.
    if (pendingEventId.IsNull() && legacyEventId > 0)
        pendingEventId = timeline->GetEventGuidForLegacyId(legacyEventId);
    if (pendingEventId.IsNull())
        return;
    // The pending Guid is kept even when no event is found, so a later call can try again.
    SetEvent(timeline->GetEvent(pendingEventId));
}

// Each way out either stores its answer in resultingPosition or clears it, so GetResultingPosition
// matches the last answer given. For an event at 10 with a span of 5 and an offset of 2, the
// result is 12, or 17 with AddToEnd.
ZLRangePosition* ZLEntityEventDependency::GetPosition()
{
    ZLRangeProperty* rangeProperty = GetRangeProperty();
    const ZLRangeValue* value =
        GetEvent() && rangeProperty ? GetEvent()->GetRangeValue(rangeProperty->GetId()) : nullptr;
    // The span is required even when the tie hangs on the start, so an event without one gives no
    // point at all.
    if (!value || !value->GetPosition() || !value->GetSpan()) {
        resultingPosition.reset();
        return nullptr;
    }
    // The end is worked out from start and span here: a tie asked while the event's range
    // value is still telling of its change must not see the end of before the change.
    std::unique_ptr<ZLRangePosition> end;
    const ZLRangePosition* base = value->GetPosition();
    if (GetAddToEnd()) {
        end = rangeProperty->AddSpan(value->GetPosition(), value->GetSpan());
        // base only borrows the computed end, so end has to live until the result below has been
        // made.
        base = end.get();
    }
    std::unique_ptr<ZLRangePosition> result =
        GetOffset() ? rangeProperty->AddSpan(base, GetOffset()) : rangeProperty->CopyPosition(base);
    if (!result) {
        resultingPosition.reset();
        return nullptr;
    }
    // Callers that asked before keep a valid result while nothing moved.
    if (resultingPosition && resultingPosition->GetValue() == result->GetValue() &&
        resultingPosition->GetPrecision() == result->GetPrecision())
        return resultingPosition.get();
    // This destroys the previous point: a pointer from an earlier call is invalid once the value
    // or precision has changed.
    resultingPosition = std::move(result);
    return resultingPosition.get();
}
