// The timeline's file forms: the package's "timeline.json" and the XML file. Both readers
// read entities before events (relationships find their entities) and events before what
// refers to events (dependencies, bookmarks, sync records).

#include "Model/ZLTimeline.h"

#include <json/value.h>

#include <algorithm>
#include <string_view>
#include <utility>

#include "Library/ErrorReport.h"
#include "Library/FMStringUtilities.h"
#include "Library/FMXmlAttribute.h"
#include "Library/FMXmlDocument.h"
#include "Library/FMXmlElement.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/Timeline/ZLTimelineFileSteps.h"
#include "Model/ZLBookmark.h"
#include "Model/ZLEntity.h"
#include "Model/ZLEvent.h"
#include "Model/ZLEventDependency.h"
#include "Model/ZLJsonMembers.h"
#include "Model/SyncRecords/ZLSyncData.h"

using FMLibrary::FMXmlElement;

namespace {

// Codes for the error report: a JSON timeline that cannot be read, an XML one that cannot be read,
// and a file whose version is above the one this code writes.
constexpr int kJsonCode = 3;
constexpr int kXmlCode = 4;
constexpr int kNewerVersionCode = 20;

// Each element of the array member; nothing when the member is absent or no array.
template <class Read>
void ForEachIn(const Json::Value& json, const char* key, Read&& read)
{
    const Json::Value* list = ZLJsonMembers::Find(json, key);
    if (list == nullptr || !list->isArray())
        return;
    for (const Json::Value& element : *list)
        read(element);
}

// The member writers' elements under one wrapper, renamed as the file names them.
template <class Items>
void AddRenamed(FMXmlElement& root, const char* wrapper, const char* name, const Items& items,
                const std::string& documentPath)
{
    // The wrapper is added even when there are no items. FromXml refuses a file without "Entities"
    // or "Events", so an empty timeline must still write both.
    FMXmlElement* list = root.AddChild(wrapper);
    for (const auto& item : items) {
        auto child = item->ToXml(documentPath);
        child->SetName(name);
        list->AddChild(std::move(child));
    }
}

template <class Items>
Json::Value JsonArrayOf(const Items& items, const std::string& documentPath)
{
    // Starting from an array value makes an empty list write as [] and not as null.
    Json::Value list(Json::arrayValue);
    for (const auto& item : items)
        list.append(item->ToJson(documentPath));
    return list;
}

// The same for the values of a map, in key order.
template <class Map>
Json::Value JsonArrayOfValues(const Map& map, const std::string& documentPath)
{
    Json::Value list(Json::arrayValue);
    for (const auto& [key, item] : map)
        list.append(item->ToJson(documentPath));
    return list;
}

// The values of a map, in key order.
template <class Map>
auto ValuesOf(const Map& map)
{
    std::vector<typename Map::mapped_type> values;
    values.reserve(map.size());
    for (const auto& [key, value] : map)
        values.push_back(value);
    return values;
}

// The members ZLTimeline::WriteJson writes (or removes); a file's others are kept.
constexpr std::string_view kWrittenKeys[] = {"bookmarks", "currentFilter", "dependencies", "entities",
                                             "events", "fileVersion", "savedFilters", "suggestions",
                                             "syncData", "tags", "template", "todos", "uiState"};
// A key added out of order stops the build here.
static_assert(std::ranges::is_sorted(kWrittenKeys), "in byte order, as the JSON library keeps members");

// The user-interface state members whose JSON the dictionary does not write back as it was
// read, each as [read, written]; null when there is none.
std::unique_ptr<Json::Value> UiStateAsRead(const Json::Value& read, const FMLibrary::FMDataDictionary& state)
{
    // Allocated at the first difference, so a state that writes back exactly as read costs nothing
    // and stays null.
    std::unique_ptr<Json::Value> kept;
    for (auto member = read.begin(); member != read.end(); ++member) {
        const char* end = nullptr;
        // The name is taken with its end pointer, so a name containing a zero byte is kept whole.
        const char* name = member.memberName(&end);
        const auto value = state.GetValues().find(std::string(name, end));
        // A member the dictionary did not take has no written form to compare with.
        if (value == state.GetValues().end())
            continue;
        Json::Value written = value->second.ToJson();
        if (written == *member)
            continue;
        if (!kept)
            kept = std::make_unique<Json::Value>(Json::objectValue);
        // The pair lets WriteJson tell later whether the value has changed. Should a member read
        // as "5" be written as 5, its entry is ["5", 5].
        Json::Value& entry = *kept->demand(name, end) = Json::Value(Json::arrayValue);
        entry.append(*member);
        entry.append(std::move(written));
    }
    return kept;
}

}

// ---- timeline.json ----

std::unique_ptr<ZLTimeline> ZLTimeline::FromJson(const Json::Value& json, const std::string& filePath,
                                                 const std::string& attachmentFolder, ErrorReport& error)
{
    auto timeline = FileSteps::StartReading();
    // Members outside kWrittenKeys are set aside here, and AddKeptMembers puts them back at the
    // end of WriteJson. A key that WriteJson writes must therefore be in that list.
    timeline->KeepUnknownMembers(json, kWrittenKeys);

    int fileVersion = 0;
    ZLJsonMembers::ReadInt(json, "fileVersion", fileVersion);
    // The current version itself is accepted. The check comes before any content is read, since a
    // newer form could be misread.
    if (fileVersion > FileSteps::kFileVersion)
        return error.Fail(kNewerVersionCode, FileSteps::kNewerVersionMessage);

    const Json::Value* templateJson = ZLJsonMembers::Find(json, "template");
    if (templateJson == nullptr || !templateJson->isObject())
        return error.Fail(kJsonCode, "timeline is missing template");
    auto metaTemplate = ZLTemplate::FromJson(*templateJson, timeline.get(), fileVersion, error);
    if (!metaTemplate)
        return error.Fail(kJsonCode, "timeline has invalid template");
    // The template goes in before entities and events, whose readers are given this timeline.
    timeline->SetMetaTemplate(std::move(metaTemplate));

    // An entity that does not read is skipped and the rest still load. Events, dependencies,
    // bookmarks and sync records are treated the same way here, whereas FromXml gives up on a bad
    // entity, event or bookmark.
    ForEachIn(json, "entities", [&](const Json::Value& element) {
        if (auto entity = ZLEntity::FromJson(element, timeline.get(), fileVersion, error))
            timeline->AddEntity(std::move(entity));
    });
    std::vector<std::string> tags;
    ForEachIn(json, "tags", [&](const Json::Value& element) {
        // Entries that are not text are passed over. Tags differing only in case all go to
        // SetTags, while FromXml drops such repeats first.
        if (element.isString())
            tags.push_back(element.asString());
    });
    timeline->SetTags(tags);
    ForEachIn(json, "events", [&](const Json::Value& element) {
        if (auto event = ZLEvent::SharedFromJson(element, timeline.get(), filePath, attachmentFolder, fileVersion,
                                                 error))
            FileSteps::AddReadEvent(*timeline, std::move(event));
    });
    // Parents are resolved after the whole list is in, so an event may stand before its parent in
    // the file.
    FileSteps::ResolveParents(*timeline);
    ForEachIn(json, "dependencies", [&](const Json::Value& element) {
        if (auto dependency = ZLEventDependency::FromJson(element, timeline.get(), fileVersion, error))
            timeline->AddEventDependency(std::move(dependency));
    });
    ForEachIn(json, "bookmarks", [&](const Json::Value& element) {
        if (auto bookmark = ZLBookmark::FromJson(element, timeline.get(), fileVersion, error))
            timeline->AddBookmark(std::move(bookmark));
    });
    if (const Json::Value* uiState = ZLJsonMembers::Find(json, "uiState"); uiState != nullptr && uiState->isObject()) {
        timeline->uiState.FromJson(*uiState);
        // Must follow the dictionary's own reading, because it compares the file's members with
        // what the dictionary now writes.
        timeline->uiStateAsRead = UiStateAsRead(*uiState, timeline->uiState);
    }
    FileSteps::ReadFilters(*timeline, json, error);
    ForEachIn(json, "syncData", [&](const Json::Value& element) {
        if (auto record = ZLSyncData::FromJson(element, timeline.get(), error))
            FileSteps::KeepSyncData(*timeline, std::move(record));
    });
    timeline->ReadTodoItemsAndSuggestions(json, fileVersion, error);

    // Both readers end with these four steps in this order, once the template, entities and events
    // are all in place.
    timeline->ApplyFadingProperty();
    timeline->PrepareEntities();
    timeline->CollectEventTags();
    timeline->ObserveEntityLifespanEvents();
    return FileSteps::FinishReading(std::move(timeline));
}

Json::Value ZLTimeline::ToJson(const std::string& documentPath)
{
    Json::Value json;
    WriteJson(json, documentPath);
    return json;
}

// Hands out the events, or else the entities, one JSON element at a time in map order, in the form
// WriteJson gives them. Together with a WriteJson call that leaves out the long lists, a caller
// can write a large timeline without holding both arrays in memory.
void ZLTimeline::WriteListedJson(bool events, const std::string& documentPath,
                                 const std::function<bool(const Json::Value&)>& write)
{
    auto writeEach = [&](const auto& map) {
        for (const auto& [key, item] : map) {
            // A false from the callback ends the walk. The caller gets no result from this method,
            // so the callback has to remember that it stopped.
            if (!write(item->ToJson(documentPath)))
                return;
        }
    };
    if (events)
        writeEach(GetEvents());
    else
        writeEach(GetEntities());
}

// Without the long lists, "events" and "entities" are still present but as empty arrays, so the
// document keeps its shape for a caller that fills them through WriteListedJson.
void ZLTimeline::WriteJson(Json::Value& json, const std::string& documentPath, bool withLongLists)
{
    using ZLJsonMembers::Member;
    // Whatever the caller's value held before is dropped.
    json = Json::Value(Json::objectValue);
    Member(json, "fileVersion") = FileSteps::kFileVersion;
    // A timeline without a template writes no such member, and FromJson does not accept a file
    // that lacks it.
    if (GetMetaTemplate() != nullptr)
        Member(json, "template") = GetMetaTemplate()->ToJson(documentPath);
    Member(json, "events") = withLongLists ? JsonArrayOfValues(GetEvents(), documentPath) : Json::Value(Json::arrayValue);
    Member(json, "entities") =
        withLongLists ? JsonArrayOfValues(GetEntities(), documentPath) : Json::Value(Json::arrayValue);
    Member(json, "dependencies") = JsonArrayOf(GetEventDependencies(), documentPath);
    Json::Value& tagList = Member(json, "tags") = Json::Value(Json::arrayValue);
    for (const std::string& tag : GetTags())
        tagList.append(tag);
    Member(json, "bookmarks") = JsonArrayOfValues(GetBookmarks(), documentPath);
    FileSteps::WriteFilters(*this, json, documentPath);
    Member(json, "syncData") = JsonArrayOfValues(syncDataByProject, documentPath);
    Member(json, "todos") = TodoItemsToJson();
    Member(json, "suggestions") = SuggestionsToJson();
    // A reference into the output, so the replacements below change the document and not the
    // timeline's own state.
    Json::Value& state = Member(json, "uiState") = uiState.ToJson();
    // A member read in a form the dictionary does not write goes back in that form while its
    // value writes as it did when read.
    if (uiStateAsRead) {
        for (auto kept = uiStateAsRead->begin(); kept != uiStateAsRead->end(); ++kept) {
            const char* end = nullptr;
            const char* name = kept.memberName(&end);
            const Json::Value* member = state.find(name, end);
            // Equal to the written half means the value is unchanged, so the read half goes out.
            // With the entry ["5", 5], a state of 5 writes "5", while a state changed to 6 stays
            // 6. A member since removed from the state is not brought back.
            if (member != nullptr && *member == (*kept)[1])
                *state.demand(name, end) = (*kept)[0];
        }
    }
    AddKeptMembers(json);
}

// ---- The XML file ----

std::unique_ptr<ZLTimeline> ZLTimeline::FromXmlDocument(const FMLibrary::FMXmlDocument& document,
                                                        const std::string& filePath,
                                                        const std::string& attachmentFolder, ErrorReport& error)
{
    // A document without a root reports the same error as a root without a template.
    if (document.GetRoot() == nullptr)
        return error.Fail(kXmlCode, "ZLTimeline missing MetaTemplate element");
    return FromXml(*document.GetRoot(), filePath, attachmentFolder, error);
}

// Stricter than FromJson: the template, "Entities" and "Events" must be present, and one bad
// entity, event or bookmark rejects the file. Tags, dependencies, bookmarks, user-interface state
// and sync data may be absent. A failure returns null and the partly read timeline is destroyed.
std::unique_ptr<ZLTimeline> ZLTimeline::FromXml(const FMXmlElement& root, const std::string& filePath,
                                                const std::string& attachmentFolder, ErrorReport& error)
{
    auto timeline = FileSteps::StartReading();

    const FMLibrary::FMXmlAttribute* versionAttribute = root.GetAttribute("FileVersion");
    // A file without the attribute counts as version 0, the oldest, and the readers below receive
    // that number.
    const int fileVersion = versionAttribute != nullptr ? versionAttribute->GetInt() : 0;
    if (fileVersion > FileSteps::kFileVersion)
        return error.Fail(kNewerVersionCode, FileSteps::kNewerVersionMessage);

    const FMXmlElement* templateElement = root.GetChild("MetaTemplate");
    if (templateElement == nullptr)
        return error.Fail(kXmlCode, "ZLTimeline missing MetaTemplate element");
    auto metaTemplate = ZLTemplate::FromXml(*templateElement, timeline.get(), fileVersion, error);
    if (!metaTemplate)
        return error.Fail(kXmlCode, "ZLTimeline contains invalid MetaTemplate element");
    timeline->SetMetaTemplate(std::move(metaTemplate));

    const FMXmlElement* entities = root.GetChild("Entities");
    if (entities == nullptr)
        return error.Fail(kXmlCode, "ZLTimeline missing entities element");
    for (const FMXmlElement* element : entities->GetChildren("Entity")) {
        auto entity = ZLEntity::FromXml(*element, timeline.get(), fileVersion, error);
        if (!entity) {
            // Only the code is set, so any message the entity's reader left in the report stays
            // for the caller. Events and bookmarks below do the same.
            error.code = kXmlCode;
            return nullptr;
        }
        timeline->AddEntity(std::move(entity));
    }

    std::vector<std::string> tags;
    if (const FMXmlElement* list = root.GetChild("Tags")) {
        for (const FMXmlElement* tag : list->GetChildren("Tag")) {
            // Tags are compared without regard to case and the first spelling wins: "Home",
            // "home", "HOME" gives just "Home".
            const bool known = std::any_of(tags.begin(), tags.end(), [tag](const std::string& listed) {
                return FMLibrary::EqualsIgnoreCase(listed, tag->GetValue());
            });
            if (!known)
                tags.push_back(tag->GetValue());
        }
    }
    timeline->SetTags(tags);

    const FMXmlElement* events = root.GetChild("Events");
    if (events == nullptr)
        return error.Fail(kXmlCode, "ZLTimeline missing events element");
    // The index by name is filled when all entities are in and before the first event is read,
    // because it serves the reading of events only.
    for (const auto& [id, entity] : timeline->GetEntities())
        timeline->entitiesByNameWhileReading.emplace(entity->GetName(), entity);
    for (const FMXmlElement* element : events->GetChildren("Event")) {
        auto event = ZLEvent::FromXml(*element, timeline.get(), filePath, attachmentFolder, fileVersion, error);
        if (!event) {
            error.code = kXmlCode;
            return nullptr;
        }
        FileSteps::AddReadEvent(*timeline, std::move(event));
    }
    // Emptied as soon as the events are done; a later rename would leave its names out of date. On
    // the early return above it goes away with the timeline.
    timeline->entitiesByNameWhileReading.clear();
    FileSteps::ResolveParents(*timeline);

    if (const FMXmlElement* list = root.GetChild("EventDependencies")) {
        for (const FMXmlElement* element : list->GetChildren("EventDependency")) {
            // A dependency that does not read is left out and loading goes on, unlike the
            // bookmarks that follow.
            if (auto dependency = ZLEventDependency::FromXml(*element, timeline.get(), fileVersion, error))
                timeline->AddEventDependency(std::move(dependency));
        }
    }
    if (const FMXmlElement* list = root.GetChild("Bookmarks")) {
        for (const FMXmlElement* element : list->GetChildren("Bookmark")) {
            auto bookmark = ZLBookmark::FromXml(*element, timeline.get(), fileVersion, error);
            if (!bookmark) {
                error.code = kXmlCode;
                return nullptr;
            }
            timeline->AddBookmark(std::move(bookmark));
        }
    }
    if (const FMXmlElement* uiState = root.GetChild("UIState"))
        timeline->uiState = *uiState->GetDataDictionary();
    FileSteps::ReadFilters(*timeline, root, error);
    if (const FMXmlElement* list = root.GetChild("SyncData")) {
        // Each record's element is called "Project", the name ToXml gives it.
        for (const FMXmlElement* element : list->GetChildren("Project")) {
            if (auto record = ZLSyncData::FromXml(*element, timeline.get(), error))
                FileSteps::KeepSyncData(*timeline, std::move(record));
        }
    }

    timeline->ApplyFadingProperty();
    timeline->PrepareEntities();
    timeline->CollectEventTags();
    timeline->ObserveEntityLifespanEvents();
    return FileSteps::FinishReading(std::move(timeline));
}

std::unique_ptr<FMXmlElement> ZLTimeline::ToXml(const std::string& documentPath)
{
    auto root = FMXmlElement::Create("Timeline");
    root->AddAttribute("FileVersion", FileSteps::kFileVersion);
    if (GetMetaTemplate() != nullptr) {
        auto metaTemplate = GetMetaTemplate()->ToXml(documentPath);
        // The template names its own element, but FromXml looks for "MetaTemplate", so it is
        // renamed before the root takes it over.
        metaTemplate->SetName("MetaTemplate");
        root->AddChild(std::move(metaTemplate));
    }
    // Events stand before entities in the file although they are read after them; the reader finds
    // each wrapper by name, so their order here does not matter.
    AddRenamed(*root, "Events", "Event", ValuesOf(GetEvents()), documentPath);
    AddRenamed(*root, "Entities", "Entity", ValuesOf(GetEntities()), documentPath);
    AddRenamed(*root, "EventDependencies", "EventDependency", GetEventDependencies(), documentPath);
    FMXmlElement* tagList = root->AddChild("Tags");
    for (const std::string& tag : GetTags())
        tagList->AddChild("Tag", tag);
    AddRenamed(*root, "Bookmarks", "Bookmark", ValuesOf(GetBookmarks()), documentPath);
    FileSteps::WriteFilters(*this, *root, documentPath);
    AddRenamed(*root, "SyncData", "Project", ValuesOf(GetAllSyncData()), documentPath);
    uiState.ToXml(*root->AddChild("UIState"));
    return root;
}

std::unique_ptr<FMLibrary::FMXmlDocument> ZLTimeline::ToXmlDocument(const std::string& documentPath)
{
    // The new document takes over the tree, which is built afresh on each call.
    return FMLibrary::FMXmlDocument::Create(ToXml(documentPath));
}
