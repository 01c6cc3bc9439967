#pragma once

#include <string>

class ZLEvent;
class ZLTimeline;

// A compiled test of one event: a condition of a filter or of the search. The timeline passed
// in is the one that owns the event; predicates find template items and entities in it by the
// Guids they hold, so a tree never points at a record that may be gone. A predicate does not
// change after it is built, and asking it changes nothing.
class ZLPredicate {
public:
    virtual ~ZLPredicate() = default;

    // The display name of the tested field; empty for the structural predicates.
    virtual std::string GetFieldName(const ZLTimeline* timeline) const;
    // The tested value as text; empty for the structural predicates.
    virtual std::string GetValueText(const ZLTimeline* timeline) const;
    // The predicate as condition text, which compiles back to the same test. A field
    // predicate writes its escaped field name, ": " and its escaped value text.
    virtual std::string Describe(const ZLTimeline* timeline) const;
    virtual bool Matches(const ZLEvent& event, const ZLTimeline* timeline) const = 0;

    // Appends the description to the text: combinators write a whole tree into one text
    // instead of copying each subtree's text into its parent's.
    virtual void AppendDescription(std::string& text, const ZLTimeline* timeline) const;

protected:
    ZLPredicate() = default;
    ZLPredicate(const ZLPredicate&) = delete;
    ZLPredicate& operator=(const ZLPredicate&) = delete;
};
