/*
 * Pins down how a calendar edits the date a user is typing: moving between its components,
 * stepping the one at the cursor, and writing a picked date into it. Each checked call takes the
 * text and a cursor, and its result holds the text plus a range that is compared field by field.
 * Absolute dates use the fixture's default calendar, while tests of relative dates build their own
 * for the type they need. The last test feeds extreme input to the same four operations and checks
 * only that nothing throws.
 */
#include <gtest/gtest.h>

#include "Model/Calendar/ZLCalendar.h"
#include "Model/Calendar/ZLDateTextFieldResult.h"
#include "Support/CalendarFixtures.h"

#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Expected {
    std::string text;
    int position;
    // Zero means a bare cursor at position with nothing selected. Positions count characters from
    // 0, so March in "12 March 2020" is 3, 5.
    int length;
};

// Uses EXPECT rather than ASSERT, so a wrong text still lets the position and length be reported,
// which helps tell a bad rewrite from a bad range.
void ExpectResult(const ZLDateTextFieldResult& result, const Expected& expected)
{
    EXPECT_EQ(result.text, expected.text);
    EXPECT_EQ(result.position, expected.position);
    EXPECT_EQ(result.length, expected.length);
}

class SteppingTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so no calendar state passes from one
    // test to the next.
    std::unique_ptr<ZLCalendar> calendar = ZLCalendar::CreateDefault();
};

TEST_F(SteppingTest, NextAndPreviousComponent)
{
    ExpectResult(calendar->NextComponentRange("12 March 2020", 0), {"12 March 2020", 3, 5});
    // A cursor on the first character of a component moves on to the following one: from 3, where
    // March starts, the year at 9 is next.
    ExpectResult(calendar->NextComponentRange("12 March 2020", 3), {"12 March 2020", 9, 4});
    // With no component left, the result is an empty range at the end of the text, here 13. Text
    // without a date behaves the same way below.
    ExpectResult(calendar->NextComponentRange("12 March 2020", 9), {"12 March 2020", 13, 0});
    ExpectResult(calendar->NextComponentRange("12 March 2020 10:30 pm", 17), {"12 March 2020 10:30 pm", 20, 2});
    ExpectResult(calendar->NextComponentRange("no date", 0), {"no date", 7, 0});
    // The parse writes Thursday for Mon; the ranges handed back still fit the typed text.
    ExpectResult(calendar->NextComponentRange("Mon 12 March 2020", 4), {"Mon 12 March 2020", 7, 5});
    // Thursday is five characters longer than Mon, so offsets taken from the rewritten text would
    // put March at 12 instead of 7.
    ExpectResult(calendar->PreviousComponentRange("Mon 12 March 2020", 13), {"Mon 12 March 2020", 7, 5});

    ExpectResult(calendar->PreviousComponentRange("12 March 2020", 9), {"12 March 2020", 3, 5});
    ExpectResult(calendar->PreviousComponentRange("12 March 2020", 3), {"12 March 2020", 0, 2});
    ExpectResult(calendar->PreviousComponentRange("12 March 2020", 0), {"12 March 2020", 0, 0});
    // The hour may touch the cursor.
    ExpectResult(calendar->PreviousComponentRange("12 March 2020 1430 hrs", 16),
                 {"12 March 2020 1430 hrs", 14, 2});

    const auto zeroHour = ZellTest::MakeTestCalendar(ZLCalendarType::ZeroHour);
    // The minus sign is a component of its own, so stepping back from the hour at 1 selects it.
    ExpectResult(zeroHour->PreviousComponentRange("-5:30", 1), {"-5:30", 0, 1});
    const auto weeks = ZellTest::MakeTestCalendar(ZLCalendarType::FloatingWeek);
    ExpectResult(weeks->NextComponentRange("week 3 Tuesday", 5), {"week 3 Tuesday", 7, 7});
    // Cursor 16 is inside the hour, which spans 15 to 17. The hour has not ended before the
    // cursor, so the weekday is the previous component.
    ExpectResult(weeks->PreviousComponentRange("week 3 Tuesday 10:00", 16), {"week 3 Tuesday 10:00", 7, 7});
}

// The cursor is an offset into the text before the step, while the expected range refers to the
// text after it. The two can differ in length, as when March becomes April or 12 becomes 1.
struct StepCase {
    const char* text;
    int cursor;
    int delta;
    Expected expected;
};

TEST_F(SteppingTest, StepsTheComponentUnderTheCursor)
{
    // A component wraps within its own range and carries nothing over: December goes to January of
    // the same year, and 11:30 pm to 12:30 am on the same date. The day wraps at the month's end,
    // but an invalid 30 February still steps to 31. A step that cannot be made, such as year 1
    // down or BC further back, returns the typed text with an empty range at the original cursor.
    const StepCase cases[] = {
        {"5 March 2020", 3, 1, {"5 April 2020", 2, 5}},
        {"5 Mar 2020", 3, 1, {"5 Apr 2020", 2, 3}},
        {"5/3/2020", 2, 1, {"5/4/2020", 2, 1}},
        {"5 December 2020", 4, 1, {"5 January 2020", 2, 7}},
        {"5 January 2020", 4, -1, {"5 December 2020", 2, 8}},
        {"31 January 2020", 0, 1, {"1 January 2020", 0, 1}},
        {"1 January 2020", 0, -1, {"31 January 2020", 0, 2}},
        {"30 February 2020", 1, 1, {"31 February 2020", 0, 2}},
        // The month of a date that is not valid steps from what the parse read.
        {"30 February 2020", 5, 1, {"30 March 2020", 3, 5}},
        {"12 March 2020", 10, 1, {"12 March 2021", 9, 4}},
        {"1", 0, -1, {"1", 0, 0}},
        {"500 BC", 5, 1, {"500 AD", 4, 2}},
        {"500 BC", 5, -1, {"500 BC", 5, 0}},
        {"12 March 2020 11:30 pm", 15, 1, {"12 March 2020 12:30 am", 14, 2}},
        {"12 March 2020 11:30 am", 15, 1, {"12 March 2020 12:30 pm", 14, 2}},
        {"12 March 2020 10:30 pm", 15, 1, {"12 March 2020 11:30 pm", 14, 2}},
        {"12 March 2020 12:30 pm", 15, 1, {"12 March 2020 1:30 pm", 14, 1}},
        {"12 March 2020 12:30 PM", 15, -1, {"12 March 2020 11:30 AM", 14, 2}},
        {"12 March 2020 23:00", 15, 1, {"12 March 2020 0:00", 14, 1}},
        {"12 March 2020 14:59", 18, 1, {"12 March 2020 14:00", 17, 2}},
        {"12 March 2020 14:00:00", 21, -1, {"12 March 2020 14:00:59", 20, 2}},
        // The weekday steps the day, which the new parse writes the weekday for.
        {"Thursday 12 March 2020", 3, 1, {"Friday 13 March 2020", 7, 2}},
        // The cursor on "March" after a weekday the parse rewrites to a longer name.
        {"Sunday 12 March 2020", 11, 1, {"Sunday 12 April 2020", 10, 5}},
        // Nothing under the cursor, or no date at all.
        {"12 March 2020 xyz", 16, 1, {"12 March 2020 xyz", 16, 0}},
        {"hello", 2, 1, {"hello", 2, 0}},
    };
    for (const StepCase& c : cases) {
        // Every row fails on the same line inside ExpectResult, so the trace is what names the row
        // by its text, cursor and delta.
        SCOPED_TRACE(std::string(c.text) + " @" + std::to_string(c.cursor) + " " + std::to_string(c.delta));
        ExpectResult(calendar->StepComponentAtCursor(c.text, c.cursor, c.delta), c.expected);
    }
}

TEST_F(SteppingTest, StepsRelativeDates)
{
    const auto zeroHour = ZellTest::MakeTestCalendar(ZLCalendarType::ZeroHour);
    // The step changes the size of the hour and leaves the sign alone, so +1 takes -2:30 to -3:30,
    // further from zero.
    ExpectResult(zeroHour->StepComponentAtCursor("-2:30", 2, 1), {"-3:30", 1, 1});
    ExpectResult(zeroHour->StepComponentAtCursor("-2:30", 4, 1), {"-2:31", 3, 2});
    ExpectResult(zeroHour->StepComponentAtCursor("0:30", 0, -1), {"0:30", 0, 0});
    // The sign does not step, yet it is still selected, unlike the 0:30 case above, which ends
    // with an empty range.
    ExpectResult(zeroHour->StepComponentAtCursor("-2:30", 0, 1), {"-2:30", 0, 1});

    const auto days = ZellTest::MakeTestCalendar(ZLCalendarType::FloatingDay);
    ExpectResult(days->StepComponentAtCursor("day 12", 5, 1), {"day 13", 4, 2});
    // A 24-hour time in a relative date does not wrap after 23, whereas the absolute case turns
    // 23:00 into 0:00.
    ExpectResult(days->StepComponentAtCursor("day 12 23:00", 8, 1), {"day 12 24:00", 7, 2});
    // A day or week before the zero date with a time or weekday in it is still that day or week.
    ExpectResult(days->StepComponentAtCursor("day -2 10:30 pm", 5, 1), {"day -1 10:30 pm", 4, 2});
    // On a 12-hour face the hour turns over from 12 am to 11 pm, as in absolute dates.
    ExpectResult(days->StepComponentAtCursor("day 1 12:30 am", 7, -1), {"day 1 11:30 pm", 6, 2});
    ExpectResult(days->StepComponentAtCursor("day 1 1:30 am", 6, -1), {"day 1 12:30 am", 6, 2});
    ExpectResult(days->StepComponentAtCursor("day 1 11:30 pm", 7, 1), {"day 1 12:30 am", 6, 2});

    const auto weeks = ZellTest::MakeTestCalendar(ZLCalendarType::FloatingWeek);
    ExpectResult(weeks->StepComponentAtCursor("week 3 Tue", 5, -1), {"week 2 Tue", 5, 1});
    // Dropping the minus sign shortens the number, so the selection shrinks from two characters to
    // one.
    ExpectResult(weeks->StepComponentAtCursor("week -1 Tue", 6, 1), {"week 0 Tue", 5, 1});
    ExpectResult(weeks->StepComponentAtCursor("week 3 Tue", 8, 1), {"week 3 Wed", 7, 3});
    // The weekday stops at Saturday instead of wrapping or moving to the next week, and it stays
    // selected.
    ExpectResult(weeks->StepComponentAtCursor("week 3 Saturday", 8, 1), {"week 3 Saturday", 7, 8});
}

TEST_F(SteppingTest, PickedDateIsWrittenInTheTypedStyle)
{
    ExpectResult(calendar->ApplyPickedDateToText("Monday 12 March 2020", 0, 2021, 4, 15),
                 {"Thursday 15 April 2021", 22, 0});
    // Abbreviated names stay abbreviated, and the weekday is worked out again for the picked date:
    // 16 April 2021 is a Friday. The cursor ends up after the new text, at 15.
    ExpectResult(calendar->ApplyPickedDateToText("Mon 12 Mar 2020", 0, 2021, 4, 16), {"Fri 16 Apr 2021", 15, 0});
    // A date that is not valid keeps its typed weekday form too.
    ExpectResult(calendar->ApplyPickedDateToText("Tue 30 Feb 2020", 0, 2021, 4, 15), {"Thu 15 Apr 2021", 15, 0});
    ExpectResult(calendar->ApplyPickedDateToText("Tuesday 30 February 2020", 0, 2021, 4, 15),
                 {"Thursday 15 April 2021", 22, 0});
    // ... and its era: 15 April 2021 BC is a Tuesday, as for a valid date typed in that era.
    ExpectResult(calendar->ApplyPickedDateToText("Tue 30 Feb 500 BC", 0, 2021, 4, 15),
                 {"Tue 15 Apr 2021 BC", 18, 0});
    ExpectResult(calendar->ApplyPickedDateToText("Fri 12 Feb 500 BC", 0, 2021, 4, 15),
                 {"Tue 15 Apr 2021 BC", 18, 0});
    // A day of -1 means none was picked, so the typed day is dropped. When the month is -1 as
    // well, only the year is written, and the typed era stays.
    ExpectResult(calendar->ApplyPickedDateToText("12 Mar 2020", 0, 2021, 4, -1), {"Apr 2021", 8, 0});
    ExpectResult(calendar->ApplyPickedDateToText("12 March 2020", 0, 2021, 4, -1), {"April 2021", 10, 0});
    ExpectResult(calendar->ApplyPickedDateToText("500 BC", 0, 1999, -1, -1), {"1999 BC", 7, 0});
    // The picked parts decide what is written, so a day appears even though the typed text had
    // none.
    ExpectResult(calendar->ApplyPickedDateToText("March 2020", 0, 2021, 5, 7), {"7 May 2021", 10, 0});
    ExpectResult(calendar->ApplyPickedDateToText("12/3/2020", 0, 2021, 4, 5), {"5/4/2021", 8, 0});
    ExpectResult(calendar->ApplyPickedDateToText("nothing", 2, 2021, 4, 5), {"nothing", 7, 0});
    // Month 13 is rejected, leaving both text and cursor as they were. Text that holds no date is
    // also kept, but there the cursor moves to the end.
    ExpectResult(calendar->ApplyPickedDateToText("12 March 2020", 3, 2021, 13, 5), {"12 March 2020", 3, 0});

    const auto days = ZellTest::MakeTestCalendar(ZLCalendarType::FloatingDay);
    ExpectResult(days->ApplyPickedDateToText("day 3", 1, 2021, 4, 5), {"day 3", 1, 0});
}

TEST_F(SteppingTest, ExtremeStepsNeverThrow)
{
    // The texts mix empty input, invalid or incomplete dates, numbers at both limits of a 32-bit
    // int, and 300 digits, which overflow any built-in integer type.
    const std::string texts[] = {"",         "12 March 2020 11:30 pm", "30 February 2020", "9999999 billion",
                           "-2:30",    "day 2147483647",          "week -2147483648", "12 Ma 2020",
                           "Monday March 2020", std::string(300, '1')};
    for (ZLCalendarType type : {ZLCalendarType::Absolute, ZLCalendarType::FloatingWeek,
                                ZLCalendarType::FloatingDay, ZLCalendarType::ZeroHour, ZLCalendarType(9)}) {
        const auto typed = ZellTest::MakeTestCalendar(type);
        for (const std::string& text : texts) {
            const int length = static_cast<int>(text.size());
            // The cursors include one before the text and one well past its end. For short texts
            // the fixed offsets also fall outside.
            for (int cursor : {-1, 0, 1, 3, 5, 8, length, length + 10}) {
                // INT_MIN has no positive counterpart in an int, so code that negates the delta or
                // adds it to a component unchecked would overflow here.
                for (int delta : {INT_MIN, -1, 1, INT_MAX}) {
                    EXPECT_NO_THROW(typed->StepComponentAtCursor(text, cursor, delta)) << text;
                }
                EXPECT_NO_THROW(typed->NextComponentRange(text, cursor));
                EXPECT_NO_THROW(typed->PreviousComponentRange(text, cursor));
                EXPECT_NO_THROW(typed->ApplyPickedDateToText(text, cursor, INT_MAX, 12, 31));
            }
        }
    }
}

}
