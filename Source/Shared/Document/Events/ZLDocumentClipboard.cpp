#include "Document/ZLDocument.h"

#include <json/value.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "Document/ZLDocumentJson.h"
#include "Library/FMConsole.h"
#include "Library/FMData.h"
#include "Library/FMDataNumberText.h"
#include "Library/FMStringUtilities.h"
#include "Library/ZLClipboardDelegate.h"
#include "Library/ZLFileSystemDelegate.h"
#include "Library/ZLUserPreferenceDelegate.h"
#include "Model/Calendar/ZLDatePrecision.h"
#include "Model/Ranges/ZLRangePosition.h"
#include "Model/Ranges/ZLRangeProperty.h"
#include "Model/Ranges/ZLRangeSpan.h"
#include "Model/Template/ZLEntityType.h"
#include "Model/Template/ZLRole.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/ZLEntity.h"
#include "Model/ZLEvent.h"
#include "Model/ZLJsonMembers.h"
#include "Model/ZLProperty.h"
#include "Model/ZLTimeline.h"
#include "View/ZLViewManager.h"

using FMLibrary::Guid;

namespace {

const char* const kPasteIncludesDependencies = "PasteIncludesDependencies";
const char* const kEventArrayType = "eventArray";
// Pasted children deeper than this are left out: clipboard text is outside input, and each
// level costs stack in the paste and in every later walk up an event's ancestors.
constexpr int kMaxPasteDepth = 64;

// Member look-ups that take a member of another type for a missing one.
const Json::Value* FindObject(const Json::Value& object, const char* key)
{
    const Json::Value* member = ZLJsonMembers::Find(object, key);
    return member != nullptr && member->isObject() ? member : nullptr;
}

const Json::Value* FindMember(const Json::Value& object, const std::string& key)
{
    if (!object.isObject()) {
        return nullptr;
    }
    return object.find(key.data(), key.data() + key.size());
}

const Json::Value& ArrayOrEmpty(const Json::Value& object, const char* key)
{
    static const Json::Value empty(Json::arrayValue);
    const Json::Value* member = ZLJsonMembers::Find(object, key);
    return member != nullptr && member->isArray() ? *member : empty;
}

std::string StringOrEmpty(const Json::Value& object, const char* key)
{
    std::string text;
    ZLJsonMembers::ReadString(object, key, text);
    return text;
}

// The start from the item's {"string": text}. An integer axis reads any text, a number or not,
// as 0: a text without a number is refused here, so no copy lands at a place it never had.
std::unique_ptr<ZLRangePosition> ReadPosition(ZLRangeProperty& axis, const Json::Value& position)
{
    std::string text;
    long long number = 0;
    if (!ZLJsonMembers::ReadString(position, "string", text) ||
        (axis.GetTypeName() == "integer" && !FMLibrary::NumberText::ToInt64(text, number))) {
        return nullptr;
    }
    return axis.ParsePosition(text);
}

// The span from the item's list of {"precision", "value"} entries (no entry: a zero span). The
// axis would read anything as some span: only a list whose every entry reads is taken, and on a
// date axis each precision must name a part of a span.
std::unique_ptr<ZLRangeSpan> ReadSpan(ZLRangeProperty& axis, const Json::Value& span)
{
    if (!span.isArray()) {
        return nullptr;
    }
    const bool dateAxis = axis.GetTypeName() == "date";
    for (const Json::Value& entry : span) {
        int precision = 0;
        std::int64_t value = 0;
        if (!ZLJsonMembers::ReadInt(entry, "precision", precision) || !ZLJsonMembers::ReadInt64(entry, "value", value) ||
            (dateAxis && (precision < ZLDatePrecisionYear || precision > ZLDatePrecisionSecond))) {
            return nullptr;
        }
    }
    return axis.CreateSpanFromJson(span);
}

// A dependency's offset: its {"value", "precision"} parts as a span of the range property.
std::string OffsetText(ZLRangeProperty* rangeProperty, const Json::Value& dependency)
{
    std::vector<std::pair<std::int64_t, int>> parts;
    for (const Json::Value& part : ArrayOrEmpty(dependency, "offset")) {
        std::int64_t value = 0;
        int precision = 0;
        if (ZLJsonMembers::ReadInt64(part, "value", value) && ZLJsonMembers::ReadInt(part, "precision", precision)) {
            parts.emplace_back(value, precision);
        }
    }
    std::unique_ptr<ZLRangeSpan> span = rangeProperty->CreateSpanFromParts(parts);
    return span ? rangeProperty->FormatSpan(span.get()) : std::string();
}

// The text a list value is pasted with. Values travel as their option's label; a text that
// is an option's Guid (as older copies wrote a child's value) takes that option's label, and
// a Guid text that names no option is dropped rather than added as an option of that name.
bool ListValueText(const ZLProperty& property, std::string& text)
{
    for (const auto& [id, label] : property.GetListOptions()) {
        if (label == text) {
            return true;
        }
    }
    const Guid asId(text);
    if (asId.IsNull()) {
        return true;
    }
    for (const auto& [id, label] : property.GetListOptions()) {
        if (Guid(id) == asId) {
            text = label;
            return true;
        }
    }
    return false;
}

// True when the path, taken lexically, names something below the folder.
bool LiesBelow(const std::string& path, const std::string& folder)
{
    namespace fs = std::filesystem;
    const fs::path file = fs::path(path).lexically_normal();
    const fs::path root = fs::path(folder).lexically_normal();
    if (!file.is_absolute() || !root.is_absolute()) {
        return false;
    }
    const fs::path relative = file.lexically_relative(root);
    return !relative.empty() && *relative.begin() != ".." && relative != ".";
}

// Pasted attachments and images are copies of files in an open document's working folder;
// any other path in the text is not taken, so a crafted text cannot copy files from elsewhere
// into the document.
bool IsOpenDocumentFile(const std::string& path)
{
    const std::string openDocuments = gFileSystemDelegate->GetCacheSubdirectory("OpenDocuments", true);
    return !openDocuments.empty() && LiesBelow(path, openDocuments) && gFileSystemDelegate->IsRegularFile(path);
}

// Registered as on at start-up: a preference never set counts as on.
bool PasteIncludesDependencies()
{
    const FMLibrary::FMData value = gUserPreferenceDelegate->GetValue(kPasteIncludesDependencies);
    return !value.HasValue() || value.GetBool();
}

// Counts the nesting of AddEventFromJson for as long as one call runs.
class DepthGuard {
public:
    explicit DepthGuard(int& depth) : depth(depth) { ++depth; }
    ~DepthGuard() { --depth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

private:
    int& depth;
};

// Ends the view batch on every way out of a paste, telling the view the events it made.
class BatchGuard {
public:
    explicit BatchGuard(ZLViewManager& view) : view(view) { view.BeginBatch(); }
    ~BatchGuard() { view.EndBatch(joined); }
    BatchGuard(const BatchGuard&) = delete;
    BatchGuard& operator=(const BatchGuard&) = delete;

    // A paste only adds events: the view need not compare every event it knows to find them.
    void Joined(ZLEvent* event)
    {
        joined.push_back(event);
        for (const auto& [id, child] : event->GetChildren()) {
            Joined(child);
        }
    }

private:
    ZLViewManager& view;
    std::vector<ZLEvent*> joined;
};

}

std::string ZLDocument::SelectionToClipboardJson()
{
    Json::Value clipboard(Json::objectValue);
    clipboard["source"] = GetUniqueId();
    clipboard["type"] = kEventArrayType;
    Json::Value& data = clipboard["data"] = Json::Value(Json::arrayValue);
    if (Timeline && ViewManager) {
        for (const Guid& id : ViewManager->GetSelectedEventIds()) {
            if (ZLEvent* event = Timeline->GetEvent(id)) {
                Json::Value item(Json::objectValue);
                event->ToUiJson(item, ViewManager->GetRangeProperty(), true, true, true);
                data.append(std::move(item));
            }
        }
    }
    return StyledJsonText(clipboard);
}

void ZLDocument::CopySelection()
{
    gClipboardDelegate->SetEventData(SelectionToClipboardJson());
}

void ZLDocument::CutSelection()
{
    auto group = OpenEventGroup();
    CopySelection();
    DeleteSelectedEvents();
}

bool ZLDocument::CanPaste() const
{
    return gClipboardDelegate->HasEventData();
}

void ZLDocument::Paste()
{
    auto group = OpenEventGroup();
    if (!gClipboardDelegate->HasEventData()) {
        return;
    }
    const std::string text = gClipboardDelegate->GetEventData();
    if (!text.empty()) {
        PasteEventsJson(text);
    }
}

void ZLDocument::DuplicateSelection()
{
    auto group = OpenEventGroup();
    PasteEventsJson(SelectionToClipboardJson());
}

bool ZLDocument::PasteEventsJson(const std::string& text)
{
    auto group = OpenEventGroup();
    if (!Timeline || !ViewManager) {
        return false;
    }
    Json::Value clipboard;
    if (!ParseJsonText(text, clipboard) || !clipboard.isObject()) {
        return false;
    }
    std::string type;
    const Json::Value* data = ZLJsonMembers::Find(clipboard, "data");
    if (!ZLJsonMembers::ReadString(clipboard, "type", type) || type != kEventArrayType || data == nullptr ||
        !data->isArray()) {
        return false;
    }
    const bool sameDocument = StringOrEmpty(clipboard, "source") == GetUniqueId();
    std::vector<Guid> pasted;
    {
        BatchGuard batch(*ViewManager);
        // Each parent is placed once, after all its pasted children joined it.
        Timeline->BeginChildrenBatch();
        std::vector<ZLEvent*> made;
        for (const Json::Value& item : *data) {
            if (ZLEvent* event = AddEventFromJson(item, sameDocument, Guid())) {
                pasted.push_back(event->GetId());
                made.push_back(event);
            }
        }
        Timeline->EndChildrenBatch();
        // A pasted event's children are all pasted too.
        for (ZLEvent* event : made) {
            batch.Joined(event);
        }
    }
    ViewManager->SetSelectedEventIds(pasted);
    return true;
}

ZLEvent* ZLDocument::AddEventFromJson(const Json::Value& item, bool sameDocument, const Guid& parentId)
{
    auto group = OpenEventGroup();
    DepthGuard depth(PasteDepth);
    ZLRangeProperty* axis = ViewManager ? ViewManager->GetRangeProperty() : nullptr;
    if (!Timeline || axis == nullptr || !item.isObject() || PasteDepth > kMaxPasteDepth) {
        return nullptr;
    }

    Guid parent = parentId;
    if (parent.IsNull() && sameDocument) {
        parent = Guid(StringOrEmpty(item, "parentId"));
    }

    const Json::Value* rangeValues = FindObject(item, "rangeValues");
    const Json::Value* axisValue = rangeValues ? FindMember(*rangeValues, axis->GetName()) : nullptr;
    const Json::Value* position = axisValue ? FindObject(*axisValue, "position") : nullptr;
    const Json::Value* spanJson = axisValue ? ZLJsonMembers::Find(*axisValue, "span") : nullptr;
    if (position == nullptr || spanJson == nullptr) {
        return nullptr;
    }
    // An item whose place cannot be read is skipped with its children.
    std::unique_ptr<ZLRangePosition> start = ReadPosition(*axis, *position);
    std::unique_ptr<ZLRangeSpan> span = ReadSpan(*axis, *spanJson);
    if (!start || !span) {
        return nullptr;
    }
    ZLEvent* event = Timeline->CreateEvent(StringOrEmpty(item, "title"), StringOrEmpty(item, "color"), parent, false,
                                           std::move(start), std::move(span), Json::Value(Json::objectValue), axis,
                                           true);
    if (event == nullptr) {
        return nullptr;
    }
    const std::string eventId = event->GetId().ToString();
    const std::string axisId = axis->GetId().ToString();

    if (sameDocument && PasteIncludesDependencies()) {
        for (const Json::Value& dependency : ArrayOrEmpty(*axisValue, "predecessors")) {
            bool addToEnd = false;
            ZLJsonMembers::ReadBool(dependency, "addToEnd", addToEnd);
            AddPredecessor(eventId, StringOrEmpty(dependency, "predecessorId"), OffsetText(axis, dependency),
                           !addToEnd, axisId);
        }
        for (const Json::Value& dependency : ArrayOrEmpty(*axisValue, "successors")) {
            bool addToEnd = false;
            ZLJsonMembers::ReadBool(dependency, "addToEnd", addToEnd);
            AddSuccessor(eventId, StringOrEmpty(dependency, "successorId"), OffsetText(axis, dependency), !addToEnd,
                         axisId);
        }
    }

    std::vector<std::string> tags;
    for (const Json::Value& tag : ArrayOrEmpty(item, "tags")) {
        if (tag.isString()) {
            tags.push_back(tag.asString());
        }
    }
    if (!tags.empty()) {
        AddTags(eventId, FMLibrary::JoinStrings(tags, ","));
    }

    ZLTemplate* metaTemplate = GetMetaTemplate();
    if (const Json::Value* values = FindObject(item, "values")) {
        for (const auto& [id, property] : metaTemplate->GetProperties()) {
            const Json::Value* value = FindMember(*values, property->GetName());
            std::string text;
            if (value == nullptr || !ZLJsonMembers::ReadString(*value, "value", text)) {
                continue;
            }
            if (property->GetType().kind == ZLPropertyType::kListKind && !ListValueText(*property, text)) {
                continue;
            }
            SetEventsValueFromText(eventId, text, id.ToString());
        }
    }

    if (const Json::Value* relationships = FindObject(item, "relationshipsPerRole")) {
        for (const auto& [typeId, entityType] : metaTemplate->GetTypes()) {
            for (const auto& [roleId, role] : entityType->GetRoles()) {
                const Json::Value* list = FindMember(*relationships, role->GetName());
                if (list == nullptr || !list->isArray()) {
                    continue;
                }
                for (const Json::Value& relationship : *list) {
                    ZLEntity* entity = Timeline->FindEntityByName(StringOrEmpty(relationship, "entityName"));
                    if (entity == nullptr || entity->GetEntityType() != entityType) {
                        continue;
                    }
                    double percentage = 0;
                    ZLJsonMembers::ReadDouble(relationship, "percentAllocated", percentage);
                    AddRelationshipToEntity(eventId, entity->GetId().ToString(), roleId.ToString(), percentage);
                    // A new relationship starts whole; the copy's share is set on it next.
                    Timeline->AddRelationship(event->GetId(), entity->GetId(), roleId, percentage);
                }
            }
        }
    }

    for (const Json::Value& link : ArrayOrEmpty(item, "externalLinks")) {
        AddExternalLink(eventId, StringOrEmpty(link, "filepath"), StringOrEmpty(link, "description"));
    }
    for (const Json::Value& attachment : ArrayOrEmpty(item, "attachments")) {
        const std::string path = StringOrEmpty(attachment, "filepath");
        if (IsOpenDocumentFile(path)) {
            AddAttachment(eventId, path, StringOrEmpty(attachment, "description"));
        } else {
            FMLibrary::WriteConsoleLine("Could not attach file: " + path + "... not a file of an open document");
        }
    }
    if (const Json::Value* image = FindObject(item, "image")) {
        const std::string path = StringOrEmpty(*image, "filepath");
        if (IsOpenDocumentFile(path)) {
            SetImage(eventId, path, StringOrEmpty(*image, "description"));
        } else {
            FMLibrary::WriteConsoleLine("Could not set image file: " + path + "... not a file of an open document");
        }
    }

    for (const Json::Value& child : ArrayOrEmpty(item, "children")) {
        AddEventFromJson(child, sameDocument, event->GetId());
    }
    return event;
}

