#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Model/Filter/ZLConditionTokens.h"
#include "Model/Filter/ZLPredicate.h"

// The predicates that combine others: OR, AND and NOT, and the one that lets every event
// pass. Each owns its children. Their static Parse functions are the rules of the condition
// grammar that build them (loosest first: OR, AND, NOT); depth counts the "(" and "NOT"
// already open around the tokens.

// Always true; "NoOp: NoOp". Conditions that name nothing compile to it.
class ZLNoOpPredicate : public ZLPredicate {
public:
    ZLNoOpPredicate() = default;

    std::string Describe(const ZLTimeline* timeline) const override;
    bool Matches(const ZLEvent& event, const ZLTimeline* timeline) const override;
};

// True when any child is; false without children. Children are asked in order.
class ZLUnionPredicate : public ZLPredicate {
public:
    ZLUnionPredicate() = default;

    // A disjunction: groups joined by "OR". One group alone is returned unwrapped.
    static std::unique_ptr<ZLPredicate> Parse(ZLConditionTokens& tokens, const ZLTimeline* timeline, int depth = 0);

    void AddChild(std::unique_ptr<ZLPredicate> child) { children.push_back(std::move(child)); }
    const std::vector<std::unique_ptr<ZLPredicate>>& GetChildren() const { return children; }

    // The children joined by " OR ".
    std::string Describe(const ZLTimeline* timeline) const override;
    void AppendDescription(std::string& text, const ZLTimeline* timeline) const override;
    bool Matches(const ZLEvent& event, const ZLTimeline* timeline) const override;

private:
    std::vector<std::unique_ptr<ZLPredicate>> children;
};

// True when every child is; true without children. Children are asked in order.
class ZLIntersectPredicate : public ZLPredicate {
public:
    ZLIntersectPredicate() = default;

    // A group: primaries joined by "AND". One primary alone is returned unwrapped.
    static std::unique_ptr<ZLPredicate> Parse(ZLConditionTokens& tokens, const ZLTimeline* timeline, int depth = 0);

    void AddChild(std::unique_ptr<ZLPredicate> child) { children.push_back(std::move(child)); }
    const std::vector<std::unique_ptr<ZLPredicate>>& GetChildren() const { return children; }

    // The children joined by " AND "; a union among them in parentheses, so the text
    // groups as the tree does.
    std::string Describe(const ZLTimeline* timeline) const override;
    void AppendDescription(std::string& text, const ZLTimeline* timeline) const override;
    bool Matches(const ZLEvent& event, const ZLTimeline* timeline) const override;

private:
    std::vector<std::unique_ptr<ZLPredicate>> children;
};

// The negation of its child. Without a child it negates a no-op and passes nothing.
class ZLNotPredicate : public ZLPredicate {
public:
    explicit ZLNotPredicate(std::unique_ptr<ZLPredicate> child = nullptr) : child(std::move(child)) {}

    // Called with "NOT" in front. Takes each "NOT" that directly follows and the primary
    // after it; a later one replaces the earlier child, so "NOT a NOT b" negates b alone.
    static std::unique_ptr<ZLNotPredicate> Parse(ZLConditionTokens& tokens, const ZLTimeline* timeline, int depth = 0);

    void SetChild(std::unique_ptr<ZLPredicate> newChild) { child = std::move(newChild); }
    const ZLPredicate* GetChild() const { return child.get(); }

    // "NOT " and the child; a union or intersection child in parentheses.
    std::string Describe(const ZLTimeline* timeline) const override;
    void AppendDescription(std::string& text, const ZLTimeline* timeline) const override;
    bool Matches(const ZLEvent& event, const ZLTimeline* timeline) const override;

private:
    std::unique_ptr<ZLPredicate> child;
};
