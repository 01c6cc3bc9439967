#pragma once

// The bridge operations the window calls for its page, its toolbar and its sync state, under
// their own names. The bridge gains them operation by operation; until one is there, its
// call here answers what a timeline without that state would (no text, no open sync
// project, nothing to wait for), so the window works with the operations that exist. Each
// wrapper goes once the bridge has them all.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Bridge/ZLBRGDocumentBridge.h"

namespace ZLMACBridgeCalls {

inline std::optional<std::string> Text(std::string text)
{
    return std::optional<std::string>(std::move(text));
}

inline std::optional<std::string> Text(std::optional<std::string> text)
{
    return text;
}

// One entry of the lane and add-entity menus.
struct LaneMenuEntry {
    std::string id;
    std::string name;
    bool selected = false;
};

#define ZLMAC_BRIDGE_TEXT(name)                                                                                       \
    template <class Bridge>                                                                                           \
    std::optional<std::string> name(Bridge& bridge)                                                                   \
    {                                                                                                                 \
        if constexpr (requires { bridge.name(); })                                                                    \
            return Text(bridge.name());                                                                               \
        else                                                                                                          \
            return std::nullopt;                                                                                      \
    }

#define ZLMAC_BRIDGE_VALUE(type, name, fallback)                                                                      \
    template <class Bridge>                                                                                           \
    type name(Bridge& bridge)                                                                                         \
    {                                                                                                                 \
        if constexpr (requires { bridge.name(); })                                                                    \
            return static_cast<type>(bridge.name());                                                                  \
        else                                                                                                          \
            return fallback;                                                                                          \
    }

#define ZLMAC_BRIDGE_ACTION(name)                                                                                     \
    template <class Bridge>                                                                                           \
    void name(Bridge& bridge)                                                                                         \
    {                                                                                                                 \
        if constexpr (requires { bridge.name(); })                                                                    \
            bridge.name();                                                                                            \
    }

ZLMAC_BRIDGE_TEXT(templateJsonForDisplay)
ZLMAC_BRIDGE_TEXT(entitiesByTypeJson)
ZLMAC_BRIDGE_TEXT(tagListJson)
ZLMAC_BRIDGE_TEXT(inspectorEventJson)
ZLMAC_BRIDGE_TEXT(syncFetchJsonTree)
ZLMAC_BRIDGE_TEXT(syncFetchJsonRemoteProgress)

ZLMAC_BRIDGE_VALUE(double, minUnitScaleAllowed, 0.0)
ZLMAC_BRIDGE_VALUE(double, maxUnitScaleAllowed, 0.0)
ZLMAC_BRIDGE_VALUE(bool, filterIsActive, false)
ZLMAC_BRIDGE_VALUE(double, inspectorWidth, 350.0)
ZLMAC_BRIDGE_VALUE(bool, inspectorIsOpen, true)
ZLMAC_BRIDGE_VALUE(bool, isRelationshipViewMode, false)
ZLMAC_BRIDGE_VALUE(bool, isRelationshipViewTreeFlattened, false)
ZLMAC_BRIDGE_VALUE(bool, shouldRelationshipViewShowOffsets, true)
ZLMAC_BRIDGE_VALUE(bool, isSyncProjectOpen, false)
ZLMAC_BRIDGE_VALUE(bool, areSyncSettingsConfigured, true)
// Without an open sync project nothing is waiting to reach it.
ZLMAC_BRIDGE_VALUE(bool, canCloseSyncProject, true)

ZLMAC_BRIDGE_ACTION(refreshSyncProject)
ZLMAC_BRIDGE_ACTION(updateEventDateStrings)
ZLMAC_BRIDGE_ACTION(importLinkedImagesForUpgrade)

// Filters, linked files and the web export.
ZLMAC_BRIDGE_VALUE(int, filterItemCount, 0)
ZLMAC_BRIDGE_TEXT(entireJsonStringForWebExport)
// Without the operation no link is turned into an attachment, and none was refused.
ZLMAC_BRIDGE_VALUE(bool, attachLocalExternallyLinkedFiles, true)
ZLMAC_BRIDGE_ACTION(downloadAndAttachRemoteImageFiles)

#undef ZLMAC_BRIDGE_TEXT
#undef ZLMAC_BRIDGE_VALUE
#undef ZLMAC_BRIDGE_ACTION

template <class Bridge>
std::vector<LaneMenuEntry> entityTypesForLaneMenu(Bridge& bridge)
{
    std::vector<LaneMenuEntry> entries;
    if constexpr (requires { bridge.entityTypesForLaneMenu(); }) {
        for (const auto& entry : bridge.entityTypesForLaneMenu())
            entries.push_back({std::string(entry.id), std::string(entry.name), static_cast<bool>(entry.selected)});
    }
    return entries;
}

// The platform's undo manager for the document: the bridge's wrapper over the core's stacks.
template <class Bridge>
std::shared_ptr<void> undoManager(Bridge& bridge)
{
    if constexpr (requires { bridge.undoManager(); })
        return bridge.undoManager();
    else
        return nullptr;
}

template <class Bridge>
std::vector<std::string> savedFilterNames(Bridge& bridge)
{
    std::vector<std::string> names;
    if constexpr (requires { bridge.savedFilterNames(); }) {
        for (const auto& name : bridge.savedFilterNames())
            names.push_back(std::string(name));
    }
    return names;
}

template <class Bridge>
void loadSavedFilter(Bridge& bridge, const std::string& name)
{
    if constexpr (requires { bridge.loadSavedFilter(name); })
        bridge.loadSavedFilter(name);
}

template <class Bridge>
void removeSavedFilter(Bridge& bridge, const std::string& name)
{
    if constexpr (requires { bridge.removeSavedFilter(name); })
        bridge.removeSavedFilter(name);
}

// The paths of the events' pictures, thumbnails and attachments the web export copies.
template <class Bridge>
std::vector<std::string> attachedFileListForWebExport(Bridge& bridge)
{
    std::vector<std::string> paths;
    if constexpr (requires { bridge.attachedFileListForWebExport(); }) {
        for (const auto& path : bridge.attachedFileListForWebExport())
            paths.push_back(std::string(path));
    }
    return paths;
}

// Whether the bridge has the operations a feature needs yet, for the tests of that feature.
template <class Bridge>
constexpr bool hasWebExport = requires(Bridge& bridge) { bridge.entireJsonStringForWebExport(); };
template <class Bridge>
constexpr bool hasLinkedFileImport = requires(Bridge& bridge) { bridge.attachLocalExternallyLinkedFiles(); };
template <class Bridge>
constexpr bool hasSavedFilters = requires(Bridge& bridge) { bridge.savedFilterNames(); };

// The export page's JSON for a skin, a text size in percent and whether collapsed lanes stay out.
template <class Bridge>
std::optional<std::string> entireJsonStringForExportUsingSkin_andTextSize_omitCollapsedLanes(
    Bridge& bridge, const std::string& skin, double textSize, bool omitCollapsed)
{
    if constexpr (requires { bridge.entireJsonStringForExportUsingSkin_andTextSize_omitCollapsedLanes(skin, textSize, omitCollapsed); })
        return Text(bridge.entireJsonStringForExportUsingSkin_andTextSize_omitCollapsedLanes(skin, textSize, omitCollapsed));
    else
        return std::nullopt;
}

// A date text as a timeline timestamp; none when it is not valid.
template <class Bridge>
std::optional<std::int64_t> timestampForPositionString(Bridge& bridge, const std::string& text)
{
    bool valid = false;
    std::int64_t timestamp = 0;
    if constexpr (requires { bridge.timestampForPositionString_stringIsValid(text, &valid); })
        timestamp = bridge.timestampForPositionString_stringIsValid(text, &valid);
    else if constexpr (requires { bridge.timestampForPositionString_stringIsValid(text, valid); })
        timestamp = bridge.timestampForPositionString_stringIsValid(text, valid);
    if (!valid)
        return std::nullopt;
    return timestamp;
}

}
