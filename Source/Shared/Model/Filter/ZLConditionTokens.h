#pragma once

#include <deque>
#include <string>

// The tokens of a condition text in text order: "(", ")", "AND", "OR", "NOT" and trimmed
// terms. Parse steps take what they use from the front; the caller sees what is left.
using ZLConditionTokens = std::deque<std::string>;

// How deep "(" and "NOT" may nest in a condition. Below this the parser reads the rest of
// the text as if it ended, so outside texts cannot exhaust the stack of the parser or of
// the trees it builds.
constexpr int kMaxConditionNesting = 256;
