#include "View/ZLTimelineUpdates.h"

#include <json/reader.h>
#include <json/writer.h>

#include <exception>
#include <memory>

using FMLibrary::Guid;

namespace {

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
    return static_cast<Json::Int64>(value);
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
    object["scope"] = scope + ": ";
    object["value"] = value;
    object["uniqueId"] = uniqueId;
}

void ZLEntityUpdates::MarkAll()
{
    nameChanged = colorChanged = iconChanged = relationshipsChanged = sortOrderChanged = true;
    startTimestampChanged = stopTimestampChanged = typeChanged = visibleAsColumnChanged = true;
    hasStartChanged = hasStopChanged = true;
}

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
    if (relationshipsChanged) {
        Json::Value updates(Json::objectValue);
        for (const auto& [eventId, role] : relationshipUpdates) {
            updates[eventId.ToString()] = role;
        }
        object["relUpdates"] = std::move(updates);
        object["relDeletes"] = GuidArray(relationshipDeletes);
    }
}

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

void ZLTimelineUpdates::Clear()
{
    // The texts and scalars stay: a name equal to the last one sent is no change.
    namePresent = false;
    entityUpdates.clear();
    entityDeletes.clear();
    eventUpdates.clear();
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
    object["_class"] = "ZLTimelineUpdates";
    if (namePresent) {
        object["name"] = name;
    }
    object["entityUpdates"] = RecordArray(entityUpdates);
    object["entityDeletes"] = GuidArray(entityDeletes);
    object["eventUpdates"] = RecordArray(eventUpdates);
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
    return writer.write(root);
#pragma GCC diagnostic pop
}

bool ZLParseJsonText(const std::string& text, Json::Value& parsed)
{
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    try {
        return reader->parse(text.data(), text.data() + text.size(), &parsed, &errors);
    } catch (const std::exception&) {
        return false;
    }
}
