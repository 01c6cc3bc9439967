// Arbitrary bytes into the XML document parser, the element text reader and the data
// dictionary's XML and JSON readers. Whatever parses must also write text that parses
// again, and to the same text: the tree's own writer never produces markup its reader refuses,
// and what it kept as read (comments, CDATA, text beside elements) it gives back. A dictionary read
// from either form is written in both forms and must read back exactly: keys, tags and
// every byte of every text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <json/value.h>

#include "Library/FMDataDictionary.h"
#include "Library/FMStringUtilities.h"
#include "Library/FMXmlDocument.h"
#include "Library/FMXmlElement.h"
#include "Library/ErrorReport.h"

#include "FuzzInput.h"

using FMLibrary::FMDataDictionary;
using FMLibrary::FMXmlDocument;
using FMLibrary::FMXmlElement;

namespace {

// Equal in every key, tag, text and item; through XML a value without content reads back
// as an empty one, so the content flag is compared for JSON only.
bool Same(const FMLibrary::FMData& a, const FMLibrary::FMData& b, bool compareContent)
{
    if (a.GetType() != b.GetType() || a.GetString() != b.GetString() ||
        (compareContent && a.HasValue() != b.HasValue()) || a.GetArray().size() != b.GetArray().size() ||
        a.GetMap().size() != b.GetMap().size()) {
        return false;
    }
    for (size_t i = 0; i < a.GetArray().size(); ++i) {
        if (!Same(a.GetArray()[i], b.GetArray()[i], compareContent)) {
            return false;
        }
    }
    auto other = b.GetMap().begin();
    for (const auto& [key, value] : a.GetMap()) {
        if (key != other->first || !Same(value, other->second, compareContent)) {
            return false;
        }
        ++other;
    }
    return true;
}

bool Same(const FMDataDictionary& a, const FMDataDictionary& b, bool compareContent)
{
    return Same(FMLibrary::FMData(a.GetValues()), FMLibrary::FMData(b.GetValues()), compareContent);
}

// How deep the value's element nests its markup: an array adds "Array" and "ArrayItem", a
// map "Map", "MapItem" and "value".
int MarkupDepth(const FMLibrary::FMData& data, int depth)
{
    int deepest = depth;
    for (const auto& item : data.GetArray()) {
        deepest = std::max(deepest, MarkupDepth(item, depth + 2));
    }
    for (const auto& [key, value] : data.GetMap()) {
        deepest = std::max(deepest, MarkupDepth(value, depth + 3));
    }
    return deepest;
}

// Writes the dictionary as a file would hold it and reads it back; it must come back equal,
// unless it nests deeper than a file may (a save refuses that).
void CheckXmlRoundTrip(const FMDataDictionary& dictionary)
{
    auto root = FMXmlElement::Create("Dictionary");
    dictionary.ToXml(*root);
    FMXmlDocument written(std::move(root));
    ErrorReport error;
    auto reread = FMXmlDocument::Parse(written.ToString(), error);
    if (!reread) {
        // "Dictionary", "DictionaryItem" and "value" come first.
        int depth = 0;
        for (const auto& [key, value] : dictionary.GetValues()) {
            depth = std::max(depth, MarkupDepth(value, 3));
        }
        if (error.code == 1 && depth >= 98) {
            return;
        }
        __builtin_trap();
    }
    if (!Same(dictionary, FMDataDictionary(*reread->GetRoot()), false)) {
        __builtin_trap();
    }
}

void CheckJsonRoundTrip(const FMDataDictionary& dictionary)
{
    FMDataDictionary back;
    back.FromJson(dictionary.ToJson());
    if (!Same(dictionary, back, true)) {
        __builtin_trap();
    }
}

void CheckWrittenTextParses(const FMXmlDocument& document)
{
    ErrorReport error;
    const std::string written = document.ToString();
    auto again = FMXmlDocument::Parse(written, error);
    if (!again || again->ToString() != written) {
        __builtin_trap();
    }
}

void FuzzDocument(const std::string& text)
{
    ErrorReport error;
    auto document = FMXmlDocument::Parse(text, error);
    if (!document) {
        if (error.code != 1 && error.code != 5) {
            __builtin_trap();
        }
        return;
    }
    CheckWrittenTextParses(*document);

    // The same tree read as a dictionary, written back in both forms and read again.
    FMDataDictionary dictionary(*document->GetRoot());
    CheckXmlRoundTrip(dictionary);
    CheckJsonRoundTrip(dictionary);
}

void FuzzElementReader(std::string text)
{
    ErrorReport error;
    auto element = FMXmlElement::Parse(text, error);
    if (element) {
        (void)element->ToString(0);
    } else if (error.code != 1) {
        __builtin_trap();
    }
}

void FuzzJson(const std::string& text)
{
    Json::Value json;
    if (!ParseFuzzJson(text, json)) {
        return;
    }
    FMDataDictionary dictionary;
    dictionary.FromJson(json);
    CheckJsonRoundTrip(dictionary);
    CheckXmlRoundTrip(dictionary);
    (void)FMDataDictionary::DataFromJson(json).ToXmlString();
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    FuzzDocument(text);
    FuzzElementReader(text);
    FuzzJson(text);
    return 0;
}
