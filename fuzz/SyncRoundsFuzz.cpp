// Whole syncs of a timeline with a Scrivener project on disk, round after round, as a user who
// edits both between syncs: every mapped field keeps what the user wrote unless the other side
// changed too or the user chose a side, the link records what both sides hold, a second sync
// writes nothing, and an undo of a sync gives the timeline back. Besides: a set of moves that
// the timeline can hold, made in the project alone, is taken in one sync; every item the sync
// brings level is named in its write record, and every field in conflict that a --resolve
// writes is one it settles and names; the sync makes no second entity of a name in another
// letter case; and a move in the timeline keeps an event's length.
//
// Each input builds afresh a document (the built-in template, a text property "Mood", the
// people Mik, Raefe, Alice and Jordan and the places Cambridge, London and Jordan) and a
// format-2 project of four items, Part One > Scene 1, Scene 2 and Scene 3 beside it, whose
// fields are mapped to every kind the sync maps: Title -> title, Synopsis -> Notes, Label ->
// colour, Keywords -> tags, the Text fields Participant and Observer -> the Person type's two
// roles, Location -> the Place role, Mood -> the text property, and When and Until -> the start
// and end of the date axis. The input's bytes, read in order (a byte past the end reads as 0):
//   1. the date fields' kind: 0 Text, 1 Date without a time (yyyy-MM-dd), 2 Date with a time;
//      3 and above start the longer form, whose further bytes are marked (+) below (and
//      whose events made first read their byte a little otherwise: see FirstSync), with the
//      kind of When (of kDateKinds, the byte less 3), then (+) Until's (0 for When's, else the
//      byte less 1) and (+) a byte of flags for what the user left empty and how the events
//      made first are dated (kChapterLeftEmpty, ...). An input of the shorter form reads as it
//      always has: each (+) reads as 0 there.
//   2. the first sync: events made from the items (as --create-events does), or events made
//      first, nested and tied (a byte per event, one for the dependencies) and linked;
//   3. the base year, then each item's values (a byte per field, and one per name of a list);
//   4. after the first sync, events made from items are nested and tied (a byte) and synced as
//      round 0; then the number of rounds, and for each round: who edits (the project, the
//      timeline or both), the edits (a byte for the item or event, one for the field, then the
//      value's bytes; (+) first a byte for the kind of a project's edit: a group of items
//      moved, a day typed, a start moved within its day, a range before the era, names in
//      another letter case, or, below 3, the edit of one field as in the shorter form) and the
//      resolution of its sync (plain "Sync all", a side chosen for rows in conflict, one side
//      for whole items, or (+) --resolve timeline or project, with a byte per row or item).
// A broken rule prints one paragraph to the standard error and traps, unless it shows a fault
// already known that the run looks past (see kUnmended and ZELL_SYNC_ROUNDS_KNOWN).
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include <json/value.h>
#include <json/writer.h>

#include "FuzzBytes.h"
#include "FuzzDocument.h"
#include "FuzzFiles.h"
#include "FuzzInput.h"
#include "FuzzSync.h"
#include "Library/FMStringUtilities.h"
#include "Library/FMUndoManager.h"
#include "Library/FMXmlElement.h"
#include "Library/Guid.h"
#include "Model/Calendar/ZLDatePrecision.h"
#include "Model/Ranges/ZLRangePosition.h"
#include "Model/Ranges/ZLRangeProperty.h"
#include "Model/Ranges/ZLRangeValue.h"
#include "Model/SyncRecords/ZLSyncData.h"
#include "Model/SyncRecords/ZLSyncLink.h"
#include "Model/SyncRecords/ZLSyncSettings.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/ZLEntity.h"
#include "Model/ZLEvent.h"
#include "Model/ZLProperty.h"
#include "Model/ZLPropertyType.h"
#include "Model/ZLTimeline.h"
#include "Sync/ZLSyncItem.h"
#include "Sync/ZLSyncManager.h"
#include "Sync/ZLSyncProject.h"

namespace fs = std::filesystem;

namespace {

ZellFuzz::SyncFiles kFiles;
std::string kDocumentPath;

const char* const kNotesId = "47672450-D415-4E2A-B6B2-769C7F216A90";
const char* const kParticipantId = "CD053561-6E09-4A43-9D2C-A138F5719C9E";
const char* const kObserverId = "20CDEE90-ADF2-44DF-8CF7-9482B606A797";
const char* const kPlaceRoleId = "AC7F1F36-1417-4010-BBC8-B2CD81AEC94B";
const char* const kPersonTypeId = "6C857017-8B69-43D5-BD6A-B4A9B0A4A2EF";
const char* const kPlaceTypeId = "3975A244-F199-4179-8361-DCF782167C1D";
const char* const kMoodId = "5B0D1E2F-3A4B-4C5D-8E6F-70819A2B3C4D";
const char* const kAxisId = "B327CAD3-1CE1-475E-8F7A-C709D294EF2E";

constexpr int kMaxRounds = 3;

// The kinds of the date fields When and Until: a Text field, or a Date field of a custom pattern
// (DateType "Custom") or of a named type. A Date field keeps "yyyy-MM-dd HH:mm:ss" whatever it
// shows; it shows the time of day where its pattern holds an hour, of any letter and width, or
// its type names a time. The first three are those of the shorter input form.
struct DateKind {
    const char* name;
    const char* dateType;  // null for a Text field
    const char* pattern;   // null for a named type
    bool showsTime;
};

const DateKind kDateKinds[] = {
    {"a Text field", nullptr, nullptr, false},
    {"a Date field of yyyy-MM-dd", "Custom", "yyyy-MM-dd", false},
    {"a Date field of yyyy-MM-dd HH:mm", "Custom", "yyyy-MM-dd HH:mm", true},
    {"a Date field of MMM d, yyyy h:mm a", "Custom", "MMM d, yyyy h:mm a", true},
    {"a Date field of MMM d, yyyy", "Custom", "MMM d, yyyy", false},
    {"a Date field of d/M/yyyy H:mm", "Custom", "d/M/yyyy H:mm", true},
    {"a Date field of EEE d MMM yyyy, K:mm a", "Custom", "EEE d MMM yyyy, K:mm a", true},
    {"a Date field of dd.MM.yy", "Custom", "dd.MM.yy", false},
    {"a Date field of the type Long+Time", "Long+Time", nullptr, true},
    {"a Date field of the type Short", "Short", nullptr, false},
};
constexpr int kDateKindCount = static_cast<int>(sizeof kDateKinds / sizeof kDateKinds[0]);

// The flags of the longer form's third byte.
constexpr int kChapterLeftEmpty = 1;  // Part One's date fields are left empty
constexpr int kItemsLeftEmpty = 2;    // every item's date fields are left empty (the events give them)
constexpr int kEventsInMonths = 4;    // events made first are dated to a month or a year
constexpr int kBeforeTheEra = 8;      // the base year is 44 BC where both date fields are Text fields

// ---- Reading the input ----

using ZellFuzz::Bytes;

// ---- Days of the proleptic Gregorian calendar ----

struct Day {
    int year = 1850, month = 3, day = 5, hour = -1, minute = 0;
};

using ZellFuzz::DaysFromCivil;
using ZellFuzz::kMonths;
using ZellFuzz::Two;

Day CivilFromDays(std::int64_t z)
{
    Day result;
    ZellFuzz::CivilFromDays(z, result.year, result.month, result.day);
    return result;
}

Day AddDays(Day day, int days)
{
    Day moved = CivilFromDays(DaysFromCivil(day.year, day.month, day.day) + days);
    moved.hour = day.hour;
    moved.minute = day.minute;
    return moved;
}

const char* const kWeekdays[] = {"Thu", "Fri", "Sat", "Sun", "Mon", "Tue", "Wed"};

std::string Four(int number)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04d", number);
    return text;
}

std::string IsoDay(const Day& day) { return Four(day.year) + "-" + Two(day.month) + "-" + Two(day.day); }

// A date as a person types it into a text field or the inspector. A year before the era (0 is
// 1 BC) is written with its era, in the forms that can name one.
std::string HumanText(const Day& day, int form)
{
    const std::string month = kMonths[day.month - 1];
    const std::string year = day.year > 0 ? std::to_string(day.year) : std::to_string(1 - day.year) + " BC";
    const std::string time = day.hour >= 0 ? " " + Two(day.hour) + ":" + Two(day.minute) : "";
    if (day.year <= 0 && (form % 12 == 1 || form % 12 == 4 || form % 12 == 7))
        form = 0;
    switch (form % 12) {
    case 0:
        return std::to_string(day.day) + " " + month + " " + year;
    case 1:
        return IsoDay(day);
    case 2:
        return month + " " + year;
    case 3:
        return year;
    case 4:
        return std::to_string(day.day) + "/" + std::to_string(day.month) + "/" + year;
    case 5: {
        const std::int64_t days = DaysFromCivil(day.year, day.month, day.day);
        const char* weekday = kWeekdays[((days % 7) + 7) % 7];
        return std::string(weekday) + " " + std::to_string(day.day) + " " + month.substr(0, 3) + " " + year +
               (time.empty() ? " 10:30" : time);
    }
    case 6:
        return "44 BC";
    case 7:
        return std::to_string(day.day) + " " + month + " " + Two(day.year % 100);
    case 8:
        return std::to_string(day.day) + " " + FMLibrary::ToLower(month) + " " + year;
    case 9:
        return "  " + std::to_string(day.day) + " " + month + " " + year + " ";
    case 10:
        return std::to_string(day.day) + " " + month + " " + year + time;
    default:
        return "15 March 44 BC";
    }
}

// ---- The fields ----

enum class Kind { Title, Notes, Color, Tags, Role, Text, Start, End };

struct Field {
    std::string key;       // the project's field
    std::string timeline;  // the timeline's key
    Kind kind;
    std::string name;      // as a report names it
};

std::vector<Field> MakeFields()
{
    const std::string axis = kAxisId;
    return {
        {"Title", "title", Kind::Title, "Title"},
        {"Synopsis", kNotesId, Kind::Notes, "Synopsis/Notes"},
        {"Label", "color", Kind::Color, "Label/colour"},
        {"Keywords", "tags", Kind::Tags, "Keywords/tags"},
        {"participant", kParticipantId, Kind::Role, "Participant"},
        {"observer", kObserverId, Kind::Role, "Observer"},
        {"location", kPlaceRoleId, Kind::Role, "Location/Place"},
        {"mood", kMoodId, Kind::Text, "Mood"},
        {"when", "Start_" + axis, Kind::Start, "When/start"},
        {"until", "End_" + axis, Kind::End, "Until/end"},
    };
}

const std::vector<Field>& Fields()
{
    static const std::vector<Field> fields = MakeFields();
    return fields;
}

// When and Until, by their place among the fields.
constexpr std::size_t kWhen = 8;
constexpr std::size_t kUntil = 9;

// The status row a field's comparison lands in: the date pair shares the axis's row.
std::string RowKey(const Field& field)
{
    return field.kind == Kind::Start || field.kind == Kind::End ? std::string(kAxisId) : field.timeline;
}

bool IsDate(const Field& field) { return field.kind == Kind::Start || field.kind == Kind::End; }

// ---- The project ----

struct ItemSpec {
    std::string id;
    std::string title;
    int parent;  // index of the parent item, -1 for a part
};

std::string ItemUuid(int number)
{
    char text[40];
    std::snprintf(text, sizeof text, "B0000000-0000-4000-8000-%012d", number);
    return text;
}

const std::vector<ItemSpec>& Items()
{
    static const std::vector<ItemSpec> items = {
        {ItemUuid(2), "Part One", -1},
        {ItemUuid(3), "Scene 1", 0},
        {ItemUuid(4), "Scene 2", 0},
        {ItemUuid(5), "Scene 3", -1},
    };
    return items;
}

std::string DateFieldXml(const char* id, const char* title, const DateKind& kind)
{
    const std::string head = std::string("<MetaDataField ID=\"") + id + "\"";
    if (!kind.dateType)
        return head + " Type=\"Text\" Wraps=\"No\"><Title>" + title + "</Title></MetaDataField>";
    return head + " Type=\"Date\" Absolute=\"Yes\" DateType=\"" + kind.dateType + "\"><Title>" + title + "</Title>" +
           (kind.pattern ? std::string("<DateFormat>") + kind.pattern + "</DateFormat>" : std::string()) +
           "</MetaDataField>";
}

std::string ProjectText(const DateKind& startKind, const DateKind& endKind)
{
    std::string binder;
    const auto& items = Items();
    for (std::size_t index = 0; index < items.size(); ++index) {
        const ItemSpec& item = items[index];
        if (item.parent >= 0)
            continue;
        std::string children;
        for (const ItemSpec& child : items) {
            if (child.parent == static_cast<int>(index)) {
                children += "<BinderItem UUID=\"" + child.id + "\" Type=\"Text\"><Title>" + child.title +
                            "</Title></BinderItem>";
            }
        }
        binder += "<BinderItem UUID=\"" + item.id + "\" Type=\"" + (children.empty() ? "Text" : "Folder") +
                  "\"><Title>" + item.title + "</Title>" +
                  (children.empty() ? std::string() : "<Children>" + children + "</Children>") + "</BinderItem>";
    }
    const auto text = [](const char* id, const char* title) {
        return std::string("<MetaDataField ID=\"") + id + "\" Type=\"Text\" Wraps=\"No\"><Title>" + title +
               "</Title></MetaDataField>";
    };
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ScrivenerProject Version=\"2.0\">\n<Binder>\n"
           "<BinderItem UUID=\"" + ItemUuid(1) + "\" Type=\"DraftFolder\"><Title>Draft</Title><Children>" + binder +
           "</Children></BinderItem>\n</Binder>\n"
           "<LabelSettings><Labels><Label ID=\"1\" Color=\"1 0 0\">Red</Label><Label ID=\"2\" Color=\"0 0 1\">Blue"
           "</Label><Label ID=\"3\" Color=\"0 0.5 0\">Green</Label></Labels></LabelSettings>\n"
           "<Keywords><Keyword ID=\"1\"><Title>Alice</Title></Keyword><Keyword ID=\"2\"><Title>Bob</Title>"
           "</Keyword></Keywords>\n<CustomMetaDataSettings>" +
           text("participant", "Participant") + text("observer", "Observer") + text("location", "Location") +
           text("mood", "Mood") + DateFieldXml("when", "When", startKind) + DateFieldXml("until", "Until", endKind) +
           "</CustomMetaDataSettings>\n</ScrivenerProject>\n";
}

// Every file of the package by path, the lock left out.
std::map<std::string, std::string> PackageFiles()
{
    std::map<std::string, std::string> files;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(kFiles.package, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (!it->is_regular_file() || it->path().filename() == "user.lock")
            continue;
        std::ifstream stream(it->path(), std::ios::binary);
        std::ostringstream text;
        text << stream.rdbuf();
        files[fs::relative(it->path(), kFiles.package).string()] = text.str();
    }
    return files;
}

// ---- One run ----

struct FieldState {
    std::string raw;    // the item's stored text
    std::string item;   // as the sync reads it
    std::string event;  // the event's text as the field would hold it
    std::string link;
    bool leftEmpty = false;
};

struct ItemState {
    std::map<std::string, FieldState> fields;  // by project field
    std::map<std::string, int> rows;           // row status by row key
    std::map<std::string, std::string> reasons;
    std::map<std::string, std::string> rowNames;  // as the sync names the row ("Event Date")
    bool linked = false;
    int status = 11;  // the item's, folded from its rows
    std::int64_t start = 0, end = 0;
    int startPrecision = 0, endPrecision = 0;
};

using Snapshot = std::map<std::string, ItemState>;

// How the user settled a row before the sync: 0 not at all, 2 the item's side, 3 the event's.
using Choices = std::map<std::string, std::map<std::string, int>>;

std::string Shown(const std::string& text)
{
    std::string shown = "\"";
    for (char c : text) {
        if (c == '\n')
            shown += "\\n";
        else if (c == '"')
            shown += "\\\"";
        else
            shown += c;
    }
    return shown + "\"";
}

// The faults this target was written to find, by the name that ZELL_SYNC_ROUNDS_KNOWN gives
// them (kUnmended names those whose mends are not in yet):
//   group        the date rows of one sync are judged each alone, so a set of moves the timeline
//                can hold (a group moved together, a member alone that moves others) is a
//                conflict ("would move ... too", "its dependency on ... places the event");
//   typed-day    a day typed in a date-only field for an event dated to a month or a year is
//                refused;
//   within-day   a start moved within the day that a date-only end field shows is refused;
//   custom-hour  a Date field whose custom pattern holds a one-letter or 12-hour hour is taken
//                for one without a time (its time of day is lost);
//   letter-case  a name typed in another letter case than an entity's makes a second entity;
//   bc-span      a span between two dates before the era has negative parts, so that a move
//                changes the event's length;
//   report       the write record names no item brought level.
// A run looks past those named there, separated by commas ("all" for every one, "none" for
// none), and by default past those whose mends are still under way (kUnmended). A fault looked
// past is not checked for where it is a check of its own ((a), (b), 6, 7), and otherwise gives
// the input up quietly, so that a long session finds other faults.
// None at present: every mend is in.
const std::vector<std::string> kUnmended = {};

struct KnownCase {};

bool LooksPast(const char* fault)
{
    static const std::vector<std::string> known = [] {
        std::vector<std::string> list;
        const char* names = std::getenv("ZELL_SYNC_ROUNDS_KNOWN");
        if (!names)
            return kUnmended;
        for (const std::string& name : FMLibrary::SplitString(names, ","))
            list.push_back(FMLibrary::TrimString(name, " "));
        return list;
    }();
    return fault && std::any_of(known.begin(), known.end(),
                                [fault](const std::string& name) { return name == fault || name == "all"; });
}

class Run : private ZellFuzz::SyncRunBase {
public:
    explicit Run(Bytes& bytes) : bytes(bytes) {}
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;
    // The document goes with its whole undo history, as a window's does when it closes.
    ~Run() = default;

    void Go()
    {
        const int kind = bytes.Next();
        longer = kind >= 3;
        startKind = longer ? (kind - 3) % kDateKindCount : kind % 3;
        const int untilKind = Extra();
        endKind = untilKind == 0 ? startKind : (untilKind - 1) % kDateKindCount;
        flags = Extra();
        createEvents = bytes.Pick(2) == 0;
        static const int kYears[] = {1850, 1850, 1066, 1999, 2001, 1900};
        baseYear = kYears[bytes.Pick(6)];
        // Before the era only where both fields read a text: a Date field keeps no era.
        if ((flags & kBeforeTheEra) && TextDates(Fields()[kWhen]) && TextDates(Fields()[kUntil]))
            baseYear = -43;
        if (!Setup())
            return;
        FirstSync();
        const int rounds = 1 + bytes.Pick(kMaxRounds);
        for (round = 1; round <= rounds; ++round)
            Round();
        document->CloseSyncProject();
    }

private:
    // A byte of the longer form; 0, the shorter form's behaviour, in the shorter form.
    int Extra() { return longer ? bytes.Next() : 0; }

    // ---- Setup ----

    bool Setup()
    {
        kFiles.WriteProject(ProjectText(kDateKinds[startKind], kDateKinds[endKind]));

        MakeDocument(kFiles.templatePath);
        ZLTimeline& timeline = *document->GetTimeline();
        {
            auto group = document->OpenEventGroup();
            document->GetMetaTemplate()->AddProperty(ZLProperty_Auto::Create(
                false, false, false, 2, FMLibrary::Guid(kMoodId), "Mood", ZLPropertyTypes.at("text"), "default",
                "tag", {}));
            for (const char* name : {"Mik", "Raefe", "Alice", "Jordan"})
                timeline.CreateEntity(name, FMLibrary::Guid(kPersonTypeId));
            for (const char* name : {"Cambridge", "London", "Jordan"})
                timeline.CreateEntity(name, FMLibrary::Guid(kPlaceTypeId));
        }

        // Every item's values, written as the writing program does and read back.
        if (!Open())
            return false;
        ZLSyncProject* project = Project();
        for (std::size_t index = 0; index < Items().size(); ++index) {
            ZLSyncItem* item = project->FindItem(Items()[index].id);
            if (!item)
                __builtin_trap();
            const Day start = StartDay(static_cast<int>(index));
            for (const Field& field : Fields()) {
                if (field.kind == Kind::Title)
                    continue;
                const int choice = bytes.Next();
                std::string value;
                if (IsDate(field)) {
                    // Mostly a date; now and then none, left for the event to give.
                    if (choice % 5 == 4 || (flags & kItemsLeftEmpty) || (index == 0 && (flags & kChapterLeftEmpty)))
                        continue;
                    const Day day = field.kind == Kind::Start ? start : AddDays(start, 1 + choice % 3);
                    value = ItemDateText(field, day, choice / 5);
                } else {
                    value = ValueFor(field, choice, true);
                }
                if (!value.empty())
                    project->SetItemProperty(item, field.key, value);
            }
            project->WriteItemChanges(item);
        }
        ZLSyncData* data = Manager().GetSyncData();
        std::map<std::string, std::string> mapping;
        for (const Field& field : Fields())
            mapping[field.key] = field.timeline;
        data->SetSettings(ZLSyncSettings::Create(mapping, "", true));
        Manager().RebuildFieldMap();
        Close();
        return true;
    }

    Day StartDay(int index) const
    {
        Day day;
        day.year = baseYear;
        day.month = 3;
        day.day = 5;
        return AddDays(day, index * 3);
    }

    // The field's date kind, and what it shows.
    const DateKind& KindOf(const Field& field) const
    {
        return kDateKinds[field.kind == Kind::End ? endKind : startKind];
    }
    bool TextDates(const Field& field) const { return KindOf(field).dateType == nullptr; }
    bool ShowsTime(const Field& field) const { return KindOf(field).showsTime; }
    // A Date field that shows no time of day.
    bool DayOnly(const Field& field) const { return IsDate(field) && !TextDates(field) && !ShowsTime(field); }

    // The item's text of a date as the user gives it: a Date field keeps the date and time
    // alone (its pattern is only how it shows them).
    std::string ItemDateText(const Field& field, Day day, int choice) const
    {
        if (DayOnly(field))
            return IsoDay(day);
        if (!TextDates(field)) {
            const int hour = choice % 3 == 0 ? 0 : 10 + choice % 5;
            return IsoDay(day) + " " + Two(hour) + ":" + Two(choice % 2 ? 30 : 0) + ":00";
        }
        if (choice % 4 == 3)
            day.hour = 10, day.minute = 30;
        static const int kForms[] = {0, 1, 0, 4, 5, 10, 0, 1};
        return HumanText(day, kForms[choice % 8]);
    }

    // A value of the field as a person would give it, on the item's side or the event's.
    std::string ValueFor(const Field& field, int choice, bool item)
    {
        switch (field.kind) {
        case Kind::Title: {
            static const std::vector<std::string> titles = {"The storm", "Arrival", "Letters home", "the Storm",
                                                            "Scene 1", "Night  crossing"};
            return titles[choice % titles.size()];
        }
        case Kind::Notes: {
            static const std::vector<std::string> notes = {"",          "At dusk.", "Two lines\nof notes",
                                                           " At dusk. ", "A new synopsis.", "At dusk."};
            return notes[choice % notes.size()];
        }
        case Kind::Color: {
            static const std::vector<std::string> labels = {"", "Red", "Blue", "Green"};
            static const std::vector<std::string> colours = {"red", "blue", "green", "darkBlue", "Blue"};
            return item ? labels[choice % labels.size()] : colours[choice % colours.size()];
        }
        case Kind::Tags: {
            static const std::vector<std::string> words = {"Alice", "Bob", "Carol", "alice", "Dave"};
            return Lines(words, choice);
        }
        case Kind::Role: {
            static const std::vector<std::string> people = {"Mik", "Raefe", "Alice", "mik", " Raefe ", "Jordan",
                                                            "Trent", "London"};
            static const std::vector<std::string> places = {"Cambridge", "London", "london", "Jordan", "Paris",
                                                            "Mik"};
            return Lines(field.timeline == kPlaceRoleId ? places : people, choice);
        }
        case Kind::Text: {
            static const std::vector<std::string> moods = {"", "calm", "Tense", " calm ", "tense"};
            return moods[choice % moods.size()];
        }
        default:
            return {};
        }
    }

    // Up to three lines from the words, now and then one twice or with an empty line between.
    std::string Lines(const std::vector<std::string>& words, int choice)
    {
        const int count = choice % 4;
        std::string text;
        for (int line = 0; line < count; ++line) {
            const std::string& word = bytes.From(words);
            text += (line ? (choice & 0x40 ? "\n\n" : "\n") : "") + word;
            if (line == 0 && (choice & 0x80) && count == 1)
                text += "\n" + word;
        }
        return text;
    }

    // ---- The project ----

    bool Open()
    {
        if (!OpenProject(kFiles.package, "SyncRoundsFuzz"))
            Broken(nullptr);
        return true;
    }

    void Close()
    {
        if (!CloseProject("SyncRoundsFuzz", round))
            Broken(nullptr);
    }

    ZLEvent* EventOf(const std::string& itemId)
    {
        ZLSyncData* data = Manager().GetSyncData();
        const ZLSyncLink* link = data ? data->FindLinkByItemId(itemId) : nullptr;
        return link ? document->GetTimeline()->GetEvent(link->GetEventId()) : nullptr;
    }

    // The item's event, also while the project is closed (the timeline's edits are made then):
    // as the last look at the links found it.
    std::string EventId(int index)
    {
        const std::string& itemId = Items()[static_cast<std::size_t>(index)].id;
        if (ZLEvent* event = EventOf(itemId))
            linkedEvents[itemId] = event->GetId().ToString();
        const auto found = linkedEvents.find(itemId);
        return found == linkedEvents.end() ? std::string() : found->second;
    }

    std::string TimelineJson()
    {
        Json::StreamWriterBuilder writer;
        return Json::writeString(writer, document->GetTimeline()->ToJson(kDocumentPath));
    }

    Snapshot Take()
    {
        Snapshot snapshot;
        ZLSyncProject* project = Project();
        ZLSyncData* data = Manager().GetSyncData();
        for (const ItemSpec& spec : Items()) {
            ItemState& state = snapshot[spec.id];
            ZLSyncItem* item = project ? project->FindItem(spec.id) : nullptr;
            if (!item)
                continue;
            ZLSyncLink* link = data ? data->FindLinkByItemId(spec.id) : nullptr;
            ZLEvent* event = EventOf(spec.id);
            state.linked = link && event;
            if (event)
                linkedEvents[spec.id] = event->GetId().ToString();
            const auto properties = item->GetProperties();
            for (const Field& field : Fields()) {
                FieldState& values = state.fields[field.key];
                const auto stored = properties.find(field.key);
                // A field the item never held reads as an empty one: the project writes neither.
                values.raw = stored == properties.end() ? std::string() : stored->second;
                values.item = item->GetPropertyValue(field.key);
                // A Date field is read as it shows: with the time of day where its pattern or
                // type shows one, whatever the project takes it for.
                const bool showsTime = IsDate(field) && !TextDates(field) ? ShowsTime(field)
                                                                          : project->FieldShowsTime(field.key);
                if (showsTime != project->FieldShowsTime(field.key)) {
                    values.item = FMLibrary::TrimString(values.raw, " \t\r\n").substr(0, showsTime ? 19 : 10);
                    misjudgedTime = true;
                }
                if (event) {
                    values.event = Manager().GetEventValueText(event, field.timeline, project->GetFieldType(field.key),
                                                               showsTime, project->GetFieldMaxLength(field.key));
                }
                if (link) {
                    values.link = link->GetSyncValue(field.key);
                    values.leftEmpty = link->IsItemLeftEmpty(field.key);
                }
            }
            state.status = item->GetStatus().status;
            for (const auto& [key, row] : item->GetStatus().fields) {
                state.rows[key] = row.status;
                state.reasons[key] = row.reason;
                state.rowNames[key] = row.displayName;
            }
            if (event) {
                if (ZLRangeValue* value = event->GetRangeValue(axis->GetId())) {
                    if (value->GetPosition()) {
                        state.start = value->GetPosition()->GetValue();
                        state.startPrecision = value->GetPosition()->GetPrecision();
                    }
                    if (value->GetEndPosition()) {
                        state.end = value->GetEndPosition()->GetValue();
                        state.endPrecision = value->GetEndPosition()->GetPrecision();
                    }
                }
            }
        }
        return snapshot;
    }

    // ---- Comparing as the sync compares ----

    static std::set<std::string> LineSet(const std::string& text)
    {
        std::set<std::string> lines;
        // A name is the line without the blanks around it, as a person types it.
        for (const std::string& line : FMLibrary::SplitLines(text)) {
            const std::string name = FMLibrary::TrimString(line, " \t");
            if (!name.empty())
                lines.insert(FMLibrary::ToLower(name));
        }
        return lines;
    }

    bool Same(const Field& field, const std::string& a, const std::string& b)
    {
        if (a == b)
            return true;
        switch (field.kind) {
        case Kind::Tags:
        case Kind::Role:
            return LineSet(a) == LineSet(b);
        case Kind::Color:
            return FMLibrary::EqualsIgnoreCase(a, b);
        case Kind::Start:
        case Kind::End: {
            if (a.empty() || b.empty())
                return false;
            bool aParsed = false, bParsed = false;
            const bool same = field.kind == Kind::Start ? Manager().SameStartDate(a, b, aParsed, bParsed)
                                                        : Manager().SameEndDate(a, b, aParsed, bParsed);
            return same;
        }
        default:
            return false;
        }
    }

    // ---- Reporting ----

    // Stops the run on a broken rule, whose paragraph the caller printed to the standard error,
    // or, for a fault that the run looks past, gives the input up. A run whose project took a
    // Date field for another kind than it is meets that fault in every rule.
    [[noreturn]] void Broken(const char* known)
    {
        if (misjudgedTime)
            known = "custom-hour";
        if (LooksPast(known))
            throw KnownCase{};
        if (known)
            std::fprintf(stderr, "SyncRoundsFuzz: the fault known as \"%s\" (see kUnmended).\n\n", known);
        __builtin_trap();
    }

    [[noreturn]] void Fail(const std::string& rule, const std::string& itemId, const Field& field,
                           const Snapshot& base, const Snapshot& before, const Snapshot& after,
                           const std::string& more = {}, const char* known = nullptr)
    {
        if (LooksPast(misjudgedTime ? "custom-hour" : known))
            throw KnownCase{};
        std::string title = itemId;
        for (const ItemSpec& spec : Items()) {
            if (spec.id == itemId)
                title = spec.title;
        }
        const auto side = [&](const Snapshot& snapshot) {
            const auto found = snapshot.find(itemId);
            if (found == snapshot.end() || !found->second.fields.count(field.key))
                return std::string("(none)");
            const ItemState& state = found->second;
            const FieldState& values = state.fields.at(field.key);
            const auto row = state.rows.find(RowKey(field));
            std::string text = "item " + Shown(values.raw) + ", event " + Shown(values.event) + ", link " +
                               Shown(values.link) + (values.leftEmpty ? " (left empty)" : "") + ", row status " +
                               (row == state.rows.end() ? std::string("-") : std::to_string(row->second));
            const auto reason = state.reasons.find(RowKey(field));
            if (reason != state.reasons.end() && !reason->second.empty())
                text += " (" + reason->second + ")";
            return text;
        };
        const std::string dates = startKind == endKind ? std::string(kDateKinds[startKind].name) + " each"
                                                       : std::string(kDateKinds[startKind].name) + " and " +
                                                             kDateKinds[endKind].name;
        std::fprintf(stderr,
                     "\nSyncRoundsFuzz: round %d (%s, %s, dates in %s), item \"%s\", field %s: rule %s. "
                     "At the last sync: %s. Before this sync: %s. After it: %s.%s (Parts hold their scenes; %s.)\n\n",
                     round, createEvents ? "events made from the items" : "items linked to events made first",
                     kResolutions[resolution], dates.c_str(), title.c_str(), field.name.c_str(), rule.c_str(),
                     side(base).c_str(), side(before).c_str(), side(after).c_str(),
                     more.empty() ? "" : (" " + more).c_str(), ties.empty() ? "no dependency" : ties.c_str());
        // Every field of every item, for triage, with ZELL_SYNC_ROUNDS_VERBOSE=1.
        if (const char* verbose = std::getenv("ZELL_SYNC_ROUNDS_VERBOSE"); verbose && std::string(verbose) == "1") {
            for (const auto& [name, snapshot] : {std::pair{"last sync", &base}, std::pair{"before", &before},
                                                 std::pair{"after", &after}}) {
                for (const ItemSpec& spec : Items()) {
                    const auto found = snapshot->find(spec.id);
                    if (found == snapshot->end())
                        continue;
                    std::fprintf(stderr, "  %s, %s (item status %d):\n", name, spec.title.c_str(), found->second.status);
                    for (const auto& [key, values] : found->second.fields) {
                        std::fprintf(stderr, "    %s: item %s event %s link %s%s\n", key.c_str(), Shown(values.raw).c_str(),
                                     Shown(values.event).c_str(), Shown(values.link).c_str(),
                                     values.leftEmpty ? " (left empty)" : "");
                    }
                }
            }
        }
        Broken(known);
    }

    // With ZELL_SYNC_ROUNDS_VERBOSE=2, each sync's outcome, for triage: every item's status and
    // fields, with each row's status and reason.
    void Trace(const char* what, const Snapshot& snapshot) const
    {
        static const bool tracing = [] {
            const char* verbose = std::getenv("ZELL_SYNC_ROUNDS_VERBOSE");
            return verbose && std::string(verbose) == "2";
        }();
        if (!tracing)
            return;
        std::fprintf(stderr, "SyncRoundsFuzz: round %d, %s (%s)%s:\n", round, what, kResolutions[resolution],
                     misjudgedTime ? ", a Date field misjudged" : "");
        for (const ItemSpec& spec : Items()) {
            const ItemState& state = snapshot.at(spec.id);
            std::fprintf(stderr, "  %s (status %d)\n", spec.title.c_str(), state.status);
            for (const auto& [key, row] : state.rows) {
                std::fprintf(stderr, "    row %s: %d %s\n", key.c_str(), row,
                             state.reasons.count(key) ? Shown(state.reasons.at(key)).c_str() : "");
            }
            for (const auto& [key, values] : state.fields) {
                std::fprintf(stderr, "    %s: item %s event %s link %s\n", key.c_str(), Shown(values.raw).c_str(),
                             Shown(values.event).c_str(), Shown(values.link).c_str());
            }
        }
    }

    static constexpr const char* kResolutions[] = {"plain Sync all", "a side chosen for rows in conflict",
                                                   "one side for whole items", "the first sync",
                                                   "--resolve timeline",       "--resolve project"};

    // ---- The rules ----

    // Each mapped field of each linked item, given what both sides held at the last sync (base),
    // before this sync and after it. The date pair is one row: its start and end are judged
    // together, as the sync compares them.
    void CheckSync(const Snapshot& base, const Snapshot& before, const Snapshot& after, const Choices& choices,
                   const std::map<std::string, int>& wholeItems, const Json::Value& record = Json::Value())
    {
        for (const ItemSpec& spec : Items()) {
            const ItemState& was = base.at(spec.id);
            const ItemState& pre = before.at(spec.id);
            const ItemState& post = after.at(spec.id);
            if (!pre.linked || !post.linked || !was.linked)
                continue;
            const auto whole = wholeItems.find(spec.id);
            std::map<std::string, std::vector<const Field*>> rows;
            for (const Field& field : Fields())
                rows[RowKey(field)].push_back(&field);
            for (const auto& [row, fields] : rows) {
                const int rowBefore = pre.rows.count(row) ? pre.rows.at(row) : 7;
                const int rowAfter = post.rows.count(row) ? post.rows.at(row) : 7;
                const int rowAtBase = was.rows.count(row) ? was.rows.at(row) : 7;
                bool asWas = true, itemChanged = false, eventChanged = false;
                for (const Field* field : fields) {
                    const FieldState& b = was.fields.at(field->key);
                    const FieldState& s1 = pre.fields.at(field->key);
                    const FieldState& s2 = post.fields.at(field->key);
                    asWas = asWas && s2.raw == s1.raw && s2.event == s1.event;
                    itemChanged = itemChanged || !(s1.item == b.item || Same(*field, s1.item, b.item));
                    // The timeline's colours are told apart by their names' letter case ("Red" made
                    // for a label is not the palette's "red"); a project's label may be read back
                    // in another case, which Same allows.
                    eventChanged = eventChanged || (field->kind == Kind::Color ? s1.event != b.event
                                                                               : !(s1.event == b.event ||
                                                                                   Same(*field, s1.event, b.event)));
                }
                int chosen = 0;
                if (whole != wholeItems.end())
                    chosen = whole->second;
                else if (choices.count(spec.id) && choices.at(spec.id).count(row))
                    chosen = choices.at(spec.id).at(row);
                const auto fail = [&](const std::string& rule, const Field& field, const std::string& more = {}) {
                    Fail(rule, spec.id, field, base, before, after, more);
                };

                if (chosen != 0) {
                    // The user chose a side: that side's value, as the comparison reads it, on
                    // both sides; or, where the other side cannot hold it, both as they were. An
                    // empty value of the chosen side stays empty, and the other keeps its own or
                    // is emptied too.
                    if (asWas)
                        continue;
                    for (const Field* field : fields) {
                        const FieldState& s1 = pre.fields.at(field->key);
                        const FieldState& s2 = post.fields.at(field->key);
                        const std::string& winner = chosen == 2 ? s1.item : s1.event;
                        const std::string& winnerAfter = chosen == 2 ? s2.item : s2.event;
                        const std::string& loserAfter = chosen == 2 ? s2.event : s2.item;
                        // An empty value of the chosen side gives nothing (one left empty toward the
                        // event stays so), and the sync that follows the choice then takes the
                        // other side's change as usual: only rule 3 judges such a field.
                        if (winner.empty())
                            continue;
                        const bool kept = Same(*field, winnerAfter, winner) && Same(*field, loserAfter, winner);
                        // A chosen side that holds what was last synced takes back the other
                        // side's change; where the event would not keep that (a dependency or its
                        // children place it), the other side's change stands, and the sync that
                        // follows the choice carries it over as for any change of one side.
                        const bool chosenChanged = chosen == 2 ? itemChanged : eventChanged;
                        const bool otherChanged = chosen == 2 ? eventChanged : itemChanged;
                        const std::string& otherBefore = chosen == 2 ? s1.event : s1.item;
                        // A change of the other side that an earlier sync left waiting (its item was
                        // in conflict) shows against the link, which still holds what was synced.
                        const bool waiting = !s1.link.empty() && Same(*field, winner, s1.link) &&
                                             !Same(*field, otherBefore, s1.link);
                        const bool carried = ((!chosenChanged && otherChanged) || waiting) &&
                                             Same(*field, s2.item, otherBefore) && Same(*field, s2.event, otherBefore);
                        // A date the same run then moves with another linked event's (one whose
                        // side the user chose too, say) is brought level, and named so.
                        const bool movedAlong = IsDate(*field) && Same(*field, s2.item, s2.event) &&
                                                NamedLevel(record, spec.id, TitleOf(after, spec.id));
                        if (!kept && !carried && !movedAlong && !(s2.raw == s1.raw && s2.event == s1.event))
                            fail(std::string("of a chosen side (") + (chosen == 2 ? "the project's" : "the timeline's") +
                                     (whole != wholeItems.end() ? " for the whole item" : " for this row") +
                                     ": the chosen side's value is on both sides, or both are as they were)",
                                 *field);
                    }
                    continue;
                }
                if (rowBefore == 6 || rowAtBase != 7) {
                    // A conflict writes nothing on either side. (A row the last sync left unsettled,
                    // in conflict or waiting in an item in conflict, is judged by what it is now:
                    // what changed is what changed since the sync before, which this one cannot see.)
                    if (rowBefore == 6 && !asWas) {
                        // Named by the side of the pair that was written.
                        const Field* written = fields.front();
                        for (const Field* field : fields) {
                            const FieldState& s1 = pre.fields.at(field->key);
                            const FieldState& s2 = post.fields.at(field->key);
                            if (s2.raw != s1.raw || s2.event != s1.event) {
                                written = field;
                                break;
                            }
                        }
                        fail("1 (a field in conflict is written on neither side)", *written);
                    }
                    continue;
                }
                if (!itemChanged && !eventChanged) {
                    if (asWas)
                        continue;
                    // Conservatively, dates the sync moved because another linked event moved may
                    // be brought level on both sides in the same run.
                    bool level = IsDate(*fields.front());
                    for (const Field* field : fields) {
                        const FieldState& s1 = pre.fields.at(field->key);
                        const FieldState& s2 = post.fields.at(field->key);
                        level = level && (s2.raw == s1.raw && s2.event == s1.event
                                              ? true
                                              : s2.raw != s1.raw && Same(*field, s2.item, s2.event));
                    }
                    if (level) {
                        broughtLevel.insert(spec.id);
                        continue;
                    }
                    for (const Field* field : fields) {
                        const FieldState& s1 = pre.fields.at(field->key);
                        const FieldState& s2 = post.fields.at(field->key);
                        if (s2.raw != s1.raw || s2.event != s1.event)
                            fail("2 (a field changed on neither side is as it was on both sides, byte for byte)",
                                 *field);
                    }
                }
                if (itemChanged == eventChanged)
                    continue;
                // "Sync all" writes nothing of an item in conflict, not even its rows that changed
                // on one side only: they wait, as they were, until the conflict is settled.
                if ((rowAfter == 6 || post.status == 6) && asWas)
                    continue;
                for (const Field* field : fields) {
                    const FieldState& s1 = pre.fields.at(field->key);
                    const FieldState& s2 = post.fields.at(field->key);
                    const std::string& change = itemChanged ? s1.item : s1.event;
                    bool held = false;
                    if (IsDate(*field)) {
                        // An empty item date stays empty, the event keeps a date of its own; an
                        // event's date is always there.
                        if (itemChanged)
                            held = s1.item.empty() ? s2.item.empty()
                                                   : Same(*field, s2.item, change) && Same(*field, s2.event, change);
                        else
                            held = Same(*field, s2.event, change) &&
                                   (Same(*field, s2.item, change) || (s1.item.empty() && s2.item.empty()));
                    } else if (change.empty()) {
                        // An emptied value empties the other side where it can be empty; an event
                        // cannot be without a colour, and keeps its own.
                        held = s2.item.empty() &&
                               (s2.event.empty() || (field->kind == Kind::Color && s2.event == s1.event));
                    } else {
                        held = Same(*field, s2.item, change) && Same(*field, s2.event, change);
                    }
                    if (!held) {
                        fail(std::string("1 (a field changed on the ") + (itemChanged ? "project's" : "timeline's") +
                                 " side only holds that change on both sides, or is a conflict with both as they "
                                 "were)",
                             *field);
                    }
                    // What a date field without a time does not show is kept: the time of day,
                    // and the precision, save that a day typed for an event dated to a month or
                    // a year (other than the first, which may name the month or year itself)
                    // dates it to that day, a more precise date that loses nothing.
                    const FieldState& b = was.fields.at(field->key);
                    if (DayOnly(*field) && itemChanged && !s1.item.empty() &&
                        !Same(*field, s1.item, b.item)) {
                        const bool isStart = field->kind == Kind::Start;
                        const std::int64_t wasAt = isStart ? pre.start : pre.end;
                        const std::int64_t nowAt = isStart ? post.start : post.end;
                        const int wasPrecision = isStart ? pre.startPrecision : pre.endPrecision;
                        const int nowPrecision = isStart ? post.startPrecision : post.endPrecision;
                        const bool keptPrecision = nowPrecision == wasPrecision ||
                                                   (wasPrecision < ZLDatePrecisionDay && nowPrecision == ZLDatePrecisionDay);
                        if (!keptPrecision || TimeOfDay(wasAt) != TimeOfDay(nowAt)) {
                            fail("1 (a Date field's edit changes only what the field shows: the event's time of "
                                 "day and precision stay, or a day typed for a month's or a year's event dates it "
                                 "to the day)",
                                 *field,
                                 "The event's precision was " + std::to_string(wasPrecision) + " and is " +
                                     std::to_string(nowPrecision) + "; its time of day was " +
                                     std::to_string(TimeOfDay(wasAt)) + " and is " + std::to_string(TimeOfDay(nowAt)) +
                                     " (of a day of " + std::to_string(dayLength) + ").");
                        }
                    }
                }
            }
        }
        CheckLinks(base, before, after);
    }

    // (a) The round's one edit, made in the project alone, asks what the timeline can hold (see
    // Hold); from a last sync that left every item level, a plain Sync all takes it: no item is
    // in conflict, and the dates of each item it moved are its event's.
    void CheckTaken(const Snapshot& base, const Snapshot& before, const Snapshot& after)
    {
        if (!hold.set || !projectOnly || projectEdits != 1 || resolution != 0)
            return;
        for (const ItemSpec& spec : Items()) {
            if (!base.at(spec.id).linked || base.at(spec.id).status != 7)
                return;
        }
        for (std::size_t index = 0; index < Items().size(); ++index) {
            const std::string& itemId = Items()[index].id;
            const ItemState& post = after.at(itemId);
            const int row = post.rows.count(kAxisId) ? post.rows.at(kAxisId) : 7;
            for (std::size_t at : {kWhen, kUntil}) {
                const Field& field = Fields()[at];
                const FieldState& s1 = before.at(itemId).fields.at(field.key);
                const FieldState& s2 = after.at(itemId).fields.at(field.key);
                bool taken = post.status != 6 && row != 6;
                if (hold.items.count(static_cast<int>(index)) && !s1.item.empty())
                    taken = taken && row == 7 && Same(field, s2.item, s1.item) && Same(field, s2.event, s1.item);
                if (taken)
                    continue;
                const char* known = KnownRefusal(post.reasons.count(kAxisId) ? post.reasons.at(kAxisId) : std::string());
                if (LooksPast(known))
                    return;
                Fail("(a) (a set of moves that the timeline can hold, made in the project alone, is taken in one "
                     "sync: " + hold.what + ")",
                     itemId, field, base, before, after, {}, known);
            }
        }
    }

    // The known fault that a date row's reason for refusing a move shows, by the words the
    // sync gives it; none for another reason, or none.
    static const char* KnownRefusal(const std::string& reason)
    {
        if (reason.find("would move") != std::string::npos || reason.find("places the event") != std::string::npos)
            return "group";
        if (reason.find("dated to the month") != std::string::npos || reason.find("dated to the year") != std::string::npos)
            return "typed-day";
        if (reason.find("is before the start") != std::string::npos)
            return "within-day";
        return nullptr;
    }

    // (b) Every item the sync brought level (its dates moved with other events) is named in the
    // sync's write record (see NamedLevel); every field a --resolve run wrote of those in
    // conflict is one it settled, which the run names: a row it gave a side and that is no
    // longer in conflict (as the program's ChooseSideOfConflicts and SettleChosenRows count them).
    void CheckReport(const Json::Value& record, const Snapshot& base, const Snapshot& before, const Snapshot& after,
                     const std::map<std::string, std::map<std::string, std::string>>& resolved)
    {
        Json::StreamWriterBuilder writer;
        writer["indentation"] = "";
        const std::string shown = "The write record: " + Json::writeString(writer, record) + ".";
        for (const std::string& itemId : broughtLevel) {
            if (!LooksPast("report") && !NamedLevel(record, itemId, TitleOf(after, itemId)))
                Fail("(b) (every item the sync brings level is named in its write record)", itemId, Fields()[kWhen],
                     base, before, after, shown, "report");
        }
        if (resolution < 4)
            return;
        for (const ItemSpec& spec : Items()) {
            const ItemState& pre = before.at(spec.id);
            const ItemState& post = after.at(spec.id);
            for (const Field& field : Fields()) {
                const std::string row = RowKey(field);
                const FieldState& s1 = pre.fields.at(field.key);
                const FieldState& s2 = post.fields.at(field.key);
                if (!pre.rows.count(row) || pre.rows.at(row) != 6 || (s2.raw == s1.raw && s2.event == s1.event))
                    continue;
                const bool settled = resolved.count(spec.id) && resolved.at(spec.id).count(row) &&
                                     !(post.rows.count(row) && post.rows.at(row) == 6);
                if (!settled)
                    Fail("(b) (every field in conflict that --resolve writes is one it settles, and names)", spec.id,
                         field, base, before, after, shown);
            }
        }
    }

    // Whether the sync's write record names the item as one brought level (its list "level",
    // by the item's id or title).
    static bool NamedLevel(const Json::Value& record, const std::string& itemId, const std::string& title)
    {
        const auto text = [](const Json::Value& entry, const char* key) {
            return entry.isObject() && entry[key].isString() ? entry[key].asString() : std::string();
        };
        const Json::Value& level = record.isObject() ? record["level"] : Json::Value::nullSingleton();
        for (Json::ArrayIndex at = 0; level.isArray() && at < level.size(); ++at) {
            if (text(level[at], "itemId") == itemId || (!title.empty() && text(level[at], "item") == title))
                return true;
        }
        return false;
    }

    static std::string TitleOf(const Snapshot& snapshot, const std::string& itemId)
    {
        const auto found = snapshot.find(itemId);
        return found == snapshot.end() ? std::string() : found->second.fields.at("Title").item;
    }

    // Every entity's name and type, by Guid.
    std::map<FMLibrary::Guid, std::pair<std::string, const ZLEntityType*>> Entities() const
    {
        std::map<FMLibrary::Guid, std::pair<std::string, const ZLEntityType*>> entities;
        for (const auto& [id, entity] : document->GetTimeline()->GetEntities())
            entities[id] = {entity->GetName(), entity->GetEntityType()};
        return entities;
    }

    // 6. The sync makes no entity whose name another of its type holds in another letter case:
    // a name typed so is that entity's, as the comparison of lists has it.
    void CheckNewEntities(const std::map<FMLibrary::Guid, std::pair<std::string, const ZLEntityType*>>& entitiesBefore,
                          const Snapshot& base, const Snapshot& before, const Snapshot& after)
    {
        if (LooksPast("letter-case"))
            return;
        const auto now = Entities();
        for (const auto& [id, made] : now) {
            if (entitiesBefore.count(id))
                continue;
            for (const auto& [otherId, other] : now) {
                if (otherId == id || other.second != made.second || other.first == made.first ||
                    !FMLibrary::EqualsIgnoreCase(other.first, made.first))
                    continue;
                // Named by the item whose event now holds the new entity in a role.
                std::string itemId = Items().front().id;
                const Field* field = &Fields()[4];
                for (const ItemSpec& spec : Items()) {
                    for (std::size_t at = 4; at <= 6; ++at) {
                        const std::string& names = after.at(spec.id).fields.at(Fields()[at].key).event;
                        for (const std::string& line : FMLibrary::SplitLines(names)) {
                            if (line == made.first)
                                itemId = spec.id, field = &Fields()[at];
                        }
                    }
                }
                Fail("6 (the sync makes no second entity of a name in another letter case: it made \"" + made.first +
                         "\" beside \"" + other.first + "\")",
                     itemId, *field, base, before, after, {}, "letter-case");
            }
        }
    }

    Day DayAt(std::int64_t at) const { return CivilFromDays(FloorDays(at) + DaysFromCivil(2000, 1, 1)); }

    // Rule 3: every row not in conflict has its link record what both sides hold.
    void CheckLinks(const Snapshot& base, const Snapshot& before, const Snapshot& after)
    {
        for (const ItemSpec& spec : Items()) {
            const ItemState& post = after.at(spec.id);
            if (!post.linked)
                continue;
            for (const Field& field : Fields()) {
                const std::string row = RowKey(field);
                const int status = post.rows.count(row) ? post.rows.at(row) : 7;
                // An item in conflict is written in none of its rows: those that changed wait.
                if (status == 6 || (post.status == 6 && status != 7))
                    continue;
                const FieldState& s2 = post.fields.at(field.key);
                bool recorded = false;
                if (s2.item.empty()) {
                    recorded = s2.leftEmpty ? (s2.link == s2.event || Same(field, s2.link, s2.event))
                                            : s2.link.empty() && s2.event.empty();
                    // A date pair's empty side, the other side read: the link follows the event.
                    if (!recorded && IsDate(field))
                        recorded = s2.link == s2.event || Same(field, s2.link, s2.event);
                } else {
                    recorded = (s2.link == s2.item || Same(field, s2.link, s2.item)) &&
                               (s2.link == s2.event || Same(field, s2.link, s2.event));
                }
                if (!recorded || status != 7)
                    Fail("3 (for every field not in conflict, the link records what both sides hold)", spec.id, field,
                         base, before, after);
            }
        }
    }

    // Rule 5: undoing the sync's steps gives the timeline (and the items) back, and redoing them
    // the synced state again.
    void CheckUndo(int undoBefore, const std::string& jsonBefore, const Snapshot& before, const std::string& jsonAfter,
                   const Snapshot& after, const Snapshot& base)
    {
        FMLibrary::FMUndoManager& undo = *document->GetUndoManager();
        int undone = 0;
        while (undo.GetUndoCount() > undoBefore) {
            document->Undo();
            ++undone;
        }
        document->FlushPendingUpdates();
        const auto compare = [&](const std::string& json, const Snapshot& expected, const char* what) {
            const Snapshot now = Take();
            for (const ItemSpec& spec : Items()) {
                for (const Field& field : Fields()) {
                    if (now.at(spec.id).fields.at(field.key).raw != expected.at(spec.id).fields.at(field.key).raw ||
                        now.at(spec.id).fields.at(field.key).event != expected.at(spec.id).fields.at(field.key).event)
                        Fail(std::string("5 (") + what + ")", spec.id, field, base, expected, now);
                }
            }
            const std::string nowJson = TimelineJson();
            if (nowJson != json) {
                std::size_t at = 0;
                while (at < json.size() && at < nowJson.size() && json[at] == nowJson[at])
                    ++at;
                const std::size_t from = at > 200 ? at - 200 : 0;
                std::fprintf(stderr,
                             "\nSyncRoundsFuzz: round %d (%s): rule 5 (%s): the timeline's JSON differs from byte "
                             "%zu: expected ...%s... found ...%s...\n\n",
                             round, kResolutions[resolution], what, at, json.substr(from, 400).c_str(),
                             nowJson.substr(from, 400).c_str());
                Broken(nullptr);
            }
        };
        compare(jsonBefore, before, "an undo of the sync gives the timeline back");
        for (int step = 0; step < undone && undo.CanRedo(); ++step)
            document->Redo();
        document->FlushPendingUpdates();
        compare(jsonAfter, after, "a redo of the sync gives the synced timeline back");
    }

    // Rule 4: closed (written), reopened and synced again with no edit, nothing is written.
    // Gives what both sides hold once it is done, the base of the next round.
    Snapshot CheckSecondSync(const Snapshot& base, const Snapshot& after)
    {
        Close();
        const auto files = PackageFiles();
        Open();
        const std::string json = TimelineJson();
        const Snapshot reopened = Take();
        // A second run names the same conflicts, which its links then hold already.
        const Json::Value written = SyncAll([this] { ShowConflicts(); });
        const Snapshot again = Take();
        const int toTimeline = written["toTimeline"].asInt();
        const int toProject = written["toProject"].asInt();
        for (const ItemSpec& spec : Items()) {
            for (const Field& field : Fields()) {
                const FieldState& s1 = reopened.at(spec.id).fields.at(field.key);
                const FieldState& s2 = again.at(spec.id).fields.at(field.key);
                if (s1.raw != s2.raw || s1.event != s2.event || s1.link != s2.link)
                    Fail("4 (a second sync with no edits writes nothing)", spec.id, field, base, reopened, again,
                         "The write record counts " + std::to_string(toTimeline) + " to the timeline and " +
                             std::to_string(toProject) + " to the project.");
            }
        }
        if (toTimeline != 0 || toProject != 0 || TimelineJson() != json) {
            std::fprintf(stderr,
                         "\nSyncRoundsFuzz: round %d (%s): rule 4 (a second sync with no edits writes nothing): "
                         "it wrote %d values to the timeline and %d to the project, the timeline's JSON %s.\n\n",
                         round, kResolutions[resolution], toTimeline, toProject,
                         TimelineJson() == json ? "unchanged" : "changed");
            Broken(nullptr);
        }
        Close();
        if (PackageFiles() != files) {
            std::fprintf(stderr,
                         "\nSyncRoundsFuzz: round %d (%s): rule 4 (a second sync with no edits writes nothing): the "
                         "project's files changed.\n\n",
                         round, kResolutions[resolution]);
            Broken(nullptr);
        }
        (void)after;
        return again;
    }

    // ---- The first sync ----

    void FirstSync()
    {
        Open();
        const Snapshot base = Take();
        const std::string json = TimelineJson();
        const int undoBefore = document->GetUndoManager()->GetUndoCount();
        const auto entitiesBefore = Entities();
        resolution = 3;
        std::string ids;
        for (const ItemSpec& spec : Items())
            ids += (ids.empty() ? "" : ",") + spec.id;
        if (createEvents) {
            // As --create-events does: events where the timeline's first one starts, then Sync all.
            document->CreateEventsFromSyncItems(ids, HumanText(Day{baseYear, 3, 1}, 0), "");
        } else {
            std::vector<std::string> eventIds;
            for (std::size_t index = 0; index < Items().size(); ++index) {
                const ItemSpec& spec = Items()[index];
                const std::string parent = spec.parent >= 0 ? eventIds[static_cast<std::size_t>(spec.parent)] : "";
                Day day = StartDay(static_cast<int>(index));
                const int choice = bytes.Next();
                day.hour = choice % 3 == 0 ? 10 : -1;
                // The longer form gives a time of day wherever there is one, a title of the
                // event's own by a bit of its own, and a month or a year where the flag says so.
                const bool ownTitle = longer ? (choice & 0x10) != 0 : choice % 2 == 0;
                int form = choice % 2 ? 0 : 10;
                if (longer)
                    form = (flags & kEventsInMonths) ? (choice & 4 ? 2 : 3) : day.hour >= 0 ? 10 : 0;
                ZLEvent* event = document->AddEvent(spec.title + (ownTitle ? " (timeline)" : ""), "", parent, false,
                                                    HumanText(day, form), choice % 4 ? "2 days" : "3 hours", "{}");
                eventIds.push_back(event ? event->GetId().ToString() : std::string());
            }
            Tie(eventIds);
            // Linked in one step, as a selection of pairs would be: each link alone would
            // compare every item again.
            auto group = document->OpenEventGroup();
            for (std::size_t index = 0; index < Items().size(); ++index)
                document->LinkEventAndSyncItem(eventIds[index], Items()[index].id);
        }
        document->FlushPendingUpdates();
        const Snapshot before = Take();
        const std::string jsonBefore = createEvents ? json : TimelineJson();
        const int undoAt = createEvents ? undoBefore : document->GetUndoManager()->GetUndoCount();
        document->SyncUpdateAll();
        document->FlushPendingUpdates();
        const Snapshot after = Take();
        Trace("after the first sync", after);
        CheckNewEntities(entitiesBefore, base, createEvents ? base : before, after);
        // Made from the items, every event takes the item's values and no item changes;
        // linked, every value either side had stays, and only an empty side takes the other's.
        for (const ItemSpec& spec : Items()) {
            for (const Field& field : Fields()) {
                const FieldState& was = (createEvents ? base : before).at(spec.id).fields.at(field.key);
                const FieldState& now = after.at(spec.id).fields.at(field.key);
                const Snapshot& from = createEvents ? base : before;
                if (was.raw != now.raw && !(!createEvents && was.item.empty()))
                    Fail("2 (the first sync leaves every text the user wrote in the item as it was)", spec.id,
                         field, base, from, after);
                if (!createEvents && !was.event.empty() && now.event != was.event)
                    Fail("2 (the first sync leaves every value the event had as it was)", spec.id, field, base,
                         from, after);
            }
        }
        CheckLinks(base, before, after);
        CheckUndo(undoAt, jsonBefore, createEvents ? base : before, TimelineJson(), after, base);
        ShowConflicts();
        settled = CheckSecondSync(base, after);
        if (createEvents) {
            // Nested and tied in the timeline as the user would, then synced.
            Open();
            std::vector<std::string> eventIds;
            for (std::size_t index = 0; index < Items().size(); ++index)
                eventIds.push_back(EventId(static_cast<int>(index)));
            for (std::size_t index = 0; index < Items().size(); ++index) {
                const int parent = Items()[index].parent;
                if (parent >= 0 && !eventIds[index].empty())
                    document->SetEventsParent(eventIds[index], eventIds[static_cast<std::size_t>(parent)], false);
            }
            Tie(eventIds);
            Close();
            round = 0;
            SyncRound(Snapshot(settled));
        }
    }

    // The dependencies: Scene 2 follows Scene 1, and now and then Scene 3 follows Scene 2.
    void Tie(const std::vector<std::string>& eventIds)
    {
        const int choice = bytes.Next();
        static const char* const kOffsets[] = {"0 days", "1 day", "2 days", "0 days"};
        if (!eventIds[2].empty() && !eventIds[1].empty()) {
            document->AddPredecessor(eventIds[2], eventIds[1], kOffsets[choice % 4], choice & 4, kAxisId);
            tied2 = true;
            ties = std::string("Scene 2 follows Scene 1's ") + (choice & 4 ? "start" : "end") + " by " +
                   kOffsets[choice % 4];
        }
        if ((choice & 8) && !eventIds[3].empty() && !eventIds[2].empty()) {
            document->AddPredecessor(eventIds[3], eventIds[2], "1 day", false, kAxisId);
            tied3 = true;
            ties += ", Scene 3 follows Scene 2's end by 1 day";
        }
    }

    // ---- The rounds ----

    void Round()
    {
        const int who = bytes.Pick(3);
        // What the last sync left, as both files hold it (the second sync found nothing to write).
        const Snapshot base = settled;
        hold = HoldState();
        projectOnly = who == 0;
        projectEdits = 0;
        if (who != 1) {
            Open();
            const int edits = 1 + bytes.Pick(3);
            for (int edit = 0; edit < edits; ++edit)
                ProjectEdit();
            Close();
        }
        if (who != 0) {
            const int edits = 1 + bytes.Pick(3);
            for (int edit = 0; edit < edits; ++edit)
                TimelineEdit();
        }
        SyncRound(base);
    }

    void SyncRound(const Snapshot& base)
    {
        Open();
        const Snapshot before = Take();
        const std::string jsonBefore = TimelineJson();
        const int undoBefore = document->GetUndoManager()->GetUndoCount();
        const auto entitiesBefore = Entities();
        Manager().TakeWriteRecordJson();
        resolution = bytes.Pick(longer ? 5 : 3);
        if (resolution >= 3)
            ++resolution;  // past "the first sync"
        Choices choices;
        // The rows --resolve gave a side, each as the sync named it.
        std::map<std::string, std::map<std::string, std::string>> resolved;
        std::map<std::string, int> wholeItems;
        if (resolution == 1) {
            // The panel's choice of each row in conflict, one side or the other, then Sync all.
            for (const ItemSpec& spec : Items()) {
                const ItemState& state = before.at(spec.id);
                for (const auto& [row, status] : state.rows) {
                    if (status != 6 || bytes.Pick(3) == 0)
                        continue;
                    const int side = bytes.Pick(2) ? 2 : 3;
                    document->ChooseResolution(spec.id, row, side == 2 ? "keepItem" : "keepEvent");
                    choices[spec.id][row] = side;
                }
            }
        } else if (resolution == 2) {
            for (const ItemSpec& spec : Items()) {
                const int pick = bytes.Pick(4);
                if (pick == 1)
                    document->ChooseProjectValuesForSyncItems(spec.id);
                else if (pick == 2)
                    document->ChooseTimelineValuesForSyncItems(spec.id);
                if (pick == 1 || pick == 2)
                    wholeItems[spec.id] = pick == 1 ? 2 : 3;
            }
        } else if (resolution >= 4) {
            // As the program's --resolve SIDE does (ChooseSideOfConflicts): of each item in
            // conflict, the rows the user has seen as they stand (named by an earlier run, see
            // ShowConflicts) given the side, then Sync all; an item with a row in conflict that
            // no run showed keeps all of them.
            const int side = resolution == 4 ? 3 : 2;
            for (const ItemSpec& spec : Items()) {
                const ItemState& state = before.at(spec.id);
                if (state.status != 6)
                    continue;
                const std::vector<std::string> seen = Manager().ShownConflictKeys(spec.id);
                std::vector<std::string> rows;
                bool unseen = false;
                for (const auto& [row, status] : state.rows) {
                    if (status != 6)
                        continue;
                    if (std::find(seen.begin(), seen.end(), row) == seen.end())
                        unseen = true;
                    rows.push_back(row);
                }
                for (const std::string& row : unseen ? std::vector<std::string>() : rows) {
                    document->ChooseResolution(spec.id, row, side == 2 ? "keepItem" : "keepEvent");
                    resolved[spec.id][row] = state.rowNames.count(row) ? state.rowNames.at(row) : row;
                    choices[spec.id][row] = side;
                }
            }
        }
        document->SyncUpdateAll();
        document->FlushPendingUpdates();
        const Snapshot after = Take();
        Trace("before the sync", before);
        Trace("after the sync", after);
        const Json::Value record = Manager().TakeWriteRecordJson();
        broughtLevel.clear();
        CheckSync(base, before, after, choices, wholeItems, record);
        CheckTaken(base, before, after);
        CheckReport(record, base, before, after, resolved);
        CheckNewEntities(entitiesBefore, base, before, after);
        CheckUndo(undoBefore, jsonBefore, before, TimelineJson(), after, base);
        ShowConflicts();
        settled = CheckSecondSync(base, after);
    }

    // As a run of the program does once it has named the items in conflict: their links record
    // what it showed, which a later --resolve may settle.
    void ShowConflicts() { Manager().RecordConflictsShown(); }

    // One edit of the project's side, as the writing program would make it.
    void ProjectEdit()
    {
        ++projectEdits;
        switch (Extra() % 8) {
        case 3:
            return MoveGroup();
        case 4:
            return TypeDay();
        case 5:
            return MoveStartWithinDay();
        case 6:
            return TypeRangeBeforeTheEra();
        case 7:
            return TypeNamesInAnotherCase();
        default:
            break;
        }
        const ItemSpec& spec = Items()[static_cast<std::size_t>(bytes.Pick(static_cast<int>(Items().size())))];
        const Field& field = Fields()[static_cast<std::size_t>(bytes.Pick(static_cast<int>(Fields().size())))];
        ZLSyncProject* project = Project();
        ZLSyncItem* item = project ? project->FindItem(spec.id) : nullptr;
        if (!item)
            return;
        const int choice = bytes.Next();
        if (field.kind == Kind::Title) {
            project->SetItemTitle(item, ValueFor(field, choice, true));
        } else if (IsDate(field)) {
            project->SetItemProperty(item, field.key, ItemDateEdit(*item, field, choice));
        } else if (field.kind == Kind::Role && choice % 5 == 4) {
            // One name in both of the Person type's roles.
            const std::string name = bytes.From(std::vector<std::string>{"Mik", "Raefe", "Trent", "mik"});
            project->SetItemProperty(item, "participant", name);
            project->SetItemProperty(item, "observer", name);
        } else {
            project->SetItemProperty(item, field.key, ValueFor(field, choice, true));
        }
        project->WriteItemChanges(item);
    }

    // ---- The project's edits of the longer form ----

    // What places an item's event besides its own dates: Scene 2 follows Scene 1, and Scene 3
    // Scene 2, where Tie tied them (by index); Part One holds Scene 1 and Scene 2.
    std::vector<int> Predecessors(int index) const
    {
        if (index == 2 && tied2)
            return {1};
        if (index == 3 && tied3)
            return {2};
        return {};
    }
    static bool HasChildren(int index) { return index == 0; }

    // The round's edit can be held by the timeline (see CheckTaken).
    void Hold(const std::string& what, std::set<int> items)
    {
        hold.what = what;
        hold.items = std::move(items);
        hold.set = true;
    }

    // The item's text of a date field as the field shows it (see Take).
    std::string ItemText(ZLSyncItem& item, const Field& field)
    {
        ZLSyncProject* project = Project();
        if (TextDates(field) || ShowsTime(field) == project->FieldShowsTime(field.key))
            return item.GetPropertyValue(field.key);
        const auto properties = item.GetProperties();
        const auto stored = properties.find(field.key);
        const std::string raw = stored == properties.end() ? std::string() : stored->second;
        return FMLibrary::TrimString(raw, " \t\r\n").substr(0, ShowsTime(field) ? 19 : 10);
    }

    // The day (and time, where it shows one) that a date field's text shows, and the precision
    // it is read at; none for a text that reads as no date.
    std::optional<Day> ShownDay(const Field& field, const std::string& text, int& precision)
    {
        precision = 0;
        if (text.empty())
            return std::nullopt;
        Day day;
        if (!TextDates(field)) {
            int hour = 0, minute = 0;
            const int read = std::sscanf(text.c_str(), "%d-%d-%d %d:%d", &day.year, &day.month, &day.day, &hour, &minute);
            if (read < 3)
                return std::nullopt;
            if (ShowsTime(field) && read == 5)
                day.hour = hour, day.minute = minute;
            precision = ShowsTime(field) ? ZLDatePrecisionMinute : ZLDatePrecisionDay;
            return day;
        }
        const auto position = axis->ParseWholePosition(text);
        precision = position ? position->GetPrecision() : 0;
        return DayOfPosition(position.get());
    }

    // The text a user types into a date field for the day (with its time where it has one).
    std::string ShownText(const Field& field, const Day& day) const
    {
        if (TextDates(field))
            return HumanText(day, day.hour >= 0 ? 10 : 0);
        if (!ShowsTime(field))
            return IsoDay(day);
        return IsoDay(day) + " " + Two(std::max(day.hour, 0)) + ":" + Two(day.minute) + ":00";
    }

    // The timeline's calendar has no leap years before the era.
    static int DaysInMonth(int year, int month)
    {
        if (year <= 0 && month == 2)
            return 28;
        return static_cast<int>(DaysFromCivil(month == 12 ? year + 1 : year, month % 12 + 1, 1) -
                                DaysFromCivil(year, month, 1));
    }

    // The day of a position by the timeline's own calendar (which is not the proleptic
    // Gregorian one before the era), with its time where the position is dated to an hour or finer.
    std::optional<Day> DayOfPosition(const ZLRangePosition* position) const
    {
        if (!position)
            return std::nullopt;
        const std::string shown = axis->FormatPositionWithPattern(position, "%Y-%m-%d %H:%M %E");
        Day day;
        int hour = 0, minute = 0;
        char era[16] = "";
        if (std::sscanf(shown.c_str(), "%d-%d-%d %d:%d %15s", &day.year, &day.month, &day.day, &hour, &minute, era) < 5)
            return std::nullopt;
        if (era[0] != '\0')
            day.year = 1 - day.year;
        if (position->GetPrecision() >= ZLDatePrecisionHour)
            day.hour = hour, day.minute = minute;
        return day;
    }

    // The day so many days on by the timeline's calendar, its time kept.
    Day Shifted(const Day& day, int days) const
    {
        Day bare = day;
        bare.hour = -1;
        const auto position = axis->ParseWholePosition(HumanText(bare, 0));
        const auto moved = position ? axis->CreatePositionFromTimestamp(position->GetValue() + days * dayLength,
                                                                        ZLDatePrecisionDay)
                                    : nullptr;
        std::optional<Day> result = DayOfPosition(moved.get());
        if (!result)
            return AddDays(day, days);
        result->hour = day.hour;
        result->minute = day.minute;
        return *result;
    }

    // How a report names a day of the timeline.
    std::string DayText(std::int64_t at) const
    {
        const auto position = axis->CreatePositionFromTimestamp(at, ZLDatePrecisionMinute);
        const std::optional<Day> day = DayOfPosition(position.get());
        return day ? HumanText(*day, 10) : std::to_string(at);
    }
    static std::int64_t DaysOf(const Day& day) { return DaysFromCivil(day.year, day.month, day.day); }

    // The coarser precision of the event's start and end.
    int EventPrecision(ZLEvent* event, bool isEnd) const
    {
        ZLRangeValue* value = event ? event->GetRangeValue(axis->GetId()) : nullptr;
        const ZLRangePosition* position = !value ? nullptr : isEnd ? value->GetEndPosition() : value->GetPosition();
        return position ? position->GetPrecision() : 0;
    }

    // Items moved together in the project by whole days, as a user moves a chapter with its
    // scenes, a chain of scenes, or one of them alone: each date field given the day so many
    // days on, the rest of what it shows kept. The timeline can hold it where every moved item's
    // dates both read to the day and its event is dated to the day or finer, and nothing left
    // out places one of them (a predecessor); what the moves carry along (a parent's span, a
    // successor, the children of a parent) is brought level.
    void MoveGroup()
    {
        static const std::vector<std::vector<int>> kGroups = {{1, 2, 3}, {0, 1, 2}, {0, 1, 2, 3}, {1, 2},
                                                              {0},       {1},       {2},          {3}};
        static const int kDays[] = {1, -1, 2, -2, 5, -5, 10, 31, -31, 3};
        const std::vector<int>& group = kGroups[static_cast<std::size_t>(bytes.Pick(8))];
        const int days = kDays[bytes.Pick(10)];
        ZLSyncProject* project = Project();
        std::set<int> moved;
        bool holds = true;
        std::string names;
        for (int index : group) {
            const ItemSpec& spec = Items()[static_cast<std::size_t>(index)];
            ZLSyncItem* item = project->FindItem(spec.id);
            if (!item)
                continue;
            int filled = 0;
            for (std::size_t at : {kWhen, kUntil}) {
                const Field& field = Fields()[at];
                const std::string text = ItemText(*item, field);
                int precision = 0;
                const std::optional<Day> day = ShownDay(field, text, precision);
                if (text.empty())
                    continue;
                ++filled;
                if (!day || precision < ZLDatePrecisionDay) {
                    holds = false;
                    continue;
                }
                project->SetItemProperty(item, field.key, ShownText(field, Shifted(*day, days)));
            }
            if (filled == 0)
                continue;
            project->WriteItemChanges(item);
            moved.insert(index);
            names += (names.empty() ? "" : ", ") + spec.title;
            ZLEvent* event = EventOf(spec.id);
            holds = holds && filled == 2 && event && EventPrecision(event, false) >= ZLDatePrecisionDay &&
                    EventPrecision(event, true) >= ZLDatePrecisionDay;
        }
        for (int index : moved) {
            for (int predecessor : Predecessors(index))
                holds = holds && moved.count(predecessor);
        }
        if (holds && !moved.empty())
            Hold(names + " moved " + std::to_string(days) + (days == 1 || days == -1 ? " day" : " days") + " together",
                 moved);
    }

    // A day typed into a date field, as a user who learns it types it for an event dated to a
    // month or a year (or to a day): another day of the month the field shows (of the year, for
    // an event dated to the year). The timeline can hold it where nothing places that end of
    // the event (a predecessor its start, children either end) and the start stays before the end.
    void TypeDay()
    {
        const int index = bytes.Pick(4);
        const bool isEnd = bytes.Next() & 1;
        const int month = bytes.Next(), dayOfMonth = bytes.Next();
        const ItemSpec& spec = Items()[static_cast<std::size_t>(index)];
        const Field& field = Fields()[isEnd ? kUntil : kWhen];
        const Field& other = Fields()[isEnd ? kWhen : kUntil];
        ZLSyncProject* project = Project();
        ZLSyncItem* item = project->FindItem(spec.id);
        ZLEvent* event = EventOf(spec.id);
        int precision = 0, otherPrecision = 0;
        const std::optional<Day> own = item ? ShownDay(field, ItemText(*item, field), precision) : std::nullopt;
        if (!own)
            return;
        const std::optional<Day> otherDay = ShownDay(other, ItemText(*item, other), otherPrecision);
        // The event is dated to the coarser of its two ends (a month's event ends on a day).
        const int eventPrecision = std::min(EventPrecision(event, false), EventPrecision(event, true));
        Day typed = *own;
        if (eventPrecision <= ZLDatePrecisionYear)
            typed.month = 1 + month % 12;
        typed.day = 1 + dayOfMonth % DaysInMonth(typed.year, typed.month);
        project->SetItemProperty(item, field.key, ShownText(field, typed));
        project->WriteItemChanges(item);
        bool holds = event && otherDay && !HasChildren(index) && (isEnd || Predecessors(index).empty());
        if (holds) {
            const std::int64_t at = DaysOf(typed), was = DaysOf(*own), bound = DaysOf(*otherDay);
            holds = isEnd ? at > bound || (at == bound && was == bound) : at < bound || (at == bound && was == bound);
        }
        if (holds) {
            static const char* const kPrecisions[] = {"", "", "a year", "a month", "a week", "a day"};
            const std::string dated = eventPrecision >= 2 && eventPrecision <= 5 ? kPrecisions[eventPrecision]
                                                                                 : "a time of day";
            Hold("the day " + IsoDay(typed) + " typed into " + spec.title + "'s " + field.name + ", its event dated to " +
                     dated,
                 {index});
        }
    }

    // A start moved within its day, as a user who learns the hour types it into a field that
    // shows the time. An end whose field shows only its day keeps the event's span; the
    // timeline can hold it where nothing places the start and the end then stays on the day its
    // field shows, or, in a field that shows more, after the start.
    void MoveStartWithinDay()
    {
        const int index = bytes.Pick(4);
        const int hour = bytes.Pick(24), minute = 30 * bytes.Pick(2);
        const ItemSpec& spec = Items()[static_cast<std::size_t>(index)];
        const Field& when = Fields()[kWhen];
        const Field& until = Fields()[kUntil];
        ZLSyncProject* project = Project();
        ZLSyncItem* item = project->FindItem(spec.id);
        int precision = 0;
        const std::optional<Day> own = item && !DayOnly(when) ? ShownDay(when, ItemText(*item, when), precision)
                                                              : std::nullopt;
        if (!own)
            return;
        Day typed = *own;
        typed.hour = hour, typed.minute = minute;
        project->SetItemProperty(item, when.key, ShownText(when, typed));
        project->WriteItemChanges(item);
        ZLEvent* event = EventOf(spec.id);
        ZLRangeValue* value = event ? event->GetRangeValue(axis->GetId()) : nullptr;
        if (!value || !value->GetPosition() || !value->GetEndPosition() || !Predecessors(index).empty() ||
            HasChildren(index) || ItemText(*item, until).empty())
            return;
        const auto given = axis->ParseWholePosition(ShownText(when, typed));
        if (!given)
            return;
        const std::int64_t start = given->GetValue();
        const std::int64_t was = value->GetPosition()->GetValue(), end = value->GetEndPosition()->GetValue();
        bool holds = start < end;
        if (DayOnly(until)) {
            const std::int64_t moved = start + (end - was);
            holds = FloorDays(moved) == FloorDays(end) && TimeOfDay(moved) != 0 && TimeOfDay(end) != 0;
        }
        if (holds)
            Hold(spec.title + "'s start moved to " + ShownText(when, typed) + ", within its day", {index});
    }

    // A range before the era typed into the Text fields, ending on any day of a month ("28 March
    // 44 BC" to "31 March 44 BC"). The timeline can hold it where nothing places the event.
    void TypeRangeBeforeTheEra()
    {
        const int index = bytes.Pick(4);
        const int month = 1 + bytes.Pick(12), first = bytes.Next(), length = bytes.Next();
        const ItemSpec& spec = Items()[static_cast<std::size_t>(index)];
        ZLSyncProject* project = Project();
        ZLSyncItem* item = project->FindItem(spec.id);
        if (!item || !TextDates(Fields()[kWhen]) || !TextDates(Fields()[kUntil]))
            return;
        const Day start{-43, month, 1 + first % DaysInMonth(-43, month)};
        const Day end = length & 1 ? Day{-43, month, DaysInMonth(-43, month)} : AddDays(start, (length >> 1) % 10);
        project->SetItemProperty(item, "when", HumanText(start, 0));
        project->SetItemProperty(item, "until", HumanText(end, 0));
        project->WriteItemChanges(item);
        if (EventOf(spec.id) && Predecessors(index).empty() && !HasChildren(index))
            Hold(spec.title + " given " + HumanText(start, 0) + " to " + HumanText(end, 0), {index});
    }

    // Names typed into a role's field in another letter case than the entities of them have
    // ("alice" beside Alice), or than names typed before.
    void TypeNamesInAnotherCase()
    {
        static const std::vector<std::string> people = {"alice", "ALICE", "mik", "carol", "Carol", "zoë",
                                                        "ZOË",   "Zoë",   "raefe", "JORDAN", "london"};
        static const std::vector<std::string> places = {"london", "LONDON", "cambridge", "jordan", "paris", "Paris"};
        const ItemSpec& spec = Items()[static_cast<std::size_t>(bytes.Pick(4))];
        const Field& field = Fields()[4 + static_cast<std::size_t>(bytes.Pick(3))];
        const int count = 1 + bytes.Pick(3);
        std::string names;
        for (int line = 0; line < count; ++line)
            names += (line ? "\n" : "") + bytes.From(field.timeline == kPlaceRoleId ? places : people);
        ZLSyncProject* project = Project();
        if (ZLSyncItem* item = project->FindItem(spec.id)) {
            project->SetItemProperty(item, field.key, names);
            project->WriteItemChanges(item);
        }
    }

    // The item's day of a date field, read as the sync reads it.
    std::optional<Day> ItemDay(const std::string& text, bool isEnd)
    {
        if (text.empty())
            return std::nullopt;
        (void)isEnd;
        const auto position = axis->ParseWholePosition(text);
        if (!position)
            return std::nullopt;
        // The longer form reads the era too (empty in the last one), so that a date before it
        // is moved as one.
        const std::string iso = axis->FormatPositionWithPattern(position.get(), longer ? "%Y-%m-%d %E" : "%Y-%m-%d");
        Day day;
        char era[16] = "";
        if (std::sscanf(iso.c_str(), "%d-%d-%d %15s", &day.year, &day.month, &day.day, era) < 3)
            return std::nullopt;
        if (longer && era[0] != '\0')
            day.year = 1 - day.year;
        if (day.year < 1 && !longer)
            return std::nullopt;
        return day;
    }

    std::string ItemDateEdit(const ZLSyncItem& item, const Field& field, int choice)
    {
        const bool isEnd = field.kind == Kind::End;
        const std::optional<Day> start = ItemDay(item.GetPropertyValue("when"), false);
        const std::optional<Day> end = ItemDay(item.GetPropertyValue("until"), true);
        const std::optional<Day> own = isEnd ? end : start;
        Day day = own.value_or(StartDay(0));
        switch (choice % 8) {
        case 0:
            return {};
        case 1:
            // The day after the end, or for the end the day before the start.
            if (isEnd && start)
                day = AddDays(*start, -1);
            else if (!isEnd && end)
                day = AddDays(*end, 1);
            break;
        case 2:
            day = AddDays(day, 1);
            break;
        case 3:
            day = AddDays(day, -1);
            break;
        case 4:
            day = AddDays(day, 2 + (choice >> 5));
            break;
        case 5:
            // The same day as the other end, or two apart.
            if (isEnd && start)
                day = AddDays(*start, choice & 0x20 ? 2 : 0);
            else if (!isEnd && end)
                day = AddDays(*end, choice & 0x20 ? -2 : 0);
            break;
        case 6:
            day.month = day.month % 12 + 1;
            day.day = 1;
            break;
        default:
            day.year = choice & 0x20 ? 44 : day.year + 1;
            break;
        }
        if (TextDates(field)) {
            if (choice & 0x40)
                day.hour = 10, day.minute = 30;
            return HumanText(day, choice >> 3);
        }
        return ItemDateText(field, day, choice >> 3);
    }

    // One edit of the timeline's side, through the document's operations as the window makes it.
    void TimelineEdit()
    {
        const int index = bytes.Pick(static_cast<int>(Items().size()));
        const std::string eventId = EventId(index);
        const Field& field = Fields()[static_cast<std::size_t>(bytes.Pick(static_cast<int>(Fields().size())))];
        const int choice = bytes.Next();
        if (eventId.empty())
            return;
        ZLTimeline& timeline = *document->GetTimeline();
        switch (field.kind) {
        case Kind::Title:
            document->SetEventsTitle(eventId, ValueFor(field, choice, false));
            break;
        case Kind::Notes:
        case Kind::Text:
            document->SetEventsValueFromText(eventId, ValueFor(field, choice, false), field.timeline);
            break;
        case Kind::Color:
            document->SetEventsColor(eventId, ValueFor(field, choice, false));
            break;
        case Kind::Tags:
            if (choice % 3 == 0)
                document->AddTags(eventId, choice & 0x10 ? "Bob, Carol" : "alice");
            else if (choice % 3 == 1)
                document->RemoveTag(eventId, choice & 0x10 ? "Alice" : "Bob");
            else
                document->SetEventsTags(eventId, FMLibrary::SplitLines(ValueFor(field, choice, false)));
            break;
        case Kind::Role: {
            static const std::vector<std::string> names = {"Mik", "Raefe", "Alice", "Jordan", "Cambridge",
                                                           "London", "Eve", "mik"};
            const std::string& name = bytes.From(names);
            if (choice % 4 == 0) {
                document->RemoveRelationshipsForRole(eventId, field.timeline);
            } else if (choice % 4 == 1) {
                if (ZLEntity* entity = timeline.FindEntityByName(name))
                    document->RemoveRelationshipToEntity(eventId, entity->GetId().ToString());
            } else if (choice % 4 == 2) {
                // An entity of either type, related in the role whatever its type.
                if (ZLEntity* entity = timeline.FindEntityByName(name))
                    document->AddRelationshipToEntity(eventId, entity->GetId().ToString(), field.timeline, 1);
            } else {
                document->AddRelationshipToNewEntity(eventId, name, field.timeline, 1);
            }
            break;
        }
        case Kind::Start:
        case Kind::End: {
            ZLEvent* event = timeline.GetEvent(FMLibrary::Guid(eventId));
            ZLRangeValue* value = event ? event->GetRangeValue(axis->GetId()) : nullptr;
            if (!value || !value->GetPosition())
                break;
            const bool isEnd = field.kind == Kind::End;
            const std::int64_t at = isEnd && value->GetEndPosition() ? value->GetEndPosition()->GetValue()
                                                                     : value->GetPosition()->GetValue();
            const int mode = choice % 4;
            if (mode < 2) {
                // A date typed into the inspector, in one of the forms a person writes.
                Day day = AddDays(DayAt(at), (choice >> 2) % 5 - 2);
                if (choice & 0x40)
                    day.hour = 9 + (choice >> 4) % 8, day.minute = 15;
                const std::string text = HumanText(day, bytes.Next());
                if (isEnd)
                    document->SetEventsEndFromText(eventId, text, kAxisId);
                else
                    document->SetEventsStartFromText(eventId, text, kAxisId);
            } else {
                // Moved or resized by value, to a time of day at a precision.
                static const int kPrecisions[] = {2, 3, 5, 6, 7, 8, 5, 7};
                const int precision = kPrecisions[bytes.Pick(8)];
                const std::int64_t days = (choice >> 2) % 5 - 2;
                const std::int64_t minutes = 60 * (bytes.Pick(24)) + 30 * bytes.Pick(2);
                const std::int64_t midnight = at - TimeOfDay(at);
                const std::int64_t target = midnight + days * dayLength + minutes * dayLength / 1440;
                if (isEnd)
                    document->ResizeEventToEndTimestamp(eventId, target, precision);
                else if (mode == 2)
                    MoveKeepingLength(*event, eventId, target, precision);
                else
                    document->SetEventsStart(eventId, static_cast<double>(target), precision, kAxisId);
            }
            break;
        }
        }
    }

    // 7. A move in the timeline keeps the event's length, where it is shorter than any month
    // (a span of days, weeks and times of day is as long wherever it stands), before the era as
    // after it.
    void MoveKeepingLength(ZLEvent& event, const std::string& eventId, std::int64_t target, int precision)
    {
        const auto extent = [&] {
            const ZLRangeValue* value = event.GetRangeValue(axis->GetId());
            const bool whole = value && value->GetPosition() && value->GetEndPosition();
            return whole ? std::pair{value->GetPosition()->GetValue(), value->GetEndPosition()->GetValue()}
                         : std::pair{std::int64_t(0), std::int64_t(0)};
        };
        const auto [start, end] = extent();
        document->MoveEventToTimestamp(eventId, target, precision);
        const auto [movedStart, movedEnd] = extent();
        if (end - start >= 28 * dayLength || movedEnd - movedStart == end - start)
            return;
        const auto eraStart = axis->ParseWholePosition("1 January 1");
        const std::int64_t era = eraStart ? eraStart->GetValue() : 0;
        const char* known = start < era || movedStart < era ? "bc-span" : nullptr;
        if (LooksPast(known))
            return;
        std::fprintf(stderr,
                     "\nSyncRoundsFuzz: round %d, event \"%s\": rule 7 (a move in the timeline keeps the event's "
                     "length): it lasted %lld seconds from %s to %s and lasts %lld from %s to %s (a day is %lld).\n\n",
                     round, event.GetTitle().c_str(), static_cast<long long>(end - start), DayText(start).c_str(),
                     DayText(end).c_str(), static_cast<long long>(movedEnd - movedStart), DayText(movedStart).c_str(),
                     DayText(movedEnd).c_str(), static_cast<long long>(dayLength));
        Broken(known);
    }

    Bytes& bytes;
    Snapshot settled;
    std::map<std::string, std::string> linkedEvents;
    // The dependencies, as a report names them.
    std::string ties;
    // The input is of the longer form; the kinds of When and Until (of kDateKinds); its flags.
    bool longer = false;
    // Tie tied Scene 2 to Scene 1, Scene 3 to Scene 2.
    bool tied2 = false, tied3 = false;
    // The round: only the project was edited, with so many edits; the one the timeline can hold
    // (what it asked, the items it moved by index).
    bool projectOnly = false;
    int projectEdits = 0;
    struct HoldState {
        bool set = false;
        std::string what;
        std::set<int> items;
    } hold;
    // The items whose dates the last sync brought level, moved with other events.
    std::set<std::string> broughtLevel;
    // The project took a Date field for one that shows no time of day though it shows one, or
    // the other way round (see kUnmended, "custom-hour").
    bool misjudgedTime = false;
    int startKind = 0, endKind = 0;
    int flags = 0;
    bool createEvents = true;
    int baseYear = 1850;
    int round = 0;
    int resolution = 0;
};

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kFiles = ZellFuzz::MakeSyncFiles("zell-sync-rounds-fuzz", "rounds.zelltemplate");
    kDocumentPath = kFiles.scratch + "/rounds.zellzip";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return ZellFuzz::RunSyncInput<Run, KnownCase>(data, size);
}
