// Tags on events and the timeline's list of tags in use. Events compare tags ignoring case;
// the list keeps one spelling per tag, which new uses take over, and loses an entry (by its
// exact text) once no event has the tag any more.

#include "Model/ZLTimeline.h"

#include <algorithm>

#include "Library/FMStringUtilities.h"
#include "Model/ZLEvent.h"

using FMLibrary::Guid;

namespace {

bool AnyEventHasTag(const ZLTimeline& timeline, const std::string& tag)
{
    const auto& events = timeline.GetEvents();
    return std::any_of(events.begin(), events.end(), [&](const auto& entry) { return entry.second->HasTag(tag); });
}

const std::string* ListedTag(const ZLTimeline& timeline, const std::string& text)
{
    for (const std::string& tag : timeline.GetTags()) {
        if (FMLibrary::EqualsIgnoreCase(tag, text))
            return &tag;
    }
    return nullptr;
}

}  // namespace

std::string ZLTimeline::FindTag(const std::string& text) const
{
    const std::string* listed = ListedTag(*this, text);
    return listed ? *listed : text;
}

void ZLTimeline::AddTagToEvent(const Guid& eventId, const std::string& tag)
{
    ZLEvent* event = GetEvent(eventId);
    if (!event)
        return;
    // Copied: appending to the list may move its entries.
    std::string spelling = tag;
    if (const std::string* listed = ListedTag(*this, tag))
        spelling = *listed;
    else
        ZLTimeline_Auto::AddTag(tag);
    if (!event->HasTag(spelling))
        event->AddTag(spelling);
}

void ZLTimeline::RemoveTagFromEvent(const Guid& eventId, const std::string& tag)
{
    ZLEvent* event = GetEvent(eventId);
    if (!event)
        return;
    // Copied: the text may be the event's own entry.
    const std::string text = tag;
    event->RemoveTag(text);
    if (!AnyEventHasTag(*this, text))
        ZLTimeline_Auto::RemoveTag(text);
}

void ZLTimeline::SetEventTags(const Guid& eventId, const std::vector<std::string>& tags)
{
    ZLEvent* event = GetEvent(eventId);
    if (!event)
        return;
    // Both copied: either list may be the event's own.
    const std::vector<std::string> former = event->GetTags();
    const std::vector<std::string> wanted = tags;
    for (const std::string& tag : former)
        event->RemoveTag(tag);
    for (const std::string& tag : wanted)
        AddTagToEvent(eventId, tag);
    for (const std::string& tag : former) {
        if (!AnyEventHasTag(*this, tag))
            ZLTimeline_Auto::RemoveTag(tag);
    }
}

void ZLTimeline::RemoveTagFromAllEvents(const std::string& tag)
{
    const std::string text = tag;
    for (const auto& [id, event] : GetEvents())
        event->RemoveTag(text);
    ZLTimeline_Auto::RemoveTag(text);
}

void ZLTimeline::RenameTag(const std::string& newTag, const std::string& oldTag)
{
    const std::string renamed = newTag;
    const std::string former = oldTag;
    for (const auto& [id, event] : GetEvents()) {
        if (!event->HasTag(former))
            continue;
        event->RemoveTag(former);
        event->AddTag(renamed);
    }
    ZLTimeline_Auto::RemoveTag(former);
    if (!ListedTag(*this, renamed))
        ZLTimeline_Auto::AddTag(renamed);
}
