/*
 * Ties one binder item of a Scrivener project to its XML element. FromElement reads the element
 * into a title, a type and a map of texts, and remembers these as last written; Create instead
 * marks a new item to be written in full. UpdateXmlElement compares the current state with the
 * remembered one, lets WriteOwnFields store the differences and then remembers the new state.
 * Statuses, labels, keywords and list options appear as names in the map but as numbers in the
 * file, and the project translates between them. The element pointer does not own its element.
 */
#include "Sync/Scrivener/ZLScrivenerDocument.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <initializer_list>

#include "Library/FMConsole.h"
#include "Library/FMDataNumberText.h"
#include "Library/FMStringUtilities.h"
#include "Library/FMXmlElement.h"
#include "Library/Guid.h"
#include "Sync/Scrivener/ZLScrivenerLayout.h"
#include "Sync/Scrivener/ZLScrivenerProject.h"

using FMLibrary::FMXmlElement;
namespace Layout = ZLScrivenerLayout;

namespace {

// Binder Type texts and item types, row by row.
const std::pair<const char*, const char*> kTypes[] = {
    {"DraftFolder", "draft"}, {"ResearchFolder", "research"}, {"TrashFolder", "trash"},
    {"Folder", "folder"},     {"Text", "document"},           {"Image", "image"},
    {"PDF", "pdf"},           {"Media", "media"},             {"WebArchive", "archive"},
    {"Other", "other"},
};

// Shown in place of an empty title. WriteOwnFields turns it back into empty text, so an item a
// user names exactly this is also stored without a title.
const char* const kUntitled = "Untitled";

// The keys that are no custom field.
bool IsBuiltInKey(const std::string& key)
{
    // Reading and writing both use this to keep custom fields apart. A new key with an XML place
    // of its own has to be added here, or it would also be written as custom metadata.
    return key == "Title" || key == "Synopsis" || key == "Status" || key == "Label" || key == "Keywords";
}

const char* const kMetaDataElement = "MetaData";
const char* const kStatusIdElement = "StatusID";
const char* const kLabelIdElement = "LabelID";
const char* const kKeywordIdElement = "KeywordID";
const char* const kCustomMetaDataElement = "CustomMetaData";
const char* const kMetaDataItemElement = "MetaDataItem";
const char* const kFieldIdElement = "FieldID";
const char* const kValueElement = "Value";

// The number a text starts with; -1 when it starts with none.
int LeadingNumber(const std::string& text)
{
    // "12 abc" gives 12. Empty text, text that starts with a letter or a space, and a number too
    // large for an int all give -1.
    int value = -1;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() ? value : -1;
}

bool IsOneOf(const std::string& text, std::initializer_list<const char*> words)
{
    for (const char* word : words) {
        if (FMLibrary::EqualsIgnoreCase(text, word))
            return true;
    }
    return false;
}

// Turns the stored text of a custom field into the text an item shows; WrittenValue goes the other
// way. Both choose by the field type the project reports, and text of other types passes
// unchanged.
std::string ReadValue(ZLScrivenerProject& project, const std::string& fieldId, const std::string& text)
{
    switch (project.GetFieldType(fieldId)) {
    case Layout::kDateField:
        // substr accepts a length beyond the end, so an empty or shorter date comes through whole.
        return text.substr(0, project.GetTables().DateFieldLength(fieldId));
    case Layout::kCheckboxField:
        // Any other text, an empty one included, reads as "No", so a checkbox shows one of just
        // two values.
        return IsOneOf(text, {"yes", "on", "1", "true"}) ? "Yes" : "No";
    case Layout::kListField:
        // The file stores the number of the option, and the item shows its name. Text without a
        // leading number is looked up as -1.
        return project.GetListOptionName(fieldId, LeadingNumber(text));
    default:
        return text;
    }
}

std::string WrittenValue(ZLScrivenerProject& project, const std::string& fieldId, const std::string& value)
{
    switch (project.GetFieldType(fieldId)) {
    // The condition is the whole "or", since it binds tighter than the question mark. For a field
    // without time, "2024-05-01" is written as "2024-05-01 00:00:00"; with time shown, the value
    // is written as it is.
    case Layout::kDateField:
        // An emptied date stays empty rather than becoming a bare time of day.
        return project.FieldShowsTime(fieldId) || value.empty() ? value : value + " 00:00:00";
    case Layout::kCheckboxField:
        return IsOneOf(value, {"yes", "1", "true"}) ? "Yes" : "No";
    case Layout::kListField:
        return FMLibrary::IntToString(project.GetListOptionId(fieldId, value, true));
    default:
        return value;
    }
}

std::string FieldIdOf(const FMXmlElement& metaDataItem)
{
    const FMXmlElement* fieldId = metaDataItem.GetChild(kFieldIdElement);
    return fieldId ? fieldId->GetValue() : std::string();
}

// Sets a numbered table entry (StatusID, LabelID) from a name; an empty name removes it, so
// no nameless entry is ever made.
void WriteTableId(FMXmlElement& metaData, const char* name, const std::string& value,
                  const std::function<int(const std::string&)>& idFor)
{
    if (value.empty()) {
        if (FMXmlElement* existing = metaData.GetChild(name))
            metaData.RemoveChild(existing);
        return;
    }
    const int id = idFor(value);
    // A negative id stands for no table entry. The element then keeps the number it had, or is not
    // made.
    if (id >= 0)
        metaData.GetOrAddChild(name)->SetValue(FMLibrary::IntToString(id));
}

}

// An unknown or missing binder type reads as "document". The file keeps its own type text all the
// same, because WriteOwnFields writes the type only for a new item or after a change.
std::string ZLScrivenerDocument::TypeForBinderType(const std::string& binderType)
{
    for (const auto& [binder, item] : kTypes) {
        if (binderType == binder)
            return item;
    }
    return "document";
}

std::string ZLScrivenerDocument::BinderTypeForType(const std::string& itemType)
{
    for (const auto& [binder, item] : kTypes) {
        if (itemType == item)
            return binder;
    }
    return "Text";
}

// Returns null without an element or a project, and in older formats for an item without a number.
// Otherwise the item points into the project's XML tree, so the element has to outlive it.
std::unique_ptr<ZLScrivenerDocument> ZLScrivenerDocument::FromElement(FMXmlElement* element, ZLScrivenerProject* project)
{
    if (!element || !project)
        return nullptr;
    std::unique_ptr<ZLScrivenerDocument> item(new ZLScrivenerDocument());
    item->element = element;
    // After this block the attribute is sure to exist, which the SetId call below relies on when
    // it uses the attribute unchecked.
    if (!element->GetAttribute(Layout::kUuidAttribute)) {
        element->AddAttribute(Layout::kUuidAttribute, FMLibrary::Guid::NewGuidString());
        // Links keep the item by this id, so it must reach the disk with the next save.
        project->MarkChanged();
    }
    // Formats below this version number their items, and one without a number is refused. From
    // this version on, -1 marks an item without a number, and WriteOwnFields adds none for it.
    if (project->GetFormatVersion() < Layout::kTypedFormatVersion) {
        const auto* number = element->GetAttribute(Layout::kIdAttribute);
        if (!number)
            return nullptr;
        item->binderId = FMLibrary::NumberText::IntOr0(number->GetValue());
    } else {
        item->binderId = -1;
    }
    item->SetId(element->GetAttribute(Layout::kUuidAttribute)->GetValue());
    item->status.status = 11;
    const FMXmlElement* title = element->GetChild(Layout::kTitleElement);
    item->title = title && !title->GetValue().empty() ? title->GetValue() : std::string(kUntitled);
    const auto* binderType = element->GetAttribute(Layout::kTypeAttribute);
    item->type = TypeForBinderType(binderType ? binderType->GetValue() : std::string());
    item->properties["Title"] = item->title;
    // The project is handed the item itself, so the call comes after its element, id and binder
    // number have been set.
    item->properties["Synopsis"] = project->ReadSynopsis(item.get());
    // Keyword numbers become titles, one on each line, which WriteOwnFields splits again. An item
    // without the element gets no "Keywords" key at all, which Changed treats differently from an
    // empty text.
    if (const FMXmlElement* keywords = element->GetChild(Layout::kKeywordsElement)) {
        std::vector<std::string> titles;
        for (const FMXmlElement* keyword : keywords->GetChildren(kKeywordIdElement))
            titles.push_back(project->GetKeywordTitle(FMLibrary::NumberText::IntOr0(keyword->GetValue())));
        item->properties["Keywords"] = FMLibrary::JoinStrings(titles, "\n");
    }
    if (const FMXmlElement* metaData = element->GetChild(kMetaDataElement)) {
        // An item without a status or label reads alike with or without MetaData: writing a
        // custom field, which makes the element, must not give it "No Label" to sync.
        if (const FMXmlElement* status = metaData->GetChild(kStatusIdElement))
            item->properties["Status"] = project->GetStatusName(FMLibrary::NumberText::IntOr0(status->GetValue()));
        if (const FMXmlElement* label = metaData->GetChild(kLabelIdElement))
            item->properties["Label"] = project->GetLabelName(FMLibrary::NumberText::IntOr0(label->GetValue()));
        if (const FMXmlElement* custom = metaData->GetChild(kCustomMetaDataElement)) {
            for (const FMXmlElement* entry : custom->GetChildren(kMetaDataItemElement)) {
                const FMXmlElement* value = entry->GetChild(kValueElement);
                const std::string fieldId = FieldIdOf(*entry);
                // An entry without a field or a value says nothing an item could show.
                if (fieldId.empty() || IsBuiltInKey(fieldId) || !value)
                    continue;
                // If a field occurs twice, the later entry wins.
                item->properties[fieldId] = ReadValue(*project, fieldId, value->GetValue());
            }
        }
    }
    // Has to follow the last change to the properties: whatever was set after this copy would look
    // like an edit and be written back on the next save.
    item->writtenProperties = item->properties;
    item->writtenType = item->type;
    return item;
}

std::unique_ptr<ZLScrivenerDocument> ZLScrivenerDocument::Create(const std::string& id, int number,
                                                                 const std::map<std::string, std::string>& properties,
                                                                 FMXmlElement* element)
{
    std::unique_ptr<ZLScrivenerDocument> item(new ZLScrivenerDocument());
    item->SetId(id);
    item->binderId = number;
    item->properties = properties;
    // The index operator adds an empty "Title" when the caller gave none, so the key exists either
    // way. An empty title is not replaced by the placeholder here.
    item->title = item->properties["Title"];
    item->type = "document";
    item->status.status = 7;
    item->element = element;
    // Makes Changed say yes to each key present until the first UpdateXmlElement has stored the
    // item.
    item->writeAll = true;
    return item;
}

// Writes the changes of this item and of the items below it into the XML tree. The children come
// first, ahead of the early returns, so an edited child is reached even when its parent has
// nothing to write.
void ZLScrivenerDocument::UpdateXmlElement(ZLSyncProject* project)
{
    for (ZLSyncItem* child : children)
        child->UpdateXmlElement(project);
    // With another kind of project, or without an element, nothing is written and the remembered
    // state stays as it was, so the changes remain pending.
    auto* scrivener = dynamic_cast<ZLScrivenerProject*>(project);
    if (!element || !scrivener)
        return;
    // An item read from the file has its UUID (and below version 2 its number) already, so
    // an unchanged one has nothing to write: a save after one change stays cheap.
    if (!writeAll && type == writtenType && properties == writtenProperties)
        return;
    if (WriteOwnFields(scrivener))
        scrivener->MarkChanged();
    // Refreshed only after WriteOwnFields, which needs the old state to tell what has changed.
    writtenProperties = properties;
    writtenType = type;
    writeAll = false;
}

bool ZLScrivenerDocument::Changed(const std::string& key) const
{
    const auto now = properties.find(key);
    if (now == properties.end())
        return false;
    if (writeAll)
        return true;
    const auto before = writtenProperties.find(key);
    return before == writtenProperties.end() || before->second != now->second;
}

// Stores the differences in the element and returns whether the element was touched, which decides
// if the project is marked as changed.
bool ZLScrivenerDocument::WriteOwnFields(ZLScrivenerProject* project)
{
    bool wrote = false;
    // Items read from a file that numbers none (binderId -1) get no number made up.
    if (!element->GetAttribute(Layout::kIdAttribute) && binderId >= 0) {
        element->AddAttribute(Layout::kIdAttribute, FMLibrary::IntToString(static_cast<int>(binderId)));
        wrote = true;
    }
    if (!element->GetAttribute(Layout::kUuidAttribute)) {
        element->AddAttribute(Layout::kUuidAttribute, id);
        wrote = true;
    }
    // Only a new item or an edited type gets here, so a type text that kTypes does not list is not
    // overwritten by a mere save.
    if (writeAll || type != writtenType) {
        element->GetOrAddAttribute(Layout::kTypeAttribute)->SetValue(BinderTypeForType(type));
        wrote = true;
    }
    // Compares and writes the title member, whereas UpdateXmlElement looks only at the type and
    // the properties. A new title therefore has to be set in both places to reach the file.
    const auto before = writtenProperties.find("Title");
    if (writeAll || before == writtenProperties.end() || before->second != title) {
        element->GetOrAddChild(Layout::kTitleElement)->SetValue(title == kUntitled ? std::string() : title);
        wrote = true;
    }
    // The synopsis is handed to the project and does not go into this element, so it does not
    // count as a write here.
    if (Changed("Synopsis")) {
        const std::string& synopsis = properties.at("Synopsis");
        // A new item without a synopsis gets no folder made for nothing.
        if (!(writeAll && synopsis.empty()))
            project->QueueSynopsis(this, synopsis);
    }

    const bool status = Changed("Status");
    const bool label = Changed("Label");
    // Emptying what an item without MetaData never had (an undone write) leaves no element.
    const bool emptied = (!status || properties.at("Status").empty()) && (!label || properties.at("Label").empty());
    // Clearing the status of an item without MetaData makes emptied true and skips the block.
    // Setting a status while clearing the label makes it false, so MetaData is created and the
    // label part finds nothing to remove.
    if ((status || label) && !(emptied && !element->GetChild(kMetaDataElement))) {
        FMXmlElement* metaData = element->GetOrAddChild(kMetaDataElement);
        if (status)
            WriteTableId(*metaData, kStatusIdElement, properties.at("Status"),
                         [&](const std::string& name) { return project->GetStatusId(name, true); });
        if (label)
            WriteTableId(*metaData, kLabelIdElement, properties.at("Label"),
                         [&](const std::string& name) { return project->GetLabelId(name, true); });
        wrote = true;
    }

    if (Changed("Keywords")) {
        FMXmlElement* keywords = element->GetOrAddChild(Layout::kKeywordsElement);
        // The list is rebuilt from the text rather than matched entry by entry, so the order of
        // the lines becomes the order in the file and a deleted line disappears.
        keywords->RemoveAllChildren();
        for (const std::string& line : FMLibrary::SplitLines(properties.at("Keywords"))) {
            const int keywordId = project->GetKeywordId(line, true);
            // A line for which the project gives no number is left out.
            if (keywordId >= 0)
                keywords->AddChild(kKeywordIdElement, FMLibrary::IntToString(keywordId));
        }
        wrote = true;
    }

    // Stays null until a changed custom field turns up, so that an item without one does not gain
    // empty MetaData elements.
    FMXmlElement* custom = nullptr;
    for (const auto& [key, value] : properties) {
        if (IsBuiltInKey(key) || key.empty() || !Changed(key))
            continue;
        if (!custom)
            custom = element->GetOrAddChild(kMetaDataElement)->GetOrAddChild(kCustomMetaDataElement);
        FMXmlElement* entry = nullptr;
        // Looks for the entry that already holds this field, so its value is replaced in place and
        // no second entry with the same FieldID appears.
        for (FMXmlElement* candidate : custom->GetChildren(kMetaDataItemElement)) {
            if (FieldIdOf(*candidate) == key) {
                entry = candidate;
                break;
            }
        }
        if (!entry) {
            entry = custom->AddChild(kMetaDataItemElement);
            entry->AddChild(kFieldIdElement, key);
        }
        entry->GetOrAddChild(kValueElement)->SetValue(WrittenValue(*project, key, value));
        wrote = true;
    }
    return wrote;
}

// Takes over a child without touching the XML, so it suits an item whose element already stands in
// the tree. The children list holds plain pointers and ownedChildren the ownership; both have to
// keep the same items in the same order, since InsertChild uses one index for both.
void ZLScrivenerDocument::AppendChild(std::unique_ptr<ZLSyncItem> child)
{
    if (!child)
        return;
    child->SetParent(this);
    children.push_back(child.get());
    ownedChildren.push_back(std::move(child));
}

// Without an element there is nothing to place in the XML, so the call only logs, and the item
// passed in is destroyed on return.
void ZLScrivenerDocument::InsertChild(std::unique_ptr<ZLSyncItem>, int)
{
    FMLibrary::WriteConsoleLine("ZLScrivenerDocument::InsertChild() called without xmlElement. Should never happen.");
}

// Adds an item and its element together. If either is missing, or this item has no element itself,
// nothing is added and what was passed in is destroyed.
void ZLScrivenerDocument::InsertChild(std::unique_ptr<ZLSyncItem> child, std::unique_ptr<FMXmlElement> childElement,
                                      int index)
{
    if (!child || !childElement || !element)
        return;
    child->SetParent(this);
    FMXmlElement* list = element->GetOrAddChild(Layout::kChildrenElement);
    // With three children, an index of 3 or more, or a negative one, appends at the end. Past this
    // branch the index names an existing child.
    if (index < 0 || index >= static_cast<int>(children.size())) {
        // The plain pointer is taken before the next line moves the ownership away.
        children.push_back(child.get());
        ownedChildren.push_back(std::move(child));
        list->AddChild(std::move(childElement));
        return;
    }
    // Before the element of the item now at that place, so that elements no item stands for
    // keep their place among the others.
    const auto* next = dynamic_cast<const ZLScrivenerDocument*>(children[index]);
    const auto& listed = list->GetChildren();
    // Places among the children and in the XML can differ. With children A and B but elements A,
    // X, B, inserting at 1 finds B's element at 2, and the new one goes between X and B. If the
    // next child has no element in the list, the search finds nothing and -1 is passed on.
    const auto at = std::find_if(listed.begin(), listed.end(), [&](const std::unique_ptr<FMXmlElement>& entry) {
        return next && entry.get() == next->element;
    });
    list->InsertChild(std::move(childElement), at == listed.end() ? -1 : static_cast<int>(at - listed.begin()));
    children.insert(children.begin() + index, child.get());
    ownedChildren.insert(ownedChildren.begin() + index, std::move(child));
}

// Takes a child out of both lists and out of the XML and returns its element and the item to the
// caller, in the order element, item. Anything that is not a direct child gives two empty
// pointers. The removed item still points to its element, so the two have to be kept together, as
// when they are passed on to InsertChild.
std::pair<std::unique_ptr<FMXmlElement>, std::unique_ptr<ZLSyncItem>> ZLScrivenerDocument::RemoveChild(ZLSyncItem* child)
{
    if (!child || child->GetParent() != this)
        return {};
    const auto found = std::find(children.begin(), children.end(), child);
    if (found == children.end())
        return {};
    children.erase(found);
    auto owned = std::find_if(ownedChildren.begin(), ownedChildren.end(),
                              [&](const std::unique_ptr<ZLSyncItem>& entry) { return entry.get() == child; });
    // Used without a check because an item found in children is expected in ownedChildren too;
    // code that adds to one list has to add to the other.
    std::unique_ptr<ZLSyncItem> item = std::move(*owned);
    ownedChildren.erase(owned);
    std::unique_ptr<FMXmlElement> childElement;
    FMXmlElement* list = element ? element->GetChild(Layout::kChildrenElement) : nullptr;
    auto* scrivenerChild = dynamic_cast<ZLScrivenerDocument*>(child);
    // The element part of the result stays empty when there is no list of child elements or the
    // child has no element of its own.
    if (list && scrivenerChild && scrivenerChild->element)
        childElement = list->RemoveChild(scrivenerChild->element);
    return {std::move(childElement), std::move(item)};
}
