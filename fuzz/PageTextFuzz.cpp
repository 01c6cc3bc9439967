// Arbitrary text as the page's answers and as a welcome-screen list. Every reader gives a
// value for any text (finite numbers, a flag, a pair, a rectangle built from single-precision
// numbers); the quoted forms, read back as the page reads a single-quoted string, must give
// the text again: whole for a statement's slot, and without carriage returns, tabs and runs
// of four spaces for a welcome list. A JSON list without such whitespace reads back as the
// same JSON.
#include "FuzzInput.h"

#include "App/Document/ZLMACPageText.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// The content of a single-quoted script string as a script engine reads it; the escapes the
// writers use are the only ones understood. Traps on a quote that would end the string.
std::string ReadSingleQuoted(const std::string& quoted)
{
    std::string text;
    for (std::size_t i = 0; i < quoted.size(); ++i) {
        const char character = quoted[i];
        Check(character != '\'' && character != '\n' && character != '\r');
        if (character != '\\') {
            text += character;
            continue;
        }
        Check(i + 1 < quoted.size());
        const char next = quoted[++i];
        switch (next) {
        case 'n':
            text += '\n';
            break;
        case 'r':
            text += '\r';
            break;
        case 'u': {
            Check(i + 4 < quoted.size());
            const unsigned value = std::stoul(quoted.substr(i + 1, 4), nullptr, 16);
            i += 4;
            if (value == 0x2028)
                text += "\u2028";
            else if (value == 0x2029)
                text += "\u2029";
            else
                text += static_cast<char>(value);
            break;
        }
        default:
            text += next;
        }
    }
    return text;
}

std::string RemoveAll(std::string text, const std::string& piece)
{
    std::string result;
    std::size_t position = 0;
    for (std::size_t found; (found = text.find(piece, position)) != std::string::npos; position = found + piece.size())
        result.append(text, position, found - position);
    result.append(text, position, std::string::npos);
    return result;
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);

    Check(std::isfinite(ZLMACPageText::Number(text)));
    (void)ZLMACPageText::Integer32(text);
    (void)ZLMACPageText::Truth(text);
    const PlatformPoint pair = ZLMACPageText::Pair(text);
    Check(std::isfinite(pair.x) && std::isfinite(pair.y));
    const PlatformRect bounds = ZLMACPageText::Bounds(text);
    Check(static_cast<double>(static_cast<float>(bounds.origin.x)) == bounds.origin.x);

    const std::string quoted = ZLMACPageText::Quoted(text);
    Check(ReadSingleQuoted(quoted) == text);

    const std::string welcome = ZLMACPageText::EscapedWelcomeJson(text);
    const std::string expected = RemoveAll(RemoveAll(RemoveAll(text, "\r"), "\t"), "    ");
    Check(ReadSingleQuoted(welcome) == expected);

    Json::Value json;
    // Whitespace the escaping drops may stand only between a list's tokens, not in a name.
    if (text.find("    ") == std::string::npos && text.find_first_of("\t\r") == std::string::npos
        && ParseFuzzJson(text, json)) {
        Json::Value readBack;
        Check(ParseFuzzJson(ReadSingleQuoted(welcome), readBack) && readBack == json);
    }
    return 0;
}
