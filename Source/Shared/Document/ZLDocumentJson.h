#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace Json {
class FastWriter;
class Value;
}

// The JSON library's classic reader and writers, whose layouts stored files and the page
// rely on: the compact writer of every text handed to the page, the styled layout of
// "timeline.json" (three blanks of indentation, right margin 74) and the reader with the
// library's default features. Kept in one place because the library marks them as old. The
// styled text writes each real as the shortest text that reads back as the same double.
std::unique_ptr<Json::FastWriter> NewCompactJsonWriter();
std::string StyledJsonText(const Json::Value& value);
// The same text as StyledJsonText, written straight into text (which it replaces) without the
// library's intermediate copies of the text, of every member name and of short arrays. False,
// with text undefined, for a value carrying comments, which only the library lays out.
bool WriteStyledJsonText(const Json::Value& value, std::string& text);

// A list of the value written element by element: where the writer meets the empty list at
// place, it writes the count elements that produce hands to its sink one at a time (the sink
// answers false once writing has failed), so the elements never exist all at once.
struct StreamedJsonList {
    const Json::Value* place = nullptr;
    std::size_t count = 0;
    std::function<void(const std::function<bool(const Json::Value&)>& sink)> produce;
};
bool WriteStyledJsonText(const Json::Value& value, std::string& text, std::span<const StreamedJsonList> lists);
// False for text that is not JSON, also when the library gives up on deep nesting by
// throwing.
bool ParseJsonText(const std::string& text, Json::Value& value);
