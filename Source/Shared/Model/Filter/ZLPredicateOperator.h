#pragma once

#include <string>
#include <string_view>

// The comparison of a number, range or duration condition.
enum class ZLPredicateOperator : int {
    Less = 0,
    LessOrEqual = 1,
    Equal = 2,
    GreaterOrEqual = 3,
    Greater = 4,
    NotEqual = 5,
};

// The text a condition writes before its value: "< ", "<= ", empty, ">= ", "> ", "!= ".
std::string ZLPredicateOperatorText(ZLPredicateOperator op);

// The operator of a leading run of "!", "<", ">" and "=" as the number condition reads it:
// "<", "<=", ">", ">=", "!=" and "<>" name theirs, every other run (also the empty one) is
// equality.
ZLPredicateOperator ZLNumberOperatorFromText(std::string_view run);
// The same for range and duration conditions, which know no "not equal".
ZLPredicateOperator ZLRangeOperatorFromText(std::string_view run);
