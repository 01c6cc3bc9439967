#pragma once

#include <string>

// The user's folder named by an XDG variable when that holds an absolute path, else the
// fallback below the home folder ("/.config"); empty without a home.
std::string XdgUserFolder(const char* variable, const char* fallbackBelowHome);
