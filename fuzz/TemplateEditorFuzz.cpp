// The template editor's answers from the page. The first byte picks the operation; the rest
// is its input.
//  - SaveCustomTemplate: the first line is the file name the page chose, the rest the editor's
//    template object. Nothing may crash, and nothing may be written anywhere but directly in
//    the custom templates folder, as a ".xml" file; a written file is read back as a template.
//  - UpdateTemplate: the rest is the editor's template object, applied to a small document
//    with data and undone again. It is one undo step at most, and the undo gives back the
//    saved timeline. The document's Guids are new in every process, so "{{n}}" in the input
//    stands for the n-th id of the object the editor is shown (in the order it is written):
//    the seeds can then name the document's own properties, types, roles and colours.
#include "FuzzFiles.h"
#include "FuzzDocument.h"
#include "FuzzInput.h"

#include "Document/ZLDocumentJson.h"
#include "Library/ErrorReport.h"
#include "Library/FMStringUtilities.h"
#include "Library/FMUndoManager.h"
#include "Library/FMXmlDocument.h"
#include "Library/FMXmlElement.h"
#include "Library/ZLFileSystemDelegate.h"
#include "Model/Ranges/ZLRangePosition.h"
#include "Model/Ranges/ZLRangeProperty.h"
#include "Model/Ranges/ZLRangeSpan.h"
#include "Model/Template/ZLEntityType.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/ZLEntity.h"
#include "Model/ZLEvent.h"
#include "Model/ZLProperty.h"
#include "Model/ZLTimeline.h"

#include <json/value.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kScratch = ZellFuzz::ScratchFolder("zell-template-editor-fuzz");

std::unique_ptr<ZellFuzz::QuietDocument> gDocument;
std::string gCustomFolder;
std::set<std::string> gFilesBefore;
std::vector<std::string> gShownIds;

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

std::set<std::string> FilesBelowScratch()
{
    std::set<std::string> paths;
    std::error_code error;
    for (fs::recursive_directory_iterator it(kScratch, error), end; !error && it != end; it.increment(error)) {
        paths.insert(it->path().string());
    }
    return paths;
}

void SaveCustomTemplate(const std::string& input)
{
    const std::size_t lineEnd = input.find('\n');
    const std::string name = input.substr(0, lineEnd);
    const std::string json = lineEnd == std::string::npos ? std::string() : input.substr(lineEnd + 1);
    gDocument->SaveCustomTemplate(json, gCustomFolder + "/" + name);

    for (const std::string& path : FilesBelowScratch()) {
        if (gFilesBefore.count(path) == 1) {
            continue;
        }
        const fs::path written(path);
        Check(written.parent_path() == gCustomFolder && written.extension() == ".xml");
        ErrorReport error;
        if (auto xml = FMLibrary::FMXmlDocument::LoadFile(path, error)) {
            ZLTimeline::FromTemplateXmlDocument(*xml, path, error);
        }
        std::error_code removeError;
        fs::remove(written, removeError);
    }
}

// Lists that an undo refills may come back in another order: compared as sets. The view
// state is not part of the undo.
Json::Value Canonical(const Json::Value& value)
{
    if (value.isObject()) {
        Json::Value result(Json::objectValue);
        for (const std::string& key : value.getMemberNames()) {
            if (key != "uiState")
                result[key] = Canonical(value[key]);
        }
        return result;
    }
    if (!value.isArray())
        return value;
    std::vector<std::string> items;
    for (const Json::Value& item : value)
        items.push_back(StyledJsonText(Canonical(item)));
    std::sort(items.begin(), items.end());
    Json::Value result(Json::arrayValue);
    for (const std::string& item : items)
        result.append(item);
    return result;
}

std::string Saved()
{
    return StyledJsonText(Canonical(gDocument->GetTimeline()->ToJson()));
}

void CollectIds(const Json::Value& value)
{
    if (value.isArray()) {
        for (const Json::Value& item : value)
            CollectIds(item);
        return;
    }
    if (!value.isObject())
        return;
    for (auto it = value.begin(); it != value.end(); ++it) {
        const std::string key = it.name();
        if (key.size() > 2 && key.compare(key.size() - 2, 2, "Id") == 0 && it->isString())
            gShownIds.push_back(it->asString());
        CollectIds(*it);
    }
}

std::string WithShownIds(const std::string& input)
{
    std::string result;
    std::size_t from = 0;
    for (std::size_t open = input.find("{{"); open != std::string::npos; open = input.find("{{", from)) {
        result.append(input, from, open - from);
        std::size_t end = open + 2;
        std::size_t index = 0;
        while (end < input.size() && end - open < 6 && input[end] >= '0' && input[end] <= '9')
            index = index * 10 + static_cast<std::size_t>(input[end++] - '0');
        if (end > open + 2 && input.compare(end, 2, "}}") == 0 && index < gShownIds.size()) {
            result += gShownIds[index];
            from = end + 2;
        } else {
            result += "{{";
            from = open + 2;
        }
    }
    result.append(input, from, std::string::npos);
    return result;
}

void UpdateTemplate(const std::string& input)
{
    FMLibrary::FMUndoManager* undo = gDocument->GetUndoManager();
    const std::string before = Saved();
    const int steps = undo->GetUndoCount();
    gDocument->UpdateTemplate(WithShownIds(input));
    Check(undo->GetUndoCount() <= steps + 1);
    if (undo->GetUndoCount() == steps + 1)
        gDocument->Undo();
    Check(undo->GetUndoCount() == steps);
    Check(Saved() == before);
}

// A document from the built-in template with two events, values, an entity in a relationship
// and a bookmark, so the editor's changes reach data.
void OpenDocument()
{
    const std::string path = kScratch + "/start.zelltemplate";
    ErrorReport report;
    Check(FMLibrary::FMXmlDocument::Create(ZLTemplate::CreateDefault()->ToXml())->SaveFile(path, report));
    gDocument = std::make_unique<ZellFuzz::QuietDocument>(path, true, report);
    Check(report.code == 0);
    ZLTimeline* timeline = gDocument->GetTimeline();
    ZLTemplate* metaTemplate = gDocument->GetMetaTemplate();
    ZLRangeProperty* axis = metaTemplate->GetFirstRangeProperty();
    auto group = gDocument->OpenEventGroup();
    ZLEvent* parent =
        timeline->CreateEvent("Parent", "", FMLibrary::Guid(), false, axis->CreatePositionFromTimestamp(0, 5),
                              axis->CreateSpanFromSeconds(864000), Json::Value(), axis, false);
    timeline->CreateEvent("Child", "", parent->GetId(), false, axis->CreatePositionFromTimestamp(86400, 5),
                          axis->CreateSpanFromSeconds(86400), Json::Value(), axis, false);
    for (const auto& [id, property] : metaTemplate->GetProperties()) {
        for (const auto& [eventId, event] : timeline->GetEvents())
            timeline->SetEventValueFromText(eventId, id, "1");
    }
    ZLEntityType* type = metaTemplate->GetTypes().begin()->second;
    if (ZLEntity* entity = timeline->CreateEntity("Ada", type->GetId())) {
        for (const auto& [eventId, event] : timeline->GetEvents())
            timeline->AddRelationship(eventId, entity->GetId(), type->GetRoles().begin()->first, 1.0);
    }
    timeline->CreateBookmark("Mark", 86400, 10);
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::error_code error;
    fs::create_directories(kScratch + "/Caches/OpenDocuments", error);
    ZellFuzz::InstallFuzzHostServices(kScratch, "Zell Timeline");
    OpenDocument();
    Json::Value shown;
    Check(ParseJsonText(FMLibrary::Base64Decode(gDocument->TemplateJsonForDisplay()), shown));
    CollectIds(shown);
    gCustomFolder = gFileSystemDelegate->GetAppSupportSubdirectory("CustomTemplates", true);
    gFilesBefore = FilesBelowScratch();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
    constexpr int kOperations = 2;
    switch (data[0] % kOperations) {
    case 0:
        SaveCustomTemplate(input);
        break;
    case 1:
        UpdateTemplate(input);
        break;
    }
    return 0;
}
