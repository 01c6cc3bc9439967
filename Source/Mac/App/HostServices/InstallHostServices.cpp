#include "App/HostServices/InstallHostServices.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "App/HostServices/PlatformFolders.h"
#include "Library/ZLApplicationDelegate.h"
#include "Library/ZLClipboardDelegate.h"
#include "Library/ZLDateFormatDelegate.h"
#include "Library/ZLFileSystemDelegate.h"
#include "Library/ZLHostServices.h"
#include "Library/ZLMemoryClipboardDelegate.h"
#include "Library/ZLMemoryUserPreferenceDelegate.h"
#include "Library/ZLSettableDateFormatDelegate.h"
#include "Library/ZLStandardApplicationDelegate.h"
#include "Library/ZLStandardFileSystemDelegate.h"
#include "Library/ZLUserPreferenceDelegate.h"
#include "Platform/MainLoop.h"
#include "Platform/PlatformServices.h"

namespace {

struct InstalledHostServices;

// The sets installed and alive, oldest first; the last is the one in use. Main thread only.
std::vector<InstalledHostServices*>& InstalledSets()
{
    static std::vector<InstalledHostServices*> sets;
    return sets;
}

// What was installed before the first set: the test main's services, which never die.
ZLHostServices& ServicesBeforeAnySet()
{
    static ZLHostServices services;
    return services;
}

// A program that had none before its first set ends with none.
void ClearHostServices()
{
    gFileSystemDelegate = nullptr;
    gApplicationDelegate = nullptr;
    gClipboardDelegate = nullptr;
    gDateFormatDelegate = nullptr;
    gUserPreferenceDelegate = nullptr;
}

// The services one InstallHostServices made.
struct InstalledHostServices {
    std::unique_ptr<ZLFileSystemDelegate> fileSystem;
    std::unique_ptr<ZLApplicationDelegate> application;
    std::unique_ptr<ZLClipboardDelegate> clipboard;
    std::unique_ptr<ZLDateFormatDelegate> dateFormat;
    std::unique_ptr<ZLUserPreferenceDelegate> userPreferences;

    ZLHostServices Services() const
    {
        return {fileSystem.get(), application.get(), clipboard.get(), dateFormat.get(), userPreferences.get()};
    }

    ~InstalledHostServices()
    {
        std::vector<InstalledHostServices*>& sets = InstalledSets();
        const auto self = std::find(sets.begin(), sets.end(), this);
        if (self == sets.end())
            return;
        const bool inUse = self + 1 == sets.end();
        sets.erase(self);
        // The newest set still alive takes over, so no pointer is left to a service that died.
        if (inUse && !ZLInstallHostServices(sets.empty() ? ServicesBeforeAnySet() : sets.back()->Services()))
            ClearHostServices();
    }
};

std::unique_ptr<ZLFileSystemDelegate> MakeFileSystemService(PlatformServices& platform)
{
    return std::make_unique<ZLStandardFileSystemDelegate>(PlatformFolders(platform));
}

}

bool InstallHostServices(PlatformServices& platform)
{
    if (!platform.clock || !platform.mainLoop || !platform.userDefaults || !platform.pasteboard
        || !platform.notificationCenter || !platform.systemLog || !platform.locale)
        return false;

    auto installed = std::make_shared<InstalledHostServices>();
    installed->fileSystem = MakeFileSystemService(platform);
    installed->application = std::make_unique<ZLStandardApplicationDelegate>("ZellTimeline2-Mac", "1", true);
    installed->clipboard = std::make_unique<ZLMemoryClipboardDelegate>();
    installed->dateFormat = std::make_unique<ZLSettableDateFormatDelegate>("%m/%d/%Y", "%B %d, %Y");
    installed->userPreferences = std::make_unique<ZLMemoryUserPreferenceDelegate>();

    if (InstalledSets().empty())
        ServicesBeforeAnySet() = {gFileSystemDelegate, gApplicationDelegate, gClipboardDelegate,
                                  gDateFormatDelegate, gUserPreferenceDelegate};
    if (!ZLInstallHostServices(installed->Services()))
        return false;
    InstalledSets().push_back(installed.get());
    platform.installedHostServices = std::move(installed);
    return true;
}
