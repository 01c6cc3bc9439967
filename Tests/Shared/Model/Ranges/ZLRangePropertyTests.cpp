// The kind-independent part of an axis: the view's zoom and ticks, and the pixel conversions.

#include <gtest/gtest.h>

#include "Model/Calendar/ZLCalendar.h"
#include "Model/Ranges/ZLDateRangePosition.h"
#include "Model/Ranges/ZLDateRangeProperty.h"
#include "Model/Ranges/ZLDateRangeSpan.h"
#include "Model/Ranges/ZLIntegerRangePosition.h"
#include "Model/Ranges/ZLIntegerRangeProperty.h"
#include "Model/Ranges/ZLIntegerRangeSpan.h"
#include "Model/Ranges/ZLRangeValue.h"
#include "Library/FMUndoManager.h"

#include <cmath>
#include <limits>

using FMLibrary::Guid;

namespace {

// The caller owns a fresh axis that has had no scale set, so a test that needs ticks must call
// SetUnitScale first.
std::unique_ptr<ZLIntegerRangeProperty> IntegerAxis()
{
    return ZLIntegerRangeProperty_Auto::Create(true, 0, Guid::NewGuid(), "Pages", 0.025, 2500000.0, 2.5);
}

std::unique_ptr<ZLDateRangeProperty> DateAxis()
{
    return ZLDateRangeProperty_Auto::Create(true, 0, Guid::NewGuid(), "Date", "second", "billion", "year",
                                            ZLCalendar::CreateDefault());
}

// The span is only borrowed from the tick marks for the length of the call, and a later scale
// change replaces it, so tests read the count at once.
std::int64_t CountOf(const ZLRangeSpan* span)
{
    return ZLIntegerRangeProperty::CountOf(span);
}

ZLTimeSpan TimeOf(const ZLRangeSpan* span)
{
    return ZLDateRangeProperty::TimeSpanOf(span);
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInfinity = std::numeric_limits<double>::infinity();

}

TEST(RangeProperty, StartsWithoutScaleOrTicksAndKeepsTheScaleExactly)
{
    auto axis = IntegerAxis();
    ZLRangeProperty& range = *axis;
    EXPECT_EQ(range.GetUnitScale(), 0.0);
    EXPECT_EQ(range.GetTickMarks().majorSpan, nullptr);

    range.SetUnitScale(0.1);
    // Plain equality with no tolerance: the double passed in must come back bit for bit.
    EXPECT_EQ(range.GetUnitScale(), 0.1);
    // 200 pixels at 0.1 units: w = 20, so 20 over 5.
    EXPECT_EQ(CountOf(range.GetTickMarks().majorSpan.get()), 20);
    EXPECT_EQ(CountOf(range.GetTickMarks().minorSpan.get()), 5);

    // A new scale replaces both spans.
    range.SetUnitScale(2.5);
    EXPECT_EQ(CountOf(range.GetTickMarks().majorSpan.get()), 500);
    EXPECT_EQ(CountOf(range.GetTickMarks().minorSpan.get()), 100);

    // Dividing must rebuild the ticks just as setting does: 2.5 / 5 = 0.5, and 200 pixels then
    // cover 100 units, which is the new major span.
    range.DivideUnitScale(5);
    EXPECT_EQ(range.GetUnitScale(), 0.5);
    EXPECT_EQ(CountOf(range.GetTickMarks().majorSpan.get()), 100);
    // A factor that is no finite number above 0 leaves the scale as it is.
    for (double factor : {0.0, -2.0, kNaN, kInfinity}) {
        range.DivideUnitScale(factor);
        EXPECT_EQ(range.GetUnitScale(), 0.5);
    }
}

TEST(RangeProperty, DateScaleGivesTheDateTicksOfTwoHundredPixels)
{
    auto axis = DateAxis();
    ZLRangeProperty& range = *axis;
    // 200 pixels at 432 s per pixel is b = 86400: one day over six hours.
    range.SetUnitScale(432.0);
    // In the span's argument list the fourth place counts days and the fifth hours, so the 1 here
    // is one day and the 6 below is six hours.
    EXPECT_EQ(TimeOf(range.GetTickMarks().majorSpan.get()), ZLTimeSpan(0, 0, 0, 1, 0, 0, 0));
    EXPECT_EQ(TimeOf(range.GetTickMarks().minorSpan.get()), ZLTimeSpan(0, 0, 0, 0, 6, 0, 0));
    EXPECT_EQ(range.GetTickMarks().longLabelPattern, "%d %b %G %E");
    EXPECT_EQ(range.GetTickMarks().shortLabelPattern, "%H:00");
}

TEST(RangeProperty, PixelsAndPositionsConvertTruncatingTowardZero)
{
    auto integers = IntegerAxis();
    auto dates = DateAxis();
    // A braced list needs one element type, so both pointers are cast to the base. This also sends
    // the calls through the interface that both kinds share.
    for (ZLRangeProperty* range : {static_cast<ZLRangeProperty*>(integers.get()),
                                   static_cast<ZLRangeProperty*>(dates.get())}) {
        SCOPED_TRACE(range->GetTypeName());
        range->SetUnitScale(0.5);
        // A position is pixels times scale. -3 * 0.5 = -1.5 must give -1, where rounding down
        // would give -2; 7 * 0.5 = 3.5 gives 3, where rounding to nearest would give 4.
        EXPECT_EQ(range->CreatePositionFromUnits(-3)->GetValue(), -1);
        EXPECT_EQ(range->CreatePositionFromUnits(7)->GetValue(), 3);
        range->SetUnitScale(2);
        auto seven = range->CreatePositionFromTimestamp(7, ZLDatePrecisionSecond);
        // The way back divides by the scale: 7 / 2 = 3.5 gives 3 and -7 / 2 = -3.5 gives -3, so
        // both signs lose their fraction toward zero.
        EXPECT_EQ(range->PositionToUnits(seven.get()), 3);
        auto minusSeven = range->CreatePositionFromTimestamp(-7, ZLDatePrecisionSecond);
        EXPECT_EQ(range->PositionToUnits(minusSeven.get()), -3);

        // Pixel 5 at scale 2 is position 10. The value has no length, so its end equals its start,
        // and its minimum zoom is -1.0 because none was given.
        auto value = range->CreateValueFromUnits(5);
        EXPECT_EQ(value->GetPosition()->GetValue(), 10);
        EXPECT_EQ(value->GetEndPosition()->GetValue(), 10);
        EXPECT_EQ(value->GetMinimumZoom(), -1.0);
    }
}

TEST(RangeProperty, AScaleThatCannotDivideGivesZeroUnitsAndTheFinestTicks)
{
    auto integers = IntegerAxis();
    auto dates = DateAxis();
    for (ZLRangeProperty* range : {static_cast<ZLRangeProperty*>(integers.get()),
                                   static_cast<ZLRangeProperty*>(dates.get())}) {
        // Converting NaN or an infinity to an integer is undefined in C++, so an unusable scale
        // has to be caught before the cast. Zero and negative scales take the same way out, with 0
        // as the result in both directions.
        for (double scale : {0.0, -4.0, kNaN, kInfinity, -kInfinity}) {
            SCOPED_TRACE(range->GetTypeName() + " at " + std::to_string(scale));
            range->SetUnitScale(scale);
            auto position = range->CreatePositionFromTimestamp(1000, ZLDatePrecisionSecond);
            EXPECT_EQ(range->PositionToUnits(position.get()), 0);
            EXPECT_EQ(range->CreatePositionFromUnits(12)->GetValue(), 0);
            // Once a scale has been set, even an unusable one, tick spans exist. An axis that was
            // never given a scale has a null major span instead.
            ASSERT_NE(range->GetTickMarks().majorSpan, nullptr);
        }
    }
    // The finest major span depends on the kind: a count of 1 for integers, and a 5 in the last
    // field of the time span for dates.
    integers->SetUnitScale(kNaN);
    EXPECT_EQ(CountOf(integers->GetTickMarks().majorSpan.get()), 1);
    dates->SetUnitScale(kInfinity);
    EXPECT_EQ(TimeOf(dates->GetTickMarks().majorSpan.get()), ZLTimeSpan(0, 0, 0, 0, 0, 0, 5));
}

TEST(RangeProperty, HugeProductsClampToTheSixtyFourBitRange)
{
    auto integers = IntegerAxis();
    integers->SetUnitScale(1e300);
    // 1000 * 1e300 is far outside 64 bits, so the product is limited to the nearest end of the
    // range, with its sign kept.
    EXPECT_EQ(integers->CreatePositionFromUnits(1000)->GetValue(), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(integers->CreatePositionFromUnits(-1000)->GetValue(), std::numeric_limits<std::int64_t>::min());
    // The tick series stops at its last member that fits 64 bits.
    EXPECT_EQ(CountOf(integers->GetTickMarks().majorSpan.get()), 5000000000000000000LL);
    // A major span of 10^19 would already pass the 64-bit limit of about 9.22 * 10^18, so the
    // series ends at 5 * 10^18, with a fifth of that as the minor span.
    EXPECT_EQ(CountOf(integers->GetTickMarks().minorSpan.get()), 1000000000000000000LL);

    integers->SetUnitScale(1e-300);
    // The largest 64-bit value divided by 1e-300 is too big even for a double and becomes
    // infinity. The result must still clamp to the maximum, although the scale itself is finite
    // and above 0.
    auto far = integers->CreatePositionFromTimestamp(std::numeric_limits<std::int64_t>::max(), 0);
    EXPECT_EQ(integers->PositionToUnits(far.get()), std::numeric_limits<std::int64_t>::max());
}

TEST(RangeProperty, ScaleIsViewStateWithoutUndoOrNotice)
{
    FMLibrary::FMUndoManager manager;
    manager.Enable();
    auto axis = IntegerAxis();
    // The manager is attached before the scale changes; otherwise a count of 0 would prove
    // nothing.
    axis->SetUndoManager(&manager);
    axis->SetUnitScale(3);
    EXPECT_EQ(manager.GetUndoCount(), 0);
}
