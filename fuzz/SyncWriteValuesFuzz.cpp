// Item, event and last-synced texts of every mapped field (title, colour, tags, a role, a
// text property, the start and end of the date axis) written through WriteValues with each
// resolution in turn, each write undone again: the timeline's JSON, the item's values and the
// link's last values must come back exactly, and nothing may crash.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include <json/value.h>
#include <json/writer.h>

#include "../Tests/Shared/Sync/FakeSyncProject.h"
#include "FuzzFiles.h"
#include "FuzzDocument.h"
#include "FuzzInput.h"
#include "Library/FMUndoManager.h"
#include "Model/Ranges/ZLRangeProperty.h"
#include "Model/SyncRecords/ZLSyncData.h"
#include "Model/SyncRecords/ZLSyncLink.h"
#include "Model/SyncRecords/ZLSyncSettings.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/ZLEvent.h"
#include "Model/ZLTimeline.h"
#include "Sync/ZLSyncManager.h"

namespace {

// Declared ahead of the two paths below because they are built from it, and constants in one file
// are initialised from top to bottom.
const std::string kScratch = ZellFuzz::ScratchFolder("zell-sync-write-values-fuzz");
const std::string kTemplatePath = kScratch + "/values.zelltemplate";
const std::string kDocumentPath = kScratch + "/values.zellzip";
// The built-in template's "Notes" property and "Participant" role.
const char* const kNotesId = "47672450-D415-4E2A-B6B2-769C7F216A90";
const char* const kParticipantId = "CD053561-6E09-4A43-9D2C-A138F5719C9E";
constexpr std::size_t kMaxPiece = 256;

// Traps instead of using assert, so a failed check still stops the run when NDEBUG is defined.
void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// One set of objects reused by every run. The raw pointers are borrowed: the project belongs to
// the sync manager once attached, so nothing here may delete them. The mapping goes from sync
// field name to event key, and its sorted order (Cast, Date, EndDate, Keywords, Label, Notes,
// Title) decides which input pieces reach which field.
struct Fixture {
    std::unique_ptr<ZellFuzz::QuietDocument> document;
    ZellTest::FakeSyncProject* project = nullptr;
    ZLSyncItem* item = nullptr;
    ZLEvent* event = nullptr;
    ZLSyncLink* link = nullptr;
    std::map<std::string, std::string> mapping;
};

Fixture& Shared()
{
    // Built on the first call, which comes from MakeFixture during initialisation.
    static Fixture fixture;
    return fixture;
}

std::string TimelineText(ZellFuzz::QuietDocument& document)
{
    Json::StreamWriterBuilder writer;
    return Json::writeString(writer, document.GetTimeline()->ToJson(kDocumentPath));
}

// What the project and the link hold, as the sync reads them.
std::string SyncSideText(const Fixture& fixture)
{
    std::string text;
    for (const auto& [field, key] : fixture.mapping) {
        text += field + "=" + fixture.item->GetPropertyValue(field) + "|" + fixture.link->GetSyncValue(field) + "\n";
    }
    return text;
}

void MakeFixture()
{
    Fixture& fixture = Shared();
    ErrorReport error;
    Check(FMLibrary::FMXmlDocument::Create(ZLTemplate::CreateDefault()->ToXml())->SaveFile(kTemplatePath, error));
    fixture.document = std::make_unique<ZellFuzz::QuietDocument>(kTemplatePath, true, error);
    Check(error.code == 0 && fixture.document->GetTimeline());
    ZellFuzz::QuietDocument& document = *fixture.document;
    // The axis id is read from the opened document, so the Start_ and End_ keys name an axis that
    // it really has.
    const std::string axis = document.GetMetaTemplate()->GetFirstRangeProperty()->GetId().ToString();
    fixture.mapping = {{"Title", "title"},         {"Label", "color"},          {"Keywords", "tags"},
                       {"Cast", kParticipantId},   {"Notes", kNotesId},         {"Date", "Start_" + axis},
                       {"EndDate", "End_" + axis}};
    auto made = std::make_unique<ZellTest::FakeSyncProject>(document.GetSyncManager(), "fuzz");
    // Taken before the pointer is moved into AttachProject at the end. The move hands over
    // ownership but leaves the object where it is, so this address stays valid.
    fixture.project = made.get();
    for (const auto& [field, key] : fixture.mapping)
        fixture.project->DeclareField(field, field, field == "Date" || field == "EndDate" ? 1 : 0);
    fixture.item = fixture.project->AddItem("item", "Item");
    // The name must match the one given to the fake project above, just as the link below must use
    // the item id "item".
    ZLSyncData* data = document.GetTimeline()->GetSyncData("fuzz", true);
    data->SetSettings(ZLSyncSettings::Create(fixture.mapping, "", false));
    auto group = document.OpenEventGroup();
    fixture.event = document.AddEvent("Event", "", "", false, "1 January 2000", "1 day", "{}");
    Check(fixture.event != nullptr);
    data->AddLink("item", fixture.event->GetId());
    fixture.link = data->FindLinkByItemId("item");
    Check(document.GetSyncManager()->AttachProject(std::move(made)));
}

// Pieces separated by zero bytes, each cut short.
std::vector<std::string> Pieces(const std::uint8_t* data, std::size_t size, std::size_t count)
{
    // Starts with one piece, so empty input still yields a first, empty text. With a count of 21,
    // the bytes a, 0, 0, b give "a", "", "b" and 18 empty texts. The 21st zero byte opens a 22nd
    // piece, which ends the loop and is dropped by the resize.
    std::vector<std::string> pieces(1);
    for (std::size_t i = 0; i < size && pieces.size() <= count; ++i) {
        if (data[i] == 0)
            pieces.emplace_back();
        else if (pieces.back().size() < kMaxPiece)
            pieces.back() += static_cast<char>(data[i]);
    }
    pieces.resize(count);
    return pieces;
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::error_code error;
    // Must come before MakeFixture, which saves the template under the same scratch folder.
    std::filesystem::create_directories(kScratch + "/Caches/OpenDocuments", error);
    ZellFuzz::InstallFuzzHostServices(kScratch, "Zell Timeline");
    MakeFixture();
    return 0;
}

// Three texts per mapped field, in the order of the field names: the item's, the event's
// and the last synced one.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fixture& fixture = Shared();
    ZellFuzz::QuietDocument& document = *fixture.document;
    ZLSyncManager& manager = *document.GetSyncManager();
    FMLibrary::FMUndoManager& undo = *document.GetUndoManager();
    // Steps left by the fixture's own setup are counted here, so the final loop stops before
    // undoing them.
    const int undoAtStart = undo.GetUndoCount();
    // Seven fields need 21 pieces. Pieces returns exactly that many, so the last field reads
    // indexes 18 to 20 however short the input is.
    const std::vector<std::string> pieces = Pieces(data, size, fixture.mapping.size() * 3);

    size_t at = 0;
    {
        auto group = document.OpenEventGroup();
        for (const auto& [field, key] : fixture.mapping) {
            fixture.project->SetItemProperty(fixture.item, field, pieces[at]);
            manager.SetEventValue(fixture.event, key, pieces[at + 1]);
            fixture.link->SetSyncValue(field, pieces[at + 2]);
            at += 3;
        }
    }
    // Taken from the stored state after the group has closed, not from the input, so a setter may
    // refuse or reshape a text without failing the comparison.
    const std::string timelineBefore = TimelineText(document);
    const std::string syncBefore = SyncSideText(fixture);

    for (ZLSyncResolution resolution = 0; resolution <= 4; ++resolution) {
        // Worked out afresh each round, before the loop below overwrites the resolution in each
        // row. WriteValues then runs with the forced choice in place of the computed one.
        manager.ComputeLinkStatus(fixture.link);
        for (auto& [key, row] : fixture.item->GetStatus().fields)
            row.resolution = resolution;
        const int undoBefore = undo.GetUndoCount();
        {
            auto group = document.OpenEventGroup();
            manager.WriteValues(fixture.event, fixture.item, fixture.link);
        }
        // Copes with a write that left no step, one step or several. The inner scope has ended by
        // now, so the group is no longer open when steps are counted.
        while (undo.GetUndoCount() > undoBefore)
            document.Undo();
        // Passing both checks also means that the next resolution starts from the same state as
        // this one.
        Check(TimelineText(document) == timelineBefore);
        Check(SyncSideText(fixture) == syncBefore);
    }

    // Takes back the undo steps of the initial writes, so history does not pile up from one input
    // to the next.
    while (undo.GetUndoCount() > undoAtStart)
        document.Undo();
    return 0;
}
