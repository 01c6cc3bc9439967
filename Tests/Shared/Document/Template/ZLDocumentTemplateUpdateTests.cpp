/*
 * Sends edited copies of the template JSON back to a document and checks what becomes of the
 * model, the saved text, the notices and the undo history. The usual path is Shown, which decodes
 * the JSON the editor gets, then changes to that Json::Value, then Send, which hands it to
 * UpdateTemplate. An element is matched by its id, so a test marks it as new with a temporary id
 * and deletes it by leaving it out of its list. SavedJson taken before and after an edit shows
 * what really changed, and Canonical makes such texts comparable once an undo has reordered
 * arrays.
 */
#include "Shared/Document/DocumentFixture.h"

#include <json/json.h>

#include <algorithm>

#include "Document/ZLDocumentJson.h"
#include "Library/FMStringUtilities.h"
#include "Library/FMUndoManager.h"
#include "Model/Calendar/ZLCalendar.h"
#include "Model/Calendar/ZLEra.h"
#include "Model/Ranges/ZLDateRangeProperty.h"
#include "Model/Ranges/ZLIntegerRangeProperty.h"
#include "Model/Template/ZLEntityType.h"
#include "Model/Template/ZLRole.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/ZLBookmark.h"
#include "Model/ZLEntity.h"
#include "Model/ZLNamedColor.h"
#include "Model/ZLProperty.h"
#include "Model/ZLPropertyType.h"
#include "View/ZLViewManager.h"

namespace {

using ZellTest::RecordingDocument;
using Notices = std::vector<std::string>;

// A document with two events, a value, an entity in a relationship and a bookmark, so that
// template edits have data to carry along.
class TemplateUpdateTest : public ZellTest::DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        document = NewDocument();
        metaTemplate = document->GetMetaTemplate();
        timeline = document->GetTimeline();
        person = metaTemplate->FindEntityTypeByName("Person");
        complete = metaTemplate->FindPropertyByName("Complete");
        // A fatal failure in SetUp keeps the test body from running, so the tests use person and
        // complete without checking them for null.
        ASSERT_NE(person, nullptr);
        ASSERT_NE(complete, nullptr);
        {
            // The group is held by this scope and ends at its closing brace, before the notices
            // are drained below.
            auto group = document->OpenEventGroup();
            first = ZellTest::AddEvent(*document, "First", 0);
            second = ZellTest::AddEvent(*document, "Second", 40 * 86400);
            // Later tests lean on this text: a rename must leave it as "1", and a change of the
            // property's kind to text must turn it into "Yes".
            timeline->SetEventValue(first->GetId(), complete->GetId(), "1");
            ZLEntity* ada = timeline->CreateEntity("Ada", person->GetId());
            timeline->AddRelationship(first->GetId(), ada->GetId(), person->GetRoles().begin()->first, 1.0);
            timeline->CreateBookmark("Mark", 86400, 10);
        }
        // Drops the notices raised by the setup itself, so that a test which takes them later sees
        // those of its own edit.
        document->TakeNotices();
    }

    // The object the editor is shown, decoded.
    Json::Value Shown() const
    {
        Json::Value object;
        // EXPECT rather than ASSERT, because the fatal macros return without a value and so cannot
        // be used in a function that returns one.
        EXPECT_TRUE(ParseJsonText(FMLibrary::Base64Decode(document->TemplateJsonForDisplay()), object));
        return object;
    }

    void Send(const Json::Value& editor) { document->UpdateTemplate(document->WriteJson(editor)); }

    std::string SavedJson() const { return StyledJsonText(timeline->ToJson()); }

    // Returns a pointer into the list so that the caller edits the element in place. Without a
    // match it records a failure and returns null. The non-const lookup by key works on objects
    // and null values alone, so call this before putting numbers, texts or arrays into the list.
    static Json::Value* Element(Json::Value& list, const char* idKey, const FMLibrary::Guid& id)
    {
        for (Json::Value& element : list) {
            if (element[idKey].asString() == id.ToString()) {
                return &element;
            }
        }
        ADD_FAILURE() << "no element " << id.ToString();
        return nullptr;
    }

    // Looks the property up by name on each call, so it follows the template as it is now. The
    // result is null when no range property has that name or when the one found is not a date
    // range.
    ZLDateRangeProperty* DateAxis() const
    {
        return dynamic_cast<ZLDateRangeProperty*>(metaTemplate->FindRangePropertyByName("Date"));
    }

    // The raw pointers below are borrowed from this document and must not be deleted by a test.
    std::unique_ptr<RecordingDocument> document;
    ZLTemplate* metaTemplate = nullptr;
    ZLTimeline* timeline = nullptr;
    ZLEntityType* person = nullptr;
    ZLProperty* complete = nullptr;
    ZLEvent* first = nullptr;
    ZLEvent* second = nullptr;
};

// Arrays whose order an undo may change (items removed and added again) compare as sets.
Json::Value Canonical(const Json::Value& value)
{
    if (value.isObject()) {
        // A JSON object keeps its members sorted by key, so the values are all that needs
        // normalising here.
        Json::Value result(Json::objectValue);
        for (const std::string& key : value.getMemberNames()) {
            result[key] = Canonical(value[key]);
        }
        return result;
    }
    if (value.isArray()) {
        std::vector<std::string> items;
        for (const Json::Value& item : value) {
            // Items are made canonical before they become text. Otherwise two equal items whose
            // inner arrays differ in order, such as {"a": [1, 2]} and {"a": [2, 1]}, would sort to
            // different places.
            items.push_back(StyledJsonText(Canonical(item)));
        }
        // The order is that of the texts, so 10 comes before 9, which is enough since both sides
        // are sorted alike. Duplicates stay, so [1, 1] still differs from [1].
        std::sort(items.begin(), items.end());
        Json::Value result(Json::arrayValue);
        for (const std::string& item : items) {
            Json::Value parsed;
            ParseJsonText(item, parsed);
            result.append(parsed);
        }
        return result;
    }
    return value;
}

std::string CanonicalText(const std::string& text)
{
    Json::Value value;
    ParseJsonText(text, value);
    return StyledJsonText(Canonical(value));
}

// Compares the raw saved text, not the canonical one, so even the order inside arrays has to
// survive an edit that changes nothing.
TEST_F(TemplateUpdateTest, TheShownTemplateSentBackChangesNothingSaved)
{
    const std::string before = SavedJson();
    Send(Shown());
    EXPECT_EQ(SavedJson(), before);

    // The same without events: the calendar the editor sends equals the one there.
    auto empty = NewDocument();
    const std::string emptyBefore = StyledJsonText(empty->GetTimeline()->ToJson());
    Json::Value shown;
    ASSERT_TRUE(ParseJsonText(FMLibrary::Base64Decode(empty->TemplateJsonForDisplay()), shown));
    // Send always writes to the fixture's document, so this second one is updated by hand.
    empty->UpdateTemplate(empty->WriteJson(shown));
    EXPECT_EQ(StyledJsonText(empty->GetTimeline()->ToJson()), emptyBefore);
}

TEST_F(TemplateUpdateTest, SendsItsNoticesInOrderAndOneUpdateAtTheEnd)
{
    Json::Value editor = Shown();
    editor["properties"].append(Json::Value(Json::objectValue));
    // Taken after the append, so that the reference is to the new last element and the fields
    // below land in it.
    Json::Value& added = editor["properties"][editor["properties"].size() - 1];
    added["propertyId"] = "temp1";
    added["type"] = "number";
    added["name"] = "Budget";
    Send(editor);
    const Notices notices = document->TakeNotices();
    // The template's own notices when the property joined, then the operation's, then the hub.
    const Notices expectedStart = {"EntityTypeList", "ZoomSlider", "InspectorTemplate", "InspectorEventData",
                                   "ManageEntities", "EntityTypeList", "ZoomSlider"};
    // Must be fatal: with fewer than seven notices the iterator range in the next check would run
    // past the end.
    ASSERT_GE(notices.size(), expectedStart.size());
    EXPECT_EQ(Notices(notices.begin(), notices.begin() + expectedStart.size()), expectedStart);
    // Notices after the first seven are left open, except that this one has to occur exactly once
    // however many changes the edit made.
    EXPECT_EQ(std::count(notices.begin(), notices.end(), "UpdateWebKitJsonData"), 1);
    EXPECT_NE(metaTemplate->FindPropertyByName("Budget"), nullptr);
}

TEST_F(TemplateUpdateTest, NewRangePropertiesOrderTheirScales)
{
    Json::Value editor = Shown();
    Json::Value numeric(Json::objectValue);
    numeric["rangePropertyId"] = "temp-1";
    numeric["type"] = "numeric";
    numeric["name"] = "Pages";
    // The two scales are sent the wrong way round on purpose, the larger as minimum.
    numeric["minUnitScale"] = 10;
    numeric["maxUnitScale"] = 0.001;
    Json::Value defaults = numeric;
    defaults["name"] = "Defaults";
    // Leaves this element without a minimum and, on the next line, with a text as maximum, so
    // neither scale is a JSON number and both fall back to defaults.
    defaults.removeMember("minUnitScale");
    defaults["maxUnitScale"] = "7";
    // Copying the shown date element brings its calendar along, which is why the new property ends
    // up with a calendar of the same name. The id is replaced so that the copy is not matched with
    // the existing property.
    Json::Value date = editor["rangeProperties"][0];
    date["rangePropertyId"] = "";
    date["name"] = "Reign";
    date["minUnitScale"] = "year";
    date["maxUnitScale"] = "second";
    Json::Value hierarchy = numeric;
    hierarchy["type"] = "hierarchy";
    hierarchy["name"] = "Tree";
    for (const Json::Value& element : {numeric, defaults, date, hierarchy}) {
        editor["rangeProperties"].append(element);
    }
    Send(editor);

    auto* pages = dynamic_cast<ZLIntegerRangeProperty*>(metaTemplate->FindRangePropertyByName("Pages"));
    ASSERT_NE(pages, nullptr);
    // The pair 10 and 0.001 is put in order, giving 0.001 as the minimum, which then reads as
    // 0.025. The maximum and the default both come out as 10.
    EXPECT_DOUBLE_EQ(pages->GetMinUnitScale(), 0.025);
    EXPECT_DOUBLE_EQ(pages->GetMaxUnitScale(), 10);
    EXPECT_DOUBLE_EQ(pages->GetDefaultUnitScale(), 10);
    // The sort order is the position in the sent list: the date axis is at 0 and this element was
    // appended right after it.
    EXPECT_EQ(pages->GetSortOrder(), 1);
    EXPECT_FALSE(pages->IsMandatory());
    auto* byDefault = metaTemplate->FindRangePropertyByName("Defaults");
    ASSERT_NE(byDefault, nullptr);
    EXPECT_DOUBLE_EQ(byDefault->GetMinUnitScale(), 0.025);
    EXPECT_DOUBLE_EQ(byDefault->GetMaxUnitScale(), 2500000) << "only a JSON number replaces the default";
    auto* reign = dynamic_cast<ZLDateRangeProperty*>(metaTemplate->FindRangePropertyByName("Reign"));
    ASSERT_NE(reign, nullptr);
    // The qualified calls pick the getters of the _Auto class, which give the unit's word. Sent as
    // "year" to "second", the words are swapped so that the shorter unit is the minimum.
    EXPECT_EQ(reign->ZLDateRangeProperty_Auto::GetMinUnitScale(), "second");
    EXPECT_EQ(reign->ZLDateRangeProperty_Auto::GetMaxUnitScale(), "year");
    EXPECT_EQ(reign->ZLDateRangeProperty_Auto::GetDefaultUnitScale(), "year");
    EXPECT_NE(reign->GetId(), DateAxis()->GetId());
    EXPECT_EQ(reign->GetCalendar()->GetName(), DateAxis()->GetCalendar()->GetName());
    EXPECT_EQ(metaTemplate->FindRangePropertyByName("Tree"), nullptr);
    // The date axis, Pages, Defaults and Reign make four. The hierarchy element creates nothing,
    // although its kind is offered to the editor.
    EXPECT_EQ(metaTemplate->GetRangeProperties().size(), 4u);
}

TEST_F(TemplateUpdateTest, PropertiesFollowTheEditorField_by_field)
{
    Json::Value editor = Shown();
    Json::Value* shownComplete = Element(editor["properties"], "propertyId", complete->GetId());
    ASSERT_NE(shownComplete, nullptr);
    (*shownComplete)["type"] = "text";
    (*shownComplete)["useForFadingEvents"] = false;
    Json::Value list(Json::objectValue);
    // Mixed case on purpose: an id that begins with "temp" counts as temporary in whatever case it
    // is written, here and in the options below.
    list["propertyId"] = "tEmP-9";
    list["type"] = "list";
    list["name"] = "Mood";
    list["useForFadingEvents"] = true;
    for (const char* uuid : {"temp1", "TEMP2", "6F9619FF-8B86-D011-B42D-00C04FC964FF"}) {
        Json::Value option(Json::objectValue);
        option["uuid"] = uuid;
        option["name"] = std::string("Option ") + uuid;
        list["options"].append(option);
    }
    Json::Value unknown = list;
    unknown["type"] = "colour";
    unknown["name"] = "Skipped";
    // Appended before the valid list, so that the skipped element leaves a gap in the numbering
    // which the sort order check can see.
    editor["properties"].append(unknown);
    editor["properties"].append(list);
    Send(editor);

    EXPECT_EQ(complete->GetType().key, "text");
    EXPECT_EQ(first->GetValue(complete->GetId())->GetValue().GetString(), "Yes") << "values follow the kind";
    EXPECT_EQ(metaTemplate->FindPropertyByName("Skipped"), nullptr);
    ZLProperty* mood = metaTemplate->FindPropertyByName("Mood");
    ASSERT_NE(mood, nullptr);
    EXPECT_EQ(mood->GetSortOrder(), static_cast<int>(editor["properties"].size()) - 1)
        << "the skipped element keeps its place in the numbering";
    const ZLPropertyOptionList& options = mood->GetListOptions();
    ASSERT_EQ(options.size(), 3u);
    EXPECT_NE(options[0].first, options[1].first);
    for (int i = 0; i < 2; ++i) {
        // A Guid's text has 36 characters, 32 hex digits and 4 hyphens, so this shows that "temp1"
        // and "TEMP2" were replaced by generated ids. The third option came with a real Guid and
        // must keep it.
        EXPECT_EQ(options[i].first.size(), 36u);
        EXPECT_FALSE(FMLibrary::Guid(options[i].first).IsNull()) << options[i].first;
    }
    EXPECT_EQ(options[2].first, "6F9619FF-8B86-D011-B42D-00C04FC964FF");
    EXPECT_EQ(options[1].second, "Option TEMP2");

    // Fading goes with the last flagged property; dropping the flag everywhere unfades.
    EXPECT_TRUE(mood->GetUseForFadingEvents());
    // Has to be fetched anew: the old object still holds the temporary ids, and sending them again
    // would create another Mood instead of editing this one.
    editor = Shown();
    for (Json::Value& property : editor["properties"]) {
        property["useForFadingEvents"] = false;
    }
    Send(editor);
    EXPECT_FALSE(mood->GetUseForFadingEvents());
    EXPECT_FALSE(first->IsFaded());
    EXPECT_FALSE(second->IsFaded());
}

// The editor sends every field back, though only the name differs. Writing the kind again could
// convert the stored value, and unneeded changes could add undo steps, so both are checked.
TEST_F(TemplateUpdateTest, OnlyChangedFieldsRegisterChanges)
{
    Json::Value editor = Shown();
    Json::Value* shownComplete = Element(editor["properties"], "propertyId", complete->GetId());
    (*shownComplete)["name"] = "Done";
    FMLibrary::FMUndoManager* undo = document->GetUndoManager();
    const int steps = undo->GetUndoCount();
    Send(editor);
    EXPECT_EQ(complete->GetName(), "Done");
    EXPECT_EQ(first->GetValue(complete->GetId())->GetValue().GetString(), "1") << "a rename converts nothing";
    EXPECT_EQ(undo->GetUndoCount(), steps + 1) << "one step";
}

TEST_F(TemplateUpdateTest, EntityTypesRolesAndColoursFollowTheEditor)
{
    ASSERT_TRUE(document->GetViewManager());
    // Puts the type that is about to be deleted on the lanes, so that the deletion has to clear
    // them.
    document->GetViewManager()->SetLaneEntityType(person, true);
    Json::Value editor = Shown();
    ZLEntityType* kept = nullptr;
    for (const auto& [id, type] : metaTemplate->GetTypes()) {
        if (type != person) {
            kept = type;
            break;
        }
    }
    ASSERT_NE(kept, nullptr);
    // Only one type stays, with one role renamed and one role added; every colour goes.
    Json::Value keptElement = *Element(editor["types"], "typeId", kept->GetId());
    // This type starts with a single role, as the count of two after adding one shows, so the
    // first role in the map and the first one shown are the same.
    ZLRole* keptRole = kept->GetRoles().begin()->second;
    keptElement["roles"][0]["name"] = "Renamed";
    keptElement["roles"][0]["icon"] = "new-icon";
    Json::Value newRole(Json::objectValue);
    newRole["roleId"] = "temp-role";
    newRole["name"] = "Helper";
    newRole["multiplePerEvent"] = true;
    keptElement["roles"].append(newRole);
    Json::Value newType(Json::objectValue);
    newType["typeId"] = "temp";
    newType["name"] = "Ship";
    newType["roles"].append(newRole);
    editor["types"] = Json::Value(Json::arrayValue);
    // The new type goes before the kept one, which moves the kept type to position 1 and lets its
    // sort order prove that the sent order is taken over.
    editor["types"].append(newType);
    editor["types"].append(keptElement);
    editor["colors"] = Json::Value(Json::arrayValue);
    Send(editor);

    EXPECT_EQ(document->GetViewManager()->GetLaneEntityType(), nullptr) << "the lanes went first";
    EXPECT_EQ(metaTemplate->GetTypes().size(), 2u);
    EXPECT_EQ(metaTemplate->FindEntityTypeByName("Person"), nullptr);
    EXPECT_EQ(timeline->FindEntityByName("Ada"), nullptr) << "the type's entities went with it";
    EXPECT_TRUE(first->GetRelationships().empty());
    EXPECT_EQ(kept->GetSortOrder(), 1);
    EXPECT_EQ(keptRole->GetName(), "Renamed");
    ASSERT_EQ(kept->GetRoles().size(), 2u);
    ZLRole* helper = kept->FindRoleByName("Helper");
    ASSERT_NE(helper, nullptr);
    EXPECT_EQ(helper->GetSortOrder(), 1);
    EXPECT_TRUE(helper->AllowsMultipleForEvent());

    ZLEntityType* ship = metaTemplate->FindEntityTypeByName("Ship");
    ASSERT_NE(ship, nullptr);
    ASSERT_EQ(ship->GetRoles().size(), 1u);
    const ZLRole* shipRole = ship->GetRoles().begin()->second;
    // The editor sent only the name and multiplePerEvent for this role. The other flags show the
    // defaults of a new role: not mandatory on either side, and several allowed per entity.
    EXPECT_FALSE(shipRole->IsMandatoryForEvent());
    EXPECT_FALSE(shipRole->IsMandatoryForEntity());
    EXPECT_TRUE(shipRole->AllowsMultipleForEntity());
    EXPECT_TRUE(shipRole->AllowsMultipleForEvent());
    EXPECT_EQ(shipRole->GetType(), ship);

    ASSERT_EQ(metaTemplate->GetColors().size(), 1u) << "the last colour stays";
    // The event must end up on the one colour that survives, whatever colour it had before.
    EXPECT_EQ(first->GetColor(), metaTemplate->GetColors().begin()->second);
}

TEST_F(TemplateUpdateTest, WhatTheEditorLeavesOutOrSendsWrongChangesNothingOfThatKind)
{
    const std::string before = SavedJson();
    const int steps = document->GetUndoManager()->GetUndoCount();
    // The cases are text that does not parse, JSON that is not an object, and an object whose
    // members are not lists. The last one shows that a list of the wrong type counts as left out,
    // not as empty, since an empty list would delete elements.
    for (const char* text : {"", "not json", "[1, 2]", "null", "{\"properties\": {}, \"rangeProperties\": 3, "
                                                            "\"types\": \"all\", \"colors\": null}"}) {
        document->UpdateTemplate(text);
        EXPECT_EQ(SavedJson(), before) << text;
    }
    EXPECT_EQ(document->GetUndoManager()->GetUndoCount(), steps);

    // Elements of the wrong shape are skipped; members of the wrong type read as missing.
    Json::Value editor = Shown();
    // Found before the misshapen elements are appended, because Element reads each item by key,
    // which jsoncpp refuses on a text or a number.
    Json::Value* shownComplete = Element(editor["properties"], "propertyId", complete->GetId());
    (*shownComplete)["name"] = 5;
    (*shownComplete)["icon"] = Json::Value(Json::arrayValue);
    editor["properties"].append("a text");
    editor["rangeProperties"].append(7);
    editor["types"].append(Json::Value(Json::arrayValue));
    editor["colors"].append(Json::Value());
    editor["rangeProperties"][0]["calendar"] = "none";
    Send(editor);
    // Inside an element that is accepted, a missing member is not the same as no change: the name
    // 5 reads as missing and the old name is replaced by an empty one.
    EXPECT_EQ(complete->GetName(), "");
    EXPECT_EQ(complete->GetIcon(), "");
    EXPECT_EQ(metaTemplate->GetRangeProperties().size(), 1u);
    EXPECT_EQ(DateAxis()->GetCalendar()->GetName(), "BC-AD Calendar") << "a calendar no reader takes is refused";
}

TEST_F(TemplateUpdateTest, TheLastRangePropertyStaysAndTheAxisMovesBeforeItGoes)
{
    ZLRangeProperty* date = DateAxis();
    Json::Value editor = Shown();
    // An empty list asks for every range property to go, but a template keeps at least one, so the
    // date axis and the view that uses it stay as they were.
    editor["rangeProperties"] = Json::Value(Json::arrayValue);
    Send(editor);
    EXPECT_EQ(metaTemplate->GetRangeProperties().size(), 1u);
    EXPECT_EQ(document->GetViewManager()->GetRangeProperty(), date);

    Json::Value numeric(Json::objectValue);
    numeric["type"] = "numeric";
    numeric["name"] = "Pages";
    editor["rangeProperties"].append(numeric);
    Send(editor);
    // The count is one again because the date property may go once the new one has joined. The
    // view has to be on the new property by then, or it would be left showing a removed axis.
    ASSERT_EQ(metaTemplate->GetRangeProperties().size(), 1u) << "replaced by the editor's new one";
    ZLRangeProperty* pages = metaTemplate->GetRangeProperties().begin()->second;
    EXPECT_EQ(pages->GetName(), "Pages");
    EXPECT_EQ(document->GetViewManager()->GetRangeProperty(), pages);
    EXPECT_TRUE(first->GetRangeValues().count(date->GetId()) == 0);

    document->Undo();
    // Compares pointers: the undo brings back the very same property object, not an equal copy,
    // and points the view at it again.
    EXPECT_EQ(document->GetViewManager()->GetRangeProperty(), date);
    EXPECT_EQ(metaTemplate->GetRangeProperties().size(), 1u);
}

TEST_F(TemplateUpdateTest, AFloatingCalendarMadeAbsoluteShiftsEveryDate)
{
    ZLDateRangeProperty* date = DateAxis();
    ZLCalendar* calendar = date->GetCalendar();
    {
        auto group = document->OpenEventGroup();
        // Only the change from a floating to an absolute calendar moves dates, so the calendar is
        // made floating first and the former values are read after that.
        calendar->SetCalendarType(ZLCalendarType::FloatingDay);
    }
    const std::int64_t formerZero = calendar->GetZeroDateTS();
    const std::int64_t start = first->GetRangeValue(date->GetId())->GetPosition()->GetValue();
    const std::int64_t mark = timeline->GetBookmarks().begin()->second->GetTimestamp();

    Json::Value editor = Shown();
    Json::Value& shownCalendar = editor["rangeProperties"][0]["calendar"];
    shownCalendar["calendarType"] = 0;
    // The zero date moves by 10 * 86400 = 864000, and every position and bookmark has to move by
    // the same amount.
    shownCalendar["zeroDateTS"] = Json::Int64(formerZero + 86400 * 10);
    // This name and the era's name below are sent to show that they are ignored while events exist
    // and taken over once there are none.
    shownCalendar["name"] = "Renamed";
    shownCalendar["eras"][1]["name"] = "CE";
    Send(editor);
    EXPECT_EQ(date->GetCalendar(), calendar) << "with events the calendar object stays";
    EXPECT_EQ(calendar->GetCalendarType(), ZLCalendarType::Absolute);
    EXPECT_EQ(calendar->GetZeroDateTS(), formerZero + 86400 * 10);
    EXPECT_EQ(calendar->GetName(), "BC-AD Calendar");
    EXPECT_EQ(calendar->GetEras()[1]->GetName(), "AD");
    EXPECT_EQ(first->GetRangeValue(date->GetId())->GetPosition()->GetValue(), start + 86400 * 10);
    EXPECT_EQ(timeline->GetBookmarks().begin()->second->GetTimestamp(), mark + 86400 * 10);

    // Without events the whole calendar is replaced, and the bookmark still moves.
    document->Undo();
    {
        // The undo above has made the calendar floating again and taken back the shift. With the
        // events gone, sending the same edit now takes the path that replaces the calendar.
        auto group = document->OpenEventGroup();
        timeline->DeleteEvent(first->GetId());
        timeline->DeleteEvent(second->GetId());
    }
    Send(editor);
    ASSERT_NE(date->GetCalendar(), calendar);
    EXPECT_EQ(date->GetCalendar()->GetName(), "Renamed");
    EXPECT_EQ(date->GetCalendar()->GetEras()[1]->GetName(), "CE");
    EXPECT_EQ(date->GetCalendar()->GetNotes(), calendar->GetNotes()) << "notes the editor does not show stay";
    // The expected value is one shift from the start, not two, because the first shift was undone.
    EXPECT_EQ(timeline->GetBookmarks().begin()->second->GetTimestamp(), mark + 86400 * 10);
}

TEST_F(TemplateUpdateTest, OneLargeEditIsOneUndoStep)
{
    auto created = ZLIntegerRangeProperty_Auto::Create(false, 1, FMLibrary::Guid::NewGuid(), "Chapter", 0.5, 50, 5);
    // Taken before the move below, which leaves the unique_ptr empty.
    ZLIntegerRangeProperty* chapter = created.get();
    {
        auto group = document->OpenEventGroup();
        metaTemplate->AddRangeProperty(std::move(created));
    }
    // Read after the range property was added, so that undoing the edit must lead back to a
    // template that still has it.
    const std::string before = SavedJson();
    FMLibrary::FMUndoManager* undo = document->GetUndoManager();
    const int steps = undo->GetUndoCount();

    Json::Value editor = Shown();
    // Properties: one deleted, one renamed and re-kinded, one added.
    Json::Value properties(Json::arrayValue);
    Json::Value renamed = *Element(editor["properties"], "propertyId", complete->GetId());
    renamed["name"] = "Finished";
    renamed["type"] = "number";
    properties.append(renamed);
    Json::Value added(Json::objectValue);
    added["propertyId"] = "temp";
    added["type"] = "text";
    added["name"] = "Added";
    properties.append(added);
    // Replaces the whole list, so a property that is not in the new one is deleted.
    editor["properties"] = properties;
    // Range properties: the integer one renamed with texts for scales, the date calendar's type changed.
    Json::Value* shownChapter = Element(editor["rangeProperties"], "rangePropertyId", chapter->GetId());
    (*shownChapter)["name"] = "Part";
    (*shownChapter)["minUnitScale"] = "20";
    (*shownChapter)["maxUnitScale"] = "2.5";
    Json::Value* shownDate = Element(editor["rangeProperties"], "rangePropertyId", DateAxis()->GetId());
    (*shownDate)["calendar"]["calendarType"] = 3;
    // A type deleted, a role deleted, a colour deleted.
    editor["types"].removeIndex(0, nullptr);
    // After the removal above, index 0 is the former second type, so one type goes as a whole and
    // another loses only its roles.
    editor["types"][0]["roles"] = Json::Value(Json::arrayValue);
    editor["colors"].removeIndex(0, nullptr);
    Send(editor);

    const std::string after = SavedJson();
    // Without a real difference the undo and redo comparisons below would pass without proving
    // anything.
    ASSERT_NE(after, before);
    EXPECT_EQ(chapter->GetName(), "Part");
    // For an existing property scales sent as texts are read as numbers: "20" and "2.5" become 20
    // and 2.5 and are then put in order. A new property ignores texts and takes its defaults.
    EXPECT_DOUBLE_EQ(chapter->ZLIntegerRangeProperty_Auto::GetMinUnitScale(), 2.5);
    EXPECT_DOUBLE_EQ(chapter->ZLIntegerRangeProperty_Auto::GetMaxUnitScale(), 20);
    EXPECT_EQ(DateAxis()->GetCalendar()->GetCalendarType(), ZLCalendarType::ZeroHour);
    ASSERT_EQ(undo->GetUndoCount(), steps + 1);

    document->Undo();
    EXPECT_EQ(CanonicalText(SavedJson()), CanonicalText(before));
    document->Redo();
    EXPECT_EQ(CanonicalText(SavedJson()), CanonicalText(after));
    // A second undo checks that the redo left a step that can be taken back just as completely.
    document->Undo();
    EXPECT_EQ(CanonicalText(SavedJson()), CanonicalText(before));
}

}
