#include "Document/ZLDocumentJson.h"

#include <json/json.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <exception>
#include <new>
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

// The library's styled layout, written in one pass: three blanks per level, each member and
// each element of a long or nested array on its own line, a short array of plain values on
// one line when it stays within the right margin of 74. Texts are escaped as the library
// escapes them (every character outside ASCII as "\u" and four hex digits), reals written as
// WithShortReals leaves them.
class StyledTextWriter {
public:
    StyledTextWriter(std::string& text, std::span<const StreamedJsonList> lists) : m_text(text), m_lists(lists) {}

    bool Write(const Json::Value& value)
    {
        m_text.clear();
        if (HasComments(value) || !WriteValue(value))
            return false;
        m_text += '\n';
        return true;
    }

private:
    static constexpr std::size_t kIndent = 3;
    static constexpr std::size_t kRightMargin = 74;

    static bool HasComments(const Json::Value& value)
    {
        return value.hasComment(Json::commentBefore) || value.hasComment(Json::commentAfterOnSameLine) ||
               value.hasComment(Json::commentAfter);
    }

    // A new line unless the text already ends in blanks (after " : " or an indentation).
    void WriteIndent()
    {
        if (!m_text.empty()) {
            const char last = m_text.back();
            if (last == ' ')
                return;
            if (last != '\n')
                m_text += '\n';
        }
        m_text.append(m_depth * kIndent, ' ');
    }

    bool WriteValue(const Json::Value& value)
    {
        switch (value.type()) {
        case Json::nullValue:
            m_text += "null";
            return true;
        case Json::intValue:
            AppendNumber(value.asLargestInt());
            return true;
        case Json::uintValue:
            AppendNumber(value.asLargestUInt());
            return true;
        case Json::realValue:
            AppendReal(value.asDouble());
            return true;
        case Json::stringValue: {
            const char* begin = nullptr;
            const char* end = nullptr;
            if (value.getString(&begin, &end))
                AppendQuoted(begin, end);
            return true;
        }
        case Json::booleanValue:
            m_text += value.asBool() ? "true" : "false";
            return true;
        case Json::arrayValue:
            for (const StreamedJsonList& list : m_lists) {
                if (list.place == &value)
                    return WriteStreamed(list);
            }
            return WriteArray(value);
        case Json::objectValue:
            return WriteObject(value);
        }
        return true;
    }

    bool WriteObject(const Json::Value& value)
    {
        if (value.empty()) {
            m_text += "{}";
            return true;
        }
        WriteIndent();
        m_text += '{';
        ++m_depth;
        bool first = true;
        for (auto member = value.begin(); member != value.end(); ++member) {
            if (HasComments(*member))
                return false;
            if (!first)
                m_text += ',';
            first = false;
            WriteIndent();
            // The library writes a name up to its first zero byte.
            const char* end = nullptr;
            const char* name = member.memberName(&end);
            AppendQuoted(name, std::find(name, end, '\0'));
            m_text += " : ";
            if (!WriteValue(*member))
                return false;
        }
        --m_depth;
        WriteIndent();
        m_text += '}';
        return true;
    }

    bool WriteArray(const Json::Value& value)
    {
        const Json::ArrayIndex size = value.size();
        if (size == 0) {
            m_text += "[]";
            return true;
        }
        for (Json::ArrayIndex index = 0; index < size; ++index) {
            if (HasComments(value[index]))
                return false;
        }
        if (WriteOnOneLine(value))
            return true;
        WriteIndent();
        m_text += '[';
        ++m_depth;
        for (Json::ArrayIndex index = 0; index < size; ++index) {
            if (index > 0)
                m_text += ',';
            WriteIndent();
            if (!WriteValue(value[index]))
                return false;
        }
        --m_depth;
        WriteIndent();
        m_text += ']';
        return true;
    }

    bool WriteStreamed(const StreamedJsonList& list)
    {
        // A list this long is never on one line; a shorter one is built whole and laid out
        // as any other.
        if (list.count * 3 < kRightMargin) {
            Json::Value whole(Json::arrayValue);
            list.produce([&whole](const Json::Value& element) {
                whole.append(element);
                return true;
            });
            return WriteArray(whole);
        }
        WriteIndent();
        m_text += '[';
        ++m_depth;
        bool written = true;
        bool first = true;
        list.produce([&](const Json::Value& element) {
            if (HasComments(element)) {
                written = false;
                return false;
            }
            if (!first)
                m_text += ',';
            first = false;
            WriteIndent();
            written = WriteValue(element);
            return written;
        });
        --m_depth;
        WriteIndent();
        m_text += ']';
        return written && !first;
    }

    // A short array of plain values (and empty lists) goes on one line while that line stays
    // within the margin; false, with nothing written, otherwise.
    bool WriteOnOneLine(const Json::Value& value)
    {
        const Json::ArrayIndex size = value.size();
        if (size * 3 >= kRightMargin)
            return false;
        for (Json::ArrayIndex index = 0; index < size; ++index) {
            const Json::Value& element = value[index];
            if ((element.isArray() || element.isObject()) && !element.empty())
                return false;
        }
        const std::size_t start = m_text.size();
        // The library measures the line with its reals at 17 digits, before they are shortened.
        std::size_t longerReals = 0;
        m_text += "[ ";
        for (Json::ArrayIndex index = 0; index < size; ++index) {
            if (index > 0)
                m_text += ", ";
            const std::size_t before = m_text.size();
            WriteValue(value[index]);
            if (value[index].type() == Json::realValue)
                longerReals += LibraryRealLength(value[index].asDouble()) - (m_text.size() - before);
        }
        m_text += " ]";
        if (m_text.size() - start + longerReals >= kRightMargin) {
            m_text.resize(start);
            return false;
        }
        return true;
    }

    template <typename Number>
    void AppendNumber(Number number)
    {
        char buffer[32];
        const auto written = std::to_chars(buffer, buffer + sizeof buffer, number);
        m_text.append(buffer, written.ptr);
    }

    void AppendReal(double number)
    {
        if (std::isnan(number)) {
            m_text += "null";
            return;
        }
        if (std::isinf(number)) {
            m_text += number < 0 ? "-1e+9999" : "1e+9999";
            return;
        }
        char buffer[64];
        const auto written = std::to_chars(buffer, buffer + sizeof buffer, number);
        const std::string_view text(buffer, static_cast<std::size_t>(written.ptr - buffer));
        m_text += text;
        if (text.find_first_of(".e") == std::string_view::npos)
            m_text += ".0";
    }

    // The length of the library's text of a real: 17 significant digits, ".0" added to a
    // whole number; never shorter than the text AppendReal writes.
    static std::size_t LibraryRealLength(double number)
    {
        if (!std::isfinite(number))
            return std::isnan(number) ? 4 : (number < 0 ? 8 : 7);
        char buffer[64];
        const int length = std::snprintf(buffer, sizeof buffer, "%.17g", number);
        if (length <= 0)
            return 0;
        const std::string_view text(buffer, static_cast<std::size_t>(length));
        return text.size() + (text.find_first_of(".e") == std::string_view::npos ? 2 : 0);
    }

    void AppendHex(unsigned unit)
    {
        static const char kDigits[] = "0123456789abcdef";
        const char escaped[6] = {'\\', 'u', kDigits[(unit >> 12) & 0xf], kDigits[(unit >> 8) & 0xf],
                                 kDigits[(unit >> 4) & 0xf], kDigits[unit & 0xf]};
        m_text.append(escaped, sizeof escaped);
    }

    // One character of UTF-8 as the library decodes it: the bytes after the first are not
    // checked, a sequence cut short, too long a form or a surrogate gives U+FFFD.
    static unsigned DecodeCharacter(const char*& at, const char* end)
    {
        constexpr unsigned kReplacement = 0xFFFD;
        const unsigned first = static_cast<unsigned char>(*at);
        auto next = [&](int offset) { return static_cast<unsigned>(static_cast<unsigned char>(at[offset])) & 0x3F; };
        if (first < 0x80)
            return first;
        if (first < 0xE0) {
            if (end - at < 2)
                return kReplacement;
            const unsigned code = ((first & 0x1F) << 6) | next(1);
            at += 1;
            return code < 0x80 ? kReplacement : code;
        }
        if (first < 0xF0) {
            if (end - at < 3)
                return kReplacement;
            const unsigned code = ((first & 0x0F) << 12) | (next(1) << 6) | next(2);
            at += 2;
            if (code >= 0xD800 && code <= 0xDFFF)
                return kReplacement;
            return code < 0x800 ? kReplacement : code;
        }
        if (first < 0xF8) {
            if (end - at < 4)
                return kReplacement;
            const unsigned code = ((first & 0x07) << 18) | (next(1) << 12) | (next(2) << 6) | next(3);
            at += 3;
            return code < 0x10000 ? kReplacement : code;
        }
        return kReplacement;
    }

    void AppendQuoted(const char* begin, const char* end)
    {
        m_text += '"';
        const char* plain = begin;
        for (const char* at = begin; at != end; ++at) {
            const unsigned char c = static_cast<unsigned char>(*at);
            if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\')
                continue;
            m_text.append(plain, at);
            switch (c) {
            case '"': m_text += "\\\""; break;
            case '\\': m_text += "\\\\"; break;
            case '\b': m_text += "\\b"; break;
            case '\f': m_text += "\\f"; break;
            case '\n': m_text += "\\n"; break;
            case '\r': m_text += "\\r"; break;
            case '\t': m_text += "\\t"; break;
            default: {
                unsigned code = DecodeCharacter(at, end);
                if (code < 0x20 || (code >= 0x80 && code < 0x10000)) {
                    AppendHex(code);
                } else if (code < 0x80) {
                    m_text += static_cast<char>(code);
                } else {
                    code -= 0x10000;
                    AppendHex(0xD800 + ((code >> 10) & 0x3FF));
                    AppendHex(0xDC00 + (code & 0x3FF));
                }
            }
            }
            plain = at + 1;
        }
        m_text.append(plain, end);
        m_text += '"';
    }

    std::string& m_text;
    std::span<const StreamedJsonList> m_lists;
    std::size_t m_depth = 0;
};

}

bool WriteStyledJsonText(const Json::Value& value, std::string& text)
{
    return StyledTextWriter(text, {}).Write(value);
}

bool WriteStyledJsonText(const Json::Value& value, std::string& text, std::span<const StreamedJsonList> lists)
{
    return StyledTextWriter(text, lists).Write(value);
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
    } catch (const std::bad_alloc&) {
        // Not a fault of the text: the caller that opens, imports or saves says so.
        throw;
    } catch (const std::exception&) {
        return false;
    }
}

#pragma GCC diagnostic pop
