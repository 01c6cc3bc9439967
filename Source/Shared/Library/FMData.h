#pragma once

#include <map>
#include <string>
#include <vector>

namespace Json {
class Value;
}

namespace FMLibrary {

struct FMColor;
class DateTimeStamp;

// A rectangle of four doubles; only the order of the four matters to stored text.
struct FMRect {
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
};

// A dynamically typed value: every scalar is kept as its text in one fixed form,
// with a type tag ("string", "number", "color", "rect", "nsdate", "array", "map").
// Lists and maps of further values make it a tree. Number text never depends on the
// process locale.
class FMData {
public:
    using List = std::vector<FMData>;
    using Map = std::map<std::string, FMData>;

    // No value, empty tag.
    FMData();
    FMData(const std::string& text);
    FMData(const char* text);
    FMData(int value);
    FMData(unsigned int value);
    FMData(long value);
    FMData(unsigned long value);
    FMData(long long value);
    FMData(unsigned long long value);
    FMData(double value);
    FMData(float value);
    FMData(bool value);
    FMData(const FMColor& color);
    FMData(const FMRect& rect);
    FMData(const DateTimeStamp& stamp);
    FMData(const List& list);
    FMData(const Map& map);

    FMData(const FMData& other);
    FMData(FMData&& other) noexcept;
    FMData& operator=(const FMData& other);
    FMData& operator=(FMData&& other) noexcept;
    virtual ~FMData();

    // Each replaces the value text and the tag and marks the value as present; the
    // text overloads leave the list and the map as they are.
    void SetValue(const std::string& text);
    void SetValue(const char* text);
    void SetValue(int value);
    void SetValue(unsigned int value);
    void SetValue(long value);
    void SetValue(unsigned long value);
    void SetValue(long long value);
    void SetValue(unsigned long long value);
    void SetValue(double value);
    void SetValue(float value);
    void SetValue(bool value);
    void SetValue(const FMColor& color);
    void SetValue(const FMRect& rect);
    void SetValue(const DateTimeStamp& stamp);
    void SetValue(const List& list);
    void SetValue(const Map& map);

    // Replaces the tag only; readers use it to keep the tag a file named.
    void SetType(const std::string& type);

    const std::string& GetString() const { return m_value; }
    const std::string& GetValue() const { return m_value; }
    const std::string& GetType() const { return m_type; }
    bool HasValue() const { return m_hasValue; }

    // The numeric getters never throw: text that is no number gives 0; a number at
    // the start of the text is read and the rest ignored ("12px" gives 12).
    int GetInt() const;
    unsigned int GetUInt() const;
    long long GetInt64() const;
    unsigned long long GetUInt64() const;
    float GetFloat() const;
    double GetDouble() const;
    bool GetBool() const;
    FMColor GetColor() const;
    FMRect GetRect() const;
    // Lets the stamp's exception through for text that is no date.
    DateTimeStamp GetDate() const;
    const List& GetArray() const { return m_list; }
    const Map& GetMap() const { return m_map; }

    // Compares the value texts only: tags, lists and maps take no part.
    bool operator==(const FMData& other) const { return m_value == other.m_value; }
    bool operator!=(const FMData& other) const { return !(*this == other); }

    // Keeps every tag: "string" as a JSON string, "number" as a JSON number where that reads
    // back to the same text, a value without content as null, lists and maps as arrays and
    // objects (a key that begins with "$" gets one more), anything else as
    // {"$type": tag, "$value": text}.
    Json::Value ToJson() const;
    // The page's scalar form, which drops tags: "int" and "int64" give a JSON integer, "double"
    // and "float" a real, "bool" a boolean; a list or map gives the JSON string of its empty text.
    Json::Value ToJsonScalar() const;
    // The {"$type", "$value"} form that ToJson gives a tagged scalar, and its reading.
    static bool IsTaggedJson(const Json::Value& json);
    static FMData FromTaggedJson(const Json::Value& json);
    // The markup used inside data dictionaries: <Array>, <Map> or the escaped text.
    std::string ToXmlString() const;
    // Appends the markup to the buffer, so nested values are not copied per level.
    void AppendXml(std::string& buffer) const;
    // With base64, a scalar's text is written in Base64 (its element says so).
    void AppendXml(std::string& buffer, bool base64) const;
    // True when XML cannot carry the tag or the scalar text as they are: the writers then
    // put both in Base64 and mark the element with encoding="base64".
    bool NeedsBase64InXml() const;

private:
    void SetScalar(std::string text, const char* type);

    std::string m_value;
    std::string m_type;
    bool m_hasValue = false;
    List m_list;
    Map m_map;
};

}
