#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Starts a program found on the PATH with the arguments as they are (the first names the
// program), never through a shell, and does not wait for it; the program is reaped when it
// ends. False when it could not be started.
bool LaunchDetachedProcess(const std::vector<std::string>& arguments);

// Runs a program found on the PATH the same way, waits for it and answers what it wrote to
// its standard output (at most maxBytes of it). False when it could not be started or did
// not end with status 0.
bool RunProcessForOutput(const std::vector<std::string>& arguments, std::string& output,
                         std::size_t maxBytes = 65536);
