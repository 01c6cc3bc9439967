/*
 * Compiles condition text into a predicate tree in two stages. The text is first cut into tokens
 * at parentheses and keywords; the tokens are then taken from the front of one shared queue by
 * parse steps that call each other for groups and negations. A term is split at its first colon
 * and its field is looked up among the fixed names, then in the timeline's template. A field that
 * is known but gives no predicate ends as a no-op, while an unknown field makes the whole term a
 * title search.
 */
#include "Model/Filter/ZLConditionParser.h"

#include <utility>

#include "Library/FMStringUtilities.h"
#include "Model/Template/ZLEntityType.h"
#include "Model/Template/ZLRole.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/Ranges/ZLRangeProperty.h"
#include "Model/ZLEntity.h"
#include "Model/ZLProperty.h"
#include "Model/ZLTimeline.h"
#include "Model/Filter/ZLConditionScan.h"
#include "Model/Filter/ZLPredicateLookups.h"
#include "Model/Filter/ZLRangePredicates.h"
#include "Model/Filter/ZLRelationshipPredicate.h"
#include "Model/Filter/ZLStructuralPredicates.h"
#include "Model/Filter/ZLValuePredicates.h"

using FMLibrary::EqualsIgnoreCase;
using FMLibrary::Guid;
using FMLibrary::UnescapeParentheses;
using namespace ZLConditionScan;

namespace {

const char* const kTermBlanks = " \t\r\n";

// Drops pieces that are only blanks, so "a AND NOT b" gives "a", "AND", "NOT", "b" with no empty
// token between the two keywords.
void AppendTrimmed(std::string_view piece, ZLConditionTokens& tokens)
{
    std::string trimmed = FMLibrary::TrimString(piece, kTermBlanks);
    if (!trimmed.empty())
        tokens.push_back(std::move(trimmed));
}

// The length of the keyword at the position, with a word boundary on both sides; 0 when none
// stands there. The text starts at 'first' for the boundary before.
size_t KeywordAt(std::string_view text, size_t first, size_t position)
{
    // The position 'first' counts as a boundary by itself: it is the start of the text or the end
    // of the keyword before.
    if (position > first && IsWordCharacter(text[position - 1]))
        return 0;
    for (std::string_view keyword : {std::string_view("AND"), std::string_view("OR"), std::string_view("NOT")}) {
        // The comparison is cut off at the end of the text, so a tail shorter than the keyword is
        // simply unequal.
        if (text.compare(position, keyword.size(), keyword) != 0)
            continue;
        const size_t after = position + keyword.size();
        // A failed boundary can end the search at once, since the three keywords start with
        // different letters and no other could match here. "ORDER" gives 0 because "D" follows
        // "OR".
        return after == text.size() || !IsWordCharacter(text[after]) ? keyword.size() : 0;
    }
    return 0;
}

// Splits as the pattern "^(.*?)\b(AND|OR|NOT)\b(.*)" does applied again to the rest after
// each keyword: the leftmost keyword wins, and neither side of a match reaches past the
// first line break. One pass: each keyword continues the scan where it ends.
void AppendKeywordSplit(std::string_view text, ZLConditionTokens& tokens)
{
    const size_t lineEnd = FirstLine(text).size();
    size_t start = 0;
    bool matched = false;
    for (size_t position = 0; position < lineEnd; ++position) {
        const size_t length = KeywordAt(text, start, position);
        if (length == 0)
            continue;
        AppendTrimmed(text.substr(start, position - start), tokens);
        tokens.emplace_back(text.substr(position, length));
        start = position + length;
        // The loop's increment then lands on the first character after the keyword. A keyword has
        // at least two characters, so this cannot go below zero.
        position = start - 1;
        matched = true;
    }
    // Only a text with a keyword in its first line is cut at the line break: "a AND b", a break
    // and "c" give "a", "AND", "b". Without a keyword there, the whole text stays one term, later
    // lines and their keywords included.
    AppendTrimmed(matched ? text.substr(start, lineEnd - start) : text, tokens);
}

// The tokens that make the parser go one level deeper, and so the ones the nesting limit applies
// to.
bool IsOpening(const std::string& token)
{
    return token == "(" || token == "NOT";
}

// The fixed field names, which no template item can take over.
std::unique_ptr<ZLPredicate> ParseFixedField(const std::string& field, const std::string& value,
                                             const ZLTimeline* timeline, bool& known)
{
    // The flag lets a caller tell a known field whose value gave nothing from an unknown field, as
    // both may return null.
    known = true;
    if (EqualsIgnoreCase(field, "Tag"))
        return std::make_unique<ZLTagPredicate>(value);
    if (EqualsIgnoreCase(field, "Title"))
        return std::make_unique<ZLStringPredicate>(value, Guid());
    if (EqualsIgnoreCase(field, "Color"))
        return std::make_unique<ZLColorPredicate>(value);
    if (EqualsIgnoreCase(field, "Entity"))
        return ParseRelationshipTerm(value, Guid(), Guid(), timeline);
    // These two names are recognized although they test nothing; otherwise such a term would
    // become a title search.
    if (EqualsIgnoreCase(field, "Parent") || EqualsIgnoreCase(field, "NoOp"))
        return std::make_unique<ZLNoOpPredicate>();
    known = false;
    return nullptr;
}

// Roles and entity types, properties, then range properties, each in Guid order.
std::unique_ptr<ZLPredicate> ParseTemplateField(const std::string& field, const std::string& value,
                                                const ZLTimeline* timeline, bool& known)
{
    known = true;
    const ZLTemplate* metaTemplate = ZLPredicateLookups::TemplateOf(timeline);
    if (!metaTemplate) {
        known = false;
        return nullptr;
    }
    // The walk goes type by type, the roles of a type before its own name. If a role of the first
    // type and the second type itself share a name, the role is meant.
    for (const auto& [typeId, entityType] : metaTemplate->GetTypes()) {
        for (const auto& [roleId, role] : entityType->GetRoles()) {
            if (EqualsIgnoreCase(role->GetName(), field))
                return ParseRelationshipTerm(value, roleId, Guid(), timeline);
        }
        if (EqualsIgnoreCase(entityType->GetName(), field))
            return ParseRelationshipTerm(value, Guid(), typeId, timeline);
    }
    for (const auto& [propertyId, property] : metaTemplate->GetProperties()) {
        if (EqualsIgnoreCase(property->GetName(), field))
            return ParsePropertyTerm(value, property);
    }
    const auto& rangeProperties = metaTemplate->GetRangeProperties();
    for (const auto& [rangePropertyId, rangeProperty] : rangeProperties) {
        if (EqualsIgnoreCase(rangeProperty->GetName(), field))
            return ParseRangePropertyTerm(value, rangePropertyId, timeline);
    }
    // "Duration" is the length on the first range property, unless a range property has that
    // name: then that one is meant, wherever it stands in Guid order.
    if (EqualsIgnoreCase(field, "Duration") && !rangeProperties.empty())
        return ZLDurationPredicate::Create(value, rangeProperties.begin()->first, timeline);
    known = false;
    return nullptr;
}

}

ZLConditionTokens TokenizeConditions(std::string_view text)
{
    ZLConditionTokens tokens;
    size_t position = 0;
    while (position < text.size()) {
        const size_t parenthesis = text.find_first_of("()", position);
        const size_t pieceEnd = parenthesis == std::string_view::npos ? text.size() : parenthesis;
        // Keywords are looked for in each piece between parentheses separately, so the first-line
        // limit starts afresh after each parenthesis. "Tag: a AND (b OR c)" gives "Tag: a", "AND",
        // "(", "b", "OR", "c", ")".
        AppendKeywordSplit(text.substr(position, pieceEnd - position), tokens);
        if (parenthesis == std::string_view::npos)
            break;
        tokens.emplace_back(1, text[parenthesis]);
        position = parenthesis + 1;
    }
    return tokens;
}

ZLConditionTokens SplitAtKeywords(std::string_view text)
{
    // Parentheses are not looked at here and stay inside the terms.
    ZLConditionTokens tokens;
    AppendKeywordSplit(text, tokens);
    return tokens;
}

std::unique_ptr<ZLPredicate> CompileConditions(std::string_view text, const ZLTimeline* timeline)
{
    ZLConditionTokens tokens = TokenizeConditions(text);
    return ZLUnionPredicate::Parse(tokens, timeline);
}

std::unique_ptr<ZLPredicate> ParsePredicatePrimary(ZLConditionTokens& tokens, const ZLTimeline* timeline, int depth)
{
    if (tokens.empty())
        return std::make_unique<ZLNoOpPredicate>();
    // Only an opening token is refused at the limit; a plain term at that depth is still read.
    // Clearing the queue makes the callers further up find no tokens either, so they finish
    // instead of reading on from the middle of a group.
    if (IsOpening(tokens.front()) && depth >= kMaxConditionNesting) {
        tokens.clear();
        return std::make_unique<ZLNoOpPredicate>();
    }
    if (tokens.front() == "(") {
        tokens.pop_front();
        std::unique_ptr<ZLPredicate> group = ZLUnionPredicate::Parse(tokens, timeline, depth + 1);
        // The token after the group is taken whatever it is; a missing ")" is forgiven.
        if (!tokens.empty())
            tokens.pop_front();
        return group;
    }
    // The "NOT" is left at the front and the depth is passed on unchanged, unlike in the group
    // branch above.
    if (tokens.front() == "NOT")
        return ZLNotPredicate::Parse(tokens, timeline, depth);
    const std::string term = std::move(tokens.front());
    tokens.pop_front();
    // A null, as from a number term without a number, turns into a no-op here, so callers of this
    // step do not have to test for it.
    std::unique_ptr<ZLPredicate> predicate = ParsePredicateTerm(term, timeline);
    if (!predicate)
        return std::make_unique<ZLNoOpPredicate>();
    return predicate;
}

std::unique_ptr<ZLPredicate> ParsePredicateTerm(const std::string& term, const ZLTimeline* timeline)
{
    // "^([^:]+):\s*(.*)": the field is all before the first colon; the value starts after
    // the white space that follows it and ends at a line break.
    const size_t colon = term.find(':');
    // A term that starts with a colon has no field and goes to the title search.
    if (colon != std::string::npos && colon > 0) {
        // Unescaping has to wait until the tokens are cut. Done earlier, the restored parentheses
        // would be taken for grouping.
        const std::string field = UnescapeParentheses(std::string_view(term).substr(0, colon));
        size_t valueStart = colon + 1;
        // Line breaks are skipped here too, so a value may begin on the line after its colon. The
        // end is tested first: "Tag:" gives an empty value.
        while (valueStart < term.size() && IsSpace(term[valueStart]))
            ++valueStart;
        const std::string value = UnescapeParentheses(FirstLine(std::string_view(term).substr(valueStart)));
        bool known = false;
        std::unique_ptr<ZLPredicate> predicate = ParseFixedField(field, value, timeline, known);
        if (!known)
            predicate = ParseTemplateField(field, value, timeline, known);
        // A known field returns even a null predicate, which keeps a bad value from becoming a
        // title search. For "12:30" the field "12" is normally unknown, so titles are searched for
        // "12:30".
        if (known)
            return predicate;
    }
    // Anything else looks for the whole term, as typed, in titles.
    return std::make_unique<ZLStringPredicate>(term, Guid());
}

std::unique_ptr<ZLPredicate> ParseRelationshipTerm(const std::string& value, const Guid& roleId,
                                                   const Guid& entityTypeId, const ZLTimeline* timeline)
{
    // The empty entity id stands for no relationship. This test comes before the entities, so an
    // entity named "None" cannot be chosen by name.
    if (EqualsIgnoreCase(value, "None"))
        return std::make_unique<ZLRelationshipPredicate>(Guid(), roleId, entityTypeId);
    if (timeline) {
        for (const auto& [entityId, entity] : timeline->GetEntities()) {
            // The predicate takes the entity's id, not its name, so the name is compared only at
            // compile time.
            if (EqualsIgnoreCase(entity->GetName(), value))
                return std::make_unique<ZLRelationshipPredicate>(entityId, roleId, entityTypeId);
        }
    }
    return std::make_unique<ZLNoOpPredicate>();
}

std::unique_ptr<ZLPredicate> ParsePropertyTerm(const std::string& value, const ZLProperty* property)
{
    if (!property)
        return std::make_unique<ZLNoOpPredicate>();
    const Guid& propertyId = property->GetId();
    // The kind decides how the value is read; numbers, decimals, percentages and currencies share
    // one predicate, and the three text kinds another.
    switch (property->GetType().kind) {
    case 0:   // number
    case 1:   // decimal
    case 2:   // percentage
    case 3:   // currency
        // May be null, and is passed on as such; ParsePredicatePrimary replaces it.
        return ZLNumberPredicate::Create(value, propertyId);
    case ZLPropertyType::kBooleanKind:
        return std::make_unique<ZLBooleanPredicate>(value, propertyId);
    case 5:   // multitext
    case 6:   // richtext
    case 7:   // text
        return std::make_unique<ZLStringPredicate>(value, propertyId);
    case ZLPropertyType::kListKind:
        return std::make_unique<ZLListPredicate>(value, propertyId);
    default:
        return std::make_unique<ZLNoOpPredicate>();
    }
}

std::unique_ptr<ZLPredicate> ParseRangePropertyTerm(const std::string& value, const Guid& rangePropertyId,
                                                    const ZLTimeline* timeline)
{
    // Unlike a number term, a failed range value becomes a no-op already here, so this function
    // does not return null.
    std::unique_ptr<ZLPredicate> predicate = ZLRangePropertyPredicate::Create(value, rangePropertyId, timeline);
    if (!predicate)
        return std::make_unique<ZLNoOpPredicate>();
    return predicate;
}
