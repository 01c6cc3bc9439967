#pragma once

#include "Model/Ranges/ZLIntegerRangePosition.h"
#include "Model/Ranges/ZLIntegerRangeProperty.h"
#include "Model/Ranges/ZLIntegerRangeSpan.h"
#include "Model/Ranges/ZLIntegerRangeValue_Auto.h"
#include "Model/Ranges/ZLRangeValueKind.h"

// An event's extent on an integer axis: a start number plus a count, the end kept equal
// to their sum (saturating at the 64-bit limits).
class ZLIntegerRangeValue : public ZLRangeValueKind<ZLIntegerRangeValue, ZLIntegerRangeValue_Auto, ZLIntegerRangeValueKeys,
                                                 ZLIntegerRangeProperty, ZLIntegerRangePosition, ZLIntegerRangeSpan> {
public:
    static constexpr const char* kTypeName = "integer";
    static constexpr const char* kElementName = "IntegerRangeValue";

    ZLIntegerRangeValue();
    ~ZLIntegerRangeValue() override;

    // The axis is the template's range property whose Guid "rangeProperty" names, or else its
    // first; it must be an integer axis (code 11). "position" and "span" are required (code 3).
    static std::unique_ptr<ZLIntegerRangeValue> FromJson(const Json::Value& json, ZLTimeline* timeline,
                                                      int fileVersion, ErrorReport& error);
    // The axis is the template's range property named by the child "RangeProperty"; code 4 for
    // a missing or unreadable child, 11 for an axis of dates.
    static std::unique_ptr<ZLIntegerRangeValue> FromXml(const FMLibrary::FMXmlElement& element, ZLTimeline* timeline,
                                                     int fileVersion, ErrorReport& error);
};
