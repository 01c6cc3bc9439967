// Whole syncs of a timeline with a Scrivener project on disk, round after round, as a user who
// edits both between syncs: every mapped field keeps what the user wrote unless the other side
// changed too or the user chose a side, the link records what both sides hold, a second sync
// writes nothing, and an undo of a sync gives the timeline back.
//
// Each input builds afresh a document (the built-in template, a text property "Mood", the
// people Mik, Raefe, Alice and Jordan and the places Cambridge, London and Jordan) and a
// format-2 project of four items, Part One > Scene 1, Scene 2 and Scene 3 beside it, whose
// fields are mapped to every kind the sync maps: Title -> title, Synopsis -> Notes, Label ->
// colour, Keywords -> tags, the Text fields Participant and Observer -> the Person type's two
// roles, Location -> the Place role, Mood -> the text property, and When and Until -> the start
// and end of the date axis. The input's bytes, read in order (a byte past the end reads as 0):
//   1. the date fields' kind: Text, Date without a time (yyyy-MM-dd) or Date with a time;
//   2. the first sync: events made from the items (as --create-events does), or events made
//      first, nested and tied (a byte per event, one for the dependencies) and linked;
//   3. the base year, then each item's values (a byte per field, and one per name of a list);
//   4. after the first sync, events made from items are nested and tied (a byte) and synced as
//      round 0; then the number of rounds, and for each round: who edits (the project, the
//      timeline or both), the edits (a byte for the item or event, one for the field, then the
//      value's bytes) and the resolution of its sync (plain "Sync all", a side chosen for rows
//      in conflict, or one side for whole items, with a byte per row or item).
// A broken rule prints one paragraph to the standard error and traps.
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
#include "Library/ErrorReport.h"
#include "Library/FMStringUtilities.h"
#include "Library/FMUndoManager.h"
#include "Library/FMXmlDocument.h"
#include "Library/FMXmlElement.h"
#include "Library/Guid.h"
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

std::string kScratch;
std::string kTemplatePath, kDocumentPath, kProjectFolder, kPackage;

const char* const kNotesId = "47672450-D415-4E2A-B6B2-769C7F216A90";
const char* const kParticipantId = "CD053561-6E09-4A43-9D2C-A138F5719C9E";
const char* const kObserverId = "20CDEE90-ADF2-44DF-8CF7-9482B606A797";
const char* const kPlaceRoleId = "AC7F1F36-1417-4010-BBC8-B2CD81AEC94B";
const char* const kPersonTypeId = "6C857017-8B69-43D5-BD6A-B4A9B0A4A2EF";
const char* const kPlaceTypeId = "3975A244-F199-4179-8361-DCF782167C1D";
const char* const kMoodId = "5B0D1E2F-3A4B-4C5D-8E6F-70819A2B3C4D";
const char* const kAxisId = "B327CAD3-1CE1-475E-8F7A-C709D294EF2E";

constexpr int kTextDates = 0;
constexpr int kDayDates = 1;
constexpr int kTimeDates = 2;
constexpr int kMaxRounds = 3;

// ---- Reading the input ----

using ZellFuzz::Bytes;

// ---- Days of the proleptic Gregorian calendar ----

struct Day {
    int year = 1850, month = 3, day = 5, hour = -1, minute = 0;
};

std::int64_t DaysFromCivil(int y, int m, int d)
{
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = static_cast<int>(y - era * 400);
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

Day CivilFromDays(std::int64_t z)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int doe = static_cast<int>(z - era * 146097);
    const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int mp = (5 * doy + 2) / 153;
    Day result;
    result.day = doy - (153 * mp + 2) / 5 + 1;
    result.month = mp < 10 ? mp + 3 : mp - 9;
    result.year = static_cast<int>(yoe + era * 400) + (result.month <= 2);
    return result;
}

Day AddDays(Day day, int days)
{
    Day moved = CivilFromDays(DaysFromCivil(day.year, day.month, day.day) + days);
    moved.hour = day.hour;
    moved.minute = day.minute;
    return moved;
}

const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};
const char* const kWeekdays[] = {"Thu", "Fri", "Sat", "Sun", "Mon", "Tue", "Wed"};

std::string Two(int number)
{
    char text[8];
    std::snprintf(text, sizeof text, "%02d", number);
    return text;
}

std::string Four(int number)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04d", number);
    return text;
}

std::string IsoDay(const Day& day) { return Four(day.year) + "-" + Two(day.month) + "-" + Two(day.day); }

// A date as a person types it into a text field or the inspector.
std::string HumanText(const Day& day, int form)
{
    const std::string month = kMonths[day.month - 1];
    const std::string year = std::to_string(day.year);
    const std::string time = day.hour >= 0 ? " " + Two(day.hour) + ":" + Two(day.minute) : "";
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

std::string DateFieldXml(const char* id, const char* title, int dates)
{
    const std::string head = std::string("<MetaDataField ID=\"") + id + "\"";
    if (dates == kTextDates)
        return head + " Type=\"Text\" Wraps=\"No\"><Title>" + title + "</Title></MetaDataField>";
    return head + " Type=\"Date\" Absolute=\"Yes\" DateType=\"Custom\"><Title>" + title + "</Title><DateFormat>" +
           (dates == kDayDates ? "yyyy-MM-dd" : "yyyy-MM-dd HH:mm") + "</DateFormat></MetaDataField>";
}

std::string ProjectText(int dates)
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
           text("mood", "Mood") + DateFieldXml("when", "When", dates) + DateFieldXml("until", "Until", dates) +
           "</CustomMetaDataSettings>\n</ScrivenerProject>\n";
}

// Every file of the package by path, the lock left out.
std::map<std::string, std::string> PackageFiles()
{
    std::map<std::string, std::string> files;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(kPackage, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
        if (!it->is_regular_file() || it->path().filename() == "user.lock")
            continue;
        std::ifstream stream(it->path(), std::ios::binary);
        std::ostringstream text;
        text << stream.rdbuf();
        files[fs::relative(it->path(), kPackage).string()] = text.str();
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

class Run {
public:
    explicit Run(Bytes& bytes) : bytes(bytes) {}
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;
    // The document goes with its whole undo history, as a window's does when it closes.
    ~Run() = default;

    void Go()
    {
        dates = bytes.Pick(3);
        createEvents = bytes.Pick(2) == 0;
        static const int kYears[] = {1850, 1850, 1066, 1999, 2001, 1900};
        baseYear = kYears[bytes.Pick(6)];
        if (!Setup())
            return;
        FirstSync();
        const int rounds = 1 + bytes.Pick(kMaxRounds);
        for (round = 1; round <= rounds; ++round)
            Round();
        document->CloseSyncProject();
    }

private:
    // ---- Setup ----

    bool Setup()
    {
        std::error_code error;
        fs::remove_all(kProjectFolder, error);
        fs::create_directories(kPackage + "/Files", error);
        std::ofstream(kPackage + "/Novel.scrivx", std::ios::binary) << ProjectText(dates);

        ErrorReport report;
        document = std::make_unique<ZellFuzz::QuietDocument>(kTemplatePath, true, report);
        if (report.code != 0 || !document->GetTimeline())
            __builtin_trap();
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
        axis = document->GetMetaTemplate()->GetFirstRangeProperty();
        const auto first = axis->ParseWholePosition("1 January 2000");
        const auto second = axis->ParseWholePosition("2 January 2000");
        if (!first || !second)
            __builtin_trap();
        epoch = first->GetValue();
        dayLength = second->GetValue() - first->GetValue();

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
                    if (choice % 5 == 4)
                        continue;
                    const Day day = field.kind == Kind::Start ? start : AddDays(start, 1 + choice % 3);
                    value = ItemDateText(day, choice / 5);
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

    std::string ItemDateText(Day day, int choice) const
    {
        if (dates == kDayDates)
            return IsoDay(day);
        if (dates == kTimeDates) {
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

    ZLSyncManager& Manager() { return *document->GetSyncManager(); }
    ZLSyncProject* Project() { return Manager().GetProject(); }

    bool Open()
    {
        ErrorReport error;
        if (!document->LoadSyncProject(kPackage, error)) {
            std::fprintf(stderr, "SyncRoundsFuzz: the project did not open: %s\n", error.message.c_str());
            __builtin_trap();
        }
        document->FlushPendingUpdates();
        return true;
    }

    void Close()
    {
        document->CloseSyncProject();
        document->FlushPendingUpdates();
        if (Manager().WasLastProjectLeftUnsaved()) {
            std::fprintf(stderr, "SyncRoundsFuzz: round %d: the project could not be written\n", round);
            __builtin_trap();
        }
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
                if (event) {
                    values.event = Manager().GetEventValueText(event, field.timeline, project->GetFieldType(field.key),
                                                               project->FieldShowsTime(field.key),
                                                               project->GetFieldMaxLength(field.key));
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

    [[noreturn]] void Fail(const std::string& rule, const std::string& itemId, const Field& field,
                           const Snapshot& base, const Snapshot& before, const Snapshot& after,
                           const std::string& more = {})
    {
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
        static const char* const kDates[] = {"Text fields", "Date fields without a time", "Date fields with a time"};
        std::fprintf(stderr,
                     "\nSyncRoundsFuzz: round %d (%s, %s, dates in %s), item \"%s\", field %s: rule %s. "
                     "At the last sync: %s. Before this sync: %s. After it: %s.%s (Parts hold their scenes; %s.)\n\n",
                     round, createEvents ? "events made from the items" : "items linked to events made first",
                     kResolutions[resolution], kDates[dates], title.c_str(), field.name.c_str(), rule.c_str(),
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
        __builtin_trap();
    }

    static constexpr const char* kResolutions[] = {"plain Sync all", "a side chosen for rows in conflict",
                                                   "one side for whole items", "the first sync"};

    // ---- The rules ----

    // Each mapped field of each linked item, given what both sides held at the last sync (base),
    // before this sync and after it. The date pair is one row: its start and end are judged
    // together, as the sync compares them.
    void CheckSync(const Snapshot& base, const Snapshot& before, const Snapshot& after, const Choices& choices,
                   const std::map<std::string, int>& wholeItems)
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
                        const bool carried = !chosenChanged && otherChanged && Same(*field, s2.item, otherBefore) &&
                                             Same(*field, s2.event, otherBefore);
                        if (!kept && !carried && !(s2.raw == s1.raw && s2.event == s1.event))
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
                    if (level)
                        continue;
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
                    // and a month's or a year's precision.
                    const FieldState& b = was.fields.at(field->key);
                    if (IsDate(*field) && itemChanged && dates == kDayDates && !s1.item.empty() &&
                        !Same(*field, s1.item, b.item)) {
                        const bool isStart = field->kind == Kind::Start;
                        const std::int64_t wasAt = isStart ? pre.start : pre.end;
                        const std::int64_t nowAt = isStart ? post.start : post.end;
                        const int wasPrecision = isStart ? pre.startPrecision : pre.endPrecision;
                        const int nowPrecision = isStart ? post.startPrecision : post.endPrecision;
                        if (wasPrecision != nowPrecision || TimeOfDay(wasAt) != TimeOfDay(nowAt)) {
                            fail("1 (a Date field's edit changes only what the field shows: the event's time of "
                                 "day and precision stay)",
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

    std::int64_t FloorDays(std::int64_t at) const
    {
        const std::int64_t offset = at - epoch;
        return offset / dayLength - (offset % dayLength < 0 ? 1 : 0);
    }
    std::int64_t TimeOfDay(std::int64_t at) const { return at - epoch - FloorDays(at) * dayLength; }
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
                __builtin_trap();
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
        Manager().TakeWriteRecordJson();
        document->SyncUpdateAll();
        document->FlushPendingUpdates();
        const Json::Value written = Manager().TakeWriteRecordJson();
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
            __builtin_trap();
        }
        Close();
        if (PackageFiles() != files) {
            std::fprintf(stderr,
                         "\nSyncRoundsFuzz: round %d (%s): rule 4 (a second sync with no edits writes nothing): the "
                         "project's files changed.\n\n",
                         round, kResolutions[resolution]);
            __builtin_trap();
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
        resolution = 3;
        std::string ids;
        for (const ItemSpec& spec : Items())
            ids += (ids.empty() ? "" : ",") + spec.id;
        if (createEvents) {
            // As --create-events does: events where the timeline's first one starts, then Sync all.
            document->CreateEventsFromSyncItems(ids, "1 March " + std::to_string(baseYear), "");
        } else {
            std::vector<std::string> eventIds;
            for (std::size_t index = 0; index < Items().size(); ++index) {
                const ItemSpec& spec = Items()[index];
                const std::string parent = spec.parent >= 0 ? eventIds[static_cast<std::size_t>(spec.parent)] : "";
                Day day = StartDay(static_cast<int>(index));
                const int choice = bytes.Next();
                day.hour = choice % 3 == 0 ? 10 : -1;
                ZLEvent* event = document->AddEvent(spec.title + (choice % 2 ? "" : " (timeline)"), "", parent, false,
                                                    HumanText(day, choice % 2 ? 0 : 10), choice % 4 ? "2 days" : "3 hours",
                                                    "{}");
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
            ties = std::string("Scene 2 follows Scene 1's ") + (choice & 4 ? "start" : "end") + " by " +
                   kOffsets[choice % 4];
        }
        if ((choice & 8) && !eventIds[3].empty() && !eventIds[2].empty()) {
            document->AddPredecessor(eventIds[3], eventIds[2], "1 day", false, kAxisId);
            ties += ", Scene 3 follows Scene 2's end by 1 day";
        }
    }

    // ---- The rounds ----

    void Round()
    {
        const int who = bytes.Pick(3);
        // What the last sync left, as both files hold it (the second sync found nothing to write).
        const Snapshot base = settled;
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
        resolution = bytes.Pick(3);
        Choices choices;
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
        }
        document->SyncUpdateAll();
        document->FlushPendingUpdates();
        const Snapshot after = Take();
        CheckSync(base, before, after, choices, wholeItems);
        CheckUndo(undoBefore, jsonBefore, before, TimelineJson(), after, base);
        settled = CheckSecondSync(base, after);
    }

    // One edit of the project's side, as the writing program would make it.
    void ProjectEdit()
    {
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

    // The item's day of a date field, read as the sync reads it.
    std::optional<Day> ItemDay(const std::string& text, bool isEnd)
    {
        if (text.empty())
            return std::nullopt;
        (void)isEnd;
        const auto position = axis->ParseWholePosition(text);
        if (!position)
            return std::nullopt;
        const std::string iso = axis->FormatPositionWithPattern(position.get(), "%Y-%m-%d");
        Day day;
        if (std::sscanf(iso.c_str(), "%d-%d-%d", &day.year, &day.month, &day.day) != 3 || day.year < 1)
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
        if (dates == kTextDates) {
            if (choice & 0x40)
                day.hour = 10, day.minute = 30;
            return HumanText(day, choice >> 3);
        }
        return ItemDateText(day, choice >> 3);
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
                    document->MoveEventToTimestamp(eventId, target, precision);
                else
                    document->SetEventsStart(eventId, static_cast<double>(target), precision, kAxisId);
            }
            break;
        }
        }
    }

    Bytes& bytes;
    std::unique_ptr<ZellFuzz::QuietDocument> document;
    Snapshot settled;
    std::map<std::string, std::string> linkedEvents;
    // The dependencies, as a report names them.
    std::string ties;
    ZLRangeProperty* axis = nullptr;
    std::int64_t epoch = 0, dayLength = 86400;
    int dates = 0;
    bool createEvents = true;
    int baseYear = 1850;
    int round = 0;
    int resolution = 0;
};

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kScratch = ZellFuzz::ScratchFolder("zell-sync-rounds-fuzz");
    kTemplatePath = kScratch + "/rounds.zelltemplate";
    kDocumentPath = kScratch + "/rounds.zellzip";
    kProjectFolder = kScratch + "/project";
    kPackage = kProjectFolder + "/Novel.scriv";
    std::error_code error;
    fs::create_directories(kScratch + "/Caches/OpenDocuments", error);
    ZellFuzz::InstallFuzzHostServices(kScratch, "Zell Timeline");
    ErrorReport report;
    if (!FMLibrary::FMXmlDocument::Create(ZLTemplate::CreateDefault()->ToXml())->SaveFile(kTemplatePath, report))
        __builtin_trap();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Every input starts from the same Guids and clock, so that a crash repeats alone.
    ZellFuzz::MakeRunsRepeatable();
    Bytes bytes(data, size);
    Run run(bytes);
    run.Go();
    return 0;
}
