// Arbitrary bytes into the XML document parser, the element text reader and the data
// dictionary's XML and JSON readers. Whatever parses must also write text that parses
// again: the tree's own writer never produces markup its reader refuses.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include <json/reader.h>
#include <json/value.h>

#include "Library/FMDataDictionary.h"
#include "Library/FMStringUtilities.h"
#include "Library/FMXmlDocument.h"
#include "Library/FMXmlElement.h"
#include "Library/ErrorReport.h"

using FMLibrary::FMDataDictionary;
using FMLibrary::FMXmlDocument;
using FMLibrary::FMXmlElement;

namespace {

// Text read back as written. A character reference can put a control byte or a broken
// sequence into a parsed value, which the repair on reading turns into U+FFFD; white
// space alone reads back empty and a carriage return as a line feed, as XML text does.
bool SurvivesAsText(const std::string& text)
{
    return FMLibrary::SanitizeUtf8(text) == text && text.find('\r') == std::string::npos &&
           text.find_first_not_of(" \t\n") != std::string::npos;
}

void CheckWrittenTextParses(const FMXmlDocument& document)
{
    ErrorReport error;
    auto again = FMXmlDocument::Parse(document.ToString(), error);
    if (!again) {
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

    // The same tree read as a dictionary, written back and read again.
    FMDataDictionary dictionary(*document->GetRoot());
    auto root = FMXmlElement::Create("Dictionary");
    dictionary.ToXml(*root);
    FMXmlDocument written(std::move(root));
    ErrorReport writtenError;
    auto reread = FMXmlDocument::Parse(written.ToString(), writtenError);
    if (!reread) {
        __builtin_trap();
    }
    FMDataDictionary back(*reread->GetRoot());
    // Every key that survives as text comes back. A key that does not may read back as
    // another key and take its place, so tags are compared only when every key survives.
    bool allKeysSurvive = true;
    for (const auto& [key, value] : dictionary.GetValues()) {
        if (!SurvivesAsText(key)) {
            allKeysSurvive = false;
        } else if (!back.HasValue(key)) {
            __builtin_trap();
        }
    }
    for (const auto& [key, value] : dictionary.GetValues()) {
        if (!allKeysSurvive) {
            break;
        }
        if (SurvivesAsText(value.GetType()) && back.GetValue(key).GetType() != value.GetType()) {
            __builtin_trap();
        }
    }
    (void)dictionary.ToJson();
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
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    bool parsed = false;
    try {
        // jsoncpp throws on nesting beyond its stack limit.
        parsed = reader->parse(text.data(), text.data() + text.size(), &json, &errors);
    } catch (const std::exception&) {
        return;
    }
    if (!parsed) {
        return;
    }
    FMDataDictionary dictionary;
    dictionary.FromJson(json);
    (void)dictionary.ToJson();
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
