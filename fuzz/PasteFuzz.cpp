// Arbitrary clipboard text pasted into a small open document, then undone. In the input,
// "SELF" stands for the document's unique id (so the same-document paths are reached),
// "WORK" for its working folder, "NOTES" for the file of an attachment there (so attachments
// of an open document can be named) and "ALPHA", "BETA", "GAMMA" and "DELTA" for the Guid
// texts of its events. Nothing
// may throw or crash, and undoing the paste must give back the timeline's JSON exactly.
#include "FuzzFiles.h"
#include "FuzzDocument.h"
#include "FuzzInput.h"

#include "Document/ZLDocumentJson.h"
#include "Library/ErrorReport.h"
#include "Library/FMUndoManager.h"
#include "Library/FMXmlDocument.h"
#include "Library/FMXmlElement.h"
#include "Model/Ranges/ZLRangePosition.h"
#include "Model/Ranges/ZLRangeProperty.h"
#include "Model/Ranges/ZLRangeSpan.h"
#include "Model/Ranges/ZLRangeValue.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/ZLAttachment.h"
#include "Model/ZLEvent.h"
#include "Model/ZLNamedColor.h"
#include "Model/ZLProperty.h"
#include "Model/ZLPropertyType.h"
#include "Model/ZLTimeline.h"
#include "View/ZLViewManager.h"

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace {

const std::string kScratch = ZellFuzz::ScratchFolder("zell-paste-fuzz");

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

struct Fixture {
    std::unique_ptr<ZellFuzz::QuietDocument> document;
    std::string savedJson;
    int undoCount = 0;
    std::set<std::string> files;
    std::vector<std::pair<std::string, std::string>> names;
};

Fixture* fixture = nullptr;

std::string TimelineJson(ZellFuzz::QuietDocument& document)
{
    return StyledJsonText(document.GetTimeline()->ToJson());
}

std::set<std::string> WorkingFiles(ZellFuzz::QuietDocument& document)
{
    std::set<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(document.GetWorkingFolder(), error)) {
        names.insert(entry.path().string());
    }
    return names;
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

// The document: the built-in template with a list property, a parent "Alpha" with a child
// "Beta", "Gamma" following Alpha, and "Delta" with an attachment and an image.
void MakeFixture()
{
    fixture = new Fixture();
    const std::string templatePath = kScratch + "/start.xml";
    ErrorReport error;
    Check(FMLibrary::FMXmlDocument::Create(ZLTemplate::CreateDefault()->ToXml())->SaveFile(templatePath, error));
    fixture->document = std::make_unique<ZellFuzz::QuietDocument>(templatePath, true, error);
    Check(error.code == 0);
    ZellFuzz::QuietDocument& document = *fixture->document;
    ZLTimeline& timeline = *document.GetTimeline();
    ZLRangeProperty* axis = document.GetViewManager()->GetRangeProperty();
    Check(axis != nullptr);
    {
        auto group = document.OpenEventGroup();
        document.GetMetaTemplate()->AddProperty(ZLProperty_Auto::Create(
            false, false, false, 5, FMLibrary::Guid("D0000000-0000-4000-8000-000000000001"), "Priority",
            ZLPropertyTypes.at("list"), "default", "tag",
            {{"E0000000-0000-4000-8000-000000000001", "High"}, {"E0000000-0000-4000-8000-000000000002", "Low"}}));
        auto add = [&](const char* title, int day, ZLEvent* parent) {
            return timeline.CreateEvent(title, "", parent ? parent->GetId() : FMLibrary::Guid(), false,
                                        axis->CreatePositionFromTimestamp(std::int64_t(day) * 86400, 5),
                                        axis->CreateSpanFromCount(2, 5), Json::Value(Json::objectValue), axis, true);
        };
        ZLEvent* alpha = add("Alpha", 10, nullptr);
        ZLEvent* beta = add("Beta", 11, alpha);
        ZLEvent* gamma = add("Gamma", 20, nullptr);
        ZLEvent* delta = add("Delta", 30, nullptr);
        fixture->names = {{"SELF", document.GetUniqueId()},
                          {"WORK", document.GetWorkingFolder()},
                          {"ALPHA", alpha->GetId().ToString()},
                          {"BETA", beta->GetId().ToString()},
                          {"GAMMA", gamma->GetId().ToString()},
                          {"DELTA", delta->GetId().ToString()}};
        timeline.AddPredecessor(gamma->GetId(), axis->GetId(), alpha->GetId(), "1 day", false);
        timeline.CreateEntity("Ann", FMLibrary::Guid("6C857017-8B69-43D5-BD6A-B4A9B0A4A2EF"));
        const std::string file = kScratch + "/notes.txt";
        gFileSystemDelegate->WriteFile(file, "notes");
        document.AddAttachment(delta->GetId().ToString(), file, "Notes");
        const std::string picture = kScratch + "/picture.png";
        gFileSystemDelegate->WriteFile(picture, std::string("\x89PNG\r\n\x1A\n", 8) + "picture");
        document.SetImage(delta->GetId().ToString(), picture, "Picture");
        Check(delta->GetAttachments().size() == 1);
        Check(delta->GetImage() != nullptr);
        fixture->names.emplace_back("NOTES", delta->GetAttachments()[0]->GetFilePath());
    }
    fixture->savedJson = TimelineJson(document);
    fixture->undoCount = document.GetUndoManager()->GetUndoCount();
    fixture->files = WorkingFiles(document);
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::error_code error;
    std::filesystem::create_directories(kScratch, error);
    ZellFuzz::InstallFuzzHostServices(kScratch, "Zell Timeline");
    // Refused files are told on the standard output; the fuzzer's log needs none of it.
    std::cout.rdbuf(nullptr);
    MakeFixture();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ZellFuzz::QuietDocument& document = *fixture->document;
    std::string text(reinterpret_cast<const char*>(data), size);
    for (const auto& [name, value] : fixture->names) {
        ReplaceAll(text, name, value);
    }

    document.PasteEventsJson(text);
    while (document.GetUndoManager()->GetUndoCount() > fixture->undoCount) {
        document.Undo();
    }
    Check(document.GetUndoManager()->GetUndoCount() == fixture->undoCount);
    Check(TimelineJson(document) == fixture->savedJson);

    // Copies stay while a document is open; the fuzzer's would only fill the disk.
    for (const std::string& path : WorkingFiles(document)) {
        if (fixture->files.count(path) == 0) {
            std::error_code error;
            std::filesystem::remove(path, error);
        }
    }
    return 0;
}
