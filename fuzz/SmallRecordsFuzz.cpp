// Arbitrary JSON and XML into the readers of the small records that hang off events and the
// timeline: bookmarks, external links, attachments, to-do items and the timeline's to-do and
// suggestion lists. Nothing may throw or crash, whatever a reader accepts must write itself
// back, and an accepted attachment's file never lies outside its folder.
#include "Library/ErrorReport.h"
#include "Library/FMXmlDocument.h"
#include "Library/FMXmlElement.h"
#include "Model/ZLAttachment.h"
#include "Model/ZLBookmark.h"
#include "Model/ZLExternalLink.h"
#include "Model/ZLTimeline.h"
#include "Model/ZLTodoItem.h"

#include "FuzzFiles.h"
#include "FuzzInput.h"

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

// Globals of one file are built from top to bottom, so this folder must stay declared above the
// two paths made from it.
const std::string kScratch = ZellFuzz::ScratchFolder("zell-records-fuzz");
const std::string kFolder = kScratch + "/Attachments";
const std::string kDocument = kScratch + "/Story.zellzip";

// The trap stops the run in every build, while an assert would vanish where NDEBUG is set.
void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// Callers pass a reader's result on untested, so a null record, one the reader refused, reaches
// the shared helper too.
template <typename Record>
void WriteBack(std::unique_ptr<Record> record)
{
    ZellFuzz::WriteBack(std::move(record), kDocument);
}

// Null means the reader refused the record, which is a fair outcome. The checks on the path come
// first because the last line gives the attachment away.
void CheckAttachment(std::unique_ptr<ZLAttachment> attachment)
{
    if (!attachment)
        return;
    // The closing slash matters: without it a sibling such as "Attachments2/x" would pass as lying
    // in the folder.
    const std::string prefix = kFolder + "/";
    const std::string& path = attachment->GetFilePath();
    Check(path.compare(0, prefix.size(), prefix) == 0);
    // The prefix alone would let "Attachments/../x" through, so what follows it, here "../x", must
    // also be a bare file name.
    Check(ZLAttachment::IsBareFileName(path.substr(prefix.size())));
    Json::Value page(Json::objectValue);
    attachment->ToUiJson(page);
    WriteBack(std::move(attachment));
}

void ReadJson(const std::string& text)
{
    Json::Value json;
    if (!ParseFuzzJson(text, json))
        return;
    ErrorReport error;
    WriteBack(ZLBookmark::FromJson(json, nullptr, 2, error));
    if (auto link = ZLExternalLink::FromJson(json, nullptr, kDocument, kFolder, 2, error)) {
        Json::Value page(Json::objectValue);
        link->ToUiJson(page);
        // The answer is dropped; the call is made only to see that it copes with whatever link was
        // accepted.
        link->IsImage();
        WriteBack(std::move(link));
    }
    CheckAttachment(ZLAttachment::FromJson(json, nullptr, kDocument, kFolder, 2, error, true));
    if (auto item = ZLTodoItem::FromJson(json, nullptr, 2, error))
        item->ToJson();

    ZLTimeline timeline;
    timeline.ReadTodoItemsAndSuggestions(json, 2, error);
    // The position follows the input's length: 10 bytes give -54, 64 give 0 and 100 give 36, so
    // negative positions and ones past the end of a short list are tried as well.
    timeline.MoveTodoItem("a", static_cast<int>(text.size()) - 64);
    timeline.RemoveSuggestion("a");
    timeline.TodoItemsToJson();
    timeline.SuggestionsToJson();
}

void ReadXml(const std::string& text)
{
    auto document = ParseFuzzXml(text);
    if (!document)
        return;
    // The root is only borrowed from the document, which therefore has to live until both readers
    // are done.
    const FMLibrary::FMXmlElement& root = *document->GetRoot();
    ErrorReport error;
    WriteBack(ZLBookmark::FromXml(root, nullptr, 2, error));
    WriteBack(ZLExternalLink::FromXml(root, nullptr, kDocument, kFolder, 2, error));
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ZellFuzz::InstallFuzzHostServices(kScratch, "ZellRecordsFuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ZellFuzz::ReadJsonOrXml(data, size, ReadJson, ReadXml);
    return 0;
}
