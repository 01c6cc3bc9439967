#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Library/FMXmlAttribute.h"
#include "Library/FMXmlNode.h"

struct ErrorReport;

namespace tinyxml2 {
class XMLElement;
}

namespace FMLibrary {

class FMDataDictionary;

// An element of the XML tree: owns its child elements and attributes, both kept in
// document order. Names may repeat; look-ups by name take the first match.
class FMXmlElement : public FMXmlNode {
public:
    using Owned = std::unique_ptr<FMXmlElement>;
    using OwnedList = std::vector<Owned>;
    using AttributeList = std::vector<std::unique_ptr<FMXmlAttribute>>;

    using FMXmlNode::FMXmlNode;
    FMXmlElement(std::string name, OwnedList children);
    // Builds the subtree of a parsed element: the value is its first child node when
    // that is text; later text, comments and instructions are dropped.
    explicit FMXmlElement(const tinyxml2::XMLElement& element);
    ~FMXmlElement() override;

    template <typename... Value>
    static Owned Create(std::string name, const Value&... value)
    {
        return std::make_unique<FMXmlElement>(std::move(name), value...);
    }

    // Reads one element with its attributes and children from text that has no XML
    // declaration, consuming it from the front. Null with code 1 and a message when the
    // text is not such an element.
    static Owned Parse(std::string& text, ErrorReport& error);

    // Children. Each added child's parent becomes this element.
    FMXmlElement* AddChild(Owned child);
    template <typename... Value>
    FMXmlElement* AddChild(std::string name, const Value&... value)
    {
        return AddChild(Create(std::move(name), value...));
    }
    // Inserts before the child at the index; an index outside 0..count appends.
    FMXmlElement* InsertChild(Owned child, int index);
    // Hands a child back to the caller; empty when the element is not a child.
    Owned RemoveChild(FMXmlElement* child);
    void RemoveAllChildren();
    void SetChildren(OwnedList children);
    void AddChildren(OwnedList children);
    FMXmlElement* GetChild(const std::string& name) const;
    std::vector<FMXmlElement*> GetChildren(const std::string& name) const;
    FMXmlElement* GetOrAddChild(const std::string& name);
    const OwnedList& GetChildren() const { return m_children; }
    size_t GetChildCount() const { return m_children.size(); }

    // Attributes. Adding never replaces an attribute of the same name.
    FMXmlAttribute* AddAttribute(std::unique_ptr<FMXmlAttribute> attribute);
    template <typename... Value>
    FMXmlAttribute* AddAttribute(std::string name, const Value&... value)
    {
        return AddAttribute(FMXmlAttribute::Create(std::move(name), value...));
    }
    FMXmlAttribute* GetAttribute(const std::string& name) const;
    FMXmlAttribute* GetOrAddAttribute(const std::string& name);
    void RemoveAttribute(const FMXmlAttribute* attribute);
    void RemoveAttribute(const std::string& name);
    void RemoveAllAttributes();
    void SetAttributes(AttributeList attributes);
    void AddAttributes(AttributeList attributes);
    const AttributeList& GetAttributes() const { return m_attributes; }

    // The data dictionary form: a new dictionary read from this element, or this
    // element's children replaced by the dictionary's items.
    std::unique_ptr<FMDataDictionary> GetDataDictionary() const;
    void SetDataDictionary(const FMDataDictionary& dictionary);

    // One tab per level, explicit closing tags, the value right after the opening tag,
    // a line feed after it only when children follow.
    std::string ToString(int indent) const override;
    // Appends the same text to one buffer, so deep trees are not copied per level.
    void AppendTo(std::string& buffer, int indent) const;

private:
    OwnedList m_children;
    AttributeList m_attributes;
};

}
