#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Library/Guid.h"

class ZLEntityType;
class ZLTimeline;

// What a text field shows after a completion: the text, with the untyped part selected.
struct ZLSearchCompletion {
    std::string text;
    std::int32_t selectionStart = 0;
    std::int32_t selectionLength = 0;
};

// An event proposed for a dependency field: "<display id>. <title>", its Guid and how well
// its title matched.
struct ZLEventSuggestion {
    std::string label;
    FMLibrary::Guid eventId;
    double score = 0;
};

// Completes the parts of a condition term ("Field: value") over one timeline: field names,
// and the entity names a field of an entity type or role takes. Texts compare byte by byte,
// so case counts. Reads the model only.
class ZLSearchSuggestions {
public:
    explicit ZLSearchSuggestions(const ZLTimeline* timeline) : timeline(timeline) {}

    // The fixed fields, then every property, range property and role name; the best match of
    // the typed text first, else "Any". The selection start argument is not used.
    std::vector<std::string> SuggestFieldNames(const std::string& typed, std::int32_t selectionStart,
                                               ZLSearchCompletion& completion) const;
    // Entity names when the field is "Entity" or names an entity type or a role; otherwise
    // nothing, and the completion keeps the typed text.
    std::vector<std::string> SuggestFieldValues(const std::string& typed, std::int32_t selectionStart,
                                                ZLSearchCompletion& completion, const std::string& fieldName) const;
    // "None" and the names of the entities of the type (of every type when null), the best
    // match first.
    std::vector<std::string> SuggestEntityNames(const std::string& typed, const ZLEntityType* entityType,
                                                std::int32_t selectionStart, ZLSearchCompletion& completion) const;

private:
    const ZLTimeline* timeline;
};

// Proposes events for a predecessor or successor field by their titles, leaving out those
// that would close a dependency loop with the edited event.
class ZLDependencySuggestions {
public:
    explicit ZLDependencySuggestions(const ZLTimeline* timeline) : timeline(timeline) {}

    // At most six, best title match first; none for empty text. A null edited Guid checks no
    // loops. The completion always keeps the typed text and the selection start.
    std::vector<ZLEventSuggestion> SuggestEvents(const std::string& typed, std::int32_t selectionStart,
                                                 ZLSearchCompletion& completion, const FMLibrary::Guid& editedEventId,
                                                 const FMLibrary::Guid& rangePropertyId, bool forPredecessor) const;

    static constexpr std::size_t kMaximumSuggestions = 6;

private:
    const ZLTimeline* timeline;
};
