// Arbitrary bytes as a CSV file through both steps of the import on a small document, then
// undone: the import must be at most one undo step, select only events it made, and leave the
// timeline exactly as before once undone. A file with a zero byte is refused at the first step.
//
// The first byte holds the flags: bit 0 comma (else tab) delimiter, bit 1 header row, bit 2
// split at commas, bit 3 split at "|", bit 4 the integer axis "Pages" (else the date axis).
// The second byte turns the list of options the columns are mapped to, in column order; the
// rest is the file.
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
#include "Model/Ranges/ZLIntegerRangeProperty.h"
#include "Model/Template/ZLEntityType.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/ZLTimeline.h"
#include "View/ZLViewManager.h"

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

namespace {

const std::string kScratch = ZellFuzz::ScratchFolder("zell-csv-import-fuzz");
const std::string kTemplatePath = kScratch + "/import.zelltemplate";
const std::string kDocumentPath = kScratch + "/import.zellzip";
const std::string kCsvPath = kScratch + "/input.csv";

const char* const kOptions[] = {"Title", "Start", "Duration", "End",       "Parent", "Color",       "Tags",
                                "Links", "Unique ID", "Notes", "Complete", "Participant", "Place", ""};
constexpr std::size_t kOptionCount = sizeof(kOptions) / sizeof(kOptions[0]);

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

std::unique_ptr<ZellFuzz::QuietDocument>& Document()
{
    static std::unique_ptr<ZellFuzz::QuietDocument> document;
    return document;
}

ZLRangeProperty* dates = nullptr;
ZLRangeProperty* pages = nullptr;

void MakeDocument()
{
    auto metaTemplate = ZLTemplate::CreateDefault();
    metaTemplate->AddRangeProperty(ZLIntegerRangeProperty_Auto::Create(
        true, 5, FMLibrary::Guid("10000000-0000-4000-8000-000000000001"), "Pages", 0.025, 2500000.0, 2.5));
    ErrorReport error;
    Check(FMLibrary::FMXmlDocument::Create(metaTemplate->ToXml())->SaveFile(kTemplatePath, error));
    Document() = std::make_unique<ZellFuzz::QuietDocument>(kTemplatePath, true, error);
    Check(error.code == 0 && Document()->GetTimeline());
    dates = Document()->GetViewManager()->GetRangeProperty();
    pages = Document()->GetMetaTemplate()->FindRangePropertyByName("Pages");
    Check(dates && pages);
    pages->SetUnitScale(pages->GetDefaultUnitScale());
    // Something for rows to find by name and a parent outside the file.
    auto group = Document()->OpenEventGroup();
    Document()->AddEntity("Ann", Document()->GetMetaTemplate()->FindEntityTypeByName("Person")->GetId().ToString(), "",
                          "", "", "", false, "", "", "", false, "");
    Document()->AddEntity("Rome", Document()->GetMetaTemplate()->FindEntityTypeByName("Place")->GetId().ToString(), "",
                          "", "", "", false, "", "", "", false, "");
    Check(Document()->AddEvent("Existing", "", "", false, "1 January 2000", "1 day", "{}") != nullptr);
}

std::string TimelineText(ZellFuzz::QuietDocument& document)
{
    return StyledJsonText(document.GetTimeline()->ToJson(kDocumentPath));
}

// Column i holds the option rotation + i places down the list.
std::string MappingFor(const Json::Value& names, std::size_t rotation)
{
    Json::Value mapping(Json::arrayValue);
    for (Json::ArrayIndex i = 0; i < names.size(); ++i) {
        Json::Value entry(Json::objectValue);
        entry["header"] = names[i];
        entry["option"] = kOptions[(rotation + i) % kOptionCount];
        mapping.append(entry);
    }
    return StyledJsonText(mapping);
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::error_code error;
    std::filesystem::create_directories(kScratch + "/Caches/OpenDocuments", error);
    ZellFuzz::InstallFuzzHostServices(kScratch, "Zell Timeline");
    MakeDocument();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    ZellFuzz::QuietDocument& document = *Document();
    const std::uint8_t flags = data[0];
    document.GetViewManager()->SetRangeProperty(flags & 16 ? pages : dates);
    const std::string text(reinterpret_cast<const char*>(data) + 2, size - 2);
    Check(gFileSystemDelegate->WriteFile(kCsvPath, text));

    const std::string before = TimelineText(document);
    const int undoCount = document.GetUndoManager()->GetUndoCount();
    const std::string answer = document.ImportCsvFirstModal(kCsvPath, flags & 1, flags & 2);
    // A zero byte anywhere makes the file no text: nothing of it is shown, let alone imported.
    Check(answer.empty() || text.find('\0') == std::string::npos);
    if (answer.empty())
        return 0;
    Json::Value json;
    Check(ParseJsonText(FMLibrary::Base64Decode(answer), json) && json.isArray() && json.size() == 2);
    document.ImportCsvSecondModal(MappingFor(json[0], data[1]), flags & 4, flags & 8);

    Check(document.GetUndoManager()->GetUndoCount() <= undoCount + 1);
    for (const FMLibrary::Guid& id : document.GetViewManager()->GetSelectedEventIds())
        Check(document.GetTimeline()->GetEvent(id) != nullptr);
    while (document.GetUndoManager()->GetUndoCount() > undoCount)
        document.Undo();
    Check(TimelineText(document) == before);
    return 0;
}
