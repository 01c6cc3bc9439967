// The page's texts for new events, tags and moves, handed to a loaded document as the page
// sends them, then every step undone: the timeline must be written exactly as before.
//
// The first byte picks the axis (even: the date axis "Date", odd: the integer axis "Pages");
// the rest is split at line ends into rounds of five pieces: relationships JSON, start text,
// duration text, tags text, and the duration the selection is moved by. In the relationships
// text "$E" stands for the Guid of the entity "Ann" and "$R" for the Guid of her type's role,
// so seeds can name both.
#include "FuzzFiles.h"
#include "FuzzDocument.h"
#include "FuzzInput.h"

#include "Document/ZLDocumentJson.h"
#include "Library/ErrorReport.h"
#include "Library/FMStringUtilities.h"
#include "Library/FMUndoManager.h"
#include "Library/FMXmlDocument.h"
#include "Library/FMXmlElement.h"
#include "Model/Ranges/ZLIntegerRangeProperty.h"
#include "Model/Template/ZLEntityType.h"
#include "Model/Template/ZLRole.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/ZLEntity.h"
#include "Model/ZLEvent.h"
#include "Model/ZLTimeline.h"
#include "View/ZLViewManager.h"

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace {

const std::string kScratch = ZellFuzz::ScratchFolder("zell-document-edits-fuzz");
const std::string kTemplatePath = kScratch + "/edits.zelltemplate";
const std::string kDocumentPath = kScratch + "/edits.zellzip";
constexpr std::size_t kMaxRounds = 8;

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

std::string TimelineText(ZellFuzz::QuietDocument& document)
{
    return StyledJsonText(document.GetTimeline()->ToJson(kDocumentPath));
}

// The built-in template with an integer axis beside its date axis.
void WriteTemplate()
{
    auto metaTemplate = ZLTemplate::CreateDefault();
    metaTemplate->AddRangeProperty(ZLIntegerRangeProperty_Auto::Create(
        true, 5, FMLibrary::Guid("10000000-0000-4000-8000-000000000001"), "Pages", 0.025, 2500000.0, 2.5));
    ErrorReport error;
    Check(FMLibrary::FMXmlDocument::Create(metaTemplate->ToXml())->SaveFile(kTemplatePath, error));
}

// One document for the whole run: every input is undone again before the next one, and the
// check after each input proves that it was. It holds "Ann", a person, and two events, the
// second following the first, so that moves reach a successor.
struct Fixture {
    std::unique_ptr<ZellFuzz::QuietDocument> document;
    ZLEntity* ann = nullptr;
    ZLRole* role = nullptr;
    ZLRangeProperty* dates = nullptr;
    ZLRangeProperty* pages = nullptr;
};

Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

void MakeFixture()
{
    Fixture& fixture = Shared();
    ErrorReport error;
    fixture.document = std::make_unique<ZellFuzz::QuietDocument>(kTemplatePath, true, error);
    Check(error.code == 0 && fixture.document->GetTimeline());
    ZellFuzz::QuietDocument& document = *fixture.document;
    ZLTemplate* metaTemplate = document.GetMetaTemplate();
    fixture.dates = document.GetViewManager()->GetRangeProperty();
    fixture.pages = metaTemplate->FindRangePropertyByName("Pages");
    fixture.pages->SetUnitScale(fixture.pages->GetDefaultUnitScale());
    ZLEntityType* person = metaTemplate->FindEntityTypeByName("Person");
    Check(person && !person->GetRoles().empty() && fixture.dates && fixture.pages);
    fixture.role = person->GetRoles().begin()->second;
    {
        auto group = document.OpenEventGroup();
        fixture.ann = document.GetTimeline()->CreateEntity("Ann", person->GetId());
        ZLEvent* first = document.AddEvent("First", "", "", false, "1 January 2000", "1 day", "{}");
        ZLEvent* second = document.AddEvent("Second", "", "", false, "1 February 2000", "1 day", "{}");
        Check(fixture.ann && first && second);
        document.AddPredecessor(second->GetId().ToString(), first->GetId().ToString(), "2 days", false,
                                fixture.dates->GetId().ToString());
    }
}

// The text split at every line end, empty pieces kept, padded with empty ones to whole rounds.
std::vector<std::string> Pieces(const std::string& text)
{
    std::vector<std::string> pieces(1);
    for (char c : text) {
        if (c != '\n')
            pieces.back() += c;
        else if (pieces.size() < kMaxRounds * 5)
            pieces.emplace_back();
        else
            break;
    }
    pieces.resize((pieces.size() + 4) / 5 * 5);
    return pieces;
}

std::vector<FMLibrary::Guid> EventIds(const ZLTimeline& timeline)
{
    std::vector<FMLibrary::Guid> ids;
    for (const auto& [id, event] : timeline.GetEvents())
        ids.push_back(id);
    return ids;
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::error_code error;
    std::filesystem::create_directories(kScratch + "/Caches/OpenDocuments", error);
    ZellFuzz::InstallFuzzHostServices(kScratch, "Zell Timeline");
    WriteTemplate();
    MakeFixture();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    Fixture& fixture = Shared();
    ZellFuzz::QuietDocument& document = *fixture.document;
    document.GetViewManager()->SetRangeProperty(data[0] % 2 == 0 ? fixture.dates : fixture.pages);
    const std::string before = TimelineText(document);
    const int undoCount = document.GetUndoManager()->GetUndoCount();

    const std::vector<std::string> pieces = Pieces(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    // Every other event goes under the one made before it, keeping that one's range.
    std::string parentId;
    for (std::size_t round = 0; round < pieces.size(); round += 5) {
        std::string relationships = pieces[round];
        FMLibrary::ReplaceAll(relationships, "$E", fixture.ann->GetId().ToString());
        FMLibrary::ReplaceAll(relationships, "$R", fixture.role->GetId().ToString());
        const bool nested = round % 10 == 5;
        ZLEvent* event = document.AddEvent("Event", "", nested ? parentId : std::string(), nested, pieces[round + 1],
                                           pieces[round + 2], relationships);
        if (event) {
            Check(document.GetViewManager()->GetSelectedEventIds() == std::vector<FMLibrary::Guid>{event->GetId()});
            parentId = event->GetId().ToString();
        }
        document.AddTags(FMLibrary::GuidsToString(EventIds(*document.GetTimeline())), pieces[round + 3]);
        document.MoveSelectedEventsByDuration(pieces[round + 4]);
        // And the events the run started with, the first pulling its successor along.
        document.SelectionChanged(FMLibrary::GuidsToString(EventIds(*document.GetTimeline())));
        document.MoveSelectedEventsByDuration(pieces[round + 4]);
    }

    while (document.GetUndoManager()->GetUndoCount() > undoCount)
        document.Undo();
    Check(TimelineText(document) == before);
    return 0;
}
