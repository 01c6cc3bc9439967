#pragma once

#include <json/value.h>

#include <string>

namespace ZellTest {

// The JSON value of the text; a text that does not parse fails the running test.
Json::Value ParseJson(const std::string& text);

}
