/*
 * Holds the defaults a predicate inherits and turns comparison operators into text and back. The
 * default AppendDescription relies on Describe, which relies on the two getters, so a field
 * predicate needs to override only the getters to be described.
 */
#include "Model/Filter/ZLPredicate.h"

#include "Library/FMStringUtilities.h"
#include "Model/Filter/ZLPredicateOperator.h"

std::string ZLPredicate::GetFieldName(const ZLTimeline*) const
{
    return std::string();
}

std::string ZLPredicate::GetValueText(const ZLTimeline*) const
{
    return std::string();
}

std::string ZLPredicate::Describe(const ZLTimeline* timeline) const
{
    return FMLibrary::EscapeParentheses(GetFieldName(timeline)) + ": " +
           FMLibrary::EscapeParentheses(GetValueText(timeline));
}

void ZLPredicate::AppendDescription(std::string& text, const ZLTimeline* timeline) const
{
    // A class whose Describe goes through AppendDescription must override this one too, or the two
    // would call each other without end.
    text += Describe(timeline);
}

std::string ZLPredicateOperatorText(ZLPredicateOperator op)
{
    switch (op) {
    case ZLPredicateOperator::Less:
        return "< ";
    case ZLPredicateOperator::LessOrEqual:
        return "<= ";
    case ZLPredicateOperator::Equal:
        // Equality has no sign; the empty run reads back as Equal below.
        return std::string();
    case ZLPredicateOperator::GreaterOrEqual:
        return ">= ";
    case ZLPredicateOperator::Greater:
        return "> ";
    case ZLPredicateOperator::NotEqual:
        return "!= ";
    }
    return std::string();
}

ZLPredicateOperator ZLNumberOperatorFromText(std::string_view run)
{
    if (run == "!=" || run == "<>")
        return ZLPredicateOperator::NotEqual;
    return ZLRangeOperatorFromText(run);
}

ZLPredicateOperator ZLRangeOperatorFromText(std::string_view run)
{
    if (run == "<")
        return ZLPredicateOperator::Less;
    if (run == "<=")
        return ZLPredicateOperator::LessOrEqual;
    if (run == ">")
        return ZLPredicateOperator::Greater;
    if (run == ">=")
        return ZLPredicateOperator::GreaterOrEqual;
    // Unlisted runs such as "=>" or "==" also end here instead of failing.
    return ZLPredicateOperator::Equal;
}
