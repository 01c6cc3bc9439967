#pragma once

#include "Library/FMObserver.h"
#include "Model/Calendar/ZLCalendar_Auto.h"
#include "Model/Calendar/ZLColumnDateReading.h"
#include "Model/Calendar/ZLDate.h"
#include "Model/Calendar/ZLWholeDateRefusal.h"
#include "Model/ZLSaveableJsonModel.h"

#include <json/forwards.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct ErrorReport;
struct ZLDateParseState;
struct ZLDateTextFieldResult;
struct ZLCalendarParsePatterns;
struct ZLWholeSpanReading;
class ZLTimeSpan;
class ZLTimeline;
namespace FMLibrary {
class FMXmlElement;
}

// One user-defined time axis: eras, months, weekdays and hours per day, the zero date that the
// relative display types count from, and the format strings its dates are shown with. Every
// date is a signed count of seconds on this axis, timestamp 0 being the start of year 1 of the
// last era. The calendar splits timestamps into dates and composes them back, computes with
// spans, parses typed dates and reads and writes itself.
//
// The stored fields live in ZLCalendar_Auto; FinishInit derives the tables that every
// conversion reads. Structural fields never change after Init: a changed calendar is a new one.
class ZLCalendar : public ZLCalendar_Auto,
                   public ZLSaveableJsonModel,
                   public FMLibrary::FMObserver<ZLCalendar, ZLCalendarKeys> {
public:
    ZLCalendar();
    ~ZLCalendar() override;

    // The western calendar: BC (backwards, no leap years) and AD, Gregorian months,
    // weekdays from Sunday, zero date 1 January 2012.
    static std::unique_ptr<ZLCalendar> CreateDefault();

    void FinishInit() override;

    void Hook() override {}
    void ObservableChanged(ZLCalendar* object, ZLCalendarKeys key) override;
    void ObservableDestroyed(ZLCalendar*) override {}

    void UpdateDateFormatStrings();
    void UpdateTimeFormatString();
    void BuildParseRegexes();

    std::string GetDateFormatString() const { return mDateFormatString; }
    std::string GetTimeFormatString() const { return mTimeFormatString; }
    std::string GetMonthFormatString() const { return mMonthFormatString; }
    bool IncludesDayName() const { return GetDateFormatIncludeDayName(); }
    bool IsGregorian() const { return mIsGregorian; }
    // Two eras, the first counting backwards, named as the Gregorian ones ("BC" and "AD",
    // "BCE" and "CE", ...): then a date may also carry the other usual words for them, or a
    // minus for the first ("-55" is 55 BC).
    bool HasGregorianEras() const { return mGregorianEras; }

    // False when the calendar lacks what its arithmetic divides by (eras, months, weekdays,
    // a positive day length, a normal year of at least one day). Such a calendar answers
    // every conversion with harmless defaults; the readers refuse to build one.
    bool HasUsableStructure() const { return mUsable; }
    // The readers' message for an unusable calendar; empty when it is usable.
    std::string StructureProblem() const;
    // Why the readers refuse the calendar (its structure, or a month or era they cannot count
    // with); empty when they take it.
    std::string ReadProblem() const;

    std::int64_t GetSecondsPerDay() const { return mSecondsPerDay; }
    std::int64_t GetSecondsPerWeek() const { return mSecondsPerWeek; }
    std::int64_t GetAverageSecondsPerYear() const { return mAverageSecondsPerYear; }
    std::int64_t GetAverageSecondsPerMonth() const { return mAverageSecondsPerMonth; }
    std::int64_t GetAverageDaysPerYear() const { return mAverageDaysPerYear; }
    std::int64_t GetAverageDaysPerMonth() const { return mAverageDaysPerMonth; }
    std::int32_t GetDaysInNormalYear() const { return mDaysInNormalYear; }
    std::int32_t GetDaysInLeapYear() const { return mDaysInLeapYear; }
    std::int64_t GetDaysIn400Years() const { return mDaysIn400Years; }
    std::int64_t GetDaysIn100Years() const { return mDaysIn100Years; }
    std::int64_t GetDaysIn4Years() const { return mDaysIn4Years; }
    std::int64_t GetLongestMonthDays() const { return mLongestMonthDays; }
    const std::vector<std::int32_t>& GetDaysBeforeMonthNormal() const { return mDaysBeforeMonthNormal; }
    const std::vector<std::int32_t>& GetDaysBeforeMonthLeap() const { return mDaysBeforeMonthLeap; }
    // Era lengths saturate at the 64-bit range instead of wrapping.
    const std::vector<std::int64_t>& GetDaysInEra() const { return mDaysInEra; }
    const std::vector<std::int64_t>& GetSecondsInEra() const { return mSecondsInEra; }
    std::int32_t GetEraCount() const { return mEraCount; }
    std::int32_t GetMonthCount() const { return mMonthCount; }
    std::int32_t GetWeekdayCount() const { return mWeekdayCount; }

    // 0-based position of the first child whose name, or else short name, equals the text
    // ignoring case; -1 when none does.
    int FindEraIndex(const std::string& text) const;
    // The index of the era a typed word names: one of the calendar's era names, or where its
    // eras are the Gregorian ones one of their usual words; -1 for none.
    int EraForWord(const std::string& word) const;
    int FindMonthIndex(const std::string& text) const;
    int FindWeekdayIndex(const std::string& text) const;

    const ZLDate& GetZeroDate() const { return mZeroDate; }
    // Keeps the date as given and records the undoable timestamp change. Undo and redo of
    // that change bring the zero date along (see ObservableChanged).
    void SetZeroDate(const ZLDate& date);

    // The compiled date patterns, built once in FinishInit; null before it.
    const ZLCalendarParsePatterns* GetParsePatterns() const { return mPatterns.get(); }

    // ---- Time scale ----

    void SplitTimestamp(std::int64_t timestamp, int& era, std::int64_t& year, int& month, int& day, int& hour,
                        int& minute, int& second) const;
    // Out-of-range components give what the formulas give; a result outside the 64-bit
    // range saturates (TryTimestampFromComponents says whether it fitted).
    std::int64_t TimestampFromComponents(int era, std::int64_t year, int month, int day, int hour, int minute,
                                         int second) const;
    bool TryTimestampFromComponents(int era, std::int64_t year, int month, int day, int hour, int minute,
                                    int second, std::int64_t& timestamp) const;
    std::int64_t DaysFromEraStart(int era, std::int64_t year, int month, int day, int hour, int minute,
                                  int second) const;
    int WeekdayOfTimestamp(std::int64_t timestamp) const;
    bool IsLeapYear(std::int64_t year, int era) const;
    int FirstMonthOfYear(int era, std::int64_t year) const;
    ZLDate DateFromTimestamp(std::int64_t timestamp) const;
    ZLDate DateFromTimestampWithPrecision(std::int64_t timestamp, int precision) const;
    ZLDate DateFromComponents(int era, std::int64_t year, int month, int day, int hour, int minute, int second,
                              int precision) const;
    ZLDate DateFromComponentsInferPrecision(int era, std::int64_t year, int month, int day, int hour, int minute,
                                            int second) const;
    // The last era runs forward without end whatever its flag says.
    bool IsEraBackwards(int era) const;

    // ---- Date and span arithmetic ----

    ZLDate Now(int precision) const;
    // A span whose result would leave the 64-bit axis leaves the date unchanged and clears
    // *ok (when given).
    ZLDate AddSpan(const ZLDate& date, const ZLTimeSpan& span, bool* ok = nullptr) const;
    ZLDate AddSpanWithPrecision(const ZLDate& date, const ZLTimeSpan& span, int precision,
                                bool* ok = nullptr) const;
    // Moves (era, year) by years along time. Before the first era and after the last the
    // outer era simply goes on. False when the year left the 64-bit range (it saturates).
    bool ShiftYears(int& era, std::int64_t& year, std::int64_t years) const;
    ZLDate SnapToSpanStep(const ZLDate& date, const ZLTimeSpan& span, double factor) const;
    std::int64_t MonthNumberOfDate(const ZLDate& date) const;
    std::int64_t MonthsBetween(const ZLDate& a, const ZLDate& b) const;
    void YearsAndMonthsBetween(const ZLDate& a, const ZLDate& b, std::int64_t& years, std::int64_t& months) const;
    std::int64_t WeeksBetween(const ZLDate& a, const ZLDate& b) const;
    std::int64_t DaysBetween(const ZLDate& a, const ZLDate& b) const;
    std::int64_t HoursBetween(const ZLDate& a, const ZLDate& b) const;
    std::int64_t MinutesBetween(const ZLDate& a, const ZLDate& b) const;
    std::int64_t SecondsBetween(const ZLDate& a, const ZLDate& b) const;
    ZLTimeSpan SpanBetween(const ZLDate& a, const ZLDate& b) const;
    ZLTimeSpan SpanInOneUnit(const ZLDate& a, const ZLDate& b) const;
    ZLTimeSpan DifferenceAsSpan(const ZLDate& a, const ZLDate& b) const;
    std::int64_t SecondsSinceZero(const ZLDate& date) const;
    std::int64_t MinutesSinceZero(const ZLDate& date) const;
    std::int64_t HoursSinceZero(const ZLDate& date) const;
    std::int64_t DaysSinceZero(const ZLDate& date) const;
    std::int64_t WeeksSinceZero(const ZLDate& date) const;
    ZLDate DateFromZeroOffsetSeconds(std::int64_t seconds) const;
    ZLDate DateFromZeroOffsetTime(std::int64_t hours, std::int64_t minutes, std::int64_t seconds) const;
    ZLDate DateFromZeroOffsetDays(std::int64_t days, std::int64_t hours, std::int64_t minutes,
                                  std::int64_t seconds) const;
    ZLDate DateFromZeroOffsetWeeks(std::int64_t weeks, std::int64_t days, std::int64_t hours, std::int64_t minutes,
                                   std::int64_t seconds) const;
    // Also false for components whose timestamp does not fit the 64-bit axis.
    bool IsValidDateComponents(int era, std::int64_t year, int month, int day, int hour, int minute,
                               int second) const;
    bool IsValidDate(const ZLDate& date) const;
    std::int64_t GregorianDayNumber(std::int64_t year, int month, int day) const;
    void MonthAndDayInNormalYear(std::int64_t dayOffset, int& month, int& day) const;
    void MonthAndDayInLeapYear(std::int64_t dayOffset, int& month, int& day) const;

    // ---- Formatting ----

    // The calendar's standard text of a date.
    std::string FormatDate(const ZLDate& date) const;
    std::string FormatDateWithFormats(const ZLDate& date, const std::string& dateFormat,
                                      const std::string& timeFormat, const std::string& monthFormat,
                                      bool includeDayName) const;
    // ---- Date, range and duration texts (ZLCalendarFormat, ZLCalendarRangeText,
    // ZLCalendarDurationText). None of them changes the calendar or fails. ----

    // The same with the calendar's own include-day-name setting.
    std::string FormatDateWithFormats(const ZLDate& date, const std::string& dateFormat,
                                      const std::string& timeFormat, const std::string& monthFormat) const;
    // Replaces the percent conversions (%d, %B, %Y, %G ...) of a caller's pattern, in a fixed
    // order; unknown percent sequences stay as they are.
    std::string FormatWithPattern(const ZLDate& date, const std::string& pattern) const;
    // The time of day at the given precision; the pattern only chooses the clock.
    std::string FormatTimeOfDay(const ZLDate& date, const std::string& timePattern, int precision) const;
    // A range end under the pattern; an exclusive end at midnight names the day before at
    // hour HoursInDay.
    std::string FormatEndDate(const ZLDate& end, const std::string& pattern, bool isEnd, const ZLDate& start) const;
    std::string FormatStringForRange(const ZLDate& end, const ZLDate& start) const;
    // FormatDate and FormatStringForRange as the whole readings take them back: the same texts
    // wherever ParseWholeDate gives the date's moment again (ParseWholeEndDate the end's), else
    // the year written out with its era, which they do read: May of year 5 is "May 5 AD", not
    // the "May 5" of a day without a year; 5 May of year 5 is "Thu 5 May 5 AD"; year 10000 is
    // "10000 AD"; year 2147483647 is "2147483647 AD", not the "2.15 billion AD" of another year.
    std::string FormatWholeDate(const ZLDate& date) const;
    std::string FormatWholeEndDate(const ZLDate& end, const ZLDate& start) const;
    std::string FormatDateRangeWithPattern(const ZLDate& start, const ZLDate& end, const std::string& pattern) const;
    // The year, with " million" or " billion" beyond a million.
    std::string FormatBigYear(const ZLDate& date) const;
    // Null outside 1 to the month count.
    const ZLMonth* GetMonthByNumber(int number) const;
    std::string GetEraName(const ZLDate& date) const;
    std::string GetMonthName(const ZLDate& date) const;
    std::string GetMonthShortName(const ZLDate& date) const;
    std::string GetDayText(const ZLDate& date) const;
    void FormatDatePair(const ZLDate& first, const ZLDate& second, std::string& firstText,
                        std::string& secondText) const;
    // One line for a range whose end is exclusive: shared parts written once, the end shown
    // as the last unit inside the range.
    std::string FormatDateRange(const ZLDate& start, const ZLDate& end) const;
    std::string FormatDateRangeWithFormats(const ZLDate& start, const ZLDate& end, const std::string& dateFormat,
                                           const std::string& timeFormat, const std::string& monthFormat) const;
    // "1 year, 3 days"; the two reduced forms keep only the count coarsest non-zero units.
    std::string FormatSpan(const ZLTimeSpan& span) const;
    std::string FormatSpanParts(const ZLTimeSpan& span, int count) const;
    std::string FormatSpanPartsShort(const ZLTimeSpan& span, int count) const;
    // A duration written in a file, read whole (ZLTimeSpan::ReadWhole) with this calendar's
    // months in a year, days in a week and hours in a day; zero and the reason where it
    // does not read.
    ZLTimeSpan ParseWholeSpan(const std::string& text, ZLWholeSpanReading& reading) const;
    // Seconds per pixel at which one unit of the word ("year", "decade" ...) spans 400 pixels.
    double UnitScaleForUnit(const std::string& unit) const;

    // ---- Typed dates (ZLCalendarParse*, ZLCalendarStepping). Never throw; a text that is
    // no date gives flags and ranges, not errors. ----

    // cursor is a byte position in text; completeMonthWords lets a partly typed month name
    // before the cursor be completed.
    ZLDateParseState Parse(const std::string& text, int cursor, bool completeMonthWords) const;
    ZLDate ParseDate(const std::string& text, bool& ok) const;
    // The first moment after the period the text names: "March 2020" ends at 1 April 2020.
    ZLDate ParseEndDate(const std::string& text, bool& ok) const;
    // The same readings, but only of a text that is all date: no word or number is left that
    // the date does not use (blanks and separators between its pieces may be). The lenient
    // ones find year 12 in "Chapter 12"; these find no date there, nor complete a month word.
    // A date may be marked as approximate ("c. 886", "ca. 1850", "circa 1850", "1850?"), and
    // a text "Between A and B" is a range whose start is A's and whose end is B's (refused when
    // either is, or B comes before A). Refused as well: a word whose date is that of the day
    // it is read ("today", "now"), a sign the date does not use ("-1 March 1850"), an era word
    // the calendar has no era for, and in an absolute calendar a year a person would not
    // write as one unless its era is written too: a month name beside one number of one or
    // two digits ("May 5", "4 July", a day without its year, as "March 5th" is), any other year
    // typed with one or two digits ("25.12.21", "1 March 50", "12"), and a bare number of five
    // or more ("18500301"). A leading minus is an era: "-55" is 55 BC (HasGregorianEras).
    ZLDate ParseWholeDate(const std::string& text, bool& ok) const;
    ZLDate ParseWholeEndDate(const std::string& text, bool& ok) const;
    // Why ParseWholeDate takes the text for no date; None exactly when it takes it.
    ZLWholeDateRefusal WholeDateRefusal(const std::string& text) const;
    // A start (end) cell of a file, read as ParseWholeDate (ParseWholeEndDate) reads it but for
    // two things. Three numbers whose day and month may stand either way are read in the
    // column's order, reading.dayMonthOrder, and the reading tells which orders they make a
    // date in. A year of one or two digits written alone is a year ("43", "c. 79", "Between
    // 47 and 50"), as history files write them; beside a day and a month it is still refused
    // ("12/25/99" is no date of the first century). reading.refusal tells why a cell gives no
    // date; this is the one reading of a file's date cell.
    ZLDate ParseColumnDate(const std::string& text, bool end, ZLColumnDateReading& reading, bool& ok) const;
    // "Between A and B" (any letter case, blanks around): A and B, trimmed; false for any other
    // text. The whole readings read such a text as a range.
    static bool SplitRangeText(const std::string& text, std::string& first, std::string& second);
    // Of the two orders of day and month (ZLDateFormatDelegate::DayMonthYear, MonthDayYear),
    // the one the user's preferred order tries first.
    static int PreferredDayMonthOrder();
    // The date moved by count of the periods its precision names (years, months, weeks or
    // days); a date of a finer precision names a moment and stays where it is.
    ZLDate ShiftByPeriods(const ZLDate& date, int count) const;
    // The stages of Parse. Each takes the text the stage before it left and returns it with
    // the characters it used blanked one for one, so ranges stay positions in the typed text.
    // An era at the end, after the year ("44 BC", "500BC"), else at the start before it
    // ("AD 1066"); where the calendar's eras are the Gregorian ones, in their usual words too.
    std::string ParseEra(const std::string& leftover, ZLDateParseState& state) const;
    std::string ParseMonthNameDate(const std::string& leftover, ZLDateParseState& state) const;
    // Three numbers in the preferred order, with turns to the others where it makes no date;
    // for a file's column, in its order of day and month and no other (see ParseColumnDate).
    std::string ParseNumericDate(const std::string& leftover, ZLDateParseState& state,
                                 ZLColumnDateReading* column = nullptr) const;
    // The year-month forms "1068-09", "1068/9" and "09/1068" (a year of four or more digits
    // and a month, joined by a hyphen or a slash) as the only numbers of the text: that month,
    // at month precision. A number that is no month of that year ("1914-18") leaves the text
    // to the year stage.
    std::string ParseYearMonth(const std::string& leftover, ZLDateParseState& state) const;
    std::string CompleteMonthWord(const std::string& leftover, ZLDateParseState& state, const std::string& text,
                                  int cursor) const;
    std::string ParseYear(const std::string& leftover, ZLDateParseState& state) const;
    std::string ParseWeekday(const std::string& leftover, ZLDateParseState& state, int& weekdayIndex, bool& found,
                             bool& shortName) const;
    void RewriteWeekdayText(ZLDateParseState& state, bool shortName) const;
    std::string ParseTimeOfDay(const std::string& leftover, ZLDateParseState& state, bool& timeFound) const;
    // The leftover is empty when the whole text is not an offset.
    std::string ParseZeroHourOffset(const std::string& text, ZLDateParseState& state, bool& matched,
                                    bool& negative, std::int32_t& hours, std::int32_t& minutes,
                                    std::int32_t& seconds, int& precision) const;
    std::string ParseDayNumber(const std::string& leftover, ZLDateParseState& state,
                               std::int32_t& dayNumber) const;
    std::string ParseWeekNumber(const std::string& leftover, ZLDateParseState& state,
                                std::int32_t& weekNumber) const;
    // Keyboard help for a date text field: the next and previous component, stepping the
    // component under the cursor, and writing a picked date back in the typed style.
    ZLDateTextFieldResult NextComponentRange(const std::string& text, int cursor) const;
    ZLDateTextFieldResult PreviousComponentRange(const std::string& text, int cursor) const;
    ZLDateTextFieldResult StepComponentAtCursor(const std::string& text, int cursor, int delta) const;
    // month and day may be -1 (a picked year, or a picked month of a year).
    ZLDateTextFieldResult ApplyPickedDateToText(const std::string& text, int cursor, int year, int month,
                                                int day) const;

    // ---- Reading and writing ----

    static std::unique_ptr<ZLCalendar> FromJson(const Json::Value& json, ZLTimeline* timeline, int fileVersion,
                                                ErrorReport& error);
    static std::unique_ptr<ZLCalendar> FromXml(const FMLibrary::FMXmlElement& element, ZLTimeline* timeline,
                                               int fileVersion, ErrorReport& error);
    static std::unique_ptr<ZLCalendar> FromVersion1Xml(const FMLibrary::FMXmlElement& element, ErrorReport& error);
    Json::Value ToJson(const std::string& documentPath = std::string()) override;
    std::unique_ptr<FMLibrary::FMXmlElement> ToXml(const std::string& documentPath = std::string()) override;

private:
    struct YearCycle {
        std::int64_t years; // whole years before the year holding the day
        std::int64_t days;  // days those years cover
    };

    // 1 January 2012 in the default calendar: the default calendar's zero date, and the one
    // a file that names none gets.
    static constexpr std::int64_t kDefaultZeroDateTS = 63460972800LL;

    void ComputeTables();
    // Where an era name (or a usual word for it) stands at the start of the text, no letter
    // after it, and that name as typed; -1 for none.
    std::int64_t EraWordAtStart(const std::string& text, std::string& word) const;
    // Whole years and their days before day m of an era with leap years (floor for m < 0).
    YearCycle CountYears(std::int64_t m) const;
    // The same for any era: one without leap years has years of equal length.
    YearCycle CountEraYears(int era, std::int64_t m) const;
    std::int64_t YearLength(bool leap) const { return leap ? mDaysInLeapYear : mDaysInNormalYear; }
    int MonthLength(int month, bool leap) const;
    // Sum of the lengths of months 1 to count (clamped to the month list).
    std::int64_t DaysBeforeMonth(int month, bool leap) const;
    void ForwardLookup(std::int64_t dayOffset, bool leap, int& month, int& day) const;
    // A point given as whole days from the era's start and the second of its day: an era
    // whose day count fits 64 bits may still be too long to count in seconds.
    void SplitForwardEraDays(int era, std::int64_t days, std::int64_t secondOfDay, std::int64_t& year, int& month,
                             int& day, int& hour, int& minute, int& second) const;
    void SplitBackwardEraOffset(int era, std::uint64_t secondsBeforeEnd, std::int64_t& year, int& month, int& day,
                                int& hour, int& minute, int& second) const;
    // The days the point lies into its year: from the year's start in a forward era, and in a
    // backward era those from it to the year's end, the point's own day counted when it
    // starts at midnight.
    std::int64_t DaysIntoYear(int era, std::int64_t year, int month, int day, int hour, int minute,
                              int second) const;
    __int128 WideDaysFromEraStart(int era, std::int64_t year, int month, int day, int hour, int minute,
                                  int second) const;
    // The usual case in 64-bit arithmetic; false when any step would overflow.
    bool ComposeFast(int era, std::int64_t year, int month, int day, int hour, int minute, int second,
                     std::int64_t& timestamp) const;
    bool ComposeWide(int era, std::int64_t year, int month, int day, int hour, int minute, int second,
                     __int128& timestamp) const;
    int InferPrecision(int month, int day, int hour, int minute, int second, int firstMonth) const;
    std::int64_t EraDuration(int era) const;
    // The count of months from a to b (a before b), less those that would carry a past b.
    std::int64_t NotPast(const ZLDate& a, const ZLDate& b, std::int64_t months) const;

    bool mUsable = false;
    bool mIsGregorian = false;
    bool mGregorianEras = false;
    std::int32_t mDaysInNormalYear = 0;
    std::int32_t mDaysInLeapYear = 0;
    std::int64_t mDaysIn400Years = 0;
    std::int64_t mDaysIn100Years = 0;
    std::int64_t mDaysIn4Years = 0;
    std::vector<std::int32_t> mDaysBeforeMonthNormal;
    std::vector<std::int32_t> mDaysBeforeMonthLeap;
    std::vector<std::int64_t> mDaysInEra;
    std::vector<std::int64_t> mSecondsInEra;
    // Days of the eras strictly between era e and the last era, per e.
    std::vector<std::int64_t> mDaysAfterEra;
    // Per era: IsBackwards (never for the last) and HasLeapYears, read once.
    std::vector<unsigned char> mEraBackwards;
    std::vector<unsigned char> mEraLeap;
    std::vector<std::int64_t> mEraDuration;
    std::vector<std::int32_t> mMonthNormal;
    std::vector<std::int32_t> mMonthLeap;
    // Month of each day offset of a normal and of a leap year (one past the end included),
    // for years short enough to tabulate; empty otherwise.
    std::vector<std::uint16_t> mMonthOfDayNormal;
    std::vector<std::uint16_t> mMonthOfDayLeap;
    std::int64_t mAverageDaysPerYear = 0;
    std::int64_t mAverageDaysPerMonth = 0;
    std::int64_t mAverageSecondsPerYear = 0;
    std::int64_t mAverageSecondsPerMonth = 0;
    std::int64_t mSecondsPerWeek = 0;
    std::int64_t mSecondsPerDay = 0;
    std::int64_t mLongestMonthDays = 0;
    std::int32_t mEraCount = 0;
    std::int32_t mMonthCount = 0;
    std::int32_t mWeekdayCount = 0;
    ZLDate mZeroDate;
    std::string mDateFormatString;
    std::string mTimeFormatString;
    std::string mMonthFormatString;
    std::unique_ptr<ZLCalendarParsePatterns> mPatterns;
};
