// Arbitrary bytes as a case-file export imported into a small document on the case-file
// template, then undone: the import is at most one undo step, selects only events it made,
// and once undone leaves the timeline exactly as before. The first byte sets the remembered
// header flag (bit 0); the rest is the file.
#include "FuzzFiles.h"
#include "FuzzDocument.h"
#include "FuzzInput.h"

#include "Document/ZLDocumentJson.h"
#include "Library/ErrorReport.h"
#include "Library/FMUndoManager.h"
#include "Library/FMXmlDocument.h"
#include "Library/FMXmlElement.h"
#include "Library/ZLFileSystemDelegate.h"
#include "Model/Calendar/ZLCalendar.h"
#include "Model/Ranges/ZLDateRangeProperty.h"
#include "Model/Template/ZLEntityType.h"
#include "Model/Template/ZLRole.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/ZLNamedColor.h"
#include "Model/ZLProperty.h"
#include "Model/ZLPropertyType.h"
#include "Model/ZLTimeline.h"
#include "View/ZLViewManager.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace {

// Must stay above the three paths built from it: objects at namespace scope in one file are
// initialised in the order they are defined.
const std::string kScratch = ZellFuzz::ScratchFolder("zell-case-file-fuzz");
const std::string kTemplatePath = kScratch + "/case.zelltemplate";
const std::string kDocumentPath = kScratch + "/case.zellzip";
const std::string kCsvPath = kScratch + "/input.csv";

// Callers do real work inside the argument, such as writing the input file, so it must be
// evaluated in every build; a macro that compiles away would drop that work.
void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// The case-file template: a Gregorian date axis, its three properties and five roles.
void WriteTemplate()
{
    using FMLibrary::Guid;
    std::vector<std::unique_ptr<ZLRangeProperty>> axes;
    axes.push_back(ZLDateRangeProperty_Auto::Create(true, 0, Guid::NewGuid(), "Date", "hour", "thousand", "year",
                                                    ZLCalendar::CreateDefault()));
    std::vector<std::unique_ptr<ZLProperty>> properties;
    int order = 0;
    for (const auto& [name, kind] : {std::pair("Disputed by who", "multitext"), std::pair("%age", "percentage"),
                                     std::pair("Event dates are...", "list")}) {
        properties.push_back(ZLProperty_Auto::Create(false, false, false, order++, Guid::NewGuid(), name,
                                                     ZLPropertyTypes.at(kind), "default", "tag", {}));
    }
    std::vector<std::unique_ptr<ZLNamedColor>> colors;
    colors.push_back(ZLNamedColor_Auto::Create(0, Guid::NewGuid(), "Red", "red"));
    colors.push_back(ZLNamedColor_Auto::Create(1, Guid::NewGuid(), "Blue", "midBlue"));
    std::vector<std::unique_ptr<ZLEntityType>> types;
    // Entity types are numbered from 0 on their own, apart from the properties above.
    order = 0;
    for (const char* name : {"Issue", "Relevance", "Impact Assessment", "Status-type", "Impacted Party"}) {
        auto type = ZLEntityType_Auto::Create(false, order++, Guid::NewGuid(), name, "tag", "iconRed", {});
        // The role is given the type's raw address, which stays good after the move below, since
        // moving a unique_ptr leaves the object where it is. After that move the local pointer is
        // null, so the role has to be added first.
        type->AddRole(
            ZLRole_Auto::Create(type.get(), false, false, true, true, false, 0, Guid::NewGuid(), name, "circle"));
        types.push_back(std::move(type));
    }
    auto metaTemplate = ZLTemplate_Auto::Create("Case file", "", std::move(types), std::move(colors),
                                                std::move(properties), std::move(axes));
    ErrorReport error;
    Check(FMLibrary::FMXmlDocument::Create(metaTemplate->ToXml())->SaveFile(kTemplatePath, error));
}

// One document serves all inputs, which is why each run must undo what it did. It is held in a
// function so that it is first made during LLVMFuzzerInitialize, after the path strings above, and
// is therefore destroyed before them at exit.
std::unique_ptr<ZellFuzz::QuietDocument>& Document()
{
    static std::unique_ptr<ZellFuzz::QuietDocument> document;
    return document;
}

// The header flag is remembered by the first step of the CSV import; a one-row file sets it.
void RememberHeaderFlag(ZellFuzz::QuietDocument& document, bool header)
{
    // A file of its own, so that setting the flag never overwrites the input at kCsvPath.
    const std::string path = kScratch + "/flag.csv";
    Check(gFileSystemDelegate->WriteFile(path, "x\n"));
    Check(!document.ImportCsvFirstModal(path, true, header).empty());
}

// The same path is passed each time, so two texts can differ only through the timeline itself.
std::string TimelineText(ZellFuzz::QuietDocument& document)
{
    return StyledJsonText(document.GetTimeline()->ToJson(kDocumentPath));
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::error_code error;
    std::filesystem::create_directories(kScratch + "/Caches/OpenDocuments", error);
    ZellFuzz::InstallFuzzHostServices(kScratch, "Zell Timeline");
    // The template has to be on disk before the document below is constructed from its path.
    WriteTemplate();
    ErrorReport report;
    Document() = std::make_unique<ZellFuzz::QuietDocument>(kTemplatePath, true, report);
    // Stops at startup if the document does not count as being on the case-file template, for
    // instance after a change to the names in WriteTemplate.
    Check(report.code == 0 && Document()->HasCaseFileTemplate());
    // An earlier import to update.
    RememberHeaderFlag(*Document(), true);
    Check(gFileSystemDelegate->WriteFile(kCsvPath, "AF_DESCRIPTION_T,AF_FROM_DATE_D,MF_LINK,AF_ISSUES_K\n"
                                                   "Earlier,2016-03-04,case-1,a;b\n"));
    Document()->ImportCaseFileCsv(kCsvPath);
    // The header flag is on, so the first line names the columns and only the second becomes an
    // event. That event stays in the timeline as part of the starting state of every input.
    Check(Document()->GetTimeline()->GetEvents().size() == 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Without a first byte there is no flag to read. A single byte is enough: it imports an empty
    // file.
    if (size < 1)
        return 0;
    ZellFuzz::QuietDocument& document = *Document();
    // Comes before the text and the undo count are taken, so anything this step does belongs to
    // the starting state and is not blamed on the import.
    RememberHeaderFlag(document, data[0] & 1);
    Check(gFileSystemDelegate->WriteFile(kCsvPath, std::string(reinterpret_cast<const char*>(data) + 1, size - 1)));

    const std::string before = TimelineText(document);
    // Measured rather than taken as 0, since the import made at startup may have left a step of
    // its own, which must not be undone here.
    const int undoCount = document.GetUndoManager()->GetUndoCount();
    document.ImportCaseFileCsv(kCsvPath);
    Check(document.GetUndoManager()->GetUndoCount() <= undoCount + 1);
    // Has to run before the undo below, which may take the imported events away again and leave
    // their ids without an event.
    for (const FMLibrary::Guid& id : document.GetViewManager()->GetSelectedEventIds())
        Check(document.GetTimeline()->GetEvent(id) != nullptr);
    // Runs no round when the import added no step. The comparison after it then demands that such
    // an import changed nothing, so a change made outside the undo history is caught as well.
    while (document.GetUndoManager()->GetUndoCount() > undoCount)
        document.Undo();
    Check(TimelineText(document) == before);
    return 0;
}
