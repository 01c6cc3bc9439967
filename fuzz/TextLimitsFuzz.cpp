// Outside text into the measures the timeline readers bound it by: the longest string of JSON
// text as stored must be at least as long as every name and string the JSON reader makes of
// it, so no text past the bound ever reaches the model; and neither measure can be led past
// the end of the text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <json/value.h>

#include "Document/ZLDocumentJson.h"
#include "Library/FMFileLimits.h"

namespace {

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// The longest member name or string in the value.
std::size_t LongestParsed(const Json::Value& value)
{
    std::size_t longest = 0;
    if (value.isString()) {
        const char* begin = nullptr;
        const char* end = nullptr;
        value.getString(&begin, &end);
        return static_cast<std::size_t>(end - begin);
    }
    if (value.isObject()) {
        for (auto member = value.begin(); member != value.end(); ++member) {
            longest = std::max({longest, member.name().size(), LongestParsed(*member)});
        }
    } else if (value.isArray()) {
        for (const Json::Value& element : value) {
            longest = std::max(longest, LongestParsed(element));
        }
    }
    return longest;
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::size_t longestJson = FMLibrary::LongestJsonString(text);
    Check(longestJson <= text.size());
    Json::Value value;
    if (ParseJsonText(text, value)) {
        Check(LongestParsed(value) <= longestJson);
    }
    Check(FMLibrary::LongestXmlText(text) <= text.size());
    return 0;
}
