#include <unistd.h>

#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "App/Program/ZLCliProgram.h"

int main(int argc, char** argv)
{
    // A write past a file size limit (a shell's "ulimit -f") fails with "File too large" and is
    // told like any failed write, its files left as they were, instead of the signal ending the
    // program part-way with its lock and temporary files left behind.
    std::signal(SIGXFSZ, SIG_IGN);
    // Output whose reader has gone (a pager the user quit, a "| head" that has its lines) is
    // lost, and the run goes on to its end as it would have, instead of the next line ending it
    // part-way with a project's lock and staged files left behind.
    std::signal(SIGPIPE, SIG_IGN);
    std::vector<std::string> arguments;
    for (int index = 1; index < argc; ++index)
        arguments.emplace_back(argv[index]);
    return ZLCliMain(arguments, std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1);
}
