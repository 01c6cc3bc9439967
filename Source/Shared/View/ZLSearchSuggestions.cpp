// Completions for condition terms and dependency fields.

#include "View/ZLSearchSuggestions.h"

#include <algorithm>
#include <limits>

#include "Library/FMStringUtilities.h"
#include "Model/Ranges/ZLRangeProperty.h"
#include "Model/Template/ZLEntityType.h"
#include "Model/Template/ZLRole.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/ZLEntity.h"
#include "Model/ZLEvent.h"
#include "Model/ZLProperty.h"
#include "Model/ZLTimeline.h"

namespace {

// A length above 2147483647 becomes that value instead of wrapping to a negative number.
std::int32_t ClampedLength(std::size_t length)
{
    return static_cast<std::int32_t>(std::min<std::size_t>(length, std::numeric_limits<std::int32_t>::max()));
}

// Sorts the candidates bytewise and moves the first one sharing the longest leading part with
// the typed text to the front (ties go to the earlier one). Answers that shared length.
std::size_t MoveBestToFront(std::vector<std::string>& candidates, const std::string& typed)
{
    std::sort(candidates.begin(), candidates.end());
    std::size_t best = 0;
    std::size_t bestScore = 0;
    // Only a strictly longer match replaces the best, so the earlier of two equals stays. For
    // empty typed text each score is 0 and the sorted order is left as it is.
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const std::size_t score = FMLibrary::CommonPrefix(candidates[i], typed).size();
        if (score > bestScore) {
            best = i;
            bestScore = score;
        }
    }
    // False only for an empty list, where stepping one past the best would leave the range.
    if (best < candidates.size()) {
        // Rotating lifts one entry out and keeps the others in order: for "Ti", {"Any", "Color",
        // "Entity", "Title"} becomes {"Title", "Any", "Color", "Entity"}.
        std::rotate(candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(best),
                    candidates.begin() + static_cast<std::ptrdiff_t>(best) + 1);
    }
    return bestScore;
}

// The selection covers what the user has not typed: "Title" with a score of 2 selects 3 bytes from
// 2. The score is the length of a common prefix, never more than the size of the candidate, so the
// subtraction cannot wrap.
ZLSearchCompletion CompletionOf(const std::string& best, std::size_t score)
{
    return {best, ClampedLength(score), ClampedLength(best.size() - score)};
}

}

std::vector<std::string> ZLSearchSuggestions::SuggestFieldNames(const std::string& typed, std::int32_t,
                                                                ZLSearchCompletion& completion) const
{
    // These four are offered even without a timeline or a meta template. Names are not made
    // unique, so two roles of the same name give two entries.
    std::vector<std::string> candidates{"Any", "Color", "Title", "Entity"};
    if (const ZLTemplate* meta = timeline ? timeline->GetMetaTemplate() : nullptr) {
        for (const auto& [id, property] : meta->GetProperties()) {
            candidates.push_back(property->GetName());
        }
        for (const auto& [id, rangeProperty] : meta->GetRangeProperties()) {
            candidates.push_back(rangeProperty->GetName());
        }
        for (const auto& [typeId, type] : meta->GetTypes()) {
            for (const auto& [roleId, role] : type->GetRoles()) {
                candidates.push_back(role->GetName());
            }
        }
    }
    std::size_t score = MoveBestToFront(candidates, typed);
    if (score < 1) {
        // Nothing shares even a first character: offer the field that matches anything.
        score = 0;
        // "Any" is among the fixed candidates, so the search succeeds and any + 1 is a valid end
        // for the rotation.
        const auto any = std::find(candidates.begin(), candidates.end(), "Any");
        std::rotate(candidates.begin(), any, any + 1);
    }
    // For the fallback the score is 0, and the whole of "Any" is selected, so the next key typed
    // replaces it.
    completion = CompletionOf(candidates.front(), score);
    return candidates;
}

std::vector<std::string> ZLSearchSuggestions::SuggestFieldValues(const std::string& typed, std::int32_t selectionStart,
                                                                 ZLSearchCompletion& completion,
                                                                 const std::string& fieldName) const
{
    if (fieldName == "Entity") {
        return SuggestEntityNames(typed, nullptr, selectionStart, completion);
    }
    if (const ZLTemplate* meta = timeline ? timeline->GetMetaTemplate() : nullptr) {
        // The first match wins, and a type's own name is tried before its roles. A role leads to
        // the entities of the type that holds it, not to those already in the role.
        for (const auto& [typeId, type] : meta->GetTypes()) {
            if (type->GetName() == fieldName) {
                return SuggestEntityNames(typed, type, selectionStart, completion);
            }
            for (const auto& [roleId, role] : type->GetRoles()) {
                if (role->GetName() == fieldName) {
                    return SuggestEntityNames(typed, type, selectionStart, completion);
                }
            }
        }
    }
    // A field without entity names leaves the text alone, with an empty selection at the caret.
    completion = {typed, selectionStart, 0};
    return {};
}

std::vector<std::string> ZLSearchSuggestions::SuggestEntityNames(const std::string& typed,
                                                                 const ZLEntityType* entityType, std::int32_t,
                                                                 ZLSearchCompletion& completion) const
{
    // "None" is sorted and matched like the names, and its presence guarantees that front() below
    // has an entry.
    std::vector<std::string> candidates{"None"};
    if (timeline) {
        for (const auto& [id, entity] : timeline->GetEntities()) {
            if (!entityType || entity->GetEntityType() == entityType) {
                candidates.push_back(entity->GetName());
            }
        }
    }
    const std::size_t score = MoveBestToFront(candidates, typed);
    // With nothing typed the completion stays empty, so the field is not filled with a name the
    // user never began; the list is still returned.
    completion = typed.empty() ? ZLSearchCompletion{} : CompletionOf(candidates.front(), score);
    return candidates;
}

std::vector<ZLEventSuggestion> ZLDependencySuggestions::SuggestEvents(const std::string& typed,
                                                                      std::int32_t selectionStart,
                                                                      ZLSearchCompletion& completion,
                                                                      const FMLibrary::Guid& editedEventId,
                                                                      const FMLibrary::Guid& rangePropertyId,
                                                                      bool forPredecessor) const
{
    // Set before the early return, so the field keeps its text when nothing is suggested as well.
    completion = {typed, selectionStart, 0};
    std::vector<ZLEventSuggestion> suggestions;
    if (typed.empty() || !timeline) {
        return suggestions;
    }
    for (const auto& [event, score] : timeline->SearchEventsByTitle(typed)) {
        const FMLibrary::Guid& candidateId = event->GetId();
        if (!editedEventId.IsNull()) {
            // The predecessor goes first in CanAddDependency: a candidate for the predecessor
            // field stands before the edited event, one for the successor field after it.
            const bool allowed = forPredecessor
                                     ? timeline->CanAddDependency(candidateId, editedEventId, rangePropertyId)
                                     : timeline->CanAddDependency(editedEventId, candidateId, rangePropertyId);
            if (!allowed) {
                continue;
            }
        }
        suggestions.push_back({event->GetDisplayId() + ". " + event->GetTitle(), candidateId, score});
        // Counted after the dependency check, so refused events do not use up places: with two of
        // the first eight refused, the other six are still offered.
        if (suggestions.size() == kMaximumSuggestions) {
            break;
        }
    }
    return suggestions;
}
