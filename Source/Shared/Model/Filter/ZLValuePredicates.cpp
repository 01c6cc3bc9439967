/*
 * Decides whether an event passes one condition on its title, a tag, its colour or a property
 * value, and supplies the texts that describe that condition. The operand is fixed at
 * construction, so Matches works from it and the event alone, except for lists, which also need
 * the timeline to turn a stored value into display text. Number conditions start as text: Create
 * splits off the operator, finds the digits, converts them and builds the predicate, or gives
 * null. Property names are looked up in the timeline when asked for, so a renamed property shows
 * its current name.
 */
#include "Model/Filter/ZLValuePredicates.h"

#include <cmath>
#include <string_view>
#include <utility>

#include "Library/FMData.h"
#include "Library/FMDataNumberText.h"
#include "Library/FMStringUtilities.h"
#include "Model/ZLEvent.h"
#include "Model/ZLNamedColor.h"
#include "Model/ZLProperty.h"
#include "Model/ZLValue.h"
#include "Model/Filter/ZLConditionScan.h"
#include "Model/Filter/ZLPredicateLookups.h"

using FMLibrary::Guid;
using ZLConditionScan::IsDigit;
using ZLConditionScan::IsLineBreak;
using ZLPredicateLookups::FindProperty;

namespace {

// Numbers closer than this are equal.
constexpr double kNumberTolerance = 0.000001;

// Gives an empty name when the lookup finds nothing, where ZLStringPredicate falls back to "Title"
// instead.
std::string PropertyName(const ZLTimeline* timeline, const Guid& propertyId)
{
    const ZLProperty* property = FindProperty(timeline, propertyId);
    return property ? property->GetName() : std::string();
}

// The number of a number condition: the first run of digits after the operator, one
// character of any kind after it and any digits after that, so "1234567.1" and "12 units"
// both give their number. A sign before the digits is passed over, never read.
bool FindConditionNumber(std::string_view text, size_t from, std::string_view& number)
{
    size_t start = from;
    while (start < text.size() && !IsDigit(text[start])) {
        // The number has to stand on the same line as the operator: a line break before the first
        // digit ends the search without a result.
        if (IsLineBreak(text[start]))
            return false;
        ++start;
    }
    if (start == text.size())
        return false;
    size_t end = start;
    while (end < text.size() && IsDigit(text[end]))
        ++end;
    // The one character after the digits is taken whatever it is, so "12 units" yields "12 " with
    // the blank, and "1.2.3" yields "1.2".
    if (end < text.size() && !IsLineBreak(text[end])) {
        ++end;
        while (end < text.size() && IsDigit(text[end]))
            ++end;
    }
    // The result is a view into the caller's text and is valid only as long as that text is.
    number = text.substr(start, end - start);
    return true;
}

}

// ---- Title and text properties ----

ZLStringPredicate::ZLStringPredicate(std::string value, const Guid& propertyId)
    : propertyId(propertyId), value(std::move(value))
{
}

std::string ZLStringPredicate::GetFieldName(const ZLTimeline* timeline) const
{
    const ZLProperty* property = FindProperty(timeline, propertyId);
    return property ? property->GetName() : std::string("Title");
}

std::string ZLStringPredicate::GetValueText(const ZLTimeline*) const
{
    return value;
}

bool ZLStringPredicate::Matches(const ZLEvent& event, const ZLTimeline*) const
{
    if (propertyId.IsNull())
        return FMLibrary::FindIgnoreCase(event.GetTitle(), value) >= 0;
    // An event without a stored value fails here, even when the searched value is empty.
    const ZLValue* stored = event.GetValue(propertyId);
    return stored && FMLibrary::FindIgnoreCase(stored->GetValue().GetValue(), value) >= 0;
}

// ---- Tags ----

std::string ZLTagPredicate::GetFieldName(const ZLTimeline*) const
{
    return "Tag";
}

std::string ZLTagPredicate::GetValueText(const ZLTimeline*) const
{
    return value;
}

bool ZLTagPredicate::Matches(const ZLEvent& event, const ZLTimeline*) const
{
    // Whole tags are compared, so "art" does not match an event tagged "party".
    for (const std::string& tag : event.GetTags()) {
        if (FMLibrary::EqualsIgnoreCase(tag, value))
            return true;
    }
    return false;
}

// ---- Colours ----

std::string ZLColorPredicate::GetFieldName(const ZLTimeline*) const
{
    return "Color";
}

std::string ZLColorPredicate::GetValueText(const ZLTimeline*) const
{
    return value;
}

bool ZLColorPredicate::Matches(const ZLEvent& event, const ZLTimeline*) const
{
    const ZLNamedColor* color = event.GetColor();
    // An event without a colour fails even when the wanted name is empty.
    return color && color->GetName() == value;
}

// ---- Numbers ----

ZLNumberPredicate::ZLNumberPredicate(ZLPredicateOperator op, const Guid& propertyId, double number)
    : propertyId(propertyId), number(number), op(op)
{
}

std::unique_ptr<ZLNumberPredicate> ZLNumberPredicate::Create(const std::string& text, const Guid& propertyId)
{
    // For ">=20" the operator run is 2 characters long and the search for digits starts at index
    // 2.
    const size_t operatorLength = ZLConditionScan::LeadingRunLength(text, "!><=");
    std::string_view digits;
    if (!FindConditionNumber(text, operatorLength, digits))
        return nullptr;
    double number = 0.0;
    if (!FMLibrary::NumberText::ToDouble(digits, number))
        return nullptr;
    // The operator is read after the number has been accepted, so a text without a usable number
    // gives null whatever its operator is.
    const ZLPredicateOperator op = ZLNumberOperatorFromText(std::string_view(text).substr(0, operatorLength));
    return std::make_unique<ZLNumberPredicate>(op, propertyId, number);
}

std::string ZLNumberPredicate::GetFieldName(const ZLTimeline* timeline) const
{
    return PropertyName(timeline, propertyId);
}

std::string ZLNumberPredicate::GetValueText(const ZLTimeline*) const
{
    return ZLPredicateOperatorText(op) + " " + FMLibrary::NumberText::FromDouble(number);
}

bool ZLNumberPredicate::Matches(const ZLEvent& event, const ZLTimeline*) const
{
    // The stored text is read in single precision, as the property keeps its numbers.
    const ZLValue* stored = event.GetValue(propertyId);
    // A missing value takes part as 0, so "< 5" and "= 0" both match an event that has none.
    const double eventNumber = stored ? static_cast<double>(stored->GetValue().GetFloat()) : 0.0;
    switch (op) {
    case ZLPredicateOperator::Less:
        return eventNumber < number;
    case ZLPredicateOperator::LessOrEqual:
        return eventNumber <= number;
    case ZLPredicateOperator::Equal:
        // The tolerance absorbs the rounding of single precision: a stored 0.1 reads as about
        // 0.1000000015, which is within 0.000001 of the condition's 0.1. NotEqual uses the same
        // limit, so exactly one of the two holds for ordinary numbers.
        return std::fabs(eventNumber - number) < kNumberTolerance;
    case ZLPredicateOperator::GreaterOrEqual:
        return eventNumber >= number;
    case ZLPredicateOperator::Greater:
        return eventNumber > number;
    case ZLPredicateOperator::NotEqual:
        return std::fabs(eventNumber - number) >= kNumberTolerance;
    }
    // Reached only when op holds none of the six operators handled above.
    return false;
}

// ---- Yes/no ----

ZLBooleanPredicate::ZLBooleanPredicate(const std::string& text, const Guid& propertyId)
    : propertyId(propertyId),
      wanted(text.empty() || FMLibrary::EqualsIgnoreCase(text, "Yes") || FMLibrary::EqualsIgnoreCase(text, "true") ||
             FMLibrary::EqualsIgnoreCase(text, "on") || FMLibrary::EqualsIgnoreCase(text, "1"))
{
}

std::string ZLBooleanPredicate::GetFieldName(const ZLTimeline* timeline) const
{
    return PropertyName(timeline, propertyId);
}

std::string ZLBooleanPredicate::GetValueText(const ZLTimeline*) const
{
    return wanted ? "Yes" : "No";
}

bool ZLBooleanPredicate::Matches(const ZLEvent& event, const ZLTimeline*) const
{
    const ZLValue* stored = event.GetValue(propertyId);
    const bool set = stored && stored->GetValue().GetBool();
    return set == wanted;
}

// ---- Lists ----

ZLListPredicate::ZLListPredicate(std::string option, const Guid& propertyId)
    : propertyId(propertyId), option(std::move(option))
{
}

std::string ZLListPredicate::GetFieldName(const ZLTimeline* timeline) const
{
    return PropertyName(timeline, propertyId);
}

std::string ZLListPredicate::GetValueText(const ZLTimeline*) const
{
    return option;
}

bool ZLListPredicate::Matches(const ZLEvent& event, const ZLTimeline* timeline) const
{
    const ZLProperty* property = FindProperty(timeline, propertyId);
    // The property is needed to turn the stored value into its display text, so without it even
    // the option "None" matches nothing.
    if (!property)
        return false;
    const ZLValue* stored = event.GetValue(propertyId);
    if (!stored)
        return option == "None";
    const FMLibrary::FMData shown = property->ValueToText(stored->GetValue());
    if (shown == FMLibrary::FMData(option))
        return true;
    // A value that is stored but empty counts as "None" too, provided the property also shows it
    // as empty text.
    return stored->GetValue().GetValue().empty() && shown.GetValue().empty() && option == "None";
}
