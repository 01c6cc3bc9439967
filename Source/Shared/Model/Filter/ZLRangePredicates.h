#pragma once

#include <memory>
#include <string>

#include "Library/Guid.h"
#include "Model/Filter/ZLPredicate.h"
#include "Model/Filter/ZLPredicateOperator.h"

class ZLRangePosition;
class ZLRangeSpan;

// The predicates of an event's place on a range property. Both find the event's range value
// by the range property's name and do all arithmetic through the range property; an event
// without a value on it matches neither, whatever the operator.

// Before, on or after the period [start, end) of a range property.
class ZLRangePropertyPredicate : public ZLPredicate {
public:
    ZLRangePropertyPredicate(std::unique_ptr<ZLRangePosition> start, std::unique_ptr<ZLRangePosition> end,
                             const FMLibrary::Guid& rangePropertyId, ZLPredicateOperator op);
    ~ZLRangePropertyPredicate() override;

    // "before", "after" (ignoring case) or a run of "<", ">" and "=" first, then a position
    // of the range property; the period is one unit of its precision. Null when the range
    // property is not in the timeline's template or names no position.
    static std::unique_ptr<ZLRangePropertyPredicate> Create(const std::string& text,
                                                            const FMLibrary::Guid& rangePropertyId,
                                                            const ZLTimeline* timeline);

    ZLPredicateOperator GetOperator() const { return op; }
    const ZLRangePosition* GetStart() const { return start.get(); }
    const ZLRangePosition* GetEnd() const { return end.get(); }

    // The range property's name; empty when the template lost it.
    std::string GetFieldName(const ZLTimeline* timeline) const override;
    // The operator text, a blank and the start in the range property's format.
    std::string GetValueText(const ZLTimeline* timeline) const override;
    bool Matches(const ZLEvent& event, const ZLTimeline* timeline) const override;

private:
    std::unique_ptr<ZLRangePosition> start;
    std::unique_ptr<ZLRangePosition> end;
    FMLibrary::Guid rangePropertyId;
    ZLPredicateOperator op;
};

// Compares the event's end with its start moved by a span, by the range property's own
// arithmetic (calendar months and years on a date axis).
class ZLDurationPredicate : public ZLPredicate {
public:
    ZLDurationPredicate(std::unique_ptr<ZLRangeSpan> span, const FMLibrary::Guid& rangePropertyId,
                        ZLPredicateOperator op);
    ~ZLDurationPredicate() override;

    // A run of "<", ">" and "=" first, then a span of the range property. Null only when
    // the range property is not in the timeline's template.
    static std::unique_ptr<ZLDurationPredicate> Create(const std::string& text, const FMLibrary::Guid& rangePropertyId,
                                                       const ZLTimeline* timeline);

    ZLPredicateOperator GetOperator() const { return op; }
    const ZLRangeSpan* GetSpan() const { return span.get(); }

    // Always "Duration".
    std::string GetFieldName(const ZLTimeline* timeline) const override;
    // The operator text, a blank and the span in full: ">  2 days".
    std::string GetValueText(const ZLTimeline* timeline) const override;
    bool Matches(const ZLEvent& event, const ZLTimeline* timeline) const override;

private:
    std::unique_ptr<ZLRangeSpan> span;
    FMLibrary::Guid rangePropertyId;
    ZLPredicateOperator op;
};
