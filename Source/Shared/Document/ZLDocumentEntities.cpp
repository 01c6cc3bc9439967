// The page's edits of entities (names, notes, colours, the ties of their lifespans, creation
// and deletion) and of bookmarks. Each runs in one event group; the timeline's operations
// register the undo items.

#include "Document/ZLDocument.h"

#include <map>

#include "Library/FMData.h"
#include "Library/FMStringUtilities.h"
#include "Model/Template/ZLEntityType.h"
#include "Model/ZLEntity.h"
#include "Model/ZLTimeline.h"
#include "View/ZLViewManager.h"

using FMLibrary::Guid;

namespace {

// Two step ids in one comma-separated string, handed whole to MarkSuggestionsComplete. Only the
// two edits that set an entity's start pass it; those that set its end or remove a tie mark
// nothing.
const char* const kLifespanSteps = "fiction_character_age,generic_person_age";
// Key of the timeline's UI state value that SortBookmarks writes: true for order by name, false
// for order by date.
const char* const kBookmarkSortByName = "BookmarkSortByName";

// The onboarding steps that making an entity of the type (by its exact name) completes.
std::string CreationSteps(const ZLEntity* entity)
{
    // Built once, on the first call. The lookup is exact and case-sensitive, so "Character" yields
    // two comma-separated steps while "character" or a renamed type yields an empty string, which
    // callers take as nothing to mark.
    static const std::map<std::string, std::string> steps = {
        {"Project", "pm_create_project"},
        {"Employee", "pm_add_employee"},
        {"Person", "generic_add_person"},
        {"Character", "fiction_add_character, screenplay_add_character"},
    };
    // A null entity is accepted, so callers can pass the result of GetEntity without testing it
    // first.
    const ZLEntityType* entityType = entity ? entity->GetEntityType() : nullptr;
    if (!entityType) {
        return {};
    }
    auto found = steps.find(entityType->GetName());
    return found == steps.end() ? std::string() : found->second;
}

}

// ---- Entity fields and ties ----

namespace {

// Runs the timeline step in one group, tells the entity manager at once, then marks the
// onboarding steps, if any.
template <class Step>
void EditEntity(ZLDocument& document, const Step& step, const char* steps = nullptr)
{
    // Opened before anything else and held until return, so the step, the entity manager's update
    // and the onboarding marks all fall inside it. When AddEntity or AddEntityForType calls a
    // setter, this group opens while the caller's own is still open.
    auto group = document.OpenEventGroup();
    ZLTimeline* timeline = document.GetTimeline();
    if (!timeline) {
        return;
    }
    step(*timeline);
    // Comes after the step so that the update follows the changed data. The step reports no
    // result, so this runs even when the timeline found nothing to change.
    document.ManageEntitiesDataUpdateRequired();
    if (steps) {
        document.MarkSuggestionsComplete(steps);
    }
}

}

void ZLDocument::SetEntityName(const std::string& entityId, const std::string& name)
{
    // The lambda captures its arguments by reference, which holds because EditEntity runs it
    // before returning and never stores it. The other setters rely on the same.
    EditEntity(*this, [&](ZLTimeline& timeline) { timeline.SetEntityName(Guid(entityId), name); });
}

void ZLDocument::SetEntityNotes(const std::string& entityId, const std::string& notes)
{
    EditEntity(*this, [&](ZLTimeline& timeline) { timeline.SetEntityNotes(Guid(entityId), notes); });
}

void ZLDocument::SetEntityColor(const std::string& entityId, const std::string& color)
{
    EditEntity(*this, [&](ZLTimeline& timeline) { timeline.SetEntityColor(Guid(entityId), color); });
}

void ZLDocument::SetEntityCreateEvent(const std::string& entityId, const std::string& eventId,
                                      const std::string& offsetText, bool addToStart)
{
    EditEntity(
        *this,
        [&](ZLTimeline& timeline) {
            timeline.SetEntityCreateEvent(Guid(entityId), Guid(eventId), offsetText, addToStart);
        },
        kLifespanSteps);
}

void ZLDocument::SetEntityDestroyEvent(const std::string& entityId, const std::string& eventId,
                                       const std::string& offsetText, bool addToStart)
{
    EditEntity(*this, [&](ZLTimeline& timeline) {
        timeline.SetEntityDestroyEvent(Guid(entityId), Guid(eventId), offsetText, addToStart);
    });
}

void ZLDocument::RemoveEntityCreateEvent(const std::string& entityId)
{
    EditEntity(*this, [&](ZLTimeline& timeline) { timeline.RemoveEntityCreateEvent(Guid(entityId)); });
}

void ZLDocument::RemoveEntityDestroyEvent(const std::string& entityId)
{
    EditEntity(*this, [&](ZLTimeline& timeline) { timeline.RemoveEntityDestroyEvent(Guid(entityId)); });
}

void ZLDocument::SetEntityCreatePosition(const std::string& entityId, const std::string& positionText)
{
    EditEntity(
        *this, [&](ZLTimeline& timeline) { timeline.SetEntityCreatePosition(Guid(entityId), positionText); },
        kLifespanSteps);
}

void ZLDocument::SetEntityDestroyPosition(const std::string& entityId, const std::string& positionText)
{
    EditEntity(*this, [&](ZLTimeline& timeline) { timeline.SetEntityDestroyPosition(Guid(entityId), positionText); });
}

void ZLDocument::DeleteEntity(const std::string& entityId)
{
    EditEntity(*this, [&](ZLTimeline& timeline) { timeline.DeleteEntity(Guid(entityId)); });
}

// ---- New entities ----

void ZLDocument::AddEntity(const std::string& name, const std::string& entityTypeId, const std::string& notes,
                           const std::string& color, const std::string& createEventId,
                           const std::string& createOffset, bool createAddToStart, const std::string& createDate,
                           const std::string& destroyEventId, const std::string& destroyOffset,
                           bool destroyAddToStart, const std::string& destroyDate)
{
    auto group = OpenEventGroup();
    // A name already in use ends the call before anything is made. AddEntityForType makes the same
    // test; AddEntityInType leaves names to the timeline.
    if (!Timeline || Timeline->FindEntityByName(name)) {
        return;
    }
    // Null for a type id that names no entity type: then nothing is made and nothing undone.
    ZLEntity* entity = Timeline->CreateEntity(name, Guid(entityTypeId));
    if (!entity) {
        return;
    }
    // The id is copied out at once and everything after goes by it, not by the pointer, so the
    // later edits do not depend on the entity object staying where it was.
    const Guid id = entity->GetId();
    const std::string idText = id.ToString();
    // Notes and colour go straight to the timeline, since the group is already open here; the
    // lifespan ties below go through the document's setters, which also update the entity manager
    // and mark the lifespan steps.
    Timeline->SetEntityNotes(id, notes);
    Timeline->SetEntityColor(id, color);
    // An event outranks a date: with both given, the date is ignored. The date counts only when
    // the event id parses to a null Guid, and with neither the start is left unset.
    if (!Guid(createEventId).IsNull()) {
        SetEntityCreateEvent(idText, createEventId, createOffset, createAddToStart);
    } else if (!createDate.empty()) {
        SetEntityCreatePosition(idText, createDate);
    }
    // Decided apart from the start, so an entity may begin at an event and end at a date, or have
    // just one of the two.
    if (!Guid(destroyEventId).IsNull()) {
        SetEntityDestroyEvent(idText, destroyEventId, destroyOffset, destroyAddToStart);
    } else if (!destroyDate.empty()) {
        SetEntityDestroyPosition(idText, destroyDate);
    }
    // The entity is looked up afresh by id after the edits above; should it not be found,
    // CreationSteps returns an empty string and nothing is marked.
    const std::string steps = CreationSteps(Timeline->GetEntity(id));
    if (!steps.empty()) {
        MarkSuggestionsComplete(steps);
    }
}

void ZLDocument::AddEntityForType(const std::string& name, const std::string& entityTypeId,
                                  bool addToSelectedEvents, const std::string& roleId,
                                  const std::string& createEventId, const std::string& createOffset,
                                  bool addToStart, const std::string& createDate)
{
    auto group = OpenEventGroup();
    if (!Timeline || Timeline->FindEntityByName(name)) {
        return;
    }
    ZLEntity* entity = Timeline->CreateEntity(name, Guid(entityTypeId));
    if (!entity) {
        return;
    }
    const Guid id = entity->GetId();
    const std::string idText = id.ToString();
    // The new entity is tied to whichever events are selected at this moment, in the given role;
    // without a view manager there is no selection to read and the step is skipped.
    if (addToSelectedEvents && ViewManager) {
        AddRelationshipToEntity(FMLibrary::GuidsToString(ViewManager->GetSelectedEventIds()), idText, roleId, 1.0);
    }
    // Unlike AddEntity, this asks whether the event exists, not just whether the id is non-null.
    // An id of an event no longer in the timeline therefore falls through to the date.
    if (Timeline->GetEvent(Guid(createEventId))) {
        SetEntityCreateEvent(idText, createEventId, createOffset, addToStart);
    } else if (!createDate.empty()) {
        SetEntityCreatePosition(idText, createDate);
    }
    const std::string steps = CreationSteps(Timeline->GetEntity(id));
    if (!steps.empty()) {
        MarkSuggestionsComplete(steps);
    }
}

ZLEntity* ZLDocument::AddEntityInType(const std::string& name, const std::string& entityTypeId)
{
    auto group = OpenEventGroup();
    // A missing timeline and a refused creation both end in null, so callers must test the result
    // before using it.
    ZLEntity* entity = Timeline ? Timeline->CreateEntityInType(name, Guid(entityTypeId)) : nullptr;
    if (!entity) {
        return nullptr;
    }
    const std::string steps = CreationSteps(entity);
    if (!steps.empty()) {
        MarkSuggestionsComplete(steps);
    }
    return entity;
}

// ---- Bookmarks ----

void ZLDocument::AddBookmark(const std::string& name, std::int64_t timestamp, double unitScale)
{
    auto group = OpenEventGroup();
    if (Timeline) {
        Timeline->CreateBookmark(name, timestamp, unitScale);
    }
}

void ZLDocument::RenameBookmark(const std::string& bookmarkId, const std::string& name)
{
    auto group = OpenEventGroup();
    if (!Timeline) {
        return;
    }
    Timeline->RenameBookmark(Guid(bookmarkId), name);
    // Refreshed after the rename so that the views pick up the new name.
    if (ViewManager) {
        ViewManager->UpdateBookmarks();
    }
}

void ZLDocument::RemoveBookmark(const std::string& bookmarkId)
{
    auto group = OpenEventGroup();
    if (Timeline) {
        Timeline->DeleteBookmark(Guid(bookmarkId));
    }
}

namespace {

// Stores the chosen order and refreshes the views; it does not reorder the bookmarks itself. The
// flag must be written before UpdateBookmarks, or the views would refresh with the earlier choice.
void SortBookmarks(ZLTimeline* timeline, ZLViewManager* viewManager, bool byName)
{
    if (!timeline) {
        return;
    }
    timeline->SetUIStateValue(kBookmarkSortByName, FMLibrary::FMData(byName));
    if (viewManager) {
        viewManager->UpdateBookmarks();
    }
}

}

void ZLDocument::SortBookmarksByName()
{
    auto group = OpenEventGroup();
    SortBookmarks(Timeline.get(), ViewManager.get(), true);
}

void ZLDocument::SortBookmarksByDate()
{
    auto group = OpenEventGroup();
    SortBookmarks(Timeline.get(), ViewManager.get(), false);
}
