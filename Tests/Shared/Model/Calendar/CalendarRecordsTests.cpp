/*
 * Pins down how a calendar record holds its eras, months and weekdays, tells observers about
 * changes and records them for undo. The small builders feed MakeCalendar, which gives each test a
 * fresh calendar without an undo manager; a test then attaches its probe's manager before the
 * edits it wants recorded. The probe runs an edit and reports the label of the step it left, while
 * a key recorder collects notices for the keys it was given. Undo is checked by comparing child
 * pointers, so restoring equal copies instead of the same objects would fail.
 */
#include <gtest/gtest.h>

#include "Model/Calendar/ZLCalendar.h"
#include "Model/Calendar/ZLEra.h"
#include "Model/Calendar/ZLMonth.h"
#include "Model/Calendar/ZLWeekday.h"
#include "Shared/Model/RecordProbe.h"

using ZellTest::KeyRecorder;
using ZellTest::UndoProbe;

namespace {

// Only the first era counts backwards and only the second has leap years, so mixing up the two
// flags would show when they are read back.
std::vector<std::unique_ptr<ZLEra>> TwoEras()
{
    std::vector<std::unique_ptr<ZLEra>> eras;
    eras.push_back(ZLEra_Auto::Create(0, 5000, true, false, "Before", "B"));
    eras.push_back(ZLEra_Auto::Create(1, 5000, false, true, "After", "A"));
    return eras;
}

// The first month alone differs between normal and leap years, 30 and 31 days, which lets a test
// tell the two lengths apart.
std::vector<std::unique_ptr<ZLMonth>> ThreeMonths()
{
    std::vector<std::unique_ptr<ZLMonth>> months;
    months.push_back(ZLMonth_Auto::Create(0, 30, 31, "First", "Fir"));
    months.push_back(ZLMonth_Auto::Create(1, 30, 30, "Second", "Sec"));
    months.push_back(ZLMonth_Auto::Create(2, 30, 30, "Third", "Thi"));
    return months;
}

std::vector<std::unique_ptr<ZLWeekday>> OneWeekday()
{
    std::vector<std::unique_ptr<ZLWeekday>> weekdays;
    weekdays.push_back(ZLWeekday_Auto::Create(0, "Oneday", "One"));
    return weekdays;
}

// The weekday index at zero is 3 although there is one weekday; no date is computed from this
// calendar here, so the values need not fit together.
std::unique_ptr<ZLCalendar> MakeCalendar()
{
    return ZLCalendar_Auto::Create(ZLCalendarType::FloatingDay, 86400, 3, 20, ZLDateFormat::Long,
                                   ZLTimeFormat::TwelveHour, true, "Tenth", "Notes", TwoEras(), ThreeMonths(),
                                   OneWeekday());
}

}

TEST(CalendarRecords, CreateTakesScalarsFirstAndOwnsTheChildrenInOrder)
{
    auto calendar = MakeCalendar();
    EXPECT_EQ(calendar->GetCalendarType(), ZLCalendarType::FloatingDay);
    EXPECT_EQ(calendar->GetZeroDateTS(), 86400);
    EXPECT_EQ(calendar->GetWeekdayIndexAtZero(), 3);
    EXPECT_EQ(calendar->GetHoursInDay(), 20);
    EXPECT_EQ(calendar->GetDateFormat(), ZLDateFormat::Long);
    EXPECT_EQ(calendar->GetTimeFormat(), ZLTimeFormat::TwelveHour);
    EXPECT_TRUE(calendar->GetDateFormatIncludeDayName());
    EXPECT_EQ(calendar->GetName(), "Tenth");
    EXPECT_EQ(calendar->GetNotes(), "Notes");
    ASSERT_EQ(calendar->GetEras().size(), 2u);
    EXPECT_EQ(calendar->GetEra(1)->GetName(), "After");
    EXPECT_TRUE(calendar->GetEra(0)->IsBackwards());
    EXPECT_TRUE(calendar->GetEra(1)->HasLeapYears());
    EXPECT_EQ(calendar->GetMonth(2)->GetShortName(), "Thi");
    EXPECT_EQ(calendar->GetMonth(0)->GetDurationInLeapYear(), 31);
    EXPECT_EQ(calendar->GetWeekday(0)->GetIndex(), 0);
    EXPECT_TRUE(calendar->IsRecordingUndo());
}

TEST(CalendarRecords, InitNotifiesEachFilledListOnceWithoutRecording)
{
    UndoProbe probe;
    ZLCalendar calendar;
    calendar.SetUndoManager(&probe.manager);
    // Other keys are not collected, so the expected list below names just these two, in the order
    // Init sets them: scalars before the child lists.
    KeyRecorder<ZLCalendar, ZLCalendarKeys> keys(calendar, {ZLCalendarKeys::Eras, ZLCalendarKeys::HoursInDay});
    calendar.Init(ZLCalendarType::Absolute, 0, 0, 24, ZLDateFormat::Short, ZLTimeFormat::TwentyFourHour, false, "C",
                  "", TwoEras(), ThreeMonths(), OneWeekday());
    EXPECT_EQ(probe.manager.GetUndoCount(), 0);
    // The era list is replaced as a whole: one notice, however many eras it holds.
    EXPECT_EQ(keys.heard, (std::vector<ZLCalendarKeys>{ZLCalendarKeys::HoursInDay, ZLCalendarKeys::Eras}));
    // Init handed each child the manager the calendar already had.
    EXPECT_EQ(calendar.GetMonth(1)->GetUndoManager(), &probe.manager);
}

TEST(CalendarRecords, UndoManagerReachesEveryEraMonthAndWeekday)
{
    UndoProbe probe;
    auto calendar = MakeCalendar();
    calendar->SetUndoManager(&probe.manager);
    for (ZLEra* era : calendar->GetEras())
        EXPECT_EQ(era->GetUndoManager(), &probe.manager);
    for (ZLMonth* month : calendar->GetMonths())
        EXPECT_EQ(month->GetUndoManager(), &probe.manager);
    EXPECT_EQ(calendar->GetWeekday(0)->GetUndoManager(), &probe.manager);

    // These four setters are given the values the fields already hold, and a recorded step is
    // still expected from each.
    EXPECT_EQ(probe.LabelOf([&] { calendar->GetMonth(0)->SetDurationInNormalYear(30); }),
              "Month DurationInNormalYear");
    EXPECT_EQ(probe.LabelOf([&] { calendar->GetEra(0)->SetIsBackwards(true); }), "Era IsBackwards");
    EXPECT_EQ(probe.LabelOf([&] { calendar->GetWeekday(0)->SetShortName("One"); }), "Weekday ShortName");
    EXPECT_EQ(probe.LabelOf([&] { calendar->SetHoursInDay(20); }), "Calendar HoursInDay");

    // A child added later receives the manager at once, and undoing the addition removes it.
    EXPECT_EQ(probe.LabelOf([&] { calendar->AddEra(ZLEra_Auto::Create(2, 10, false, false, "Late", "L")); }),
              "Remove Era");
    EXPECT_EQ(calendar->GetEra(2)->GetUndoManager(), &probe.manager);
    probe.manager.Undo();
    EXPECT_EQ(calendar->GetEras().size(), 2u);
}

TEST(CalendarRecords, ListsKeepDuplicatesAndRemovalUndoRestoresThePosition)
{
    UndoProbe probe;
    auto calendar = MakeCalendar();
    calendar->SetUndoManager(&probe.manager);
    KeyRecorder<ZLCalendar, ZLCalendarKeys> keys(*calendar, {ZLCalendarKeys::Months});

    // Kept to prove identity after the undo: the same address has to come back, not an equal
    // month.
    ZLMonth* first = calendar->GetMonth(0);
    EXPECT_EQ(probe.LabelOf([&] { calendar->RemoveMonth(first); }), "Remove Month");
    EXPECT_EQ(calendar->GetMonth(0)->GetName(), "Second");
    probe.manager.Undo();
    // The very same month is back, where it was.
    ASSERT_EQ(calendar->GetMonths().size(), 3u);
    EXPECT_EQ(calendar->GetMonth(0), first);
    // One notice for the removal and one for its undo.
    EXPECT_EQ(keys.heard.size(), 2u);

    // The same object twice gives two entries; one removal erases the first only.
    std::shared_ptr<ZLEra> era = ZLEra_Auto::Create(5, 1, false, false, "Twice", "T");
    // The local shared pointer keeps the era alive, so era.get() stays valid whatever the list
    // does. Two eras plus this one twice make four; after one removal the other entry sits at
    // index 2.
    calendar->AddEra(era);
    calendar->AddEra(era);
    ASSERT_EQ(calendar->GetEras().size(), 4u);
    calendar->RemoveEra(era.get());
    ASSERT_EQ(calendar->GetEras().size(), 3u);
    EXPECT_EQ(calendar->GetEra(2), era.get());

    // Removing what is not held does nothing.
    auto stranger = ZLWeekday_Auto::Create(9, "Stranger", "Str");
    KeyRecorder<ZLCalendar, ZLCalendarKeys> weekdayKeys(*calendar, {ZLCalendarKeys::Weekdays});
    // An empty label means that no step was recorded.
    EXPECT_EQ(probe.LabelOf([&] { calendar->RemoveWeekday(stranger.get()); }), "");
    EXPECT_TRUE(weekdayKeys.heard.empty());
}

TEST(CalendarRecords, ReplacingTheMonthsIsOneStepThatBringsBackTheEarlierMonths)
{
    UndoProbe probe;
    auto calendar = MakeCalendar();
    calendar->SetUndoManager(&probe.manager);
    // Bare pointers without ownership. They are followed again after the undo, so the replaced
    // months have to stay alive while they are out of the list.
    const std::vector<ZLMonth*> earlier = calendar->GetMonths();
    // An edit of an earlier month before the replacement, which must still undo afterwards.
    earlier[1]->SetName("Renamed");

    EXPECT_EQ(probe.LabelOf([&] { calendar->SetMonths(ThreeMonths()); }), "Calendar Months");
    const std::vector<ZLMonth*> replacement = calendar->GetMonths();
    ASSERT_EQ(replacement.size(), 3u);
    EXPECT_EQ(replacement[1]->GetUndoManager(), &probe.manager);

    // The steps come back in reverse, first the list and then the name. The rename belongs to the
    // earlier month object, so the list step has to restore that very object for it to take
    // effect.
    probe.manager.Undo();
    EXPECT_EQ(calendar->GetMonths(), earlier);
    probe.manager.Undo();
    EXPECT_EQ(earlier[1]->GetName(), "Second");
    probe.manager.Redo();
    probe.manager.Redo();
    EXPECT_EQ(calendar->GetMonths(), replacement);
    probe.manager.Undo();
    probe.manager.Undo();
    EXPECT_EQ(calendar->GetMonths(), earlier);
    EXPECT_EQ(calendar->GetMonth(1)->GetName(), "Second");

    // Emptying a list is a change too: recorded and heard.
    KeyRecorder<ZLCalendar, ZLCalendarKeys> keys(*calendar, {ZLCalendarKeys::Eras});
    EXPECT_EQ(probe.LabelOf([&] { calendar->SetEras({}); }), "Calendar Eras");
    EXPECT_EQ(keys.heard.size(), 1u);
    probe.manager.Undo();
    EXPECT_EQ(calendar->GetEras().size(), 2u);
}

TEST(CalendarRecords, UndoOfRemovalsRestoresTheOrderExactly)
{
    UndoProbe probe;
    auto calendar = MakeCalendar();
    calendar->SetUndoManager(&probe.manager);
    const std::vector<ZLMonth*> earlier = calendar->GetMonths();
    // The list goes from First, Second, Third to First, Third, then Third, then Third, Inserted.
    // Undo has to run backwards: take out Inserted, put First at 0, then Second at 1. The group is
    // closed before Undo, so that one call takes back the three steps together.
    probe.manager.BeginGroup("Group");
    calendar->RemoveMonth(earlier[1]);
    calendar->RemoveMonth(earlier[0]);
    calendar->InsertMonth(1, ZLMonth_Auto::Create(9, 10, 10, "Inserted", "Ins"));
    probe.manager.EndGroup();
    ASSERT_EQ(calendar->GetMonths().size(), 2u);
    EXPECT_EQ(calendar->GetMonth(1)->GetName(), "Inserted");
    probe.manager.Undo();
    EXPECT_EQ(calendar->GetMonths(), earlier);
    probe.manager.Redo();
    EXPECT_EQ(calendar->GetMonth(0), earlier[2]);
    EXPECT_EQ(calendar->GetMonth(1)->GetName(), "Inserted");
}
