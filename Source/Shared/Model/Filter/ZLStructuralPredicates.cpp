/*
 * Parses, writes and evaluates the OR, AND and NOT nodes of a condition tree. Parsing descends
 * from union to intersection to primary, and each level takes its tokens from the front of one
 * shared list and leaves the rest to its caller. For the combining nodes, Describe starts an empty
 * text and AppendDescription fills it by walking the tree. Matches recurses the same way and stops
 * at the first child that settles the answer.
 */
#include "Model/Filter/ZLStructuralPredicates.h"

#include "Model/Filter/ZLConditionParser.h"

namespace {

// Shared by the no-op and by a negation without a child, so both write the same words.
const char* const kNoOpDescription = "NoOp: NoOp";

bool IsCombinator(const ZLPredicate* predicate)
{
    return dynamic_cast<const ZLUnionPredicate*>(predicate) != nullptr ||
           dynamic_cast<const ZLIntersectPredicate*>(predicate) != nullptr;
}

// The child appends straight into the shared text, so the parentheses must be written around the
// call, not added afterwards.
void AppendGrouped(std::string& text, const ZLPredicate& predicate, const ZLTimeline* timeline, bool grouped)
{
    if (grouped)
        text += '(';
    predicate.AppendDescription(text, timeline);
    if (grouped)
        text += ')';
}

// Children must not be null, as each is passed on by reference. Only the intersection sets
// groupUnions; a union needs no parentheses around an intersection, because AND already binds
// tighter.
void AppendJoined(std::string& text, const std::vector<std::unique_ptr<ZLPredicate>>& children,
                  const char* separator, bool groupUnions, const ZLTimeline* timeline)
{
    bool first = true;
    for (const auto& child : children) {
        if (!first)
            text += separator;
        first = false;
        AppendGrouped(text, *child, timeline,
                      groupUnions && dynamic_cast<const ZLUnionPredicate*>(child.get()) != nullptr);
    }
}

std::string DescriptionOf(const ZLPredicate& predicate, const ZLTimeline* timeline)
{
    std::string text;
    predicate.AppendDescription(text, timeline);
    return text;
}

// Operands joined by the connective, in text order; one operand alone is returned unwrapped.
// Any other token ends the list and is left for the caller.
template <class Combined, class ParseOperand>
std::unique_ptr<ZLPredicate> ParseJoined(ZLConditionTokens& tokens, const char* connective,
                                         const ParseOperand& parseOperand)
{
    // The first operand is read before any node exists. For "a AND b OR c" the union's first
    // operand is the intersection of a and b, which stops at "OR"; the union then takes c as its
    // second child.
    std::unique_ptr<ZLPredicate> first = parseOperand(tokens);
    if (tokens.empty() || tokens.front() != connective)
        return first;
    auto combined = std::make_unique<Combined>();
    combined->AddChild(std::move(first));
    // A chain stays flat: "a OR b OR c" becomes one node with three children, not nested pairs.
    // The connective is removed first, so the operand parser starts at the token after it.
    while (!tokens.empty() && tokens.front() == connective) {
        tokens.pop_front();
        combined->AddChild(parseOperand(tokens));
    }
    return combined;
}

}

// ---- No-op ----

std::string ZLNoOpPredicate::Describe(const ZLTimeline*) const
{
    return kNoOpDescription;
}

bool ZLNoOpPredicate::Matches(const ZLEvent&, const ZLTimeline*) const
{
    return true;
}

// ---- OR ----

std::unique_ptr<ZLPredicate> ZLUnionPredicate::Parse(ZLConditionTokens& tokens, const ZLTimeline* timeline, int depth)
{
    // The depth is passed on unchanged, since a connective opens no new level; the same holds for
    // AND.
    return ParseJoined<ZLUnionPredicate>(tokens, "OR", [timeline, depth](ZLConditionTokens& rest) {
        return ZLIntersectPredicate::Parse(rest, timeline, depth);
    });
}

std::string ZLUnionPredicate::Describe(const ZLTimeline* timeline) const
{
    return DescriptionOf(*this, timeline);
}

void ZLUnionPredicate::AppendDescription(std::string& text, const ZLTimeline* timeline) const
{
    AppendJoined(text, children, " OR ", false, timeline);
}

bool ZLUnionPredicate::Matches(const ZLEvent& event, const ZLTimeline* timeline) const
{
    // Children after the first match are not asked.
    for (const auto& child : children) {
        if (child->Matches(event, timeline))
            return true;
    }
    return false;
}

// ---- AND ----

std::unique_ptr<ZLPredicate> ZLIntersectPredicate::Parse(ZLConditionTokens& tokens, const ZLTimeline* timeline,
                                                         int depth)
{
    return ParseJoined<ZLIntersectPredicate>(tokens, "AND", [timeline, depth](ZLConditionTokens& rest) {
        return ParsePredicatePrimary(rest, timeline, depth);
    });
}

std::string ZLIntersectPredicate::Describe(const ZLTimeline* timeline) const
{
    return DescriptionOf(*this, timeline);
}

void ZLIntersectPredicate::AppendDescription(std::string& text, const ZLTimeline* timeline) const
{
    // Without the parentheses «(a OR b) AND c» would read back as «a OR (b AND c)».
    AppendJoined(text, children, " AND ", true, timeline);
}

bool ZLIntersectPredicate::Matches(const ZLEvent& event, const ZLTimeline* timeline) const
{
    for (const auto& child : children) {
        if (!child->Matches(event, timeline))
            return false;
    }
    return true;
}

// ---- NOT ----

std::unique_ptr<ZLNotPredicate> ZLNotPredicate::Parse(ZLConditionTokens& tokens, const ZLTimeline* timeline,
                                                      int depth)
{
    // If "NOT" is not in front, nothing is consumed and the negation is returned without a child.
    auto negation = std::make_unique<ZLNotPredicate>();
    while (!tokens.empty() && tokens.front() == "NOT") {
        tokens.pop_front();
        // Each "NOT" counts as one open level, so the primary is parsed one deeper, which lets
        // nested negations add up in the depth.
        negation->SetChild(ParsePredicatePrimary(tokens, timeline, depth + 1));
    }
    return negation;
}

std::string ZLNotPredicate::Describe(const ZLTimeline* timeline) const
{
    return DescriptionOf(*this, timeline);
}

void ZLNotPredicate::AppendDescription(std::string& text, const ZLTimeline* timeline) const
{
    text += "NOT ";
    if (!child) {
        text += kNoOpDescription;
        return;
    }
    // NOT binds tighter than AND and OR, so a combined child keeps its parentheses.
    AppendGrouped(text, *child, timeline, IsCombinator(child.get()));
}

bool ZLNotPredicate::Matches(const ZLEvent& event, const ZLTimeline* timeline) const
{
    // The child is tested first, so a missing one gives false before it can be dereferenced.
    return child && !child->Matches(event, timeline);
}
