/*
 * Converts a date axis's span between its calendar duration and three outside forms: the page's
 * list of precision and value entries, the JSON members and the XML element. PartOf ties the
 * page's precision numbers to the duration's fields and serves both directions of that form. The
 * two JSON readers share one template that differs only in the owner it builds. Unknown JSON
 * members travel with the span and are written back, while the XML form carries the duration
 * alone.
 */
#include "Model/Ranges/ZLDateRangeSpan.h"

#include <json/value.h>

#include "Library/ErrorReport.h"
#include "Library/FMXmlElement.h"
#include "Model/Calendar/ZLDatePrecision.h"
#include "Model/Ranges/ZLRangeKinds.h"
#include "Model/ZLJsonMembers.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace {

// The members the JSON writer writes (the parts that are not zero); a file's others are kept.
constexpr const auto& kWrittenKeys = ZLTimeSpan::kJsonKeys;

}

// The pointer leads into the caller's span, so it can be read or written through and lasts only as
// long as that span.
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
            // An entry lacking either member is skipped and the rest of the list still counts.
            if (!ZLJsonMembers::ReadInt(entry, "precision", precision) ||
                !ZLJsonMembers::ReadInt64(entry, "value", count)) {
                continue;
            }
            // Assigned, not added: entries of precision 2 with values 1 and then 5 give 5 years,
            // not 6.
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
    // A local copy, since PartOf needs a span it may modify.
    ZLTimeSpan span = GetValue();
    bool any = false;
    // The result of PartOf is dereferenced unchecked, which holds only while it has a case for
    // every precision from year to second. One year and 30 seconds append {2, 1} and then {8, 30}.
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

namespace {

// The JSON reader over either owner of the new span. The parts are found in the walk that
// finds the unknown members: every range value of a file has a span.
template <class Holder>
Holder ReadJson(const Json::Value& json)
{
    // One slot per key, in the order of ZLTimeSpan::kJsonKeys, which lets FromJsonMembers take the
    // array without searching again.
    const Json::Value* members[std::size(kWrittenKeys)];
    const bool others = ZLJsonMembers::FindEach(json, kWrittenKeys, members);
    Holder span = ZLRangeKinds::Make<Holder>();
    // The second walk over the members is made only when the first one met a key that is not a
    // part.
    if (others)
        span->KeepUnknownMembers(json, kWrittenKeys);
    span->SetValue(ZLTimeSpan::FromJsonMembers(members));
    // Recording starts after the value is set, so reading a file leaves no undo step.
    span->SetRecordUndo(true);
    return span;
}

}

std::unique_ptr<ZLDateRangeSpan> ZLDateRangeSpan::FromJson(const Json::Value& json, ZLTimeline*, int,
                                                           ErrorReport&)
{
    return ReadJson<std::unique_ptr<ZLDateRangeSpan>>(json);
}

std::shared_ptr<ZLDateRangeSpan> ZLDateRangeSpan::SharedFromJson(const Json::Value& json, ZLTimeline*, int,
                                                                 ErrorReport&)
{
    return ReadJson<std::shared_ptr<ZLDateRangeSpan>>(json);
}

std::unique_ptr<ZLDateRangeSpan> ZLDateRangeSpan::FromXml(const FMLibrary::FMXmlElement& element,
                                                          ZLTimeline* timeline, int fileVersion, ErrorReport& error)
{
    const FMLibrary::FMXmlElement* child = element.GetChild("Value");
    if (child == nullptr) {
        error.code = 4;
        error.message = "ZLDateRangeSpan missing Value element";
        return nullptr;
    }
    ErrorReport spanError;
    const ZLTimeSpan value = ZLTimeSpan::FromXml(*child, timeline, fileVersion, spanError);
    // The duration comes back by value and cannot be null, so the error code is the only sign of
    // failure.
    if (spanError.code != 0) {
        error.code = 4;
        error.message = "ZLDateRangeSpan contains invalid Value element";
        return nullptr;
    }
    auto span = std::make_unique<ZLDateRangeSpan>();
    span->SetValue(value);
    span->SetRecordUndo(true);
    return span;
}

std::unique_ptr<FMLibrary::FMXmlElement> ZLDateRangeSpan::ToXml(const std::string& documentPath)
{
    auto element = FMLibrary::FMXmlElement::Create("DateRangeSpan");
    ZLTimeSpan span = GetValue();
    auto value = span.ToXml(documentPath);
    // FromXml looks for the duration under this name, whatever the duration calls its own element.
    value->SetName("Value");
    element->AddChild(std::move(value));
    return element;
}

// Only the parts that are not zero, so a zero span is {}.
Json::Value ZLDateRangeSpan::ToJson(const std::string&)
{
    Json::Value json = GetValue().ToJson();
    AddKeptMembers(json);
    return json;
}
