#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Library/FMXmlMarkup.h"

struct ErrorReport;

namespace FMLibrary {

class FMXmlElement;
struct FMTextLimits;

// An XML document: one owned root element, and the markup around it (a DOCTYPE, comments,
// instructions) kept as read. Text is parsed by the XML library and written by the tree
// itself, after the declaration line.
class FMXmlDocument {
public:
    // A root named "Document".
    FMXmlDocument();
    explicit FMXmlDocument(std::unique_ptr<FMXmlElement> root);
    FMXmlDocument(const FMXmlDocument&) = delete;
    FMXmlDocument& operator=(const FMXmlDocument&) = delete;
    virtual ~FMXmlDocument();

    static std::unique_ptr<FMXmlDocument> Create(std::unique_ptr<FMXmlElement> root);

    FMXmlElement* GetRoot() const { return m_root.get(); }
    void SetRoot(std::unique_ptr<FMXmlElement> root);

    // Null with the error filled: code 7 when the file cannot be read, otherwise as Parse.
    static std::unique_ptr<FMXmlDocument> LoadFile(const std::string& path, ErrorReport& error);
    // The same within the limits: a file larger than they allow is refused before it is read,
    // one holding a longer text before it is parsed (ErrorReport::kPastBound, the message
    // naming the bound and the file as what: "The timeline").
    static std::unique_ptr<FMXmlDocument> LoadFile(const std::string& path, const FMTextLimits& limits,
                                                   const std::string& what, ErrorReport& error);
    // Repairs broken UTF-8 first, then needs "<?xml" at the very start. Null with the
    // error filled: code 5 for invalid UTF-8, code 1 for a missing declaration or text
    // that does not parse, with a detail saying what stood at the start or where and at what
    // reading stopped.
    static std::unique_ptr<FMXmlDocument> Parse(std::string_view text, ErrorReport& error);
    // The reader had to change text to read the document: a control character, broken UTF-8
    // or a reference to a character XML cannot hold became a replacement character. Written
    // back, such a document would not be the file that was read.
    bool WasRepairedWhenRead() const { return m_repaired; }
    // What the reader met that the tree does not keep, so that the document written back would
    // not be the file read: a DOCTYPE with an internal subset (the tree keeps no declarations
    // of it), a reference to an entity other than XML's five (kept as its text, "&co;" read as
    // those four characters), an encoding other than UTF-8 (written back as UTF-8). One sentence
    // each, naming what was found; empty when there was nothing of the kind.
    const std::vector<std::string>& NotKeptWhenRead() const { return m_notKept; }

    // The declaration line and the root's text.
    std::string ToString() const;
    // Writes a temporary file beside the target and renames it over the target only
    // when every write succeeded, so a full disk never leaves a truncated document in
    // place of a good one; where the folder takes no new file, writes into the document
    // itself. False with code 7 when the file cannot be written, and also, leaving the file
    // as it was, when the reader could not give the document back as it is: nested too deep,
    // or holding a control character or broken UTF-8 (the details name the element).
    bool SaveFile(const std::string& path, ErrorReport& error) const;
    // SaveFile in two steps, for a caller with work between checking and writing: the text
    // SaveFile would write, false with its error when it would refuse it; then the writing.
    bool TextToSave(const std::string& path, std::string& text, ErrorReport& error) const;
    static bool WriteText(const std::string& path, const std::string& text, ErrorReport& error);

private:
    std::unique_ptr<FMXmlElement> m_root;
    FMXmlMarkupList m_beforeRoot;
    FMXmlMarkupList m_afterRoot;
    bool m_repaired = false;
    std::vector<std::string> m_notKept;
};

}
