#pragma once

#include <json/value.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "Library/Guid.h"

// The records of one pending update message: what the page must change in its own picture
// of the timeline. Each record carries a changed flag per field; only marked fields are
// written, so an edit of one field sends that field and the ids around it.

using ZLGuidHashSet = std::unordered_set<FMLibrary::Guid>;

struct ZLTitledPath {
    std::string title;
    std::string path;
};

struct ZLLaneNode {
    FMLibrary::Guid laneId;
    FMLibrary::Guid nodeId;
};

struct ZLRelationshipUpdates {
    FMLibrary::Guid entityId;
    std::string entityName;
    std::string role;
    std::string icon;
    std::string color;
    std::string age;
    std::string shortAge;
    float percent = 0.0f;

    void ToJson(Json::Value& object) const;
    // Appends the bytes ZLWriteCompactJson gives for ToJson's object, without building it.
    void WriteCompact(std::string& out) const;
};

struct ZLBookmarkUpdates {
    FMLibrary::Guid id;
    std::string name;
    std::int64_t timestamp = 0;
    double scale = 0.0;

    void ToJson(Json::Value& object) const;
};

struct ZLFilterUpdates {
    std::string scope;
    std::string negate;
    std::string value;
    std::string logic;
    std::string uniqueId;

    void ToJson(Json::Value& object) const;
};

struct ZLEntityUpdates {
    std::string id;
    std::int32_t sortOrder = 0;
    std::string name;
    std::string color;
    std::string icon;
    std::string typeName;
    bool visibleAsColumn = false;
    bool hasStart = false;
    bool hasStop = false;
    std::int64_t startTimestamp = 0;
    std::int64_t stopTimestamp = 0;
    std::map<FMLibrary::Guid, std::string> relationshipUpdates;
    ZLGuidHashSet relationshipDeletes;

    bool nameChanged = false;
    bool colorChanged = false;
    bool iconChanged = false;
    // Covers both relationship fields.
    bool relationshipsChanged = false;
    bool sortOrderChanged = false;
    bool startTimestampChanged = false;
    bool stopTimestampChanged = false;
    bool typeChanged = false;
    bool visibleAsColumnChanged = false;
    bool hasStartChanged = false;
    bool hasStopChanged = false;

    void MarkAll();
    void ToJson(Json::Value& object) const;
    // Appends the bytes ZLWriteCompactJson gives for ToJson's object, without building it.
    void WriteCompact(std::string& out) const;
};

struct ZLEventUpdates {
    FMLibrary::Guid id;
    std::string displayId;
    std::string title;
    std::int64_t startTimestamp = 0;
    std::int64_t endTimestamp = 0;
    std::int32_t precision = 0;
    double maxScale = 0.0;
    std::string dateString;
    std::string durationString;
    std::map<std::string, std::string> valueUpdates;
    std::string color;
    std::int32_t priority = 0;
    // 2 passes, 1 only a descendant passes, 0 fails.
    std::int32_t filterResult = 0;
    bool faded = false;
    std::string imagePath;
    std::string fullImagePath;
    std::vector<ZLTitledPath> attachments;
    std::vector<ZLTitledPath> links;
    std::vector<std::string> tags;
    // Predecessor -> add-to-end.
    std::map<FMLibrary::Guid, bool> dependencies;
    std::vector<FMLibrary::Guid> successors;
    std::vector<ZLRelationshipUpdates> relationships;
    std::map<FMLibrary::Guid, ZLEventUpdates> childUpdates;
    ZLGuidHashSet childDeletes;

    bool titleChanged = false;
    bool displayIdChanged = false;
    bool startTimestampChanged = false;
    bool endTimestampChanged = false;
    bool maxScaleChanged = false;
    bool dateStringChanged = false;
    bool durationStringChanged = false;
    bool valuesChanged = false;
    bool colorChanged = false;
    bool priorityChanged = false;
    // Covers child updates and child deletes.
    bool childrenChanged = false;
    bool filterResultChanged = false;
    bool fadedChanged = false;
    // Covers both image paths.
    bool imageChanged = false;
    bool attachmentsChanged = false;
    bool linksChanged = false;
    bool tagsChanged = false;
    // Covers dependencies and successors.
    bool dependenciesChanged = false;
    bool relationshipsChanged = false;

    void MarkAll();
    void ToJson(Json::Value& object) const;
    // Appends the bytes ZLWriteCompactJson gives for ToJson's object, without building it.
    void WriteCompact(std::string& out) const;
};

// What the record of a top-level event holds when its display id alone changed and it had no
// record before: a renumbering changes thousands of ids at once, and these fields cost far less
// than a whole record each. Written exactly as that record, with the display id and the
// dependencies marked.
struct ZLDisplayIdUpdates {
    std::string displayId;
    // Predecessor -> add-to-end.
    std::map<FMLibrary::Guid, bool> dependencies;
    std::vector<FMLibrary::Guid> successors;
    // Handed to a record, or the event went: nothing of it is written.
    bool taken = false;

    // Gives the fields to the record and marks them, as that record would hold them.
    void MoveInto(ZLEventUpdates& record);
    void WriteCompact(std::string& out, const FMLibrary::Guid& id) const;
};

// The pending message. Scalars go out only while their present flag is set; the maps, sets
// and lists are written as they stand.
struct ZLTimelineUpdates {
    std::string name;
    bool namePresent = false;
    std::map<FMLibrary::Guid, ZLEntityUpdates> entityUpdates;
    std::set<FMLibrary::Guid> entityDeletes;
    // Top-level events only; children nest in their ancestors' records.
    std::map<FMLibrary::Guid, ZLEventUpdates> eventUpdates;
    // Top-level events whose display id alone changed, without an entry in eventUpdates; each
    // goes out among those records in Guid order. A list, not a map: a renumbering adds
    // thousands, in Guid order, and a list takes them without an allocation each. Added
    // through AddDisplayIdUpdate; where an event has more than one, the last holds.
    std::vector<std::pair<FMLibrary::Guid, ZLDisplayIdUpdates>> displayIdUpdates;
    bool displayIdUpdatesSorted = true;
    std::set<FMLibrary::Guid> eventDeletes;
    // Lane -> collapsed.
    std::map<FMLibrary::Guid, bool> lanes;
    std::vector<ZLLaneNode> showMoreNodes;
    std::vector<ZLLaneNode> expandedParents;
    std::vector<FMLibrary::Guid> selectedEvents;
    std::vector<ZLBookmarkUpdates> bookmarks;
    bool bookmarksChanged = false;
    std::vector<ZLFilterUpdates> filters;
    bool filtersChanged = false;
    // Kept across Clear, which drops only its flag: the calendar is asked for apart from
    // the message too.
    Json::Value calendar;
    bool calendarPresent = false;
    std::string timelineType;
    bool timelineTypePresent = false;
    std::int64_t startPixel = 0;
    bool startPixelPresent = false;
    double unitScale = 0.0;
    bool unitScalePresent = false;
    bool positiveOnly = false;
    bool positiveOnlyPresent = false;
    double minUnitScale = 0.0;
    bool minUnitScalePresent = false;
    double maxUnitScale = 0.0;
    bool maxUnitScalePresent = false;
    std::string laneTypeName;
    bool laneTypeNamePresent = false;
    std::string columnTypeName;
    bool columnTypeNamePresent = false;

    void Clear();
    // The event's display id entry, made empty when it has none.
    ZLDisplayIdUpdates& AddDisplayIdUpdate(const FMLibrary::Guid& id);
    // Hands the event's display id entry, if it has one, to the record (null: drops it).
    void TakeDisplayIdUpdate(FMLibrary::Guid id, ZLEventUpdates* record);
    // The entries still to write, one per event, in Guid order.
    std::vector<const std::pair<FMLibrary::Guid, ZLDisplayIdUpdates>*> DisplayIdUpdatesToWrite() const;
    void ToJson(Json::Value& object) const;
    // ToJson but for "entityUpdates" and "eventUpdates".
    void ToJsonWithoutRecords(Json::Value& object) const;
    // The compact text of an object filled by ToJsonWithoutRecords (and more members) with the
    // entity and event records written straight in: the bytes ZLWriteCompactJson gives after
    // ToJson, at a fraction of the cost for a large message.
    std::string ToCompactJson(const Json::Value& object) const;
    // The Base64 of ToCompactJson's text, then Clear. Each event record goes as soon as it is
    // written and the text is kept in pieces until it is encoded: a large message never holds
    // its records, its text and its Base64 all at once.
    std::string TakeCompactJsonBase64(const Json::Value& object);
};

// Compact JSON with a line feed at the end: the form of every text handed to the page.
std::string ZLWriteCompactJson(const Json::Value& root);

// Parses the page's text; false, with nothing thrown, for text that is no JSON.
bool ZLParseJsonText(const std::string& text, Json::Value& parsed);
