#pragma once

#include <optional>
#include <string>

// The address a link text of an event stands for, as the window opens or previews it: every
// "%20" becomes a blank, the text is escaped for addresses in UTF-8, and a text without a
// scheme becomes "file://" and the escaped text ("a%20b" gives "file://a%20b"). Only the
// schemes http, https, mailto and file are answered: a link must not start a program of
// its own choosing through the desktop.
std::optional<std::string> ZLMACLinkURLForText(const std::string& text);

// The address's scheme in lower case; empty when it has none.
std::string ZLMACLinkURLScheme(const std::string& url);

// The local path of a "file:" address, unescaped; none for any other address.
std::optional<std::string> ZLMACLinkFilePath(const std::string& url);

// Whether opening the file would run it: an executable file or a desktop entry.
bool ZLMACLinkFileWouldRun(const std::string& path);
