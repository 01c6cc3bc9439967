/*
 * Stores typed values under text keys, tells observers about changes, and moves the whole set to
 * and from XML and JSON. XML reading goes from ReadKeyedItems to ReadTypedElement, which calls
 * ArrayFromXml or MapFromXml for collections and so comes back to itself for nested items;
 * DataFromJson recurses in the same way. Both readers merge straight into the values, past
 * SetValue, which is why they send no notice. The defaults are a separate map that neither written
 * form includes.
 */
#include "Library/FMDataDictionary.h"

#include <json/value.h>

#include "Library/FMDataNumberText.h"
#include "Library/FMXmlDocument.h"
#include "Library/FMStringUtilities.h"
#include "Library/FMXmlAttribute.h"
#include "Library/FMXmlElement.h"
#include "Library/FMXmlEscape.h"
#include "Library/ErrorReport.h"

namespace FMLibrary {

namespace {

// Without the attribute, or with any other value in it, the element is read as plain text.
bool IsBase64(const FMXmlElement& element)
{
    const FMXmlAttribute* encoding = element.GetAttribute(kXmlBase64Attribute);
    return encoding && encoding->GetValue() == kXmlBase64;
}

// The text of a "key" element, or of a scalar's element; Base64 where the writer used it.
std::string TextOf(const FMXmlNode& element, bool base64)
{
    return base64 ? Base64Decode(element.GetValue()) : element.GetValue();
}

// The type tag of a "value" or "ArrayItem" element; an element without one is read
// as text rather than dropped, so no stored text is lost.
std::string TypeOf(const FMXmlElement& element, bool base64)
{
    const FMXmlAttribute* type = element.GetAttribute("type");
    return type ? TextOf(*type, base64) : std::string("string");
}

// For a collection the encoding flag affects only the tag, since nested items carry their own. The
// scalar is built first, which tags it "string", and then given the tag from the file, even one
// this program does not know.
FMData ReadTypedElement(const FMXmlElement& element)
{
    const bool base64 = IsBase64(element);
    const std::string type = TypeOf(element, base64);
    if (type == "array") {
        return FMDataDictionary::ArrayFromXml(element);
    }
    if (type == "map") {
        return FMDataDictionary::MapFromXml(element);
    }
    FMData data(TextOf(element, base64));
    data.SetType(type);
    return data;
}

// The "key"/"value" items of a dictionary or map element; an item missing either is skipped.
void ReadKeyedItems(const FMXmlElement& parent, const std::string& itemName, FMData::Map& values)
{
    // When a key occurs twice the later item wins, and an entry already in the map under that key
    // is overwritten.
    for (const FMXmlElement* item : parent.GetChildren(itemName)) {
        const FMXmlElement* key = item->GetChild("key");
        const FMXmlElement* value = item->GetChild("value");
        if (!key || !value) {
            continue;
        }
        values[TextOf(*key, IsBase64(*key))] = ReadTypedElement(*value);
    }
}

// Used for the dictionary's own members, whose names are taken unchanged because
// FMDataDictionary::ToJson adds no "$" to them. Nested maps go through ReadMapMembers instead.
void ReadJsonMembers(const Json::Value& object, FMData::Map& values)
{
    for (auto member = object.begin(); member != object.end(); ++member) {
        values[member.name()] = FMDataDictionary::DataFromJson(*member);
    }
}

// A map's member names as the writer had them: one "$" less on a name that begins with two.
void ReadMapMembers(const Json::Value& object, FMData::Map& values)
{
    for (auto member = object.begin(); member != object.end(); ++member) {
        const std::string name = member.name();
        // Searching backwards from position 0 makes rfind a test for the prefix. "$$type" becomes
        // "$type", while "$x" with a single sign stays as it is.
        values[name.rfind("$$", 0) == 0 ? name.substr(1) : name] = FMDataDictionary::DataFromJson(*member);
    }
}

}

FMDataDictionary::FMDataDictionary() = default;

FMDataDictionary::FMDataDictionary(const FMXmlElement& element)
{
    FromXml(element);
}

// The observable base starts the copy without observers.
FMDataDictionary::FMDataDictionary(const FMDataDictionary& other)
    : FMObservable(other), m_values(other.m_values), m_defaults(other.m_defaults)
{
}

FMDataDictionary& FMDataDictionary::operator=(const FMDataDictionary& other)
{
    // Assigning a dictionary to itself changes nothing and sends no notice.
    if (this == &other) {
        return *this;
    }
    // Observers stay with this dictionary and learn that its values were replaced.
    m_values = other.m_values;
    m_defaults = other.m_defaults;
    // Sent after both maps are replaced, so an observer that reads back sees the new values
    // together with the new defaults.
    NotifyObservers(FMDataDictionaryKeyValues);
    return *this;
}

FMDataDictionary::~FMDataDictionary() = default;

FMData FMDataDictionary::GetValue(const std::string& key) const
{
    auto found = m_values.find(key);
    return found == m_values.end() ? FMData() : found->second;
}

bool FMDataDictionary::HasValue(const std::string& key) const
{
    return m_values.count(key) != 0;
}

void FMDataDictionary::SetValue(const FMData& value, const std::string& key)
{
    // Stored before the notice, so an observer that calls GetValue gets the new value.
    m_values[key] = value;
    NotifyObservers(FMDataDictionaryKeyValues);
}

void FMDataDictionary::SetValues(const FMDataDictionary& other)
{
    // A copy first, so that setting a dictionary's values from itself is safe.
    const Values values = other.m_values;
    // Entries are applied in key order with a notice after each, so an observer told of an early
    // key still sees the old values of later ones.
    for (const auto& [key, value] : values) {
        SetValue(value, key);
    }
}

void FMDataDictionary::SetDefault(const FMData& value, const std::string& key)
{
    // The default goes in first, so it is already there when SetValue notifies. A stored value is
    // kept: a default of 5 for a key that holds 7 leaves the 7.
    m_defaults[key] = value;
    if (!HasValue(key)) {
        SetValue(value, key);
    }
}

bool FMDataDictionary::HasDefault(const std::string& key) const
{
    return m_defaults.count(key) != 0;
}

void FMDataDictionary::ResetToDefault(const std::string& key)
{
    auto found = m_defaults.find(key);
    if (found != m_defaults.end()) {
        m_values[key] = found->second;
        return;
    }
    // The notice goes out even when the key held no value.
    m_values.erase(key);
    NotifyObservers(FMDataDictionaryKeyValues);
}

void FMDataDictionary::ResetAllToDefaults()
{
    // Values without a default disappear: with a=1 and b=2 stored and only a=0 as default, a=0 is
    // all that remains.
    m_values = m_defaults;
    NotifyObservers(FMDataDictionaryKeyValues);
}

void FMDataDictionary::FromXml(const FMXmlElement& element)
{
    ReadKeyedItems(element, "DictionaryItem", m_values);
}

void FMDataDictionary::ToXml(FMXmlElement& element) const
{
    // Cleared first, so that writing twice into one element does not leave the earlier items
    // beside the new ones.
    element.RemoveAllChildren();
    element.RemoveAllAttributes();
    // The map is sorted by key, so equal contents give the items in the same order whatever order
    // they were set in.
    for (const auto& [key, data] : m_values) {
        FMXmlElement* item = element.AddChild("DictionaryItem");
        // What XML cannot carry as it is (control characters, broken UTF-8, only blanks)
        // goes in Base64, so every stored byte reads back.
        if (NeedsXmlBase64(key)) {
            item->AddChild("key", Base64Encode(key))->AddAttribute(kXmlBase64Attribute, kXmlBase64);
        } else {
            item->AddChild("key", key);
        }
        FMXmlElement* value = item->AddChild("value");
        // The same answer has to steer the tag, the encoding attribute and the text, because the
        // reader looks at the attribute alone to decode both others.
        const bool base64 = data.NeedsBase64InXml();
        value->AddAttribute("type", base64 ? Base64Encode(data.GetType()) : data.GetType());
        if (base64) {
            value->AddAttribute(kXmlBase64Attribute, kXmlBase64);
        }
        // ToXmlString has already escaped the texts inside the collection, so its result is set as
        // raw markup. Here the encoding attribute speaks only for the tag.
        if (data.GetType() == "array" || data.GetType() == "map") {
            value->SetValue(data.ToXmlString());
            value->SetRaw(true);
        } else {
            value->SetValue(base64 ? Base64Encode(data.GetString()) : data.GetString());
        }
    }
}

void FMDataDictionary::FromJson(const Json::Value& json)
{
    if (json.isObject()) {
        ReadJsonMembers(json, m_values);
        return;
    }
    // An array's positions become keys: ["a", "b"] gives "0" and "1". They sort as text, so "10"
    // comes before "2". Any other kind of JSON leaves the values as they are.
    if (json.isArray()) {
        for (Json::ArrayIndex index = 0; index < json.size(); ++index) {
            m_values[NumberText::FromUInt64(index)] = DataFromJson(json[index]);
        }
    }
}

// The result is an object even for a dictionary filled from an array; its members are then named
// "0", "1" and so on.
Json::Value FMDataDictionary::ToJson() const
{
    Json::Value object(Json::objectValue);
    for (const auto& [key, value] : m_values) {
        object[key] = value.ToJson();
    }
    return object;
}

bool FMDataDictionary::ReadFile(const std::string& path)
{
    ErrorReport error;
    auto document = FMXmlDocument::LoadFile(path, error);
    // The root's name is not checked, and a root without items still counts as success.
    if (!document || error.code != 0 || !document->GetRoot()) {
        return false;
    }
    FromXml(*document->GetRoot());
    return true;
}

bool FMDataDictionary::WriteFile(const std::string& path) const
{
    auto root = FMXmlElement::Create("Dictionary");
    // The root is filled before it is moved into the document, as the local pointer must not be
    // used afterwards.
    ToXml(*root);
    FMXmlDocument document(std::move(root));
    ErrorReport error;
    return document.SaveFile(path, error) && error.code == 0;
}

FMData FMDataDictionary::DataFromJson(const Json::Value& json)
{
    // Only type tests and conversions that cannot throw for the tested type are used,
    // so no jsoncpp exception leaves the reader.
    if (json.isArray()) {
        return ArrayFromJson(json);
    }
    // This test has to come before the one for objects, because a tagged value is an object too
    // and would otherwise be read as a map with two entries.
    if (FMData::IsTaggedJson(json)) {
        return FMData::FromTaggedJson(json);
    }
    if (json.isObject()) {
        return MapFromJson(json);
    }
    // Integers are numeric as well, so they are taken first; as a double, 42 would be stored as
    // "42.000000" in place of "42".
    if (json.isInt64()) {
        return FMData(static_cast<long long>(json.asInt64()));
    }
    if (json.isNumeric()) {
        return FMData(json.asDouble());
    }
    if (json.isBool()) {
        return FMData(json.asBool());
    }
    if (json.isString()) {
        return FMData(json.asString());
    }
    // Null is the form of a value without content.
    return FMData();
}

// Anything but an array gives an empty list that is tagged "array" and counts as present, unlike
// the value without content that null gives.
FMData FMDataDictionary::ArrayFromJson(const Json::Value& json)
{
    FMData::List items;
    if (json.isArray()) {
        items.reserve(json.size());
        for (Json::ArrayIndex index = 0; index < json.size(); ++index) {
            items.push_back(DataFromJson(json[index]));
        }
    }
    return FMData(items);
}

FMData FMDataDictionary::MapFromJson(const Json::Value& json)
{
    FMData::Map members;
    if (json.isObject()) {
        ReadMapMembers(json, members);
    }
    return FMData(members);
}

FMData FMDataDictionary::ArrayFromXml(const FMXmlElement& element)
{
    FMData::List items;
    // The items sit one level down, inside an "Array" child. Without that child the result is an
    // empty list, still tagged "array".
    if (const FMXmlElement* array = element.GetChild("Array")) {
        for (const FMXmlElement* item : array->GetChildren("ArrayItem")) {
            items.push_back(ReadTypedElement(*item));
        }
    }
    return FMData(items);
}

FMData FMDataDictionary::MapFromXml(const FMXmlElement& element)
{
    FMData::Map members;
    if (const FMXmlElement* map = element.GetChild("Map")) {
        ReadKeyedItems(*map, "MapItem", members);
    }
    return FMData(members);
}

// The caller owns the dictionary, which is a copy: later changes to it reach the element only
// through SetDataDictionary.
std::unique_ptr<FMDataDictionary> FMXmlElement::GetDataDictionary() const
{
    return std::make_unique<FMDataDictionary>(*this);
}

// The element's own attributes are removed along with its children, so any that are to stay must
// be added after this call.
void FMXmlElement::SetDataDictionary(const FMDataDictionary& dictionary)
{
    dictionary.ToXml(*this);
}

}
