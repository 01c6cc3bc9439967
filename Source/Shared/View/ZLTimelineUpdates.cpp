/*
 * Writes the changes collected for a timeline as the JSON message the page reads. There are two
 * paths with the same members: the ToJson methods build a tree of values, and the WriteCompact
 * methods append text directly. ToCompactJson and TakeCompactJsonBase64 combine them, writing the
 * entity and event records as text among the members of a given object; the second also uses the
 * records up. Display id changes are kept in a list of their own and join the event records only
 * on writing. A member added to one path must be added to the other, at its place in byte order.
 */
#include "View/ZLTimelineUpdates.h"

#include <json/reader.h>
#include <json/writer.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <string_view>
#include <utility>

#include "Library/FMStringUtilities.h"

using FMLibrary::Guid;

namespace {

// Takes any container of Guids. Starting from arrayValue makes an empty one come out as [] and not
// as null.
Json::Value GuidArray(const auto& guids)
{
    Json::Value array(Json::arrayValue);
    for (const Guid& guid : guids) {
        array.append(guid.ToString());
    }
    return array;
}

Json::Value TitledPaths(const std::vector<ZLTitledPath>& paths)
{
    Json::Value array(Json::arrayValue);
    for (const ZLTitledPath& entry : paths) {
        Json::Value object(Json::objectValue);
        object["title"] = entry.title;
        object["path"] = entry.path;
        array.append(std::move(object));
    }
    return array;
}

Json::Value LaneNodes(const std::vector<ZLLaneNode>& nodes)
{
    Json::Value array(Json::arrayValue);
    for (const ZLLaneNode& node : nodes) {
        Json::Value object(Json::objectValue);
        object["laneId"] = node.laneId.ToString();
        object["nodeId"] = node.nodeId.ToString();
        array.append(std::move(object));
    }
    return array;
}

Json::Value RecordArray(const auto& records)
{
    Json::Value array(Json::arrayValue);
    for (const auto& record : records) {
        Json::Value object(Json::objectValue);
        // A map's element has a "second" and a vector's record does not, so one function serves
        // both. The map's key is not written; the record has to carry its own id.
        if constexpr (requires { record.second; }) {
            record.second.ToJson(object);
        } else {
            record.ToJson(object);
        }
        array.append(std::move(object));
    }
    return array;
}

Json::Int64 AsInt64(std::int64_t value)
{
    // Json::Int64 may be a different 64-bit type from std::int64_t, such as long long against
    // long, and assigning the latter to a Json::Value would then be ambiguous.
    return static_cast<Json::Int64>(value);
}

// ---- Writing records straight ----
// A large message (an import, a paste, an open) is mostly event records: building each as a
// tree of JSON values and then writing the tree cost far more than writing them. The bytes
// are the library's compact writer's: members in byte order of their names, numbers and
// escapes as it writes them (a text with anything to escape goes through the library).

void AppendQuoted(std::string& out, std::string_view text)
{
    // The quick way is taken only when each byte lies from 0x20 to 0x7F and is neither a quote nor
    // a backslash. A single other byte, such as one of an accented letter in UTF-8, sends the
    // whole text through the library.
    const bool plain = std::none_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte >= 0x80 || c == '"' || c == '\\';
    });
    if (plain) {
        out += '"';
        out.append(text);
        out += '"';
        return;
    }
    // Built from a begin and an end pointer because a string_view need not end in a zero byte and
    // may hold one inside. The writer closes its text with a line feed, which would otherwise land
    // in the middle of the message.
    std::string written = ZLWriteCompactJson(Json::Value(text.data(), text.data() + text.size()));
    if (!written.empty() && written.back() == '\n') {
        written.pop_back();
    }
    out += written;
}

// A Guid's text has nothing to escape.
void AppendQuoted(std::string& out, const Guid& guid)
{
    out += '"';
    guid.AppendTo(out);
    out += '"';
}

// One object's members, which the caller names in byte order.
class CompactObject {
public:
    // The braces follow the object's lifetime, so a nested object must go out of scope before the
    // next member of the outer one is written.
    explicit CompactObject(std::string& out) : out(out) { out += '{'; }
    ~CompactObject() { out += '}'; }
    CompactObject(const CompactObject&) = delete;
    CompactObject& operator=(const CompactObject&) = delete;

    // A name from the data, escaped as needed.
    std::string& Key(std::string_view name)
    {
        // Writes the comma before each name but the first. The caller must append exactly one
        // value to the returned string, or the text is no longer JSON.
        if (!first) {
            out += ',';
        }
        first = false;
        AppendQuoted(out, name);
        out += ':';
        return out;
    }
    // A member name written in this file: plain ASCII letters, with nothing to escape, so it
    // goes in whole without being looked through (thousands of records, a dozen names each).
    template <std::size_t N>
    std::string& Key(const char (&name)[N])
    {
        // N counts the closing zero, so N - 1 letters are copied and a comma, two quotes and a
        // colon come on top: N + 3 in all. For "id", N is 3 and the longest text, ,"id":, fills
        // all 6 characters.
        char quoted[N + 3];
        std::size_t length = 0;
        if (!first) {
            quoted[length++] = ',';
        }
        first = false;
        quoted[length++] = '"';
        std::memcpy(quoted + length, name, N - 1);
        length += N - 1;
        quoted[length++] = '"';
        quoted[length++] = ':';
        out.append(quoted, length);
        return out;
    }
    // Name stays a template parameter so that a literal keeps its array type and picks the quick
    // Key. Passed on as a string_view it would be looked through for escapes each time.
    template <class Name>
    void Text(const Name& name, std::string_view value) { AppendQuoted(Key(name), value); }
    template <class Name>
    void Text(const Name& name, const Guid& value) { AppendQuoted(Key(name), value); }
    template <class Name>
    void Integer(const Name& name, std::int64_t value) { Key(name) += std::to_string(value); }
    // The library's own number formatting, so that a double reads the same here as in a tree
    // written by it.
    template <class Name>
    void Real(const Name& name, double value) { Key(name) += Json::valueToString(value); }
    template <class Name>
    void Boolean(const Name& name, bool value) { Key(name) += value ? "true" : "false"; }

private:
    std::string& out;
    bool first = true;
};

void AppendGuidArray(std::string& out, const auto& guids)
{
    out += '[';
    bool first = true;
    for (const Guid& guid : guids) {
        if (!first) {
            out += ',';
        }
        first = false;
        AppendQuoted(out, guid);
    }
    out += ']';
}

void AppendTitledPaths(std::string& out, const std::vector<ZLTitledPath>& paths)
{
    out += '[';
    for (size_t i = 0; i < paths.size(); ++i) {
        if (i > 0) {
            out += ',';
        }
        CompactObject object(out);
        // "path" comes before "title" by hand here; TitledPaths may set them in either order
        // because a Json::Value sorts its members itself.
        object.Text("path", paths[i].path);
        object.Text("title", paths[i].title);
    }
    out += ']';
}

void AppendRecordArray(std::string& out, const auto& records)
{
    out += '[';
    bool first = true;
    for (const auto& record : records) {
        if (!first) {
            out += ',';
        }
        first = false;
        if constexpr (requires { record.second; }) {
            record.second.WriteCompact(out);
        } else {
            record.WriteCompact(out);
        }
    }
    out += ']';
}

// The event records with the display-id-only entries among them, in Guid order. The step runs
// after each record with the record's place in the map.
template <class Records, class AfterRecord>
void AppendEventRecords(std::string& out, Records& records, const ZLTimelineUpdates& updates,
                        const AfterRecord& afterRecord)
{
    // Pointers into the display id list, which must not change until the loop ends. The step after
    // a record may remove event records, but not these entries.
    const auto displayIds = updates.DisplayIdUpdatesToWrite();
    out += '[';
    bool first = true;
    auto record = records.begin();
    auto displayId = displayIds.begin();
    while (record != records.end() || displayId != displayIds.end()) {
        if (!first) {
            out += ',';
        }
        first = false;
        // Merges two sorted sequences by taking the smaller front Guid: records 2 and 5 with a
        // display id entry 3 come out as 2, 3, 5. Once one side has run out, the other is written
        // to its end.
        if (displayId == displayIds.end() || (record != records.end() && record->first < (*displayId)->first)) {
            // The iterator moves on before the step runs, because the step may erase the written
            // record; erasing from a map leaves iterators to its other entries valid.
            const auto written = record++;
            written->second.WriteCompact(out);
            afterRecord(written);
        } else {
            (*displayId)->second.WriteCompact(out, (*displayId)->first);
            ++displayId;
        }
    }
    out += ']';
}

// The compact text of the object with the entity and event records written in.
template <class Records, class AfterRecord>
void AppendCompactMessage(std::string& out, const Json::Value& object, const ZLTimelineUpdates& updates,
                          Records& eventRecords, const AfterRecord& afterRecord)
{
    const char* const kEntities = "entityUpdates";
    const char* const kEvents = "eventUpdates";
    std::vector<std::string> names = object.getMemberNames();
    // Both record names are removed and added again, so each appears exactly once whether or not
    // the object already has it, and whatever value the object holds for it is passed over.
    names.erase(std::remove_if(names.begin(), names.end(),
                               [&](const std::string& name) { return name == kEntities || name == kEvents; }),
                names.end());
    names.emplace_back(kEntities);
    names.emplace_back(kEvents);
    std::sort(names.begin(), names.end());
    {
        // The inner block ends this object's life, so its closing brace is written before the
        // final line feed.
        CompactObject root(out);
        for (const std::string& name : names) {
            std::string& member = root.Key(name);
            if (name == kEntities) {
                AppendRecordArray(member, updates.entityUpdates);
            } else if (name == kEvents) {
                // The member is the output string itself, and the step may cut written text off
                // its front. Code on this path may only append, and must not remember a position
                // in the string.
                AppendEventRecords(member, eventRecords, updates, afterRecord);
            } else {
                std::string written = ZLWriteCompactJson(object[name]);
                if (!written.empty() && written.back() == '\n') {
                    written.pop_back();
                }
                member += written;
            }
        }
    }
    // Ends the message the way the library's compact writer ends its own.
    out += '\n';
}

// A long text held as pieces of about 64 KB, each a multiple of three bytes but the last: the
// allocator serves pieces of that size from the memory that written records gave back, where
// one growing text would be mapped afresh at every doubling, and the pieces' Base64 texts
// joined are the whole text's.
class TextPieces {
public:
    // Takes the text written so far, but for up to two bytes, once it makes a piece.
    void Take(std::string& out)
    {
        if (out.size() >= kPieceSize) {
            // Three bytes make four Base64 characters without padding, so a piece cut at a
            // multiple of three can be joined to the next. At 65537 bytes, 65535 are taken and 2
            // stay for the next piece.
            TakeWhole(out, out.size() - out.size() % 3);
        }
    }

    // Takes the rest of the text.
    void TakeRest(std::string& out) { TakeWhole(out, out.size()); }

    // The Base64 of the pieces, which go as they are encoded.
    std::string Base64()
    {
        std::string encoded;
        // Four characters for each started group of three bytes: a size of 4 gives (4 + 2) / 3 * 4
        // = 8. The division has to come first to round to whole groups.
        encoded.reserve((size + 2) / 3 * 4);
        for (std::string& piece : pieces) {
            encoded += FMLibrary::Base64Encode(piece);
            // Swapping with an empty string gives the memory back, which clear() need not do, so
            // the text and its encoding are not both held whole. The pieces are spent afterwards,
            // so this can be called only once.
            std::string().swap(piece);
        }
        return encoded;
    }

private:
    static constexpr std::size_t kPieceSize = 64 * 1024;

    void TakeWhole(std::string& out, std::size_t length)
    {
        // Copies the front of the text into a piece and leaves the remainder at the start of out,
        // where writing goes on.
        pieces.emplace_back(out, 0, length);
        out.erase(0, length);
        size += length;
    }

    std::vector<std::string> pieces;
    std::size_t size = 0;
};

Json::Value EventRecordArray(const ZLTimelineUpdates& updates)
{
    const auto displayIds = updates.DisplayIdUpdatesToWrite();
    // Without display id entries the records are used as they are, which saves the copy of the
    // whole map below.
    if (displayIds.empty()) {
        return RecordArray(updates.eventUpdates);
    }
    std::map<Guid, ZLEventUpdates> merged = updates.eventUpdates;
    for (const auto* entry : displayIds) {
        // An event with a record of its own gets the display id fields added to it, while any
        // other gets a new record with just these. The id is set because a new record does not
        // know its key.
        ZLEventUpdates& record = merged[entry->first];
        record.id = entry->first;
        // MoveInto empties its source, and the updates are const here, so it works on a copy.
        ZLDisplayIdUpdates copy = entry->second;
        copy.MoveInto(record);
    }
    return RecordArray(merged);
}

// Orders display id entries (or pointers to them) by Guid, keeping of each event's entries
// the last.
template <typename Entry, typename GuidOf>
void SortKeepingLast(std::vector<Entry>& entries, GuidOf guidOf)
{
    // The sort must be stable: entries of one event then stay in the order they were added, and
    // the last of each run is the newest. A1, B1, A2 becomes A1, A2, B1, and the loop keeps A2 and
    // B1.
    std::stable_sort(entries.begin(), entries.end(),
                     [&guidOf](const Entry& a, const Entry& b) { return guidOf(a) < guidOf(b); });
    std::size_t kept = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i + 1 < entries.size() && guidOf(entries[i + 1]) == guidOf(entries[i])) {
            continue;
        }
        // Skips moving an entry onto itself, which could lose its contents.
        if (kept != i) {
            entries[kept] = std::move(entries[i]);
        }
        ++kept;
    }
    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(kept), entries.end());
}

// A map keyed by Guid as an object: its members follow the texts of the Guids.
template <typename Value, typename Append>
void AppendGuidKeyedObject(std::string& out, const std::map<Guid, Value>& map, Append append)
{
    // The order of Guids need not be that of their texts, and a Json::Value orders its members by
    // text, so the texts are sorted here. The values are only pointed at, since the map outlives
    // the list.
    std::vector<std::pair<std::string, const Value*>> members;
    members.reserve(map.size());
    for (const auto& [id, value] : map) {
        members.emplace_back(id.ToString(), &value);
    }
    std::sort(members.begin(), members.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    CompactObject object(out);
    for (const auto& [name, value] : members) {
        append(object.Key(name), *value);
    }
}

}

void ZLRelationshipUpdates::ToJson(Json::Value& object) const
{
    object["_class"] = "ZLRelationshipUpdates";
    object["entityId"] = entityId.ToString();
    object["entityName"] = entityName;
    object["role"] = role;
    object["icon"] = icon;
    object["color"] = color;
    object["age"] = age;
    object["shortAge"] = shortAge;
    object["percent"] = static_cast<double>(percent);
}

void ZLRelationshipUpdates::WriteCompact(std::string& out) const
{
    // Members stand in byte order, not in ToJson's: "_class" is first because "_" (0x5F) comes
    // before the small letters (from 0x61). The same holds for the other WriteCompact methods.
    CompactObject object(out);
    object.Text("_class", "ZLRelationshipUpdates");
    object.Text("age", age);
    object.Text("color", color);
    object.Text("entityId", entityId);
    object.Text("entityName", entityName);
    object.Text("icon", icon);
    // The same conversion to double as in ToJson, so that both paths print the same digits.
    object.Real("percent", static_cast<double>(percent));
    object.Text("role", role);
    object.Text("shortAge", shortAge);
}

void ZLBookmarkUpdates::ToJson(Json::Value& object) const
{
    object["_class"] = "ZLBookmarkUpdates";
    object["id"] = id.ToString();
    object["name"] = name;
    object["timestamp"] = AsInt64(timestamp);
    object["scale"] = scale;
}

void ZLFilterUpdates::ToJson(Json::Value& object) const
{
    object["_class"] = "ZLFilterUpdates";
    object["logic"] = logic;
    object["negate"] = negate;
    // The page gets the scope with its separator attached: "Title" goes out as "Title: ".
    object["scope"] = scope + ": ";
    object["value"] = value;
    object["uniqueId"] = uniqueId;
}

// Makes the next write carry the whole entity. A new change flag has to be set here too, or such a
// full record leaves its member out.
void ZLEntityUpdates::MarkAll()
{
    nameChanged = colorChanged = iconChanged = relationshipsChanged = sortOrderChanged = true;
    startTimestampChanged = stopTimestampChanged = typeChanged = visibleAsColumnChanged = true;
    hasStartChanged = hasStopChanged = true;
}

// Only the class and the id are written unconditionally. A member left out means no change, which
// differs from one sent with an empty value.
void ZLEntityUpdates::ToJson(Json::Value& object) const
{
    object["_class"] = "ZLEntityUpdates";
    object["id"] = id;
    if (nameChanged) {
        object["name"] = name;
    }
    if (colorChanged) {
        object["color"] = color;
    }
    if (iconChanged) {
        object["icon"] = icon;
    }
    if (visibleAsColumnChanged) {
        object["visibleAsColumn"] = visibleAsColumn;
    }
    if (sortOrderChanged) {
        object["sortOrder"] = sortOrder;
    }
    if (startTimestampChanged) {
        object["startTS"] = AsInt64(startTimestamp);
    }
    if (stopTimestampChanged) {
        object["stopTS"] = AsInt64(stopTimestamp);
    }
    if (hasStartChanged) {
        object["hasStart"] = hasStart;
    }
    if (hasStopChanged) {
        object["hasStop"] = hasStop;
    }
    if (typeChanged) {
        object["type"] = typeName;
    }
    // One flag covers both the roles by event and the removed events, and each is sent even when
    // empty, as {} and [].
    if (relationshipsChanged) {
        Json::Value updates(Json::objectValue);
        for (const auto& [eventId, role] : relationshipUpdates) {
            updates[eventId.ToString()] = role;
        }
        object["relUpdates"] = std::move(updates);
        object["relDeletes"] = GuidArray(relationshipDeletes);
    }
}

void ZLEntityUpdates::WriteCompact(std::string& out) const
{
    CompactObject object(out);
    object.Text("_class", "ZLEntityUpdates");
    if (colorChanged) {
        object.Text("color", color);
    }
    if (hasStartChanged) {
        object.Boolean("hasStart", hasStart);
    }
    if (hasStopChanged) {
        object.Boolean("hasStop", hasStop);
    }
    if (iconChanged) {
        object.Text("icon", icon);
    }
    object.Text("id", id);
    if (nameChanged) {
        object.Text("name", name);
    }
    if (relationshipsChanged) {
        // "relDeletes" goes ahead of "relUpdates" because "D" sorts before "U".
        AppendGuidArray(object.Key("relDeletes"), relationshipDeletes);
        AppendGuidKeyedObject(object.Key("relUpdates"), relationshipUpdates,
                              [](std::string& out, const std::string& role) { AppendQuoted(out, role); });
    }
    if (sortOrderChanged) {
        object.Integer("sortOrder", sortOrder);
    }
    if (startTimestampChanged) {
        // "startTS" stands between "sortOrder" and "stopTS": the second letters differ in the
        // first case, the third letters in the second.
        object.Integer("startTS", startTimestamp);
    }
    if (stopTimestampChanged) {
        object.Integer("stopTS", stopTimestamp);
    }
    if (typeChanged) {
        object.Text("type", typeName);
    }
    if (visibleAsColumnChanged) {
        object.Boolean("visibleAsColumn", visibleAsColumn);
    }
}

// As for entities, each change flag of an event has to be listed here for a full record to be
// complete.
void ZLEventUpdates::MarkAll()
{
    titleChanged = displayIdChanged = startTimestampChanged = endTimestampChanged = true;
    maxScaleChanged = dateStringChanged = durationStringChanged = valuesChanged = true;
    colorChanged = priorityChanged = childrenChanged = filterResultChanged = fadedChanged = true;
    imageChanged = attachmentsChanged = linksChanged = tagsChanged = dependenciesChanged = true;
    relationshipsChanged = true;
}

void ZLEventUpdates::ToJson(Json::Value& object) const
{
    object["_class"] = "ZLEventUpdates";
    object["id"] = id.ToString();
    if (titleChanged) {
        object["title"] = title;
    }
    if (displayIdChanged) {
        object["displayId"] = displayId;
    }
    if (startTimestampChanged) {
        object["startTS"] = AsInt64(startTimestamp);
    }
    if (endTimestampChanged) {
        object["endTS"] = AsInt64(endTimestamp);
    }
    // The precision has no flag here and goes out with either timestamp. The compact writer
    // repeats this condition.
    if (startTimestampChanged || endTimestampChanged) {
        object["precision"] = precision;
    }
    if (dateStringChanged) {
        object["dateString"] = dateString;
    }
    if (durationStringChanged) {
        object["durationString"] = durationString;
    }
    if (colorChanged) {
        object["color"] = color;
    }
    if (priorityChanged) {
        object["priority"] = priority;
    }
    if (maxScaleChanged) {
        object["maxScale"] = maxScale;
    }
    if (filterResultChanged) {
        object["filterResult"] = filterResult;
    }
    if (fadedChanged) {
        object["isFaded"] = faded;
    }
    // A single flag stands for both image paths, so they are always sent together.
    if (imageChanged) {
        object["fullImagePath"] = fullImagePath;
        object["imagePath"] = imagePath;
    }
    if (valuesChanged) {
        Json::Value values(Json::objectValue);
        for (const auto& [name, text] : valueUpdates) {
            values[name] = text;
        }
        object["valueUpdates"] = std::move(values);
    }
    if (attachmentsChanged) {
        object["attachments"] = TitledPaths(attachments);
    }
    if (linksChanged) {
        object["links"] = TitledPaths(links);
    }
    if (tagsChanged) {
        Json::Value array(Json::arrayValue);
        for (const std::string& tag : tags) {
            array.append(tag);
        }
        object["tags"] = std::move(array);
    }
    if (dependenciesChanged) {
        // Maps each predecessor's id to its addToEnd flag. The successors share the change flag,
        // so the page gets both directions of an event's dependencies at once.
        Json::Value predecessors(Json::objectValue);
        for (const auto& [predecessorId, addToEnd] : dependencies) {
            predecessors[predecessorId.ToString()] = addToEnd;
        }
        object["dependencies"] = std::move(predecessors);
        object["successors"] = GuidArray(successors);
    }
    if (childrenChanged) {
        object["childUpdates"] = RecordArray(childUpdates);
        object["childDeletes"] = GuidArray(childDeletes);
    }
    if (relationshipsChanged) {
        object["relationships"] = RecordArray(relationships);
    }
}

void ZLEventUpdates::WriteCompact(std::string& out) const
{
    CompactObject object(out);
    object.Text("_class", "ZLEventUpdates");
    if (attachmentsChanged) {
        AppendTitledPaths(object.Key("attachments"), attachments);
    }
    if (childrenChanged) {
        AppendGuidArray(object.Key("childDeletes"), childDeletes);
        AppendRecordArray(object.Key("childUpdates"), childUpdates);
    }
    if (colorChanged) {
        object.Text("color", color);
    }
    if (dateStringChanged) {
        object.Text("dateString", dateString);
    }
    if (dependenciesChanged) {
        AppendGuidKeyedObject(object.Key("dependencies"), dependencies,
                              [](std::string& out, bool addToEnd) { out += addToEnd ? "true" : "false"; });
    }
    if (displayIdChanged) {
        object.Text("displayId", displayId);
    }
    if (durationStringChanged) {
        object.Text("durationString", durationString);
    }
    if (endTimestampChanged) {
        object.Integer("endTS", endTimestamp);
    }
    if (filterResultChanged) {
        object.Integer("filterResult", filterResult);
    }
    // Byte order splits the pair of image paths: "fullImagePath" stands before "id", and
    // "imagePath" after it. The flag is therefore tested twice.
    if (imageChanged) {
        object.Text("fullImagePath", fullImagePath);
    }
    object.Text("id", id);
    if (imageChanged) {
        object.Text("imagePath", imagePath);
    }
    if (fadedChanged) {
        object.Boolean("isFaded", faded);
    }
    if (linksChanged) {
        AppendTitledPaths(object.Key("links"), links);
    }
    if (maxScaleChanged) {
        object.Real("maxScale", maxScale);
    }
    if (startTimestampChanged || endTimestampChanged) {
        object.Integer("precision", precision);
    }
    if (priorityChanged) {
        object.Integer("priority", priority);
    }
    if (relationshipsChanged) {
        AppendRecordArray(object.Key("relationships"), relationships);
    }
    if (startTimestampChanged) {
        object.Integer("startTS", startTimestamp);
    }
    // The second half of the dependency change, written apart because "successors" sorts after
    // "startTS".
    if (dependenciesChanged) {
        AppendGuidArray(object.Key("successors"), successors);
    }
    if (tagsChanged) {
        std::string& tagsOut = object.Key("tags");
        tagsOut += '[';
        for (size_t i = 0; i < tags.size(); ++i) {
            if (i > 0) {
                tagsOut += ',';
            }
            AppendQuoted(tagsOut, tags[i]);
        }
        tagsOut += ']';
    }
    if (titleChanged) {
        object.Text("title", title);
    }
    if (valuesChanged) {
        // These names come from the data, so they take the Key that escapes. They are written in
        // the order the container yields them, and the object closes at the end of this block.
        CompactObject values(object.Key("valueUpdates"));
        for (const auto& [name, text] : valueUpdates) {
            values.Text(name, text);
        }
    }
}

// Overwrites only the display id and the dependencies of the record and flags both as changed; its
// other fields and flags stay. The contents are moved out, so this entry is not to be written
// afterwards.
void ZLDisplayIdUpdates::MoveInto(ZLEventUpdates& record)
{
    record.displayId = std::move(displayId);
    record.displayIdChanged = true;
    record.dependencies = std::move(dependencies);
    record.successors = std::move(successors);
    record.dependenciesChanged = true;
}

void ZLDisplayIdUpdates::WriteCompact(std::string& out, const Guid& id) const
{
    // ZLEventUpdates::WriteCompact's members for these fields, in its order.
    CompactObject object(out);
    // Goes out under the event record's class name, so the page reads it as an event record in
    // which only these members changed.
    object.Text("_class", "ZLEventUpdates");
    AppendGuidKeyedObject(object.Key("dependencies"), dependencies,
                          [](std::string& out, bool addToEnd) { out += addToEnd ? "true" : "false"; });
    object.Text("displayId", displayId);
    object.Text("id", id);
    AppendGuidArray(object.Key("successors"), successors);
}

ZLDisplayIdUpdates& ZLTimelineUpdates::AddDisplayIdUpdate(const Guid& id)
{
    // Ids that arrive in rising order are appended and the list stays sorted without any work.
    // After 3 and 7, a 5 is appended as well, but the list is marked unsorted and put in order
    // when it is next needed.
    if (!displayIdUpdates.empty() && !(displayIdUpdates.back().first < id)) {
        if (displayIdUpdates.back().first == id) {
            // The same event twice in a row starts again from an empty entry, so nothing of the
            // earlier update is left over.
            displayIdUpdates.back().second = ZLDisplayIdUpdates();
            return displayIdUpdates.back().second;
        }
        displayIdUpdatesSorted = false;
    }
    // The reference points into a vector and holds only until the next entry is added or the list
    // is sorted.
    return displayIdUpdates.emplace_back(id, ZLDisplayIdUpdates()).second;
}

// The id by value: the entries move while they are sorted, and it may be one of theirs.
void ZLTimelineUpdates::TakeDisplayIdUpdate(Guid id, ZLEventUpdates* record)
{
    if (displayIdUpdates.empty()) {
        return;
    }
    // The binary search below needs rising Guids with one entry each. Sorting is put off until
    // here, so a run of additions costs at most one sort.
    if (!displayIdUpdatesSorted) {
        SortKeepingLast(displayIdUpdates, [](const auto& entry) -> const Guid& { return entry.first; });
        displayIdUpdatesSorted = true;
    }
    auto found = std::lower_bound(displayIdUpdates.begin(), displayIdUpdates.end(), id,
                                  [](const auto& entry, const Guid& key) { return entry.first < key; });
    if (found == displayIdUpdates.end() || found->first != id || found->second.taken) {
        return;
    }
    // A null record means that the update is only dropped, not handed over.
    if (record) {
        found->second.MoveInto(*record);
    }
    // The entry is emptied and marked instead of erased, which would shift all entries after it.
    // An update added later for the same event makes a fresh entry that wins over this one.
    found->second = ZLDisplayIdUpdates();
    found->second.taken = true;
}

std::vector<const std::pair<Guid, ZLDisplayIdUpdates>*> ZLTimelineUpdates::DisplayIdUpdatesToWrite() const
{
    std::vector<const std::pair<Guid, ZLDisplayIdUpdates>*> entries;
    entries.reserve(displayIdUpdates.size());
    for (const auto& entry : displayIdUpdates) {
        entries.push_back(&entry);
    }
    // The method is const, so the pointers are sorted and thinned out while the list itself stays
    // as it was. They hold only until the list changes.
    if (!displayIdUpdatesSorted) {
        SortKeepingLast(entries, [](const auto* entry) -> const Guid& { return entry->first; });
    }
    // A taken entry has already gone into a record or been dropped, so writing it would send the
    // event again.
    std::erase_if(entries, [](const auto* entry) { return entry->second.taken; });
    return entries;
}

void ZLTimelineUpdates::Clear()
{
    // The texts and scalars stay: a name equal to the last one sent is no change.
    namePresent = false;
    entityUpdates.clear();
    entityDeletes.clear();
    eventUpdates.clear();
    displayIdUpdates.clear();
    // An empty list counts as sorted; left false, this would cost the next run of rising ids a
    // needless sort.
    displayIdUpdatesSorted = true;
    eventDeletes.clear();
    lanes.clear();
    showMoreNodes.clear();
    expandedParents.clear();
    selectedEvents.clear();
    bookmarks.clear();
    bookmarksChanged = false;
    filters.clear();
    filtersChanged = false;
    calendarPresent = false;
    timelineTypePresent = false;
    startPixelPresent = false;
    unitScalePresent = false;
    positiveOnlyPresent = false;
    minUnitScalePresent = false;
    maxUnitScalePresent = false;
    laneTypeNamePresent = false;
    columnTypeNamePresent = false;
}

void ZLTimelineUpdates::ToJson(Json::Value& object) const
{
    ToJsonWithoutRecords(object);
    // Replaces the straight writing of ToCompactJson with trees, and merges display id changes
    // into the event records on the way.
    object["entityUpdates"] = RecordArray(entityUpdates);
    object["eventUpdates"] = EventRecordArray(*this);
}

std::string ZLTimelineUpdates::ToCompactJson(const Json::Value& object) const
{
    std::string out;
    // Growing a message of thousands of records by doubling copies it again and again; but
    // a reservation far above what is written is a fresh mapping on every message, each of
    // its written pages faulted in anew. A few hundred bytes covers a typical record.
    out.reserve(256 * (1 + entityUpdates.size() + eventUpdates.size()) + 128 * displayIdUpdates.size());
    // The step after each record does nothing, so the updates stay whole and can be written again.
    AppendCompactMessage(out, object, *this, eventUpdates, [](auto) {});
    return out;
}

// Writes the same message as ToCompactJson but consumes the updates, so that the records and the
// finished text are not held in full side by side.
std::string ZLTimelineUpdates::TakeCompactJsonBase64(const Json::Value& object)
{
    TextPieces pieces;
    std::string out;
    AppendCompactMessage(out, object, *this, eventUpdates, [&](auto written) {
        // A record is released as soon as its text is written. Only then is a piece cut off, so
        // that its memory can come from what was just freed.
        eventUpdates.erase(written);
        pieces.Take(out);
    });
    pieces.TakeRest(out);
    // Must wait until the message is written, since the display id entries are read from here up
    // to the last event. It leaves the updates ready for the next round.
    Clear();
    return pieces.Base64();
}

// Deleted records, node lists and selected events are written even when empty, the lanes only when
// there are some, and the other members only when their flag is set.
void ZLTimelineUpdates::ToJsonWithoutRecords(Json::Value& object) const
{
    object["_class"] = "ZLTimelineUpdates";
    if (namePresent) {
        object["name"] = name;
    }
    object["entityDeletes"] = GuidArray(entityDeletes);
    object["eventDeletes"] = GuidArray(eventDeletes);
    if (!lanes.empty()) {
        Json::Value laneObject(Json::objectValue);
        for (const auto& [laneId, collapsed] : lanes) {
            laneObject[laneId.ToString()] = collapsed;
        }
        object["lanes"] = std::move(laneObject);
    }
    object["showMoreNodes"] = LaneNodes(showMoreNodes);
    object["expandedParents"] = LaneNodes(expandedParents);
    // The flag decides and not the number of bookmarks: after the last one is removed, an empty
    // array must still go out. The filters below work the same way.
    if (bookmarksChanged) {
        object["bookmarks"] = RecordArray(bookmarks);
    }
    if (filtersChanged) {
        object["filters"] = RecordArray(filters);
    }
    if (startPixelPresent) {
        object["startPixel"] = AsInt64(startPixel);
    }
    if (unitScalePresent) {
        object["unitScale"] = unitScale;
    }
    if (minUnitScalePresent) {
        object["minUnitScale"] = minUnitScale;
    }
    if (maxUnitScalePresent) {
        object["maxUnitScale"] = maxUnitScale;
    }
    if (positiveOnlyPresent) {
        object["positiveOnly"] = positiveOnly;
    }
    if (laneTypeNamePresent) {
        object["laneTypeName"] = laneTypeName;
    }
    if (columnTypeNamePresent) {
        object["columnTypeName"] = columnTypeName;
    }
    if (calendarPresent) {
        object["calendar"] = calendar;
    }
    if (timelineTypePresent) {
        object["timelineType"] = timelineType;
    }
    object["selectedEvents"] = GuidArray(selectedEvents);
}

std::string ZLWriteCompactJson(const Json::Value& root)
{
    // The fast writer is the compact form the page has always read; its successor indents
    // differently and drops the final line feed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    Json::FastWriter writer;
    // The text ends with a line feed; callers that put it inside a larger message have to strip
    // it.
    return writer.write(root);
#pragma GCC diagnostic pop
}

bool ZLParseJsonText(const std::string& text, Json::Value& parsed)
{
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    // The reader reports most bad input through its result but throws for some, such as nesting
    // beyond its stack limit. Both come back as false, and the error text is not passed on.
    try {
        return reader->parse(text.data(), text.data() + text.size(), &parsed, &errors);
    } catch (const std::exception&) {
        return false;
    }
}
