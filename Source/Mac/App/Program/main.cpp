#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "App/Program/ZLCliProgram.h"

int main(int argc, char** argv)
{
    std::vector<std::string> arguments;
    for (int index = 1; index < argc; ++index)
        arguments.emplace_back(argv[index]);
    return ZLCliMain(arguments, std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1);
}
