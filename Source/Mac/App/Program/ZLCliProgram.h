#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// The program: reads the command line (arguments without the program's name), starts the
// application on the Linux platform, runs the verb and quits as the Quit command does.
// Answers the exit status: 0 done, 1 a step failed, 2 a bad command line, 128 and the signal's
// number for a run that SIGHUP, SIGINT, SIGQUIT or SIGTERM stopped. Progress lines go to err
// only when showProgress is set (the program sets it when standard error is a terminal).
int ZLCliMain(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err, bool showProgress);

// Where a verb's run has got to, for a fault that a test of the program asks for from that
// point on (ZELLTIMELINE_TEST_FAULT); nothing otherwise. "run-started": the verb is about to
// run; "timeline-opened": a window has opened the verb's timeline. A sync's points in order:
// "project-opened" (its lock is written), "timeline-staging" (about to write the timeline's new
// file beside it), "timeline-staged", "project-written" (its project is written and it is about
// to put its timeline in place).
void ZLCliRunReached(const std::string& point);

// The signal that asked the program to stop (SIGHUP, SIGINT, SIGQUIT, SIGTERM), 0 while none
// has. A verb asks it between its steps and unwinds as from a failed step once it is set; the
// safe writes under way fail meanwhile (ECANCELED), leaving their files as they were.
int ZLCliStopSignal();

// The folder of the program's resources: "Resources" beside the program, the installed
// "../share/zelltimeline", else the source tree's for a program in its build folder.
std::string ZLCliResourcesFolder();

// The names of a list among the shipped resources ("Templates/Templates.json"), in order.
std::vector<std::string> ZLCliShippedNames(const std::string& list);

// What a CSV import may map columns to beyond its fixed options, per shipped template: the
// names of its properties and of its entity types' roles.
struct ZLCliTemplateFields {
    std::string name;
    std::vector<std::string> properties;
    std::vector<std::string> roles;
};
std::vector<ZLCliTemplateFields> ZLCliShippedTemplateFields();
