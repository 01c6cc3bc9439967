/*
 * Builds one set of host services over a platform and points the global service pointers at it.
 * The platform shares ownership of its set, while the list of sets and the globals hold plain
 * pointers. When the set in use dies, its destructor hands the globals to the newest one left or,
 * with none left, back to what was there before the first. Sets may therefore die in any order.
 */
#include "App/HostServices/InstallHostServices.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "App/FileSystem/ZLBRGFileSystemDelegate.h"
#include "App/HostServices/PlatformFolders.h"
#include "App/HostServices/ZLBRGApplicationDelegate.h"
#include "App/HostServices/ZLBRGClipboardDelegate.h"
#include "App/HostServices/ZLBRGDateFormatDelegate.h"
#include "App/HostServices/ZLBRGUserPreferenceDelegate.h"
#include "App/HostServices/ZLBRGXCallbackUrlDelegate.h"
#include "Library/ZLApplicationDelegate.h"
#include "Library/ZLClipboardDelegate.h"
#include "Library/ZLDateFormatDelegate.h"
#include "Library/ZLFileSystemDelegate.h"
#include "Library/ZLHostServices.h"
#include "Library/ZLStandardFileSystemDelegate.h"
#include "Library/ZLUserPreferenceDelegate.h"
#include "Platform/MainLoop.h"
#include "Platform/PlatformServices.h"
#include "Sync/ZLXCallbackUrlDelegate.h"

namespace {

struct InstalledHostServices;

// The sets installed and alive, oldest first; the last is the one in use. Main thread only.
// Never destroyed: a set held by another static object may die after this file's statics.
std::vector<InstalledHostServices*>& InstalledSets()
{
    static auto* sets = new std::vector<InstalledHostServices*>();
    return *sets;
}

// What was installed before the first set: the test main's services, which never die.
struct ServicesBefore {
    ZLHostServices host;
    ZLXCallbackUrlDelegate* callbackUrl = nullptr;
};

ServicesBefore& ServicesBeforeAnySet()
{
    static auto* services = new ServicesBefore();
    return *services;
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
    std::unique_ptr<ZLXCallbackUrlDelegate> callbackUrl;

    void Install() const
    {
        ZLInstallHostServices(Services());
        gXCallbackUrlDelegate = callbackUrl.get();
    }

    ZLHostServices Services() const
    {
        // Filled by position, so the order must match the members of ZLHostServices.
        return {fileSystem.get(), application.get(), clipboard.get(), dateFormat.get(), userPreferences.get()};
    }

    // The body runs before the members are destroyed, so the globals have moved on by the time the
    // services go. With sets A, B and C, destroying B just shortens the list; destroying C then
    // installs A.
    ~InstalledHostServices()
    {
        std::vector<InstalledHostServices*>& sets = InstalledSets();
        const auto self = std::find(sets.begin(), sets.end(), this);
        if (self == sets.end())
            return;
        // Worked out before the erase, which invalidates self.
        const bool inUse = self + 1 == sets.end();
        sets.erase(self);
        // The newest set still alive takes over, so no pointer is left to a service that died.
        if (!inUse)
            return;
        if (!sets.empty()) {
            sets.back()->Install();
            return;
        }
        if (!ZLInstallHostServices(ServicesBeforeAnySet().host))
            ClearHostServices();
        // Set separately because neither ZLHostServices nor ClearHostServices covers this pointer.
        gXCallbackUrlDelegate = ServicesBeforeAnySet().callbackUrl;
    }
};

std::unique_ptr<ZLFileSystemDelegate> MakeFileSystemService(PlatformServices& platform)
{
    // The service keeps the main loop by reference, so the loop must outlive it.
    auto files = std::make_unique<ZLBRGFileSystemDelegate>(*platform.mainLoop, PlatformFolders(platform));
    // Read once, so a later change of the defaults does not reach this service. A stored 30 gives
    // 30 seconds; 0 or less leaves the limit at its default.
    files->setDownloadLimits(ZLBRGFileSystemDelegate::DownloadLimitsFromDefaults(*platform.userDefaults));
    return files;
}

}

bool InstallHostServices(PlatformServices& platform)
{
    // Tested before anything is made, so a refusal leaves the globals and the platform unchanged.
    if (!platform.clock || !platform.mainLoop || !platform.userDefaults || !platform.pasteboard
        || !platform.notificationCenter || !platform.systemLog || !platform.locale)
        return false;

    auto installed = std::make_shared<InstalledHostServices>();
    installed->fileSystem = MakeFileSystemService(platform);
    installed->application = std::make_unique<ZLBRGApplicationDelegate>(*platform.systemLog);
    installed->clipboard = std::make_unique<ZLBRGClipboardDelegate>(*platform.pasteboard);
    installed->dateFormat = std::make_unique<ZLBRGDateFormatDelegate>(*platform.locale);
    installed->userPreferences = std::make_unique<ZLBRGUserPreferenceDelegate>(*platform.userDefaults);
    installed->callbackUrl = std::make_unique<ZLBRGXCallbackUrlDelegate>(platform.mainLoop.get());

    // Recorded while no set is alive and before Install() overwrites the globals; otherwise they
    // would point into a set that may die.
    if (InstalledSets().empty())
        ServicesBeforeAnySet() = {{gFileSystemDelegate, gApplicationDelegate, gClipboardDelegate, gDateFormatDelegate,
                                   gUserPreferenceDelegate},
                                  gXCallbackUrlDelegate};
    installed->Install();
    // Has to come before the assignment below. If that destroys an earlier set of the same
    // platform, the list is {old, new}: old is not last, so new stays installed. With new
    // unlisted, old would count as in use and replace new in the globals.
    InstalledSets().push_back(installed.get());
    platform.installedHostServices = std::move(installed);
    return true;
}
