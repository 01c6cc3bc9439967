#pragma once

#include "Model/Calendar/ZLDatePrecision.h"
#include "Model/ZLXmlCodingProtocol.h"

#include <json/forwards.h>

#include <cstdint>
#include <memory>
#include <string>

struct ErrorReport;
class ZLCalendar;
namespace FMLibrary {
class FMXmlElement;
}

// A point in time on one calendar's axis: the timestamp, the same point broken down into
// era, year, month, day, time of day and weekday, and the precision it is meant to. Only the
// calendar computes the breakdown; a date never recomputes or checks it.
class ZLDate : public ZLXmlCodingProtocol {
public:
    ZLDate() = default;
    ZLDate(std::int64_t timestamp, int era, std::int64_t year, int month, int day, int hour, int minute,
           int second, int weekday, int precision);

    ZLDate(const ZLDate&) = default;
    ZLDate& operator=(const ZLDate&) = default;
    ~ZLDate() override = default;

    // {"precision": word, "timestamp": number}; the breakdown is not written.
    Json::Value ToJson() const;
    // The element "Date" with the attribute "Precision" and the timestamp as text.
    std::unique_ptr<FMLibrary::FMXmlElement> ToXml(const std::string& documentPath = std::string()) override;

    // The readers ask the calendar for the breakdown. A missing member or element sets the
    // error (code 3 for JSON, 4 for XML) and gives the default date.
    static ZLDate FromJson(const Json::Value& json, const ZLCalendar& calendar, int fileVersion,
                           ErrorReport& error);
    // FromJson over its two members, found by a caller that walks the object anyway (null
    // where missing).
    static ZLDate FromJsonMembers(const Json::Value* timestamp, const Json::Value* precision,
                                  const ZLCalendar& calendar, ErrorReport& error);
    static ZLDate FromXml(const FMLibrary::FMXmlElement& element, const ZLCalendar& calendar, int fileVersion,
                          ErrorReport& error);

    std::int64_t timestamp = 0;
    int era = 1;
    std::int64_t year = 1;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int weekday = 0;
    int precision = ZLDatePrecisionSecond;
};
