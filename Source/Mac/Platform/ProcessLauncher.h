#pragma once

#include <string>
#include <vector>

// Starts a program found on the PATH with the arguments as they are (the first names the
// program), never through a shell, and does not wait for it; the program is reaped when it
// ends. False when it could not be started.
bool LaunchDetachedProcess(const std::vector<std::string>& arguments);
