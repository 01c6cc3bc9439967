#include "Library/ZLApplicationDelegate.h"

#include <chrono>

#include "Library/DateTimeStamp.h"

ZLApplicationDelegate* gApplicationDelegate = nullptr;

namespace {

// Read while the program image loads, so log times count from the program's start.
const std::chrono::steady_clock::time_point gProgramStart = std::chrono::steady_clock::now();

}

std::string ZLApplicationDelegate::GetAppNameAndVersion()
{
    return GetAppName() + "-" + GetVersion();
}

void ZLApplicationDelegate::LogWithTime(const std::string& message)
{
    // While the clock stands still (a fuzz run that must repeat exactly), so does the log's.
    const auto elapsed = FMLibrary::DateTimeStamp::IsNowFixed() ? std::chrono::steady_clock::duration::zero()
                                                                 : std::chrono::steady_clock::now() - gProgramStart;
    const long long nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count();
    gApplicationDelegate->Log(std::to_string(nanoseconds / 1000000) + ": " + message);
}
