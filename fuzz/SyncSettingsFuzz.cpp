// The settings dialog's text from the page, applied to a document with an open project and
// then undone: nothing may crash, an input that is no JSON object registers nothing, a mapped
// row names a field the project has, and after undo the dialog's JSON is exactly as before.
#include "FuzzFiles.h"
#include "FuzzDocument.h"
#include "FuzzInput.h"
#include "Library/ErrorReport.h"
#include "Library/FMUndoManager.h"
#include "Library/FMXmlDocument.h"
#include "Model/SyncRecords/ZLSyncData.h"
#include "Model/SyncRecords/ZLSyncSettings.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/ZLTimeline.h"
#include "Sync/ZLSyncManager.h"

#include "../Tests/Shared/Sync/FakeSyncProject.h"

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

namespace {

const std::string kScratch = ZellFuzz::ScratchFolder("zell-sync-settings-fuzz");
const std::string kTemplatePath = kScratch + "/settings.zelltemplate";

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

struct Fixture {
    std::unique_ptr<ZellFuzz::QuietDocument> document;
    ZLSyncManager* manager = nullptr;
    ZellTest::FakeSyncProject* project = nullptr;
};

Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

// One document for the whole run with a project of four fields, two of them mapped; every
// input is undone before the next one.
void MakeFixture()
{
    ErrorReport error;
    Check(FMLibrary::FMXmlDocument::Create(ZLTemplate::CreateDefault()->ToXml())->SaveFile(kTemplatePath, error));
    Fixture& fixture = Shared();
    fixture.document = std::make_unique<ZellFuzz::QuietDocument>(kTemplatePath, true, error);
    Check(error.code == 0 && fixture.document->GetTimeline() && fixture.document->GetSyncManager());
    fixture.manager = fixture.document->GetSyncManager();
    auto project = std::make_unique<ZellTest::FakeSyncProject>(fixture.manager, "fuzz");
    fixture.project = project.get();
    for (const char* field : {"Title", "Label", "Keywords", "Notes"})
        fixture.project->DeclareField(field, field);
    fixture.document->GetTimeline()->GetSyncData("fuzz", true)->SetSettings(
        ZLSyncSettings::Create({{"Title", "title"}, {"Keywords", "tags"}}, "", false));
    auto group = fixture.document->OpenEventGroup();
    Check(fixture.manager->AttachProject(std::move(project)));
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::error_code error;
    std::filesystem::create_directories(kScratch + "/Caches/OpenDocuments", error);
    ZellFuzz::InstallFuzzHostServices(kScratch, "Zell Timeline");
    MakeFixture();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fixture& fixture = Shared();
    ZellFuzz::QuietDocument& document = *fixture.document;
    FMLibrary::FMUndoManager& undo = *document.GetUndoManager();
    const std::string text(reinterpret_cast<const char*>(data), size);
    Json::Value parsed;
    const bool isObject = ParseFuzzJson(text, parsed) && parsed.isObject();

    const Json::Value before = fixture.manager->BuildSettingsJson();
    const int steps = undo.GetUndoCount();
    document.UpdateSyncSettings(text);
    Check(undo.GetUndoCount() == steps + (isObject ? 1 : 0));

    const Json::Value applied = fixture.manager->BuildSettingsJson();
    Check(applied["fields"].isArray() && applied["fields"].size() == before["fields"].size());
    for (const Json::Value& row : applied["fields"])
        Check(!row.isMember("value") || fixture.project->HasField(row["value"].asString()));
    for (const auto& [field, key] : fixture.manager->GetActiveFieldMap())
        Check(fixture.project->HasField(field));

    if (isObject) {
        document.Undo();
        Check(fixture.manager->BuildSettingsJson() == before);
        Check(undo.GetUndoCount() == steps);
    }
    return 0;
}
