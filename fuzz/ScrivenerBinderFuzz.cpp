// A binder subtree and a settings answer of the page, both arbitrary, applied to a small
// Scrivener project: the subtree is read under the Draft folder, the answer is turned into
// settings (making custom fields), the binder is edited (a title and a field value changed,
// an item created, one moved, one deleted), saved and opened again. Whatever the input,
// nothing fails; every item's element sits where the item stands in the tree, no item is its
// own ancestor, and the reopened binder has the tree, titles and fields that were saved.
//
// Input: byte 0 picks the format (odd: 1.5) and bytes 1 to 4 pick the edits; then the
// subtree text, then optionally "\n@@\n" and the settings JSON.
#include "FuzzFiles.h"
#include "FuzzInput.h"

#include "Library/ErrorReport.h"
#include "Library/FMXmlElement.h"
#include "Model/SyncRecords/ZLSyncSettings.h"
#include "Sync/Scrivener/ZLScrivenerDocument.h"
#include "Sync/Scrivener/ZLScrivenerProject.h"
#include "Sync/ZLSyncItem.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kScratch = ZellFuzz::ScratchFolder("zell-scrivener-binder-fuzz");
const std::string kPackage = kScratch + "/trial/Binder.scriv";

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

std::string ProjectText(bool oldFormat, const std::string& subtree)
{
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ScrivenerProject Version=\"") +
           (oldFormat ? "1.5" : "2.0") +
           "\"><Binder>"
           "<BinderItem UUID=\"F0000000-0000-4000-8000-000000000001\" ID=\"0\" Type=\"DraftFolder\"><Title>Draft</Title>"
           "<Children>" +
           subtree +
           "</Children></BinderItem>"
           "<BinderItem UUID=\"F0000000-0000-4000-8000-000000000002\" ID=\"1\" Type=\"ResearchFolder\"><Title>Research</Title></BinderItem>"
           "<BinderItem UUID=\"F0000000-0000-4000-8000-000000000003\" ID=\"2\" Type=\"TrashFolder\"><Title>Trash</Title></BinderItem>"
           "</Binder><LabelSettings><Labels><Label ID=\"1\" Color=\"1 0 0\">Red</Label></Labels></LabelSettings>"
           "<StatusSettings><StatusItems><Status ID=\"1\">Draft</Status></StatusItems></StatusSettings>"
           "<Keywords><Keyword ID=\"1\"><Title>Alice</Title></Keyword></Keywords><CustomMetaDataSettings>"
           "<MetaDataField ID=\"place\" Type=\"Text\" Wraps=\"No\"><Title>Place</Title></MetaDataField>"
           "<MetaDataField ID=\"when\" Type=\"Date\" Absolute=\"Yes\" DateType=\"Long\"><Title>When</Title></MetaDataField>"
           "<MetaDataField ID=\"who\" Type=\"List\"><Title>Who</Title><ListOptions><Option ID=\"1\">Alice</Option></ListOptions></MetaDataField>"
           "</CustomMetaDataSettings></ScrivenerProject>\n";
}

// The item tree as text: ids, titles and children, depth first.
std::string TreeText(const std::vector<ZLSyncItem*>& items)
{
    std::string text;
    for (const ZLSyncItem* item : items)
        text += "(" + item->GetId() + "|" + item->GetTitle() + TreeText(item->GetChildren()) + ")";
    return text;
}

// Every item's element is a BinderItem child of its parent's Children element (the Binder for
// the roots), in the item order.
void CheckShape(const std::vector<ZLSyncItem*>& items, const FMLibrary::FMXmlElement* list, size_t depth)
{
    Check(depth < 100000);
    std::vector<const FMLibrary::FMXmlElement*> listed;
    if (list) {
        for (const FMLibrary::FMXmlElement* element : list->GetChildren("BinderItem"))
            listed.push_back(element);
    }
    size_t next = 0;
    for (ZLSyncItem* item : items) {
        const FMLibrary::FMXmlElement* element = static_cast<ZLScrivenerDocument*>(item)->GetElement();
        while (next < listed.size() && listed[next] != element)
            ++next;
        Check(next < listed.size());
        ++next;
        CheckShape(item->GetChildren(), element->GetChild("Children"), depth + 1);
    }
}

void CheckProject(ZLScrivenerProject& project)
{
    const auto roots = project.GetRootItems();
    Check(!roots.empty());
    CheckShape(roots, static_cast<ZLScrivenerDocument*>(roots.front())->GetElement()->GetParent(), 0);
    const auto items = project.GetItemsById();
    for (const auto& [id, item] : items) {
        size_t steps = 0;
        for (const ZLSyncItem* up = item->GetParent(); up; up = up->GetParent()) {
            Check(up != item);
            Check(++steps <= items.size());
        }
    }
}

ZLSyncItem* Pick(ZLScrivenerProject& project, std::uint8_t selector)
{
    const auto items = project.GetItemsById();
    if (items.empty())
        return nullptr;
    auto it = items.begin();
    std::advance(it, selector % items.size());
    return it->second;
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::error_code error;
    fs::create_directories(kScratch + "/Caches", error);
    ZellFuzz::InstallFuzzHostServices(kScratch, "Zell Timeline");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 5)
        return 0;
    const std::string input(reinterpret_cast<const char*>(data) + 5, size - 5);
    const size_t split = input.find("\n@@\n");
    const std::string subtree = input.substr(0, split);
    const std::string answer = split == std::string::npos ? std::string() : input.substr(split + 4);

    std::error_code error;
    fs::remove_all(kScratch + "/trial", error);
    fs::create_directories(kPackage + "/Files", error);
    std::ofstream(kPackage + "/Binder.scrivx", std::ios::binary) << ProjectText(data[0] % 2 == 1, subtree);

    ErrorReport openError;
    auto project = ZLScrivenerProject::Create(nullptr, kPackage, openError);
    if (!project) {
        Check(openError.code == 17);
        return 0;
    }
    CheckProject(*project);

    Json::Value json;
    std::map<std::string, std::string> createdFields;
    if (ParseFuzzJson(answer, json)) {
        auto settings = project->CreateSettingsFromJson(json);
        Check(settings && settings->GetDateFormat() == "%d %b %Y");
        for (const auto& [field, timelineField] : settings->GetMappedProperties()) {
            if (field.rfind("zell", 0) == 0 && project->HasField(field))
                createdFields[field] = project->GetFieldDisplayName(field);
        }
    }

    if (ZLSyncItem* item = Pick(*project, data[1])) {
        project->SetItemTitle(item, "Renamed");
        project->SetItemProperty(item, "place", "Quay");
        project->SetItemProperty(item, "Keywords", "Alice\nBob");
    }
    std::string made;
    project->CreateItem({{"Title", "Made"}, {"who", "Carol"}}, Pick(*project, data[2]) ? Pick(*project, data[2])->GetId() : "#",
                        [&made](const std::string& id) { made = id; });
    Check(project->FindItem(made) != nullptr);
    if (ZLSyncItem* moved = Pick(*project, data[3])) {
        ZLSyncItem* target = Pick(*project, data[4]);
        project->MoveItem(moved->GetId(), target ? target->GetId() : "#", data[4] % 4 - 1);
    }
    CheckProject(*project);
    if (ZLSyncItem* deleted = Pick(*project, data[4] ^ data[3])) {
        const std::string id = deleted->GetId();
        const bool special = project->IsSpecialItem(id);
        project->DeleteItem(id);
        // The item is gone unless it is a special folder (or another item shares its id).
        Check(special || project->FindItem(id) != deleted);
    }
    CheckProject(*project);

    const std::string tree = TreeText(project->GetRootItems());
    const bool saved = project->Save();
    CheckProject(*project);
    project->Close();
    project.reset();
    if (!saved)
        return 0;

    ErrorReport reopenError;
    auto reopened = ZLScrivenerProject::Create(nullptr, kPackage, reopenError);
    Check(reopened != nullptr);
    CheckProject(*reopened);
    Check(TreeText(reopened->GetRootItems()) == tree);
    for (const auto& [field, displayName] : createdFields)
        Check(reopened->GetFieldDisplayName(field) == displayName);
    reopened->Close();
    return 0;
}
