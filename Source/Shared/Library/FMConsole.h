#pragma once

#include <functional>
#include <string>

namespace FMLibrary {

// The core's own messages: inconsistencies it noticed and work it left undone that no caller
// is told of. They go to standard output, where the window's developer reads them, unless the
// host takes them: the command-line program keeps its standard output for what its commands
// print and writes these among its messages on standard error.
using FMConsoleWriter = std::function<void(const std::string& line)>;

// Writes one line (given without its line break).
void WriteConsoleLine(const std::string& line);
// Sends every later line to writer; an empty writer restores standard output. Answers the
// writer set before, so a host that goes away can put it back.
FMConsoleWriter SetConsoleWriter(FMConsoleWriter writer);

}
