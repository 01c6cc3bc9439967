#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Library/FMXmlAttribute.h"
#include "Library/FMXmlMarkup.h"
#include "Library/FMXmlNode.h"

struct ErrorReport;

namespace tinyxml2 {
class XMLElement;
class XMLNode;
}

namespace FMLibrary {

class FMDataDictionary;

// An element of the XML tree: owns its child elements and attributes, both kept in
// document order. Names may repeat; look-ups by name take the first match.
//
// The value is the element's first child node when that is text. Whatever else a parsed element
// held (text beside child elements, comments, CDATA sections, instructions) is kept as read and
// written back in its place, the content before the first child element as long as the value is
// the one read, so an element nobody changed is written as it was read. What follows a child
// element travels with that child.
class FMXmlElement : public FMXmlNode {
public:
    using Owned = std::unique_ptr<FMXmlElement>;
    using OwnedList = std::vector<Owned>;
    using AttributeList = std::vector<std::unique_ptr<FMXmlAttribute>>;

    using FMXmlNode::FMXmlNode;
    FMXmlElement(std::string name, OwnedList children);
    ~FMXmlElement() override;

    // What taking the texts of a parsed document found: whether resolving a reference had to
    // repair one, and the first reference to an entity the tree cannot resolve ("&name;").
    struct ParsedTexts {
        bool repaired = false;
        std::string unknownEntity;
    };
    // Builds the subtree of a parsed element, freeing each parsed node once it is read, while
    // it is still in the cache, so the parsed document is not walked a second time to free it.
    static Owned TakeParsed(tinyxml2::XMLElement& element, ParsedTexts& texts);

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
    // Inline and by view: readers look children up by literal names, many times per record.
    FMXmlElement* GetChild(std::string_view name) const
    {
        for (const auto& child : m_children) {
            if (child->GetName() == name) {
                return child.get();
            }
        }
        return nullptr;
    }
    // The first child of each name, found in one walk over the children (null where none has
    // the name), for readers that look up many names per element. A name is tried first where
    // the last match left off, so children in the order the names are listed match at once.
    template <size_t N>
    void FindChildren(const std::string_view (&names)[N], const FMXmlElement* (&found)[N]) const
    {
        for (const FMXmlElement*& child : found) {
            child = nullptr;
        }
        size_t next = 0;
        for (const auto& child : m_children) {
            const std::string& name = child->GetName();
            size_t at = next;
            for (size_t tried = 0; tried < N; ++tried) {
                if (names[at] == name) {
                    if (!found[at]) {
                        found[at] = child.get();
                    }
                    next = at + 1 < N ? at + 1 : 0;
                    break;
                }
                at = at + 1 < N ? at + 1 : 0;
            }
        }
    }
    std::vector<FMXmlElement*> GetChildren(std::string_view name) const;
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
    FMXmlAttribute* GetAttribute(std::string_view name) const
    {
        for (const auto& attribute : m_attributes) {
            if (attribute->GetName() == name) {
                return attribute.get();
            }
        }
        return nullptr;
    }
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

    // One tab per level, explicit closing tags, the value right after the opening tag, a line
    // feed after it only when children follow; markup kept as read goes back without a line
    // break beside its text, which would join it.
    std::string ToString(int indent) const override;
    // Appends the same text to one buffer, so deep trees are not copied per level.
    void AppendTo(std::string& buffer, int indent) const;

private:
    friend class FMXmlDocument;

    // Markup kept as read: the content before the first child element where it was more than
    // the one text of the value, and what stood after this element up to the next child
    // element of its parent (or the parent's end).
    struct Kept {
        FMXmlMarkupList content;
        FMXmlMarkupList after;
    };
    Kept& Keep();
    // A parsed node other than an element, as the tree keeps it.
    static FMXmlMarkup ParsedMarkup(const tinyxml2::XMLNode& node, ParsedTexts& texts);
    // The element from its opening to its closing tag, without indentation before or a line
    // feed after it.
    void AppendElement(std::string& buffer, int indent) const;
    // Writes the value, or the kept content while its text is still the value. True when what
    // it wrote stands as read, with no line break of the layout after it.
    bool AppendContent(std::string& buffer) const;
    // Writes the markup kept after the element; true when there was some.
    bool AppendAfter(std::string& buffer) const;
    bool KeptContentIsValue() const;

    OwnedList m_children;
    AttributeList m_attributes;
    std::unique_ptr<Kept> m_kept;
};

}
