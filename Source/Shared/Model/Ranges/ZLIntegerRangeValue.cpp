/*
 * Supplies the integer kind of range value by instantiating the shared range-value template and
 * forwarding both file readers to it.
 */
#include "Model/Ranges/ZLIntegerRangeValue.h"

#include "Model/Ranges/ZLRangeValueKindSteps.h"

// Generates the template's members for the integer types here, where ZLRangeValueKindSteps.h is
// included. The arguments must match the base class in the header exactly, or a different class
// would be instantiated.
template class ZLRangeValueKind<ZLIntegerRangeValue, ZLIntegerRangeValue_Auto, ZLIntegerRangeValueKeys, ZLIntegerRangeProperty,
                                ZLIntegerRangePosition, ZLIntegerRangeSpan>;

ZLIntegerRangeValue::ZLIntegerRangeValue() = default;

ZLIntegerRangeValue::~ZLIntegerRangeValue() = default;

std::unique_ptr<ZLIntegerRangeValue> ZLIntegerRangeValue::FromJson(const Json::Value& json, ZLTimeline* timeline,
                                                             int fileVersion, ErrorReport& error)
{
    return ReadJson(json, timeline, fileVersion, error);
}

std::unique_ptr<ZLIntegerRangeValue> ZLIntegerRangeValue::FromXml(const FMLibrary::FMXmlElement& element,
                                                            ZLTimeline* timeline, int fileVersion, ErrorReport& error)
{
    return ReadXml(element, timeline, fileVersion, error);
}
