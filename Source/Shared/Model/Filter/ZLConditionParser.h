#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "Library/Guid.h"
#include "Model/Filter/ZLConditionTokens.h"

class ZLPredicate;
class ZLProperty;
class ZLTimeline;

// Condition text into predicate trees, such as «Tag: travel AND NOT (Color: Red OR Title:
// sketch)». Field names resolve against the timeline's template and entity names against its
// entities once, when the text is compiled; the tree holds Guids from then on. Nothing here
// fails: every text compiles, by the fallbacks each step names. Without a timeline only the
// fixed field names resolve. Every scan is a single pass, so any length of text is safe.

// Structural tokens and trimmed terms in text order; each "(" and ")" is a token.
ZLConditionTokens TokenizeConditions(std::string_view text);
// The text split at every "AND", "OR" and "NOT" between word boundaries, upper case only,
// the keywords kept as tokens and the pieces between them trimmed (empty ones dropped).
// The scan for keywords stays within the first line, as the pattern it answers to never
// crosses a line break; the rest of the text after the line that holds a keyword is left out.
ZLConditionTokens SplitAtKeywords(std::string_view text);

// The whole text as one tree, tokens left over ignored. Blank text gives a no-op.
std::unique_ptr<ZLPredicate> CompileConditions(std::string_view text, const ZLTimeline* timeline);

// A primary: "(" disjunction and the token after it (normally ")"), "NOT" primary, or a term;
// a no-op when no token is left or the term yields nothing.
std::unique_ptr<ZLPredicate> ParsePredicatePrimary(ZLConditionTokens& tokens, const ZLTimeline* timeline,
                                                   int depth = 0);
// "Field: value". Fixed names first (Tag, Title, Color, Entity, Parent, NoOp), then the
// template's roles and entity types, properties and range properties, all ignoring case; a
// term that names none of them tests for titles containing the whole term. Null when the
// field is known but its value yields nothing.
std::unique_ptr<ZLPredicate> ParsePredicateTerm(const std::string& term, const ZLTimeline* timeline);
// "None" (ignoring case) tests for no relationship; otherwise the first entity of that name
// in Guid order (ignoring case, of any type); a no-op when there is none.
std::unique_ptr<ZLPredicate> ParseRelationshipTerm(const std::string& value, const FMLibrary::Guid& roleId,
                                                   const FMLibrary::Guid& entityTypeId, const ZLTimeline* timeline);
// By the property's kind; null for a number term without a number, a no-op for a kind
// that cannot be tested.
std::unique_ptr<ZLPredicate> ParsePropertyTerm(const std::string& value, const ZLProperty* property);
// A range predicate, or a no-op when the value names no position.
std::unique_ptr<ZLPredicate> ParseRangePropertyTerm(const std::string& value, const FMLibrary::Guid& rangePropertyId,
                                                    const ZLTimeline* timeline);
