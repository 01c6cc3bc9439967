// Any JSON text the library reads, written by the document's own styled writer: the text must
// be exactly the library's styled text of the same value, also when the value's first list of
// objects is written element by element, as a save writes events and entities. A value with
// comments is refused by the own writer and left to the library.
#include <json/value.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "Document/ZLDocumentJson.h"

namespace {

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// The whole name (zero bytes included) of the object's first member that is a list; false
// when it has none.
bool FirstListMember(const Json::Value& value, std::string& name)
{
    if (!value.isObject())
        return false;
    for (auto member = value.begin(); member != value.end(); ++member) {
        if (member->isArray()) {
            const char* end = nullptr;
            const char* begin = member.memberName(&end);
            name.assign(begin, end);
            return true;
        }
    }
    return false;
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Json::Value value;
    if (!ParseJsonText(std::string(reinterpret_cast<const char*>(data), size), value))
        return 0;
    const std::string expected = StyledJsonText(value);

    std::string text;
    if (!WriteStyledJsonText(value, text))
        return 0;
    Check(text == expected);

    std::string name;
    if (!FirstListMember(value, name))
        return 0;
    Json::Value hollow = value;
    hollow[name] = Json::Value(Json::arrayValue);
    const Json::Value& elements = value[name];
    const std::array<StreamedJsonList, 1> lists{StreamedJsonList{
        &hollow[name], elements.size(), [&elements](const std::function<bool(const Json::Value&)>& sink) {
            for (const Json::Value& element : elements) {
                if (!sink(element))
                    return;
            }
        }}};
    std::string streamed;
    if (WriteStyledJsonText(hollow, streamed, lists))
        Check(streamed == expected);
    return 0;
}
