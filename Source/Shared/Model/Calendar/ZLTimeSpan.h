#pragma once

#include "Model/ZLXmlCodingProtocol.h"

#include <json/forwards.h>

#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

struct ErrorReport;
struct ZLWholeSpanReading;
class ZLTimeline;
namespace FMLibrary {
class FMXmlElement;
}

// A duration of so many years, months, weeks, days, hours, minutes and seconds, each part
// counted on its own: 90 seconds stay 90 seconds and 14 days are not two weeks. How long a
// month or a year is only the calendar knows, so a span does no calendar arithmetic.
class ZLTimeSpan : public ZLXmlCodingProtocol {
public:
    ZLTimeSpan() = default;
    ZLTimeSpan(std::int64_t years, std::int64_t months, std::int64_t weeks, std::int64_t days,
               std::int64_t hours, std::int64_t minutes, std::int64_t seconds);

    ZLTimeSpan(const ZLTimeSpan&) = default;
    ZLTimeSpan& operator=(const ZLTimeSpan&) = default;
    ~ZLTimeSpan() override = default;

    // The finest non-zero part as a ZLDatePrecision value; the year for the all-zero span.
    int GetPrecision() const;
    bool IsZero() const;

    // JSON: only the non-zero parts are written; missing members read as 0, never fails.
    static ZLTimeSpan FromJson(const Json::Value& json);
    // The parts' member names, in byte order as the JSON library keeps members.
    static constexpr std::string_view kJsonKeys[] = {"days", "hours", "minutes", "months", "seconds", "weeks", "years"};
    // FromJson over the members under kJsonKeys, in that order, found by a caller that walks
    // the object anyway (null where missing).
    static ZLTimeSpan FromJsonMembers(const Json::Value* const (&members)[std::size(kJsonKeys)]);
    Json::Value ToJson() const;

    // XML: the element "TimeSpan" with all seven children. A missing child gives code 4
    // and the all-zero span.
    static ZLTimeSpan FromXml(const FMLibrary::FMXmlElement& element, ErrorReport& error);
    static ZLTimeSpan FromXml(const FMLibrary::FMXmlElement& element, ZLTimeline* timeline, int fileVersion,
                              ErrorReport& error);
    std::unique_ptr<FMLibrary::FMXmlElement> ToXml(const std::string& documentPath = std::string()) override;

    // Reads a typed duration ("3 days", "1y 2mo", "-2h"). found tells whether any number was
    // taken. Never throws: a number too large for a part counts as not found.
    static ZLTimeSpan Parse(const std::string& text, bool& found);
    static ZLTimeSpan FromString(const std::string& text);

    // What a fraction of a year, a week and a day is in the next smaller unit; a calendar
    // fixes them (ZLCalendar::SpanUnits). A month has no fixed length, so nothing divides it.
    struct Units {
        std::int64_t monthsPerYear = 12;
        std::int64_t daysPerWeek = 7;
        std::int64_t hoursPerDay = 24;
    };
    // Reads a duration written in a file, all of it or nothing: every part a number with its
    // unit ("1 year 6 months", "2h30m", "1.5 hours", "2 hours, 30 minutes"), or a clock
    // ("1:30", "1:30:15"), after an optional sign; "0" alone is the zero span. A decimal is
    // carried into the smaller units exactly. An "m" that is the only unit is minutes
    // ("15m"). Where anything is left unread or would be a guess, the reading says why and
    // the span is zero. The window's entry reads with Parse, where "5m" stays months.
    static ZLTimeSpan ReadWhole(std::string_view text, const Units& units, ZLWholeSpanReading& reading);

    // "1 year, 2 months" and "1y 2m": the first part written carries the sign.
    std::string ToLongString() const;
    std::string ToShortString() const;

    bool operator==(const ZLTimeSpan& other) const;
    bool operator!=(const ZLTimeSpan& other) const { return !(*this == other); }

    std::int64_t years = 0;
    std::int64_t months = 0;
    std::int64_t weeks = 0;
    std::int64_t days = 0;
    std::int64_t hours = 0;
    std::int64_t minutes = 0;
    std::int64_t seconds = 0;
};
