#pragma once

#include <string>

#include "Model/Filter/ZLPredicate.h"
#include "Model/Filter/ZLStructuralPredicates.h"

namespace ZellTest {

// The structure of a compiled tree in one line, for comparing groupings: OR(..), AND(..),
// NOT(..), NoOp, and each field predicate as its field name, ": " and its value text.
inline std::string Shape(const ZLPredicate* predicate, const ZLTimeline* timeline = nullptr)
{
    auto join = [timeline](const char* name, const auto& children) {
        std::string text = std::string(name) + "(";
        for (size_t index = 0; index < children.size(); ++index)
            text += (index ? "," : "") + Shape(children[index].get(), timeline);
        return text + ")";
    };
    if (predicate == nullptr)
        return "null";
    if (auto* any = dynamic_cast<const ZLUnionPredicate*>(predicate))
        return join("OR", any->GetChildren());
    if (auto* all = dynamic_cast<const ZLIntersectPredicate*>(predicate))
        return join("AND", all->GetChildren());
    if (auto* negation = dynamic_cast<const ZLNotPredicate*>(predicate))
        return "NOT(" + Shape(negation->GetChild(), timeline) + ")";
    if (dynamic_cast<const ZLNoOpPredicate*>(predicate))
        return "NoOp";
    return predicate->GetFieldName(timeline) + ": " + predicate->GetValueText(timeline);
}

}
