/*
 * Routes the core's message lines to the writer a host installed or, while none is set, to
 * standard output, flushed line by line.
 */
#include "Library/FMConsole.h"

#include <cstdio>
#include <utility>

namespace FMLibrary {

namespace {

// A function-local static is built on first use, so even early callers find it ready.
FMConsoleWriter& Writer()
{
    static FMConsoleWriter writer;
    return writer;
}

}

void WriteConsoleLine(const std::string& line)
{
    if (const FMConsoleWriter& writer = Writer()) {
        writer(line);
        return;
    }
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

FMConsoleWriter SetConsoleWriter(FMConsoleWriter writer)
{
    return std::exchange(Writer(), std::move(writer));
}

}
