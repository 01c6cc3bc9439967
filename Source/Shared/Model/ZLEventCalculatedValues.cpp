// The values an event derives from its children and from its own values: roll-ups of a
// calculated property, the faded flag, and the conversion of a stored value when its
// property changes kind.

#include "Model/ZLEvent.h"

#include <cmath>
#include <functional>
#include <limits>
#include <map>

#include "Library/FMData.h"
#include "Library/FMStringUtilities.h"
#include "Model/Ranges/ZLRangePosition.h"
#include "Model/Ranges/ZLRangeProperty.h"
#include "Model/Ranges/ZLRangeValue.h"
#include "Model/ZLProperty.h"
#include "Model/ZLPropertyType.h"
#include "Model/ZLValue.h"

using FMLibrary::FMData;

namespace {

// Rolls child values up into an event's own value, and adjusts stored values when a property's
// kind changes. RecalculateValue picks a calculation by the property's mode name, runs it over the
// direct children's stored values, and stores the result through AddValue. Children are not
// recalculated on the way, so with nested events the deeper ones must be brought up to date first.
// The kind returned by KindOf decides how results are rounded, what fades an event and how a value
// converts.
constexpr int kNumberKind = 0;
constexpr int kDecimalKind = 1;
constexpr int kPercentageKind = 2;
constexpr int kCurrencyKind = 3;
// These two come from ZLPropertyType while the four above are written out; all are compared with
// GetType().kind, so they must stay distinct and agree with it.
constexpr int kBooleanKind = ZLPropertyType::kBooleanKind;
constexpr int kListKind = ZLPropertyType::kListKind;

// The result of a roll-up that has nothing to report, which keeps it apart from a real 0 or false.
FMData EmptyText()
{
    return FMData(std::string());
}

// Truncated toward zero; a value outside int (or not a number) is held at the nearest end
// instead of overflowing the conversion.
int TruncateToInt(double value)
{
    // Tested first because NaN compares false with both bounds and would otherwise reach the cast,
    // where converting it to int is undefined.
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

// The property must not be null; the callers that accept null check it before asking.
int KindOf(const ZLProperty* property)
{
    return property->GetType().kind;
}

// The number result of a roll-up: an int for a number property, a double otherwise.
FMData NumberResult(const ZLProperty* property, double value)
{
    if (KindOf(property) == kNumberKind)
        return FMData(TruncateToInt(value));
    return FMData(value);
}

// Calls the visitor with each child's value of the property, children in Guid order; a child
// without one is passed as null.
void ForEachChildValue(const ZLEvent* event, const ZLProperty* property,
                       const std::function<void(const ZLEvent*, const ZLValue*)>& visit)
{
    for (const auto& [id, child] : event->GetChildren())
        visit(child, child->GetValue(property->GetId()));
}

// A child without a value adds nothing, and an event without children sums to 0.
double SumOfChildren(const ZLEvent* event, const ZLProperty* property)
{
    double sum = 0.0;
    ForEachChildValue(event, property, [&](const ZLEvent*, const ZLValue* value) {
        if (value)
            sum += value->GetValue().GetFloat();
    });
    return sum;
}

// The largest (or smallest) child value; a later one replaces the kept one only when
// strictly beyond it.
FMData Extreme(const ZLEvent* event, const ZLProperty* property, bool largest)
{
    // Without this flag the starting 0 would compete as a value: the largest of -5 and -3 would
    // come out as 0 instead of -3.
    bool found = false;
    double kept = 0.0;
    ForEachChildValue(event, property, [&](const ZLEvent*, const ZLValue* value) {
        if (!value)
            return;
        double number = value->GetValue().GetFloat();
        if (!found || (largest ? number > kept : number < kept))
            kept = number;
        found = true;
    });
    return found ? NumberResult(property, kept) : EmptyText();
}

}  // namespace

// Unlike the largest and smallest, a sum over no values is 0 rather than empty text.
FMData ZLEvent::CalculateSum(const ZLEvent* event, const ZLProperty* property)
{
    return NumberResult(property, SumOfChildren(event, property));
}

FMData ZLEvent::CalculateAverage(const ZLEvent* event, const ZLProperty* property)
{
    // Children without a value count in the divisor.
    const auto count = event->GetChildren().size();
    // With values 10 and 20 and a third child without one, the result is 30 / 3 = 10. The zero
    // test keeps an event without children from dividing by zero.
    double average = count == 0 ? 0.0 : SumOfChildren(event, property) / static_cast<double>(count);
    // For averages of zero or more, adding 0.5 before truncating rounds to the nearest whole
    // number: 3.5 gives 4, 3.4 gives 3.
    if (KindOf(property) == kNumberKind)
        return FMData(TruncateToInt(average + 0.5));
    return FMData(average);
}

FMData ZLEvent::CalculateMax(const ZLEvent* event, const ZLProperty* property)
{
    return Extreme(event, property, true);
}

FMData ZLEvent::CalculateMin(const ZLEvent* event, const ZLProperty* property)
{
    return Extreme(event, property, false);
}

// A child without a value counts as false, so true plus a missing value gives false. Only when no
// child has a value is the result empty.
FMData ZLEvent::CalculateAll(const ZLEvent* event, const ZLProperty* property)
{
    bool all = true;
    bool anyValue = false;
    ForEachChildValue(event, property, [&](const ZLEvent*, const ZLValue* value) {
        if (!value) {
            all = false;
            return;
        }
        anyValue = true;
        if (!value->GetValue().GetBool())
            all = false;
    });
    return anyValue ? FMData(all) : EmptyText();
}

// Missing values are passed over here: false plus a missing value gives false, and no values at
// all give empty text.
FMData ZLEvent::CalculateAny(const ZLEvent* event, const ZLProperty* property)
{
    bool any = false;
    bool anyValue = false;
    ForEachChildValue(event, property, [&](const ZLEvent*, const ZLValue* value) {
        if (!value)
            return;
        anyValue = true;
        if (value->GetValue().GetBool())
            any = true;
    });
    return anyValue ? FMData(any) : EmptyText();
}

FMData ZLEvent::CalculateWeightedPercentage(const ZLEvent* event, const ZLProperty* property)
{
    if (event->GetRangeValues().empty())
        return EmptyText();
    // The axis of the first range value measures every child, so the weights share one unit.
    const ZLRangeProperty* rangeProperty = event->GetRangeValues().begin()->second->GetRangeProperty();
    double sum = 0.0;
    double weights = 0.0;
    bool anyValue = false;
    // Children at 50 with duration 1 and at 100 with duration 3 give (50 + 300) / 4 = 87.5. A
    // child without a value adds neither to the sum nor to the weights, unlike in the plain
    // average.
    ForEachChildValue(event, property, [&](const ZLEvent* child, const ZLValue* value) {
        if (!value)
            return;
        anyValue = true;
        double weight = static_cast<double>(GetDuration(child, rangeProperty));
        sum += static_cast<double>(value->GetValue().GetFloat()) * weight;
        weights += weight;
    });
    if (!anyValue || weights == 0.0)
        return EmptyText();
    return FMData(sum / weights);
}

// An event with children lasts as long as its children together, found recursively, and its own
// range is ignored. A leaf without a complete range, or with one of zero length, counts as 1 so
// that it still carries weight.
std::int64_t ZLEvent::GetDuration(const ZLEvent* event, const ZLRangeProperty* rangeProperty)
{
    if (!event->GetChildren().empty()) {
        std::int64_t total = 0;
        for (const auto& [id, child] : event->GetChildren()) {
            std::int64_t part = GetDuration(child, rangeProperty);
            // A sum can only overflow when both terms have the same sign, so the sign of the part
            // tells which end to hold the total at.
            if (__builtin_add_overflow(total, part, &total))
                total = part > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
        }
        return total;
    }
    const ZLRangeValue* value = rangeProperty ? event->GetRangeValue(rangeProperty->GetId()) : nullptr;
    if (!value || !value->GetPosition() || !value->GetEndPosition())
        return 1;
    // Done unsigned: two far-apart 64-bit positions must not overflow the difference.
    std::int64_t length = static_cast<std::int64_t>(static_cast<std::uint64_t>(value->GetEndPosition()->GetValue()) -
                                                    static_cast<std::uint64_t>(value->GetPosition()->GetValue()));
    return length == 0 ? 1 : length;
}

void ZLEvent::RecalculateValue(ZLProperty* property)
{
    // Leaving here keeps the stored value: an event without children holds its own value even for
    // a calculated property.
    if (!property || !property->GetCalculateFromChildren() || GetChildren().empty())
        return;
    using Mode = FMData (*)(const ZLEvent*, const ZLProperty*);
    static const std::map<std::string, Mode> modes = {
        {"sum", &ZLEvent::CalculateSum},     {"avg", &ZLEvent::CalculateAverage},
        {"max", &ZLEvent::CalculateMax},     {"min", &ZLEvent::CalculateMin},
        {"all", &ZLEvent::CalculateAll},     {"any", &ZLEvent::CalculateAny},
        {"weightedPercentage", &ZLEvent::CalculateWeightedPercentage},
    };
    auto mode = modes.find(property->GetCalculationMode());
    // An unknown mode name stores empty text, replacing a result left from an earlier mode.
    FMData result = mode == modes.end() ? EmptyText() : mode->second(this, property);
    AddValue(ZLValue_Auto::Create(property, result));
}

void ZLEvent::RecalculateParentValue(ZLProperty* property)
{
    if (GetParent())
        GetParent()->RecalculateValue(property);
}

// A null property, a missing value or a property not used for fading all clear the flag. Otherwise
// a true yes/no value or a percentage above 99 sets it.
void ZLEvent::UpdateFading(ZLProperty* property)
{
    bool faded = false;
    const ZLValue* value = property ? GetValue(property->GetId()) : nullptr;
    if (value && property->GetUseForFadingEvents()) {
        if (KindOf(property) == kBooleanKind)
            faded = value->GetValue().GetBool();
        else if (KindOf(property) == kPercentageKind)
            faded = value->GetValue().GetInt() > 99;
    }
    // The setter is called only on a real change.
    if (faded != IsFaded())
        SetIsFaded(faded);
}

namespace {

// Percentage is left out because it converts to and from yes/no on a scale of 100, not 1.
bool IsNumberLike(int kind)
{
    return kind == kNumberKind || kind == kDecimalKind || kind == kCurrencyKind;
}

// Case is ignored; any other text, such as "2" or "y", means false.
bool TextMeansTrue(const FMData& value)
{
    const std::string lower = FMLibrary::ToLower(value.GetString());
    return lower == "true" || lower == "1" || lower == "yes" || lower == "on";
}

}  // namespace

// Call this after the property has taken its new type: the new kind is read from the property, and
// the old one survives only in the argument.
void ZLEvent::ConvertValueForPropertyType(ZLProperty* property, int oldKind)
{
    if (!property || KindOf(property) == oldKind)
        return;
    const ZLValue* stored = GetValue(property->GetId());
    if (!stored)
        return;
    // Held as its own object, since AddValue at the end puts a new value in for this property.
    const FMData value = stored->GetValue();
    const int newKind = KindOf(property);
    FMData converted;
    if (newKind == kListKind) {
        converted = property->ValueFromText(value, false);
    } else if (IsNumberLike(newKind) || newKind == kPercentageKind) {
        // Yes becomes 100 for a percentage and 1 for a number, and no becomes 0. Numbers and
        // percentages pass into each other unscaled, so 42 stays 42.
        if (oldKind == kListKind)
            converted = FMData(0);
        else if (oldKind == kBooleanKind)
            converted = FMData(value.GetBool() ? (newKind == kPercentageKind ? 100 : 1) : 0);
        else
            converted = FMData(value.GetDouble());
    } else if (newKind == kBooleanKind) {
        // A percentage is true only when complete: 100 gives true, 99.9 gives false. For a number,
        // anything but 0 is true.
        if (oldKind == kListKind)
            converted = FMData(false);
        else if (oldKind == kPercentageKind)
            converted = FMData(value.GetDouble() >= 100.0);
        else if (IsNumberLike(oldKind))
            converted = FMData(value.GetDouble() != 0.0);
        else
            converted = FMData(TextMeansTrue(value));
    } else {
        // To a text kind: the text a list or yes/no value showed; any other value is kept.
        if (oldKind == kListKind)
            converted = EmptyText();
        else if (oldKind == kBooleanKind)
            converted = FMData(std::string(value.GetBool() ? "Yes" : "No"));
        else
            return;
    }
    AddValue(ZLValue_Auto::Create(property, converted));
}
