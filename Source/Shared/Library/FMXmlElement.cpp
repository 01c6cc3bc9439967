#include "Library/FMXmlElement.h"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <utility>

#include <tinyxml2.h>

#include "Library/FMXmlEscape.h"

namespace FMLibrary {

FMXmlElement::FMXmlElement(std::string name, OwnedList children) : FMXmlNode(std::move(name))
{
    SetChildren(std::move(children));
}

namespace {

// The library leaves references as written (its own resolving garbles an undeclared entity
// after a resolved one); without one, a text is a piece of the clean document as it stands.
std::string ParsedText(const char* text, FMXmlElement::ParsedTexts& texts)
{
    const std::string_view parsed = text ? std::string_view(text) : std::string_view();
    if (parsed.find('&') == std::string_view::npos) {
        return std::string(parsed);
    }
    return ResolveXmlReferences(parsed, texts.repaired, texts.unknownEntity);
}

}

// Only text has references to resolve; the other kinds are pieces of the document as written.
FMXmlMarkup FMXmlElement::ParsedMarkup(const tinyxml2::XMLNode& node, ParsedTexts& texts)
{
    if (const tinyxml2::XMLText* text = node.ToText()) {
        if (text->CData()) {
            return {FMXmlMarkup::Kind::CData, text->Value()};
        }
        return {FMXmlMarkup::Kind::Text, ParsedText(text->Value(), texts)};
    }
    if (node.ToComment()) {
        return {FMXmlMarkup::Kind::Comment, node.Value()};
    }
    if (node.ToDeclaration()) {
        return {FMXmlMarkup::Kind::Instruction, node.Value()};
    }
    return {FMXmlMarkup::Kind::Declaration, node.Value()};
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

FMXmlElement::Kept& FMXmlElement::Keep()
{
    if (!m_kept) {
        m_kept = std::make_unique<Kept>();
    }
    return *m_kept;
}

FMXmlElement::Owned FMXmlElement::TakeParsed(tinyxml2::XMLElement& element, ParsedTexts& texts)
{
    const TakenChildrenMark mark;
    auto taken = std::make_unique<FMXmlElement>(ParsedText(element.Name(), texts));
    // Keeps the markup of the parsed node in the list; gives the next node to read.
    const auto takeMarkup = [&element, &texts](tinyxml2::XMLNode* node, FMXmlMarkupList& kept) {
        kept.push_back(ParsedMarkup(*node, texts));
        tinyxml2::XMLNode* next = node->NextSibling();
        element.DeleteChild(node);
        return next;
    };
    tinyxml2::XMLNode* node = element.FirstChild();
    if (node && !node->ToElement()) {
        tinyxml2::XMLNode* next = node->NextSibling();
        const tinyxml2::XMLText* text = node->ToText();
        if (text && !text->CData() && !next) {
            // The usual case: one text, the value.
            taken->SetValue(ParsedText(node->Value(), texts));
            element.DeleteChild(node);
            node = next;
        } else {
            // Anything more, or text beside child elements, is kept as read; the value is
            // still the first piece when that is text.
            FMXmlMarkupList& content = taken->Keep().content;
            while (node && !node->ToElement()) {
                node = takeMarkup(node, content);
            }
            if (content.front().AddsText()) {
                taken->SetValue(content.front().text);
            }
        }
    }
    // The parsed tree is far larger than the caches: the next sibling is fetched while this
    // one is read.
    while (node) {
        if (tinyxml2::XMLElement* child = node->ToElement()) {
            tinyxml2::XMLNode* next = node->NextSibling();
            if (next) {
                __builtin_prefetch(next);
            }
            t_takenChildren.push_back(TakeParsed(*child, texts));
            element.DeleteChild(node);
            node = next;
            continue;
        }
        // Markup after a child element goes with that child.
        FMXmlMarkupList& after = t_takenChildren.back()->Keep().after;
        while (node && !node->ToElement()) {
            node = takeMarkup(node, after);
        }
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
        auto added = std::make_unique<FMXmlAttribute>(ParsedText(attribute->Name(), texts));
        added->SetValue(ParsedText(attribute->Value(), texts));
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
    buffer.append(indent > 0 ? static_cast<size_t>(indent) : 0, '\t');
    AppendElement(buffer, indent);
    buffer += '\n';
}

void FMXmlElement::AppendElement(std::string& buffer, int indent) const
{
    buffer += '<';
    buffer += GetName();
    for (const auto& attribute : m_attributes) {
        buffer += ' ';
        attribute->AppendTo(buffer);
    }
    buffer += '>';
    bool keptLast = AppendContent(buffer);
    if (!m_children.empty()) {
        // The layout's line breaks go only where the file had none to keep: the reader would
        // join one that touches text to that text.
        const size_t tabs = indent > 0 ? static_cast<size_t>(indent) : 0;
        for (const auto& child : m_children) {
            if (!keptLast) {
                buffer += '\n';
                buffer.append(tabs + 1, '\t');
            }
            child->AppendElement(buffer, indent + 1);
            keptLast = child->AppendAfter(buffer);
        }
        if (!keptLast) {
            buffer += '\n';
            buffer.append(tabs, '\t');
        }
    }
    buffer += "</";
    buffer += GetName();
    buffer += '>';
}

bool FMXmlElement::KeptContentIsValue() const
{
    const FMXmlMarkup& first = m_kept->content.front();
    return first.AddsText() ? GetValue() == first.text : GetValue().empty();
}

bool FMXmlElement::AppendContent(std::string& buffer) const
{
    // Once the value is changed the element is written as its new value alone.
    if (m_kept && !m_kept->content.empty() && KeptContentIsValue()) {
        for (const FMXmlMarkup& piece : m_kept->content) {
            AppendXmlMarkup(buffer, piece);
        }
        return true;
    }
    // An element read with markup around its children keeps its text beside them; one made
    // here has the layout's line feed after its value.
    const bool besideChild = m_kept && !GetValue().empty();
    if (IsRaw()) {
        buffer += GetValue();
    } else if (besideChild && !m_children.empty()) {
        AppendXmlTextEscaped(buffer, GetValue());
    } else {
        AppendXmlContentEscaped(buffer, GetValue());
    }
    return besideChild;
}

bool FMXmlElement::AppendAfter(std::string& buffer) const
{
    if (!m_kept || m_kept->after.empty()) {
        return false;
    }
    for (const FMXmlMarkup& piece : m_kept->after) {
        AppendXmlMarkup(buffer, piece);
    }
    return true;
}

void AppendXmlMarkup(std::string& buffer, const FMXmlMarkup& markup)
{
    // The delimiters of each kind, in the order of the kinds.
    static constexpr std::pair<std::string_view, std::string_view> kDelimiters[] = {
        {"", ""}, {"<![CDATA[", "]]>"}, {"<!--", "-->"}, {"<?", "?>"}, {"<!", ">"}};
    if (markup.kind == FMXmlMarkup::Kind::Text) {
        AppendXmlTextEscaped(buffer, markup.text);
        return;
    }
    const auto& [open, close] = kDelimiters[static_cast<size_t>(markup.kind)];
    buffer += open;
    buffer += markup.text;
    buffer += close;
}

}
