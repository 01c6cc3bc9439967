/*
 * Keeps one value as text plus a tag, or as a list or map of further values, and converts it to
 * and from its stored forms. Every scalar setter formats its argument and passes through
 * SetScalar; the getters parse that text again on each call, so nothing numeric is cached. The tag
 * decides which member the writers look at: "array" walks the list, "map" walks the map, anything
 * else uses the text. JSON and XML output recurse through nested values, and FMDataDictionary does
 * the reading back, so a change to a written form needs the same change there.
 */
#include "Library/FMData.h"

#include <json/value.h>

#include <charconv>
#include <cmath>

#include "Library/FMColor.h"
#include "Library/DateTimeStamp.h"
#include "Library/FMDataDictionary.h"
#include "Library/FMDataNumberText.h"
#include "Library/FMStringUtilities.h"
#include "Library/FMXmlEscape.h"

namespace FMLibrary {

FMData::FMData() = default;
FMData::FMData(const std::string& text) { SetValue(text); }
FMData::FMData(const char* text) { SetValue(text); }
FMData::FMData(int value) { SetValue(value); }
FMData::FMData(unsigned int value) { SetValue(value); }
FMData::FMData(long value) { SetValue(value); }
FMData::FMData(unsigned long value) { SetValue(value); }
FMData::FMData(long long value) { SetValue(value); }
FMData::FMData(unsigned long long value) { SetValue(value); }
FMData::FMData(double value) { SetValue(value); }
FMData::FMData(float value) { SetValue(value); }
FMData::FMData(bool value) { SetValue(value); }
FMData::FMData(const FMColor& color) { SetValue(color); }
FMData::FMData(const FMRect& rect) { SetValue(rect); }
FMData::FMData(const DateTimeStamp& stamp) { SetValue(stamp); }
FMData::FMData(const List& list) { SetValue(list); }
FMData::FMData(const Map& map) { SetValue(map); }

FMData::FMData(const FMData& other) = default;
FMData::FMData(FMData&& other) noexcept = default;
FMData& FMData::operator=(const FMData& other) = default;
FMData& FMData::operator=(FMData&& other) noexcept = default;
FMData::~FMData() = default;

// The list and map are not cleared here; with a scalar tag the writers do not look at them, though
// GetArray and GetMap still return what an earlier SetValue left.
void FMData::SetScalar(std::string text, const char* type)
{
    m_value = std::move(text);
    m_type = type;
    m_hasValue = true;
}

void FMData::SetValue(const std::string& text) { SetScalar(text, "string"); }
// A null pointer becomes an empty text that counts as present, so HasValue is true and ToJson
// gives an empty string, not null as for a default-constructed value.
void FMData::SetValue(const char* text) { SetScalar(text ? std::string(text) : std::string(), "string"); }
void FMData::SetValue(int value) { SetScalar(NumberText::FromInt64(value), "number"); }
void FMData::SetValue(unsigned int value) { SetScalar(NumberText::FromUInt64(value), "number"); }
void FMData::SetValue(long value) { SetScalar(NumberText::FromInt64(value), "number"); }
void FMData::SetValue(unsigned long value) { SetScalar(NumberText::FromUInt64(value), "number"); }
void FMData::SetValue(long long value) { SetScalar(NumberText::FromInt64(value), "number"); }
void FMData::SetValue(unsigned long long value) { SetScalar(NumberText::FromUInt64(value), "number"); }
// Six decimals are kept: 0.5 is stored as "0.500000" and 0.12345678 as "0.123457", so GetDouble
// returns the rounded value.
void FMData::SetValue(double value) { SetScalar(NumberText::FromDouble(value), "number"); }
void FMData::SetValue(float value) { SetScalar(NumberText::FromDouble(value), "number"); }
// A boolean is tagged "number", so ToJson writes true as the integer 1, and GetBool reads it back
// through GetInt.
void FMData::SetValue(bool value) { SetScalar(value ? "1" : "0", "number"); }

void FMData::SetValue(const FMColor& color)
{
    SetScalar(NumberText::FromDoubles({color.red, color.green, color.blue, color.alpha}), "color");
}

void FMData::SetValue(const FMRect& rect)
{
    // The order must match the component array in GetRect. A rectangle 10, 20, 30.5, 40 becomes
    // "10.000000 20.000000 30.500000 40.000000".
    SetScalar(NumberText::FromDoubles({rect.x, rect.y, rect.width, rect.height}), "rect");
}

void FMData::SetValue(const DateTimeStamp& stamp) { SetScalar(stamp.ToString(), "nsdate"); }

void FMData::SetValue(const List& list)
{
    // With the text emptied, the numeric getters give 0 for a list. A map set earlier stays in
    // m_map, but the "array" tag keeps the writers away from it.
    m_value.clear();
    m_type = "array";
    m_hasValue = true;
    m_list = list;
}

void FMData::SetValue(const Map& map)
{
    m_value.clear();
    m_type = "map";
    m_hasValue = true;
    m_map = map;
}

// Neither converts the content nor marks it as present: a default-constructed value given the tag
// "color" still goes out as null in JSON.
void FMData::SetType(const std::string& type) { m_type = type; }

int FMData::GetInt() const { return NumberText::IntOr0(m_value); }
unsigned int FMData::GetUInt() const { return NumberText::UInt32Or0(m_value); }
long long FMData::GetInt64() const { return NumberText::Int64Or0(m_value); }
unsigned long long FMData::GetUInt64() const { return NumberText::UInt64Or0(m_value); }
float FMData::GetFloat() const { return NumberText::FloatOr0(m_value); }
double FMData::GetDouble() const { return NumberText::DoubleOr0(m_value); }
// The text has to start with a number other than 0, so "1" and "2" are true while the word "true",
// which holds no digits, is false.
bool FMData::GetBool() const { return m_hasValue && GetInt() != 0; }

FMColor FMData::GetColor() const
{
    FMColor color;
    const auto pieces = SplitString(m_value, " ");
    // Any other number of pieces gives the default-constructed colour, with no attempt at a
    // partial reading.
    if (pieces.size() != 4) {
        return color;
    }
    // A piece that is no number stops the reading; the components before it stay.
    float* components[4] = {&color.red, &color.green, &color.blue, &color.alpha};
    for (size_t i = 0; i < 4; ++i) {
        // ToFloat leaves its target alone when it fails, so "0.5 x 1 1" sets red to 0.5 and the
        // other three components keep their defaults.
        if (!NumberText::ToFloat(pieces[i], *components[i])) {
            break;
        }
    }
    return color;
}

FMRect FMData::GetRect() const
{
    FMRect rect;
    const auto pieces = SplitString(m_value, " ");
    if (pieces.size() != 4) {
        return rect;
    }
    double* components[4] = {&rect.x, &rect.y, &rect.width, &rect.height};
    for (size_t i = 0; i < 4; ++i) {
        // Stored rectangles are read in single precision, as they always were.
        float component = 0.0f;
        // The fields are doubles, so the float goes through a local first: a stored "0.1" arrives
        // in the rectangle as about 0.100000001.
        if (!NumberText::ToFloat(pieces[i], component)) {
            break;
        }
        *components[i] = component;
    }
    return rect;
}

DateTimeStamp FMData::GetDate() const { return DateTimeStamp(m_value); }

namespace {

constexpr const char* kJsonTypeMember = "$type";
constexpr const char* kJsonValueMember = "$value";

// A "number" goes out as a JSON number when the reader turns that number back into the same
// text ("42", "0.500000"); any other text keeps its tag in the tagged form.
bool NumberAsJson(const std::string& text, Json::Value& json)
{
    const char* end = text.data() + text.size();
    long long integer = 0;
    double real = 0;
    // The integer is tried first, so "42" does not become a real. Both attempts must use up the
    // whole text, and from_chars takes no leading blank or plus sign, so " 5" and "+5" fail here
    // and end up tagged.
    if (auto [rest, error] = std::from_chars(text.data(), end, integer); error == std::errc() && rest == end) {
        json = Json::Value(static_cast<Json::Int64>(integer));
    } else if (auto [rest2, error2] = std::from_chars(text.data(), end, real);
               error2 == std::errc() && rest2 == end && std::isfinite(real)) {
        // The finite test above matters because from_chars also accepts "inf" and "nan", for which
        // JSON has no number.
        json = Json::Value(real);
    } else {
        return false;
    }
    // The real reader decides. "042" parses as 42 but comes back as "42", "0.5" comes back as
    // "0.500000", and "3.000000" comes back as "3" because jsoncpp counts a whole real as an
    // integer; all three are refused and keep their text in the tagged form.
    return FMDataDictionary::DataFromJson(json).GetString() == text;
}

}

Json::Value FMData::ToJsonScalar() const
{
    // A value without content stays without content.
    if (!m_hasValue) {
        return Json::Value(Json::nullValue);
    }
    if (m_type == "string" || m_type == "array" || m_type == "map") {
        return Json::Value(m_value);
    }
    // The setters tag every number "number", so these narrower tags can only have come in through
    // SetType.
    if (m_type == "int" || m_type == "int64") {
        return Json::Value(static_cast<Json::Int64>(GetInt64()));
    }
    if (m_type == "double" || m_type == "float") {
        return Json::Value(GetDouble());
    }
    if (m_type == "bool") {
        return Json::Value(GetBool());
    }
    // A number whose text would not survive the round trip falls through to the tagged form below.
    Json::Value number;
    if (m_type == "number" && NumberAsJson(m_value, number)) {
        return number;
    }
    // Colours, rectangles, dates and every other tag keep it: {"$type": tag, "$value": text}.
    Json::Value tagged(Json::objectValue);
    tagged[kJsonTypeMember] = m_type;
    tagged[kJsonValueMember] = m_value;
    return tagged;
}

namespace {

// The stored form of a scalar: only "string" and "number" have a JSON form that reads back as
// the same tag, so every other tag ("int", "double" and "bool" included) keeps it in the tagged
// form. ToJsonScalar's typed numbers and booleans are for the page, which reads no tags.
Json::Value StoredScalarJson(const FMData& data)
{
    const std::string& type = data.GetType();
    // Presence is tested before the tag. Otherwise a default-constructed value would go out tagged
    // with two empty strings and read back as a value with content.
    if (!data.HasValue()) {
        return Json::Value(Json::nullValue);
    }
    if (type == "string") {
        return Json::Value(data.GetString());
    }
    Json::Value number;
    if (type == "number" && NumberAsJson(data.GetString(), number)) {
        return number;
    }
    Json::Value tagged(Json::objectValue);
    tagged[kJsonTypeMember] = type;
    tagged[kJsonValueMember] = data.GetString();
    return tagged;
}

}

Json::Value FMData::ToJson() const
{
    if (m_type == "map") {
        // A map key "$type" is written as "$$type", and ReadMapMembers takes the extra sign off
        // again; the two must change together.
        Json::Value object(Json::objectValue);
        for (const auto& [key, value] : m_map) {
            // A key that begins with "$" gets one more, so no map reads as a tagged value.
            object[key.empty() || key[0] != '$' ? key : "$" + key] = value.ToJson();
        }
        return object;
    }
    if (m_type == "array") {
        Json::Value array(Json::arrayValue);
        for (const auto& item : m_list) {
            array.append(item.ToJson());
        }
        return array;
    }
    return StoredScalarJson(*this);
}

// The match is strict: exactly two members, both strings. An object with a third member, or with a
// number under "$value", is read as an ordinary map.
bool FMData::IsTaggedJson(const Json::Value& json)
{
    return json.isObject() && json.size() == 2 && json.isMember(kJsonTypeMember) &&
           json[kJsonTypeMember].isString() && json.isMember(kJsonValueMember) && json[kJsonValueMember].isString();
}

// Call it only after IsTaggedJson has answered true, since asString throws for an array or object.
// The constructor sets the tag "string", which SetType then replaces.
FMData FMData::FromTaggedJson(const Json::Value& json)
{
    FMData data(json[kJsonValueMember].asString());
    data.SetType(json[kJsonTypeMember].asString());
    return data;
}

std::string FMData::ToXmlString() const
{
    std::string buffer;
    AppendXml(buffer);
    return buffer;
}

namespace {

// A scalar whose tag or text XML cannot carry as it is goes in Base64, tag and text alike.
bool WrittenInBase64(const FMData& data)
{
    // A collection's text plays no part, because each item inside it makes this choice for itself;
    // only its tag is tested.
    const bool collection = data.GetType() == "array" || data.GetType() == "map";
    return NeedsXmlBase64(data.GetType()) || (!collection && NeedsXmlBase64(data.GetString()));
}

// One flag covers both the tag and the text, as the reader decodes both when it finds the encoding
// attribute.
void AppendTypeAttributes(std::string& buffer, const FMData& data, bool base64)
{
    buffer += " type=\"";
    AppendXmlTextEscaped(buffer, base64 ? Base64Encode(data.GetType()) : data.GetType());
    buffer += '"';
    if (base64) {
        buffer += " encoding=\"base64\"";
    }
}

// A key carries its own encoding mark, independent of its value's, so a plain key can stand beside
// an encoded value.
void AppendKey(std::string& buffer, const std::string& key)
{
    if (NeedsXmlBase64(key)) {
        buffer += "<key encoding=\"base64\">";
        buffer += Base64Encode(key);
    } else {
        buffer += "<key>";
        AppendXmlTextEscaped(buffer, key);
    }
    buffer += "</key>";
}

}

// The text is only escaped here. A caller that wraps a scalar in an element should ask
// NeedsBase64InXml first and pass the answer to the other overload.
void FMData::AppendXml(std::string& buffer) const
{
    AppendXml(buffer, false);
}

// Writes only what goes inside an element; the caller has already written the tag and encoding on
// it. Collections ignore base64 and work it out afresh for each item, recursing once per level of
// nesting.
void FMData::AppendXml(std::string& buffer, bool base64) const
{
    // Keys and type tags are escaped like values, so a key holding "<" or a quote
    // cannot make the stored file unreadable; plain keys are written unchanged.
    if (m_type == "array") {
        buffer += "<Array>";
        for (const auto& item : m_list) {
            // Worked out once and used for both the attributes and the body; if the two disagreed,
            // the reader would decode plain text or keep encoded text as it stands.
            const bool itemBase64 = WrittenInBase64(item);
            buffer += "<ArrayItem";
            AppendTypeAttributes(buffer, item, itemBase64);
            buffer += '>';
            item.AppendXml(buffer, itemBase64);
            buffer += "</ArrayItem>";
        }
        buffer += "</Array>";
        return;
    }
    if (m_type == "map") {
        buffer += "<Map>";
        for (const auto& [key, value] : m_map) {
            buffer += "<MapItem>";
            AppendKey(buffer, key);
            const bool valueBase64 = WrittenInBase64(value);
            buffer += "<value";
            AppendTypeAttributes(buffer, value, valueBase64);
            buffer += '>';
            value.AppendXml(buffer, valueBase64);
            buffer += "</value></MapItem>";
        }
        buffer += "</Map>";
        return;
    }
    // The Base64 alphabet holds none of the characters XML treats as markup, so no escaping
    // follows.
    if (base64) {
        buffer += Base64Encode(m_value);
        return;
    }
    AppendXmlTextEscaped(buffer, m_value);
}

// FMDataDictionary::ToXml builds its own elements and asks here, so values at the top level follow
// the same rule as nested ones.
bool FMData::NeedsBase64InXml() const
{
    return WrittenInBase64(*this);
}

}
