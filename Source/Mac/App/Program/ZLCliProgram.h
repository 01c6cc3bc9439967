#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// The program: reads the command line (arguments without the program's name), starts the
// application on the Linux platform, runs the verb and quits as the Quit command does.
// Answers the exit status: 0 done, 1 a step failed, 2 a bad command line. Progress lines go
// to err only when showProgress is set (the program sets it when standard error is a
// terminal).
int ZLCliMain(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err, bool showProgress);

// The folder of the program's resources: "Resources" beside the program, the installed
// "../share/zelltimeline", else the source tree's for a program in its build folder.
std::string ZLCliResourcesFolder();
