/*
 * Turns link text into an address with an accepted scheme, and a file address back into a local
 * path. ZLMACLinkURLForText escapes the text before it looks for a scheme, and ZLMACLinkFilePath
 * undoes that escaping. ZLMACLinkFileWouldRun takes a plain path, such as the one
 * ZLMACLinkFilePath returns, not an address.
 */
#include "App/Document/ZLMACLinkURL.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>

#include "Library/FMStringUtilities.h"

namespace {

// Bytes that may not stand in an address as they are: controls, blanks, non-ASCII bytes and
// the few signs that delimit or are unsafe; "%" too, so the text's own escapes survive.
bool NeedsEscape(unsigned char byte)
{
    return byte <= 0x20 || byte >= 0x7F || std::strchr("\"%<>[\\]^`{|}", byte) != nullptr;
}

std::string Escaped(const std::string& text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (const unsigned char byte : text) {
        if (!NeedsEscape(byte)) {
            escaped += static_cast<char>(byte);
            continue;
        }
        // The sign, two digits and the closing zero fill the four bytes; a UTF-8 "é" comes out as
        // "%C3%A9".
        char code[4];
        std::snprintf(code, sizeof(code), "%%%02X", byte);
        escaped += code;
    }
    return escaped;
}

int HexValue(char character)
{
    if (character >= '0' && character <= '9')
        return character - '0';
    if (character >= 'a' && character <= 'f')
        return character - 'a' + 10;
    if (character >= 'A' && character <= 'F')
        return character - 'A' + 10;
    return -1;
}

std::string Unescaped(const std::string& text)
{
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // An escape needs two hex digits after the sign; a cut-off "%2" or a "%zz" is copied as it
        // stands.
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = HexValue(text[i + 1]);
            const int low = HexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                plain += static_cast<char>(high * 16 + low);
                // Decoded text is not read again, so "%2541" gives "%41" and not "A".
                i += 2;
                continue;
            }
        }
        plain += text[i];
    }
    return plain;
}

}

std::string ZLMACLinkURLScheme(const std::string& url)
{
    const std::size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(url[0])))
        return std::string();
    std::string scheme;
    for (std::size_t i = 0; i < colon; ++i) {
        const unsigned char character = static_cast<unsigned char>(url[i]);
        // A sign outside the scheme's alphabet before the colon means there is no scheme:
        // "notes/a:b" is a plain path.
        if (!std::isalnum(character) && character != '+' && character != '-' && character != '.')
            return std::string();
        scheme += static_cast<char>(std::tolower(character));
    }
    return scheme;
}

std::optional<std::string> ZLMACLinkURLForText(const std::string& text)
{
    std::string spaced = text;
    // Without this step the "%" would be escaped again and "a%20b" would end as "a%2520b".
    FMLibrary::ReplaceAll(spaced, "%20", " ");
    const std::string escaped = Escaped(spaced);
    const std::string url = ZLMACLinkURLScheme(escaped).empty() ? "file://" + escaped : escaped;
    const std::string scheme = ZLMACLinkURLScheme(url);
    // Any word before a colon counts as a scheme, so "localhost:80" is refused rather than taken
    // for a file.
    if (scheme != "http" && scheme != "https" && scheme != "mailto" && scheme != "file")
        return std::nullopt;
    return url;
}

std::optional<std::string> ZLMACLinkFilePath(const std::string& url)
{
    if (ZLMACLinkURLScheme(url) != "file")
        return std::nullopt;
    // Five is the length of "file:", which holds for "FILE:" too, since the scheme is compared in
    // lower case.
    std::string rest = url.substr(5);
    if (rest.starts_with("//"))
        rest.erase(0, 2);
    // "file://localhost/x" and "file:///x" both name "/x".
    if (rest.starts_with("localhost/"))
        rest.erase(0, 9);
    return Unescaped(rest);
}

bool ZLMACLinkFileWouldRun(const std::string& path)
{
    std::string lower;
    for (const char character : path)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(character)));
    // Judged by name before the disk is asked, so a desktop entry counts even without an execute
    // bit.
    if (lower.ends_with(".desktop"))
        return true;
    struct stat status {};
    // stat follows symbolic links, so a link to an executable counts as one.
    if (::stat(path.c_str(), &status) != 0)
        return false;
    // Directories carry execute bits as well, meaning search permission, so only regular files are
    // considered.
    return S_ISREG(status.st_mode) && (status.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
}
