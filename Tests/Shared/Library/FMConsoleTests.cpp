/*
 * Checks that SetConsoleWriter redirects the core's lines and returns the earlier writer, which
 * the host can install again.
 */
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Library/FMConsole.h"

namespace {

TEST(FMConsole, TheCoresLinesGoWhereTheHostSendsThemUntilItPutsTheWriterBack)
{
    std::vector<std::string> taken;
    FMLibrary::FMConsoleWriter previous =
        FMLibrary::SetConsoleWriter([&taken](const std::string& line) { taken.push_back(line); });
    // Capturing starts before the first line is written, so a line that leaked past the
    // replacement writer would show in the captured text.
    testing::internal::CaptureStdout();
    FMLibrary::WriteConsoleLine("Prevented dependency loop being loaded by timeline");
    FMLibrary::SetConsoleWriter(std::move(previous));
    FMLibrary::WriteConsoleLine("back on standard output");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "back on standard output\n");
    EXPECT_EQ(taken, std::vector<std::string>{"Prevented dependency loop being loaded by timeline"});
}

}
