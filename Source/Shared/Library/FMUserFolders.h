#pragma once

#include <string>

namespace FMLibrary {

// The user's folder named by an XDG variable when that holds an absolute path, else the
// fallback below the home folder ("/.config"); empty without a home.
std::string XdgUserFolder(const char* variable, const char* fallbackBelowHome);

// Makes the folder with every missing folder above it, each one the user's alone (0700), as
// the base-directory convention asks of the folders a program keeps the user's data, cache,
// settings and state in: backups and working copies of a private timeline must not be
// readable through them. A folder already there keeps its mode (the user may have chosen it).
// True when a folder stands at the path afterwards; otherwise error, when given, receives the
// system's error number.
bool MakePrivateFolders(const std::string& path, int* error = nullptr);

}
