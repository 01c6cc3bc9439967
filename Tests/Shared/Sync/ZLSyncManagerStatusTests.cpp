/*
 * Checks how the sync manager decides what has changed between a timeline event and its linked
 * project item. Each field is compared three ways: the value at the last sync, the event's and the
 * item's. That gives a field status and a resolution, and the field statuses fold into one status
 * for the item. The early tests call the comparison steps directly with hand-made values; the
 * later ones attach a fake project, with fields, settings and links in place beforehand, and read
 * the statuses from its items.
 */
#include <gtest/gtest.h>

#include <json/value.h>

#include "Library/ErrorReport.h"
#include "Library/FMData.h"
#include "Library/FMStringUtilities.h"
#include "Library/Guid.h"
#include "Model/Ranges/ZLRangeProperty.h"
#include "Model/SyncRecords/ZLSyncData.h"
#include "Model/SyncRecords/ZLSyncLink.h"
#include "Model/SyncRecords/ZLSyncSettings.h"
#include "Model/Template/ZLEntityType.h"
#include "Model/Template/ZLRole.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/Ranges/ZLRangeValue.h"
#include "Model/ZLAttachment.h"
#include "Model/ZLEntity.h"
#include "Model/ZLEvent.h"
#include "Model/ZLExternalLink.h"
#include "Model/ZLRelationship.h"
#include "Model/ZLValue.h"
#include "Model/ZLNamedColor.h"
#include "Model/ZLProperty.h"
#include "Model/ZLTimeline.h"
#include "Shared/Sync/FakeSyncProject.h"
#include "Support/TestServices.h"
#include "Sync/ZLSyncManager.h"

namespace {

using FMLibrary::Guid;
using ZellTest::FakeSyncProject;

// The comparison texts wrap each added or deleted piece in these markers. The tests build their
// expected strings from them, so they must match the manager's output character for character.
const std::string kInsert = "[zell-insert]";
const std::string kInsertEnd = "[/zell-insert]";
const std::string kDelete = "[zell-delete]";
const std::string kDeleteEnd = "[/zell-delete]";

// Statuses used throughout: 1 is an item without a link, 3 a change in the event, 4 a change in
// the item, 5 changes on both sides that can be joined, 6 a conflict, 7 up to date, 8 ignored and
// 10 an item whose event is gone. The manager and the template pointer both depend on the
// timeline, so it is declared first.
struct SyncManagerFixture : ::testing::Test {
    std::unique_ptr<ZLTimeline> timeline = ZLTimeline::CreateNew();
    ZLSyncManager manager{nullptr, timeline.get()};
    ZLTemplate* metaTemplate = timeline->GetMetaTemplate();

    // The new Guid is returned because its text is the key under which the manager knows the
    // property's field.
    Guid AddProperty(const std::string& name, int kind)
    {
        const Guid id = Guid::NewGuid();
        metaTemplate->AddProperty(ZLProperty_Auto::Create(false, false, false, 0, id, name,
                                                          ZLPropertyType{kind, "k", "K"}, "", "", {}));
        return id;
    }

    // The event starts with the tags red and green and no property values, which the text tests
    // rely on. The pointer is looked up after adding and belongs to the timeline.
    ZLEvent* AddEvent(const std::string& title)
    {
        const Guid id = Guid::NewGuid();
        timeline->AddEvent(ZLEvent_Auto::Create(metaTemplate->GetDefaultColor(), false, nullptr, false, 500, id, title,
                                                "", nullptr, {}, {}, {}, {}, {"red", "green"}, {}, {}));
        return timeline->GetEvent(id);
    }

    // A range property has two field keys, its Guid behind "Start_" or "End_". Both helpers use
    // the first range property without a null check, so the template must have one.
    std::string StartKey() const { return "Start_" + metaTemplate->GetFirstRangeProperty()->GetId().ToString(); }
    std::string EndKey() const { return "End_" + metaTemplate->GetFirstRangeProperty()->GetId().ToString(); }

    // A fake project with the fields declared, attached with the given mapping (none: defaults).
    FakeSyncProject* Attach(const std::map<std::string, std::string>* mapping, const std::string& id = "fake")
    {
        auto made = std::make_unique<FakeSyncProject>(&manager, id);
        FakeSyncProject* project = made.get();
        for (const char* field : {"Title", "Label", "Notes", "Keywords", "Date", "EndDate"})
            project->DeclareField(field, std::string("Field ") + field);
        // Without a mapping no record is made here, so attaching meets a project that has never
        // been synced and has to supply the defaults itself.
        if (mapping)
            timeline->GetSyncData(id, true)->SetSettings(ZLSyncSettings::Create(*mapping, "", false));
        // ASSERT_TRUE is not possible in a function that returns a value. The test therefore goes
        // on after a failure here, and the returned pointer may then be invalid.
        EXPECT_TRUE(manager.AttachProject(std::move(made)));
        return project;
    }
};

TEST(SyncManagerOpenTest, RefusedPathsLeaveNoSyncDataAttached)
{
    auto timeline = ZLTimeline::CreateNew();
    ZLSyncManager manager(nullptr, timeline.get());
    // An empty path, a name without an extension and the .scriv paths in either letter case must
    // each leave both pointers null, not just report an error. Every pass has its own report, so a
    // code left by the path before cannot satisfy the check.
    for (const char* path : {"", "a/b.SCRIV", "notes", "a/b.scriv"}) {
        ErrorReport error;
        EXPECT_FALSE(manager.OpenProject(path, error)) << path;
        EXPECT_NE(error.code, 0);
        EXPECT_EQ(manager.GetSyncData(), nullptr);
        EXPECT_EQ(manager.GetProject(), nullptr);
    }
    // Ulysses is not refused: its project stays, waiting for Ulysses to answer.
    ErrorReport waiting;
    EXPECT_FALSE(manager.OpenProject("Ulysses", waiting));
    EXPECT_EQ(waiting.code, 18);
    EXPECT_NE(manager.GetProject(), nullptr);
    // The manager still holds the waiting Ulysses project at this point, so this also shows that a
    // later open reports its own error. The message quotes the path as it was given.
    ErrorReport error;
    manager.OpenProject("notes", error);
    EXPECT_EQ(error.message, "Zell Timeline does not recognise the selected project \"notes\", which has no extension.");
}

// A field's kind comes from its key alone: fixed words in any letter case, then range, property
// and role ids looked up in the template. What cannot be found falls back to 7, the same kind a
// plain text property has.
TEST_F(SyncManagerFixture, FieldKindsFollowTheKeyAndTheTemplate)
{
    EXPECT_EQ(manager.GetFieldKind("TITLE"), 0);
    EXPECT_EQ(manager.GetFieldKind("Color"), 1);
    EXPECT_EQ(manager.GetFieldKind("tags"), 10);
    ZLRangeProperty* axis = metaTemplate->GetFirstRangeProperty();
    ASSERT_NE(axis, nullptr);
    EXPECT_EQ(manager.GetFieldKind(StartKey()), axis->IsGregorian() && axis->IsAbsolute() ? 2 : 3);
    EXPECT_EQ(manager.GetFieldKind(EndKey()), manager.GetFieldKind(StartKey()));
    // Each pair is the property's type number and the field kind expected for it. Several types
    // share a kind: 0, 2 and 3 all give 4, while 1, 7 and 9 give 7.
    const std::pair<int, int> kinds[] = {{0, 4}, {1, 7}, {2, 4}, {3, 4}, {4, 5}, {5, 6}, {6, 6}, {7, 7}, {8, 11}, {9, 7}};
    for (const auto& [type, kind] : kinds)
        EXPECT_EQ(manager.GetFieldKind(AddProperty("P" + std::to_string(type), type).ToString()), kind) << type;
    // Every role in the template is checked by its own setting: 8 if an event may hold several
    // entities in it, 9 if just one.
    for (const auto& [typeId, type] : metaTemplate->GetTypes()) {
        for (const auto& [roleId, role] : type->GetRoles())
            EXPECT_EQ(manager.GetFieldKind(roleId.ToString()), role->AllowsMultipleForEvent() ? 8 : 9);
    }
    // Both a word that is no key and a well-formed Guid the template does not contain must reach
    // the fallback.
    EXPECT_EQ(manager.GetFieldKind("nothing"), 7);
    EXPECT_EQ(manager.GetFieldKind(Guid::NewGuid().ToString()), 7);
}

TEST_F(SyncManagerFixture, ListsMarkWhatEachSideAddedAndDeleted)
{
    // Measured against red and blue, the event lost blue and gained green, while the item only
    // wrote "Red" with a capital. Letter case is no change, so the item's text has no markers and
    // shows the last synced spelling, and only the event counts as changed: status 3.
    ZLSyncFieldValues values;
    values.kind = 10;
    values.lastValue = "red\nblue";
    values.eventValue = "red\ngreen";
    values.itemValue = "Red\nblue";
    ZLSyncFieldStatus row = manager.CompareListValues(values);
    EXPECT_EQ(row.eventVal, "red\n" + kDelete + "blue" + kDeleteEnd + "\n" + kInsert + "green" + kInsertEnd + "\n");
    EXPECT_EQ(row.itemVal, "red\nblue\n");
    EXPECT_EQ(row.status, 3);
    EXPECT_EQ(row.resolution, 3);

    // U+2028, the Unicode line separator, splits names just as a newline does, so the item has
    // red, blue and yellow. Now both sides have changed; for lists that is 5 with resolution 1,
    // where single values would be in conflict with 6.
    values.itemValue = "red\u2028blue\nyellow";
    row = manager.CompareListValues(values);
    EXPECT_EQ(row.status, 5);
    EXPECT_EQ(row.resolution, 1);
    // The event is put back to the last value, leaving yellow as the only change (4). Then the
    // item is put back too, and nothing is left to sync (7).
    values.eventValue = values.lastValue;
    EXPECT_EQ(manager.CompareListValues(values).status, 4);
    values.itemValue = values.lastValue;
    EXPECT_EQ(manager.CompareListValues(values).status, 7);
    // The user emptied the list: every line deleted, a change like any other.
    values.itemValue.clear();
    row = manager.CompareListValues(values);
    EXPECT_EQ(row.status, 4);
    EXPECT_EQ(row.itemVal, kDelete + "red" + kDeleteEnd + "\n" + kDelete + "blue" + kDeleteEnd + "\n");
    // A list left empty toward the item deleted nothing.
    values.itemLeftEmpty = true;
    EXPECT_EQ(manager.CompareListValues(values).status, 7);
    // With the flag still set, the event's loss of blue is the only change that counts, so the
    // result is 3 and not 5.
    values.eventValue = "red";
    EXPECT_EQ(manager.CompareListValues(values).status, 3);
    // The first lines the user gives a list left empty are all additions, to join the event's.
    values.eventValue = values.lastValue;
    values.itemValue = "alpha";
    row = manager.CompareListValues(values);
    EXPECT_EQ(row.status, 4);
    EXPECT_EQ(row.resolution, 1);
    // Red and blue are in the last value and missing from the item, yet they are not marked as
    // deleted: itemLeftEmpty is still true from above. Without the flag, the same texts would
    // remove both names from the event.
    EXPECT_EQ(row.itemVal, kInsert + "alpha" + kInsertEnd + "\n");
}

// Lists compare as the names they hold: the same names in another order, with a name written
// twice or with an empty line between, are no change on either side.
TEST_F(SyncManagerFixture, ListsOfTheSameNamesInAnotherOrderOrRepeatedAreUnchanged)
{
    // The columns run last, event, item, in the order the failure message prints them. The status
    // expected is 7 for no change, 3 for the event's and 4 for the item's.
    struct Row {
        const char* last;
        const char* event;
        const char* item;
        int status;
    };
    const Row rows[] = {
        {"Alice\nMallory\nTrent", "Alice\nMallory\nTrent", "Mallory\nTrent\nAlice", 7},
        {"Dave", "Dave", "Dave\nDave", 7},
        {"Dave\nDave", "Dave", "dave", 7},
        {"Carol\nEve", "Eve\nCarol", "Carol\n\nEve", 7},
        {"London\nCambridge", "London\nCambridge", "Cambridge\nLondon", 7},
        // Letter case counts in no alphabet.
        {"Zoë\nÉlise", "ZOË\nÉlise", "élise\nzoë", 7},
        {"Åsa\nΣοφία", "åsa\nΣΟΦΊΑ", "Σοφία\nÅsa\nЁлена", 4},
        // A repeated line is no new name, and the other side's change still shows.
        {"Dave", "Dave\nBob", "Dave\nDave", 3},
        {"Dave", "Dave", "Dave\nDave\nBob", 4},
        {"Dave\nBob", "Dave", "Dave\nDave\nBob\nBob", 3},
    };
    // Roles that take several entities (8) and tags (10) must follow the same rules, so every row
    // runs for both kinds.
    for (const int kind : {8, 10}) {
        for (const Row& row : rows) {
            // ZLSyncFieldValues takes the item's value before the event's, the reverse of the
            // table's columns. All three are strings, so swapping them compiles and simply turns
            // the 3s and 4s round.
            ZLSyncFieldValues values{kind, "Cast", "k", row.last, row.item, row.event};
            EXPECT_EQ(manager.CompareListValues(values).status, row.status)
                << kind << ": " << row.last << " | " << row.event << " | " << row.item;
        }
    }
}

TEST_F(SyncManagerFixture, SingleValuesFollowTheThreeWayTable)
{
    // Equal sides always give 7, even if both differ from the last value. Otherwise the side that
    // moved decides: 4 with resolution 2 for the item, 3 with 3 for the event, and 6 with 4 if
    // both moved to different values.
    struct Row {
        const char* last;
        const char* event;
        const char* item;
        int status;
        int resolution;
        bool leftEmpty = false;
    };
    const Row rows[] = {
        {"a", "a", "a", 7, 0}, {"a", "a", "b", 4, 2}, {"a", "b", "a", 3, 3}, {"a", "b", "b", 7, 0}, {"a", "b", "c", 6, 4},
        // An item the user emptied changed; with the event changed too, that is a conflict.
        {"a", "a", "", 4, 2}, {"a", "b", "", 6, 4}, {"a", "", "", 7, 0},
        // Left empty toward the item, it is no change of the user's: it takes the event's next change.
        {"a", "a", "", 7, 0, true}, {"a", "b", "", 3, 3, true},
    };
    for (const Row& row : rows) {
        // Each row needs a link of its own, because comparing can write to it: for last "a" with
        // "b" on both sides, the link holds "b" afterwards. A shared link would carry that into
        // the next row.
        auto link = ZLSyncLink::Create("1", Guid::NewGuid());
        link->SetSyncValue("Label", row.last);
        // As in the list test, the item's value comes before the event's here, although the table
        // has them the other way round.
        ZLSyncFieldValues values{4, "Label", "k", row.last, row.item, row.event, row.leftEmpty};
        const ZLSyncFieldStatus result = manager.CompareSingleValues(values, link.get());
        EXPECT_EQ(result.status, row.status) << row.event << row.item;
        EXPECT_EQ(result.resolution, row.resolution) << row.event << row.item;
        // Both sides changed alike: that is the last synced value from now on.
        EXPECT_EQ(link->GetSyncValue("Label"), std::string(row.event) == row.item ? row.event : row.last);
    }
    // A changed single value is shown whole, the old one deleted and the new one inserted on the
    // next line, with no newline at the end, unlike the list texts. The link may be null when
    // there is nothing to record.
    ZLSyncFieldValues number{4, "Label", "k", "1", "1", "2"};
    EXPECT_EQ(manager.CompareSingleValues(number, nullptr).eventVal, kDelete + "1" + kDeleteEnd + "\n" + kInsert + "2" +
                                                                         kInsertEnd);
    // Kind 6 holds longer notes, which the panel must not squeeze into one line.
    ZLSyncFieldValues notes{6, "Notes", "k", "x", "x", "y"};
    EXPECT_FALSE(manager.CompareSingleValues(notes, nullptr).singleLine);
}

// The rows pile up in one record, so each check adds to the one before. With no rows the result is
// 7; a 3 alone gives 3; 3 and 4 together give 5, since each side changed something different; and
// a single 6 outweighs them all.
TEST_F(SyncManagerFixture, FoldTakesTheStrongestRow)
{
    ZLSyncItemStatus record;
    record.status = 7;
    EXPECT_EQ(manager.FoldFieldStatuses(record), 7);
    record.fields["a"].status = 3;
    EXPECT_EQ(manager.FoldFieldStatuses(record), 3);
    record.fields["b"].status = 4;
    EXPECT_EQ(manager.FoldFieldStatuses(record), 5);
    record.fields["c"].status = 6;
    EXPECT_EQ(manager.FoldFieldStatuses(record), 6);
}

// The last argument limits the text in bytes, with -1 for no limit. Spaces and the tab at the ends
// are removed first, so they use up none of it.
TEST_F(SyncManagerFixture, EventTextsAreTrimmedAndCutAtWholeCharacters)
{
    ZLEvent* event = AddEvent("  \xC3\xA9t\xC3\xA9 long\t");
    EXPECT_EQ(manager.GetEventValueText(event, "title", 0, false, -1), "\xC3\xA9t\xC3\xA9 long");
    // Three bytes end inside the second character: only the first whole one stays.
    EXPECT_EQ(manager.GetEventValueText(event, "title", 0, false, 4), "\xC3\xA9t");
    // In UTF-8 the é takes two bytes and the t one. A limit of 3 therefore holds exactly "ét" and
    // 2 just the first é, while 4 stops halfway through the second é and gives the same text as 3.
    EXPECT_EQ(manager.GetEventValueText(event, "title", 0, false, 3), "\xC3\xA9t");
    EXPECT_EQ(manager.GetEventValueText(event, "title", 0, false, 2), "\xC3\xA9");
    // Keys are matched exactly here, so "Title" finds nothing and gives an empty text, although
    // GetFieldKind accepts any letter case.
    EXPECT_EQ(manager.GetEventValueText(event, "Title", 0, false, -1), "");
    EXPECT_EQ(manager.GetEventValueText(event, "tags", 0, false, -1), "red\ngreen");
    const Guid flag = AddProperty("Done", 4);
    // The event has no value for the new property. The third argument decides how that reads: 2
    // gives "No", 0 leaves the text empty.
    EXPECT_EQ(manager.GetEventValueText(event, flag.ToString(), 2, false, -1), "No");
    EXPECT_EQ(manager.GetEventValueText(event, flag.ToString(), 0, false, -1), "");
    ASSERT_NE(event->GetColor(), nullptr);
    EXPECT_EQ(manager.GetEventValueText(event, "color", 0, false, -1), event->GetColor()->GetName());
}

TEST_F(SyncManagerFixture, ColoursAreTheTemplateOnesByExactName)
{
    ZLNamedColor* color = metaTemplate->GetDefaultColor();
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(manager.GetColorForName(color->GetName()), *FMLibrary::FMColor::TryParse(color->GetColor()));
    // Flipping the case of each letter gives a name that differs from the real one in nothing
    // else, which shows that colour names are not matched as loosely as list names.
    std::string other = color->GetName();
    for (char& c : other)
        c = static_cast<char>(c == std::tolower(c) ? std::toupper(c) : std::tolower(c));
    // An unknown name is no error; it gives an opaque mid grey.
    EXPECT_EQ(manager.GetColorForName(other), FMLibrary::FMColor(0.5f, 0.5f, 0.5f, 1.0f));
}

TEST_F(SyncManagerFixture, AttachingKeepsTheValidMappingAndMakesDefaultsOnce)
{
    ZLRangeProperty* axis = metaTemplate->GetFirstRangeProperty();
    // The key has the right form, but its Guid belongs to no range property of the template, so
    // looking at the prefix alone would wrongly keep it.
    const std::string otherAxis = "Start_" + Guid::NewGuid().ToString();
    // Two of the five entries survive. Title stays with its key as written, "TITLE", and Date
    // points at a real axis. EndDate names an unknown axis, Label an unknown key, and "Unknown" is
    // not a field the project declares.
    const std::map<std::string, std::string> mapping{
        {"Title", "TITLE"}, {"Date", StartKey()}, {"EndDate", otherAxis}, {"Label", "nothing"}, {"Unknown", "color"}};
    FakeSyncProject* project = Attach(&mapping);
    // The counter is shared, so holding it here allows it to be read after the manager has
    // destroyed the project. Reading it through the project pointer would then touch freed memory.
    const std::shared_ptr<int> firstCloses = project->closeCount;
    EXPECT_TRUE(manager.IsProjectOpen());
    EXPECT_TRUE(manager.AreSettingsConfigured());
    EXPECT_EQ(manager.GetActiveFieldMap(),
              (std::map<std::string, std::string>{{"Date", StartKey()}, {"Title", "TITLE"}}));
    EXPECT_EQ(manager.GetSyncData(), timeline->GetSyncData("fake", false));
    EXPECT_EQ(timeline->GetUIStateValue("LastSyncProject").GetString(), "Fake");
    ASSERT_NE(axis, nullptr);

    // A project never synced before gets its defaults, and has them the next time.
    Attach(nullptr, "fresh");
    EXPECT_EQ(*firstCloses, 1);  // closed before it was destroyed
    // The first attach reports the settings as not configured, although the default mapping of
    // Title to title is already active. The defaults are also kept in the timeline, so attaching
    // the same id again finds them and reports true.
    EXPECT_FALSE(manager.AreSettingsConfigured());
    EXPECT_EQ(manager.GetActiveFieldMap(), (std::map<std::string, std::string>{{"Title", "title"}}));
    const std::shared_ptr<int> againCloses = Attach(nullptr, "fresh")->closeCount;
    EXPECT_TRUE(manager.AreSettingsConfigured());
    manager.CloseProject();
    EXPECT_EQ(*againCloses, 1);
    EXPECT_EQ(manager.GetProject(), nullptr);
    EXPECT_EQ(manager.GetSyncData(), nullptr);
}

// The event holds an entity in one role only. A name the item gives a role while the event
// holds it in another role that keeps it, or that a role before it in the template takes from
// the same item, is a conflict that says why; a name one role drops as the other takes it, on
// either side, is none.
TEST_F(SyncManagerFixture, ANameTheEventHoldsInAnotherRoleIsAConflictThatSaysWhy)
{
    // These are the Guids of two roles in the template of a new timeline. They must exist there,
    // because the role looked up below is used without a null check.
    const std::string participant = "CD053561-6E09-4A43-9D2C-A138F5719C9E";
    const std::string observer = "20CDEE90-ADF2-44DF-8CF7-9482B606A797";
    // The event columns say who holds each role now, the last columns what was synced before, and
    // the item columns what the project's fields say; a newline separates several names. For a new
    // link the last columns are not used. An empty reason means that role has no conflict to
    // explain.
    struct Case {
        const char* name;
        bool newLink;
        const char* eventParticipant;
        const char* eventObserver;
        const char* lastParticipant;
        const char* lastObserver;
        const char* itemParticipant;
        const char* itemObserver;
        int participantStatus;
        int observerStatus;
        const char* participantReason;
        const char* observerReason;
    };
    // In "both new, in one item", Ann stands in both fields and the event holds nobody.
    // Participant comes first in the template and takes her (4), so observer is refused (6). In
    // "the observer typed as participant" the order is reversed, because the event already holds
    // Mik as observer and the item keeps him there.
    const Case cases[] = {
        {"new link, one name in both", true, "", "", "", "", "Raefe", "Raefe", 4, 6, "",
         "Raefe is already the event's Participant"},
        {"the participant typed as observer", false, "Mik", "", "Mik", "", "Mik", "Mik", 7, 6, "",
         "Mik is already the event's Participant"},
        // A name in another letter case is the same person.
        {"the participant typed in lower case as observer", false, "Mik", "", "Mik", "", "Mik", "mik", 7, 6, "",
         "Mik is already the event's Participant"},
        {"new link, one name in two letter cases", true, "", "", "", "", "Raefe", "raefe", 4, 6, "",
         "Raefe is already the event's Participant"},
        {"the observer typed as participant", false, "", "Mik", "", "Mik", "Mik", "Mik", 6, 7,
         "Mik is already the event's Observer", ""},
        {"both new, in one item", false, "", "", "", "", "Mik\nAnn", "Ann", 4, 6, "",
         "Ann is already the event's Participant"},
        {"moved in the item", false, "Mik", "", "Mik", "", "", "Mik", 4, 4, "", ""},
        {"moved in the event", false, "Mik", "", "", "Mik", "", "Mik", 3, 3, "", ""},
        {"swapped in the item", false, "Ann", "Bob", "Ann", "Bob", "Bob", "Ann", 4, 4, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A timeline of its own for each case: the fixture's manager stays with the fixture's.
        const std::unique_ptr<ZLTimeline> cast = ZLTimeline::CreateNew();
        ZLSyncManager names(nullptr, cast.get());
        const Guid eventId = Guid::NewGuid();
        cast->AddEvent(ZLEvent_Auto::Create(cast->GetMetaTemplate()->GetDefaultColor(), false, nullptr, false, 500,
                                            eventId, "Scene", "", nullptr, {}, {}, {}, {}, {}, {}, {}));
        ZLEvent* event = cast->GetEvent(eventId);
        for (const auto& [role, value] :
             {std::pair{participant, c.eventParticipant}, std::pair{observer, c.eventObserver}}) {
            for (const std::string& name : FMLibrary::SplitLines(value)) {
                // An entity is created only if the name is new to the timeline, with the type that
                // owns the role. A name found again is reused, so one person never becomes two.
                ZLEntity* entity = cast->FindEntityByName(name);
                if (!entity) {
                    const ZLRole* owner = cast->GetMetaTemplate()->FindRoleById(Guid(role));
                    entity = cast->CreateEntity(name, owner->GetType()->GetId());
                }
                cast->AddRelationship(eventId, entity->GetId(), Guid(role), 1);
            }
        }
        auto made = std::make_unique<FakeSyncProject>(&names, "fake");
        FakeSyncProject* project = made.get();
        project->DeclareField("Participant", "Participant");
        project->DeclareField("Observer", "Observer");
        ZLSyncItem* item = project->AddItem("A1", "Scene");
        item->SetProperty("Participant", c.itemParticipant);
        item->SetProperty("Observer", c.itemObserver);
        ZLSyncData* data = cast->GetSyncData("fake", true);
        data->SetSettings(ZLSyncSettings::Create({{"Participant", participant}, {"Observer", observer}}, "", false));
        data->AddLink("A1", event->GetId());
        ZLSyncLink* link = data->FindLinkByItemId("A1");
        // A new link has no last synced values. Setting them even to empty texts would no longer
        // be the same case, so they are written for existing links only.
        if (!c.newLink) {
            link->SetSyncValue("Participant", c.lastParticipant);
            link->SetSyncValue("Observer", c.lastObserver);
        }
        ASSERT_TRUE(names.AttachProject(std::move(made)));
        // Both calls leave their result in the item's status, but the first sync of a link goes
        // through its own method.
        if (c.newLink)
            names.ComputeNewLinkStatus(link, true);
        else
            names.ComputeLinkStatus(link);
        // The rows are keyed by the role's Guid, the timeline's side of the mapping, and not by
        // the project's field names. The item belongs to the project, so its status has to be read
        // before CloseProject.
        const auto& fields = item->GetStatus().fields;
        EXPECT_EQ(fields.at(participant).status, c.participantStatus);
        EXPECT_EQ(fields.at(observer).status, c.observerStatus);
        EXPECT_EQ(fields.at(participant).reason, c.participantReason);
        EXPECT_EQ(fields.at(observer).reason, c.observerReason);
        names.CloseProject();
    }
}

// Everything is set up before the project is attached, and no refresh follows: attaching alone has
// to work out every item's status, bring the links up to date and fill in the names shown.
TEST_F(SyncManagerFixture, StatusesCompareEachLinkedItemWithItsEvent)
{
    ZLEvent* event = AddEvent("Birth of a son");
    const std::map<std::string, std::string> mapping{{"Title", "title"}};
    auto made = std::make_unique<FakeSyncProject>(&manager, "fake");
    FakeSyncProject* project = made.get();
    project->DeclareField("Title", "Title");
    ZLSyncItem* root = project->AddItem("root", "Draft", "", "folder");
    project->specialIds.insert("root");
    ZLSyncItem* linked = project->AddItem("A1", "Birth", "root");
    ZLSyncItem* byNumber = project->AddItem("B2", "Other", "root");
    // The second link is stored under "7" and no item has that id, so this number is the one way
    // to find B2.
    static_cast<ZellTest::FakeSyncItem*>(byNumber)->SetBinderNumber(7);
    ZLSyncItem* loose = project->AddItem("C3", "Loose", "root");
    ZLSyncData* data = timeline->GetSyncData("fake", true);
    data->SetSettings(ZLSyncSettings::Create(mapping, "", false));
    data->AddLink("A1", event->GetId());
    // Last value and item are both "Birth" while the event's title is "Birth of a son", so only
    // the event has changed, and the item is expected at 3 with resolution 3. Links keep the order
    // in which they were added, so index 0 is A1.
    data->GetLinks()[0]->SetSyncValue("Title", "Birth");
    data->AddLink("7", Guid::NewGuid());
    ASSERT_TRUE(manager.AttachProject(std::move(made)));

    // The special root reads as ignored (8) without being marked, and C3, which has no link, as 1.
    EXPECT_EQ(root->GetStatus().status, 8);
    EXPECT_EQ(loose->GetStatus().status, 1);
    const ZLSyncItemStatus& status = linked->GetStatus();
    EXPECT_EQ(status.status, 3);
    // The checks below use at(), which throws if the row is missing, so the test stops here first.
    ASSERT_EQ(status.fields.count("title"), 1u);
    EXPECT_EQ(status.fields.at("title").resolution, 3);
    EXPECT_NE(status.fields.at("title").eventVal.find(kInsert), std::string::npos);
    // The item's name is its path, built from the names of its parents, and the link remembers
    // that path too.
    EXPECT_EQ(status.itemName, "Draft > Birth");
    EXPECT_EQ(status.eventName, event->GetDisplayId() + ". Birth of a son");
    EXPECT_EQ(data->GetLinks()[0]->GetLastItemFullPath(), "Draft > Birth");
    EXPECT_EQ(data->GetLinks()[0]->GetLastItemQuicklookPath(), "/fake/A1");
    // The link stored under the binder number now names the item; its event is gone.
    EXPECT_EQ(data->GetLinks()[1]->GetItemId(), "B2");
    EXPECT_EQ(byNumber->GetStatus().status, 10);

    // Without a mapped field a link is up to date.
    data->SetSettings(ZLSyncSettings::Create({}, "", false));
    // Rebuilding the map only marks the statuses as out of date; RefreshIfNeeded then computes
    // them and clears the mark. Between the two, the items still carry their old results. With no
    // field left to compare, A1 loses its title row and goes from 3 to 7, although the titles
    // still differ.
    manager.RebuildFieldMap();
    EXPECT_TRUE(manager.AreStatusesDirty());
    manager.RefreshIfNeeded();
    EXPECT_FALSE(manager.AreStatusesDirty());
    EXPECT_EQ(linked->GetStatus().status, 7);
    EXPECT_TRUE(linked->GetStatus().fields.empty());
}

}
