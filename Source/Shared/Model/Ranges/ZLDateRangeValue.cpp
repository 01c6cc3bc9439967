/*
 * Builds the date form of the shared range value template and forwards its two file readers to
 * that template. The reading steps themselves live in the template.
 */
#include "Model/Ranges/ZLDateRangeValue.h"

#include "Model/Ranges/ZLRangeValueKindSteps.h"

// Explicit instantiation compiles the template's members for these date types here, with the steps
// header included above.
template class ZLRangeValueKind<ZLDateRangeValue, ZLDateRangeValue_Auto, ZLDateRangeValueKeys, ZLDateRangeProperty,
                                ZLDateRangePosition, ZLDateRangeSpan>;

ZLDateRangeValue::ZLDateRangeValue() = default;

ZLDateRangeValue::~ZLDateRangeValue() = default;

std::unique_ptr<ZLDateRangeValue> ZLDateRangeValue::FromJson(const Json::Value& json, ZLTimeline* timeline,
                                                             int fileVersion, ErrorReport& error)
{
    return ReadJson(json, timeline, fileVersion, error);
}

std::unique_ptr<ZLDateRangeValue> ZLDateRangeValue::FromXml(const FMLibrary::FMXmlElement& element,
                                                            ZLTimeline* timeline, int fileVersion, ErrorReport& error)
{
    return ReadXml(element, timeline, fileVersion, error);
}
