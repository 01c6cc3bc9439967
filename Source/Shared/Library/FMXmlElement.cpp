#include "Library/FMXmlElement.h"

#include <algorithm>
#include <cstddef>

#include <tinyxml2.h>

#include "Library/FMXmlEscape.h"

namespace FMLibrary {

FMXmlElement::FMXmlElement(std::string name, OwnedList children) : FMXmlNode(std::move(name))
{
    SetChildren(std::move(children));
}

namespace {

std::string ParsedText(const char* text, bool clean)
{
    if (!clean) {
        return CleanParsedXmlText(text);
    }
    return text ? std::string(text) : std::string();
}

}

FMXmlElement::FMXmlElement(const tinyxml2::XMLElement& element, bool textsAreClean)
    : FMXmlNode(ParsedText(element.Name(), textsAreClean))
{
    const tinyxml2::XMLNode* first = element.FirstChild();
    const bool leadingText = first && first->ToText();
    if (leadingText) {
        SetValue(ParsedText(first->Value(), textsAreClean));
    }
    // Sized once from the number of nodes (an element holds few that are not elements),
    // with a leading text left out, so a leaf allocates no list.
    size_t nodes = 0;
    for (const tinyxml2::XMLNode* node = first; node; node = node->NextSibling()) {
        ++nodes;
    }
    m_children.reserve(leadingText ? nodes - 1 : nodes);
    for (const tinyxml2::XMLNode* node = first; node; node = node->NextSibling()) {
        if (const tinyxml2::XMLElement* child = node->ToElement()) {
            AddChild(std::make_unique<FMXmlElement>(*child, textsAreClean));
        }
    }
    for (const tinyxml2::XMLAttribute* attribute = element.FirstAttribute(); attribute;
         attribute = attribute->Next()) {
        auto added = std::make_unique<FMXmlAttribute>(ParsedText(attribute->Name(), textsAreClean));
        added->SetValue(ParsedText(attribute->Value(), textsAreClean));
        AddAttribute(std::move(added));
    }
}

namespace {

// Children already taken whose element is still being read, the deepest element's last: each
// element's list is then made once at its final size, and a long list is not grown and
// copied step by step. Kept per thread, so its room is reused by every later document.
thread_local FMXmlElement::OwnedList t_takenChildren;

// Gives the pending children back to the list as it was on entry, also when reading fails.
struct TakenChildrenMark {
    size_t size = t_takenChildren.size();
    ~TakenChildrenMark() { t_takenChildren.resize(size); }
};

}

FMXmlElement::Owned FMXmlElement::TakeParsed(tinyxml2::XMLElement& element, bool textsAreClean)
{
    const TakenChildrenMark mark;
    auto taken = std::make_unique<FMXmlElement>(ParsedText(element.Name(), textsAreClean));
    tinyxml2::XMLNode* node = element.FirstChild();
    if (node && node->ToText()) {
        taken->SetValue(ParsedText(node->Value(), textsAreClean));
        tinyxml2::XMLNode* next = node->NextSibling();
        element.DeleteChild(node);
        node = next;
    }
    // The parsed tree is far larger than the caches: the next sibling is fetched while this
    // one is read.
    while (node) {
        tinyxml2::XMLNode* next = node->NextSibling();
        if (next) {
            __builtin_prefetch(next);
        }
        if (tinyxml2::XMLElement* child = node->ToElement()) {
            t_takenChildren.push_back(TakeParsed(*child, textsAreClean));
        }
        element.DeleteChild(node);
        node = next;
    }
    if (t_takenChildren.size() > mark.size) {
        const auto first = t_takenChildren.begin() + static_cast<std::ptrdiff_t>(mark.size);
        taken->m_children.reserve(static_cast<size_t>(t_takenChildren.end() - first));
        for (auto child = first; child != t_takenChildren.end(); ++child) {
            (*child)->SetParent(taken.get());
            taken->m_children.push_back(std::move(*child));
        }
    }
    for (const tinyxml2::XMLAttribute* attribute = element.FirstAttribute(); attribute;
         attribute = attribute->Next()) {
        auto added = std::make_unique<FMXmlAttribute>(ParsedText(attribute->Name(), textsAreClean));
        added->SetValue(ParsedText(attribute->Value(), textsAreClean));
        taken->AddAttribute(std::move(added));
    }
    return taken;
}

// Children and attributes go with the element, so their parent links need no clearing.
FMXmlElement::~FMXmlElement() = default;

FMXmlElement* FMXmlElement::AddChild(Owned child)
{
    if (!child) {
        return nullptr;
    }
    child->SetParent(this);
    m_children.push_back(std::move(child));
    return m_children.back().get();
}

FMXmlElement* FMXmlElement::InsertChild(Owned child, int index)
{
    if (!child) {
        return nullptr;
    }
    if (index < 0 || static_cast<size_t>(index) > m_children.size()) {
        return AddChild(std::move(child));
    }
    child->SetParent(this);
    auto inserted = m_children.insert(m_children.begin() + index, std::move(child));
    return inserted->get();
}

FMXmlElement::Owned FMXmlElement::RemoveChild(FMXmlElement* child)
{
    auto found = std::find_if(m_children.begin(), m_children.end(),
                              [child](const Owned& owned) { return owned.get() == child; });
    if (found == m_children.end()) {
        return nullptr;
    }
    Owned removed = std::move(*found);
    m_children.erase(found);
    removed->SetParent(nullptr);
    return removed;
}

void FMXmlElement::RemoveAllChildren()
{
    for (auto& child : m_children) {
        child->SetParent(nullptr);
    }
    m_children.clear();
}

void FMXmlElement::SetChildren(OwnedList children)
{
    RemoveAllChildren();
    AddChildren(std::move(children));
}

void FMXmlElement::AddChildren(OwnedList children)
{
    m_children.reserve(m_children.size() + children.size());
    for (auto& child : children) {
        AddChild(std::move(child));
    }
}

std::vector<FMXmlElement*> FMXmlElement::GetChildren(std::string_view name) const
{
    std::vector<FMXmlElement*> found;
    for (const auto& child : m_children) {
        if (child->GetName() == name) {
            found.push_back(child.get());
        }
    }
    return found;
}

FMXmlElement* FMXmlElement::GetOrAddChild(const std::string& name)
{
    if (FMXmlElement* child = GetChild(name)) {
        return child;
    }
    return AddChild(name);
}

FMXmlAttribute* FMXmlElement::AddAttribute(std::unique_ptr<FMXmlAttribute> attribute)
{
    if (!attribute) {
        return nullptr;
    }
    attribute->SetParent(this);
    m_attributes.push_back(std::move(attribute));
    return m_attributes.back().get();
}

FMXmlAttribute* FMXmlElement::GetOrAddAttribute(const std::string& name)
{
    if (FMXmlAttribute* attribute = GetAttribute(name)) {
        return attribute;
    }
    return AddAttribute(name);
}

void FMXmlElement::RemoveAttribute(const FMXmlAttribute* attribute)
{
    auto found = std::find_if(m_attributes.begin(), m_attributes.end(),
                              [attribute](const auto& owned) { return owned.get() == attribute; });
    if (found == m_attributes.end()) {
        return;
    }
    (*found)->SetParent(nullptr);
    m_attributes.erase(found);
}

void FMXmlElement::RemoveAttribute(const std::string& name)
{
    RemoveAttribute(GetAttribute(name));
}

void FMXmlElement::RemoveAllAttributes()
{
    for (auto& attribute : m_attributes) {
        attribute->SetParent(nullptr);
    }
    m_attributes.clear();
}

void FMXmlElement::SetAttributes(AttributeList attributes)
{
    RemoveAllAttributes();
    AddAttributes(std::move(attributes));
}

void FMXmlElement::AddAttributes(AttributeList attributes)
{
    for (auto& attribute : attributes) {
        AddAttribute(std::move(attribute));
    }
}

std::string FMXmlElement::ToString(int indent) const
{
    std::string buffer;
    AppendTo(buffer, indent);
    return buffer;
}

void FMXmlElement::AppendTo(std::string& buffer, int indent) const
{
    const size_t tabs = indent > 0 ? static_cast<size_t>(indent) : 0;
    buffer.append(tabs, '\t');
    buffer += '<';
    buffer += GetName();
    for (const auto& attribute : m_attributes) {
        buffer += ' ';
        attribute->AppendTo(buffer);
    }
    buffer += '>';
    AppendEscapedValue(buffer);
    if (!m_children.empty()) {
        buffer += '\n';
        for (const auto& child : m_children) {
            child->AppendTo(buffer, indent + 1);
        }
        buffer.append(tabs, '\t');
    }
    buffer += "</";
    buffer += GetName();
    buffer += ">\n";
}

}
