#include "Library/FMXmlDocument.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include <tinyxml2.h>

#include "Library/FMFileLimits.h"
#include "Library/FMSafeFile.h"
#include "Library/FMStringUtilities.h"
#include "Library/FMXmlAttribute.h"
#include "Library/FMXmlElement.h"
#include "Library/FMXmlEscape.h"
#include "Library/FMXmlTextScan.h"
#include "Library/ErrorReport.h"

namespace FMLibrary {

namespace {

constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// The XML library refuses documents whose elements nest this deep (it counts the document
// itself as one level).
constexpr int kMaxReadableDepth = TINYXML2_MAX_ELEMENT_DEPTH - 1;

// The deepest nesting of elements in markup our writers make (no self-closing tags; "<"
// in text and attributes is always escaped). Comments, CDATA sections, declarations and
// processing instructions open nothing, whatever they hold.
int MaxElementDepth(std::string_view text)
{
    int depth = 0;
    int deepest = 0;
    for (size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at + 1)) {
        const std::string_view rest = text.substr(at + 1);
        if (rest.substr(0, 1) == "/") {
            --depth;
            continue;
        }
        std::string_view end;
        if (rest.substr(0, 3) == "!--") {
            end = "-->";
        } else if (rest.substr(0, 8) == "![CDATA[") {
            end = "]]>";
        } else if (rest.substr(0, 1) == "?") {
            end = "?>";
        } else if (rest.substr(0, 1) == "!") {
            end = ">";
        } else {
            deepest = std::max(deepest, ++depth);
            continue;
        }
        const size_t closing = text.find(end, at + 1);
        if (closing == std::string_view::npos) {
            break;
        }
        at = closing;
    }
    return deepest;
}

bool HoldsUnstorableText(const FMXmlElement& element)
{
    if (XmlTextNeedsRepair(element.GetName()) || XmlTextNeedsRepair(element.GetValue())) {
        return true;
    }
    for (const auto& attribute : element.GetAttributes()) {
        if (XmlTextNeedsRepair(attribute->GetName()) || XmlTextNeedsRepair(attribute->GetValue())) {
            return true;
        }
    }
    return false;
}

// The path of element names down to the first element whose text the reader would not give
// back, such as "Timeline > Events > Event > Title"; empty when none does.
std::string PathToUnstorableText(const FMXmlElement& root)
{
    std::vector<std::pair<const FMXmlElement*, std::string>> pending{{&root, SanitizeUtf8(root.GetName())}};
    while (!pending.empty()) {
        auto [element, path] = std::move(pending.back());
        pending.pop_back();
        if (HoldsUnstorableText(*element)) {
            return path;
        }
        const auto& children = element->GetChildren();
        for (auto child = children.rbegin(); child != children.rend(); ++child) {
            pending.emplace_back(child->get(), path + " > " + SanitizeUtf8((*child)->GetName()));
        }
    }
    return {};
}

// What the declaration and the DOCTYPE before the root hold that the tree does not keep.
std::vector<std::string> PrologNotKept(std::string_view text)
{
    std::vector<std::string> notKept;
    const std::string_view encoding = DeclaredEncoding(text);
    if (!encoding.empty() && !EqualsIgnoreCase(encoding, "UTF-8")) {
        notKept.push_back("The XML declaration names the encoding " + SanitizeUtf8(encoding) +
                          "; the document is read as UTF-8 and would be written back as UTF-8.");
    }
    const std::string_view subset = DoctypeInternalSubset(text);
    if (!subset.empty()) {
        std::string shown = SanitizeUtf8(subset.substr(0, 200));
        std::replace_if(shown.begin(), shown.end(), [](char c) { return c == '\n' || c == '\r' || c == '\t'; }, ' ');
        notKept.push_back("The DOCTYPE has an internal subset, " + shown + (subset.size() > 200 ? "..." : "") +
                          ", whose declarations would not be written back.");
    }
    return notKept;
}

}

FMXmlDocument::FMXmlDocument() : m_root(FMXmlElement::Create("Document")) {}

FMXmlDocument::FMXmlDocument(std::unique_ptr<FMXmlElement> root) : m_root(std::move(root))
{
    if (m_root) {
        m_root->SetParent(nullptr);
    }
}

FMXmlDocument::~FMXmlDocument() = default;

std::unique_ptr<FMXmlDocument> FMXmlDocument::Create(std::unique_ptr<FMXmlElement> root)
{
    return std::make_unique<FMXmlDocument>(std::move(root));
}

void FMXmlDocument::SetRoot(std::unique_ptr<FMXmlElement> root)
{
    if (root) {
        root->SetParent(nullptr);
    }
    m_root = std::move(root);
}

namespace {

bool ReadDocumentFile(const std::string& path, std::string& text, ErrorReport& error)
{
    bool opened = false;
    if (!ReadRegularFile(path, text, opened)) {
        return error.Fail(7, (opened ? "Could not read file: " : "Could not open file for reading: ") + path);
    }
    return true;
}

}

std::unique_ptr<FMXmlDocument> FMXmlDocument::LoadFile(const std::string& path, ErrorReport& error)
{
    std::string text;
    if (!ReadDocumentFile(path, text, error)) {
        return nullptr;
    }
    return Parse(text, error);
}

std::unique_ptr<FMXmlDocument> FMXmlDocument::LoadFile(const std::string& path, const FMTextLimits& limits,
                                                       const std::string& what, ErrorReport& error)
{
    // A file that cannot be sized is left to the reading, which says why.
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
        !limits.AllowsSize(what, static_cast<std::uint64_t>(status.st_size), error)) {
        return nullptr;
    }
    std::string text;
    if (!ReadDocumentFile(path, text, error) || !limits.AllowsText(what, text, true, error)) {
        return nullptr;
    }
    return Parse(text, error);
}

std::unique_ptr<FMXmlDocument> FMXmlDocument::Parse(std::string_view text, ErrorReport& error)
{
    // Repair only text that needs it; clean text, the usual case, is parsed in place.
    std::string repaired;
    std::string_view cleaned = text;
    FMXmlElement::ParsedTexts texts;
    if (XmlTextNeedsRepair(text)) {
        texts.repaired = true;
        repaired = SanitizeUtf8(text);
        cleaned = repaired;
        if (!IsValidUtf8(cleaned)) {
            error.Fail(5, "XML Document contains invalid UTF8 characters");
            return nullptr;
        }
    }
    if (cleaned.substr(0, 5) != "<?xml") {
        error.Fail(1, "XML Document does not begin with xml declaration");
        error.details.push_back(MissingDeclarationDetail(cleaned));
        return nullptr;
    }
    std::vector<std::string> notKept = PrologNotKept(cleaned);
    std::string marked;
    if (MarkBlankElementTexts(cleaned, marked)) {
        cleaned = marked;
    }
    // References are resolved by the tree, which keeps the ones it does not know.
    tinyxml2::XMLDocument parsed(false, tinyxml2::PRESERVE_WHITESPACE);
    if (parsed.Parse(cleaned.data(), cleaned.size()) != tinyxml2::XML_SUCCESS) {
        error.Fail(1, "XML Document could not be parsed correctly");
        error.details.push_back(ParseFailureDetail(cleaned, parsed));
        error.details.insert(error.details.end(), notKept.begin(), notKept.end());
        return nullptr;
    }
    // A declaration without any element is no document either.
    tinyxml2::XMLElement* root = parsed.RootElement();
    if (!root) {
        error.Fail(1, "XML Document could not be parsed correctly");
        error.details.push_back("The document holds no element.");
        return nullptr;
    }
    auto document = Create(FMXmlElement::TakeParsed(*root, texts));
    // What stands around the root, but for the declaration the writer makes anew, and text
    // after the root, which is no XML and would end the written document unread.
    FMXmlMarkupList* around = &document->m_beforeRoot;
    for (const tinyxml2::XMLNode* node = parsed.FirstChild(); node; node = node->NextSibling()) {
        if (node == root) {
            around = &document->m_afterRoot;
        } else if ((node != parsed.FirstChild() || !node->ToDeclaration()) &&
                   (around == &document->m_beforeRoot || !node->ToText())) {
            around->push_back(FMXmlElement::ParsedMarkup(*node, texts));
        }
    }
    document->m_repaired = texts.repaired;
    if (!texts.unknownEntity.empty()) {
        notKept.push_back("The document refers to the entity " + texts.unknownEntity +
                          ", which is none of XML's five; it would be written back as plain text.");
    }
    document->m_notKept = std::move(notKept);
    return document;
}

std::string FMXmlDocument::ToString() const
{
    // A line break goes between two pieces of markup, never beside text, which would keep it.
    std::string buffer(kDeclaration);
    bool textLast = false;
    const auto append = [&buffer, &textLast](const FMXmlMarkup& piece) {
        const bool text = piece.kind == FMXmlMarkup::Kind::Text;
        if (!textLast && !text) {
            buffer += '\n';
        }
        AppendXmlMarkup(buffer, piece);
        textLast = text;
    };
    for (const FMXmlMarkup& piece : m_beforeRoot) {
        append(piece);
    }
    if (m_root) {
        if (!textLast) {
            buffer += '\n';
        }
        m_root->AppendElement(buffer, 0);
        textLast = false;
    }
    for (const FMXmlMarkup& piece : m_afterRoot) {
        append(piece);
    }
    if (!textLast) {
        buffer += '\n';
    }
    return buffer;
}

bool FMXmlDocument::SaveFile(const std::string& path, ErrorReport& error) const
{
    std::string text;
    return TextToSave(path, text, error) && WriteText(path, text, error);
}

bool FMXmlDocument::TextToSave(const std::string& path, std::string& text, ErrorReport& error) const
{
    text = ToString();
    // What the reader would refuse is not written over a readable file.
    if (MaxElementDepth(text) >= kMaxReadableDepth) {
        error.Fail(7, "XML Document is nested too deeply to be read back: " + path);
        return false;
    }
    // The reader repairs control characters and broken UTF-8, and a zero byte ends the text it
    // reads: such a document would not come back as written, or not open at all.
    if (XmlTextNeedsRepair(text)) {
        error.Fail(7, "XML Document holds a control character or broken UTF-8 that XML cannot store: " + path);
        if (m_root) {
            error.details.push_back("In " + PathToUnstorableText(*m_root));
        }
        return false;
    }
    return true;
}

bool FMXmlDocument::WriteText(const std::string& path, const std::string& text, ErrorReport& error)
{
    switch (WriteFileSafely(path, text)) {
    case FMSafeWriteResult::Written:
        return true;
    case FMSafeWriteResult::CouldNotOpen:
        error.Fail(7, "Could not open file for writing: " + path);
        return false;
    case FMSafeWriteResult::CouldNotWrite:
        break;
    }
    error.Fail(7, "Could not write file: " + path);
    return false;
}

}
