#pragma once

#include "Model/Ranges/ZLDateRangePosition.h"
#include "Model/Ranges/ZLDateRangeProperty.h"
#include "Model/Ranges/ZLDateRangeSpan.h"
#include "Model/Ranges/ZLDateRangeValue_Auto.h"
#include "Model/Ranges/ZLRangeValueKind.h"

// An event's extent on a date axis: a start date plus a calendar duration, the end kept equal
// to the calendar's sum of the two.
class ZLDateRangeValue : public ZLRangeValueKind<ZLDateRangeValue, ZLDateRangeValue_Auto, ZLDateRangeValueKeys,
                                                 ZLDateRangeProperty, ZLDateRangePosition, ZLDateRangeSpan> {
public:
    static constexpr const char* kTypeName = "date";
    static constexpr const char* kElementName = "DateRangeValue";

    ZLDateRangeValue();
    ~ZLDateRangeValue() override;

    // The axis is the template's range property whose Guid "rangeProperty" names, or else its
    // first; it must be a date axis (code 11). "position" and "span" are required (code 3).
    static std::unique_ptr<ZLDateRangeValue> FromJson(const Json::Value& json, ZLTimeline* timeline,
                                                      int fileVersion, ErrorReport& error);
    // The axis is the template's range property named by the child "RangeProperty"; code 4 for
    // a missing or unreadable child, 11 for an axis of integers.
    static std::unique_ptr<ZLDateRangeValue> FromXml(const FMLibrary::FMXmlElement& element, ZLTimeline* timeline,
                                                     int fileVersion, ErrorReport& error);
};
