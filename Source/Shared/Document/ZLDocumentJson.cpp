#include "Document/ZLDocumentJson.h"

#include <json/json.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <string_view>
#include <system_error>

namespace {

bool IsNumberCharacter(char c)
{
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// The shortest text that reads back as the same double, still marked as a real ("2.0"), so the
// next reading keeps the value's kind; empty when the token is no finite real.
std::string ShortReal(std::string_view token)
{
    if (token.find_first_of(".eE") == std::string_view::npos) {
        return {};
    }
    double value = 0;
    auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
    if (error != std::errc() || end != token.data() + token.size() || !std::isfinite(value)) {
        return {};
    }
    char buffer[64];
    auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (written.ec != std::errc()) {
        return {};
    }
    std::string text(buffer, written.ptr);
    if (text.find_first_of(".e") == std::string::npos) {
        text += ".0";
    }
    return text;
}

// The library writes each real with 17 significant digits (0.3 as "0.29999999999999999"). Each
// real outside strings and comments becomes its shortest text that reads back as the same
// double: no value changes, and a value stored from a short text ("0.3") is written as it.
std::string WithShortReals(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        size_t end = i + 1;
        if (c == '"') {
            while (end < text.size() && text[end] != '"') {
                end += text[end] == '\\' ? 2 : 1;
            }
            end = std::min(end + 1, text.size());
        } else if (c == '/' && i + 1 < text.size() && (text[i + 1] == '/' || text[i + 1] == '*')) {
            const size_t close = text[i + 1] == '/' ? text.find('\n', i) : text.find("*/", i + 2);
            end = close == std::string::npos ? text.size() : close + (text[i + 1] == '/' ? 0 : 2);
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            while (end < text.size() && IsNumberCharacter(text[end])) {
                ++end;
            }
            const std::string_view token(text.data() + i, end - i);
            const std::string shortText = ShortReal(token);
            out.append(shortText.empty() ? token : std::string_view(shortText));
            i = end;
            continue;
        }
        out.append(text, i, end - i);
        i = end;
    }
    return out;
}

}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

std::unique_ptr<Json::FastWriter> NewCompactJsonWriter()
{
    return std::make_unique<Json::FastWriter>();
}

std::string StyledJsonText(const Json::Value& value)
{
    Json::StyledWriter writer;
    return WithShortReals(writer.write(value));
}

bool ParseJsonText(const std::string& text, Json::Value& value)
{
    try {
        // Parsed where it lies: the library's form taking a string would first copy it whole.
        Json::Reader reader;
        return reader.parse(text.data(), text.data() + text.size(), value, true);
    } catch (const std::exception&) {
        return false;
    }
}

#pragma GCC diagnostic pop
