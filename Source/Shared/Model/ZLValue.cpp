/*
 * Converts the value of a custom property between its object, the file's JSON and XML, and the
 * form the page takes. Both readers look the property up in the timeline's template, so the
 * template has to be in place before any values are read. They fill the new object with undo
 * recording switched off and switch it on again before handing it over. The writers put an empty
 * string where the value has no property.
 */
#include "Model/ZLValue.h"

#include "Library/ErrorReport.h"
#include "Library/FMData.h"
#include "Library/FMDataNumberText.h"
#include "Library/FMXmlElement.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/ZLJsonMembers.h"
#include "Model/ZLProperty.h"
#include "Model/ZLTimeline.h"

#include <json/value.h>

#include <algorithm>
#include <string_view>

#include <charconv>

using FMLibrary::FMData;
using FMLibrary::FMXmlElement;
using FMLibrary::Guid;

namespace {

// Lets the readers treat a missing timeline like a timeline without a template.
ZLTemplate* TemplateOf(const ZLTimeline* timeline)
{
    return timeline != nullptr ? timeline->GetMetaTemplate() : nullptr;
}

// A scalar member as the text a user would have typed: numbers in their shortest exact
// decimal form, without the process locale, booleans as "true"/"false". Null, lists and
// objects count as absent.
bool ReadScalarText(const Json::Value& json, const char* key, std::string& out)
{
    const Json::Value* member = ZLJsonMembers::Find(json, key);
    if (member == nullptr)
        return false;
    // The order of the tests matters. JsonCpp answers yes to isDouble for integers too, and to
    // isInt64 for doubles with a whole value, so 3.0 takes the integer branch and becomes "3",
    // while 2.5 falls through to the last one.
    if (member->isString() || member->isBool()) {
        out = member->asString();
        return true;
    }
    if (member->isInt64()) {
        out = FMLibrary::NumberText::FromInt64(member->asInt64());
        return true;
    }
    // Reached only by whole numbers above the signed range, that is from 9223372036854775808 on.
    if (member->isUInt64()) {
        out = FMLibrary::NumberText::FromUInt64(member->asUInt64());
        return true;
    }
    if (member->isDouble()) {
        // The shortest form of a double takes at most 24 characters, as in
        // "-2.2250738585072014e-308", so the buffer cannot be too small and the result needs no
        // error check. to_chars writes no terminator, hence the end taken from result.ptr.
        char buffer[32];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, member->asDouble());
        out.assign(buffer, result.ptr);
        return true;
    }
    return false;
}

// The members the JSON writer writes (or removes); a file's others are kept.
constexpr std::string_view kWrittenKeys[] = {"property", "value"};
static_assert(std::ranges::is_sorted(kWrittenKeys), "in byte order, as the JSON library keeps members");

}

std::unique_ptr<ZLValue> ZLValue::FromJson(const Json::Value& json, ZLTimeline* timeline, int, ErrorReport& error)
{
    const ZLTemplate* metaTemplate = TemplateOf(timeline);
    std::string propertyText;
    ZLProperty* property = nullptr;
    if (metaTemplate != nullptr && ZLJsonMembers::ReadString(json, "property", propertyText))
        property = metaTemplate->GetProperty(Guid(propertyText));
    // A missing template, a missing "property" member and a Guid the template does not know all
    // end in this one failure.
    if (property == nullptr)
        return error.Fail(3, "Value missing valid property");

    auto value = std::make_unique<ZLValue>();
    // Filling a new object from a file is no user action, so the setters must not record it for
    // undo.
    value->SetRecordUndo(false);
    value->KeepUnknownMembers(json, kWrittenKeys);
    value->SetProperty(property);
    std::string text;
    // A value that is absent, null, a list or an object is no failure: the object is still made,
    // with its value left unset.
    if (ReadScalarText(json, "value", text))
        value->SetValue(FMData(text));
    value->SetRecordUndo(true);
    return value;
}

std::unique_ptr<ZLValue> ZLValue::FromXml(const FMXmlElement& element, ZLTimeline* timeline, int,
                                          ErrorReport& error)
{
    // ToXml names the outer element "Value" as well; the stored text is in the child of that name,
    // not in the element passed in.
    const FMXmlElement* stored = element.GetChild("Value");
    if (stored == nullptr)
        return error.Fail(4, "ZLValue missing Value element");
    const FMXmlElement* named = element.GetChild("Property");
    if (named == nullptr)
        return error.Fail(4, "ZLValue missing Property element");

    const ZLTemplate* metaTemplate = TemplateOf(timeline);
    if (metaTemplate == nullptr)
        return nullptr;
    // The name goes first because it is what ToXml writes; the Guid is only tried for a name that
    // matches nothing.
    ZLProperty* property = metaTemplate->FindPropertyByName(named->GetValue());
    if (property == nullptr)
        property = metaTemplate->GetProperty(named->GetGuid());
    if (property == nullptr)
        return nullptr;

    auto value = std::make_unique<ZLValue>();
    value->SetRecordUndo(false);
    value->SetValue(FMData(stored->GetValue()));
    value->SetProperty(property);
    value->SetRecordUndo(true);
    return value;
}

std::unique_ptr<FMXmlElement> ZLValue::ToXml(const std::string&)
{
    auto element = FMXmlElement::Create("Value");
    element->AddChild("Value", GetValue().GetString());
    element->AddChild("Property", GetProperty() != nullptr ? GetProperty()->GetName() : std::string());
    return element;
}

Json::Value ZLValue::ToJson(const std::string&)
{
    using ZLJsonMembers::Member;
    Json::Value json(Json::objectValue);
    Member(json, "property") = GetProperty() != nullptr ? GetProperty()->GetId().ToString() : std::string();
    Member(json, "value") = GetValue().GetString();
    AddKeptMembers(json);
    return json;
}

void ZLValue::ToUiJson(Json::Value& object, bool asDisplayText) const
{
    // Indexing a JSON list or scalar by a member name is an error in JsonCpp, so such a target is
    // left untouched. A null one is accepted and becomes an object with the first assignment.
    if (!object.isNull() && !object.isObject())
        return;
    object["propertyId"] = GetProperty() != nullptr ? GetProperty()->GetId().ToString() : std::string();
    // The page takes text, numbers and empty values alike as strings; only values of another
    // tag keep the scalar form of their tag.
    const FMData shown = asDisplayText ? GetDisplayText() : GetValue();
    const std::string& type = shown.GetType();
    if (type.empty() || type == "string" || type == "number")
        object["value"] = shown.GetString();
    else
        object["value"] = shown.ToJsonScalar();
}

FMData ZLValue::GetDisplayText() const
{
    return GetProperty() != nullptr ? GetProperty()->ValueToText(GetValue()) : FMData();
}
