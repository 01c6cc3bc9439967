/*
 * Carries an integer length between its record and three outside forms: a bare JSON number, an XML
 * element with a Value child, and the page's list with one entry. Both JSON file readers run
 * through one template and differ only in the kind of owner they return. The file readers report
 * code 4 and return null on failure, whereas the page reader falls back to 0.
 */
#include "Model/Ranges/ZLIntegerRangeSpan.h"

#include <json/value.h>

#include "Library/ErrorReport.h"
#include "Library/FMXmlElement.h"
#include "Model/Ranges/ZLRangeKinds.h"
#include "Model/ZLJsonMembers.h"

std::unique_ptr<ZLIntegerRangeSpan> ZLIntegerRangeSpan::FromUiJson(const Json::Value& list)
{
    // Stays 0 when the argument is no array or has no entries; entries after the first are
    // ignored.
    std::int64_t count = 0;
    if (list.isArray() && !list.empty()) {
        ZLJsonMembers::ReadInt64(list[0], "value", count);
    }
    return ZLIntegerRangeSpan_Auto::Create(count);
}

void ZLIntegerRangeSpan::ToUiJson(Json::Value& list)
{
    // A null list passes, and the append below turns it into an array.
    if (!ZLRangeKinds::CanAppendTo(list)) {
        return;
    }
    Json::Value entry(Json::objectValue);
    entry["precision"] = 0;
    entry["value"] = Json::Int64(GetValue());
    list.append(entry);
}

namespace {

// The JSON reader over either owner of the new span.
template <class Holder>
Holder ReadJson(const Json::Value& json, ErrorReport& error)
{
    std::int64_t count = 0;
    // Accepts 42 and 42.0 alike as 42, but refuses 42.5 and the text "42".
    if (!ZLRangeKinds::ReadWholeNumber(json, count)) {
        // The position's message, as files have always reported it.
        error.code = 4;
        error.message = "integer range position has invalid value";
        return nullptr;
    }
    Holder span = ZLRangeKinds::Make<Holder>();
    span->SetValue(count);
    // Switched on only after the value is set, so the loaded count is not recorded as a change.
    span->SetRecordUndo(true);
    return span;
}

}

std::unique_ptr<ZLIntegerRangeSpan> ZLIntegerRangeSpan::FromJson(const Json::Value& json, ZLTimeline*, int,
                                                                 ErrorReport& error)
{
    return ReadJson<std::unique_ptr<ZLIntegerRangeSpan>>(json, error);
}

std::shared_ptr<ZLIntegerRangeSpan> ZLIntegerRangeSpan::SharedFromJson(const Json::Value& json, ZLTimeline*, int,
                                                                       ErrorReport& error)
{
    return ReadJson<std::shared_ptr<ZLIntegerRangeSpan>>(json, error);
}

std::unique_ptr<ZLIntegerRangeSpan> ZLIntegerRangeSpan::FromXml(const FMLibrary::FMXmlElement& element, ZLTimeline*,
                                                                int, ErrorReport& error)
{
    const FMLibrary::FMXmlElement* child = element.GetChild("Value");
    if (child == nullptr) {
        error.code = 4;
        error.message = "ZLIntegerRangeSpan missing Value element";
        return nullptr;
    }
    auto span = std::make_unique<ZLIntegerRangeSpan>();
    span->SetValue(child->GetInt64());
    span->SetRecordUndo(true);
    return span;
}

std::unique_ptr<FMLibrary::FMXmlElement> ZLIntegerRangeSpan::ToXml(const std::string&)
{
    auto element = FMLibrary::FMXmlElement::Create("IntegerRangeSpan");
    // Passed as decimal text, so a count beyond 2^53 keeps all its digits, which a double could
    // not promise.
    element->AddChild("Value", std::to_string(GetValue()));
    return element;
}

// A number, which has no members to keep.
Json::Value ZLIntegerRangeSpan::ToJson(const std::string&)
{
    return Json::Value(Json::Int64(GetValue()));
}
