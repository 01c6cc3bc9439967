#include "Model/Ranges/ZLDateRangeSpan.h"

#include <json/value.h>

#include "Library/FMXmlElement.h"
#include "Model/Calendar/ZLDatePrecision.h"
#include "Model/Ranges/ZLRangeKinds.h"
#include "Model/ZLJsonMembers.h"

std::int64_t* ZLDateRangeSpan::PartOf(ZLTimeSpan& span, int precision)
{
    switch (precision) {
    case ZLDatePrecisionYear:
        return &span.years;
    case ZLDatePrecisionMonth:
        return &span.months;
    case ZLDatePrecisionWeek:
        return &span.weeks;
    case ZLDatePrecisionDay:
        return &span.days;
    case ZLDatePrecisionHour:
        return &span.hours;
    case ZLDatePrecisionMinute:
        return &span.minutes;
    case ZLDatePrecisionSecond:
        return &span.seconds;
    default:
        return nullptr;
    }
}

std::unique_ptr<ZLDateRangeSpan> ZLDateRangeSpan::FromUiJson(const Json::Value& list)
{
    ZLTimeSpan span;
    if (list.isArray()) {
        for (const Json::Value& entry : list) {
            int precision = 0;
            std::int64_t count = 0;
            if (!ZLJsonMembers::ReadInt(entry, "precision", precision) ||
                !ZLJsonMembers::ReadInt64(entry, "value", count)) {
                continue;
            }
            if (std::int64_t* part = PartOf(span, precision)) {
                *part = count;
            }
        }
    }
    return ZLDateRangeSpan_Auto::Create(span);
}

void ZLDateRangeSpan::ToUiJson(Json::Value& list)
{
    if (!ZLRangeKinds::CanAppendTo(list)) {
        return;
    }
    ZLTimeSpan span = GetValue();
    bool any = false;
    for (int precision = ZLDatePrecisionYear; precision <= ZLDatePrecisionSecond; ++precision) {
        const std::int64_t count = *PartOf(span, precision);
        if (count == 0) {
            continue;
        }
        Json::Value entry(Json::objectValue);
        entry["precision"] = precision;
        entry["value"] = Json::Int64(count);
        list.append(entry);
        any = true;
    }
    if (!any) {
        Json::Value entry(Json::objectValue);
        entry["precision"] = static_cast<int>(ZLDatePrecisionYear);
        entry["value"] = Json::Int64(0);
        list.append(entry);
    }
}

// The file forms are written by this axis kind's reader and writer code; until then the record
// writes its bare element and the object it was read from.
std::unique_ptr<FMLibrary::FMXmlElement> ZLDateRangeSpan::ToXml(const std::string&)
{
    return FMLibrary::FMXmlElement::Create("DateRangeSpan");
}

Json::Value ZLDateRangeSpan::ToJson(const std::string&)
{
    return GetKeptJson();
}
