#pragma once

#include "Library/FMObserver.h"
#include "Model/ZLCalendar_Auto.h"
#include "Model/ZLDate.h"
#include "Model/ZLSaveableJsonModel.h"

#include <json/forwards.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct ErrorReport;
struct ZLDateParseState;
struct ZLCalendarParsePatterns;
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

    // False when the calendar lacks what its arithmetic divides by (eras, months, weekdays,
    // a positive day length, a normal year of at least one day). Such a calendar answers
    // every conversion with harmless defaults; the readers refuse to build one.
    bool HasUsableStructure() const { return mUsable; }
    // The readers' message for an unusable calendar; empty when it is usable.
    std::string StructureProblem() const;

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

    void ComputeTables();
    // Whole years and their days before day m of an era with leap years (floor for m < 0).
    YearCycle CountYears(std::int64_t m) const;
    std::int64_t YearLength(bool leap) const { return leap ? mDaysInLeapYear : mDaysInNormalYear; }
    int MonthLength(int month, bool leap) const;
    // Sum of the lengths of months 1 to count (clamped to the month list).
    std::int64_t DaysBeforeMonth(int month, bool leap) const;
    void ForwardLookup(std::int64_t dayOffset, bool leap, int& month, int& day) const;
    void SplitForwardEraOffset(int era, __int128 offset, std::int64_t& year, int& month, int& day, int& hour,
                               int& minute, int& second) const;
    void SplitBackwardEraOffset(int era, __int128 secondsBeforeEnd, std::int64_t& year, int& month, int& day,
                                int& hour, int& minute, int& second) const;
    __int128 WideDaysFromEraStart(int era, std::int64_t year, int month, int day, int hour, int minute,
                                  int second) const;
    bool ComposeWide(int era, std::int64_t year, int month, int day, int hour, int minute, int second,
                     __int128& timestamp) const;
    int InferPrecision(int month, int day, int hour, int minute, int second, int firstMonth) const;
    std::int64_t EraDuration(int era) const;

    bool mUsable = false;
    bool mIsGregorian = false;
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
