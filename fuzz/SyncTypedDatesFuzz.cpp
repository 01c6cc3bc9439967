// Whole syncs of a timeline with a Scrivener project on disk, judged by what the user typed. Each
// round types several values at once on both sides (dates in the forms a person writes, emptied
// fields, a chapter moved with its scenes, the same day on both sides, the 1st for a month,
// a range, names in another letter case) and syncs, now and then as --resolve does, with or
// without --item. The judge keeps every text typed since the last sync with the date it names,
// read by its own table of forms, and never asks the sync's comparisons or placement:
//   1. after a run that would exit 0, a run with no edits writes nothing;
//   2. every text typed since the last sync is afterwards on both sides at its precision and
//      time of day, or its row stays named (in conflict, not settled, or waiting in an item in
//      conflict), with the typed text where it was typed: it is never replaced (a text that
//      names what the row held, in another form or letter case, or typed back to what the last
//      sync settled, changes nothing; two lists of names may be merged; a timeline value that a
//      Date field shows as the day it showed changed only what the field does not show, which
//      a day typed in the project moves by whole days, or, for the chapter, a scene given a
//      day there places where the scenes put it);
//   3. an event that the sync moved along keeps its length, the time of day of its start and its
//      precision, and a scene moved with its chapter moves by the chapter's whole days (a scene
//      with a time, by the very span of a time typed for the chapter);
//   4. no two entities of one type have names that differ only in letter case.
//
// The timeline holds a chapter P (scenes S1, S2) and the events A and B; all are linked to the
// project's items of the same titles, whose fields When, Until, Participant and Observer are
// mapped to the date axis and the Person roles. The input's bytes, in order (a byte past the end
// reads as 0):
//   1. the date fields' kind: even, Text fields; odd, Date fields of yyyy-MM-dd;
//   2. flags: 1 S1 (and so P) starts at 21:45, 2 A and B are dated to the month, 4 B follows
//      A, 8 the scenes straddle the end of February, 16 Until is not mapped;
//   3. the number of rounds (1 to 3), then for each round: the project's edits (a count, then
//      per edit a kind, an item and a value byte: a move of start and end, an end, a field
//      emptied, the chapter moved with its scenes, the 1st for a month or the month for a day,
//      names (a byte per name), a range, the same day typed on both sides), the timeline's (the
//      same: a start typed, a move, an end typed, a person related (a byte for the name)), and
//      the run (plain, --resolve timeline or project, each also with --item and a byte for
//      which item in conflict it names).
// A broken rule prints one paragraph, with both sides of every item before and after the run,
// to the standard error and traps; ZELL_SYNC_TYPED_VERBOSE=1 prints every run so, and
// ZELL_SYNC_TYPED_KNOWN names faults a long session looks past (see LooksPast).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <json/value.h>
#include <json/writer.h>

#include "FuzzBytes.h"
#include "FuzzDocument.h"
#include "FuzzFiles.h"
#include "FuzzInput.h"
#include "FuzzSync.h"
#include "Library/FMXmlElement.h"
#include "Library/Guid.h"
#include "Model/Calendar/ZLDatePrecision.h"
#include "Model/Ranges/ZLRangePosition.h"
#include "Model/Ranges/ZLRangeProperty.h"
#include "Model/Ranges/ZLRangeValue.h"
#include "Model/SyncRecords/ZLSyncData.h"
#include "Model/SyncRecords/ZLSyncLink.h"
#include "Model/SyncRecords/ZLSyncSettings.h"
#include "Model/ZLEntity.h"
#include "Model/ZLEvent.h"
#include "Model/ZLTimeline.h"
#include "Sync/ZLSyncItem.h"
#include "Sync/ZLSyncManager.h"
#include "Sync/ZLSyncProject.h"

namespace {

ZellFuzz::SyncFiles kFiles;

const char* const kParticipantId = "CD053561-6E09-4A43-9D2C-A138F5719C9E";
const char* const kObserverId = "20CDEE90-ADF2-44DF-8CF7-9482B606A797";
const char* const kPersonTypeId = "6C857017-8B69-43D5-BD6A-B4A9B0A4A2EF";
const char* const kAxisId = "B327CAD3-1CE1-475E-8F7A-C709D294EF2E";

constexpr int kStartsAtTime = 1, kMonthEvents = 2, kTied = 4, kAcrossFebruary = 8, kNoEnd = 16;

// ---- Days ----

using ZellFuzz::CivilFromDays;
using ZellFuzz::DaysFromCivil;
using ZellFuzz::kMonths;
using ZellFuzz::Two;

// A date as typed: a year, a month, a day or a minute, by its precision (ZLDatePrecision);
// the finer parts are 1 (the day) or 0 (the time) below it.
struct Date {
    int year = 1850, month = 1, day = 1, minutes = 0;
    int precision = ZLDatePrecisionDay;

    std::int64_t Days() const { return DaysFromCivil(year, month, day); }
    bool operator==(const Date&) const = default;
};

Date DateOfDays(std::int64_t days, int precision, int minutes = 0)
{
    Date date;
    CivilFromDays(days, date.year, date.month, date.day);
    date.precision = precision;
    date.minutes = precision >= ZLDatePrecisionHour ? minutes : 0;
    if (precision <= ZLDatePrecisionMonth)
        date.day = 1;
    if (precision <= ZLDatePrecisionYear)
        date.month = 1;
    return date;
}

// A typed text's meaning: the date, and a range's end where it names one.
struct Reading {
    Date date;
    std::optional<Date> end;
};

const char* const kWeekdays[] = {"mon", "tue", "wed", "thu", "fri", "sat", "sun"};

std::string Lower(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

bool IsNumber(const std::string& token)
{
    return !token.empty() && std::all_of(token.begin(), token.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The text of a date in the forms a person types into a Text field (form picks one of the
// precision's), or into a Date field of yyyy-MM-dd.
std::string Written(const Date& date, int form, bool dateField)
{
    if (dateField)
        return std::to_string(date.year) + "-" + Two(date.month) + "-" + Two(date.day);
    const std::string month = kMonths[date.month - 1];
    const std::string shortMonth = month.substr(0, 3);
    switch (date.precision) {
    case ZLDatePrecisionYear:
        return std::to_string(date.year);
    case ZLDatePrecisionMonth:
        return (form % 2 ? shortMonth : month) + " " + std::to_string(date.year);
    case ZLDatePrecisionDay:
        return std::to_string(date.day) + " " + (form % 2 ? shortMonth : month) + " " + std::to_string(date.year);
    default:
        return std::to_string(date.day) + " " + month + " " + std::to_string(date.year) + " " +
               std::to_string(date.minutes / 60) + ":" + Two(date.minutes % 60);
    }
}

// Reads the forms above, the ISO forms of a Date field, "Between X and Y", and the forms the
// sync writes into a Text field ("Mar 1850", "Tue 12 Mar 1850", "Tue 12 Mar 1850 21:45").
std::optional<Reading> Read(const std::string& text)
{
    std::vector<std::string> tokens;
    std::string token;
    for (char c : text + " ") {
        if (c == ' ' || c == ',' || c == '\t' || c == '\n') {
            if (!token.empty())
                tokens.push_back(Lower(token));
            token.clear();
        } else {
            token += c;
        }
    }
    if (tokens.empty())
        return std::nullopt;
    if (tokens.size() == 4 && tokens[0] == "between" && tokens[2] == "and") {
        const auto from = Read(tokens[1]), to = Read(tokens[3]);
        if (!from || !to)
            return std::nullopt;
        return Reading{from->date, to->date};
    }
    Date date;
    int y = 0, m = 0, d = 0, hh = 0, mm = 0, ss = 0;
    char tail = 0;
    if (tokens.size() <= 2 && std::sscanf(tokens[0].c_str(), "%d-%d-%d%c", &y, &m, &d, &tail) == 3) {
        date.year = y, date.month = m, date.day = d;
        if (tokens.size() == 2) {
            if (std::sscanf(tokens[1].c_str(), "%d:%d:%d", &hh, &mm, &ss) < 2)
                return std::nullopt;
            date.minutes = hh * 60 + mm;
            date.precision = ZLDatePrecisionMinute;
        }
        return Reading{date, std::nullopt};
    }
    std::size_t at = 0;
    if (std::find(std::begin(kWeekdays), std::end(kWeekdays), tokens[at]) != std::end(kWeekdays))
        ++at;
    int day = 0, month = 0;
    if (at < tokens.size() && IsNumber(tokens[at]) && at + 1 < tokens.size() && !IsNumber(tokens[at + 1]))
        day = std::atoi(tokens[at++].c_str());
    if (at < tokens.size()) {
        for (int index = 0; index < 12; ++index) {
            const std::string name = Lower(kMonths[index]);
            if (tokens[at] == name || tokens[at] == name.substr(0, 3))
                month = index + 1;
        }
        if (month)
            ++at;
    }
    if (at >= tokens.size() || !IsNumber(tokens[at]) || (day && !month))
        return std::nullopt;
    date.year = std::atoi(tokens[at++].c_str());
    date.month = month ? month : 1;
    date.day = day ? day : 1;
    date.precision = day ? ZLDatePrecisionDay : month ? ZLDatePrecisionMonth : ZLDatePrecisionYear;
    if (at < tokens.size() && day) {
        if (std::sscanf(tokens[at].c_str(), "%d:%d", &hh, &mm) != 2)
            return std::nullopt;
        ++at;
        if (at < tokens.size() && (tokens[at] == "am" || tokens[at] == "pm"))
            hh = hh % 12 + (tokens[at++] == "pm" ? 12 : 0);
        date.minutes = hh * 60 + mm;
        date.precision = ZLDatePrecisionMinute;
        // An end at midnight may be written as the day's 24:00.
        if (date.minutes == 24 * 60)
            date = DateOfDays(date.Days() + 1, ZLDatePrecisionMinute, 0);
    }
    if (at != tokens.size())
        return std::nullopt;
    return Reading{date, std::nullopt};
}

// Whether two readings name the same date, at the same precision and time, and the same end.
bool SameValue(const Reading& one, const Reading& other)
{
    const auto same = [](const Date& a, const Date& b) {
        return a.precision == b.precision && a.Days() == b.Days() &&
               (a.precision < ZLDatePrecisionHour || a.minutes == b.minutes);
    };
    return same(one.date, other.date) && one.end.has_value() == other.end.has_value() &&
           (!one.end || same(*one.end, *other.end));
}

// Whether a start typed as a day names the day of a time: a day typed over a start shown with
// its time keeps the time, so it names that very date.
bool DayOfTime(const Reading& typed, const Reading& time)
{
    return !typed.end && !time.end && typed.date.precision == ZLDatePrecisionDay &&
           time.date.precision >= ZLDatePrecisionHour && typed.date.Days() == time.date.Days();
}

// ---- Names ----

// The letter case of the letters the names are drawn from: ASCII and a few of two bytes.
std::string Folded(const std::string& name)
{
    static const std::vector<std::pair<std::string, std::string>> kPairs = {
        {"\xC3\x8B", "\xC3\xAB"}, {"\xC3\x89", "\xC3\xA9"}, {"\xC3\x85", "\xC3\xA5"}};
    std::string folded = Lower(name);
    for (const auto& [upper, lower] : kPairs) {
        for (std::size_t at = folded.find(upper); at != std::string::npos; at = folded.find(upper, at))
            folded.replace(at, upper.size(), lower);
    }
    return folded;
}

std::vector<std::string> FoldedLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    for (char c : text + "\n") {
        if (c != '\n') {
            line += c;
            continue;
        }
        const std::size_t first = line.find_first_not_of(" \t"), last = line.find_last_not_of(" \t");
        if (first != std::string::npos)
            lines.push_back(Folded(line.substr(first, last - first + 1)));
        line.clear();
    }
    return lines;
}

const std::vector<std::string> kPeople = {"Zo\xC3\xAB", "ZO\xC3\x8B", "zo\xC3\xAB", "\xC3\x89lise", "\xC3\xA9lise",
                                          "\xC3\x89LISE", "\xC3\x85sa", "\xC3\xA5sa", "Alice", "alice", "Erin"};

// ---- The project ----

enum Item { P, S1, S2, A, B, kItemCount };
const char* const kTitles[] = {"P", "S1", "S2", "A", "B"};

std::string ItemUuid(int number)
{
    char text[40];
    std::snprintf(text, sizeof text, "C0000000-0000-4000-8000-%012d", number);
    return text;
}
std::string ItemId(int item) { return ItemUuid(2 + item); }

struct Field {
    const char* key;
    std::string timeline;
    bool date;
};
const Field kFields[] = {{"when", std::string("Start_") + kAxisId, true},
                         {"until", std::string("End_") + kAxisId, true},
                         {"participant", kParticipantId, false},
                         {"observer", kObserverId, false}};
constexpr int kWhen = 0, kUntil = 1;

std::string RowOf(int field) { return kFields[field].date ? std::string(kAxisId) : kFields[field].timeline; }

std::string ProjectText(bool dateFields)
{
    const auto binder = [](int item, const std::string& type, const std::string& children) {
        return "<BinderItem UUID=\"" + ItemId(item) + "\" Type=\"" + type + "\"><Title>" + kTitles[item] +
               "</Title>" + (children.empty() ? "" : "<Children>" + children + "</Children>") + "</BinderItem>";
    };
    const auto field = [dateFields](const char* id, const char* title, bool date) {
        const std::string head = std::string("<MetaDataField ID=\"") + id + "\"";
        if (date && dateFields)
            return head + " Type=\"Date\" Absolute=\"Yes\" DateType=\"Custom\"><Title>" + title +
                   "</Title><DateFormat>yyyy-MM-dd</DateFormat></MetaDataField>";
        return head + " Type=\"Text\" Wraps=\"No\"><Title>" + title + "</Title></MetaDataField>";
    };
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ScrivenerProject Version=\"2.0\">\n<Binder>\n"
           "<BinderItem UUID=\"" + ItemUuid(1) + "\" Type=\"DraftFolder\"><Title>Draft</Title><Children>" +
           binder(P, "Folder", binder(S1, "Text", "") + binder(S2, "Text", "")) + binder(A, "Text", "") +
           binder(B, "Text", "") + "</Children></BinderItem>\n</Binder>\n<CustomMetaDataSettings>" +
           field("participant", "Participant", false) + field("observer", "Observer", false) +
           field("when", "When", true) + field("until", "Until", true) + "</CustomMetaDataSettings>\n</ScrivenerProject>\n";
}

// ---- What a run sees ----

struct ItemState {
    std::string text[4];       // the item's stored texts, by field
    std::string names[2];      // the event's names in the two roles
    bool linked = false, hasEnd = false;
    std::int64_t start = 0, end = 0;
    int startPrecision = 0, endPrecision = 0;
    int status = 0;
    std::map<std::string, int> rows;
    std::map<std::string, std::string> reasons;
};
using Snapshot = std::vector<ItemState>;

// A text the user typed and the sync has not yet carried to both sides.
struct Typed {
    int item = 0, field = 0;
    bool project = true;  // typed in the project, else in the timeline
    std::string text;     // as typed ("" for an emptied field)
    std::optional<Reading> reading;
    // For a timeline move: the moment and precision it gave (no text).
    bool moved = false;
    // The event's start as it was when the text was typed: a Date field of days keeps what it
    // does not show.
    std::int64_t eventWas = 0;
    int precisionWas = 0;
    // The event was a moment: a Date field shows its end as the day it starts on.
    bool momentWas = false;
    // A timeline value a Date field shows as the day the last sync settled the row at: it
    // changed only what the field does not show.
    bool dayAsSettled = false;
    int round = 0;
};

// What a long session looks past, named in ZELL_SYNC_TYPED_KNOWN (separated by commas): a rule
// by its number ("2"), whose failures then give the input up quietly; "end-precision", an end
// typed at another precision than its event's start that takes the start's; or "unchosen", every
// failure of a round whose run chose no side (to look for faults of --resolve alone).
struct KnownCase {};

bool LooksPast(const std::string& fault)
{
    static const std::string known = [] {
        const char* names = std::getenv("ZELL_SYNC_TYPED_KNOWN");
        return "," + std::string(names ? names : "") + ",";
    }();
    return known.find("," + fault + ",") != std::string::npos;
}

bool Verbose()
{
    static const bool verbose = [] {
        const char* value = std::getenv("ZELL_SYNC_TYPED_VERBOSE");
        return value && *value == '1';
    }();
    return verbose;
}

// With ZELL_SYNC_TYPED_VERBOSE=1, every edit as the user made it.
void Trace(const std::string& line)
{
    if (Verbose())
        std::fprintf(stderr, "  edit %s\n", line.c_str());
}

class Run : private ZellFuzz::SyncRunBase {
public:
    explicit Run(ZellFuzz::Bytes& bytes) : bytes(bytes) {}

    void Go()
    {
        dateFields = bytes.Next() % 2;
        flags = bytes.Next();
        if (!Setup())
            return;
        const int rounds = 1 + bytes.Pick(3);
        for (round = 1; round <= rounds; ++round)
            Round();
        document->CloseSyncProject();
    }

private:
    // ---- Setup ----

    bool Setup()
    {
        kFiles.WriteProject(ProjectText(dateFields));
        MakeDocument(kFiles.templatePath);
        ZLTimeline& timeline = *document->GetTimeline();

        // The scenes: S1 a day long, S2 two days from three days on; P holds them.
        const Date base{1850, (flags & kAcrossFebruary) ? 2 : 3, (flags & kAcrossFebruary) ? 27 : 10, 0,
                        ZLDatePrecisionDay};
        Date s1 = base;
        if (flags & kStartsAtTime)
            s1.minutes = 21 * 60 + 45, s1.precision = ZLDatePrecisionMinute;
        const Date s2 = DateOfDays(base.Days() + 3, ZLDatePrecisionDay);
        Date a = DateOfDays(base.Days() - 5, ZLDatePrecisionDay);
        if (flags & kMonthEvents)
            a = Date{1850, 1, 1, 0, ZLDatePrecisionMonth};
        std::string ids[kItemCount];
        const auto add = [&](int item, const std::string& parent, const Date& start, const char* length) {
            ZLEvent* event = document->AddEvent(kTitles[item], "", parent, false, Written(start, 0, false), length, "{}");
            if (!event)
                __builtin_trap();
            ids[item] = event->GetId().ToString();
        };
        add(P, "", s1, "5 days");
        add(S1, ids[P], s1, "1 day");
        add(S2, ids[P], s2, "2 days");
        add(A, "", a, (flags & kMonthEvents) ? "1 month" : "2 days");
        add(B, "", (flags & kMonthEvents) ? Date{1850, 4, 1, 0, ZLDatePrecisionMonth} : DateOfDays(a.Days() + 2, 5),
            (flags & kMonthEvents) ? "1 month" : "2 days");
        if (flags & kTied)
            document->AddPredecessor(ids[B], ids[A], (flags & kMonthEvents) ? "2 months" : "0 days", false, kAxisId);
        {
            auto group = document->OpenEventGroup();
            for (const char* name : {"Zo\xC3\xAB", "\xC3\x89lise", "\xC3\x85sa", "Alice", "Erin"})
                timeline.CreateEntity(name, FMLibrary::Guid(kPersonTypeId));
        }
        const char* const kFirstNames[] = {"Zo\xC3\xAB", "\xC3\x89lise", "\xC3\x85sa", "Alice", "Erin"};
        for (int item = 0; item < kItemCount; ++item) {
            if (ZLEntity* entity = timeline.FindEntityByName(kFirstNames[item]))
                document->AddRelationshipToEntity(ids[item], entity->GetId().ToString(), kParticipantId, 1);
            eventIds[item] = ids[item];
        }

        if (!Open())
            return false;
        std::map<std::string, std::string> mapping;
        for (const Field& field : kFields) {
            if (!(field.key == std::string("until") && (flags & kNoEnd)))
                mapping[field.key] = field.timeline;
        }
        Manager().GetSyncData()->SetSettings(ZLSyncSettings::Create(mapping, "", true));
        Manager().RebuildFieldMap();
        {
            auto group = document->OpenEventGroup();
            for (int item = 0; item < kItemCount; ++item)
                document->LinkEventAndSyncItem(ids[item], ItemId(item));
        }
        document->SyncUpdateAll();
        document->FlushPendingUpdates();
        Manager().RecordConflictsShown();
        const Snapshot after = Take();
        Settle(after);
        for (int item = 0; item < kItemCount; ++item) {
            if (!after[item].linked || after[item].status == 6) {
                std::fprintf(stderr, "SyncTypedDatesFuzz: the first sync left %s unlinked or in conflict\n",
                             kTitles[item]);
                __builtin_trap();
            }
        }
        SecondSync(after, "the first sync");
        return true;
    }

    bool Open()
    {
        if (!OpenProject(kFiles.package, "SyncTypedDatesFuzz"))
            __builtin_trap();
        return true;
    }

    void Close()
    {
        if (!CloseProject("SyncTypedDatesFuzz", round))
            __builtin_trap();
    }

    ZLEvent* Event(int item) { return document->GetTimeline()->GetEvent(FMLibrary::Guid(eventIds[item])); }

    std::int64_t DaysOf(std::int64_t at) const { return FloorDays(at) + DaysFromCivil(2000, 1, 1); }
    std::int64_t MomentOf(std::int64_t days, int minutes) const
    {
        return epoch + (days - DaysFromCivil(2000, 1, 1)) * dayLength + minutes * dayLength / 1440;
    }
    int MinutesOf(std::int64_t at) const { return static_cast<int>(TimeOfDay(at) * 1440 / dayLength); }

    Snapshot Take()
    {
        Snapshot snapshot(kItemCount);
        ZLSyncProject* project = Project();
        ZLSyncData* data = Manager().GetSyncData();
        for (int index = 0; index < kItemCount; ++index) {
            ItemState& state = snapshot[index];
            ZLSyncItem* item = project ? project->FindItem(ItemId(index)) : nullptr;
            ZLEvent* event = Event(index);
            state.linked = item && event && data && data->FindLinkByItemId(ItemId(index));
            if (item) {
                const auto properties = item->GetProperties();
                for (int field = 0; field < 4; ++field) {
                    const auto found = properties.find(kFields[field].key);
                    state.text[field] = found == properties.end() ? std::string() : found->second;
                }
                state.status = item->GetStatus().status;
                for (const auto& [key, row] : item->GetStatus().fields) {
                    state.rows[key] = row.status;
                    state.reasons[key] = row.reason;
                }
            }
            if (event) {
                for (int role = 0; role < 2; ++role)
                    state.names[role] = Manager().GetEventValueText(event, kFields[2 + role].timeline, 0, false, 0);
                TakeDates(*event, state);
            }
        }
        return snapshot;
    }

    // ---- Reporting ----

    std::string Shown(const Snapshot& snapshot, int item) const
    {
        const ItemState& state = snapshot[item];
        std::string text = std::string(kTitles[item]) + " (status " + std::to_string(state.status) + ", date row " +
                           std::to_string(state.rows.count(kAxisId) ? state.rows.at(kAxisId) : 0);
        if (state.reasons.count(kAxisId) && !state.reasons.at(kAxisId).empty())
            text += " \"" + state.reasons.at(kAxisId) + "\"";
        text += "): item \"" + state.text[0] + "\" / \"" + state.text[1] + "\", names \"" + state.text[2] + "\" / \"" +
                state.text[3] + "\"; event " + Moment(state.start, state.startPrecision) + " to " +
                (state.hasEnd ? Moment(state.end, state.endPrecision) : std::string("-")) + ", names \"" +
                state.names[0] + "\" / \"" + state.names[1] + "\"";
        return text;
    }

    std::string Moment(std::int64_t at, int precision) const
    {
        const Date date = DateOfDays(DaysOf(at), ZLDatePrecisionDay);
        const int minutes = MinutesOf(at);
        return std::to_string(date.year) + "-" + Two(date.month) + "-" + Two(date.day) + " " + Two(minutes / 60) + ":" +
               Two(minutes % 60) + "@" + std::to_string(precision);
    }

    [[noreturn]] void Fail(const std::string& rule, const std::string& what, const Snapshot& before,
                           const Snapshot& after)
    {
        if (LooksPast(rule.substr(0, 1)) || (!choseSide && LooksPast("unchosen")))
            throw KnownCase{};
        std::fprintf(stderr, "\nSyncTypedDatesFuzz: round %d (%s, %s fields, flags %d): rule %s: %s\n", round,
                     kRuns[run], dateFields ? "Date" : "Text", flags, rule.c_str(), what.c_str());
        for (int item = 0; item < kItemCount; ++item)
            std::fprintf(stderr, "  before %s\n  after  %s\n", Shown(before, item).c_str(), Shown(after, item).c_str());
        std::fprintf(stderr, "\n");
        __builtin_trap();
    }

    static constexpr const char* kRuns[] = {"plain sync",         "--resolve timeline", "--resolve project",
                                            "--resolve timeline --item", "--resolve project --item"};

    // ---- Rule 1 ----

    std::map<std::string, std::string> PackageFiles() const
    {
        auto tree = ZellFuzz::FileTree(kFiles.package);
        tree.erase("user.lock");
        return tree;
    }

    std::string TimelineJson()
    {
        Json::StreamWriterBuilder writer;
        return Json::writeString(writer, document->GetTimeline()->ToJson(""));
    }

    // Closed (written), reopened and synced with no edit: nothing is written.
    void SecondSync(const Snapshot& after, const char* what)
    {
        Close();
        const auto files = PackageFiles();
        Open();
        const std::string json = TimelineJson();
        const Snapshot reopened = Take();
        const Json::Value written = SyncAll([this] { Manager().RecordConflictsShown(); });
        const Snapshot again = Take();
        Close();
        const int toTimeline = written["toTimeline"].asInt(), toProject = written["toProject"].asInt();
        if (toTimeline != 0 || toProject != 0 || TimelineJson() != json || PackageFiles() != files) {
            Fail("1 (after a run that exits 0, a run with no edits writes nothing)",
                 std::string("after ") + what + ", it wrote " + std::to_string(toTimeline) + " values to the timeline and " +
                     std::to_string(toProject) + " to the project",
                 reopened, again);
        }
        (void)after;
    }

    // ---- The rounds ----

    void Round()
    {
        const Snapshot start = SnapshotNow();
        moverDays.reset();
        moverTime.reset();
        // A time typed for the chapter in an earlier round and not yet taken moves a scene with
        // a time by its very span when it is taken (a new text of this round measures anew).
        for (const Typed& typed : pending) {
            if (typed.project && typed.item == P && typed.field == kWhen && typed.reading && !typed.reading->end &&
                !dateFields && typed.reading->date.precision >= ZLDatePrecisionHour)
                moverTime = MomentOf(typed.reading->date.Days(), typed.reading->date.minutes) - start[P].start;
        }
        const int projectEdits = bytes.Pick(4);
        if (projectEdits) {
            Open();
            for (int edit = 0; edit < projectEdits; ++edit)
                ProjectEdit(start);
            Close();
        }
        // The same day typed on both sides: the timeline's half, as the user types it there.
        for (const auto& [item, text] : sameOnBoth) {
            document->SetEventsStartFromText(eventIds[item], text, kAxisId);
            document->FlushPendingUpdates();
            Trace(std::string("timeline ") + kTitles[item] + " when \"" + text + "\" (as in the project)");
            TimelineGave(item, kWhen);
        }
        sameOnBoth.clear();
        document->FlushPendingUpdates();
        ForgetReplacedInTimeline();
        const int timelineEdits = bytes.Pick(4);
        for (int edit = 0; edit < timelineEdits; ++edit) {
            // An edit moves other events too (a scene its chapter): the timeline gave their rows
            // their dates as well.
            std::vector<ItemState> was;
            for (int item = 0; item < kItemCount; ++item)
                was.push_back(EventState(item));
            TimelineEdit(start);
            for (int item = 0; item < kItemCount; ++item) {
                const ItemState now = EventState(item);
                if (now.start != was[item].start || now.startPrecision != was[item].startPrecision)
                    TimelineGave(item, kWhen);
                if (now.hasEnd != was[item].hasEnd || now.end != was[item].end ||
                    now.endPrecision != was[item].endPrecision)
                    TimelineGave(item, kUntil);
            }
            ForgetReplacedInTimeline();
        }
        SyncRun(start);
    }

    Snapshot SnapshotNow()
    {
        Open();
        Snapshot now = Take();
        Close();
        return now;
    }

    // Keeps what was typed, the newest of one side of a field replacing the older.
    void Record(Typed typed)
    {
        typed.round = round;
        std::erase_if(pending, [&](const Typed& older) {
            return older.item == typed.item && older.field == typed.field && older.project == typed.project;
        });
        pending.push_back(std::move(typed));
    }

    bool EndMapped() const { return !(flags & kNoEnd); }

    std::optional<Reading> ItemDate(ZLSyncItem& item, int field)
    {
        const auto properties = item.GetProperties();
        const auto found = properties.find(kFields[field].key);
        return found == properties.end() ? std::nullopt : Read(found->second);
    }

    void Type(ZLSyncItem& item, int index, int field, const std::string& text, const Snapshot& start)
    {
        // The chapter's start field holds the text typed last: what an earlier text of the round
        // made of the move is gone (Mover measures the new one).
        if (index == P && field == kWhen) {
            moverDays.reset();
            moverTime.reset();
        }
        const auto properties = item.GetProperties();
        const auto found = properties.find(kFields[field].key);
        if (found != properties.end() && found->second == text)
            return;
        Project()->SetItemProperty(&item, kFields[field].key, text);
        Project()->WriteItemChanges(&item);
        Trace(std::string("project ") + kTitles[index] + " " + kFields[field].key + " \"" + text + "\"");
        Typed typed;
        typed.item = index;
        typed.field = field;
        typed.text = text;
        typed.reading = Read(text);
        // Names in another letter case are the same names, the same people.
        if (!kFields[field].date && FoldedLines(text) == FoldedLines(start[index].text[field])) {
            std::erase_if(pending, [&](const Typed& older) {
                return older.item == index && older.field == field && older.project && older.round == round;
            });
            return;
        }
        // A date field emptied again, that the round began with empty, is no change: an edit
        // of the round typed over and withdrawn.
        if (kFields[field].date && text.empty() && start[index].text[field].empty()) {
            std::erase_if(pending, [&](const Typed& older) {
                return older.item == index && older.field == field && older.project && older.round == round;
            });
            return;
        }
        // A date written in another form than the field showed at the last sync, at the same
        // precision and time, is no change of its value: the other side's edit may replace it.
        // The same holds for the date the last sync settled the row at, though a text the user
        // typed since shows in its place: typed back, it withdraws that text. The chapter's start
        // settled with its time is typed back as its day too, which keeps that time.
        const auto shown = Read(start[index].text[field]);
        const auto settled = Read(synced[index][field]);
        const bool typedBack = settled && typed.reading &&
                               (SameValue(*typed.reading, *settled) ||
                                (field == kWhen && !dateFields && index == P && DayOfTime(*typed.reading, *settled)));
        if (kFields[field].date && !text.empty() && typed.reading &&
            ((shown && SameValue(*typed.reading, *shown)) || typedBack)) {
            const bool withdrawn = typedBack;
            std::erase_if(pending, [&](const Typed& older) {
                return older.item == index && older.field == field && older.project &&
                       (older.round == round || withdrawn);
            });
            // A text of an earlier round still waiting, typed again in another form, is the
            // user's all the same: the item is to keep it in the form typed last.
            for (Typed& older : pending) {
                if (older.item == index && older.field == field && older.project)
                    older.text = text;
            }
            return;
        }
        typed.eventWas = field == kWhen ? start[index].start : start[index].end;
        typed.precisionWas = field == kWhen ? start[index].startPrecision : start[index].endPrecision;
        typed.momentWas = start[index].end == start[index].start;
        if (!text.empty() && !typed.reading && kFields[field].date)
            return;
        Record(typed);
    }

    // A day's shift of the table: days within a week, four weeks, a month's days.
    int DaysShift(int value) const
    {
        static const int kShifts[] = {1, -1, 2, -2, 3, 7, 28, -28, 31, 30};
        return kShifts[value % 10];
    }

    // The date the event's side shows now, as a day, month or year.
    Date EventDate(const ItemState& state, bool end) const
    {
        const std::int64_t at = end ? state.end : state.start;
        const int precision = end ? state.endPrecision : state.startPrecision;
        return DateOfDays(DaysOf(at), std::max(precision, static_cast<int>(ZLDatePrecisionYear)), MinutesOf(at));
    }

    // A chapter given a day moves its scenes by as many days; one given a time moves a scene
    // with a time by the very span, so that the chapter starts at the time typed.
    void Mover(int index, const Date& date, const Snapshot& start)
    {
        if (index == P && (dateFields || date.precision == ZLDatePrecisionDay) &&
            start[P].startPrecision >= ZLDatePrecisionDay)
            moverDays = date.Days() - DaysOf(start[P].start);
        if (index == P && !dateFields && date.precision >= ZLDatePrecisionHour)
            moverTime = MomentOf(date.Days(), date.minutes) - start[P].start;
    }

    void ProjectEdit(const Snapshot& start)
    {
        const int kind = bytes.Pick(8);
        const int index = bytes.Pick(kItemCount);
        const int value = bytes.Next();
        ZLSyncItem* item = Project()->FindItem(ItemId(index));
        if (!item)
            return;
        const int endField = EndMapped() ? kUntil : kWhen;
        switch (kind) {
        case 0:
        case 1: {
            // A date typed: moved by days, at a precision of the value's.
            const int field = kind == 0 ? kWhen : endField;
            Date date = EventDate(start[index], field == kUntil);
            date = DateOfDays(date.Days() + DaysShift(value), date.precision, date.minutes);
            static const int kPrecisions[] = {ZLDatePrecisionDay, ZLDatePrecisionDay, ZLDatePrecisionMonth,
                                              ZLDatePrecisionMinute, ZLDatePrecisionYear};
            date = DateOfDays(date.Days(), dateFields ? ZLDatePrecisionDay : kPrecisions[(value / 10) % 5],
                              19 * 60 + 15);
            const auto end = ItemDate(*item, kUntil);
            Type(*item, index, field, Written(date, value / 50, dateFields), start);
            if (field == kWhen)
                Mover(index, date, start);
            // A start moved takes its end along, as a person moves a scene.
            if (field == kWhen && EndMapped() && end && !end->end) {
                const Date moved = DateOfDays(end->date.Days() + DaysShift(value), end->date.precision, end->date.minutes);
                Type(*item, index, kUntil, Written(moved, value / 50, dateFields), start);
            }
            break;
        }
        case 2:
            Type(*item, index, value % 2 ? endField : kWhen, "", start);
            break;
        case 3: {
            // The chapter and its scenes moved together by the same days, as the project's
            // user retypes each.
            const int shift = DaysShift(value);
            for (int member : {P, S1, S2}) {
                ZLSyncItem* moved = Project()->FindItem(ItemId(member));
                for (int field : {kWhen, kUntil}) {
                    if (field == kUntil && !EndMapped())
                        continue;
                    const auto was = moved ? ItemDate(*moved, field) : std::nullopt;
                    if (!was || was->end)
                        continue;
                    const Date date = DateOfDays(was->date.Days() + shift, was->date.precision, was->date.minutes);
                    Type(*moved, member, field, Written(date, value / 10, dateFields), start);
                }
            }
            break;
        }
        case 4: {
            // The 1st typed for an event dated to the month or year, or the month for one
            // dated to the day.
            if (dateFields)
                break;
            const Date shown = EventDate(start[index], false);
            Date typed = shown;
            typed.precision = shown.precision < ZLDatePrecisionDay ? ZLDatePrecisionDay : ZLDatePrecisionMonth;
            typed.day = 1, typed.minutes = 0;
            Type(*item, index, kWhen, Written(typed, value, false), start);
            break;
        }
        case 5: {
            // Names, one or two, in any letter case.
            const std::string first = bytes.From(kPeople);
            std::string names = first;
            if (value % 3 == 1) {
                const std::string& second = bytes.From(kPeople);
                if (Folded(second) != Folded(first))
                    names += "\n" + second;
            }
            Type(*item, index, value % 2 == 0 ? 2 : 3, names, start);
            break;
        }
        case 6: {
            // A range typed into the start, the end left empty or unmapped.
            if (dateFields)
                break;
            const int from = EventDate(start[index], false).year;
            // The end emptied for the range's: what was typed there is gone by the user's hand.
            if (EndMapped()) {
                Project()->SetItemProperty(item, "until", "");
                Project()->WriteItemChanges(item);
                std::erase_if(pending, [index](const Typed& typed) {
                    return typed.project && typed.item == index && typed.field == kUntil;
                });
            }
            Type(*item, index, kWhen, "Between " + std::to_string(from) + " and " + std::to_string(from + 1 + value % 5),
                 start);
            break;
        }
        default: {
            // The same day typed on both sides.
            Date date = EventDate(start[index], false);
            date = DateOfDays(date.Days() + DaysShift(value), ZLDatePrecisionDay);
            const std::string text = Written(date, value / 10, dateFields);
            Type(*item, index, kWhen, text, start);
            // A Date field's day keeps the time and precision the field does not show.
            Date given = date;
            if (dateFields && start[index].startPrecision > ZLDatePrecisionDay)
                given = DateOfDays(date.Days(), start[index].startPrecision, MinutesOf(start[index].start));
            sameOnBoth.push_back({index, Written(given, 0, false)});
            Mover(index, date, start);
            break;
        }
        }
    }

    void TimelineEdit(const Snapshot& start)
    {
        const int kind = bytes.Pick(4);
        const int index = bytes.Pick(kItemCount);
        const int value = bytes.Next();
        const auto record = [&](int field, const std::string& text, bool moved) {
            Typed typed;
            typed.item = index;
            typed.field = field;
            typed.project = false;
            typed.text = text;
            typed.moved = moved;
            typed.eventWas = field == kWhen ? start[index].start : start[index].end;
            typed.precisionWas = field == kWhen ? start[index].startPrecision : start[index].endPrecision;
            // A move gives what the event holds now; a text, what this table reads. One that the
            // timeline read otherwise is no question of the sync's.
            const ItemState now = EventState(index);
            typed.reading = moved ? Reading{EventDate(now, false), std::nullopt} : Read(text);
            const bool isEnd = field == kUntil;
            // Edits that bring the event back to where the round or the last sync that settled
            // the row left it change nothing; back where the sync settled it, they withdraw the
            // timeline's earlier edits of the row, as a text typed back does in the project.
            const auto backTo = [&](const ItemState& was) {
                return isEnd ? now.hasEnd == was.hasEnd && now.end == was.end && now.endPrecision == was.endPrecision
                             : now.start == was.start && now.startPrecision == was.startPrecision;
            };
            const bool withdrawn = backTo(settledAt[index][field]);
            if (withdrawn || backTo(start[index])) {
                std::erase_if(pending, [&](const Typed& older) {
                    return older.item == index && older.field == field && !older.project &&
                           (older.round == round || withdrawn);
                });
                return;
            }
            // An end typed before the start leaves a moment there, whose end its item shows
            // as that day: the timeline took the text as no end of its own.
            const bool beforeStart = isEnd && typed.reading && now.end == now.start &&
                                     typed.reading->date.Days() < DaysOf(now.start);
            if (!typed.reading || typed.reading->end || beforeStart ||
                !EventHolds(typed, typed.reading->date, isEnd ? now.end : now.start,
                            isEnd ? now.endPrecision : now.startPrecision, isEnd))
                return;
            // The item is to show the date as the timeline holds it (a day typed over a start
            // with a time may keep the time).
            if (isEnd && now.endPrecision >= ZLDatePrecisionHour)
                typed.reading->date = DateOfDays(DaysOf(now.end), now.endPrecision, MinutesOf(now.end));
            else if (isEnd)
                typed.reading->date.precision = now.endPrecision;
            else
                typed.reading->date = EventDate(now, false);
            typed.dayAsSettled = dateFields && ShownDay(now, isEnd) == ShownDay(settledAt[index][field], isEnd);
            Record(typed);
            TimelineGave(index, field);
        };
        switch (kind) {
        case 0:
        case 2: {
            const int field = kind == 0 ? kWhen : kUntil;
            if (field == kUntil && !EndMapped())
                break;
            Date date = EventDate(start[index], field == kUntil);
            static const int kPrecisions[] = {ZLDatePrecisionDay, ZLDatePrecisionMonth, ZLDatePrecisionMinute,
                                              ZLDatePrecisionDay};
            date = DateOfDays(date.Days() + DaysShift(value), kPrecisions[(value / 10) % 4], 8 * 60 + 30);
            const std::string text = Written(date, value / 40, false);
            if (field == kWhen)
                document->SetEventsStartFromText(eventIds[index], text, kAxisId);
            else
                document->SetEventsEndFromText(eventIds[index], text, kAxisId);
            document->FlushPendingUpdates();
            Trace(std::string("timeline ") + kTitles[index] + " " + kFields[field].key + " \"" + text + "\"");
            record(field, text, false);
            break;
        }
        case 1: {
            // Moved by whole days, as a drag does, at its precision: one dated to the month or
            // year lands on the first day of the one the days reach.
            const ItemState now = EventState(index);
            std::int64_t to = now.start + DaysShift(value) * dayLength;
            if (now.startPrecision < ZLDatePrecisionDay)
                to = MomentOf(DateOfDays(DaysOf(to), now.startPrecision).Days(), 0);
            document->MoveEventToTimestamp(eventIds[index], to, now.startPrecision);
            document->FlushPendingUpdates();
            Trace(std::string("timeline ") + kTitles[index] + " moved " + std::to_string(DaysShift(value)) + " days");
            record(kWhen, "", true);
            break;
        }
        default: {
            // A person of another's letter case related: the timeline's own entities only.
            ZLTimeline& timeline = *document->GetTimeline();
            if (ZLEntity* entity = timeline.FindEntityByName(bytes.From(kPeople))) {
                document->AddRelationshipToEntity(eventIds[index], entity->GetId().ToString(),
                                                  value % 2 ? kObserverId : kParticipantId, 1);
                Trace(std::string("timeline ") + kTitles[index] + (value % 2 ? " observer " : " participant ") +
                      entity->GetName());
            }
            break;
        }
        }
    }

    // A day typed into the project's Date field keeps what the field does not show as the
    // timeline now holds it, where its user gave the row a date too: the time and precision
    // given there, and whether the event is a moment (whose end the field shows as its start's
    // day, as it does a day's end).
    void TimelineGave(int index, int field)
    {
        const ItemState now = EventState(index);
        const bool isEnd = field == kUntil;
        for (Typed& other : pending) {
            if (dateFields && other.project && other.item == index && other.field == field) {
                other.eventWas = isEnd ? now.end : now.start;
                other.precisionWas = isEnd ? now.endPrecision : now.startPrecision;
                other.momentWas = now.end == now.start;
            }
        }
    }

    // A timeline edit that moved an event the user had typed a date of (its parent, say, or the
    // event itself again) replaced that date on the timeline's side: the user's own doing. The
    // date kept is what the event held then, so another precision replaced it too (a chapter
    // fitted to its scenes takes back a time its day had dropped).
    void ForgetReplacedInTimeline()
    {
        std::erase_if(pending, [&](const Typed& typed) {
            if (typed.project || !kFields[typed.field].date)
                return false;
            const ItemState now = EventState(typed.item);
            const bool isEnd = typed.field == kUntil;
            const int precision = isEnd ? now.endPrecision : now.startPrecision;
            return precision != typed.reading->date.precision ||
                   !EventHolds(typed, typed.reading->date, isEnd ? now.end : now.start, precision, isEnd);
        });
    }

    // The day a Date field of days shows of the event's start or end: an end at midnight as
    // the day it closes, a moment's end as the day it starts on.
    std::int64_t ShownDay(const ItemState& state, bool isEnd) const
    {
        if (!isEnd || state.end == state.start)
            return DaysOf(state.start);
        return DaysOf(state.end) - (TimeOfDay(state.end) == 0 ? 1 : 0);
    }

    ItemState EventState(int index)
    {
        ItemState state;
        if (ZLEvent* event = Event(index))
            TakeDates(*event, state);
        return state;
    }

    // The event's start and end on the date axis, with their precisions; an event without an
    // end ends where it starts.
    void TakeDates(ZLEvent& event, ItemState& state) const
    {
        ZLRangeValue* value = event.GetRangeValue(axis->GetId());
        if (!value || !value->GetPosition())
            return;
        state.start = value->GetPosition()->GetValue();
        state.startPrecision = value->GetPosition()->GetPrecision();
        state.hasEnd = value->GetEndPosition() != nullptr;
        state.end = state.hasEnd ? value->GetEndPosition()->GetValue() : state.start;
        state.endPrecision = state.hasEnd ? value->GetEndPosition()->GetPrecision() : 0;
    }

    // ---- The run and its judge ----

    void SyncRun(const Snapshot& start)
    {
        Open();
        const Snapshot before = Take();
        Manager().TakeWriteRecordJson();
        run = bytes.Pick(5);
        // As the program's --resolve: the rows the user has seen, or all rows of the item named.
        std::map<int, std::set<std::string>> chosen;
        choseSide = false;
        bool unseenLeft = false;
        const bool keepEvent = run % 2 == 1;
        if (run > 0) {
            std::vector<int> conflicts;
            for (int item = 0; item < kItemCount; ++item) {
                if (before[item].status == 6)
                    conflicts.push_back(item);
            }
            std::vector<int> items = conflicts;
            const bool named = run >= 3 && !conflicts.empty();
            if (named)
                items = {conflicts[static_cast<std::size_t>(bytes.Pick(static_cast<int>(conflicts.size())))]};
            for (int item : items) {
                const std::vector<std::string> shown = Manager().ShownConflictKeys(ItemId(item));
                std::vector<std::string> rows;
                bool unseen = false;
                for (const auto& [row, status] : before[item].rows) {
                    if (status != 6)
                        continue;
                    if (!named && std::find(shown.begin(), shown.end(), row) == shown.end())
                        unseen = true;
                    rows.push_back(row);
                }
                unseenLeft = unseenLeft || unseen;
                if (unseen)
                    continue;
                for (const std::string& row : rows) {
                    document->ChooseResolution(ItemId(item), row, keepEvent ? "keepEvent" : "keepItem");
                    chosen[item].insert(row);
                }
            }
        }
        choseSide = !chosen.empty();
        document->SyncUpdateAll();
        document->FlushPendingUpdates();
        const Json::Value written = Manager().TakeWriteRecordJson();
        Manager().RecordConflictsShown();
        const Snapshot after = Take();
        // The side the user chose stands over what the other side typed. A choice the run did
        // not carry out leaves the row named and a date typed on the other side where it was:
        // that date is still the user's.
        std::erase_if(pending, [&](const Typed& typed) {
            if (!chosen.count(typed.item) || !chosen.at(typed.item).count(RowOf(typed.field)) ||
                typed.project != keepEvent)
                return false;
            const ItemState& post = after[typed.item];
            if (!kFields[typed.field].date || !Named(post, RowOf(typed.field)))
                return true;
            if (typed.project)
                return post.text[typed.field] != typed.text;
            const bool isEnd = typed.field == kUntil;
            return !typed.reading || !EventHolds(typed, typed.reading->date, isEnd ? post.end : post.start,
                                                 isEnd ? post.endPrecision : post.startPrecision, isEnd);
        });
        // Each run's outcome, for triage, with ZELL_SYNC_TYPED_VERBOSE=1.
        if (Verbose()) {
            std::fprintf(stderr, "round %d, %s:\n", round, kRuns[run]);
            for (const auto& [item, rows] : chosen)
                std::fprintf(stderr, "  chosen %s (%zu rows)\n", kTitles[item], rows.size());
            for (int item = 0; item < kItemCount; ++item)
                std::fprintf(stderr, "  before %s\n  after  %s\n", Shown(before, item).c_str(), Shown(after, item).c_str());
        }
        bool exitsZero = !unseenLeft && !(written["refused"].isArray() && !written["refused"].empty());
        for (const auto& [item, rows] : chosen) {
            for (const std::string& row : rows)
                exitsZero = exitsZero && !(after[item].rows.count(row) && after[item].rows.at(row) == 6);
        }
        std::set<int> typedItems;
        // An emptied field gives no date: its event may be moved along.
        for (const Typed& typed : pending) {
            if (kFields[typed.field].date && (typed.moved || !typed.text.empty()))
                typedItems.insert(typed.item);
        }
        for (const auto& [item, rows] : chosen)
            typedItems.insert(item);
        // A value the sync did not write names its item on a line of its own.
        std::set<int> refused;
        for (const Json::Value& entry : written["refused"]) {
            for (int item = 0; item < kItemCount; ++item) {
                if (entry.isObject() && entry["itemId"].isString() && entry["itemId"].asString() == ItemId(item))
                    refused.insert(item);
            }
        }
        CheckTyped(start, before, after, refused);
        Settle(after);
        CheckMovedAlong(start, before, after, typedItems);
        CheckEntities(before, after);
        Close();
        if (exitsZero)
            SecondSync(after, kRuns[run]);
    }

    // The texts of the rows a run left settled: what the last sync agreed on.
    void Settle(const Snapshot& after)
    {
        for (int item = 0; item < kItemCount; ++item) {
            for (int field = 0; field < 4; ++field) {
                if (!Named(after[item], RowOf(field))) {
                    synced[item][field] = after[item].text[field];
                    settledAt[item][field] = after[item];
                }
            }
        }
    }

    // A row is named when it is in conflict, or waits in an item in conflict.
    static bool Named(const ItemState& state, const std::string& row)
    {
        return state.status == 6 || (state.rows.count(row) && state.rows.at(row) == 6);
    }

    // Whether the event's side holds the date at its precision (and time, where it has one).
    bool EventHolds(const Typed& typed, const Date& date, std::int64_t at, int precision, bool isEnd)
    {
        const std::int64_t days = DaysOf(at);
        if (isEnd && dateFields && typed.project && typed.momentWas && date.precision == ZLDatePrecisionDay &&
            at == MomentOf(date.Days(), MinutesOf(typed.eventWas))) {
            // The end of a moment, shown as its day and moved by days, keeps its time of day.
        } else if (isEnd) {
            // An end names the period it closes: its last moment may be the next one's first.
            Date next = date;
            if (date.precision == ZLDatePrecisionYear)
                next.year += 1;
            else if (date.precision == ZLDatePrecisionMonth)
                next = DateOfDays(DaysFromCivil(date.month == 12 ? date.year + 1 : date.year, date.month % 12 + 1, 1), 3);
            else if (date.precision >= ZLDatePrecisionHour)
                return at == MomentOf(date.Days(), date.minutes);
            else
                next = DateOfDays(date.Days() + 1, ZLDatePrecisionDay);
            if (!(at > MomentOf(date.Days(), 0) && at <= MomentOf(next.Days(), 0)))
                return false;
        } else {
            const int coarse = std::min(date.precision, static_cast<int>(ZLDatePrecisionDay));
            if (DateOfDays(days, coarse).Days() != DateOfDays(date.Days(), coarse).Days())
                return false;
            if (date.precision >= ZLDatePrecisionHour && MinutesOf(at) != date.minutes)
                return false;
        }
        if (dateFields && typed.project) {
            // A Date field of days keeps what it does not show: the time of day and a precision
            // of a day or finer. It shows a month or a year by its first day (an end by its last),
            // so such a day moves the month or year; another day dates the event to the day.
            const Date first = DateOfDays(date.Days() + (isEnd ? 1 : 0), ZLDatePrecisionDay);
            const bool opensPeriod = (typed.precisionWas == ZLDatePrecisionMonth && first.day == 1) ||
                                     (typed.precisionWas == ZLDatePrecisionYear && first.day == 1 && first.month == 1);
            const int expected = opensPeriod ? typed.precisionWas
                                             : std::max(typed.precisionWas, static_cast<int>(ZLDatePrecisionDay));
            return (precision == expected && (isEnd || TimeOfDay(at) == TimeOfDay(typed.eventWas))) ||
                   (typed.item == P && FitsScenesTime(at, precision, isEnd));
        }
        if (date.precision == ZLDatePrecisionDay && !isEnd && typed.precisionWas >= ZLDatePrecisionHour)
            // A day typed over the chapter's start, whose time its first scene gives, may keep
            // the time (and its precision); any other event is dated to the day typed.
            return precision == ZLDatePrecisionDay || (typed.item == P && precision == typed.precisionWas);
        if (isEnd && LooksPast("end-precision") && precision != date.precision)
            return Event(typed.item) && precision == EventState(typed.item).startPrecision;
        return precision == date.precision;
    }

    // A chapter starts where its first scene starts and ends where its last ends: a day typed for
    // it, on which that scene starts (or ends), takes the scene's time and precision, a time of
    // the chapter's own included (the scene's own date is judged on its row).
    bool FitsScenesTime(std::int64_t at, int precision, bool isEnd)
    {
        const ItemState first = EventState(S1), second = EventState(S2);
        if (isEnd) {
            const ItemState& latest = second.end > first.end ? second : first;
            return precision >= ZLDatePrecisionDay && at == latest.end && precision == latest.endPrecision;
        }
        const ItemState& earliest = second.start < first.start ? second : first;
        return precision >= ZLDatePrecisionDay && at == earliest.start && precision == earliest.startPrecision;
    }

    // Whether the item's side shows the date at its precision and time.
    // A range is shown only where one was typed (the caller compares its end).
    bool ItemHolds(const std::string& text, const Date& date, bool isEnd, bool range = false) const
    {
        const auto read = Read(text);
        if (!read || (read->end && !range))
            return false;
        // A Date field of days shows an end at midnight as the day it closes, and a month's or
        // a year's end as its last day.
        if (dateFields) {
            Date next = date;
            if (date.precision == ZLDatePrecisionYear)
                next.year += 1;
            else if (date.precision == ZLDatePrecisionMonth)
                next = DateOfDays(DaysFromCivil(date.month == 12 ? date.year + 1 : date.year, date.month % 12 + 1, 1), 3);
            return read->date.Days() == date.Days() ||
                   (isEnd && date.precision >= ZLDatePrecisionHour && date.minutes == 0 &&
                    read->date.Days() == date.Days() - 1) ||
                   (isEnd && date.precision <= ZLDatePrecisionMonth && read->date.Days() == next.Days() - 1);
        }
        if (read->date.precision != date.precision || read->date.Days() != date.Days())
            return false;
        return date.precision < ZLDatePrecisionHour || read->date.minutes == date.minutes;
    }

    // Rule 2.
    void CheckTyped(const Snapshot& start, const Snapshot& before, const Snapshot& after, const std::set<int>& refused)
    {
        std::vector<Typed> still;
        for (const Typed& typed : pending) {
            const ItemState& post = after[typed.item];
            const std::string row = RowOf(typed.field);
            const bool named = Named(post, row) || refused.count(typed.item);
            const std::string& itemText = post.text[typed.field];
            bool onBoth = false, keptWhereTyped = true;
            std::string what;
            if (!kFields[typed.field].date) {
                // The typed names lead the item's list in their order; after them may come only
                // names the timeline's user related since the last sync (the two lists merged).
                const std::vector<std::string> lines = FoldedLines(typed.text);
                const std::vector<std::string> itemLines = FoldedLines(itemText);
                const std::vector<std::string> timelineHad = FoldedLines(before[typed.item].names[typed.field - 2]);
                const std::vector<std::string> recorded = FoldedLines(start[typed.item].text[typed.field]);
                const auto has = [](const std::vector<std::string>& list, const std::string& line) {
                    return std::find(list.begin(), list.end(), line) != list.end();
                };
                keptWhereTyped = itemLines.size() >= lines.size() &&
                                 std::equal(lines.begin(), lines.end(), itemLines.begin());
                bool extrasAdded = true;
                for (std::size_t at = lines.size(); keptWhereTyped && at < itemLines.size(); ++at)
                    extrasAdded = extrasAdded && has(timelineHad, itemLines[at]) && !has(recorded, itemLines[at]) &&
                                  !has(lines, itemLines[at]);
                std::vector<std::string> eventLines = FoldedLines(post.names[typed.field - 2]);
                std::vector<std::string> sortedLines = itemLines;
                std::sort(sortedLines.begin(), sortedLines.end());
                std::sort(eventLines.begin(), eventLines.end());
                onBoth = keptWhereTyped && extrasAdded && eventLines == sortedLines;
                what = "the names \"" + typed.text + "\"";
            } else if (typed.text.empty() && !typed.moved) {
                // An emptied field stays empty; the event keeps a date of its own.
                onBoth = itemText.empty();
                keptWhereTyped = onBoth;
                what = std::string("the emptied ") + kFields[typed.field].key;
            } else {
                const Reading& reading = *typed.reading;
                const bool isEnd = typed.field == kUntil;
                // A day the project's user typed over a start with a time keeps that time: where
                // the timeline gave the row that very time, the item shows it by its day.
                const auto dayTypedOver = [&] {
                    const auto shown = Read(itemText);
                    return !isEnd && shown && DayOfTime(*shown, reading) &&
                           std::any_of(pending.begin(), pending.end(), [&](const Typed& other) {
                               return other.project && other.item == typed.item && other.field == kWhen &&
                                      other.text == itemText;
                           });
                };
                onBoth = EventHolds(typed, reading.date, isEnd ? post.end : post.start,
                                    isEnd ? post.endPrecision : post.startPrecision, isEnd) &&
                         (typed.project ? Read(itemText) &&
                                              ItemHolds(itemText, reading.date, isEnd, reading.end.has_value()) &&
                                              Read(itemText)->end == reading.end
                                        : ItemHolds(itemText, reading.date, isEnd) || dayTypedOver());
                // A timeline value that changed only what the Date field does not show is moved
                // by whole days with a day the project's user typed on its row (or on a scene,
                // for the chapter that holds it): its time of day and precision stay.
                const auto dayTypedInProject = [&] {
                    return std::any_of(pending.begin(), pending.end(), [&](const Typed& other) {
                        return other.project && kFields[other.field].date && !other.text.empty() &&
                               ((other.item == typed.item && other.field == typed.field) ||
                                (typed.item == P && (other.item == S1 || other.item == S2)));
                    });
                };
                if (!onBoth && !typed.project && typed.dayAsSettled && !reading.end && dayTypedInProject()) {
                    const std::int64_t at = isEnd ? post.end : post.start;
                    const auto shown = Read(itemText);
                    onBoth = (isEnd ? post.endPrecision : post.startPrecision) == reading.date.precision &&
                             MinutesOf(at) == (reading.date.precision >= ZLDatePrecisionHour ? reading.date.minutes : 0) &&
                             shown && !shown->end && shown->date.Days() == ShownDay(post, isEnd);
                }
                // The project's user emptied the same field: the item stays empty, as an emptied
                // field does, and the event keeps the date the timeline's user gave it.
                const bool emptiedInProject = std::any_of(pending.begin(), pending.end(), [&](const Typed& other) {
                    return other.project && other.item == typed.item && other.field == typed.field &&
                           other.text.empty() && !other.moved;
                });
                if (!onBoth && !typed.project && emptiedInProject && itemText.empty())
                    onBoth = EventHolds(typed, reading.date, isEnd ? post.end : post.start,
                                        isEnd ? post.endPrecision : post.startPrecision, isEnd);
                // The chapter's start and end are its scenes': a scene given a day in the project
                // places it again, over what the chapter's Date field does not show (the link
                // keeps only the texts, so the sync cannot see that part changed). The chapter
                // then stands exactly where its scenes put it, as both sides show.
                const auto sceneTypedInProject = [&] {
                    return std::any_of(pending.begin(), pending.end(), [&](const Typed& other) {
                        return other.project && kFields[other.field].date && !other.text.empty() &&
                               (other.item == S1 || other.item == S2);
                    });
                };
                if (!onBoth && !typed.project && typed.dayAsSettled && !reading.end && typed.item == P &&
                    sceneTypedInProject()) {
                    // The earliest start and the latest end of the scenes, at a precision one
                    // of them gives there.
                    const std::int64_t bound = isEnd ? std::max(after[S1].end, after[S2].end)
                                                     : std::min(after[S1].start, after[S2].start);
                    const int scenes[] = {S1, S2};
                    const bool atScenes = std::any_of(std::begin(scenes), std::end(scenes), [&](int scene) {
                        const ItemState& at = after[scene];
                        return isEnd ? at.hasEnd && at.end == bound && post.end == bound &&
                                           post.endPrecision == at.endPrecision
                                     : at.start == bound && post.start == bound &&
                                           post.startPrecision == at.startPrecision;
                    });
                    const auto shown = Read(itemText);
                    onBoth = atScenes && shown && !shown->end && shown->date.Days() == ShownDay(post, isEnd);
                }
                if (onBoth && reading.end) {
                    Typed asEnd = typed;
                    asEnd.precisionWas = reading.end->precision;
                    onBoth = post.hasEnd && EventHolds(asEnd, *reading.end, post.end, post.endPrecision, true);
                }
                if (typed.project)
                    keptWhereTyped = itemText == typed.text;
                else
                    keptWhereTyped = EventHolds(typed, reading.date, isEnd ? post.end : post.start,
                                                isEnd ? post.endPrecision : post.startPrecision, isEnd);
                what = std::string(typed.moved ? "the move of " : "the text \"" + typed.text + "\" in ") +
                       kFields[typed.field].key + " typed in the " + (typed.project ? "project" : "timeline") +
                       " in round " + std::to_string(typed.round) + " (" +
                       Moment(MomentOf(reading.date.Days(), reading.date.minutes), reading.date.precision) + ")";
            }
            // A date on both sides whose row is still named is not settled: the pair may yet
            // take it (an item's start, say, while the ends differ), so it is still the user's.
            // A date row the run settled is, though its item stays in conflict over another row:
            // dates are taken apart from the item's other fields.
            const bool rowSettled = post.rows.count(row) && post.rows.at(row) == 7 && !refused.count(typed.item);
            if (onBoth && named && kFields[typed.field].date && !rowSettled) {
                still.push_back(typed);
                continue;
            }
            if (onBoth)
                continue;
            if (!named || !keptWhereTyped)
                Fail(std::string("2 (every text typed since the last sync is afterwards on both sides at its precision "
                                 "and time of day, or its row is named, and it is never replaced)"),
                     kTitles[typed.item] + std::string(": ") + what + (named ? " was replaced" : " is named nowhere"),
                     before, after);
            still.push_back(typed);
        }
        pending = std::move(still);
    }

    // Rule 3: events the sync moved that nobody typed a date of.
    void CheckMovedAlong(const Snapshot& start, const Snapshot& before, const Snapshot& after, std::set<int> typedItems)
    {
        for (int item = 0; item < kItemCount; ++item) {
            for (int field : {kWhen, kUntil}) {
                if (start[item].text[field] != before[item].text[field] && !before[item].text[field].empty())
                    typedItems.insert(item);
            }
        }
        // A chapter holds its scenes: one given a date may resize it.
        if (typedItems.count(S1) || typedItems.count(S2))
            typedItems.insert(P);
        for (int item = 0; item < kItemCount; ++item) {
            const ItemState& pre = before[item];
            const ItemState& post = after[item];
            if (typedItems.count(item) || (pre.start == post.start && pre.end == post.end))
                continue;
            const auto fail = [&](const std::string& what) {
                Fail("3 (an event moved along keeps its length, its own time of day and its precision)",
                     std::string(kTitles[item]) + " " + what, before, after);
            };
            // A month's length is counted in months and a year's in years: May is a month, as April was.
            const auto length = [this](const ItemState& state) -> std::int64_t {
                const int precision = std::max(state.startPrecision, state.endPrecision);
                if (precision > ZLDatePrecisionMonth)
                    return state.end - state.start;
                const Date from = DateOfDays(DaysOf(state.start), precision);
                const Date to = DateOfDays(DaysOf(state.end), precision);
                return (to.year - from.year) * 12 + (to.month - from.month);
            };
            if (length(post) != length(pre) || post.hasEnd != pre.hasEnd)
                fail("changed its length");
            const bool byChaptersTime = (item == S1 || item == S2) && moverTime &&
                                        pre.startPrecision >= ZLDatePrecisionHour &&
                                        post.start - pre.start == *moverTime;
            if (TimeOfDay(post.start) != TimeOfDay(pre.start) && !byChaptersTime)
                fail("changed its time of day");
            if (post.startPrecision != pre.startPrecision || post.endPrecision != pre.endPrecision)
                fail("changed its precision");
            // A scene moved with its chapter, the chapter given a day: by the chapter's days.
            if ((item == S1 || item == S2) && moverDays) {
                if ((post.start - pre.start) != *moverDays * dayLength)
                    fail("moved by another span than its chapter's " + std::to_string(*moverDays) + " days");
            }
        }
    }

    // Rule 4.
    void CheckEntities(const Snapshot& before, const Snapshot& after)
    {
        std::map<std::string, std::string> seen;
        for (const auto& [id, entity] : document->GetTimeline()->GetEntities()) {
            const std::string key = std::to_string(reinterpret_cast<std::uintptr_t>(entity->GetEntityType())) + "/" +
                                    Folded(entity->GetName());
            const auto found = seen.find(key);
            if (found != seen.end() && found->second != entity->GetName())
                Fail("4 (no two entities of one type have names that differ only in letter case)",
                     "\"" + found->second + "\" and \"" + entity->GetName() + "\"", before, after);
            seen[key] = entity->GetName();
        }
    }

    ZellFuzz::Bytes& bytes;
    std::string eventIds[kItemCount];
    std::vector<Typed> pending;
    std::string synced[kItemCount][4];
    // The events' dates as the last sync that settled each row left them.
    ItemState settledAt[kItemCount][4];
    std::vector<std::pair<int, std::string>> sameOnBoth;
    std::optional<std::int64_t> moverDays;
    // The span from the chapter's start to a time typed for it.
    std::optional<std::int64_t> moverTime;
    bool dateFields = false, choseSide = false;
    int flags = 0, round = 0, run = 0;
};

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kFiles = ZellFuzz::MakeSyncFiles("zell-sync-typed-dates-fuzz", "typed.zelltemplate");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return ZellFuzz::RunSyncInput<Run, KnownCase>(data, size);
}
