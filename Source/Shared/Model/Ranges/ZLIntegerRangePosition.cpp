/*
 * Reads a point of the integer axis from JSON or XML, writes it back to either, and fills a
 * caller's JSON object with the number and its text. Both JSON factories run one template, so a
 * unique and a shared owner get the same reading, while XML has its own shorter path. Each reader
 * sets the value first, then the axis, and turns undo recording on last. Members of a JSON object
 * other than "value" are kept by the reader and put back by ToJson.
 */
#include "Model/Ranges/ZLIntegerRangePosition.h"

#include <json/value.h>

#include "Library/ErrorReport.h"
#include "Library/FMXmlElement.h"
#include "Model/Ranges/ZLRangeKinds.h"
#include "Model/Ranges/ZLRangeNumbers.h"
#include "Model/ZLJsonMembers.h"

#include <limits>
#include <algorithm>
#include <string_view>

void ZLIntegerRangePosition::ToUiJson(Json::Value& object)
{
    // An object that cannot take members is left as it was; no error is reported.
    if (!ZLRangeKinds::CanSetMembersOn(object)) {
        return;
    }
    const std::string text = std::to_string(GetValue());
    object["precision"] = 0;
    object["value"] = Json::Int64(GetValue());
    object["string"] = text;
    object["mainString"] = text;
}

namespace {

// The members the JSON writer writes; the others of a position written as an object are kept.
constexpr std::string_view kWrittenKeys[] = {"value"};
static_assert(std::ranges::is_sorted(kWrittenKeys), "in byte order, as the JSON library keeps members");

// The JSON library's conversion of an object's "value" member, kept inside 64 bits: a number
// beyond them takes the nearest end instead of tripping the library's range check.
bool ConvertValueMember(const Json::Value& member, std::int64_t& out)
{
    // asBool gives false for null, so null shares this branch and reads as 0.
    if (member.isNull() || member.isBool()) {
        out = member.asBool() ? 1 : 0;
        return true;
    }
    if (member.isInt64()) {
        out = member.asInt64();
        return true;
    }
    // Reached only above the signed maximum, since isInt64 has taken every smaller whole number:
    // 9223372036854775808 reads as 9223372036854775807.
    if (member.isUInt64()) {
        out = std::numeric_limits<std::int64_t>::max();
        return true;
    }
    // A real number without a fraction and within range has already left through isInt64, so this
    // sees fractions (2.7 gives 2) and values out of range.
    if (member.isDouble()) {
        out = ZLRangeNumbers::ClampToInt64(member.asDouble());
        return true;
    }
    return false;
}

}

namespace {

// The JSON reader over either owner of the new position.
template <class Holder>
Holder ReadJson(const Json::Value& json, ZLIntegerRangeProperty* rangeProperty, ErrorReport& error)
{
    std::int64_t value = 0;
    const Json::Value* member = ZLJsonMembers::Find(json, "value");
    // The JSON itself is tried as a number first; only when that fails is its "value" member
    // converted. The null check makes a missing member an error like an unreadable one.
    if (!ZLRangeKinds::ReadWholeNumber(json, value) && !(member && ConvertValueMember(*member, value))) {
        error.code = 2;
        error.message = "integer range position has invalid value";
        return nullptr;
    }
    Holder position = ZLRangeKinds::Make<Holder>();
    position->KeepUnknownMembers(json, kWrittenKeys);
    position->SetValue(value);
    position->SetRangeProperty(rangeProperty);
    // Comes after the setters, so filling in the loaded state happens before recording starts.
    position->SetRecordUndo(true);
    return position;
}

}

std::unique_ptr<ZLIntegerRangePosition> ZLIntegerRangePosition::FromJson(const Json::Value& json,
                                                                         ZLIntegerRangeProperty* rangeProperty, int,
                                                                         ErrorReport& error)
{
    return ReadJson<std::unique_ptr<ZLIntegerRangePosition>>(json, rangeProperty, error);
}

std::shared_ptr<ZLIntegerRangePosition> ZLIntegerRangePosition::SharedFromJson(const Json::Value& json,
                                                                               ZLIntegerRangeProperty* rangeProperty,
                                                                               int, ErrorReport& error)
{
    return ReadJson<std::shared_ptr<ZLIntegerRangePosition>>(json, rangeProperty, error);
}

std::unique_ptr<ZLIntegerRangePosition> ZLIntegerRangePosition::FromXml(const FMLibrary::FMXmlElement& element,
                                                                        ZLIntegerRangeProperty* rangeProperty, int,
                                                                        ErrorReport& error)
{
    const FMLibrary::FMXmlElement* child = element.GetChild("Value");
    if (child == nullptr) {
        error.code = 4;
        error.message = "ZLIntegerRangePosition missing Value element";
        return nullptr;
    }
    auto position = std::make_unique<ZLIntegerRangePosition>();
    position->SetValue(child->GetInt64());
    position->SetRangeProperty(rangeProperty);
    position->SetRecordUndo(true);
    return position;
}

std::unique_ptr<FMLibrary::FMXmlElement> ZLIntegerRangePosition::ToXml(const std::string&)
{
    auto element = FMLibrary::FMXmlElement::Create("IntegerRangePosition");
    element->AddChild("Value", std::to_string(GetValue()));
    // FromXml does not read this name back: its caller passes the axis in. A position without an
    // axis writes its value alone.
    if (GetRangeProperty() != nullptr) {
        element->AddChild("RangeProperty", GetRangeProperty()->GetName());
    }
    return element;
}

Json::Value ZLIntegerRangePosition::ToJson(const std::string&)
{
    Json::Value json(Json::objectValue);
    ZLJsonMembers::Member(json, "value") = Json::Int64(GetValue());
    AddKeptMembers(json);
    return json;
}
