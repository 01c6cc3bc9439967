/*
 * These tests pin down the generated record classes behind integer and date ranges: the argument
 * order of Create, the cached end position, undo recording and ownership of child records. A range
 * value owns a position and a span and derives its end from them, while the axis is passed as a
 * raw pointer that the test keeps alive. The undo tests attach one manager to a record and check
 * that it reaches the children and that setters record under fixed labels. Records are built first
 * and given the manager afterwards.
 */
#include <gtest/gtest.h>

#include "Model/Calendar/ZLCalendar.h"
#include "Model/Ranges/ZLDateRangePosition.h"
#include "Model/Ranges/ZLDateRangeProperty.h"
#include "Model/Ranges/ZLDateRangeSpan.h"
#include "Model/Ranges/ZLDateRangeValue.h"
#include "Model/Calendar/ZLEra.h"
#include "Model/Ranges/ZLIntegerRangePosition.h"
#include "Model/Ranges/ZLIntegerRangeProperty.h"
#include "Model/Ranges/ZLIntegerRangeSpan.h"
#include "Model/Ranges/ZLIntegerRangeValue.h"
#include "Model/Calendar/ZLMonth.h"
#include "Model/Calendar/ZLWeekday.h"
#include "Shared/Model/RecordProbe.h"

using FMLibrary::Guid;
using ZellTest::ExpectRecorded;
using ZellTest::UndoProbe;

namespace {

// Integer and date axes here share this one Id, since no test looks an axis up by it.
const Guid kAxisId("11111111-2222-4333-8444-555555555555");

// The setter test below writes these same numbers back, so a change here must be repeated there or
// its values stop being unchanged ones.
std::unique_ptr<ZLIntegerRangeProperty> IntegerAxis()
{
    return ZLIntegerRangeProperty_Auto::Create(true, 4, kAxisId, "Pages", 0.5, 8.0, 1.0);
}

// Builds a value whose end is start plus length, for example 10 and 5 give 15. The 2.0 is read
// back through GetMinimumZoom and written again through SetMaxUnitScale. The value refers to the
// axis without owning it, so the axis has to outlive it.
std::unique_ptr<ZLIntegerRangeValue> IntegerExtent(ZLIntegerRangeProperty* axis, int64_t start, int64_t length)
{
    return ZLIntegerRangeValue_Auto::Create(axis, 2.0, ZLIntegerRangePosition_Auto::Create(axis, start),
                                            ZLIntegerRangeSpan_Auto::Create(length));
}

}

// Neighbouring arguments of Create often share a type, so a swapped pair would still compile.
// Distinct values for the three scales make such a swap show up here.
TEST(RangeRecords, CreateOrdersAndDefaults)
{
    auto axis = IntegerAxis();
    EXPECT_TRUE(axis->IsMandatory());
    EXPECT_EQ(axis->GetSortOrder(), 4);
    EXPECT_EQ(axis->GetName(), "Pages");
    EXPECT_EQ(axis->GetMinUnitScale(), 0.5);
    EXPECT_EQ(axis->GetMaxUnitScale(), 8.0);
    EXPECT_EQ(axis->GetDefaultUnitScale(), 1.0);
    // The interface reports the record's Id.
    EXPECT_EQ(static_cast<ZLRangeProperty*>(axis.get())->GetId(), kAxisId);

    auto dates = ZLDateRangeProperty_Auto::Create(false, 1, kAxisId, "Dates", "day", "year", "month",
                                                  ZLCalendar::CreateDefault());
    // The qualified call reads the stored unit word. Called without the qualifier, the property's
    // own method of that name answers with a numeric scale instead.
    EXPECT_EQ(dates->ZLDateRangeProperty_Auto::GetMinUnitScale(), "day");
    EXPECT_EQ(dates->ZLDateRangeProperty_Auto::GetDefaultUnitScale(), "month");
    ASSERT_NE(dates->GetCalendar(), nullptr);

    // A position built without Create has no axis and does not record undo.
    ZLDateRangePosition position;
    EXPECT_EQ(position.GetRangeProperty(), nullptr);
    EXPECT_FALSE(position.IsRecordingUndo());
}

// The end is not passed in: it is worked out from position and span and kept in the value, so
// replacing a part has to refresh it.
TEST(RangeRecords, IntegerValueCachesItsEndAndFollowsChanges)
{
    auto axis = IntegerAxis();
    auto extent = IntegerExtent(axis.get(), 10, 5);
    ASSERT_NE(extent->GetEndPosition(), nullptr);
    EXPECT_EQ(extent->GetEndPosition()->GetValue(), 15);
    EXPECT_EQ(extent->GetMinimumZoom(), 2.0);
    EXPECT_EQ(static_cast<ZLRangeValue*>(extent.get())->GetRangeProperty(), axis.get());

    // The start stays at 10, so the new length moves the end from 15 to 17. A stale cached end
    // would still say 15.
    extent->SetSpan(ZLIntegerRangeSpan_Auto::Create(7));
    EXPECT_EQ(extent->GetEndPosition()->GetValue(), 17);
}

// For dates the end comes from adding a calendar span to a date. Two days after timestamp 0 is
// 172800 seconds, with 86400 to the day.
TEST(RangeRecords, DateValueCachesItsEndThroughTheCalendar)
{
    auto axis = ZLDateRangeProperty_Auto::Create(true, 0, kAxisId, "Dates", "day", "year", "month",
                                                 ZLCalendar::CreateDefault());
    ZLCalendar* calendar = axis->GetCalendar();
    ZLDate start = calendar->DateFromTimestamp(0);
    auto extent = ZLDateRangeValue_Auto::Create(axis.get(), 1.0, ZLDateRangePosition_Auto::Create(axis.get(), start),
                                                ZLDateRangeSpan_Auto::Create(ZLTimeSpan(0, 0, 0, 2, 0, 0, 0)));
    ASSERT_NE(extent->GetEndPosition(), nullptr);
    EXPECT_EQ(extent->GetEndPosition()->GetValue(), 2 * 86400);
}

// A setter does not compare old and new values first: writing the value already held still makes
// an undo step with the field's label. Skipping equal values would break these expectations.
TEST(RangeRecords, SettersRecordTheirLabelsAlsoForUnchangedValues)
{
    UndoProbe probe;
    auto axis = IntegerAxis();
    // Created without a calendar so that SetCalendar(nullptr) below also writes an unchanged
    // value.
    auto dates = ZLDateRangeProperty_Auto::Create(false, 1, kAxisId, "Dates", "day", "year", "month", nullptr);
    auto extent = IntegerExtent(axis.get(), 1, 2);
    auto span = ZLDateRangeSpan_Auto::Create(ZLTimeSpan());
    auto position = ZLDateRangePosition_Auto::Create(dates.get(), ZLDate());
    // The cast to the _Auto class settles which base the conversion to FMUndoAccess goes through.
    // The manager is attached after construction, so building the records leaves no steps in it.
    for (FMLibrary::FMUndoAccess* record :
         std::initializer_list<FMLibrary::FMUndoAccess*>{static_cast<ZLIntegerRangeProperty_Auto*>(axis.get()),
                                                        static_cast<ZLDateRangeProperty_Auto*>(dates.get()),
                                                        static_cast<ZLIntegerRangeValue_Auto*>(extent.get()),
                                                        static_cast<ZLDateRangeSpan_Auto*>(span.get()),
                                                        static_cast<ZLDateRangePosition_Auto*>(position.get())})
        record->SetUndoManager(&probe.manager);

    using IP = ZLIntegerRangePropertyKeys;
    ExpectRecorded(probe, *axis, IP::Id, "IntegerRangeProperty Id", [&] { axis->SetId(kAxisId); });
    ExpectRecorded(probe, *axis, IP::Name, "IntegerRangeProperty Name", [&] { axis->SetName("Pages"); });
    ExpectRecorded(probe, *axis, IP::MinUnitScale, "IntegerRangeProperty MinUnitScale", [&] { axis->SetMinUnitScale(0.5); });
    ExpectRecorded(probe, *axis, IP::MaxUnitScale, "IntegerRangeProperty MaxUnitScale", [&] { axis->SetMaxUnitScale(8); });
    ExpectRecorded(probe, *axis, IP::DefaultUnitScale, "IntegerRangeProperty DefaultUnitScale",
                   [&] { axis->SetDefaultUnitScale(1); });
    ExpectRecorded(probe, *axis, IP::IsMandatory, "IntegerRangeProperty IsMandatory", [&] { axis->SetIsMandatory(true); });
    ExpectRecorded(probe, *axis, IP::SortOrder, "IntegerRangeProperty SortOrder", [&] { axis->SetSortOrder(4); });

    using DP = ZLDateRangePropertyKeys;
    ExpectRecorded(probe, *dates, DP::MinUnitScale, "DateRangeProperty MinUnitScale", [&] { dates->SetMinUnitScale("day"); });
    // The setter takes a word that is no unit and records it under the same label, so checking the
    // word is not the setter's job.
    ExpectRecorded(probe, *dates, DP::MinUnitScale, "DateRangeProperty MinUnitScale",
                   [&] { dates->SetMinUnitScale("not a unit"); });
    ExpectRecorded(probe, *dates, DP::Calendar, "DateRangeProperty Calendar", [&] { dates->SetCalendar(nullptr); });

    using IV = ZLIntegerRangeValueKeys;
    ExpectRecorded(probe, *extent, IV::RangeProperty, "IntegerRangeValue RangeProperty",
                   [&] { extent->SetRangeProperty(axis.get()); });
    ExpectRecorded(probe, *extent, IV::MaxUnitScale, "IntegerRangeValue MaxUnitScale", [&] { extent->SetMaxUnitScale(2); });

    ExpectRecorded(probe, *span, ZLDateRangeSpanKeys::Value, "DateRangeSpan Value", [&] { span->SetValue(ZLTimeSpan()); });
    ExpectRecorded(probe, *position, ZLDateRangePositionKeys::Value, "DateRangePosition Value",
                   [&] { position->SetValue(ZLDate()); });
    ExpectRecorded(probe, *position, ZLDateRangePositionKeys::RangeProperty, "DateRangePosition RangeProperty",
                   [&] { position->SetRangeProperty(dates.get()); });
}

// A child handed to a value takes over the value's manager, whatever it had before, and undo
// brings back the very object that was replaced, not a copy.
TEST(RangeRecords, OwnedChildrenComeBackAsTheSameObjectAndGetTheCurrentManager)
{
    UndoProbe probe;
    auto axis = IntegerAxis();
    auto extent = IntegerExtent(axis.get(), 1, 2);
    // Kept as a raw pointer to compare identity after the undo. It stays valid although SetSpan
    // replaces the span, because the undo step must be able to put it back.
    ZLIntegerRangeSpan* original = extent->GetSpan();

    // Without a manager the new child gets none, also when it had one before.
    auto stray = ZLIntegerRangePosition_Auto::Create(axis.get(), 3);
    stray->SetUndoManager(&probe.manager);
    extent->SetPosition(std::move(stray));
    EXPECT_EQ(extent->GetPosition()->GetUndoManager(), nullptr);
    // Without a start there is nothing to add the span to, so the cached end is dropped too.
    extent->ZLIntegerRangeValue_Auto::SetPosition(nullptr);
    EXPECT_EQ(extent->GetEndPosition(), nullptr);

    // The position is restored while the value still has no manager. That leaves the span change
    // below as the single step for Undo to take back.
    extent->SetPosition(ZLIntegerRangePosition_Auto::Create(axis.get(), 1));
    // Setting the manager on the value passes it down to the position and span it already owns.
    extent->SetUndoManager(&probe.manager);
    EXPECT_EQ(extent->GetPosition()->GetUndoManager(), &probe.manager);
    EXPECT_EQ(original->GetUndoManager(), &probe.manager);
    // The span's own undo access reports the same manager.
    EXPECT_EQ(static_cast<ZLRangeSpan*>(original)->GetUndoManager(), &probe.manager);

    EXPECT_EQ(probe.LabelOf([&] { extent->SetSpan(ZLIntegerRangeSpan_Auto::Create(9)); }), "IntegerRangeValue Span");
    EXPECT_EQ(extent->GetSpan()->GetUndoManager(), &probe.manager);
    probe.manager.Undo();
    // With the old span of 2 back, the end is recalculated from start 1 to 3. With the replaced
    // span of 9 it was 10.
    EXPECT_EQ(extent->GetSpan(), original);
    EXPECT_EQ(extent->GetEndPosition()->GetValue(), 3);
}

// The manager travels from the property to its calendar and on to the eras, months and weekdays. A
// level that failed to pass it on would leave edits below it out of undo.
TEST(RangeRecords, DatePropertyHandsTheManagerThroughItsCalendar)
{
    UndoProbe probe;
    auto dates = ZLDateRangeProperty_Auto::Create(false, 1, kAxisId, "Dates", "day", "year", "month",
                                                  ZLCalendar::CreateDefault());
    // The call goes through the interface type, the way code that does not know the kind of axis
    // would make it.
    static_cast<ZLRangeProperty*>(dates.get())->SetUndoManager(&probe.manager);
    ZLCalendar* calendar = dates->GetCalendar();
    EXPECT_EQ(calendar->GetUndoManager(), &probe.manager);
    for (ZLEra* era : calendar->GetEras())
        EXPECT_EQ(era->GetUndoManager(), &probe.manager);
    for (ZLMonth* month : calendar->GetMonths())
        EXPECT_EQ(month->GetUndoManager(), &probe.manager);
    for (ZLWeekday* weekday : calendar->GetWeekdays())
        EXPECT_EQ(weekday->GetUndoManager(), &probe.manager);

    // A calendar set later receives the manager at once.
    dates->SetCalendar(ZLCalendar::CreateDefault());
    // One month stands for the calendar's parts: it has the manager without another SetUndoManager
    // call on the property.
    EXPECT_EQ(dates->GetCalendar()->GetMonth(0)->GetUndoManager(), &probe.manager);
}
