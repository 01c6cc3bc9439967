#pragma once

#include <memory>
#include <string>

#include "Library/Guid.h"
#include "Model/Filter/ZLPredicate.h"
#include "Model/Filter/ZLPredicateOperator.h"

// The field predicates that test one value of an event: its title, a tag, its colour, or its
// value of a template property. A property is held by its Guid only.

// Title contains the value (null Guid), or the event's value of a text property does,
// both ignoring case. An empty value matches every title and every stored value.
class ZLStringPredicate : public ZLPredicate {
public:
    ZLStringPredicate(std::string value, const FMLibrary::Guid& propertyId);

    const FMLibrary::Guid& GetPropertyId() const { return propertyId; }

    // The property's name; "Title" for the null Guid or a property the template lost.
    std::string GetFieldName(const ZLTimeline* timeline) const override;
    std::string GetValueText(const ZLTimeline* timeline) const override;
    bool Matches(const ZLEvent& event, const ZLTimeline* timeline) const override;

private:
    FMLibrary::Guid propertyId;
    std::string value;
};

// One of the event's tags equals the value, ignoring case.
class ZLTagPredicate : public ZLPredicate {
public:
    explicit ZLTagPredicate(std::string value) : value(std::move(value)) {}

    std::string GetFieldName(const ZLTimeline* timeline) const override;
    std::string GetValueText(const ZLTimeline* timeline) const override;
    bool Matches(const ZLEvent& event, const ZLTimeline* timeline) const override;

private:
    std::string value;
};

// The event's named colour has exactly this name (case-sensitive).
class ZLColorPredicate : public ZLPredicate {
public:
    explicit ZLColorPredicate(std::string value) : value(std::move(value)) {}

    std::string GetFieldName(const ZLTimeline* timeline) const override;
    std::string GetValueText(const ZLTimeline* timeline) const override;
    bool Matches(const ZLEvent& event, const ZLTimeline* timeline) const override;

private:
    std::string value;
};

// Compares the event's value of a number property, read in single precision as the
// property stores it (no value counts as 0), with a number.
class ZLNumberPredicate : public ZLPredicate {
public:
    ZLNumberPredicate(ZLPredicateOperator op, const FMLibrary::Guid& propertyId, double number);

    // An optional operator at the start, then the first number of the text; a sign is not
    // read. Null when the text holds no digit or the number is out of range.
    static std::unique_ptr<ZLNumberPredicate> Create(const std::string& text, const FMLibrary::Guid& propertyId);

    ZLPredicateOperator GetOperator() const { return op; }
    double GetNumber() const { return number; }
    const FMLibrary::Guid& GetPropertyId() const { return propertyId; }

    // The property's name; empty when the template lost it.
    std::string GetFieldName(const ZLTimeline* timeline) const override;
    // The operator text, a blank and the number with six decimals: ">=  20.000000".
    std::string GetValueText(const ZLTimeline* timeline) const override;
    bool Matches(const ZLEvent& event, const ZLTimeline* timeline) const override;

private:
    FMLibrary::Guid propertyId;
    double number;
    ZLPredicateOperator op;
};

// Wants a yes/no property set ("Yes", "true", "on", "1" or empty text, ignoring case) or
// not (any other text). Not set matches events without a value too.
class ZLBooleanPredicate : public ZLPredicate {
public:
    ZLBooleanPredicate(const std::string& text, const FMLibrary::Guid& propertyId);

    bool IsWanted() const { return wanted; }

    // The property's name; empty when the template lost it.
    std::string GetFieldName(const ZLTimeline* timeline) const override;
    // "Yes" or "No".
    std::string GetValueText(const ZLTimeline* timeline) const override;
    bool Matches(const ZLEvent& event, const ZLTimeline* timeline) const override;

private:
    FMLibrary::Guid propertyId;
    bool wanted;
};

// The display text of the event's value of a list property equals the option exactly;
// "None" (exactly) also matches events without a value.
class ZLListPredicate : public ZLPredicate {
public:
    ZLListPredicate(std::string option, const FMLibrary::Guid& propertyId);

    // The property's name; empty for the null Guid or a property the template lost.
    std::string GetFieldName(const ZLTimeline* timeline) const override;
    std::string GetValueText(const ZLTimeline* timeline) const override;
    bool Matches(const ZLEvent& event, const ZLTimeline* timeline) const override;

private:
    FMLibrary::Guid propertyId;
    std::string option;
};
