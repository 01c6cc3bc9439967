#pragma once

#include "Library/DateTimeStamp.h"
#include "Library/ErrorReport.h"
#include "Library/FMXmlDocument.h"
#include "Library/Guid.h"
#include "Library/ZLHostServices.h"
#include "Library/ZLMemoryClipboardDelegate.h"
#include "Library/ZLMemoryUserPreferenceDelegate.h"
#include "Library/ZLSettableDateFormatDelegate.h"
#include "Library/ZLStandardApplicationDelegate.h"
#include "Library/ZLStandardFileSystemDelegate.h"

#include <json/reader.h>
#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>

// Parses a fuzz input as JSON for the readers under test; false when it is no JSON. The JSON
// library's own parsing is not under test, so its exceptions end the input quietly.
inline bool ParseFuzzJson(const std::string& text, Json::Value& json)
{
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    try {
        return reader->parse(text.data(), text.data() + text.size(), &json, &errors);
    } catch (const std::exception&) {
        return false;
    }
}

// Parses a fuzz input as an XML document with a root element; null when it is none.
inline std::unique_ptr<FMLibrary::FMXmlDocument> ParseFuzzXml(const std::string& text)
{
    ErrorReport error;
    auto document = FMLibrary::FMXmlDocument::Parse(text, error);
    if (!document || document->GetRoot() == nullptr)
        return nullptr;
    return document;
}

namespace ZellFuzz {

// A record that a reader accepted must write itself in both forms.
template <typename Record>
void WriteBack(std::unique_ptr<Record> record, const std::string& documentPath = std::string())
{
    if (!record)
        return;
    record->ToJson(documentPath);
    record->ToXml(documentPath);
}

// Reads the input after its first byte as JSON when that byte is even and as XML when it is
// odd, so one corpus drives both forms of the readers under test.
template <typename JsonReader, typename XmlReader>
void ReadJsonOrXml(const std::uint8_t* data, std::size_t size, JsonReader readJson, XmlReader readXml)
{
    if (size == 0)
        return;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] % 2 == 0)
        readJson(text);
    else
        readXml(text);
}

// Guids come in a repeatable sequence and the clock stands still (on 29 February 2024,
// 12:34:56 UTC), so that a run from a fixed seed takes the same paths every time. Every target
// whose code makes Guids or reads the clock calls this first.
inline void MakeRunsRepeatable()
{
    FMLibrary::Guid::UseRepeatableSequence(1);
    FMLibrary::DateTimeStamp::FixNow(1709210096);
}

// Installs the host services with their folders under the scratch folder (a target's
// ScratchFolder, a benchmark's own) and the application named as given; benchmarks share it too.
inline void InstallHostServicesIn(const std::string& scratch, const std::string& application)
{
    ZLStandardFileSystemDelegate::Folders folders;
    folders.bundle = scratch + "/Bundle";
    folders.appSupport = scratch + "/Application Support";
    folders.cache = scratch + "/Caches";
    ZLInstallHostServices({new ZLStandardFileSystemDelegate(folders),
                           new ZLStandardApplicationDelegate(application, "0", false),
                           new ZLMemoryClipboardDelegate(), new ZLSettableDateFormatDelegate("%d/%m/%Y", "%d %B %Y"),
                           new ZLMemoryUserPreferenceDelegate()});
}

// The host services a fuzz target runs against (see InstallHostServicesIn); runs are made
// repeatable.
inline void InstallFuzzHostServices(const std::string& scratch, const std::string& application)
{
    MakeRunsRepeatable();
    InstallHostServicesIn(scratch, application);
}

}
