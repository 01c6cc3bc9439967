/*
 * Compiles and evaluates conditions on where an event lies on a range property and how long it
 * lasts. Each Create splits an operator off the text and lets the range property parse the rest;
 * the predicate then keeps the parsed operand, the operator and the property's Guid. Matches
 * resolves that Guid again on each call, fetches the event's value through EventValueOn and
 * compares plain 64-bit positions. The period test compares with a fixed start and end, while the
 * duration test computes its limit from each event's own start.
 */
#include "Model/Filter/ZLRangePredicates.h"

#include <cstdint>
#include <string_view>
#include <utility>

#include "Model/Ranges/ZLRangePosition.h"
#include "Model/Ranges/ZLRangeProperty.h"
#include "Model/Ranges/ZLRangeSpan.h"
#include "Model/Ranges/ZLRangeValue.h"
#include "Model/ZLEvent.h"
#include "Model/Filter/ZLConditionScan.h"
#include "Model/Filter/ZLPredicateLookups.h"

using FMLibrary::Guid;
using ZLPredicateLookups::FindRangeProperty;

namespace {

// The event's value on the range property found by the predicate's Guid, looked up by the
// range property's name; null when either is missing or the value has no start or end.
const ZLRangeValue* EventValueOn(const ZLEvent& event, const ZLRangeProperty* rangeProperty)
{
    if (!rangeProperty)
        return nullptr;
    const ZLRangeValue* value = event.FindRangeValueByPropertyName(rangeProperty->GetName());
    // Both Matches functions dereference the two ends without a further test, so a value lacking
    // either must stop here.
    if (!value || !value->GetPosition() || !value->GetEndPosition())
        return nullptr;
    return value;
}

// The leading run of "<", ">" and "=" and what follows it on the first line.
std::pair<ZLPredicateOperator, std::string> SplitOperator(std::string_view text)
{
    // The whole run is taken before it is named: "<=1990" splits after two characters into
    // LessOrEqual and "1990", while "=<1990" loses both signs and becomes equality.
    const size_t length = ZLConditionScan::LeadingRunLength(text, "><=");
    return {ZLRangeOperatorFromText(text.substr(0, length)),
            std::string(ZLConditionScan::FirstLine(text.substr(length)))};
}

}

// ---- Periods ----

ZLRangePropertyPredicate::ZLRangePropertyPredicate(std::unique_ptr<ZLRangePosition> start,
                                                   std::unique_ptr<ZLRangePosition> end, const Guid& rangePropertyId,
                                                   ZLPredicateOperator op)
    : start(std::move(start)), end(std::move(end)), rangePropertyId(rangePropertyId), op(op)
{
}

// Defined here because the header only declares ZLRangePosition, and unique_ptr needs the complete
// type to delete it.
ZLRangePropertyPredicate::~ZLRangePropertyPredicate() = default;

std::unique_ptr<ZLRangePropertyPredicate> ZLRangePropertyPredicate::Create(const std::string& text,
                                                                           const Guid& rangePropertyId,
                                                                           const ZLTimeline* timeline)
{
    ZLRangeProperty* rangeProperty = FindRangeProperty(timeline, rangePropertyId);
    if (!rangeProperty)
        return nullptr;
    std::pair<ZLPredicateOperator, std::string> parts;
    // The word is cut off by its length, 6 for "before" and 5 for "after". It takes the place of
    // the operator, so signs that follow it are left in the text for ParsePosition.
    if (ZLConditionScan::StartsWithWordIgnoringCase(text, "before"))
        parts = {ZLPredicateOperator::Less, std::string(ZLConditionScan::FirstLine(std::string_view(text).substr(6)))};
    else if (ZLConditionScan::StartsWithWordIgnoringCase(text, "after"))
        parts = {ZLPredicateOperator::Greater,
                 std::string(ZLConditionScan::FirstLine(std::string_view(text).substr(5)))};
    else
        parts = SplitOperator(text);

    std::unique_ptr<ZLRangePosition> start = rangeProperty->ParsePosition(parts.second);
    if (!start)
        return nullptr;
    // The period is the unit the text was read at: "1990" the whole year, "1 May 1990" the day.
    std::unique_ptr<ZLRangeSpan> unit = rangeProperty->CreateUnitSpan(start->GetPrecision());
    // The end is the first position after the period: "1990" on a date axis runs from 1 January
    // 1990 up to, but not including, 1 January 1991.
    std::unique_ptr<ZLRangePosition> end = unit ? rangeProperty->AddSpan(start.get(), unit.get()) : nullptr;
    if (!end)
        return nullptr;
    return std::make_unique<ZLRangePropertyPredicate>(std::move(start), std::move(end), rangePropertyId, parts.first);
}

std::string ZLRangePropertyPredicate::GetFieldName(const ZLTimeline* timeline) const
{
    const ZLRangeProperty* rangeProperty = FindRangeProperty(timeline, rangePropertyId);
    return rangeProperty ? rangeProperty->GetName() : std::string();
}

std::string ZLRangePropertyPredicate::GetValueText(const ZLTimeline* timeline) const
{
    ZLRangeProperty* rangeProperty = FindRangeProperty(timeline, rangePropertyId);
    // The operator text brings its own trailing blank, so Less gives two blanks before the
    // position and equality gives a single leading one. If the range property is gone, only the
    // operator and blanks remain.
    return ZLPredicateOperatorText(op) + " " + (rangeProperty ? rangeProperty->FormatPosition(start.get()) : "");
}

bool ZLRangePropertyPredicate::Matches(const ZLEvent& event, const ZLTimeline* timeline) const
{
    const ZLRangeValue* value = EventValueOn(event, FindRangeProperty(timeline, rangePropertyId));
    if (!value)
        return false;
    const std::int64_t eventStart = value->GetPosition()->GetValue();
    const std::int64_t eventEnd = value->GetEndPosition()->GetValue();
    const std::int64_t periodStart = start->GetValue();
    const std::int64_t periodEnd = end->GetValue();
    // The operators are not exclusive, because an event has length: against the period [10, 20),
    // an event from 5 to 25 passes Less by its start, Greater by its end, and Equal by its
    // overlap.
    switch (op) {
    case ZLPredicateOperator::Less:
        return eventStart < periodStart;
    // Starting inside the period is enough: with [10, 20), a start of 19 passes and a start of 20
    // does not.
    case ZLPredicateOperator::LessOrEqual:
        return eventStart < periodEnd;
    // With [10, 20), an event from 5 to 10 only touches the period and fails, while one from 5 to
    // 11 passes. The second clause matters for an event of no length exactly at 10, which the
    // strict first test would drop.
    case ZLPredicateOperator::Equal:
        // Overlaps the period; an event of no length counts when it lies inside it.
        return (eventEnd > periodStart && eventStart < periodEnd) ||
               (eventStart == eventEnd && periodStart <= eventStart && eventStart < periodEnd);
    // With [10, 20), an event from 2 to 10 fails and one from 2 to 11 passes; the equality admits
    // an event of no length at 10.
    case ZLPredicateOperator::GreaterOrEqual:
        return eventEnd > periodStart || eventStart == periodStart;
    // The end decides, so with [10, 20) an event from 15 to 25 passes although it starts inside.
    // An event of no length at 20 passes by the equality, since 20 is already outside the period.
    case ZLPredicateOperator::Greater:
        return eventEnd > periodEnd || eventStart == periodEnd;
    // Create never yields this operator; a predicate constructed with it matches nothing.
    case ZLPredicateOperator::NotEqual:
        break;
    }
    return false;
}

// ---- Durations ----

ZLDurationPredicate::ZLDurationPredicate(std::unique_ptr<ZLRangeSpan> span, const Guid& rangePropertyId,
                                         ZLPredicateOperator op)
    : span(std::move(span)), rangePropertyId(rangePropertyId), op(op)
{
}

// Out of line for the same reason as above, here for ZLRangeSpan.
ZLDurationPredicate::~ZLDurationPredicate() = default;

std::unique_ptr<ZLDurationPredicate> ZLDurationPredicate::Create(const std::string& text, const Guid& rangePropertyId,
                                                                 const ZLTimeline* timeline)
{
    ZLRangeProperty* rangeProperty = FindRangeProperty(timeline, rangePropertyId);
    if (!rangeProperty)
        return nullptr;
    // Only signs are read as an operator here; "before" and "after" have no meaning for a duration
    // and stay in the span text.
    auto [op, rest] = SplitOperator(text);
    std::unique_ptr<ZLRangeSpan> span = rangeProperty->ParseSpan(rest);
    if (!span)
        return nullptr;
    return std::make_unique<ZLDurationPredicate>(std::move(span), rangePropertyId, op);
}

std::string ZLDurationPredicate::GetFieldName(const ZLTimeline*) const
{
    return "Duration";
}

std::string ZLDurationPredicate::GetValueText(const ZLTimeline* timeline) const
{
    ZLRangeProperty* rangeProperty = FindRangeProperty(timeline, rangePropertyId);
    return ZLPredicateOperatorText(op) + " " + (rangeProperty ? rangeProperty->FormatSpan(span.get()) : "");
}

bool ZLDurationPredicate::Matches(const ZLEvent& event, const ZLTimeline* timeline) const
{
    ZLRangeProperty* rangeProperty = FindRangeProperty(timeline, rangePropertyId);
    const ZLRangeValue* value = EventValueOn(event, rangeProperty);
    // EventValueOn also answers null for a missing range property, so this one test covers the use
    // of rangeProperty below.
    if (!value)
        return false;
    // The span is added by the axis's own arithmetic: a month is a calendar month.
    const std::unique_ptr<ZLRangePosition> limitPosition = rangeProperty->AddSpan(value->GetPosition(), span.get());
    // An event whose start cannot be moved by the span matches under no operator.
    if (!limitPosition)
        return false;
    const std::int64_t eventEnd = value->GetEndPosition()->GetValue();
    const std::int64_t limit = limitPosition->GetValue();
    // The length itself is never computed. For a span of one month and an event starting on 1
    // February, the limit is 1 March, so an end on 1 March is Equal whether February has 28 or 29
    // days.
    switch (op) {
    case ZLPredicateOperator::Less:
        return eventEnd < limit;
    case ZLPredicateOperator::LessOrEqual:
        return eventEnd <= limit;
    case ZLPredicateOperator::Equal:
        return eventEnd == limit;
    case ZLPredicateOperator::GreaterOrEqual:
        return eventEnd >= limit;
    case ZLPredicateOperator::Greater:
        return eventEnd > limit;
    // As with periods, Create never yields this operator and it matches nothing.
    case ZLPredicateOperator::NotEqual:
        break;
    }
    return false;
}
