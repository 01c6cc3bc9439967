#pragma once

#include <cstddef>
#include <string>

namespace FMLibrary {

class FMData;
class FMXmlElement;
class Guid;
struct FMColor;

// A named node of the XML tree holding its value as unescaped text. Typed values are
// stored in the fixed text forms of stored values (six decimals for floats, "1"/"0"
// for booleans, four blank-separated numbers for colours), independent of the locale.
class FMXmlNode {
public:
    explicit FMXmlNode(std::string name);
    template <typename Value>
    FMXmlNode(std::string name, const Value& value) : m_name(std::move(name))
    {
        SetValue(value);
    }
    FMXmlNode(const FMXmlNode&) = delete;
    FMXmlNode& operator=(const FMXmlNode&) = delete;
    virtual ~FMXmlNode();

    // Nodes are carved from shared chunks: a parsed document has hundreds of thousands of
    // them, and the general allocator made building and freeing trees dominate parsing.
    // A chunk is released once every node carved from it is gone.
    static void* operator new(size_t size);
    static void operator delete(void* node, size_t size) noexcept;

    // The node and what it holds as text, at the given depth of tabs.
    virtual std::string ToString(int indent) const = 0;

    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }

    void SetValue(const std::string& value) { m_value = value; }
    void SetValue(std::string&& value) { m_value = std::move(value); }
    void SetValue(const char* value);
    void SetValue(int value);
    void SetValue(unsigned int value);
    void SetValue(long value);
    void SetValue(unsigned long value);
    void SetValue(long long value);
    void SetValue(unsigned long long value);
    void SetValue(float value);
    void SetValue(double value);
    void SetValue(bool value);
    void SetValue(const FMColor& value);
    // Only the text is stored; the type tag is not.
    void SetValue(const FMData& value);
    void SetValue(const Guid& value);

    const std::string& GetValue() const { return m_value; }
    const std::string& GetString() const { return m_value; }
    // The getters never throw: text that is no number gives 0 (false, black); a number
    // at the start of the text is read and the rest ignored.
    int GetInt() const;
    unsigned int GetUInt() const;
    long long GetInt64() const;
    unsigned long long GetUInt64() const;
    float GetFloat() const;
    // Read in double precision: a stored timestamp such as 63460972800 comes back exactly.
    double GetDouble() const;
    bool GetBool() const;
    FMColor GetColor() const;
    // A value tagged "string".
    FMData GetData() const;
    Guid GetGuid() const;

    // A raw value is markup already and is written without escaping.
    bool IsRaw() const { return m_raw; }
    void SetRaw(bool raw) { m_raw = raw; }
    std::string GetEscapedValue() const;
    void AppendEscapedValue(std::string& buffer) const;

    FMXmlElement* GetParent() const { return m_parent; }
    void SetParent(FMXmlElement* parent) { m_parent = parent; }

private:
    FMXmlElement* m_parent = nullptr;
    std::string m_name;
    std::string m_value;
    bool m_raw = false;
};

}
